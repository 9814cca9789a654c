// The engineer test panel against this program's own diagnostics simulator: the panel on the
// primary port, the simulator's offline responder on the secondary port, the null-modem cable
// between them, in virtual time. The responder leaves "POTGAIN" and "POTDEV" unanswered, so an
// adjust key followed at once by F7 must not leave the keyed record's acknowledgement to the
// adjust line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "diagnostics/diag_rig.h"
#include "production/eng_test.h"
#include "production/panel_rig.h"

namespace k45::test {
namespace {

struct EngSimView : QuietPanelView<TestPanelView> {
    std::string xcvr = "Rx'ing";
    void SetXcvrStatus(const std::string& t) override { xcvr = t; }
};

class EngPanelOnSimulator : public DiagRig {
protected:
    EngPanelOnSimulator() {
        AppState& st = ctx.state;
        BuildRssiCurve5716(st.rssiCurve5716);
        BuildRssiCurve5726(st.rssiCurve5726);
        BuildRssiCurve5796(st.rssiCurve5796);
        st.testParameters = st.testDefaults;
        st.engineerFrequencies.rxFrequency = 450000000;
        // Apart, so that a keyed record differs from a receive one.
        st.engineerFrequencies.txFrequency = 451000000;
        readerView.onClose = [this] { reader.Unload(); };
        rdwrView.onClose = [this] { rdwr.Unload(); };
        mainFrame.reader = [this](ParmsClient& client) { host.StartParameterRead(client); };
        host.onClose = [this] { dlg.Unload(); };
        // The simulator answers as the unit the program holds (a model 6: Rx gain and Tx
        // deviation can be adjusted).
        sim.Activate();
        sim.Start(Settings(false));
    }
    ~EngPanelOnSimulator() override {
        dlg.Unload();
        if (reader.loaded()) reader.Unload();
        if (rdwr.loaded()) rdwr.Unload();
    }

    // The panel reads the unit's parameters from the simulator and sets the radio up.
    void Open() {
        dlg.Load();
        dlg.Activate();
        ASSERT_TRUE(sched.advanceUntil([&] { return Idle() && !Sent("T1").empty(); }, 20000));
        ASSERT_EQ(ctx.state.currentParameters.model, 6);
    }
    bool Idle() const { return dlg.dialogState() == TestPanelState::Idle; }
    // The "T1" line of the panel's tune record now.
    std::string RecordLine() const {
        std::string s = TuneRecordLine(ctx.state, ctx.state, dlg.tuneRecord());
        while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
        return s;
    }

    struct Line {
        std::int64_t atMs;
        std::string text;
    };
    // The host's lines (without their CR) that start with prefix, with the moment each was written.
    std::vector<Line> Sent(const std::string& prefix = "") const {
        std::vector<Line> r;
        for (const auto& c : cable.wireLog(Direction::AtoB)) {
            if (c.injected) continue;
            for (const auto& l : SplitLines(c.bytes))
                if (l.rfind(prefix, 0) == 0) r.push_back({c.writtenAtMs, l});
        }
        return r;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> r;
        for (const auto& b : dialogs.boxes) r.push_back(b.text);
        return r;
    }

