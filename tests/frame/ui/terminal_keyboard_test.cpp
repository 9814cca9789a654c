// A terminal inside the whole program has the keyboard in its entry line as soon as it is in
// front: opened from the menu, brought back from behind another window, or after a box; the
// marks the main window is asked for reach the open terminals.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

#include "wiring/tool_window_ids.h"
#include "program_rig.h"
#include "tools/ui/terminal_window.h"

namespace k45::test {
namespace {

class TerminalKeyboard : public ProgramWithModem {
protected:
    void StartProgram() {
        StartProgramWithModem(false, "");
        // The program is the application in use (as the operator's is).
        QApplication::setActiveWindow(win.get());
        QApplication::processEvents();
    }
    formHexText& Open(const char* menuItem, ToolWindow slot) {
        QAction* a = win->action(menuItem);
        EXPECT_NE(a, nullptr) << menuItem;
        if (a) a->trigger();
        QApplication::processEvents();
        return *ctx.formAs<formHexText>(slot);
    }
    static bool TypesIntoTheEntryLine(const formHexText& t) { return QApplication::focusWidget() == t.textTxData; }
};

TEST_F(TerminalKeyboard, TheEntryLineHasTheKeyboardWheneverTheTerminalComesToTheFront) {
    StartProgram();
    formHexText& hex = Open("menuUtilsHexSecondary", ToolWindow::formHexSecondary);
    ASSERT_TRUE(hex.loaded());
    EXPECT_TRUE(TypesIntoTheEntryLine(hex));

    formHexText& text = Open("menuUtilsTextPrimary", ToolWindow::formTextPrimary);
    ASSERT_TRUE(text.loaded());
    EXPECT_TRUE(TypesIntoTheEntryLine(text));

    // A click into the hex terminal's received text brings it to the front with the keyboard
    // there; from the menu the other terminal comes back with the keyboard in its entry line.
    win->mdiArea()->setActiveSubWindow(win->subWindowFor(&hex));
    hex.textRxedData->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    Open("menuUtilsTextPrimary", ToolWindow::formTextPrimary);
    EXPECT_TRUE(TypesIntoTheEntryLine(text));

    // Activated again (its title bar clicked), the hex terminal has the keyboard in its entry
    // line, not where it last was.
    win->mdiArea()->setActiveSubWindow(win->subWindowFor(&hex));
    QApplication::processEvents();
    EXPECT_TRUE(TypesIntoTheEntryLine(hex));

    // Closing the window in front hands the keyboard to the entry line of the one below.
    hex.textRxedData->setFocus(Qt::MouseFocusReason);
    win->subWindowFor(&hex)->close();
    QApplication::processEvents();
    EXPECT_TRUE(TypesIntoTheEntryLine(text));
}

// A mark the array test asks the main window for reaches the open terminals and no other.
TEST_F(TerminalKeyboard, MarksAskedOfTheMainWindowShowInTheOpenTerminalsOnly) {
    StartProgram();
    formHexText& hex = Open("menuUtilsHexSecondary", ToolWindow::formHexSecondary);
    formHexText& text = Open("menuUtilsTextPrimary", ToolWindow::formTextPrimary);
    ASSERT_TRUE(hex.loaded() && text.loaded());
    win->MarkTerminals("|");
    QApplication::processEvents();
    EXPECT_TRUE(text.textRxedData->toPlainText().contains('|'));
    EXPECT_TRUE(hex.textRxedData->toPlainText().contains('|'));
    for (ToolWindow closed : {ToolWindow::formHexPrimary, ToolWindow::formTextSecondary}) {
        const formHexText* t = ctx.formAs<formHexText>(closed);
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->loaded());
        EXPECT_FALSE(t->textRxedData->toPlainText().contains('|'));
    }
}

}  // namespace
}  // namespace k45::test
