// The test panels and the calibration windows unkey a radio whichever window is in front: the
// engineer panel partner's "TXOFF", the power point's receive record and the RSSI windows'
// receive record go (and their time-outs act) while another window is the active child; what
// keys the radio stays with the active window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "production/cal_views.h"
#include "production/eng_remote.h"
#include "production/eng_test.h"
#include "production/panel_rig.h"
#include "production/power_cal.h"
#include "production/rssi_cal.h"
#include "programming/radio_off.h"

namespace k45::test {
namespace {

// The engineer panel's view as the test reads it: the transmit status.
struct EngXcvrView : QuietPanelView<TestPanelView>, EngRemoteView {
    std::string xcvr = kRxingText;
    void SetXcvrStatus(const std::string& t) override { xcvr = t; }
    void SetDestination(const std::string&) override {}
    void SetSource(const std::string&) override {}
    void SetLinkStatus(const std::string&) override {}
    void ClearDdeEnable() override {}
    void SelectTransmitMode(TransmitMode) override {}
};

class UnkeyRig : public PanelRig {
protected:
    // The host's lines from write `from` on, without their CR; a tune record equal to `keyed` is
    // "T1 keyed", any other "T1 receive".
    std::vector<std::string> LinesSince(std::size_t from, const std::string& keyed = {}) const {
        std::vector<std::string> r;
        const std::vector<HostWrite> all = hostWrites();
        for (std::size_t i = from; i < all.size(); ++i) {
            const std::string line = Line(all[i].bytes);
            if (line.rfind("T1", 0) == 0) r.push_back(line == keyed ? "T1 keyed" : "T1 receive");
            else r.push_back(line);
        }
        return r;
    }
    static std::size_t Count(const std::vector<std::string>& lines, const std::string& line) {
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }
    bool MayTransmit() { return port->modemLine().radio().mayTransmit; }
};

// ---- the engineer panel's partner: "TXOFF" reaches the panel whatever window is in front

struct TxOffCase {
    const char* name;
    TransmitMode mode;               // the partner's "TXON" mode
    int txOffAfterMs;                // after the keyed record
    bool unkeyAnswerLost;            // the modem's answer to the receive record is lost
    std::vector<std::string> lines;  // what the host sends from "TXON" on
    friend void PrintTo(const TxOffCase& c, std::ostream* os) { *os << c.name; }
};

class PartnerTxOffInactive : public UnkeyRig, public ::testing::WithParamInterface<TxOffCase> {
protected:
    PartnerTxOffInactive() {
        ctx.state.engineerFrequencies.rxFrequency = 450000000;
        ctx.state.engineerFrequencies.txFrequency = 450000000;
        host.onClose = [this] { dlg.Unload(); };
    }
    bool Idle() const { return dlg.dialogState() == TestPanelState::Idle; }
    EngXcvrView view;
    EngTestDialogue dlg{Links(), view};
    EngRemoteControl remote{dlg, Links(), view};
};

// The partner keys the radio ("TXON") while the panel is active; another window comes to the
// front, and the partner's "TXOFF" still sends the receive record, which the modem acknowledges
// (what the balance still had to send goes no more); with its answer lost, its time-out gives it
// up and the owed "T0" goes, still in the background. Activated again, the panel keys nothing.
TEST_P(PartnerTxOffInactive, TheReceiveRecordGoesAndIsAcknowledged) {
    const TxOffCase& c = GetParam();
    dlg.Load();
    dlg.Activate();
    ASSERT_TRUE(sched.advanceUntil([&] { return Idle() && !Sent("T1").empty(); }, 20000));
    dlg.TxTimeChanged(3);
    ASSERT_TRUE(sched.advanceUntil([&] { return Idle(); }, 3000));
    const std::size_t mark = hostWrites().size();
    remote.DestinationChanged("TXON " + std::to_string(ValueOf(c.mode)));
    const std::string keyed = Sent("T1").back();
    ASSERT_TRUE(sched.advanceUntil([&] { return Idle(); }, 500));
    ASSERT_TRUE(MayTransmit());
    host.active = false;
    if (c.unkeyAnswerLost) modem.addFault({ModemFault::Silence, ModemStep::Tune, 0, 1});
    if (c.unkeyAnswerLost) dialogs.expectBox(kTxOffText);
    sched.advance(SentTimes("T1").back() + c.txOffAfterMs - sched.nowMs());
    remote.DestinationChanged("TXOFF");
    ASSERT_TRUE(sched.advanceUntil([&] { return !MayTransmit() && Idle(); }, 3000)) << "the unkey acknowledged";
    EXPECT_EQ(view.xcvr, kRxingText);
    EXPECT_EQ(dialogs.boxes.size(), c.unkeyAnswerLost ? 1u : 0u);
    sched.advance(4000);
    EXPECT_EQ(LinesSince(mark, keyed), c.lines) << "nothing more while another window is in front";

    host.active = true;
    const std::size_t activated = hostWrites().size();
    dlg.Activate();
    sched.advance(3000);
    const std::vector<std::string> after = LinesSince(activated, keyed);
    EXPECT_EQ(Count(after, "T1 receive"), 1u) << "the activation's set-up";
    EXPECT_GE(Count(after, "AS"), 1u) << "the polls go on, receiving";
    EXPECT_EQ(Count(after, "T1 receive") + Count(after, "AS"), after.size()) << "nothing keys the radio";
    EXPECT_FALSE(MayTransmit());
}

// clang-format off
const TxOffCase kTxOffCases[] = {
    {"Tone", TransmitMode::Tone, 1000, false, {"T1 keyed", "T1 receive"}},
    // The first answer to "T0" may be the given-up record's, late: "T0" goes once more, and its
    // own answer says the radio is off.
    {"ToneUnkeyUnanswered", TransmitMode::Tone, 1000, true, {"T1 keyed", "T1 receive", "T0", "T0"}},
    {"ModBalanceBeforeItsBalance", TransmitMode::ModBalance, 500, false, {"T1 keyed", "T1 receive"}},
    {"ModBalanceDuringItsBalance", TransmitMode::ModBalance, 1500, false, {"T1 keyed", "BALANCE03", "T1 receive"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Modes, PartnerTxOffInactive, ::testing::ValuesIn(kTxOffCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Power Cal

class PowerCalInactive : public UnkeyRig {
protected:
    PowerCalInactive() {
        host.onClose = [this] { dlg.Unload(); };
    }
    RecordingPowerView view;
    PowerCalDialogue dlg{Links(), view};
};

// OK keys the radio, OK measures the point, and another window comes to the front at once. The
// receive record after the settle delay loses its answer: it goes again at its time-out, is
// acknowledged, the sample is taken and the point stored, and the receive record that follows
// is acknowledged too. Activated again, the window keys nothing until OK.
TEST_F(PowerCalInactive, ThePointsReceiveRecordIsResentAndAcknowledgedInTheBackground) {
    SimulatedModem::DiagBlock sample{};
    sample[2] = 1;
    sample[2 * 10 + 8] = 66;  // the High set's forward power
    modem.samples = {sample};
    dlg.Load();
    dlg.Activate();
    ASSERT_TRUE(
        sched.advanceUntil([&] { return dlg.dialogState() == CalibrationState::Idle && !Sent("T1").empty(); }, 20000));
    dlg.OK();
    const std::string keyed = Sent("T1").back();
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == CalibrationState::Idle; }, 2000));
    ASSERT_TRUE(MayTransmit());
    modem.addFault({ModemFault::Silence, ModemStep::Tune, 0, 1});
    const std::size_t mark = hostWrites().size();
    dlg.OK();
    ASSERT_EQ(dlg.dialogState(), CalibrationState::MeasuringPoint);
    host.active = false;
    sched.advance(5000);
    EXPECT_EQ(LinesSince(mark, keyed),
              (std::vector<std::string>{"AR", "T1 receive", "T1 receive", "AT", "T1 receive"}));
    EXPECT_EQ(dlg.pointIndex(), 1);
    EXPECT_EQ(dlg.powerPoints().adReading[0], 66);
    EXPECT_FALSE(MayTransmit());
    EXPECT_FALSE(dlg.transmitSelected());
    EXPECT_EQ(view.level, "Hit OK to Start Tx'ing");
    EXPECT_TRUE(dialogs.boxes.empty());

    host.active = true;
    const std::size_t activated = hostWrites().size();
    dlg.Activate();
    sched.advance(3000);
    EXPECT_TRUE(LinesSince(activated).empty());
}

// ---- the RSSI windows, on a radio another window left keyed

template <class Dialogue>
class RssiInactive : public UnkeyRig {
protected:
    RssiInactive() {
        host.onClose = [this] { dlg.Unload(); };
    }
    RecordingRssiView view;
    Dialogue dlg{Links(), view};
};
using RssiWindows = ::testing::Types<RssiCalDialogue, TempCompDialogue>;
TYPED_TEST_SUITE(RssiInactive, RssiWindows);

// The production panel opened the window while it kept the radio keyed. The window's receive
// record unkeys it; another window comes to the front right after it went and its answer is
// lost: the window's time-outs still count, the record goes again after them and is
// acknowledged. Activated again, the window only polls.
TYPED_TEST(RssiInactive, TheReceiveRecordGoesAgainAfterItsTimeOutsInTheBackground) {
    RadioKeying& radio = this->port->modemLine().radio();
    radio.mayTransmit = radio.lastKeyed = true;
    this->modem.addFault({ModemFault::Silence, ModemStep::Tune, 0, 1});
    const std::size_t mark = this->hostWrites().size();
    this->dlg.Load();
    this->dlg.Activate();
    ASSERT_TRUE(this->sched.advanceUntil([&] { return !this->Sent("T1").empty(); }, 20000));
    this->host.active = false;
    const std::int64_t sentAt = this->SentTimes("T1").back();
    ASSERT_TRUE(this->sched.advanceUntil([&] { return !this->MayTransmit(); }, 6000)) << "the unkey acknowledged";
    const std::vector<std::string> lines = this->LinesSince(mark);
    EXPECT_EQ(this->Count(lines, "T1 receive"), 2u);
    EXPECT_EQ(this->Count(lines, "AT"), 0u);
    EXPECT_EQ(this->SentTimes("T1").back() - sentAt, 4 * RssiSampleDialogue::kResponseMs);
    EXPECT_EQ(this->Sent("T1").front(), this->Sent("T1").back());
    EXPECT_TRUE(this->dialogs.boxes.empty());

    this->host.active = true;
    const std::size_t activated = this->hostWrites().size();
    this->dlg.Activate();
    this->sched.advance(3000);
    const std::vector<std::string> after = this->LinesSince(activated);
    EXPECT_GE(this->Count(after, "AT"), 1u);
    EXPECT_EQ(this->Count(after, "AT"), after.size());
    EXPECT_FALSE(this->MayTransmit());
}

}  // namespace
}  // namespace k45::test
