// Radio tuning at the production bench: the technician opens Tune Radio from the Production
// Test menu, starts it, steps through the ticked tests with the mouse and the page keys, and
// the tuned values reach the modem's memory.
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "bench/bench_session.h"
#include "frame/ui/mdi_main.h"
#include "params/startup_defaults.h"
#include "programming/radio_off.h"
#include "support/temp_home.h"
#include "tuning/tune_print.h"
#include "tuning/tune_test_samples.h"
#include "tuning/ui/tune_window.h"

namespace k45::test {
namespace {

class TuningOnTheBench : public BenchTest {
protected:
    // A production bench; the settings tick only the tests named (the window's saved selection)
    // and give Mod Balance its Tx time (0: the window's own).
    void PrepareProduction(std::initializer_list<TuneTest> ticked, int modBalanceSeconds = 0) {
        ASSERT_NO_FATAL_FAILURE(Prepare({.engineering = true, .words = {"/ProductionTest"}}));
        ASSERT_NO_FATAL_FAILURE(LoadUnit(com1(), 123456, "Bench unit"));
        std::string section = "[Tune Test Window]\r\n";
        for (int t = 0; t < 15; ++t) {
            const bool on = std::find(ticked.begin(), ticked.end(), TestAt(t)) != ticked.end();
            section += "Test_" + std::string(t < 10 ? "0" : "") + std::to_string(t) + "=" + (on ? "1" : "0") + "\r\n";
        }
        if (modBalanceSeconds > 0) section += "Mod Balance Tx Time=" + std::to_string(modBalanceSeconds) + "\r\n";
        for (const char* file : {"K45MR.ini", "config/K45MR.ini"}) std::ofstream(HomeFile(file), std::ios::app) << section;
    }

    formTune* Tune() const { return dynamic_cast<formTune*>(Tool("formTune")); }
    // On the program's thread.
    TuneStep StepShown() const { return Tune()->dialogue().work().currentStep; }
    std::string Title() { return Gui([this] { return Tune()->labelTestTitle->text().toStdString(); }); }
    template <class W>
    void ClickTune(W* formTune::*widget) {
        Click([this, widget]() -> QWidget* { return Tune() ? Tune()->*widget : nullptr; });
    }
    // The next "T1" keys the transmitter with this power value, and the modem acknowledges it.
    void Keyed(int power) {
        const std::size_t at = WaitLine(com1(), "T1", seen_);
        seen_ = at + 1;
        EXPECT_EQ(TuneLineByte(com1().lines()[at], kTuneLinePowerByte), power);
        Settled();
    }
    // The page keys, one "T1" each; the last carries the trimmed value.
    void Trim(const std::string& keys, int power) {
        std::size_t n = 1;
        for (char c : keys) n += c == ' ';
        Keys(keys);
        std::size_t at = seen_;
        for (std::size_t i = 0; i < n; ++i) at = WaitLine(com1(), "T1", at) + 1;
        seen_ = at;
        EXPECT_EQ(TuneLineByte(com1().lines()[at - 1], kTuneLinePowerByte), power);
        Settled();
    }
    void Settled() {
        WaitFor("the tuning exchange to end", [this] {
            const TuneDialogue& d = Tune()->dialogue();
            return d.dialogState() == TuneDialogState::Idle && !d.waiting(TuneRequest::TunePoint);
        });
    }
    // Production Test > Tune Radio, Start, and No to the defaults: Start reads the modem's
    // parameters through the reader window.
    void StartWithoutDefaults() {
        Keys("alt+p r");
        WaitFor("the Tune Radio window", [this] { return ActiveChild() == "formTune"; });
        ClickTune(&formTune::buttonStart);
        EXPECT_NE(WaitBox().find("Do you want to Over-Write Program Parameters"), std::string::npos);
        AnswerBox("&No");
        seen_ = WaitLine(com1(), "DE") + 1;
        WaitFor("the reader to close", [this] { return !Shown("formParmsGetCurrent"); });
    }