    RecordingGetView readerView;
    ParmsGetCurrentDialogue reader{DialogueLinks::Of(ctx), readerView};
    RecordingRdWrView rdwrView;
    ParmsRdWrDialogue rdwr{DialogueLinks::Of(ctx), rdwrView};
    RigHost host{reader, rdwr};
    EngSimView view;
    EngTestDialogue dlg{PanelLinks{DialogueLinks::Of(ctx), host}, view};
};

struct AdjustThenF7 {
    const char* name;
    AdjustValue select;
    KeyCode key;
    const char* command;  // the line the key sends, which the simulator does not answer
    friend void PrintTo(const AdjustThenF7& c, std::ostream* os) { *os << c.name; }
};

class AdjustKeyThenF7 : public EngPanelOnSimulator, public ::testing::WithParamInterface<AdjustThenF7> {};

// The adjust line goes unanswered; the keyed record that follows at once is acknowledged in time,
// so the radio stays keyed and the balance goes a second later. F6 unkeys and Close ends the
// test, every step acknowledged, with no box.
TEST_P(AdjustKeyThenF7, TheKeyedRecordIsAcknowledgedAndTheBalanceFollows) {
    const AdjustThenF7& c = GetParam();
    Open();
    const std::string receiveLine = Sent("T1").back().text;
    dlg.AdjustSelectChanged(c.select);
    const std::size_t potsBefore = Sent(c.command).size();
    const std::size_t recordsBefore = Sent("T1").size();

    dlg.KeyDown({c.key});
    dlg.KeyDown({KeyCode::F7});
    const std::int64_t keyedAt = sched.nowMs();
    ASSERT_EQ(Sent(c.command).size(), potsBefore + 1);
    const TuneRecord& t = dlg.tuneRecord();
    const int value = c.select == AdjustValue::RxGain ? t.rxGainAdj : t.masterDeviation;
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", value & 0xFF);
    EXPECT_EQ(Sent(c.command).back().text, std::string(c.command) + hex);
    ASSERT_EQ(Sent("T1").size(), recordsBefore + 1);
    const std::string keyedLine = Sent("T1").back().text;
    EXPECT_TRUE(IsSet(t.txSelected));
    EXPECT_EQ(keyedLine, RecordLine());
    EXPECT_NE(keyedLine, receiveLine);
    EXPECT_EQ(Sent("T1").back().atMs, keyedAt);
    EXPECT_EQ(dlg.dialogState(), TestPanelState::AwaitingAck);

    // Acknowledged before the panel's time-out: no unkey, the radio shown keyed.
    EXPECT_TRUE(sched.advanceUntil([&] { return Idle(); }, TestPanelDialogue::kResponseMs - 100));
    EXPECT_TRUE(Sent("T0").empty());
    EXPECT_EQ(view.xcvr, "Tx'ing");
    ASSERT_TRUE(sched.advanceUntil([&] { return !Sent("BALANCE").empty(); }, 1500));
    EXPECT_EQ(Sent("BALANCE").front().text, "BALANCE08");
    EXPECT_EQ(Sent("BALANCE").front().atMs - keyedAt, 1000);
    EXPECT_TRUE(Sent("T0").empty());
    EXPECT_THAT(BoxTexts(), ::testing::IsEmpty());

    // F6: the receive record, acknowledged; nothing keys the radio after it.
    ASSERT_TRUE(sched.advanceUntil([&] { return Idle(); }, 3000));
    dlg.KeyDown({KeyCode::F6});
    ASSERT_EQ(Sent("T1").size(), recordsBefore + 2);
    EXPECT_FALSE(IsSet(t.txSelected));
    EXPECT_EQ(Sent("T1").back().text, RecordLine());
    EXPECT_NE(Sent("T1").back().text, keyedLine);
    EXPECT_TRUE(sched.advanceUntil([&] { return Idle(); }, TestPanelDialogue::kResponseMs - 100));
    EXPECT_EQ(view.xcvr, "Rx'ing");

    // Close: "T0" acknowledged, the window goes without a word.
    ASSERT_TRUE(sched.advanceUntil([&] { return Idle(); }, 3000));
    dlg.CloseButton();
    EXPECT_TRUE(sched.advanceUntil([&] { return !dlg.loaded(); }, TestPanelDialogue::kResponseMs - 100));
    EXPECT_EQ(Sent("T0").size(), 1u);
    EXPECT_EQ(Sent("BALANCE").size(), 1u);
    EXPECT_EQ(Sent("T1").size(), recordsBefore + 2);
    EXPECT_THAT(BoxTexts(), ::testing::IsEmpty());
    EXPECT_EQ(sim.state().testState, SimTestState::Offline);
}

const AdjustThenF7 kAdjustThenF7[] = {
    {"PgUpOnRxGain", AdjustValue::RxGain, KeyCode::PageUp, "POTGAIN"},
    {"PgDnOnRxGain", AdjustValue::RxGain, KeyCode::PageDown, "POTGAIN"},
    {"PgUpOnTxDeviation", AdjustValue::TxDeviation, KeyCode::PageUp, "POTDEV"},
    {"PgDnOnTxDeviation", AdjustValue::TxDeviation, KeyCode::PageDown, "POTDEV"},
};

INSTANTIATE_TEST_SUITE_P(AdjustKeys, AdjustKeyThenF7, ::testing::ValuesIn(kAdjustThenF7),
                         [](const ::testing::TestParamInfo<AdjustThenF7>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace k45::test
