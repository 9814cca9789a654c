// The current-parameter reader window with client windows, on the offscreen platform.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "programming/ui/parms_get_current_window.h"
#include "programming/window_rig.h"

namespace k45::test {
namespace {

// Fixture that makes the window both the main frame's active window and the context's get-current
// window, so that requests reach it and its timers run.
class GetCurrentWindow : public ProgrammingRig {
protected:
    GetCurrentWindow() {
        mainFrame.active = &win;
        ctx.formParmsGetCurrent = &win;
    }
    ~GetCurrentWindow() override { win.close(); }
    // What a client window does to ask for the present parameters.
    void Request(RecordingClient& c) {
        // The request goes through the ParmsReader interface held by the context, the way a client
        // window would make it, rather than through the fixture's own member.
        auto* reader = dynamic_cast<ParmsReader*>(ctx.formParmsGetCurrent.get());
        ASSERT_NE(reader, nullptr);
        // A read that is already loaded is unloaded first. This ends it and tells its client
        // false, as the second test shows, before the new client registers.
        if (ctx.formParmsGetCurrent->loaded()) reader->Unload();
        reader->RegisterForParms(&c);
        win.show();
        win.Form_Activate();
    }
    formParmsGetCurrent win{ctx};
    RecordingClient tune, linkTest;
};

TEST_F(GetCurrentWindow, ReadsAndClosesItself) {
    EXPECT_EQ(win.windowTitle(), "Read Current Parameters");
    EXPECT_EQ(win.labelGetSettings->text(), "Reading Current Parameters...");
    Request(tune);
    // Step 16 falls in the middle of the read, so the progress bar must sit strictly between its
    // start and its end.
    ASSERT_TRUE(sched.advanceUntil([&] { return win.dialogue().stepCount() >= 16; }, 10000));
    EXPECT_GE(win.panelPercent->value(), 40);
    EXPECT_LT(win.panelPercent->value(), 100);
    Screenshot(win, "parms_get_current");
    ASSERT_TRUE(sched.advanceUntil([&] { return !win.loaded(); }, 10000));
    EXPECT_FALSE(win.isVisible());
    // The client hears exactly once, with true. The comment read from the modem lands in
    // currentParameters.
    EXPECT_EQ(tune.parms, std::vector<bool>{true});
    EXPECT_EQ(ctx.state.currentParameters.comment, "Bench modem");
}

TEST_F(GetCurrentWindow, ASecondClientEndsTheRunningReadFirst) {
    Request(tune);
    ASSERT_TRUE(sched.advanceUntil([&] { return win.dialogue().dialogueState() == ReadWriteState::AwaitData; }, 10000));
    Request(linkTest);
    // The second request has already ended the first read: tune heard false at once, and the
    // window stays loaded for linkTest's read.
    EXPECT_EQ(tune.parms, std::vector<bool>{false});
    EXPECT_TRUE(win.loaded());
    ASSERT_TRUE(sched.advanceUntil([&] { return !win.loaded(); }, 10000));
    EXPECT_EQ(linkTest.parms, std::vector<bool>{true});
    EXPECT_EQ(tune.parms, std::vector<bool>{false});
}

TEST_F(GetCurrentWindow, CancelAndEscapeEndTheRead) {
    Request(tune);
    sched.advance(1000);
    // Cancel hides the window and reports false to the waiting client. The request after it shows
    // that Escape does the same.
    win.buttonCancel->click();
    EXPECT_FALSE(win.isVisible());
    EXPECT_EQ(tune.parms, std::vector<bool>{false});
    Request(tune);
    sched.advance(1000);
    PressKey(&win, Qt::Key_Escape);
    EXPECT_FALSE(win.loaded());
    EXPECT_EQ(tune.parms, (std::vector<bool>{false, false}));
}

}  // namespace
}  // namespace k45::test
