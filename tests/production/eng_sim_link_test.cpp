// The engineer test panel against this program's own diagnostics simulator: the panel on the
// primary port, the simulator's offline responder on the secondary port, the null-modem cable
// between them, in virtual time. The responder leaves "POTGAIN" and "POTDEV" unanswered, so an
// adjust key followed at once by F7 must not leave the keyed record's acknowledgement to the
// adjust line; nor may a reply that comes again, a lone acknowledgement or replies gathered in
// one read on the line back mislead the panel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "diagnostics/diag_rig.h"
#include "production/eng_test.h"
#include "production/panel_rig.h"
#include "support/reply_placing.h"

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

    // The cable without wire time, as a pseudo-terminal: both ports open again on it. (The
    // simulator answers a line the moment it has it.)
    void OnLine(LineKind kind) {
        if (kind == LineKind::Paced) return;
        primary->CloseCommPort();
        secondary->CloseCommPort();
        cable.setLineKind(kind);
        primary->ForceCommPortOpen(TxMode::Programming, {.baudRate = 9600});
        EXPECT_TRUE(secondary->OpenCommPort());
    }

    // The panel reads the unit's parameters from the simulator and sets the radio up.
    void Open() {
        loadMs = sched.nowMs();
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
    // The host's lines but the polls, each of which goes on a tick of the panel's timer (one a
    // tick).
    std::size_t LinesBeyondPolls() const {
        std::size_t n = 0;
        std::map<std::int64_t, int> perTick;
        for (const Line& l : Sent()) {
            if (l.text == "AS" && l.atMs > loadMs && (l.atMs - loadMs) % TestPanelDialogue::kDiagnosticsMs == 0)
                ++perTick[l.atMs];
            else ++n;
        }
        for (const auto& [atMs, polls] : perTick) EXPECT_EQ(polls, 1) << "polls at " << atMs;
        return n;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> r;
        for (const auto& b : dialogs.boxes) r.push_back(b.text);
        return r;
    }

    std::int64_t loadMs = 0;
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

class AdjustKeyThenF7 : public EngPanelOnSimulator,
                        public ::testing::WithParamInterface<std::tuple<AdjustThenF7, LineKindRow>> {
protected:
    AdjustKeyThenF7() { OnLine(std::get<1>(GetParam()).kind); }
};

// The adjust line goes unanswered; the keyed record that follows at once is acknowledged in time,
// so the radio stays keyed and the balance goes a second later. F6 unkeys and Close ends the
// test, every step acknowledged, with no box.
TEST_P(AdjustKeyThenF7, TheKeyedRecordIsAcknowledgedAndTheBalanceFollows) {
    const AdjustThenF7& c = std::get<0>(GetParam());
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

// A case's name, and on the line without wire time a word more.
template <class Case>
std::string OnLineName(const std::string& name, const ::testing::TestParamInfo<std::tuple<Case, LineKindRow>>& i) {
    return name + (std::get<1>(i.param).kind == LineKind::Unpaced ? "NoWireTime" : "");
}

INSTANTIATE_TEST_SUITE_P(AdjustKeys, AdjustKeyThenF7,
                         ::testing::Combine(::testing::ValuesIn(kAdjustThenF7), ::testing::ValuesIn(kLineKinds)),
                         [](const ::testing::TestParamInfo<std::tuple<AdjustThenF7, LineKindRow>>& i) {
                             return OnLineName(std::get<0>(i.param).name, i);
                         });

// ---- one line of the same keys, its reply repeated, a lone acknowledgement, or the replies
// gathered into one read on the line back from the simulator.
enum class Struck { AdjustLine, KeyedRecord, ReceiveRecord, EndTest };
struct RepeatRow {
    Struck line;
    LineFault fault;
    std::string name;
    friend void PrintTo(const RepeatRow& r, std::ostream* os) { *os << r.name; }
};

std::vector<RepeatRow> RepeatRows() {
    const std::pair<Struck, const char*> lines[] = {{Struck::AdjustLine, "AdjustLine"},
                                                    {Struck::KeyedRecord, "KeyedRecord"},
                                                    {Struck::ReceiveRecord, "ReceiveRecord"},
                                                    {Struck::EndTest, "EndTest"}};
    std::vector<RepeatRow> rows;
    for (const auto& [line, lineName] : lines)
        for (const LineFault& f : RepeatFaults(TestPanelDialogue::kResponseMs)) {
            // The simulator leaves the adjust line unanswered: only a lone acknowledgement strikes
            // it. It answers the others with the end pair, which every repeat strikes.
            if (line == Struck::AdjustLine && f.kind != ModemFault::LoneAck) continue;
            rows.push_back({line, f, lineName + CamelCase(f.name)});
        }
    return rows;
}

class RepeatOnTheLine : public EngPanelOnSimulator,
                        public ::testing::WithParamInterface<std::tuple<RepeatRow, LineKindRow>> {
protected:
    RepeatOnTheLine() {
        OnLine(std::get<1>(GetParam()).kind);
        farEnd.holdVia(cable, Direction::BtoA);
        EXPECT_TRUE(primary->RegisterForSRecord(&count, false));
        count.before = [this] {
            if (closing && closedAfter < 0 && !dlg.loaded()) closedAfter = count.handled;
        };
    }
    ~RepeatOnTheLine() override { primary->DeRegisterForAll(&count); }
    void Arm(std::function<bool(const std::string&)> matches) {
        const RepeatRow& r = std::get<0>(GetParam());
        if (withFault) farEnd.arm({r.fault.kind, std::move(matches), 1, r.fault.arg});
    }
    // The place among the records the port handed over of the closing record of the first end
    // pair the simulator wrote at or after `fromMs`.
    std::optional<int> EndPairClosedAt(std::int64_t fromMs) const {
        bool end = false;
        int place = 0;
        for (const WireChunk& c : cable.wireLog(Direction::BtoA)) {
            if (c.injected) continue;
            for (const std::string& rec : SplitLines(c.bytes)) {
                if (rec.size() < 2 || rec[0] != 'R' || !IntactRecord(rec)) continue;
                if (c.writtenAtMs >= fromMs && rec[1] == '9') end = true;
                else if (end && ClosesReply(rec)) return place;
                ++place;
            }
        }
        return std::nullopt;
    }

    // PgUp on Rx gain and F7 at once, F6, Close, each step awaited; the row's line struck.
    void Play() {
        const RepeatRow& r = std::get<0>(GetParam());
        Open();
        dlg.AdjustSelectChanged(AdjustValue::RxGain);
        if (r.line == Struck::AdjustLine) Arm([](const std::string& l) { return l.rfind("POTGAIN", 0) == 0; });
        dlg.KeyDown({KeyCode::PageUp});
        // The receive record F6 will send: the record as it stands, with the new gain.
        receiveLine = RecordLine();
        const std::string receive = receiveLine;
        if (r.line == Struck::KeyedRecord)
            Arm([receive](const std::string& l) { return l.rfind("T1", 0) == 0 && l != receive; });
        if (r.line == Struck::ReceiveRecord) Arm([receive](const std::string& l) { return l == receive; });
        if (r.line == Struck::EndTest) Arm([](const std::string& l) { return l == "T0"; });
        dlg.KeyDown({KeyCode::F7});
        keyedAt = sched.nowMs();
        ASSERT_TRUE(sched.advanceUntil([&] { return Idle(); }, 3000));
        sched.advance(1500);
        ASSERT_TRUE(sched.advanceUntil([&] { return Idle(); }, 3000));
        dlg.KeyDown({KeyCode::F6});
        receivedFrom = Sent().size() - 1;
        EXPECT_EQ(Sent().back().text, receiveLine);
        ASSERT_TRUE(sched.advanceUntil([&] { return Idle(); }, 3000));
        // A copy of the receive record's reply has come and gone.
        sched.advance(1500);
        ASSERT_TRUE(sched.advanceUntil([&] { return Idle(); }, 3000));
        closing = true;
        dlg.CloseButton();
        ASSERT_FALSE(Sent("T0").empty());
        endTestAt = Sent("T0").front().atMs;
        ASSERT_TRUE(sched.advanceUntil([&] { return !dlg.loaded(); }, 3000)) << "the window closes";
        if (closedAfter < 0) closedAfter = count.handled;
        sched.advance(1500);
    }

    // The lines of the same keys without the fault, on a rig of its own.
    static std::size_t LinesWithoutTheFault() {
        struct Fresh : RepeatOnTheLine {
            void TestBody() override {}
        } fresh;
        fresh.withFault = false;
        fresh.Play();
        return fresh.LinesBeyondPolls();
    }

    bool withFault = true;
    std::string receiveLine;
    std::int64_t keyedAt = 0;
    std::size_t receivedFrom = 0;
    std::int64_t endTestAt = 0;

    // The records the primary port handed over (it is registered before the panel), so the
    // moment the window went is known to the record.
    RecordCounter count;
    bool closing = false;
    int closedAfter = -1;  // the records handed over when the window was found gone
};

// PgUp on Rx gain and F7 at once, F6, Close, each step awaited: the radio keys and balances, is
// told to receive and ends its test with no box, nothing keying it after the receive record, and
// the window goes only once the "T0"'s own end pair came. On either kind of line the fault costs
// at most one line more than the same keys without it.
TEST_P(RepeatOnTheLine, TheKeysGoOnAsWithoutIt) {
    const std::size_t without = LinesWithoutTheFault();
    Play();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(farEnd.struck());
    EXPECT_THAT(BoxTexts(), ::testing::IsEmpty());
    const std::vector<Line> balance = Sent("BALANCE");
    ASSERT_EQ(balance.size(), 1u);
    EXPECT_EQ(balance[0].text, "BALANCE08");
    EXPECT_EQ(balance[0].atMs - keyedAt, 1000);
    const std::vector<Line> all = Sent();
    for (std::size_t i = 2; i < all.size(); ++i)
        EXPECT_FALSE(all[i].text == all[i - 1].text && all[i].text == all[i - 2].text)
            << all[i].text << " at " << all[i].atMs << " is the third copy";
    for (std::size_t i = receivedFrom + 1; i < all.size(); ++i)
        EXPECT_FALSE(all[i].text.rfind("BALANCE", 0) == 0 ||
                     (all[i].text.rfind("T1", 0) == 0 && all[i].text != receiveLine))
            << all[i].text << " at " << all[i].atMs << " keys the radio after the receive record";
    const std::optional<int> ownEnd = EndPairClosedAt(endTestAt);
    ASSERT_TRUE(ownEnd.has_value()) << "the simulator answered no \"T0\"";
    EXPECT_LT(*ownEnd, closedAfter) << "the window closed before the \"T0\"'s own end pair was handed over";
    EXPECT_LE(Sent("T0").size(), 2u);
    EXPECT_LE(LinesBeyondPolls(), without + 1) << "the fault cost more than one line";
    EXPECT_EQ(sim.state().testState, SimTestState::Offline);
}

INSTANTIATE_TEST_SUITE_P(Repeats, RepeatOnTheLine,
                         ::testing::Combine(::testing::ValuesIn(RepeatRows()), ::testing::ValuesIn(kLineKinds)),
                         [](const ::testing::TestParamInfo<std::tuple<RepeatRow, LineKindRow>>& i) {
                             return OnLineName(std::get<0>(i.param).name, i);
                         });

}  // namespace
}  // namespace k45::test