    // The DAC values window shown with the adjust values (a click on Tune Radio if it has not
    // gone on by itself).
    void ShowDacValues() {
        if (!Within(3000, [this] { return Shown("formDacVals"); })) ClickTune(&formTune::labelTestTitle);
        WaitFor("the DAC values window", [this] { return Shown("formDacVals"); });
    }
    // Whether pred holds within ms (no failure when it does not).
    bool Within(int ms, const std::function<bool()>& pred) {
        try {
            WaitFor("", pred, ms);
            return true;
        } catch (const BenchFailure&) {
            return false;
        }
    }

    // Start, the DAC values window closed unchanged: the Tx intro screen. The window hands its
    // adjust values to the DAC values window (the operator clicks it if it has not gone on by
    // itself).
    void ToTheTxIntro() {
        StartWithoutDefaults();
        ShowDacValues();
        WindowMenu("formDacVals");
        Click([this]() -> QWidget* { return ToolChild<QPushButton>("formDacVals", "buttonCancel"); });
        WaitFor("the DAC values window to close", [this] { return !Shown("formDacVals"); });
        EXPECT_EQ(Title(), "Transmitter Tuning.");
    }
    // On from the Tx intro to the TCXO test's first screen, the modem settled.
    void ToTheTcxoScreen() {
        ToTheTxIntro();
        ClickTune(&formTune::buttonOK);
        WaitFor("the TCXO screen", [this] { return StepShown() == TuneStep::TcxoReady; });
        Settled();
    }
    // The lines the modem received from `from` on, each cut to its first two characters.
    std::vector<std::string> Heads(std::size_t from) {
        std::vector<std::string> r;
        const auto lines = com1().lines();
        for (std::size_t i = from; i < lines.size(); ++i) r.push_back(lines[i].substr(0, 2));
        return r;
    }

    // The same without the polls.
    std::vector<std::string> Exchanges(std::size_t from) {
        std::vector<std::string> r = Heads(from);
        std::erase(r, "AS");
        return r;
    }

    // File > Exit while the radio may be transmitting behind a lost port: the operator hears
    // that its unkey could not be sent, and the program ends.
    void ExitTold(const std::string& box) {
        Keys("alt+f x");
        EXPECT_EQ(WaitBox(10000), box);
        AnswerBox("OK");
        try {
            WaitFor("the program to end", [] { return false; });
        } catch (const BenchFailure& e) {
            if (std::string(e.what()) != "the program has ended") throw;
        }
    }

    // The lines of a write of the whole memory, each once besides `others`: every block with what
    // the modem holds there now, and the end record.
    std::map<std::string, int> WholeWrite(std::map<std::string, int> others) {
        ParameterImage image{};
        com1().withModem([&](SimulatedModem& m) { image = m.image; });
        for (const std::string& block : ProgramLines(image, kParameterImageBytes - 1)) ++others[block];
        ++others["S9030000FC"];
        return others;
    }

