// The whole Tune Radio procedure in production mode with no fault at all, on a paced cable and
// on a line without wire time, against every manner of modem answering at once or a few
// milliseconds after a line: the default write that starts it, every test, the result write and
// the verification tests, then Close. It completes, and every line goes exactly once.
//
// The modem takes longer over the version line and the dump of a parameter read than over an
// acknowledgement (on a bench the host also reads those first answers late): an answer later
// than a line's answer before it is no reason to take it for another line's.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "programming/dialogue_views.h"
#include "programming/parms_get_current.h"
#include "programming/parms_rd_wr.h"
#include "support/line_kind.h"
#include "tuning/tune_run.h"

namespace k45::test {
namespace {

bool StartsWith(const std::string& s, const char* word) { return s.rfind(word, 0) == 0; }

// The dialogue rig on the row's line with the row's modem, the real reader and read/write
// dialogue behind the main window's services. Every line the host writes is counted: a poll that
// goes on the diagnostics timer's tick belongs to its poll period, which has one; every other line
// to the operator's action it follows, against the lines the procedure sends for that action.
class TuneEveryLineOnce : public TuneRun, public ::testing::WithParamInterface<LineRow> {
protected:
    TuneEveryLineOnce() {
        const auto& [kind, manner, delay] = GetParam();
        port->CloseCommPort();
        cable.setLineKind(kind.kind);
        port->ForceCommPortOpen(TxMode::Programming, {.baudRate = 9600});
        modem.answerAs(manner);
        modem.replyDelayMs = delay;
        modem.addFault({ModemFault::Late, ModemStep::Version, kSlowFirstAnswersMs, -1});
        modem.addFault({ModemFault::Late, ModemStep::Dump, kSlowFirstAnswersMs, -1});
        readerView.onClose = [this] { reader.Unload(); };
        rdwrView.onClose = [this] { rdwr.Unload(); };
        mainFrame.reader = [this](ParmsClient& client) { RequestCurrentParameters(reader, client); };
        mainFrame.readWrite = [this](std::string* caption) {
            if (caption) *caption = ParmsModeCaption(rdwr.settings().parmsMode);
            return rdwr.loaded();
        };
        mainFrame.restartReadWrite = [this](ParmsMode mode, ProgCompleteClient* client) {
            if (rdwr.loaded()) rdwr.Unload();
            rdwr.setSettings({.autoStart = true, .parmsMode = mode});
            if (client) rdwr.RegisterForProgComplete(client);
            rdwr.Load();
            if (rdwr.loaded()) rdwr.Activate();
        };
    }

    // A poll of the diagnostics timer: "AS", or "AT" but the sample of a power point ("AR", its
    // receive record, the sample), on a tick of the timer from the window's load.
    bool IsPoll(const std::vector<HostWrite>& all, std::size_t i) const {
        const auto text = [&](std::size_t k) { return all[k].bytes.substr(0, all[k].bytes.find('\r')); };
        const std::string l = text(i);
        if (l != "AS" && l != "AT") return false;
        if (all[i].atMs <= loadMs_ || (all[i].atMs - loadMs_) % TuneDialogue::kDiagnosticsMs != 0) return false;
        if (l == "AS") return true;
        std::size_t k = i;
        while (k > 0 && StartsWith(text(k - 1), "T1")) --k;
        return k == i || k == 0 || text(k - 1) != "AR";
    }

    // The operator's action and what the procedure sends for it (polls aside), until the window is
    // idle again; `polls`: the polls that go meanwhile, where the action waits for them.
    void Step(const std::string& what, const std::vector<std::string>& expected, const std::function<void()>& act,
              std::optional<int> polls = std::nullopt) {
        const std::size_t mark = hostWrites().size();
        act();
        if (dlg.loaded()) Settle(20000);
        std::vector<std::string> lines;
        int polled = 0;
        const std::vector<HostWrite> all = hostWrites();
        for (std::size_t i = mark; i < all.size(); ++i) {
            if (IsPoll(all, i)) ++polled;
            else lines.push_back(LineToken(all[i].bytes.substr(0, all[i].bytes.find('\r'))));
        }
        EXPECT_EQ(lines, expected) << what << "\n" << Wire();
        if (polls) {
            EXPECT_EQ(polled, *polls) << what << ": polls\n" << Wire();
        }
        counted_ += expected.size();
    }
    void Ok(const std::string& what, const std::vector<std::string>& expected) {
        Step(what, expected, [&] { dlg.OK(); });
    }
    void Key(const std::string& what, KeyCode code, bool ctrl, const std::vector<std::string>& expected) {
        Step(what, expected, [&] { EXPECT_TRUE(dlg.KeyDown({.code = code, .ctrl = ctrl})); });
    }

