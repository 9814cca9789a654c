// One power point, measured through the radio's exchange against the simulated modem: the
// lines and their times, the reading from the one reply to its own "AT", and the give-up.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "programming/power_point.h"
#include "programming/programming_rig.h"
#include "programming/radio_exchange.h"
#include "programming/radio_sends.h"
#include "serial/modem_commands.h"

namespace k45::test {
namespace {


// A window that measures one point: its records and time-outs go to the measurement.
struct PointWindow : CommForm {
    PointWindow(Scheduler& sched, classComm*& port, std::string unkeyed)
        : ex(&sched, 500, load,
             {[&port] { return port; },
              [] { return true; },
              [this] { measure.TimedOut(); },
              [unkeyed] { return unkeyed; },
              {},
              [] { return false; },
              {},
              {},
              [this](const std::string& t) { told.push_back(t); }}),
          measure(ex, {[unkeyed] { return unkeyed; }, [this](std::int16_t r) { reading = r; },
                       [this] {
                           gaveUp = true;
                           ex.GiveUp(true);
                       }}) {
        load.Begin();
        ex.Begin();
        port->RegisterForSRecord(this, false);
    }
    ~PointWindow() override { ex.End(); }
    void RxSRecordData(std::int16_t slot, const ReplyPart& part) override {
        if (const auto r = ex.OwnReply(slot, part)) measure.OnReply(*r);
    }
    LoadToken load;
    RadioExchange ex;
    PowerPointMeasure measure;
    std::optional<std::int16_t> reading;
    bool gaveUp = false;
    std::vector<std::string> told;
};

class PowerPoint : public ProgrammingRig {
protected:
    PowerPoint() {
        SimulatedModem::DiagBlock b{};
        b[20 + 8] = 77;  // the highest set's forward power
        b[8] = 11;       // the current set's: not the reading
        modem.diagBlock = b;
    }
    // The host's lines since `from` as their first two characters, with their times.
    std::vector<std::pair<std::string, std::int64_t>> Lines(std::size_t from) const {
        std::vector<std::pair<std::string, std::int64_t>> r;
        const auto w = hostWrites();
        for (std::size_t i = from; i < w.size(); ++i) r.emplace_back(w[i].bytes.substr(0, 2), w[i].atMs);
        return r;
    }
    classComm* primary = port.get();
};

TEST_F(PowerPoint, ClearsSettlesUnkeysAndReadsTheHighestForwardPower) {
    PointWindow w{sched, primary, RadioLine(false)};
    ASSERT_TRUE(Send(w.ex, RadioLine(true), RadioExchange::Keying::Keys));
    sched.advance(300);
    w.ex.Done();
    const std::size_t from = hostWrites().size();
    const std::int64_t t0 = sched.nowMs();
    ASSERT_TRUE(w.measure.Start());
    ASSERT_TRUE(sched.advanceUntil([&] { return w.reading.has_value(); }, 3000));
    EXPECT_EQ(*w.reading, 77);
    const auto lines = Lines(from);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::make_pair(std::string("AR"), t0));
    EXPECT_EQ(lines[1], std::make_pair(std::string("T1"), t0 + 500));
    EXPECT_EQ(lines[2].first, "AT");
    EXPECT_FALSE(w.ex.mayTransmit());
    EXPECT_FALSE(w.measure.measuring());
    port->DeRegisterForAll(&w);
}

// One fault at a step: a lost sample reply costs one resend; a garbled close of a whole block
// still gives its reading; an unkeyed record unanswered through its resends gives the point up.
TEST_F(PowerPoint, OneFaultCostsOneResendOrGivesThePointUp) {
    struct Case {
        const char* name;
        ModemFault fault;
        std::optional<std::int16_t> reading;
        bool gaveUp;
        int samples;  // "AT" lines
    };
    const Case cases[] = {
        {"sample reply lost", {ModemFault::Silence, ModemStep::Sample}, 77, false, 2},
        {"sample close garbled", {ModemFault::GarbleAck, ModemStep::Sample}, 77, false, 1},
        {"unkeyed record never answered", {ModemFault::Silence, ModemStep::Tune, 0, -1}, std::nullopt, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modem.clearFaults();
        PointWindow w{sched, primary, RadioLine(false)};
        ASSERT_TRUE(Send(w.ex, RadioLine(true), RadioExchange::Keying::Keys));
        sched.advance(300);
        w.ex.Done();
        const std::size_t from = hostWrites().size();
        modem.addFault(c.fault);
        ASSERT_TRUE(w.measure.Start());
        sched.advance(5000);
        EXPECT_EQ(w.reading, c.reading);
        EXPECT_EQ(w.gaveUp, c.gaveUp);
        int samples = 0;
        for (const auto& [l, at] : Lines(from)) samples += l == "AT";
        EXPECT_EQ(samples, c.samples);
        port->DeRegisterForAll(&w);
        sched.advance(5000);
    }
}

}  // namespace
}  // namespace k45::test
