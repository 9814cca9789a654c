// The version request, end to end in virtual time.
#include <gtest/gtest.h>

#include "programming/programming_rig.h"
#include "programming/dialogue_support.h"
#include "programming/dialogue_views.h"
#include "programming/ver_reqst.h"

namespace k45::test {
namespace {

// Fixture that drives the dialogue through a recording view. The view's onClose unloads the
// dialogue, so a close the dialogue asks for shows up as loaded() turning false.
class VersionRequest : public ProgrammingRig {
protected:
    VersionRequest() { view.onClose = [this] { dlg.Unload(); }; }
    // Settings come before Load and Activate, so the start-up timer sees autoStart.
    void Open(bool autoStart) {
        dlg.setSettings({.autoStart = autoStart});
        dlg.Load();
        dlg.Activate();
    }
    RecordingVerView view;
    VerReqstDialogue dlg{DialogueLinks::Of(ctx), view};
};

TEST_F(VersionRequest, ShowsTheVersionAndTheNotice) {
    Open(true);
    // The first request goes out exactly 100 ms after activation: nothing at 99 ms, "?\r" at 100
    // ms.
    sched.advance(99);
    EXPECT_TRUE(hostWrites().empty());
    sched.advance(1);
    ASSERT_EQ(hostWrites().size(), 1u);
    EXPECT_EQ(hostWrites()[0].bytes, "?\r");
    EXPECT_EQ(hostWrites()[0].atMs, 100);
    EXPECT_EQ(view.upper, "Reading Modem's Version");
    EXPECT_EQ(view.lower, "");
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.requestState() == VerRequestState::Idle; }, 1000));
    EXPECT_EQ(view.upper, "K45MR V6.02");
    EXPECT_EQ(view.lower, "Copyright (c) 2026 K45 Firmware");
    EXPECT_EQ(mainFrame.versionLabel, "K45MR V6.02");
    // Once answered, the dialogue stays loaded and sends nothing more over 10000 ms, and it never
    // touches the counter.
    sched.advance(10000);
    EXPECT_TRUE(dlg.loaded());  // the window stays open with the answer
    EXPECT_EQ(hostWrites().size(), 1u);
    EXPECT_TRUE(mainFrame.counterCalls.empty());
}

TEST_F(VersionRequest, ALineThatStartsWithTheKeywordGivesAnEmptyVersion) {
    // An empty version text makes the line begin with the keyword, which gives an empty version.
    // The notice still shows, and the main frame's version label is set once, to empty.
    modem.versionText = "";
    modem.notice = "Copyright 2026";
    Open(true);
    sched.advance(1000);
    EXPECT_EQ(view.upper, "");
    EXPECT_EQ(view.lower, "Copyright 2026");
    EXPECT_EQ(mainFrame.versionLabel, "");
    EXPECT_EQ(mainFrame.versionCalls, 1);
}

TEST_F(VersionRequest, SilenceResendsThreeTimesThenCloses) {
    modem.addFault({ModemFault::Silence, ModemStep::Version, 0, -1});
    // The counter starts at "7" and ends at "10": the three resends are added to what is there,
    // not counted from zero.
    mainFrame.counterText = "7";  // left by an earlier dialogue: the request does not clear it
    dialogs.expectBox(kNoVersionText);
    Open(true);
    ASSERT_TRUE(sched.advanceUntil([&] { return !dlg.loaded(); }, 20000));
    // Four requests 1500 ms apart, from 100 to 4600 ms, then a last 1500 ms time-out closes the
    // dialogue at 6100 ms with an OK-only box that has no icon.
    EXPECT_EQ(sched.nowMs(), 6100);
    const auto q = hostWrites("?");
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0].atMs, 100);
    EXPECT_EQ(q[1].atMs, 1600);
    EXPECT_EQ(q[2].atMs, 3100);
    EXPECT_EQ(q[3].atMs, 4600);
    EXPECT_EQ(mainFrame.counterText, "10");
    EXPECT_EQ(dialogs.boxes[0].buttons, MsgButtons::OK);
    EXPECT_EQ(dialogs.boxes[0].icon, MsgIcon::None);
    EXPECT_EQ(view.upper, "Reading Modem's Version");
}

TEST_F(VersionRequest, ASecondOkStartsTheCountAfresh) {
    modem.addFault({ModemFault::Silence, ModemStep::Version, 0, -1});
    Open(false);
    sched.advance(500);
    // Without autoStart nothing is sent until OK.
    EXPECT_TRUE(hostWrites().empty());  // no request without OK
    dlg.OK();
    // 3100 ms after OK is enough for the first request and two resends at 1500 ms spacing.
    sched.advance(3100);  // two resends
    EXPECT_EQ(dlg.resendCount(), 2);
    // A second OK resets the resend count. A full cycle of four requests then runs to the close,
    // giving 3 + 4 "?" writes.
    dlg.OK();
    EXPECT_EQ(dlg.resendCount(), 0);
    dialogs.expectBox(kNoVersionText);
    ASSERT_TRUE(sched.advanceUntil([&] { return !dlg.loaded(); }, 20000));
    EXPECT_EQ(hostWrites("?").size(), 3u + 4u);
}

TEST_F(VersionRequest, LinesWithoutTheKeywordAreIgnored) {
    modem.addFault({ModemFault::NoKeyword, ModemStep::Version});
    Open(true);
    sched.advance(1000);
    // A reply without the keyword leaves the state in AwaitingVersion with the reading text shown.
    // The time-out still resends, and the answer to that resend ends the request.
    EXPECT_EQ(dlg.requestState(), VerRequestState::AwaitingVersion);
    EXPECT_EQ(view.upper, "Reading Modem's Version");
    sched.advance(1000);  // the time-out runs on and resends
    EXPECT_EQ(hostWrites("?").size(), 2u);
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.requestState() == VerRequestState::Idle; }, 1000));
    EXPECT_EQ(view.upper, "K45MR V6.02");
}

TEST_F(VersionRequest, ResendsWaitForTheWindowToBeActive) {
    modem.addFault({ModemFault::Silence, ModemStep::Version, 0, 1});
    Open(true);
    sched.advance(200);
    // While the view is inactive no resend happens, even over 10000 ms. Once it is active again,
    // the resend follows within 1500 ms and is answered within 500 more.
    view.active = false;
    sched.advance(10000);
    EXPECT_EQ(hostWrites("?").size(), 1u);
    view.active = true;
    sched.advance(1500);
    EXPECT_EQ(hostWrites("?").size(), 2u);
    sched.advance(500);
    EXPECT_EQ(view.upper, "K45MR V6.02");
}

}  // namespace
}  // namespace k45::test