    std::string Wire() const {
        std::ostringstream o;
        const std::vector<HostWrite> all = hostWrites();
        for (std::size_t i = 0; i < all.size(); ++i)
            o << "  " << all[i].atMs << " " << LineToken(all[i].bytes.substr(0, all[i].bytes.find('\r')))
              << (IsPoll(all, i) ? " (poll)" : "") << "\n";
        return o.str();
    }

    RecordingGetView readerView;
    ParmsGetCurrentDialogue reader{DialogueLinks::Of(ctx), readerView};
    RecordingRdWrView rdwrView;
    ParmsRdWrDialogue rdwr{DialogueLinks::Of(ctx), rdwrView};
    std::int64_t loadMs_ = 0;
    std::size_t counted_ = 0;
};

TEST_P(TuneEveryLineOnce, TheWholeProcedureFromTheDefaultWrite) {
    st().productionMode = true;
    Open();
    loadMs_ = sched.nowMs();
    view.sel.txTime = 1;  // Mod Balance transmits a second

    // Start: the default write (mode 7) and the parameter read, nothing of the tuning among them.
    dialogs.expectBox("Do you want to Over-Write Program Parameters", MsgAnswer::Yes);
    dialogs.expectBox("Do you want to Proceed?", MsgAnswer::OK);  // the radio type and range change
    Step(
        "Start", Join(WriteLines(true), {"?", "DE"}),
        [&] {
            dlg.OK();
            ASSERT_TRUE(sched.advanceUntil([&] { return dlg.work().currentStep == TuneStep::TxIntro; }, 60000));
        },
        0);
    ASSERT_EQ(modem.programmed.size(), 20u);
    EXPECT_EQ(modem.channelCommands, std::vector<int>{0});
    EXPECT_EQ(modem.endRecords, 1);

    Ok("Tx intro", {});
    StepIs(TuneStep::TcxoReady, TuneTest::Tcxo, 1);
    Step(
        "two poll periods", {}, [&] { sched.advance(2 * TuneDialogue::kDiagnosticsMs); }, 2);
    Ok("TCXO keyed", {"T1 keyed"});
    Ok("TCXO done", {"T1"});

    StepIs(TuneStep::PowerCalReady, TuneTest::PowerCal, 1);
    Ok("Power Cal keyed", {"T1 keyed"});
    Key("Power Cal PgUp", KeyCode::PageUp, false, {"T1 keyed"});
    for (int i = 0; i < 5; ++i) {
        modem.samples = {TuneBlock(60, kPowerReadings[static_cast<std::size_t>(i)])};
        // "AR" while keyed, the receive record, the sample; keyed again for the next point.
        Ok("power point " + std::to_string(i), {"AR", "T1", "AT", i < 4 ? "T1 keyed" : "T1"});
    }
    EXPECT_EQ(dlg.work().powerCalPoints.adReading, kPowerStored);

    StepIs(TuneStep::PowerOutReady, TuneTest::PowerOut, 0);
    Ok("Power Out keyed", {"T1 keyed"});
    Key("Power Out PgUp", KeyCode::PageUp, false, {"T1 keyed"});
    Ok("Power Out point 1", {"T1 keyed"});
    Key("Power Out PgDn", KeyCode::PageDown, false, {"T1 keyed"});
    Ok("Power Out point 2", {"T1 keyed"});
    Key("Power Out Ctrl+PgUp", KeyCode::PageUp, true, {"T1 keyed"});
    Ok("Power Out done", {"T1"});

    StepIs(TuneStep::ModBalanceReady, TuneTest::ModBalance, 1);
    Key("Mod Balance PgUp", KeyCode::PageUp, false, {});  // the Mod Balance start carries it
    for (int p = 0; p < 3; ++p) {
        dialogs.expectBox("Do you want to Re-Adjust this Mod Setting?", MsgAnswer::No);
        // Keyed, "BALANCE" half a second later, unkeyed at the Tx time-out; after the last
        // point the next test's receive record.
        std::vector<std::string> lines{"T1 keyed", "BALANCE01", "T1"};
        if (p == 2) lines.push_back("T1");
        Step("Mod Balance point " + std::to_string(p), lines, [&] {
            dlg.OK();
            sched.advance(1600 + 300);
        });
    }
    EXPECT_EQ(modem.balanceCommands, (std::vector<int>{1, 1, 1}));

    StepIs(TuneStep::DeviationReady, TuneTest::Deviation, 1);
    Ok("Deviation keyed", {"T1 keyed"});
    Key("Deviation PgDn", KeyCode::PageDown, false, {"T1 keyed"});
    Ok("Deviation done", {"T1"});

    StepIs(TuneStep::TxFc8Ready, TuneTest::TxFc8, 0);
    for (const char* test : {"Tx FC 8", "Tx FC 5"}) {
        const std::string t = test;
        Ok(t + " keyed", {"T1 keyed"});
        Key(t + " PgUp", KeyCode::PageUp, false, {"T1 keyed"});
        Ok(t + " point 1", {"T1 keyed"});
        Ok(t + " point 2", {"T1 keyed"});
        Ok(t + " done", {"T1"});
    }

    StepIs(TuneStep::RxIntro, TuneTest::AutoFrontEnd, 0);
    Ok("Rx intro", {"T1"});
    Ok("Auto Front-End", {"T1"});
    StepIs(TuneStep::FrontEnd, TuneTest::FrontEnd, 0);
    Key("Front-End PgUp", KeyCode::PageUp, false, {"T1"});
    for (int p = 0; p < 9; ++p) {  // Front-End, Rx FC 8, Rx FC 5: three points each
        Step("an RSSI sample", {}, [&] { sched.advance(TuneDialogue::kDiagnosticsMs + 100); });
        Ok("Rx point " + std::to_string(p), {"T1"});
    }
    StepIs(TuneStep::RxGain, TuneTest::RxGain, 1);
    Key("Rx Gain Ctrl+PgUp", KeyCode::PageUp, true, {"T1"});
    Ok("Rx Gain done", {"T1"});

    // RSSI Cal: four samples per level. The last ends the tuning tests: Yes saves them with the
    // result write (mode 5), then the verification tests begin with their receive record.
    StepIs(TuneStep::RssiCal, TuneTest::RssiCal, 1);
    for (int level = 0; level < 6; ++level) {
        modem.samples.clear();
        for (int r : kRssiReads[static_cast<std::size_t>(level)]) modem.samples.push_back(TuneBlock(r, 0));
        const bool last = level == 5;
        if (last) dialogs.expectBox(kTuningCompleteQuestion, MsgAnswer::Yes);
        Step(
            "RSSI level " + std::to_string(level), last ? Join(WriteLines(false), {"T1"}) : std::vector<std::string>{},
            [&] {
                dlg.OK();
                ASSERT_TRUE(sched.advanceUntil([&] { return dlg.work().calPointIndex == level + 1 || last; }, 20000));
                if (last) {
                    ASSERT_TRUE(sched.advanceUntil(
                        [&] { return dlg.work().currentStep == TuneStep::VerifyIntro && !rdwr.loaded(); }, 60000));
                }
            },
            4);
    }
    EXPECT_EQ(dlg.work().rssiCalPoints.adReading, kRssiStored);
    EXPECT_EQ(modem.programmed.size(), 40u);
    EXPECT_EQ(modem.endRecords, 2);

    StepIs(TuneStep::VerifyIntro, TuneTest::RssiVerify, 1);
    Ok("Verify intro", {"T1"});
    for (int pass = 0; pass < 3; ++pass) Ok("RSSI verify " + std::to_string(pass), {"T1"});
    StepIs(TuneStep::PowerVerifyReady, TuneTest::PowerVerify, 1);
    Ok("Power verify keyed", {"T1 keyed"});
    Step("Power verify reading", {"AR", "T1"}, [&] {
        dlg.OK();
        sched.advance(600);
    });
    StepIs(TuneStep::PowerVerifyReading, TuneTest::PowerVerify, 1);
    Ok("Power verify done", {"T1"});
    StepIs(TuneStep::Start, TuneTest::None, 2);
    for (int t = 0; t < kTuneTestCount; ++t) EXPECT_TRUE(dlg.work().testDone[static_cast<std::size_t>(t)]) << t;

    Step("Close", {"T0"}, [&] {
        dlg.Close();
        ASSERT_TRUE(sched.advanceUntil([&] { return !dlg.loaded(); }, 2000));
    });
    EXPECT_EQ(view.closes, 1);
    EXPECT_EQ(modem.endTests, 1);

    // Every line was the procedure's: none outside the operator's actions, one poll a tick.
    std::size_t lines = 0;
    std::map<std::int64_t, int> perTick;
    const std::vector<HostWrite> all = hostWrites();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (IsPoll(all, i)) ++perTick[all[i].atMs];
        else ++lines;
    }
    EXPECT_EQ(lines, counted_) << "lines beyond the procedure's\n" << Wire();
    for (const auto& [atMs, n] : perTick) EXPECT_EQ(n, 1) << "polls at " << atMs;
    ASSERT_EQ(modem.taken.size(), hostWrites().size());
}


INSTANTIATE_TEST_SUITE_P(LinesAndModems, TuneEveryLineOnce,
                         ::testing::Combine(::testing::ValuesIn(kLineKinds), ::testing::ValuesIn(kModemManners),
                                            ::testing::ValuesIn(kAnswerDelaysMs)),
                         LineRowTestName<::testing::TestParamInfo<LineRow>>);

}  // namespace
}  // namespace k45::test
