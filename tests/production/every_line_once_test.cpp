// The three test panels, Power Cal, RSSI Cal and the RSSI temperature compensation with no fault
// at all, on a paced cable and on a line without wire time, against every manner of modem
// answering at once or a few milliseconds after a line: each run completes and every line goes
// exactly once. Then the engineer panel's adjust key followed by F7, at once or a while later.
//
// The modem takes longer over the version line and the dump of the parameter read than over an
// acknowledgement (on a bench the host also reads those first answers late): an answer later
// than a line's answer before it is no reason to take it for another line's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "production/cal_views.h"
#include "production/eng_test.h"
#include "production/panel_rig.h"
#include "production/power_cal.h"
#include "production/prod_test.h"
#include "production/rssi_cal.h"
#include "production/user_test.h"
#include "support/line_kind.h"

namespace k45::test {
namespace {


// The panel rig on the row's line, with the row's modem. Every line the host writes is counted:
// a poll that goes on its timer's tick belongs to its poll period, which has one; every other line
// to the operator's action it follows, against the lines the design sends for that action.
class LineCountRig : public PanelRig {
protected:
    void UseLine(LineKind kind, const ModemManner& manner, int delayMs) {
        port->CloseCommPort();
        cable.setLineKind(kind);
        port->ForceCommPortOpen(TxMode::Programming, {.baudRate = 9600});
        modem.answerAs(manner);
        modem.replyDelayMs = delayMs;
        modem.addFault({ModemFault::Late, ModemStep::Version, kSlowFirstAnswersMs, -1});
        modem.addFault({ModemFault::Late, ModemStep::Dump, kSlowFirstAnswersMs, -1});
        modem.switchSetting = 2;
    }

    // The window's poll: these lines on every tick of its timer from now (its load).
    void PollsFromNow(std::vector<std::string> lines, int periodMs) {
        pollLines_ = std::move(lines);
        pollPeriodMs_ = periodMs;
        loadMs_ = sched.nowMs();
    }
    bool IsPoll(const HostWrite& w) const {
        const std::string l = Line(w.bytes);
        return pollPeriodMs_ > 0 && w.atMs > loadMs_ && (w.atMs - loadMs_) % pollPeriodMs_ == 0 &&
               std::find(pollLines_.begin(), pollLines_.end(), l) != pollLines_.end();
    }

    // The operator's action and what the design sends for it (polls aside); `polls`: the polls
    // that go meanwhile, where the action waits for them.
    void Step(const std::string& what, const std::vector<std::string>& expected, const std::function<void()>& act,
              std::optional<int> polls = std::nullopt) {
        const std::size_t mark = hostWrites().size();
        act();
        std::vector<std::string> lines;
        int polled = 0;
        const std::vector<HostWrite> all = hostWrites();
        for (std::size_t i = mark; i < all.size(); ++i) {
            if (IsPoll(all[i])) ++polled;
            else lines.push_back(LineToken(Line(all[i].bytes)));
        }
        EXPECT_EQ(lines, expected) << what << "\n" << Wire();
        if (polls) {
            EXPECT_EQ(polled, *polls) << what << ": polls\n" << Wire();
        }
        counted_ += expected.size();
    }

    // Every line was the design's: no line outside the operator's actions, and one poll a tick.
    void ExpectEveryLineCounted() {
        std::size_t lines = 0;
        std::map<std::int64_t, int> perTick;
        for (const HostWrite& w : hostWrites()) {
            if (IsPoll(w)) ++perTick[w.atMs];
            else ++lines;
        }
        EXPECT_EQ(lines, counted_) << "lines beyond the design's\n" << Wire();
        for (const auto& [atMs, n] : perTick) EXPECT_EQ(n, 1) << "polls at " << atMs;
        // The modem took every line as it went.
        ASSERT_EQ(modem.taken.size(), hostWrites().size());
        for (const ReceivedLine& l : modem.taken) EXPECT_TRUE(l.reached);
    }

    std::string Wire() const {
        std::ostringstream o;
        for (const HostWrite& w : hostWrites())
            o << "  " << w.atMs << " " << LineToken(Line(w.bytes)) << (IsPoll(w) ? " (poll)" : "") << "\n";
        return o.str();
    }

