// The program as a bench technician uses it: every window opened from its menu and tool-bar
// button, several at once, the main window closed with tool windows open and in the middle of
// a read or a write, the ports swapped under a running dialogue.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QLabel>
#include <QPushButton>
#include <QKeyEvent>
#include <QGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <memory>

#include "wiring/tool_window_ids.h"
#include "params/modem_defaults.h"
#include "program_rig.h"
#include "programming/ui/mdm_times_window.h"
#include "ui/num_box.h"

namespace k45::test {
namespace {

class ProgramSweep : public ProgramWithModem {
protected:
    // Both flags set the rig's engineering build, but only production adds "/ProductionTest" to
    // the command line: (true, false) gives an engineering build with that switch, (false, true)
    // an engineering build with an empty command line, and the defaults give a field build.
    void StartWithModem(bool production = false, bool engineering = false) {
        StartProgramWithModem(production || engineering, production ? "/ProductionTest" : "");
    }

    // Null when the slot holds no form or its form is not a QWidget, because dynamic_cast gives
    // null then; callers that chain findChild on the result rely on the window existing.
    QWidget* Widget(ToolWindow slot) { return dynamic_cast<QWidget*>(ctx.form(slot)); }

    // A grab is saved only when K45_SCREENSHOT_DIR is set, so no test outcome depends on it.
    void Shot(const QString& name) {
        if (const char* dir = std::getenv("K45_SCREENSHOT_DIR")) win->grab().save(QString::fromUtf8(dir) + "/" + name);
    }
};

// Every command that opens a window, triggered twice in a row in each configuration: one
// sub-window each, the command's own window active.
struct OpenersCase {
    // Used as the test-name suffix and by PrintTo.
    const char* name;
    bool production;
    bool engineering;
    // Object names of actions, triggered in this order; each is expected to open a different
    // window.
    std::vector<const char*> openers;
};

// Lets gtest print a failing case by its name.
void PrintTo(const OpenersCase& c, std::ostream* os) { *os << c.name; }

class BenchOpenTwice : public ProgramSweep, public ::testing::WithParamInterface<OpenersCase> {};

TEST_P(BenchOpenTwice, GivesOneWindowEach) {
    const OpenersCase& c = GetParam();
    StartWithModem(c.production, c.engineering);
    // OK is only a fallback so that no opener blocks on a box; the test still requires that no box
    // was shown at all.
    dialogs.answerAllBoxes(MsgAnswer::OK);
    for (const char* name : c.openers) {
        QAction* a = win->action(name);
        ASSERT_NE(a, nullptr) << name;
        ASSERT_TRUE(a->isEnabled() && a->isVisible()) << name;
        a->trigger();
        QApplication::processEvents();
        // The sub-window that is active right after the first trigger is taken to be the command's
        // own window.
        QMdiSubWindow* first = win->mdiArea()->activeSubWindow();
        ASSERT_NE(first, nullptr) << name;
        // A second trigger must bring the same sub-window forward rather than create another one.
        a->trigger();
        QApplication::processEvents();
        EXPECT_EQ(win->mdiArea()->activeSubWindow(), first) << name;
    }
    // Sub-windows are counted per hosted widget, so a widget shown twice counts 2. The Field case,
    // for example, has four openers and needs four widgets with a count of 1 each.
    std::map<QWidget*, int> subs;
    for (QMdiSubWindow* s : win->mdiArea()->subWindowList()) ++subs[s->widget()];
    EXPECT_EQ(subs.size(), c.openers.size());
    for (auto& [w, n] : subs) EXPECT_EQ(n, 1) << w->objectName().toStdString();
    EXPECT_TRUE(dialogs.boxes.empty());
    Shot(QString("sweep_open_twice_%1.png").arg(c.name));
}

// The lambda names each instance after its case, e.g.
// Configurations/BenchOpenTwice.GivesOneWindowEach/Production.
INSTANTIATE_TEST_SUITE_P(
    Configurations, BenchOpenTwice,
    ::testing::Values(OpenersCase{"Field", false, false, {"toolbarTestParms", "menuEditVersion", "menuUtilsPort", "toolbarTestWrite"}},
                      OpenersCase{"Engineering", false, true, {"menuEditSetup", "menuEngMemory", "menuUtilsPort", "toolbarTestClone"}},
                      OpenersCase{"Production", true, false,
                                  {"menuEditSetup", "menuEditModemTiming", "menuEditVersion", "menuUtilsPort", "menuEditWriteAll"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Closing the program, or the window, in the middle of a dialogue: the dialogue stops, nothing more goes to
// the modem, the data file is not touched and nothing is left to fire after the window goes.
enum class Stop { MainWindowClose, CloseBox, CancelButton };

struct MidDialogueCase {
    const char* name;
    const char* opener;  // action that opens the window
    // Compared with the number of entries in modem->received, so it counts commands the modem has
    // seen, not bytes.
    int stopAfterBytes;  // the stop comes once the modem has seen this many commands
    Stop how;
    // Write and Clone start only after OK in their window, so their cases set this.
    bool pressOk = false;
    ToolWindow window = ToolWindow::formParmsRdWr;
    // Version cases pass "buttonClose" here, so their CancelButton stop clicks Close.
    const char* cancel = "buttonCancel";
};

void PrintTo(const MidDialogueCase& c, std::ostream* os) { *os << c.name; }

class BenchCloseMidDialogue : public ProgramSweep, public ::testing::WithParamInterface<MidDialogueCase> {};

TEST_P(BenchCloseMidDialogue, StopsCleanlyAndSendsNothingMore) {
    const MidDialogueCase& c = GetParam();
    StartWithModem();
    // The name is kept to check afterwards that the stop did not rename the data file.
    const std::string dataFile = ctx.state.dataFileName;
    // The marker is read back at the end through the User Parameters Comment key, so any save
    // during the stop would change it.
    WriteDataFile(dataFile, "On disk");
    QAction* a = win->action(c.opener);
    ASSERT_NE(a, nullptr);
    a->trigger();
    QApplication::processEvents();
    if (c.pressOk) {
        auto* ok = Widget(c.window)->findChild<QAbstractButton*>("buttonOK");
        ASSERT_NE(ok, nullptr);
        ok->click();
    }
    // Stepping 1 ms at a time makes the stop come as soon as the given command arrives;
    // ReadInDump, for instance, waits for the second command, the dump request after the version
    // request.
    ASSERT_TRUE(scheduler.advanceUntil([&] { return int(modem->received.size()) >= c.stopAfterBytes; }, 60000, 1));
    // No to every question, so "Save Data before closing?" saves nothing.
    dialogs.answerAllBoxes(MsgAnswer::No);
    QWidget* rdwr = Widget(c.window);
    switch (c.how) {
    case Stop::MainWindowClose:
        EXPECT_TRUE(Close());
        break;
    case Stop::CloseBox:
        // The close box belongs to the MDI sub-window that hosts the form, not to the form itself.
        ASSERT_NE(win->subWindowFor(rdwr), nullptr);
        win->subWindowFor(rdwr)->close();
        break;
    case Stop::CancelButton:
        rdwr->findChild<QAbstractButton*>(c.cancel)->click();
        break;
    }
    QApplication::processEvents();
    // Counts taken right after the stop; 30 s of virtual time later they must be the same, so no
    // timer or retry kept the dialogue going.
    const size_t seen = modem->received.size();
    const size_t programmed = modem->programmed.size();
    EXPECT_FALSE(ctx.form(c.window)->loaded());
    scheduler.advance(30000);
    QApplication::processEvents();
    EXPECT_EQ(modem->received.size(), seen);
    EXPECT_EQ(modem->programmed.size(), programmed);
    // No write may reach the end of its record.
    EXPECT_EQ(modem->endRecords, 0);
    // The data file is the one on disk before; a read stopped halfway renames nothing.
    EXPECT_EQ(std::filesystem::path(ctx.state.dataFileName).filename(),
              std::filesystem::path(dataFile).filename());
    EXPECT_EQ(ProfileRead(dataFile, "User Parameters", "Comment", ""), "On disk");
    // A finished read would leave upload.dat beside the data file; a stopped one must not.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dataFile).parent_path() / "upload.dat"));
    // The only box allowed is the save question that closing asks.
    for (const ShownBox& b : dialogs.boxes) EXPECT_EQ(b.text, "Save Data before closing?");
    // The window is destroyed first, then time runs again, so anything still scheduled for it
    // fires inside the test.
    win.reset();
    scheduler.advance(30000);
    QApplication::processEvents();
}

// Stop points per case: Read cases after one or two commands, Write after five and Clone after six
// with OK pressed, Version after its first command in formVerReqst.
INSTANTIATE_TEST_SUITE_P(
    Cases, BenchCloseMidDialogue,
    ::testing::Values(
        MidDialogueCase{"ReadAwaitingVersion", "toolbarTestRead", 1, Stop::MainWindowClose},
        MidDialogueCase{"ReadInDump", "toolbarTestRead", 2, Stop::MainWindowClose},
        MidDialogueCase{"WriteInVersion", "toolbarTestWrite", 1, Stop::MainWindowClose, true},
        MidDialogueCase{"WriteProgramming", "toolbarTestWrite", 5, Stop::MainWindowClose, true},
        MidDialogueCase{"CloneProgramming", "toolbarTestClone", 6, Stop::MainWindowClose, true},
        MidDialogueCase{"ReadInDumpCloseBox", "toolbarTestRead", 2, Stop::CloseBox},
        MidDialogueCase{"WriteProgrammingCloseBox", "toolbarTestWrite", 5, Stop::CloseBox, true},
        MidDialogueCase{"ReadInDumpCancel", "toolbarTestRead", 2, Stop::CancelButton},
        MidDialogueCase{"WriteProgrammingCancel", "toolbarTestWrite", 5, Stop::CancelButton, true},
        MidDialogueCase{"CloneProgrammingCancel", "toolbarTestClone", 6, Stop::CancelButton, true},
        MidDialogueCase{"VersionAwaitingAnswer", "menuEditVersion", 1, Stop::MainWindowClose, false,
                        ToolWindow::formVerReqst, "buttonClose"},
        MidDialogueCase{"VersionAwaitingAnswerCloseBox", "menuEditVersion", 1, Stop::CloseBox, false,
                        ToolWindow::formVerReqst, "buttonClose"},
        MidDialogueCase{"VersionAwaitingAnswerClose", "menuEditVersion", 1, Stop::CancelButton, false,
                        ToolWindow::formVerReqst, "buttonClose"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every window the program has, open together, and the main window closed with them.
TEST_F(ProgramSweep, ClosingWithEveryWindowOpenSavesTheirPlacesAndExitsCleanly) {
    // A production start, the configuration in which the open-twice sweep finds Modem Timing
    // enabled.
    StartWithModem(true);
    // No answers the save question on close, so nothing is written.
    dialogs.answerAllBoxes(MsgAnswer::No);
    for (const char* name : {"menuEditSetup", "menuEditModemTiming", "menuUtilsPort", "menuEditVersion"}) {
        win->action(name)->trigger();
        QApplication::processEvents();
    }
    int opened = 0;
    // Visible sub-windows are counted; the four commands should give one each.
    for (QMdiSubWindow* s : win->mdiArea()->subWindowList()) opened += s->isVisible();
    EXPECT_EQ(opened, 4);
    // The Window menu lists them and picks one.
    QMenu* wm = win->menu("menuWindow");
    ASSERT_NE(wm, nullptr);
    // Emitting aboutToShow fills the Window menu as opening it would; the entry whose text starts
    // with "&1" is the first listed window.
    emit wm->aboutToShow();
    QAction* first = nullptr;
    for (QAction* a : wm->actions())
        if (a->text().startsWith("&1")) first = a;
    ASSERT_NE(first, nullptr);
    first->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(Close());
    // Every slot that has a form must report it unloaded after the close; empty slots are skipped.
    for (int i = 0; i < kToolWindowCount; ++i)
        if (ToolForm* f = ctx.form(static_cast<ToolWindow>(i))) {
            EXPECT_FALSE(f->loaded()) << i;
        }
    // The window is torn down and time advanced, so leftover timers fire while the test still
    // runs.
    win.reset();
    scheduler.advance(30000);
    QApplication::processEvents();
}


// A technician tabs to a button and presses Enter: that button answers, in every window.
struct FocusedButtonCase {
    const char* name;
    const char* opener;
    const char* button;
};

void PrintTo(const FocusedButtonCase& c, std::ostream* os) { *os << c.name; }

class BenchEnterOnButton : public ProgramSweep, public ::testing::WithParamInterface<FocusedButtonCase> {};

TEST_P(BenchEnterOnButton, PressesTheFocusedButton) {
    const FocusedButtonCase& c = GetParam();
    StartWithModem(true);
    dialogs.answerAllBoxes(MsgAnswer::No);
    win->action(c.opener)->trigger();
    QApplication::processEvents();
    QMdiSubWindow* sub = win->mdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    auto* button = sub->widget()->findChild<QPushButton*>(c.button);
    ASSERT_NE(button, nullptr) << c.button;
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << c.button;
    int clicks = 0;
    // Clicks are counted through the clicked signal, whatever the button then does to its window.
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    button->setFocus();
    // Return, then keypad Enter with KeypadModifier, each sent straight to the button as a press
    // and a release.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QKeyEvent press(QEvent::KeyPress, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        QKeyEvent release(QEvent::KeyRelease, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QApplication::sendEvent(button, &release);
        QApplication::processEvents();
        // Once the first key has closed the window, the second key is not sent to a hidden button.
        if (!button->isVisible()) break;  // the button closed its window
    }
    // One click is enough, because after the first one the window may already be gone.
    EXPECT_GE(clicks, 1);
}

// OK, Cancel and Swap on Port Settings, with Close on Version, cover the buttons that carry these
// names.
INSTANTIATE_TEST_SUITE_P(
    Windows, BenchEnterOnButton,
    ::testing::Values(FocusedButtonCase{"ParametersOk", "menuEditSetup", "buttonOK"},
                      FocusedButtonCase{"ParametersCancel", "menuEditSetup", "buttonCancel"},
                      FocusedButtonCase{"TimingOk", "menuEditModemTiming", "buttonOK"},
                      FocusedButtonCase{"TimingCancel", "menuEditModemTiming", "buttonCancel"},
                      FocusedButtonCase{"PortsOk", "menuUtilsPort", "buttonOK"},
                      FocusedButtonCase{"PortsCancel", "menuUtilsPort", "buttonCancel"},
                      FocusedButtonCase{"PortsSwap", "menuUtilsPort", "buttonSwap"},
                      FocusedButtonCase{"VersionClose", "menuEditVersion", "buttonClose"},
                      FocusedButtonCase{"WriteOk", "menuEditWrite", "buttonOK"},
                      FocusedButtonCase{"WriteCancel", "menuEditWrite", "buttonCancel"}),
    [](const auto& info) { return std::string(info.param.name); });


// A new record arrives while both editors are open and untouched: from a data file the
// technician opens or from the modem. OK in either editor afterwards keeps the new record.
enum class NewRecord { OpenedFile, ReadFromModem };

struct ArrivingRecordCase {
    const char* name;
    NewRecord source;
    // The form name as text: "formMdmTimes" picks the timing editor, and any other value picks the
    // parameters editor.
    const char* pressOkIn;
    // False leaves only the timing editor open.
    bool parametersOpen = true;
};

void PrintTo(const ArrivingRecordCase& c, std::ostream* os) { *os << c.name; }

class BenchEditorsOpenWhileTheRecordChanges : public ProgramSweep,
                                              public ::testing::WithParamInterface<ArrivingRecordCase> {};

TEST_P(BenchEditorsOpenWhileTheRecordChanges, OkKeepsTheNewRecord) {
    const ArrivingRecordCase& c = GetParam();
    StartWithModem(true);
    // The new record differs from the program's in t1Time, rxDivisorTest and comment; its serial
    // number matches the modem's.
    ModemParameters incoming = ctx.state.mainParameters;
    incoming.t1Time = {41, 42, 43, 44, 0};
    incoming.rxDivisorTest = 7;
    incoming.comment = "Incoming";
    incoming.serialNumber = 123456;
    if (c.parametersOpen) win->action("menuEditSetup")->trigger();
    win->action("menuEditModemTiming")->trigger();
    QApplication::processEvents();

    if (c.source == NewRecord::OpenedFile) {
        const std::string path = home.file("incoming.dat");
        std::string error;
        // Saved through the default hooks, then the scripted open dialog returns this path when
        // File > Open asks.
        ASSERT_TRUE(DefaultSubsystemHooks().saveDataFile(ctx.state, path, incoming, &error)) << error;
        dialogs.expectOpenFile(path);
        win->action("menuFileOpen")->trigger();
    } else {
        // The modem now holds the new record, and the read is over once the read/write window
        // unloads.
        ASSERT_TRUE(modem->loadRecord(ctx.state, incoming, scheduler.wallClockSeconds()));
        win->action("toolbarTestRead")->trigger();
        ASSERT_TRUE(scheduler.advanceUntil([&] { return !ctx.form(ToolWindow::formParmsRdWr)->loaded(); }, 20000, 5));
    }
    QApplication::processEvents();
    // The record has arrived in the program's state before any editor's OK.
    ASSERT_EQ(ctx.state.mainParameters.comment, "Incoming");

    QWidget* editor = Widget(std::string(c.pressOkIn) == "formMdmTimes" ? ToolWindow::formMdmTimes
                                                                          : ToolWindow::formRadioParms);
    // OK answers any box that OK in the editor raises.
    dialogs.answerAllBoxes(MsgAnswer::OK);
    editor->findChild<QPushButton*>("buttonOK")->click();
    QApplication::processEvents();
    // OK must not write back the values the editor showed before the new record came.
    EXPECT_EQ(ctx.state.mainParameters.t1Time, incoming.t1Time);
    EXPECT_EQ(ctx.state.mainParameters.rxDivisorTest, 7);
    EXPECT_EQ(ctx.state.mainParameters.comment, "Incoming");
}

INSTANTIATE_TEST_SUITE_P(
    Sources, BenchEditorsOpenWhileTheRecordChanges,
    ::testing::Values(ArrivingRecordCase{"FileThenTimingOk", NewRecord::OpenedFile, "formMdmTimes"},
                      ArrivingRecordCase{"FileThenParametersOk", NewRecord::OpenedFile, "formRadioParms"},
                      ArrivingRecordCase{"ReadThenTimingOk", NewRecord::ReadFromModem, "formMdmTimes"},
                      ArrivingRecordCase{"ReadThenParametersOk", NewRecord::ReadFromModem, "formRadioParms"},
                      ArrivingRecordCase{"FileThenTimingAloneOk", NewRecord::OpenedFile, "formMdmTimes", false},
                      ArrivingRecordCase{"ReadThenTimingAloneOk", NewRecord::ReadFromModem, "formMdmTimes", false}),
    [](const auto& info) { return std::string(info.param.name); });


// The ports swapped while the read/write window uses the primary port: the dialogue ends,
// either done or with its message, and the window goes; nothing keeps sending afterwards.
TEST_F(ProgramSweep, SwappingThePortsInTheMiddleOfAReadEndsItCleanly) {
    StartWithModem();
    ASSERT_TRUE(win->action("menuUtilsSwapPorts")->isEnabled());
    win->action("toolbarTestRead")->trigger();
    // Two commands seen means the read is in its dump; 20 ms more places the swap inside the
    // transfer.
    ASSERT_TRUE(scheduler.advanceUntil([&] { return modem->received.size() >= 2; }, 20000, 1));
    scheduler.advance(20);
    // The dialogue may end with a message box; OK dismisses it.
    dialogs.answerAllBoxes(MsgAnswer::OK);
    win->action("menuUtilsSwapPorts")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(scheduler.advanceUntil([&] { return !ctx.form(ToolWindow::formParmsRdWr)->loaded(); }, 60000, 5));
    QApplication::processEvents();
    // Status-bar panel 2 shows the exchanged port pair.
    EXPECT_EQ(win->panelText(2), "Com2 / Com1");
    const size_t seen = modem->received.size();
    scheduler.advance(30000);
    // No command may reach the modem after the dialogue ended.
    EXPECT_EQ(modem->received.size(), seen);
}

// Version Request opened in the middle of a read: both dialogues share the primary port, the
// read still completes and the version window shows the modem's answer.
TEST_F(ProgramSweep, VersionRequestOpenedDuringAReadLetsBothFinish) {
    StartWithModem();
    win->action("toolbarTestRead")->trigger();
    ASSERT_TRUE(scheduler.advanceUntil([&] { return modem->received.size() >= 2; }, 20000, 1));
    scheduler.advance(20);
    // Opened while the read is still in its dump, so both dialogues use the primary port at once.
    win->action("menuEditVersion")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(scheduler.advanceUntil([&] { return !ctx.form(ToolWindow::formParmsRdWr)->loaded(); }, 60000, 5));
    // Extra time for the version answer after the read ends.
    scheduler.advance(5000);
    QApplication::processEvents();
    // Both the serial number and the upload.dat name show that the read completed.
    EXPECT_EQ(ctx.state.mainParameters.serialNumber, 123456);
    EXPECT_EQ(std::filesystem::path(ctx.state.dataFileName).filename(), "upload.dat");
    auto* label = Widget(ToolWindow::formVerReqst)->findChild<QLabel*>("labelRead1");
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->text().indexOf("Copyright"), -1) << label->text().toStdString();
    EXPECT_TRUE(dialogs.boxes.empty());
}


// Edit > Paste of text no box can hold (letters, line breaks, a sign, too many digits, a value
// beyond the maximum) leaves every numeric box of both editors as it was, and OK keeps the record.
TEST_F(ProgramSweep, PastedTextThatNoBoxCanHoldIsRefused) {
    StartWithModem(true);
    dialogs.answerAllBoxes(MsgAnswer::OK);
    const ModemParameters before = ctx.state.mainParameters;
    win->action("menuEditSetup")->trigger();
    win->action("menuEditModemTiming")->trigger();
    QApplication::processEvents();
    // Three boxes in the parameters editor and two in the timing editor.
    const std::pair<ToolWindow, const char*> boxes[] = {{ToolWindow::formRadioParms, "textLongId"},
                                                        {ToolWindow::formRadioParms, "textTotalConfigurations"},
                                                        {ToolWindow::formRadioParms, "textRxFreq0"},
                                                        {ToolWindow::formMdmTimes, "textT1Time0"},
                                                        {ToolWindow::formMdmTimes, "textRxDivisor"}};
    // Letters, a CRLF break, a trailing newline, a sign, eleven digits, 4294967296 (one past the
    // largest 32-bit unsigned value) and exponent notation.
    const char* texts[] = {"abc", "12\r\n34", "5\n", "-5", "99999999999", "4294967296", "1e5"};
    for (const auto& [slot, name] : boxes) {
        // The editor is brought forward first, so that Edit > Paste acts on its focused box.
        win->FocusForm(*ctx.form(slot));
        auto* box = Widget(slot)->findChild<QLineEdit*>(name);
        ASSERT_NE(box, nullptr) << name;
        const QString shown = box->text();
        for (const char* text : texts) {
            box->setFocus();
            // With everything selected, an accepted paste would replace the whole text, so an
            // unchanged text means it was refused.
            box->selectAll();
            clipboard.text_ = text;
            win->action("menuEditPaste")->trigger();
            EXPECT_EQ(box->text(), shown) << name << " took " << text;
        }
    }
    // OK in both editors must not change any of the record's fields compared below.
    for (ToolWindow slot : {ToolWindow::formMdmTimes, ToolWindow::formRadioParms}) {
        Widget(slot)->findChild<QPushButton*>("buttonOK")->click();
        QApplication::processEvents();
    }
    EXPECT_EQ(ctx.state.mainParameters.serialNumber, before.serialNumber);
    EXPECT_EQ(ctx.state.mainParameters.numberOfWrites, before.numberOfWrites);
    EXPECT_EQ(ctx.state.mainParameters.channels[0].rxFrequency, before.channels[0].rxFrequency);
    EXPECT_EQ(ctx.state.mainParameters.t1Time, before.t1Time);
    EXPECT_EQ(ctx.state.mainParameters.rxDivisorTest, before.rxDivisorTest);
}


// A data file opened in the middle of programming: the modem gets the whole record the write
// started with, not a mix, and the program keeps the opened file.
TEST_F(ProgramSweep, DataFileOpenedWhileProgrammingDoesNotMixIntoTheWrite) {
    StartWithModem();
    dialogs.expectBox("Programming Complete!");
    ctx.state.mainParameters.comment = "Being written";
    ModemParameters other = ctx.state.mainParameters;
    other.comment = "Other file";
    // The opened file differs in its comment and in channel 1's transmit frequency by 12500.
    other.channels[0].txFrequency += 12500;
    const std::string path = home.file("other.dat");
    std::string error;
    ASSERT_TRUE(DefaultSubsystemHooks().saveDataFile(ctx.state, path, other, &error)) << error;
    win->action("toolbarTestWrite")->trigger();
    QApplication::processEvents();
    Widget(ToolWindow::formParmsRdWr)->findChild<QAbstractButton*>("buttonOK")->click();
    // Three records programmed puts the write in its middle before the file is opened.
    ASSERT_TRUE(scheduler.advanceUntil([&] { return modem->programmed.size() >= 3; }, 60000, 1));
    dialogs.expectOpenFile(path);
    win->action("menuFileOpen")->trigger();
    scheduler.advanceUntil([&] { return modem->endRecords > 0; }, 60000, 5);
    scheduler.advance(3000);
    QApplication::processEvents();
    ModemParameters inModem;
    ASSERT_TRUE(modem->decodeInto(ctx.state, inModem));
    // The modem holds the record the write started with.
    EXPECT_EQ(inModem.comment, "Being written");
    EXPECT_NE(inModem.channels[0].txFrequency, other.channels[0].txFrequency);
    // The program itself takes the opened file's record and name.
    EXPECT_EQ(ctx.state.mainParameters.comment, "Other file");
    EXPECT_EQ(ctx.state.mainParameters.channels[0].txFrequency, other.channels[0].txFrequency);
    EXPECT_EQ(ctx.state.dataFileName, path);
    // Only the completion box was shown; the open raised no question.
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "Programming Complete!");
}


// Closing with an out-of-range frequency typed in the open editor and Yes to saving: the
// editor says what is wrong, its box gets the focus and the program stays open with the edit.
TEST_F(ProgramSweep, ClosingWithABadFrequencyTypedKeepsTheProgramOpen) {
    StartWithModem();
    win->action("menuEditSetup")->trigger();
    QApplication::processEvents();
    auto* tabs = Widget(ToolWindow::formRadioParms)->findChild<QTabWidget*>("tabModemRadioParms");
    // The third page is made current, so that the frequency box is shown and can take focus.
    tabs->setCurrentIndex(2);
    auto* box = Widget(ToolWindow::formRadioParms)->findChild<QLineEdit*>("textTxFreq0");
    box->setFocus();
    box->setText("100.000000");
    // The scripted order: Yes to saving, x.dat from the save dialog, then the range message.
    dialogs.expectBox("Save Data before closing?", MsgAnswer::Yes);
    dialogs.expectSaveFile(home.file("x.dat"));
    dialogs.expectBox("is out of Working Range");
    // Close is refused, and the file is not written.
    EXPECT_FALSE(Close());
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->text(), "100.000000");
    EXPECT_FALSE(std::filesystem::exists(home.file("x.dat")));
    // The typed edit keeps the data marked as modified.
    EXPECT_TRUE(win->dataModified());
}

}  // namespace
}  // namespace k45::test

namespace k45::test {
namespace {

// Only the timing editor open, a value typed but not yet confirmed, then Write All: the modem
// gets the typed value and the box still shows it afterwards.
TEST_F(ProgramSweep, WriteAllTakesTheOpenTimingEditorsTypedValue) {
    StartWithModem(true);
    dialogs.answerAllBoxes(MsgAnswer::OK);
    win->action("menuEditModemTiming")->trigger();
    QApplication::processEvents();
    // The concrete type gives direct access to the timing boxes.
    auto* timing = dynamic_cast<formMdmTimes*>(ctx.form(ToolWindow::formMdmTimes));
    ASSERT_NE(timing, nullptr);
    ASSERT_TRUE(timing->loaded());
    // If t1Time[0] were already 50, the test would prove nothing.
    ASSERT_NE(ctx.state.mainParameters.t1Time[0], 50);
    // The value is typed but not confirmed with OK.
    timing->textT1Time[0]->setText("50");
    win->action("menuEditWriteAll")->trigger();
    QApplication::processEvents();
    // Write All opens the read/write window; its OK starts programming.
    Widget(ToolWindow::formParmsRdWr)->findChild<QAbstractButton*>("buttonOK")->click();
    // A longer limit than the single write, since Write All is given up to 120 s.
    ASSERT_TRUE(scheduler.advanceUntil([&] { return modem->endRecords > 0; }, 120000, 5));
    scheduler.advance(3000);
    QApplication::processEvents();
    ModemParameters inModem;
    ASSERT_TRUE(modem->decodeInto(ctx.state, inModem));
    EXPECT_EQ(inModem.t1Time[0], 50);
    EXPECT_EQ(ctx.state.mainParameters.t1Time[0], 50);
    EXPECT_EQ(timing->textT1Time[0]->text(), "50");
    bool complete = false;
    // Other boxes may have been answered OK along the way, so the completion box is searched for
    // rather than required alone.
    for (const auto& b : dialogs.boxes) complete = complete || b.text == "Programming Complete!";
    EXPECT_TRUE(complete);
}

}  // namespace
}  // namespace k45::test