    std::size_t seen_ = 0;  // modem lines already looked at
};

// Power Out Adjust alone, at the three test points with the transmitter keyed: the page keys
// trim the power live ("T1" after every key), and Yes to the save writes the trimmed values
// into the modem's memory in "S1" records, the rest of its parameters as they were.
TEST_F(TuningOnTheBench, APowerOutRunWritesTheTrimmedValuesToTheModem) {
    ASSERT_NO_FATAL_FAILURE(PrepareProduction({TuneTest::PowerOut}));
    const ModemParameters before = UnitIn(com1());
    Run([&] {
        ToTheTxIntro();

        ClickTune(&formTune::buttonOK);
        WaitFor("the Power Out screen", [this] { return StepShown() == TuneStep::PowerOutReady; });
        EXPECT_EQ(Title(), "Tx Power Adjust.");
        ClickTune(&formTune::buttonOK);
        Keyed(before.powerAdj[0]);
        // Low point: two up; Mid: one down; High: ten up.
        const std::array<int, 3> expected = {(before.powerAdj[0] + 2) & 0xFF, (before.powerAdj[1] + 255) & 0xFF,
                                             (before.powerAdj[2] + 10) & 0xFF};
        Trim("Prior Prior", expected[0]);
        ClickTune(&formTune::buttonOK);
        Keyed(before.powerAdj[1]);
        Trim("Next", expected[1]);
        ClickTune(&formTune::buttonOK);
        Keyed(before.powerAdj[2]);
        Trim("ctrl+Prior", expected[2]);

        // The last point ends the tuning tests: saved, the values go to the modem in mode 5
        // (read, merge, write).
        const std::size_t saved = com1().lines().size();
        ClickTune(&formTune::buttonOK);
        EXPECT_EQ(WaitBox(), "Tuning Complete!  Do you want to Save the Parameters?");
        AnswerBox("&Yes");
        WaitLine(com1(), "DE", saved);
        WaitLine(com1(), "S9", saved, 60000);
        WaitFor("the read/write window to close", [this] { return !Shown("formParmsRdWr"); });
        Settled();
        // Behind the write, the radio is set to receive once; the write reads the modem's memory
        // to merge into and writes it whole.
        std::map<std::string, int> sent = LineCounts(com1().lines(), saved);
        int receive = 0;
        std::erase_if(sent, [&receive](const auto& line) {
            if (line.first.rfind("T1", 0) != 0) return false;
            EXPECT_FALSE(KeysTransmitter(line.first)) << line.first;
            receive += line.second;
            return true;
        });
        EXPECT_EQ(receive, 1);
        EXPECT_EQ(sent, WholeWrite({{"?", 1}, {"DE", 1}}));
        const ModemParameters after = UnitIn(com1());
        for (std::size_t p = 0; p < 3; ++p) EXPECT_EQ(after.powerAdj[p], expected[p]) << "point " << p;
        EXPECT_EQ(after.serialNumber, 123456u);
        EXPECT_EQ(after.comment, "Bench unit");
        EXPECT_EQ(after.modAdj, before.modAdj);
        EXPECT_EQ(after.frontEndAdj, before.frontEndAdj);
        EXPECT_EQ(Title(), "Connect Modem to Computer and Supply Power.");
    });
}

// TCXO Adjust and the first power point against the modem in its own answer forms (every command
// answered with the end pair, the sample in data records at 4000, 4016 and 6000): the keyed
// record is acknowledged and the radio unkeyed when the test is done; the point's "AR", receive
// record and "AT" sample store the point and key the radio for the next one. Nothing is resent,
// no unkey is owed, no message comes.
TEST_F(TuningOnTheBench, TcxoAdjustAndAPowerPointAgainstTheModemsOwnAnswers) {
    ASSERT_NO_FATAL_FAILURE(PrepareProduction({TuneTest::Tcxo, TuneTest::PowerCal}));
    const ModemParameters unit = UnitIn(com1());
    bool ownForms = false;
    com1().withModem([&](SimulatedModem& m) {
        ownForms = m.ackForm == AckForm::EndPair && m.dataForm == DataForm::MemoryAddresses;
        m.samples = {TuneBlock(60, 77)};
    });
    ASSERT_TRUE(ownForms);
    Run([&] {
        ToTheTcxoScreen();
        const std::size_t from = com1().lines().size();
        ClickTune(&formTune::buttonOK);
        Keyed(unit.powerAdj[1]);
        EXPECT_EQ(Gui([this] { return StepShown(); }), TuneStep::TcxoKeyed);
        EXPECT_TRUE(Gui([this] { return Tune()->dialogue().transmitSelected(); }));
        ClickTune(&formTune::buttonOK);  // done: the receive record
        WaitFor("the Power Cal screen", [this] { return StepShown() == TuneStep::PowerCalReady; });
        Settled();
        seen_ = com1().lines().size();
        EXPECT_EQ(Exchanges(from), (std::vector<std::string>{"T1", "T1"}));
        EXPECT_TRUE(Gui([this] { return Tune()->dialogue().work().Done(TuneTest::Tcxo); }));

        ClickTune(&formTune::buttonOK);  // keyed at the first target power
        Keyed(32);
        Trim("Prior", 33);
        const std::size_t point = com1().lines().size();
        ClickTune(&formTune::buttonOK);
        WaitFor("the first power point", [this] { return Tune()->dialogue().work().calPointIndex == 1; });
        Settled();
        EXPECT_EQ(Gui([this] { return Tune()->dialogue().work().powerCalPoints.adReading[0]; }), 77);
        EXPECT_EQ(Exchanges(point), (std::vector<std::string>{"AR", "T1", "AT", "T1"}));
        EXPECT_EQ(TuneLineByte(com1().lines().back(), kTuneLinePowerByte), 33);
        EXPECT_EQ(Gui([this] { return StepShown(); }), TuneStep::PowerCalKeyed);
        const std::vector<std::string> all = Heads(from);
        EXPECT_EQ(std::count(all.begin(), all.end(), "T0"), 0);
        EXPECT_FALSE(Within(2500, [this] { return ModalBox() != nullptr; }));
    });
}

// TCXO keyed while the modem falls silent, to the "T0" too: the window says the radio may still
// be transmitting, never that it was turned off. When the modem answers again the owed "T0"
// goes before anything else, and only its acknowledgement says the transmitter is off.
TEST_F(TuningOnTheBench, AModemSilentToTheUnkeyIsToldAsMaybeTransmittingAndUnkeyedWhenItAnswers) {
    ASSERT_NO_FATAL_FAILURE(PrepareProduction({TuneTest::Tcxo}));
    Run([&] {
        ToTheTcxoScreen();
        com1().withModem([](SimulatedModem& m) {
            for (ModemStep s : {ModemStep::Tune, ModemStep::Diagnostics, ModemStep::EndTest})
                m.addFault({ModemFault::Silence, s, 0, -1});
        });
        const std::size_t from = com1().lines().size();
        ClickTune(&formTune::buttonOK);
        const std::string box = WaitBox(20000);
        EXPECT_EQ(box, kMayTransmitText);
        EXPECT_EQ(box.find("turned off"), std::string::npos);
        std::vector<std::string> heads = Heads(from);
        // A poll that fell due just before the click goes first (the modem leaves it unanswered);
        // the keyed record waits for its time-out.
        heads.erase(heads.begin(),
                    std::find_if(heads.begin(), heads.end(), [](const std::string& h) { return h != "AS"; }));
        ASSERT_GE(heads.size(), 5u);
        EXPECT_EQ(std::vector<std::string>(heads.begin(), heads.begin() + 5),
                  (std::vector<std::string>{"T1", "T0", "T0", "T0", "T0"}));
        AnswerBox("OK");
        WaitFor("the window back on the step that keys", [this] { return StepShown() == TuneStep::TcxoReady; });

        const std::size_t back = com1().lines().size();
        com1().withModem([](SimulatedModem& m) { m.clearFaults(); });
        EXPECT_EQ(WaitBox(20000), kTxOffLaterText);
        AnswerBox("OK");
        int answered = 0;
        com1().withModem([&](SimulatedModem& m) { answered = m.endTests; });
        EXPECT_GE(answered, 1);
        // Nothing but the owed unkey went before the modem acknowledged one.
        const std::vector<std::string> after = Heads(back);
        const auto firstOther =
            std::find_if(after.begin(), after.end(), [](const std::string& h) { return h != "T0"; });
        EXPECT_GT(firstOther - after.begin(), 0);
        for (auto it = firstOther; it != after.end(); ++it) EXPECT_NE(*it, "T1");
        EXPECT_FALSE(Within(2500, [this] { return ModalBox() != nullptr; })) << "one box each";
    });
}

// TCXO keyed, then the adapter pulled: the loss and, at once, one message about the radio are
// all the operator sees; OK sends nothing (no "Com Port 1 Not Open!!" box per send), and the step is
// not counted as done: no "Tuning Complete", however often OK is pressed. Leaving the program
// then says that the unkey could not be sent.
TEST_F(TuningOnTheBench, APulledAdapterAtAKeyedStepGivesTwoBoxesAndTakesNoStep) {
    ASSERT_NO_FATAL_FAILURE(PrepareProduction({TuneTest::Tcxo}));
    Run([&] {
        ToTheTcxoScreen();
        ClickTune(&formTune::buttonOK);
        WaitFor("the keyed TCXO step", [this] { return StepShown() == TuneStep::TcxoKeyed; });
        Settled();
        const std::size_t sent = com1().received().size();
        com1().unplug();
        EXPECT_EQ(WaitBox(20000).rfind("Lost Com Port 1", 0), 0u);
        AnswerBox("OK");
        // The window hears of the loss at once and tells what it means for the radio.
        EXPECT_EQ(WaitBox(10000), PortClosedText(1, true));
        AnswerBox("OK");
        for (int i = 0; i < 2; ++i) {
            ClickTune(&formTune::buttonOK);
            EXPECT_FALSE(Within(2500, [this] { return ModalBox() != nullptr; })) << "press " << i;
        }
        EXPECT_EQ(Gui([this] { return StepShown(); }), TuneStep::TcxoKeyed);
        EXPECT_FALSE(Gui([this] { return Tune()->dialogue().work().Done(TuneTest::Tcxo); }));
        EXPECT_EQ(com1().received().size(), sent);
        ExitTold("Com Port 1 is not open! The radio may still be transmitting: the unkey could not be sent.");
        EXPECT_EQ(com1().received().size(), sent);
    });
}

// The reader window closes and Tune Radio goes on by itself: the first ticked group's intro
// screen, and its adjust values handed to the DAC values window.
TEST_F(TuningOnTheBench, GoesOnAfterStartsReadWithoutAClick) {
    ASSERT_NO_FATAL_FAILURE(PrepareProduction({TuneTest::PowerOut}));
    Run([&] {
        StartWithoutDefaults();
        WaitFor("Tune Radio to go on to the Tx intro and the DAC values window, with no click", [this] {
            return Tune()->labelTestTitle->text() == "Transmitter Tuning." && Shown("formDacVals");
        }, 10000);
    });
}

// The DAC values window the hand-over opens comes to the front, active: the operator's keys
// reach it (Escape closes it).
TEST_F(TuningOnTheBench, HandsOverToTheDacValuesWindowInFront) {
    ASSERT_NO_FATAL_FAILURE(PrepareProduction({TuneTest::PowerOut}));
    Run([&] {
        StartWithoutDefaults();
        ShowDacValues();  // going on by itself is the scenario above
        WaitFor("the DAC values window to come to the front, active", [this] {
            QWidget* ok = ToolChild<QWidget>("formDacVals", "buttonOK");
            QWidget* hit = ok ? QApplication::widgetAt(ok->mapToGlobal(ok->rect().center())) : nullptr;
            return ActiveChild() == "formDacVals" && hit && (hit == ok || ok->isAncestorOf(hit));
        }, 10000);
        Keys("Escape");
        WaitFor("Escape to close the DAC values window", [this] { return !Shown("formDacVals"); }, 10000);
    });
}

// Start, and Yes to the defaults, against a modem that acknowledges each line at once: the write
// of the defaults sends every block once, redirects channel 0 once and ends once, and the tuning
// goes on from the parameters read back. The same when its version and dump took longer.
class StartAtOnce : public TuningOnTheBench, public ::testing::WithParamInterface<int> {};

TEST_P(StartAtOnce, WriteOfTheDefaultsSendsEachLineOnce) {
    ASSERT_NO_FATAL_FAILURE(PrepareProduction({TuneTest::PowerOut}));
    com1().answerAfter(0);
    com1().readsLater(GetParam());
    Run([&] {
        Keys("alt+p r");
        WaitFor("the Tune Radio window", [this] { return ActiveChild() == "formTune"; });
        const std::size_t before = com1().lines().size();
        ClickTune(&formTune::buttonStart);
        EXPECT_NE(WaitBox().find("Do you want to Over-Write Program Parameters"), std::string::npos);
        AnswerBox("&Yes");
        // The bench unit's radio range is not the one the window selects.
        EXPECT_NE(WaitBox().find("Do you want to Proceed?"), std::string::npos);
        AnswerBox("OK");
        WaitFor(
            "Tune Radio to go on to the Tx intro and the DAC values window",
            [this] { return Tune()->labelTestTitle->text() == "Transmitter Tuning." && Shown("formDacVals"); }, 60000);
        // The write asks the version and reads the memory it merges into, and the reader that
        // follows does the same.
        EXPECT_EQ(LineCounts(com1().lines(), before), WholeWrite({{"?", 2}, {"DE", 2}, {"CHANNEL00", 1}}));
    });
}

INSTANTIATE_TEST_SUITE_P(ReadsLater, StartAtOnce, ::testing::Values(0, 8),
                         [](const ::testing::TestParamInfo<int>& i) { return std::to_string(i.param) + "ms"; });

// Mod Balance keys the radio for its Tx time (1 s here) and then sets it to receive: 1.6 s after
// OK, whichever window is in front. The operator brings a terminal to the front as soon as the
// square wave starts; the modem still gets the unkeyed tune record in time, and once.
TEST_F(TuningOnTheBench, ModBalanceUnkeysAtTheEndOfItsTxTimeBehindAnotherWindow) {
    ASSERT_NO_FATAL_FAILURE(PrepareProduction({TuneTest::ModBalance}, 1));
    Run([&] {
        ToTheTxIntro();
        ClickTune(&formTune::buttonOK);
        WaitFor("the Mod Balance screen", [this] { return StepShown() == TuneStep::ModBalanceReady; });
        Settled();
        const std::size_t from = com1().lines().size();
        ClickTune(&formTune::buttonOK);
        const std::size_t keyed = WaitLine(com1(), "T1", from);
        EXPECT_TRUE(KeysTransmitter(com1().lines()[keyed])) << com1().lines()[keyed];
        const std::size_t balance = WaitLine(com1(), "BALANCE", keyed);
        EXPECT_EQ(com1().lines()[balance], "BALANCE01");

        const std::string terminal = "Primary ASCII Terminal";
        Keys("alt+u a p");
        WaitFor(
            terminal + " in front",
            [&] {
                QMdiSubWindow* sub = MainWindow()->mdiArea()->activeSubWindow();
                return sub && sub->widget() && sub->widget()->windowTitle().toStdString() == terminal;
            },
            10000);

        // The far end's own clock tells when each line came.
        auto unkeyed = [this, keyed]() -> std::optional<ReceivedLine> {
            std::optional<ReceivedLine> found;
            com1().withModem([&](SimulatedModem& m) {
                for (std::size_t i = keyed + 1; i < m.received.size() && !found; ++i)
                    if (m.received[i].text.rfind("T1", 0) == 0 && !KeysTransmitter(m.received[i].text))
                        found = m.received[i];
            });
            return found;
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Scaled(4000));
        while (!unkeyed() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::optional<ReceivedLine> unkey = unkeyed();
        std::int64_t okMs = 0;
        com1().withModem([&](SimulatedModem& m) { okMs = m.received[keyed].atMs; });
        if (!unkey)
            throw BenchFailure("the radio stayed keyed: no unkeyed tune record reached the modem in " +
                               std::to_string(Scaled(4000)) + " ms with the terminal in front");
        EXPECT_LE(unkey->atMs - okMs, Scaled(2100)) << "the radio stayed keyed past its Tx time";

        // Its acknowledgement ends the transmission: the question comes, and nothing more went.
        EXPECT_EQ(WaitBox(10000), kReAdjustQuestion);
        std::vector<std::string> heads = Exchanges(from);
        EXPECT_EQ(heads, (std::vector<std::string>{"T1", "BA", "T1"}));
        AnswerBox("&No");
    });
}

// Mod Balance at 5 s against a modem that leaves "BALANCE" unanswered, "No" to each re-adjust
// question at once, then OK on the Deviation step at once: the keyed record goes right behind the
// receive record, and PgUp's right behind it. The end of a Mod Balance transmission once left its
// exchange open; the keyed step polls nothing, so after that OK nothing went at all.
TEST_F(TuningOnTheBench, DeviationKeysAtOnceAfterModBalanceAnsweredNoAtEachPoint) {
    ASSERT_NO_FATAL_FAILURE(PrepareProduction({TuneTest::ModBalance, TuneTest::Deviation}, 5));
    com1().withModem([](SimulatedModem& m) { m.manner.answersTestModes = false; });
    constexpr int kDeviationByte = 15;  // after 13 synthesizer bytes, 8 and Rx gain
    Run([&] {
        ToTheTxIntro();
        ClickTune(&formTune::buttonOK);
        WaitFor("the Mod Balance screen", [this] { return StepShown() == TuneStep::ModBalanceReady; });
        Settled();
        const std::size_t from = com1().lines().size();
        std::size_t end = from;
        for (const int point : {1, 0, 2}) {
            const std::string at = "point " + std::to_string(point);
            EXPECT_EQ(Gui([this] { return Tune()->dialogue().work().currentPoint; }), point) << at;
            ClickTune(&formTune::buttonOK);
            const std::size_t keyed = WaitLine(com1(), "T1", end);
            EXPECT_TRUE(KeysTransmitter(com1().lines()[keyed])) << at;
            const std::size_t balance = WaitLine(com1(), "BALANCE", keyed);
            EXPECT_EQ(com1().lines()[balance], "BALANCE05") << at;
            // The Tx time-out (6 s) unkeys the radio; its acknowledgement brings the question.
            EXPECT_EQ(WaitBox(), kReAdjustQuestion) << at;
            end = WaitLine(com1(), "T1", balance) + 1;
            EXPECT_FALSE(KeysTransmitter(com1().lines()[end - 1])) << at;
            AnswerBox("&No");
        }
        WaitFor(
            "the Deviation screen", [this] { return StepShown() == TuneStep::DeviationReady; }, 2000);

        ClickTune(&formTune::buttonOK);
        const auto okAt = std::chrono::steady_clock::now();
        auto keyedAfter = [this](std::size_t after) -> std::optional<std::size_t> {
            const std::vector<std::string> lines = com1().lines();
            for (std::size_t i = after; i < lines.size(); ++i)
                if (KeysTransmitter(lines[i])) return i;
            return std::nullopt;
        };
        std::optional<std::size_t> keyed;
        const auto until = okAt + std::chrono::milliseconds(Scaled(10000));
        while (!(keyed = keyedAfter(end)) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto tookMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - okAt).count();
        if (!keyed)
            throw BenchFailure("no keyed tune record reached the modem in " + std::to_string(Scaled(10000)) +
                               " ms after OK on the Deviation step");
        // Behind the receive record's acknowledgement: a response time each at most, well inside
        // the poll's 1.5 s.
        EXPECT_LE(tookMs, Scaled(2 * TuneDialogue::kResponseMs)) << "the keyed record waited";
        Settled();

        Keys("Prior");
        const std::size_t raised = WaitLine(com1(), "T1", *keyed + 1, 5000);
        const std::vector<std::string> lines = com1().lines();
        EXPECT_TRUE(KeysTransmitter(lines[raised])) << lines[raised];
        EXPECT_EQ(TuneLineByte(lines[raised], kDeviationByte),
                  (TuneLineByte(lines[*keyed], kDeviationByte) + 1) & 0xFF);
        Settled();

        // Each line once: three keyed, unkeyed transmissions, the receive record, the keyed one and
        // PgUp's; nothing goes again after them.
        const std::vector<std::string> expected = {"T1", "BA", "T1", "T1", "BA", "T1",
                                                   "T1", "BA", "T1", "T1", "T1", "T1"};
        EXPECT_EQ(Exchanges(from), expected);
        EXPECT_FALSE(Within(1500, [&] { return Exchanges(from).size() > expected.size(); }));
        std::vector<std::string> deviation = com1().lines();
        deviation.erase(deviation.begin(), deviation.begin() + static_cast<std::ptrdiff_t>(end));
        std::erase_if(deviation, [](const std::string& line) { return line.rfind("AS", 0) == 0; });
        ASSERT_EQ(deviation.size(), 3u);
        EXPECT_FALSE(KeysTransmitter(deviation[0])) << "the receive record first";
        EXPECT_EQ(deviation[1], lines[*keyed]);
        EXPECT_EQ(deviation[2], lines[raised]);
        for (const auto& [line, count] : LineCounts(deviation)) EXPECT_EQ(count, 1) << line;
    });
}

}  // namespace
}  // namespace k45::test
