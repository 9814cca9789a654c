// The one exchange of the modem dialogues on the port object, the null-modem cable and the
// simulated modem: a dialogue that waits for a quiet line sends nothing while a reply to an
// earlier line of its own may still come; an exchange ends with its command, whatever the
// dialogue forgets, and nothing waits with nothing to wake it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "programming/programming_rig.h"
#include "programming/reply_exchange.h"
#include "serial/modem_commands.h"

namespace k45::test {
namespace {

struct Dialogue : CommForm {
    Dialogue(Scheduler& sched, classComm*& port)
        : ex(&sched, 500, {[&port] { return port; }, {}, [this] { TimedOut(); }, {}, {}, {}}) {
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

// A dialogue that ends its exchange only by no longer waiting for it: its handlers stop the
// time-out and never call Done, as any path of a dialogue may forget to.
struct Forgetful : CommForm {
    Forgetful(Scheduler& sched, classComm*& port, std::function<Gate(bool, bool)> gate = {})
        : ex(&sched, 500, {[&port] { return port; }, {}, [this] { ex.Stop(); }, {}, std::move(gate), {}}) {
        port->RegisterForSRecord(this, false);
    }
    void RxSRecordData(std::int16_t slot, const ReplyPart& part) override {
        if (const auto r = ex.OwnReply(slot, part); r && r->kind == CommandReply::Kind::Acknowledged) {
            ex.Stop();
            acks.emplace_back(ex.line(), port_now());
            if (onAck) onAck();
        }
    }
    std::int64_t port_now() const { return ex.port()->NowMs(); }
    void Ask(int kind, const std::string& line) {
        asked.push_back(ex.Ask({.kind = kind, .start = [line](ExchangeLine& l) { (void)l.Send(line); }}));
    }
    ReplyExchange ex;
    std::vector<std::pair<std::string, std::int64_t>> acks;
    std::vector<Asked> asked;
    std::function<void()> onAck;
};

class ExchangeEnds : public QuietLine {};

// What waits goes as the command that held it ends: at its acknowledgement, or at its time-out
// taken as the answer, in the same millisecond, though the dialogue never says Done.
TEST_F(ExchangeEnds, WithTheEventThatStoppedItsTimeOutThoughNothingCallsDone) {
    Forgetful d{sched, primary};
    const std::size_t mark = hostWrites().size();
    d.Ask(1, "AR\r");
    d.Ask(2, "NR\r");
    EXPECT_EQ(d.asked, (std::vector<Asked>{Asked::Went, Asked::Waits}));
    ASSERT_TRUE(sched.advanceUntil([&] { return d.acks.size() == 2; }, 2000));
    EXPECT_EQ(SentAt("NR"), d.acks[0].second) << "\"NR\" went at \"AR\"'s acknowledgement";
    // A command the modem leaves unanswered: its time-out ends it, and the next goes then.
    modem.addFault({ModemFault::Silence, ModemStep::Clear, 0, 1});
    const std::int64_t t0 = sched.nowMs();
    d.Ask(1, "AR\r");
    d.Ask(2, "NR\r");
    ASSERT_TRUE(sched.advanceUntil([&] { return d.acks.size() == 3; }, 2000));
    EXPECT_EQ(SentAt("NR"), t0 + 500);
    EXPECT_FALSE(d.ex.busy());
    EXPECT_EQ(LineCounts(mark), (std::map<std::string, int>{{"AR", 2}, {"NR", 2}}));
    port->DeRegisterForAll(&d);
}

// A request asked in the event that stopped the time-out still waits for that event's end (the
// dialogue may be about to open its next step), then goes in the order of the kinds.
TEST_F(ExchangeEnds, WhatIsAskedInTheEventThatEndedItWaitsForTheEventsEnd) {
    Forgetful d{sched, primary};
    d.onAck = [&] {
        d.onAck = nullptr;
        d.Ask(3, "AS\r");
    };
    d.Ask(1, "AR\r");
    d.Ask(2, "NR\r");
    ASSERT_TRUE(sched.advanceUntil([&] { return d.acks.size() == 3; }, 3000));
    EXPECT_EQ(d.asked, (std::vector<Asked>{Asked::Went, Asked::Waits, Asked::Waits}));
    EXPECT_EQ(d.acks[1].first, "NR\r");
    EXPECT_EQ(d.acks[2].first, "AS\r");
    EXPECT_EQ(SentAt("NR"), d.acks[0].second);
    port->DeRegisterForAll(&d);
}

// Another window's hold keeps what is asked, without a time-out of its own, until Done ends it;
// a new load drops it all.
TEST_F(ExchangeEnds, AHoldKeepsRequestsUntilDoneAndANewLoadDropsThem) {
    Forgetful d{sched, primary};
    d.ex.Hold();
    d.Ask(1, "AR\r");
    sched.advance(5000);
    EXPECT_EQ(SentAt("AR"), -1);
    d.ex.Done();
    EXPECT_EQ(SentAt("AR"), sched.nowMs());
    sched.advance(200);
    d.ex.Hold();
    d.Ask(1, "NR\r");
    d.ex.Clear();
    EXPECT_FALSE(d.ex.busy());
    EXPECT_FALSE(d.ex.anyWaiting());
    sched.advance(1000);
    EXPECT_EQ(SentAt("NR"), -1);
    port->DeRegisterForAll(&d);
}

// A gate that holds a request back with nothing that will let it go is the lost wake-up the
// tests' scheduler looks for: it fails the run.
TEST_F(ExchangeEnds, AGateThatHoldsARequestWithNothingToWakeItFailsTheRun) {
    Forgetful d{sched, primary, [](bool, bool) { return Gate::Wait; }};
    d.Ask(1, "AR\r");
    EXPECT_EQ(d.asked.back(), Asked::WaitsBehind);
    EXPECT_NONFATAL_FAILURE(sched.advance(10), "wait with nothing to wake them");
    d.ex.DropWaiting();
    port->DeRegisterForAll(&d);
}

}  // namespace
}  // namespace k45::test
