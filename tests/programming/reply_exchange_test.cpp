// The one exchange of the modem dialogues on the port object, the null-modem cable and the
// simulated modem: a dialogue that waits for a quiet line sends nothing while a reply to an
// earlier line of its own may still come.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programming/programming_rig.h"
#include "programming/reply_exchange.h"
#include "serial/modem_commands.h"

namespace k45::test {
namespace {

struct Dialogue : CommForm {
    Dialogue(Scheduler& sched, classComm*& port)
        : ex(&sched, 500, {[&port] { return port; }, {}, [this] { TimedOut(); }, {}, {}}) {
        port->RegisterForSRecord(this, false);
        ex.WaitForQuietLine(1000);
    }
    void TimedOut() {
        ex.Stop();
        if (!ex.Resend()) ex.Done();
    }
    void RxSRecordData(std::int16_t slot, const ReplyPart& part) override {
        if (const auto r = ex.OwnReply(slot, part); r && r->kind == CommandReply::Kind::Acknowledged) {
            ex.Stop();
            acks.push_back(ex.line());
            ex.Done();
        }
    }
    ReplyExchange ex;
    std::vector<std::string> acks;
};

class QuietLine : public ProgrammingRig {
protected:
    classComm* primary = port.get();
    std::int64_t SentAt(const std::string& prefix) const {
        const auto w = hostWrites(prefix);
        return w.empty() ? -1 : w.back().atMs;
    }
};

// A command given up after its resends, its answer late: the next command goes only once that
// answer has come and the line has been quiet a second; with nothing owed it goes at once.
TEST_F(QuietLine, TheNextCommandWaitsUntilNothingMoreIsOwedAndTheLineIsQuiet) {
    Dialogue d{sched, primary};
    const auto ask = [&](const std::string& line) {
        d.ex.Ask({.kind = 1, .start = [line](ExchangeLine& l) { (void)l.Send(line); }});
    };
    ask("AR\r");
    sched.advance(100);
    ASSERT_EQ(d.acks, std::vector<std::string>{"AR\r"});
    ask("NR\r");
    EXPECT_EQ(SentAt("NR"), sched.nowMs()) << "nothing owed: it goes at once";
    sched.advance(100);

    // The first copy of "AR" is answered 2.3 s late, after the command was given up, and the
    // modem answers the other copies right behind it.
    modem.addFault({ModemFault::Late, ModemStep::Clear, 2300, 1});
    const std::int64_t t0 = sched.nowMs();
    ask("AR\r");
    ASSERT_TRUE(sched.advanceUntil([&] { return !d.ex.busy(); }, 5000));
    const std::int64_t gaveUp = sched.nowMs();
    EXPECT_EQ(gaveUp - t0, 2000);  // "AR" and three resends
    ask("NR\r");
    EXPECT_LT(SentAt("NR"), gaveUp) << "held while replies are owed";
    ASSERT_TRUE(sched.advanceUntil([&] { return SentAt("NR") > gaveUp; }, 20000));
    // "NR" went a second after the last of the late answers.
    const std::int64_t lastReply = cable.wireLog(Direction::BtoA).back().writtenAtMs;
    EXPECT_GE(SentAt("NR") - lastReply, 1000);
    ASSERT_TRUE(sched.advanceUntil([&] { return d.acks.size() == 3; }, 3000));
    EXPECT_EQ(d.acks.back(), "NR\r") << "its own answer, not a late one of \"AR\"";
    port->DeRegisterForAll(&d);
}

}  // namespace
}  // namespace k45::test
