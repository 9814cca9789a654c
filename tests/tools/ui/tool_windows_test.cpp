// The communication tool windows on the offscreen platform: both ports of the program on the
// two ends of the null-modem cable.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <functional>

#include "platform/profile.h"
#include "wiring/tool_window_ids.h"
#include "support/fake_window_services.h"
#include "support/keyboard_reach.h"
#include "tools_window_rig.h"
#include "ui/num_box.h"

namespace k45::test {
namespace {

using ToolWindows = ToolWindowRig;

TEST_F(ToolWindows, EveryToolWindowIsRegisteredAndTheTerminalsKnowTheirKind) {
    for (ToolWindow w : {ToolWindow::formTextPrimary, ToolWindow::formTextSecondary, ToolWindow::formHexPrimary,
                         ToolWindow::formHexSecondary, ToolWindow::formPacketTst, ToolWindow::formTstArray,
                         ToolWindow::formComStats, ToolWindow::formPortTest})
        EXPECT_NE(ctx.form(w), nullptr) << ToolWindowEntry(w).objectName;
    // Both terminals are formHexText; the title depends on the slot the window was created for,
    // not on its class.
    EXPECT_EQ(Window<formHexText>(ToolWindow::formHexSecondary).windowTitle(), "Secondary Hex Terminal");
    EXPECT_EQ(Window<formHexText>(ToolWindow::formTextPrimary).windowTitle(), "Primary ASCII Terminal");
}

// An empty list means every control is reachable; the slot's objectName labels a failure so the
// window at fault is named.
TEST_F(ToolWindows, EveryControlOfEveryToolWindowIsReachedByTab) {
    for (ToolWindow slot : {ToolWindow::formTextPrimary, ToolWindow::formHexSecondary, ToolWindow::formPacketTst,
                            ToolWindow::formTstArray, ToolWindow::formComStats, ToolWindow::formPortTest}) {
        const QWidget& w = Open<ToolWindowBase>(slot);
        EXPECT_EQ(ControlsOutOfKeyboardReach(w), std::vector<std::string>{}) << ToolWindowEntry(slot).objectName;
    }
}

TEST_F(ToolWindows, AsciiTerminalToHexTerminalAndHexTyping) {
    // The ASCII terminal sits on the primary port and the hex terminal on the secondary, so bytes
    // typed in one cross the null-modem cable into the other.
    auto& text = Open<formHexText>(ToolWindow::formTextPrimary);
    auto& hex = Open<formHexText>(ToolWindow::formHexSecondary);
    EXPECT_TRUE(text.checkPacketNumbers->isVisibleTo(&text));
    EXPECT_FALSE(text.checkDmpTest->isVisibleTo(&text));
    EXPECT_FALSE(hex.checkPacketNumbers->isVisibleTo(&hex));

    // Keys are sent as events, as the operator types them, so the widget's own key handling
    // decides what is sent; only "\r" is typed for Return, yet the wire carries "\r\n".
    text.textTxData->setFocus();
    TypeText(text.textTxData, "Hi!");
    Type(text.textTxData, Qt::Key_Return, "\r");
    // Time is virtual: advancing 100 ms lets the cable deliver, and processEvents lets the
    // receiving window redraw before the checks.
    sched.advance(100);
    QApplication::processEvents();
    EXPECT_EQ(fromPrimary(), "Hi!\r\n");
    // Each byte is shown as two upper-case hex digits and a blank: 'H' 48, 'i' 69, '!' 21, then CR
    // 0D and LF 0A.
    EXPECT_EQ(hex.textRxedData->toPlainText(), "48 69 21 0D 0A ");
    EXPECT_EQ(text.textTxedData->toPlainText().trimmed(), "Hi!");

    // Hex typing: pairs, blanks, Backspace takes the last digit, other keys do nothing.
    TypeText(hex.textTxData, "0123");
    // A blank is laid out after every second digit, so "0123" reads "01 23 ".
    EXPECT_EQ(hex.textTxData->text(), "01 23 ");
    // Backspace removes the trailing blank together with the last digit, leaving the half pair "01
    // 2".
    Type(hex.textTxData, Qt::Key_Backspace, "\b");
    EXPECT_EQ(hex.textTxData->text(), "01 2");
    // 'g' is not a hex digit and is dropped; 'b' is shown upper case and completes the pair.
    TypeText(hex.textTxData, "gb");
    EXPECT_EQ(hex.textTxData->text(), "01 2B ");
    hex.buttonSend->click();
    sched.advance(100);
    QApplication::processEvents();
    // Unlike the ASCII terminal, the hex Send adds no line end: only the two typed bytes go out.
    // The ASCII side then shows 0x2B as '+'.
    EXPECT_EQ(fromSecondary(), "\x01\x2B");
    EXPECT_EQ(text.textRxedData->toPlainText(), QString("\x01+"));
    // Shot always checks that the grab worked and writes a file only when K45_SCREENSHOT_DIR is
    // set.
    Shot(text, "terminal_ascii");
    Shot(hex, "terminal_hex");

    hex.buttonClearRx->click();
    EXPECT_EQ(hex.textRxedData->toPlainText(), "");
}

// The hex entry line selects its text when it gets the focus: Backspace or Delete then removes
// the selection, and what is left stands laid out.
TEST_F(ToolWindows, HexEntryBackspaceAndDeleteRemoveTheSelection) {
    auto& hex = Open<formHexText>(ToolWindow::formHexPrimary);
    for (const int key : {int(Qt::Key_Backspace), int(Qt::Key_Delete)}) {
        SCOPED_TRACE(key == Qt::Key_Delete ? "Delete" : "Backspace");
        const QString text = key == Qt::Key_Delete ? "\x7f" : "\b";
        hex.textTxData->setText("01 23 ");
        hex.textTxData->selectAll();
        Type(hex.textTxData, key, text);
        EXPECT_EQ(hex.textTxData->text(), "");

        hex.textTxData->setText("01 23 45 ");
        // The selection removes "1 2" from "01 23 45 ", leaving "03 45 " with the caret after the
        // '0'.
        hex.textTxData->setSelection(1, 3);  // "1 2"
        Type(hex.textTxData, key, text);
        EXPECT_EQ(hex.textTxData->text(), "03 45 ");
        EXPECT_EQ(hex.textTxData->cursorPosition(), 1);
    }
    // Without a selection Delete takes the character after the caret.
    hex.textTxData->setText("01 23 ");
    // With the caret at 0 of "01 23 ", Delete takes the '0', and the rest is not laid out again
    // into pairs.
    hex.textTxData->setCursorPosition(0);
    Type(hex.textTxData, Qt::Key_Delete);
    EXPECT_EQ(hex.textTxData->text(), "1 23 ");
}

// The terminals show received bytes as Windows-1252; what one shows can be typed in the other
// and goes out as the same bytes.
TEST_F(ToolWindows, TerminalTextIsWindows1252BothWays) {
    auto& primaryText = Open<formHexText>(ToolWindow::formTextPrimary);
    auto& secondaryText = Open<formHexText>(ToolWindow::formTextSecondary);
    // Windows-1252 has € as 0x80, é as 0xE9, and the curly quotes as 0x93 and 0x94; the ASCII Send
    // appends "\r\n".
    const QString typed = QString::fromUtf8("5 \xE2\x82\xAC \xC3\xA9 \xE2\x80\x9Cok\xE2\x80\x9D");  // 5 € é “ok”
    primaryText.textTxData->setText(typed);
    primaryText.buttonSend->click();
    sched.advance(100);
    QApplication::processEvents();
    EXPECT_EQ(fromPrimary(), "5 \x80 \xE9 \x93ok\x94\r\n");
    // The receiving terminal decodes the same code page, so the typed string comes back unchanged.
    EXPECT_EQ(secondaryText.textRxedData->toPlainText().trimmed(), typed);

    // A character the code page has not goes out as "?".
    primaryText.textTxData->setText(QString::fromUtf8("\xE2\x86\x92"));  // →
    primaryText.buttonSend->click();
    sched.advance(100);
    // The wire bytes accumulate, so the earlier line is still there in front of the "?" line.
    EXPECT_EQ(fromPrimary(), "5 \x80 \xE9 \x93ok\x94\r\n?\r\n");
}

TEST_F(ToolWindows, DmpTestWidensTheTerminalAndClosingSavesTheNarrowWidth) {
    // Production mode is what makes the DMP box visible; the primary terminal above, opened
    // without it, hides the box.
    ctx.state.productionMode = true;
    auto& t = Open<formHexText>(ToolWindow::formTextSecondary);
    ASSERT_TRUE(t.checkDmpTest->isVisibleTo(&t));
    const int before = t.width();
    t.checkDmpTest->click();
    EXPECT_TRUE(t.checkDmpTest->isChecked());
    EXPECT_TRUE(t.textDmpID->isVisibleTo(&t));
    // Checking DMP widens the window by 84 px to show the DMP ID box.
    EXPECT_EQ(t.width() - before, 84);
    // The box also switches the secondary port's working transmit mode, since this terminal
    // belongs to that port.
    EXPECT_EQ(secondary->GetWorkingTxMode(), TxMode::Dmp);
    t.checkSRecordTest->click();
    // While DMP is checked, a click on the S-Record box does not leave it checked.
    EXPECT_FALSE(t.checkSRecordTest->isChecked());
    const int wide = t.width();
    t.buttonClose->click();
    EXPECT_FALSE(t.loaded());
    // The width is saved without the 84 px the DMP box added, times 15: a wide width of 500 saves
    // (500 − 84) × 15 = 6240.
    EXPECT_EQ(t.settings().width, (wide - 84) * 15);
}

TEST_F(ToolWindows, PacketTestInTwoPortModeReachesAHundredPercent) {
    auto& w = Open<formPacketTst>(ToolWindow::formPacketTst);
    EXPECT_FALSE(w.frameTestType->isVisibleTo(&w));
    EXPECT_FALSE(w.checkAsciiMode->isVisibleTo(&w));
    // The test-type frame and ASCII mode stay hidden, and seven data-byte sizes are offered.
    EXPECT_EQ(w.comboNumDataBytes->count(), 7);
    w.optionHostRemote2Ports->click();
    w.textNumOfPackets->setText("20");
    w.buttonStart->click();
    // While the run lasts, Start is disabled and Pause enabled; Start is enabled again when the
    // run ends, which is what the wait below polls for, within 60000 virtual ms.
    EXPECT_FALSE(w.buttonStart->isEnabled());
    EXPECT_TRUE(w.buttonPause->isEnabled());
    ASSERT_TRUE(sched.advanceUntil([&] { return w.buttonStart->isEnabled(); }, 60000, 10));
    EXPECT_EQ(w.labelHostPacketsTxed->text(), "20");
    EXPECT_EQ(w.labelHostPacketsRxed->text(), "20");
    // In two-port mode every sent packet returns, so 20 of 20 gives 100 % to three decimals.
    EXPECT_EQ(w.labelOverallPercent->text(), "100.000 %");
    Shot(w, "packet_test");
    w.buttonClear->click();
    EXPECT_EQ(w.labelHostPacketsTxed->text(), "0");
    EXPECT_EQ(w.labelOverallPercent->text(), "0.000 %");
}

// The selected option is kept as its number under "Mode"; a number the operator cannot select
// (a stopping mode, idle, anything else) brings Host back.
TEST_F(ToolWindows, PacketTestKeepsItsOptionAcrossARestart) {
    struct Case {
        const char* stored;
        const char* shown;
        const char* saved;
    };
    // The numbers 4, 0 and 12 are not selectable options: each one shows Host, and Host's number 3
    // is what gets saved.
    const Case cases[] = {
        {"2", "optionRemote", "2"},           {"3", "optionHost", "3"},
        {"5", "optionHostRemote1Port", "5"},  {"7", "optionHostRemote2Ports", "7"},
        {"9", "optionHostRemote1Way", "9"},   {"4", "optionHost", "3"},
        {"0", "optionHost", "3"},             {"12", "optionHost", "3"},
    };
    const std::string ini = home.file("K45MR.ini");
    // Each run of the program makes its window anew and restores it before the first load.
    auto run = [&](const std::function<void(formPacketTst&)>& use) {
        formPacketTst w(ctx, &owner);
        w.RestoreFormParameters(ini, "Packet Test Window");
        w.show();
        w.Form_Activate();
        QApplication::processEvents();
        use(w);
        w.buttonClose->click();
        w.SaveFormParameters(ini, "Packet Test Window");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The profile value is seeded before the window exists, as a previous run would have left
        // it.
        ASSERT_TRUE(ProfileWrite(ini, "Packet Test Window", "Mode", c.stored));
        run([&](formPacketTst& w) {
            auto* shown = w.findChild<QRadioButton*>(c.shown);
            ASSERT_NE(shown, nullptr);
            EXPECT_TRUE(shown->isChecked());
        });
        EXPECT_EQ(ProfileRead(ini, "Packet Test Window", "Mode", ""), c.saved);
    }
    // The option the operator picks is the one kept.
    run([](formPacketTst& w) { w.optionHostRemote1Way->click(); });
    EXPECT_EQ(ProfileRead(ini, "Packet Test Window", "Mode", ""), "9");
}

TEST_F(ToolWindows, ArrayTestBinaryPatternArrivesInTheHexTerminal) {
    auto& hex = Open<formHexText>(ToolWindow::formHexSecondary);
    auto& w = Open<formTstArray>(ToolWindow::formTstArray);
    // Array type index 2 gives 16-byte packets, and their bytes arrive in the secondary hex
    // terminal.
    w.comboArrayType->setCurrentIndex(2);
    EXPECT_EQ(w.labelPacketSize->text(), "16");
    w.textNumOfPackets->setText("2");
    w.buttonStart->click();
    ASSERT_TRUE(sched.advanceUntil([&] { return w.buttonStart->isEnabled(); }, 10000));
    sched.advance(100);
    QApplication::processEvents();
    EXPECT_EQ(w.labelPacketsTxed->text(), "2");
    // The dump is shown in rows of 16 bytes.
    EXPECT_EQ(hex.textRxedData->toPlainText(),
              "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF \n01 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF ");
    Shot(w, "array_test");
}

// The dribble-bit test asks the main window to mark the terminals, which it does through each
// terminal's RxSpecial: an open terminal shows the mark with what it received, a closed one
// nothing.
TEST_F(ToolWindows, ArrayTestDribbleMarksShowInTheOpenTerminalsOnly) {
    ctx.state.engineerMode = true;
    FakeMainFrame frame;
    // The fake main frame forwards each mark to the RxSpecial of all four terminals, whether they
    // are open or closed.
    frame.terminals = [&](const std::string& text) {
        for (ToolWindow t : {ToolWindow::formHexPrimary, ToolWindow::formTextPrimary, ToolWindow::formHexSecondary,
                             ToolWindow::formTextSecondary})
            Window<formHexText>(t).RxSpecial(text);
    };
    ctx.mainFrame = &frame;
    auto& closed = Open<formHexText>(ToolWindow::formHexPrimary);
    // The primary hex terminal is closed before the test, so it has to stay empty although it is
    // sent the marks.
    closed.buttonClose->click();
    auto& text = Open<formHexText>(ToolWindow::formTextPrimary);  // the sending port: only the marks
    auto& w = Open<formTstArray>(ToolWindow::formTstArray);
    // The fake frame is told which child is active, as the comment requires for the test to run.
    frame.active = &w;  // the test runs while its window is the active child
    w.comboArrayType->setCurrentIndex(2);
    w.textNumOfPackets->setText("2");
    w.checkTestDribbleBit->click();
    w.buttonStart->click();
    ASSERT_TRUE(sched.advanceUntil([&] { return w.buttonStart->isEnabled(); }, 10000));
    QApplication::processEvents();
    // One mark per packet, two packets; the ASCII terminal shows each "\r\n" as one line break, so
    // two marks of two line ends each give four.
    EXPECT_EQ(frame.terminalMarks, (std::vector<std::string>{"\r\n\r\n", "\r\n\r\n"}));
    EXPECT_EQ(text.textRxedData->toPlainText(), "\n\n\n\n");
    EXPECT_EQ(closed.textRxedData->toPlainText(), "");
    // The frame lives on this test's stack, so the context must not keep pointing at it past the
    // test's end.
    ctx.mainFrame = nullptr;
}

TEST_F(ToolWindows, PortStatisticsFollowTheTraffic) {
    auto& text = Open<formHexText>(ToolWindow::formTextPrimary);
    auto& stats = Open<formComStats>(ToolWindow::formComStats);
    // The secondary frame is disabled before any traffic; its title names Com2.
    EXPECT_FALSE(stats.secondary.frame->isEnabled());
    EXPECT_EQ(stats.secondary.frame->title(), "Secondary Port - Com2");
    EXPECT_FALSE(stats.primary.dribbleBytes->isVisibleTo(&stats));
    text.textTxData->setText("0123456789");
    text.buttonSend->click();
    sched.advance(100);
    EXPECT_TRUE(stats.primary.frame->isEnabled());
    // Ten typed characters plus the "\r\n" the ASCII Send appends make 12 bytes sent.
    EXPECT_EQ(stats.primary.bytesTxed->text(), "12");
    EXPECT_EQ(stats.primary.baudRate->text(), "9600");
    Shot(stats, "port_stats");
    stats.primary.clear->click();
    EXPECT_EQ(stats.primary.bytesTxed->text(), "0");
    // The boxes only show the lines.
    stats.primary.lines[3]->click();
    // The line boxes only display line states, so a click does not leave the box checked.
    EXPECT_FALSE(stats.primary.lines[3]->isChecked());
}

TEST_F(ToolWindows, PortTestTogglesTheLines) {
    // Engineer mode is set before the port test window opens.
    ctx.state.engineerMode = true;
    auto& w = Open<formPortTest>(ToolWindow::formPortTest);
    EXPECT_EQ(w.comboTxMode[0]->currentText(), "No HS");
    w.checkContinuousToggling->click();
    // The toggle time is in seconds: 0.25 s matches the 250 ms samples below.
    w.textToggleTime->setText("0.2500");
    w.checkLine[primaryRts]->click();
    EXPECT_TRUE(w.checkLine[primaryRts]->isChecked());
    std::vector<bool> cts;
    for (int i = 0; i < 4; ++i) {
        sched.advance(250);
        // The primary RTS reaches the secondary CTS through the null-modem cable, so each 250 ms
        // sample sees the opposite level.
        cts.push_back(secondary->GetCTS());
    }
    EXPECT_EQ(cts, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(w.panelTest->value(), 3);
    w.buttonTest->click();
    sched.advance(50);
    QApplication::processEvents();
    Shot(w, "port_test");
    w.checkContinuousToggling->click();
    // Turning continuous toggling off unchecks RTS and drops the primary RTS line.
    EXPECT_FALSE(w.checkLine[primaryRts]->isChecked());
    EXPECT_FALSE(primary->GetRTS());
}

}  // namespace
}  // namespace k45::test