    bool RunUntil(const std::function<bool()>& done, std::int64_t limitMs) { return sched.advanceUntil(done, limitMs); }

private:
    std::vector<std::string> pollLines_;
    int pollPeriodMs_ = 0;
    std::int64_t loadMs_ = 0;
    std::size_t counted_ = 0;
};

using ProdView = QuietProdView;
using UserView = QuietUserView;

class EveryLineOnce : public LineCountRig, public ::testing::WithParamInterface<LineRow> {
protected:
    EveryLineOnce() {
        const auto& [kind, manner, delay] = GetParam();
        UseLine(kind.kind, manner, delay);
        host.onClose = [this] {
            for (const auto& close : closers) close();
        };
    }
    // What the host's close of the window under test unloads.
    std::vector<std::function<void()>> closers;

    // A panel opened: the parameter read, then its tune record.
    template <class Dialogue>
    void OpenPanel(Dialogue& dlg, const std::vector<std::string>& expected) {
        closers.push_back([&dlg] { dlg.Unload(); });
        PollsFromNow({"AS"}, TestPanelDialogue::kDiagnosticsMs);
        Step(
            "open", expected,
            [&] {
                dlg.Load();
                dlg.Activate();
                ASSERT_TRUE(RunUntil([&] { return dlg.parametersTaken() && PanelIdle(dlg); }, 20000));
            },
            0);
    }
    template <class Dialogue>
    static bool PanelIdle(Dialogue& dlg) {
        return dlg.dialogState() == TestPanelState::Idle;
    }
    // A key, then until the panel is idle again (and `ms` at least).
    template <class Dialogue>
    void Key(Dialogue& dlg, const std::string& what, KeyCode key, const std::vector<std::string>& expected,
             std::int64_t ms = 0) {
        Step(what, expected, [&] {
            dlg.KeyDown({key});
            sched.advance(ms);
            ASSERT_TRUE(RunUntil([&] { return PanelIdle(dlg); }, 3000));
        });
    }
    // Two poll periods of an idle panel: two polls. Then Close: "T0", and the window goes.
    template <class Dialogue>
    void WaitAndClose(Dialogue& dlg) {
        Step(
            "two poll periods", {}, [&] { sched.advance(2 * TestPanelDialogue::kDiagnosticsMs); }, 2);
        Step("Close", {"T0"}, [&] {
            dlg.CloseButton();
            ASSERT_TRUE(RunUntil([&] { return !dlg.loaded(); }, 2000));
        });
        ExpectEveryLineCounted();
    }

