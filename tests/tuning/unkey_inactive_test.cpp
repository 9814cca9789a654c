// Tune Radio unkeys a radio it keyed whichever window is in front: the end of a Mod Balance
// transmission, the power point's receive record, the power verify's reading step and the end
// test go (and go again at their time-outs) while another window is the active child; what keys
// the radio stays with the active window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "params/tune_record.h"
#include "tuning/tune_run.h"

namespace k45::test {
namespace {

// A tune record that keys the transmitter: the transmit bit the record carries in its last
// synthesizer byte (the SA7026 of the rig's radio).
bool KeyedTuneRecord(const std::string& line) {
    if (line.rfind("T1", 0) != 0) return false;
    const auto b = IntactRecord(line);
    return b && b->size() > 3 + 12 && ((*b)[3 + 12] & 0x80) != 0;
}

class TuneUnkeyRig : public TuneRun {
protected:
    // Every line the host wrote from write `from` on: "T1 keyed", "T1 receive", or the line
    // without its CR.
    std::vector<std::string> LinesSince(std::size_t from) const {
        std::vector<std::string> r;
        const std::vector<HostWrite> all = hostWrites();
        for (std::size_t i = from; i < all.size(); ++i) {
            const std::string line = all[i].bytes.substr(0, all[i].bytes.find('\r'));
            if (line.rfind("T1", 0) == 0) r.push_back(KeyedTuneRecord(line) ? "T1 keyed" : "T1 receive");
            else r.push_back(line);
        }
        return r;
    }
    static std::size_t Count(const std::vector<std::string>& lines, const std::string& line) {
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }
    // The window on the first step of `test`, nothing open.
    void StartTest(TuneTest test) {
        Open();
        StageTest(dlg, st().testDefaults, range, test);
        Settle();
    }
    // Activated again: nothing keys the radio in the next 3 s (the polls go on).
    void ActivateAgainKeysNothing() {
        view.active = true;
        dlg.Activate();
        const std::size_t mark = hostWrites().size();
        sched.advance(3000);
        const std::vector<std::string> after = LinesSince(mark);
        EXPECT_GE(Count(after, "AS"), 1u);
        EXPECT_EQ(Count(after, "AS"), after.size()) << "only polls after the activation";
        EXPECT_FALSE(port->modemLine().radio().mayTransmit);
    }
};

// ---- the end of a Mod Balance transmission

struct ModBalanceCase {
    int txTimeS;
    LineKind line;
    bool unkeyAnswerLost;  // the modem's answer to the first receive record is lost
    friend void PrintTo(const ModBalanceCase& c, std::ostream* os) {
        *os << c.txTimeS << " s on a " << (c.line == LineKind::Paced ? "paced" : "unpaced") << " line"
            << (c.unkeyAnswerLost ? ", the unkey's answer lost" : "");
    }
};

class TuneModBalanceInactive : public TuneUnkeyRig, public ::testing::WithParamInterface<ModBalanceCase> {
protected:
    TuneModBalanceInactive() {
        // The line's kind counts from the port's opening.
        port->CloseCommPort();
        cable.setLineKind(GetParam().line);
        port->ForceCommPortOpen(TxMode::Programming, {.baudRate = 9600});
    }
};

// OK on the Mod Balance step keys the radio; a second later another window comes to the front.
// At the Tx time-out (Tx time x 1100 + 500 ms) the receive record goes all the same, once (and
// once more at its time-out when its answer was lost), and its acknowledgement brings the
// re-adjust question. Activated again, the window keys nothing.
TEST_P(TuneModBalanceInactive, TheReceiveRecordGoesAtTheTxTimeOutAndIsAcknowledged) {
    const ModBalanceCase& c = GetParam();
    Open();
    view.sel.txTime = static_cast<std::int16_t>(c.txTimeS);
    StageModBalance();
    Settle();
    if (c.unkeyAnswerLost) modem.addFault({ModemFault::Silence, ModemStep::Tune, 0, 1, 1});
    const std::size_t mark = hostWrites().size();
    const std::size_t modemTunes = modem.linesStartingWith("T1").size();
    const std::int64_t t0 = sched.nowMs();
    dlg.OK();
    ASSERT_EQ(dlg.work().currentStep, TuneStep::ModBalanceTransmitting);
    sched.advance(1000);
    view.active = false;

    const int timeOutMs = c.txTimeS * 1100 + 500;
    dialogs.expectBox(kReAdjustQuestion, MsgAnswer::No);
    ASSERT_TRUE(sched.advanceUntil([&] { return dialogs.boxes.size() == 1; }, timeOutMs + 2000));
    const std::vector<std::string> lines = LinesSince(mark);
    std::vector<std::string> expected{"T1 keyed", "BALANCE" + std::string(c.txTimeS == 1 ? "01" : "3C"), "T1 receive"};
    if (c.unkeyAnswerLost) expected.push_back("T1 receive");
    EXPECT_EQ(lines, expected);
    const std::vector<HostWrite> tunes = hostWrites("T1");
    ASSERT_GE(tunes.size(), 2u);
    const std::int64_t unkeyAt = tunes[tunes.size() - (c.unkeyAnswerLost ? 2 : 1)].atMs;
    EXPECT_EQ(unkeyAt - t0, timeOutMs);
    if (c.unkeyAnswerLost) {
        EXPECT_EQ(tunes.back().atMs - unkeyAt, TuneDialogue::kResponseMs);
    }
    EXPECT_EQ(modem.linesStartingWith("T1").size(), modemTunes + expected.size() - 1);
    EXPECT_FALSE(dlg.transmitSelected());
    EXPECT_FALSE(port->modemLine().radio().mayTransmit) << "the modem acknowledged the unkey";
    StepIs(TuneStep::ModBalanceReady, TuneTest::ModBalance, 0);  // No: the next point, not keyed

    sched.advance(3000);
    EXPECT_EQ(LinesSince(mark), expected) << "nothing more while another window is in front";
    ActivateAgainKeysNothing();
    EXPECT_EQ(dialogs.boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    TxTimes, TuneModBalanceInactive,
    ::testing::Values(ModBalanceCase{1, LineKind::Paced, false}, ModBalanceCase{60, LineKind::Paced, false},
                      ModBalanceCase{1, LineKind::Unpaced, false}, ModBalanceCase{60, LineKind::Unpaced, false},
                      ModBalanceCase{1, LineKind::Paced, true}, ModBalanceCase{60, LineKind::Unpaced, true}));

// ---- the other steps whose time-out or timer unkeys the radio

struct TimedUnkeyCase {
    const char* name;
    TuneTest test;
    // From the test's first step OK keys the radio; then the action whose exchange unkeys it,
    // taken just before another window comes to the front: Close, or OK again.
    bool closeToUnkey;
    ModemStep lostStep;              // the first answer to this step is lost
    std::vector<std::string> lines;  // what the host sends from the unkeying action on
    TuneStep stepAfter;
    friend void PrintTo(const TimedUnkeyCase& c, std::ostream* os) { *os << c.name; }
};

class TuneTimedUnkeyInactive : public TuneUnkeyRig, public ::testing::WithParamInterface<TimedUnkeyCase> {};

// Another window comes to the front right after the action: the receive record or "T0" still
// goes at its time (the power point's settle delay, the power verify's time-out), goes again at
// its time-out when its answer was lost, and is acknowledged.
TEST_P(TuneTimedUnkeyInactive, TheUnkeyAndItsResendGoWhileAnotherWindowIsInFront) {
    const TimedUnkeyCase& c = GetParam();
    Tick({c.test});
    StartTest(c.test);
    dlg.OK();
    Settle();
    ASSERT_TRUE(port->modemLine().radio().mayTransmit);
    modem.samples = {TuneBlock(60, 77)};
    modem.addFault({ModemFault::Silence, c.lostStep, 0, 1});
    const std::size_t mark = hostWrites().size();
    if (c.closeToUnkey) dlg.Close();
    else dlg.OK();
    view.active = false;
    sched.advance(4000);
    EXPECT_EQ(LinesSince(mark), c.lines);
    EXPECT_FALSE(port->modemLine().radio().mayTransmit) << "the modem acknowledged the unkey";
    EXPECT_TRUE(dialogs.boxes.empty());
    if (c.closeToUnkey) {
        EXPECT_EQ(view.closes, 1);
        EXPECT_FALSE(dlg.loaded());
        return;
    }
    EXPECT_EQ(dlg.work().currentStep, c.stepAfter);
    if (c.test == TuneTest::PowerCal) {
        EXPECT_EQ(dlg.work().calPointIndex, 1);
        EXPECT_EQ(dlg.work().powerCalPoints.adReading[0], 77);
    }
    ActivateAgainKeysNothing();
}

// clang-format off
const TimedUnkeyCase kTimedUnkeys[] = {
    // "AR", the settle delay, the receive record (its answer lost, resent), the sample; the point
    // is taken, and nothing keys the radio for the next target: its step that keys waits for OK.
    {"PowerPoint", TuneTest::PowerCal, false, ModemStep::Tune,
     {"AR", "T1 receive", "T1 receive", "AT"}, TuneStep::PowerCalReady},
    // "AR" while keyed; its time-out moves to the reading step, receiving.
    {"PowerVerify", TuneTest::PowerVerify, false, ModemStep::Tune,
     {"AR", "T1 receive", "T1 receive"}, TuneStep::PowerVerifyReading},
    // Close on a keyed step: "T0", resent, acknowledged; the window closes.
    {"EndTestOnAKeyedStep", TuneTest::Tcxo, true, ModemStep::EndTest, {"T0", "T0"}, TuneStep::TcxoKeyed},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Steps, TuneTimedUnkeyInactive, ::testing::ValuesIn(kTimedUnkeys),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k45::test