    // The calibration windows: opened, the parameter read and the receive record.
    template <class Dialogue>
    void OpenCalibration(Dialogue& dlg) {
        closers.push_back([&dlg] { dlg.Unload(); });
        Step("open", {"?", "DE", "T1"}, [&] {
            dlg.Load();
            dlg.Activate();
            ASSERT_TRUE(RunUntil(
                [&] {
                    return dlg.parametersTaken() && !Sent("T1").empty() && dlg.dialogState() == CalibrationState::Idle;
                },
                30000));
        });
    }
    // An RSSI level: OK takes the next four polls' readings.
    template <class Dialogue>
    void RssiLevel(Dialogue& dlg, int level, bool lastWrites) {
        ASSERT_TRUE(
            RunUntil([&] { return dlg.dialogState() == CalibrationState::Idle && dlg.sampleCount() == 4; }, 10000));
        Step(
            "level " + std::to_string(level), lastWrites ? WriteLines() : std::vector<std::string>{},
            [&] {
                dlg.OK();
                ASSERT_TRUE(RunUntil([&] { return dlg.levelIndex() == level + 1 || !dlg.loaded(); }, 30000));
                if (lastWrites) {
                    ASSERT_TRUE(RunUntil([&] { return !dlg.loaded() && !rdwr.loaded(); }, 60000));
                }
            },
            4);
    }
};

TEST_P(EveryLineOnce, TheProductionPanel) {
    ProdView view;
    ProdTestDialogue dlg{Links(), view};
    OpenPanel(dlg, {"?", "DE", "T1"});
    // Random data for a second: the lead-in a second after the key, the value after it.
    dlg.TransmitModeChanged(TransmitMode::RandomData);
    dlg.TxTimeChanged(1);
    Key(dlg, "F5, random data", KeyCode::F5, {"T1 keyed", "PSUDO01", "PSUDO04"}, 3100);
    Key(dlg, "F6", KeyCode::F6, {"T1"});
    dlg.TransmitModeChanged(TransmitMode::ModBalance);
    Key(dlg, "F5, Mod Balance", KeyCode::F5, {"T1 keyed", "BALANCE01"}, 2600);
    Key(dlg, "F6", KeyCode::F6, {"T1"});
    Step("Clear", {"AR"}, [&] {
        dlg.ClearDiagnosticsButton();
        ASSERT_TRUE(RunUntil([&] { return PanelIdle(dlg); }, 2000));
    });
    WaitAndClose(dlg);
}

TEST_P(EveryLineOnce, TheEngineerPanel) {
    QuietPanelView<TestPanelView> view;
    EngTestDialogue dlg{Links(), view};
    OpenPanel(dlg, {"?", "DE", "T1"});
    dlg.AdjustSelectChanged(AdjustValue::RxGain);
    const std::string gain = CommandAndByteLine("POTGAIN", static_cast<std::int16_t>(dlg.tuneRecord().rxGainAdj + 1));
    Key(dlg, "PgUp on Rx gain", KeyCode::PageUp, {Line(gain)}, 300);
    Key(dlg, "F7", KeyCode::F7, {"T1 keyed", "BALANCE08"}, 2500);
    Key(dlg, "F6", KeyCode::F6, {"T1"});
    Step("the partner's RSSI", {"RSSI"}, [&] {
        dlg.RequestStatus("RSSI");
        ASSERT_TRUE(RunUntil([&] { return PanelIdle(dlg); }, 2000));
    });
    WaitAndClose(dlg);
}

TEST_P(EveryLineOnce, TheUserTestPanel) {
    UserView view;
    UserTestDialogue dlg{Links(), view};
    OpenPanel(dlg, {"?", "DE", "CSWITCH", "T1"});
    Step("channel 5 chosen", {"T1"}, [&] {
        dlg.ChannelOverrideSelected(5);
        ASSERT_TRUE(RunUntil([&] { return PanelIdle(dlg); }, 2000));
    });
    dialogs.expectBox("Do you want to Re-Direct Channel 8 to Channel 5?", MsgAnswer::OK);
    Step("Change Channel 8", {"CHANNEL05"}, [&] {
        dlg.ChannelChangeButton();
        sched.advance(10);
        ASSERT_TRUE(RunUntil([&] { return PanelIdle(dlg); }, 2000));
    });
    EXPECT_EQ(modem.channelCommands, std::vector<int>{5});
    Key(dlg, "F5", KeyCode::F5, {"T1 keyed"});
    Key(dlg, "F6", KeyCode::F6, {"T1"});
    Step("Clear", {"AR"}, [&] {
        dlg.ClearButton();
        ASSERT_TRUE(RunUntil([&] { return PanelIdle(dlg); }, 2000));
    });
    WaitAndClose(dlg);
}

// Five points, each keyed, trimmed and captured; Yes to the save writes the table.
TEST_P(EveryLineOnce, PowerCal) {
    RecordingPowerView view;
    PowerCalDialogue dlg{Links(), view};
    OpenCalibration(dlg);
    const auto idle = [&] { return dlg.dialogState() == CalibrationState::Idle; };
    for (int p = 0; p < PowerCalDialogue::kPoints; ++p) {
        SCOPED_TRACE("point " + std::to_string(p));
        Step("OK keys", {"T1 keyed"}, [&] {
            dlg.OK();
            ASSERT_TRUE(RunUntil(idle, 10000));
        });
        Step("PgUp", {"T1 keyed"}, [&] {
            dlg.KeyDown({KeyCode::PageUp});
            ASSERT_TRUE(RunUntil(idle, 10000));
        });
        const bool last = p == PowerCalDialogue::kPoints - 1;
        if (last) dialogs.expectBox("Do you want to Save Power Table?", MsgAnswer::Yes);
        // "AR" while keyed, the Tx-off record, the sample and the receive record.
        const std::vector<std::string> capture{"AR", "T1", "AT", "T1"};
        Step("OK captures", last ? Join(capture, WriteLines()) : capture, [&] {
            dlg.OK();
            ASSERT_TRUE(RunUntil([&] { return dlg.pointIndex() == p + 1 && (idle() || !dlg.loaded()); }, 15000));
            if (last) {
                ASSERT_TRUE(RunUntil([&] { return !dlg.loaded() && !rdwr.loaded(); }, 60000));
            }
        });
    }
    EXPECT_TRUE(IsSet(ModemHolds(modemRecord).calTables.powerTablePresent));
    ExpectEveryLineCounted();
}

// Six levels; Yes to both save questions writes the tables.
TEST_P(EveryLineOnce, RssiCal) {
    RecordingRssiView view;
    RssiCalDialogue dlg{Links(), view};
    PollsFromNow({"AT"}, RssiSampleDialogue::kPollMs);
    OpenCalibration(dlg);
    Step(
        "two poll periods", {}, [&] { sched.advance(2 * RssiSampleDialogue::kPollMs); }, 2);
    for (int l = 0; l < RssiCalDialogue::kLevels; ++l) {
        const bool last = l == RssiCalDialogue::kLevels - 1;
        if (last) {
            dialogs.expectBox("Do you want to Save RSSI Table?", MsgAnswer::Yes);
            dialogs.expectBox("Do you want to Save RSSI Temperature Compensation Table?", MsgAnswer::Yes);
        }
        RssiLevel(dlg, l, last);
    }
    EXPECT_TRUE(IsSet(ModemHolds(modemRecord).calTables.rssiTablePresent));
    ExpectEveryLineCounted();
}

// Two levels taken, one skipped, then to the end: the table built from the points taken and
// programmed.
TEST_P(EveryLineOnce, RssiTemperatureCompensation) {
    RecordingRssiView view;
    TempCompDialogue dlg{Links(), view};
    PollsFromNow({"AT"}, RssiSampleDialogue::kPollMs);
    OpenCalibration(dlg);
    for (int l = 0; l < 2; ++l) RssiLevel(dlg, l, false);
    Step("Skip", {}, [&] { dlg.Skip(); });
    EXPECT_EQ(dlg.levelIndex(), 3);
    dialogs.expectBox("with the Current Data Points taken", MsgAnswer::Yes);
    dialogs.expectBox("Do you want to Program the RSSI Temperature Compensation Table?", MsgAnswer::Yes);
    Step("Skip to End", WriteLines(), [&] {
        dlg.SkipToEnd();
        ASSERT_TRUE(RunUntil([&] { return !dlg.loaded() && !rdwr.loaded(); }, 60000));
    });
    EXPECT_TRUE(IsSet(ModemHolds(modemRecord).calTables.rssiTempTablePresent));
    ExpectEveryLineCounted();
}

INSTANTIATE_TEST_SUITE_P(LinesAndModems, EveryLineOnce,
                         ::testing::Combine(::testing::ValuesIn(kLineKinds), ::testing::ValuesIn(kModemManners),
                                            ::testing::ValuesIn(kAnswerDelaysMs)),
                         LineRowTestName<::testing::TestParamInfo<LineRow>>);

// ---- the engineer panel: PgUp on Rx gain, then F7 at once or 300 ms later. The terse modem
// leaves "POTGAIN" and "BALANCE" unanswered, the K45 responder "POTGAIN"; either answers at once
// or after 5 ms. F7 keys the radio and "BALANCE08" follows a second later, every time; every line
// goes once and nothing is told.
struct GainThenF7 {
    LineKindRow line;
    const ModemManner* manner;
    int delayMs;
    int f7AfterMs;
    friend void PrintTo(const GainThenF7& r, std::ostream* os) {
        *os << r.line.name << ", " << r.manner->name << ", answers after " << r.delayMs << " ms, F7 " << r.f7AfterMs
            << " ms after PgUp";
    }
};

std::vector<GainThenF7> GainThenF7Rows() {
    std::vector<GainThenF7> rows;
    for (const LineKindRow& line : kLineKinds)
        for (const ModemManner* manner : {&kTerseModem, &kK45Responder})
            for (const int delayMs : {0, 5})
                for (const int f7AfterMs : {0, 300}) rows.push_back({line, manner, delayMs, f7AfterMs});
    return rows;
}

class EngineerGainThenF7 : public LineCountRig, public ::testing::WithParamInterface<GainThenF7> {
protected:
    EngineerGainThenF7() {
        const GainThenF7& r = GetParam();
        UseLine(r.line.kind, *r.manner, r.delayMs);
        host.onClose = [this] { dlg.Unload(); };
    }
    bool Idle() const { return dlg.dialogState() == TestPanelState::Idle; }
    QuietPanelView<TestPanelView> view;
    EngTestDialogue dlg{Links(), view};
};

TEST_P(EngineerGainThenF7, F7KeysTheRadioAndTheBalanceFollows) {
    const GainThenF7& r = GetParam();
    PollsFromNow({"AS"}, TestPanelDialogue::kDiagnosticsMs);
    Step(
        "open", {"?", "DE", "T1"},
        [&] {
            dlg.Load();
            dlg.Activate();
            ASSERT_TRUE(RunUntil([&] { return dlg.parametersTaken() && Idle(); }, 20000));
        },
        0);
    dlg.AdjustSelectChanged(AdjustValue::RxGain);
    const std::string gain =
        Line(CommandAndByteLine("POTGAIN", static_cast<std::int16_t>(dlg.tuneRecord().rxGainAdj + 1)));
    std::int64_t keyedAt = 0;
    const auto f7 = [&] {
        keyedAt = sched.nowMs();
        EXPECT_TRUE(dlg.KeyDown({KeyCode::F7}));
        sched.advance(TestPanelDialogue::kResponseMs);
        EXPECT_TRUE(IsSet(dlg.tuneRecord().txSelected) && port->modemLine().radio().mayTransmit) << "F7 was dropped";
        sched.advance(2000);
        ASSERT_TRUE(RunUntil([&] { return Idle(); }, 3000));
    };
    if (r.f7AfterMs == 0) {
        Step("PgUp and F7 at once", {gain, "T1 keyed", "BALANCE08"}, [&] {
            EXPECT_TRUE(dlg.KeyDown({KeyCode::PageUp}));
            f7();
        });
    } else {
        Step("PgUp", {gain}, [&] {
            EXPECT_TRUE(dlg.KeyDown({KeyCode::PageUp}));
            sched.advance(r.f7AfterMs);
        });
        Step("F7", {"T1 keyed", "BALANCE08"}, f7);
    }
    const std::vector<HostWrite> keyed = hostWrites("T1");
    ASSERT_FALSE(keyed.empty());
    EXPECT_EQ(keyed.back().atMs, keyedAt) << "the keyed record went with F7";
    const std::vector<HostWrite> balance = hostWrites("BALANCE");
    ASSERT_EQ(balance.size(), 1u);
    EXPECT_EQ(balance[0].atMs, keyedAt + kTxModeDelayMs);
    EXPECT_EQ(modem.balanceCommands, std::vector<int>{8});
    Step("F6", {"T1"}, [&] {
        EXPECT_TRUE(dlg.KeyDown({KeyCode::F6}));
        ASSERT_TRUE(RunUntil([&] { return Idle(); }, 3000));
    });
    EXPECT_FALSE(port->modemLine().radio().mayTransmit);
    Step("Close", {"T0"}, [&] {
        dlg.CloseButton();
        ASSERT_TRUE(RunUntil([&] { return !dlg.loaded(); }, 2000));
    });
    EXPECT_TRUE(dialogs.boxes.empty());
    ExpectEveryLineCounted();
}

INSTANTIATE_TEST_SUITE_P(Modems, EngineerGainThenF7, ::testing::ValuesIn(GainThenF7Rows()),
                         [](const ::testing::TestParamInfo<GainThenF7>& i) {
                             const GainThenF7& r = i.param;
                             return LineRowName(r.line, *r.manner, r.delayMs) + "_F7" +
                                    (r.f7AfterMs == 0 ? std::string("AtOnce")
                                                      : std::to_string(r.f7AfterMs) + "msLater");
                         });

}  // namespace
}  // namespace k45::test
