// The user test panel's dialogue end to end in virtual time: the switch reading, the channel
// tune records, the redirection and clear exchanges with their resends, and the end test.
#include <gtest/gtest.h>

#include "production/panel_rig.h"
#include "production/user_test.h"
#include "radio/synthesizer.h"
#include "programming/radio_off.h"

namespace k45::test {
namespace {

// Only the calls overridden here are recorded. The string fields keep the last text set, while
// diagnostics and override selections keep every call in order, so a test can check both count and
// content.
struct RecordingUserView : QuietPanelView<UserTestView> {
    std::string warning, switchText, txText, rxText, xcvr;
    std::vector<DiagnosticsTexts> diagnostics;
    void ShowDiagnostics(const DiagnosticsTexts& t) override { diagnostics.push_back(t); }
    std::vector<int> overrideSelections;
    void SetChannelWarning(const std::string& t) override { warning = t; }
    void SetSwitchSetting(const std::string& t) override { switchText = t; }
    void SelectChannelOverride(int i) override { overrideSelections.push_back(i); }
    void SetFrequencyTexts(const std::string& tx, const std::string& rx) override { txText = tx, rxText = rx; }
    void SetXcvrStatus(const std::string& t) override { xcvr = t; }
};

// Each test gets a fresh panel over a modem holding an eight-channel record whose channel 8 is not
// redirected, with the switches read as 2.
class UserPanel : public PanelRig {
protected:
    UserPanel() {
        // A close requested through the host unloads the dialogue, so tests that end the window
        // can wait on dlg.loaded() turning false.
        host.onClose = [this] { dlg.Unload(); };
        // Zero means channel 8 is not redirected, which gives the "Not redirected to any Channel"
        // warning at start-up.
        modemRecord.channelOverride = 0;
        // Channel index c transmits at 450 MHz + c MHz and receives 5 MHz higher; for example,
        // index 2 gives 452000000 / 457000000. A power adjust of 255 leaves the tuned power
        // unscaled (ScaleChannelPower(200, 255) is 200).
        for (int c = 0; c < 8; ++c) {
            modemRecord.channels[static_cast<std::size_t>(c)].txFrequency = 450000000 + c * 1000000;
            modemRecord.channels[static_cast<std::size_t>(c)].rxFrequency = 455000000 + c * 1000000;
            modemRecord.powerAdjust[static_cast<std::size_t>(c)] = 255;
        }
        // The modem takes a copy of the record filled above; tests that change modemRecord
        // afterwards must call loadRecord again for the modem to see it.
        modem.loadRecord(ctx.state, modemRecord, kModemStamp);
        // The setting is zero-based: 2 is shown as "Channel 3" and tunes channel index 2.
        modem.switchSetting = 2;
    }
    void Open() {
        dlg.Load();
        dlg.Activate();
    }
    // Open, set up and keyed with F5.
    void OpenKeyed() {
        Open();
        ASSERT_TRUE(RunToIdleAfterT1());
        ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 3000));
        dlg.KeyDown({KeyCode::F5});
        ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 3000));
    }
    // Idle alone is not enough: the condition also needs a "T1" sent, so the switch reading and
    // the first tune record have both gone. The budget is 20000 ms of virtual time.
    bool RunToIdleAfterT1() {
        return sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle && !Sent("T1").empty(); },
                                  20000);
    }
    // Members are built in declaration order, so view exists before dlg is constructed with it.
    RecordingUserView view;
    UserTestDialogue dlg{Links(), view};
};

TEST_F(UserPanel, StartUpReadsTheSwitchesAndTunesToTheirChannel) {
    Open();
    ASSERT_TRUE(RunToIdleAfterT1());
    // The switches are asked once when the modem answers at the first try.
    ASSERT_EQ(Sent("CSWITCH").size(), 1u);
    EXPECT_EQ(dlg.switchSetting(), 2);
    EXPECT_EQ(view.switchText, "DIP Switches (or CS0, CS1 and CS2) are set to Channel 3.");
    EXPECT_EQ(view.warning, "Note: Channel 8 is Not redirected to any Channel.");
    EXPECT_EQ(dlg.tuneRecord().txFrequency, 452000000);
    EXPECT_EQ(dlg.tuneRecord().rxFrequency, 457000000);
    // The synthesizer is tuned to the receive frequency of channel index 2.
    EXPECT_EQ(dlg.tuneRecord().synthFrequency, 457000000);
    EXPECT_EQ(Sent("T1")[0], TuneLine(dlg.tuneRecord()));
    // The "AS" diagnostic polls begin within 3000 ms and only after the tune record.
    sched.advance(3000);
    EXPECT_FALSE(Sent("AS").empty());
    EXPECT_GT(SentTimes("AS")[0], SentTimes("T1")[0]);
}

// In every answer form each of the panel's exchanges is answered at its first try: the switch
// reading, the channel records, the clear, the redirection and the end test; diagnostics shown.
class UserPanelForms : public UserPanel, public ::testing::WithParamInterface<AnswerForm> {};

TEST_P(UserPanelForms, EveryExchangeIsAnsweredAtItsFirstTry) {
    // The switch, the channel records and the clear, redirection and end exchanges each run under
    // every answer form in kAnswerForms.
    modem.answerIn(GetParam());
    SimulatedModem::DiagBlock block{};
    block[2] = 1;
    // Vcc is read in tenths: 50 is shown as "5.0 V".
    block[5] = 50;  // Vcc
    block[37] = 6;  // the total counter
    modem.diagBlock = block;
    Open();
    ASSERT_TRUE(RunToIdleAfterT1());
    EXPECT_EQ(dlg.switchSetting(), 2);
    EXPECT_EQ(Sent("CSWITCH").size(), 1u);
    // settle allows 3000 ms for the panel to return to Idle. answered allows only 200 ms, less
    // than the 500 ms resend interval seen in the other tests, so Idle within it means the first
    // send was answered.
    auto settle = [&] { return sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 3000); };
    auto answered = [&] { return sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 200); };
    ASSERT_TRUE(settle());
    dlg.ClearButton();
    EXPECT_TRUE(answered()) << "AR";
    dlg.ChannelOverrideSelected(3);
    EXPECT_EQ(dlg.tuneRecord().txFrequency, 452000000);
    EXPECT_TRUE(answered()) << "channel 3";
    dlg.KeyDown({KeyCode::F5});
    EXPECT_TRUE(IsSet(dlg.tuneRecord().txSelected));
    EXPECT_TRUE(answered()) << "F5";
    dlg.KeyDown({KeyCode::F6});
    EXPECT_TRUE(answered()) << "F6";
    // The expected text is part of the full question, and it is registered before the button
    // because the box is asked for during ChannelChangeButton.
    dialogs.expectBox("Re-Direct Channel 8 to Channel 3", MsgAnswer::OK);
    dlg.ChannelChangeButton();
    EXPECT_TRUE(answered()) << "CHANNEL";
    EXPECT_EQ(modem.channelCommands, std::vector<int>{3});
    // Diagnostics are cleared so that only a poll answered after the redirection is checked.
    view.diagnostics.clear();
    ASSERT_TRUE(sched.advanceUntil([&] { return !view.diagnostics.empty(); }, 3000));
    EXPECT_EQ(view.diagnostics.back().analogVcc, "5.0 V");
    EXPECT_EQ(view.diagnostics.back().preambleTotal, "6");
    ASSERT_TRUE(settle());
    dlg.CloseButton();
    ASSERT_TRUE(sched.advanceUntil([&] { return !dlg.loaded(); }, 200));
    EXPECT_EQ(Sent("T0").size(), 1u);
    EXPECT_EQ(Sent("AR").size(), 1u);
    // Every exchange in this test is answered at its first try, so the host counts no resend.
    EXPECT_EQ(host.resends, 0);
    EXPECT_EQ(dialogs.boxes.size(), 1u);  // the redirection's question
}

// The modem answers "AR" just after the time-out, so the clear is resent and answered twice:
// the first answer ends the clear, the second is not the acknowledgement of the keyed record
// the operator sends meanwhile, which the modem leaves unanswered.
TEST_P(UserPanelForms, TheAnswerToAResendIsNotTheNextRecordsAcknowledgement) {
    modem.answerIn(GetParam());
    Open();
    ASSERT_TRUE(RunToIdleAfterT1());
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 3000));
    // 520 ms is just past the 500 ms time-out, so the clear goes twice and the modem answers both
    // copies.
    modem.replyDelayMs = 520;
    dlg.ClearButton();
    ASSERT_TRUE(sched.advanceUntil([&] { return Sent("AR").size() == 2; }, 1000));
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 1000));
    // Silence on the next tune record, once: the keyed record below stays unanswered while the
    // late answer to the resent clear arrives.
    modem.addFault({ModemFault::Silence, ModemStep::Tune, 0, 1});
    dialogs.expectBox(kTxOffText);
    dlg.KeyDown({KeyCode::F5});
    // F5 sends the keyed record at once, and the dialogue waits for its acknowledgement.
    ASSERT_EQ(dlg.dialogState(), TestPanelState::AwaitingChannelTuneAck);
    const std::int64_t keyed = sched.nowMs();
    ASSERT_TRUE(sched.advanceUntil([&] { return !dialogs.boxes.empty(); }, 3000));
    // "T0" goes exactly one time-out (500 ms) after keying: the stray answer to the clear did not
    // pass for the record's acknowledgement.
    EXPECT_EQ(SentTimes("T0").front() - keyed, 500);
    EXPECT_EQ(view.xcvr, "Rx'ing");
    // The single resend is the clear's.
    EXPECT_EQ(host.resends, 1);
}

INSTANTIATE_TEST_SUITE_P(AnswerForms, UserPanelForms, ::testing::ValuesIn(kAnswerForms), FormName);

TEST_F(UserPanel, ARedirectedChannel8TestsTheTargetChannelNotTheSwitches) {
    // A redirection to channel 5 tunes channel index 4: 450 MHz + 4 MHz = 454000000.
    modemRecord.channelOverride = 5;
    modem.loadRecord(ctx.state, modemRecord, kModemStamp);
    Open();
    ASSERT_TRUE(RunToIdleAfterT1());
    EXPECT_EQ(view.overrideSelections, std::vector<int>{5});
    EXPECT_EQ(view.warning, "Note: Channel 8 is redirected to Channel 5.");
    EXPECT_EQ(dlg.tuneRecord().txFrequency, 454000000);
}

TEST_F(UserPanel, AModemThatNeverAnswersTheSwitchRequestIsAskedFourTimesThenLeftIdle) {
    // A count of -1 keeps the switch request unanswered for every try.
    modem.addFault({ModemFault::Silence, ModemStep::Switch, 0, -1});
    const std::string before = view.switchText;
    Open();
    ASSERT_TRUE(sched.advanceUntil([&] { return !Sent("CSWITCH").empty(); }, 20000));
    const std::int64_t first = SentTimes("CSWITCH")[0];
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 5000));
    // Four sends 500 ms apart (at 0, 500, 1000 and 1500 ms) plus the last time-out make 2000 ms
    // before the panel gives up.
    EXPECT_EQ(sched.nowMs() - first, 2000);
    const auto times = SentTimes("CSWITCH");
    ASSERT_EQ(times.size(), 4u);
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], 500);
    // Without the switch reading, no channel is tuned and the switch text keeps its earlier value.
    EXPECT_TRUE(Sent("T1").empty());
    EXPECT_EQ(view.switchText, before);
    EXPECT_EQ(host.resends, 0);  // switch resends are not counted
    // The diagnostic polls start even after the switch reading was given up.
    sched.advance(1600);
    EXPECT_FALSE(Sent("AS").empty());
}

TEST_F(UserPanel, AChannelsPowerLevelScalesTheTunedPower) {
    // Traced values: level 128 takes 200 to 100, level 255 keeps 200, and level 0 gives 0.
    EXPECT_EQ(ScaleChannelPower(200, 128), 100);
    EXPECT_EQ(ScaleChannelPower(200, 255), 200);
    EXPECT_EQ(ScaleChannelPower(255, 0), 0);
    // Index 2 is the channel the switches select, so only its level changes the tuned power.
    modemRecord.powerAdjust[2] = 128;
    modem.loadRecord(ctx.state, modemRecord, kModemStamp);
    Open();
    ASSERT_TRUE(RunToIdleAfterT1());
    const TuneRecord& t = dlg.tuneRecord();
    // The expected power is the interpolated tune value for the record's transmit frequency,
    // scaled by the channel's level of 128.
    const std::int16_t tuned = InterpolateTuneValue(ctx.state, t.txFrequency, modemRecord.radioType,
                                                    modemRecord.radioRange, true, t.powerAdj);
    EXPECT_EQ(t.powerValue, ScaleChannelPower(tuned, 128));
}

TEST_F(UserPanel, RedirectionAsksAndSendsTheChannelOrOff) {
    Open();
    ASSERT_TRUE(RunToIdleAfterT1());
    sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 3000);
    dlg.ChannelOverrideSelected(3);
    EXPECT_EQ(dlg.tuneRecord().txFrequency, 452000000);
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 1000));
    // Once the operator answers OK, the redirection is sent at once with a two-digit channel
    // number: "CHANNEL03".
    dialogs.expectBox("Do you want to Re-Direct Channel 8 to Channel 3?", MsgAnswer::OK);
    dlg.ChannelChangeButton();
    EXPECT_EQ(Sent("CHANNEL"), std::vector<std::string>{"CHANNEL03"});
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 1000));
    dlg.ChannelOverrideSelected(0);
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 1000));
    // Cancel sends nothing, so the count stays at 1 until the OK that follows.
    dialogs.expectBox("Do you want to Disable the Re-Directing of Channel 8?", MsgAnswer::Cancel);
    dlg.ChannelChangeButton();
    EXPECT_EQ(Sent("CHANNEL").size(), 1u);
    dialogs.expectBox("Do you want to Disable the Re-Directing of Channel 8?", MsgAnswer::OK);
    dlg.ChannelChangeButton();
    EXPECT_EQ(Sent("CHANNEL").back(), "CHANNEL00");
    EXPECT_EQ(modem.channelCommands, (std::vector<int>{3}));  // the second still on its way
}

// The box runs its own event loop: a window closed meanwhile sends no redirection to the radio.
TEST_F(UserPanel, RedirectionConfirmedAfterTheWindowClosedUnderTheBoxIsNotSent) {
    Open();
    ASSERT_TRUE(RunToIdleAfterT1());
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 1000));
    dlg.ChannelOverrideSelected(3);
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 1000));
    BoxWithEvents boxes;
    // The window is unloaded while the box is still up, in the box's own event loop.
    boxes.whileShown = [&] { dlg.Unload(); };
    boxes.expectBox("Do you want to Re-Direct Channel 8 to Channel 3?", MsgAnswer::OK);
    // Boxes are routed through the event-running box only for this press; the fixture's recorder
    // is restored right after it.
    ctx.state.dialogs = &boxes;
    dlg.ChannelChangeButton();
    ctx.state.dialogs = &dialogs;
    EXPECT_FALSE(dlg.loaded());
    EXPECT_TRUE(Sent("CHANNEL").empty());
    // The 2000 ms of virtual time show that nothing reaches the modem later either.
    sched.advance(2000);
    EXPECT_TRUE(modem.channelCommands.empty());
}

TEST_F(UserPanel, RedirectionAskedDuringADiagnosticReplyIsSentAfterIt) {
    Open();
    ASSERT_TRUE(RunToIdleAfterT1());
    // The press falls while a diagnostic poll awaits its reply.
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::AwaitingDiagnostics; }, 3000));
    dialogs.expectBox("Re-Direct", MsgAnswer::OK);
    dlg.ChannelOverrideSelected(4);  // deferred too
    dlg.ChannelChangeButton();
    // The redirection is held and goes out once the diagnostic reply is in: "CHANNEL04" within
    // 3000 ms.
    EXPECT_TRUE(dlg.redirectSendPending());
    EXPECT_TRUE(Sent("CHANNEL").empty());
    ASSERT_TRUE(sched.advanceUntil([&] { return Sent("CHANNEL").size() == 1; }, 3000));
    EXPECT_EQ(Sent("CHANNEL")[0], "CHANNEL04");
}

TEST_F(UserPanel, AnUnansweredClearIsResentThreeTimesCountedThenGivenUp) {
    Open();
    ASSERT_TRUE(RunToIdleAfterT1());
    modem.addFault({ModemFault::Silence, ModemStep::Clear, 0, -1});
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 3000));
    dlg.ClearButton();
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 5000));
    const auto times = SentTimes("AR");
    ASSERT_EQ(times.size(), 4u);
    // Four copies of "AR", 500 ms apart, span 1500 ms. Unlike the switch request, each of the
    // three resends is counted.
    EXPECT_EQ(times[3] - times[0], 1500);
    EXPECT_EQ(host.resends, 3);
}

TEST_F(UserPanel, CloseDuringAClearSendsT0OnceItIsGivenUpAndAMissingAnswerIsReported) {
    Open();
    ASSERT_TRUE(RunToIdleAfterT1());
    modem.addFault({ModemFault::Silence, ModemStep::Clear, 0, -1});
    modem.addFault({ModemFault::Silence, ModemStep::EndTest, 0, -1});
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 3000));
    dlg.ClearButton();
    // Close during the clear waits: "T0" goes only after the clear is given up.
    dlg.CloseButton();
    EXPECT_TRUE(Sent("T0").empty());
    dialogs.expectBox("Unit Not Responding to End Test!");
    ASSERT_TRUE(sched.advanceUntil([&] { return !dlg.loaded(); }, 10000));
    const auto t0 = SentTimes("T0");
    ASSERT_EQ(t0.size(), 4u);
    EXPECT_GT(t0[0], SentTimes("AR").back());
    // Six resends are counted: three for "AR" and three for "T0", each of which is sent four
    // times.
    EXPECT_EQ(host.resends, 6);
    EXPECT_EQ(LastRadioCommand(), "T0");
}

TEST_F(UserPanel, AKeyedTuneRecordLeftUnansweredEndsTheTestAndTells) {
    Open();
    ASSERT_TRUE(RunToIdleAfterT1());
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 3000));
    // A count of -1 leaves the keyed record unanswered at every try.
    modem.addFault({ModemFault::Silence, ModemStep::Tune, 0, -1});
    dialogs.expectBox(kTxOffText);
    dlg.KeyDown({KeyCode::F5});
    const std::int64_t keyedAt = SentTimes("T1").back();
    ASSERT_TRUE(sched.advanceUntil([&] { return !dialogs.boxes.empty(); }, 3000));
    EXPECT_EQ(LastRadioCommand(), "T0");
    // "T0" at the give-up, and once more: its first acknowledgement may be the record's, late.
    EXPECT_EQ(SentTimes("T0").front() - keyedAt, 500);
    EXPECT_EQ(SentTimes("T0").back() - keyedAt, 1000);
    EXPECT_EQ(view.xcvr, "Rx'ing");
    // After giving up on the keyed record, the panel shows itself receiving and clears the
    // transmit selection.
    EXPECT_FALSE(dlg.transmitSelected());
}

// Keyed, the adapter pulled: F6 and the Clear button send nothing into the closed port (its
// own exchanges included); one message says what the loss means for the radio.
TEST_F(UserPanel, ALostPortWhileKeyedSendsNothingAndTellsOnce) {
    OpenKeyed();
    const std::size_t written = hostWrites().size();
    // The boxes are expected in order: the port's loss first, then the message about what the loss
    // means for a keyed radio.
    dialogs.expectBox("Lost Com Port 1");
    dialogs.expectBox(PortClosedText(1, true));
    cable.a().unplug();
    dlg.KeyDown({KeyCode::F6});
    dlg.ClearButton();
    sched.advance(5000);
    // Neither F6 nor the clear, nor any resend or poll within 5000 ms, writes into the unplugged
    // port.
    EXPECT_EQ(hostWrites().size(), written);
    EXPECT_EQ(dialogs.boxes.size(), 2u);
}

// Keyed, the adapter pulled while Close's "T0" awaits its acknowledgement: the unit is not
// blamed, the window stays and the unkey stays owed; it goes first once the port is open again,
// and Close then ends the test.
TEST_F(UserPanel, APortLostDuringTheEndTestIsToldAsSuchAndTheUnkeyStaysOwed) {
    OpenKeyed();
    // The first "T0" goes unanswered, so the end test is still waiting when the cable is pulled
    // 100 ms later.
    modem.addFault({ModemFault::Silence, ModemStep::EndTest, 0, 1});
    dlg.CloseButton();
    ASSERT_EQ(Sent("T0").size(), 1u);
    sched.advance(100);
    dialogs.expectBox("Lost Com Port 1");
    dialogs.expectBox(EndTestPortLostText(1, true));
    cable.a().unplug();
    const std::size_t written = hostWrites().size();
    sched.advance(5000);
    EXPECT_EQ(dialogs.boxes.size(), 2u);
    // The window stays loaded and nothing more is written, while the unkey is still owed.
    EXPECT_TRUE(dlg.loaded());
    EXPECT_EQ(hostWrites().size(), written);

    cable.a().plugIn();
    // Registering again reopens the port, and the owed "T0" is the first thing sent.
    ASSERT_TRUE(port->RegisterForSRecord(&dlg, false));
    dialogs.expectBox(kTxOffLaterText);
    ASSERT_TRUE(sched.advanceUntil([&] { return dialogs.boxes.size() == 3; }, 5000));
    EXPECT_EQ(Sent("T0").size(), 2u);
    EXPECT_TRUE(dlg.loaded());
    dlg.CloseButton();
    ASSERT_TRUE(sched.advanceUntil([&] { return !dlg.loaded(); }, 3000));
    // The next Close sends its own "T0" and then unloads the window without a further box.
    EXPECT_EQ(Sent("T0").size(), 3u);
    EXPECT_EQ(dialogs.boxes.size(), 3u);
}

// Keyed, the adapter pulled: the close box and Swap Comm Ports cannot send the unkey and say so.
TEST_F(UserPanel, LeavingALostPortWhileKeyedSaysTheUnkeyCouldNotBeSent) {
    for (const bool swap : {false, true}) {
        SCOPED_TRACE(swap ? "swap" : "close box");
        // The first pass leaves the cable unplugged, so the swap pass plugs it in and reopens the
        // port before keying.
        if (swap) {
            cable.a().plugIn();
            ASSERT_TRUE(port->OpenCommPort(false));
        }
        OpenKeyed();
        const std::size_t written = hostWrites().size();
        dialogs.expectBox("Lost Com Port 1");
        dialogs.expectBox(PortClosedText(1, true));  // told at the loss
        dialogs.expectBox(PortClosedAtCloseText(1, true));
        cable.a().unplug();
        sched.advance(100);
        // Both the swap and the close box are meant to send the unkey, and each must report
        // instead that it could not go.
        if (swap) dlg.PortsSwapping();
        else dlg.Unload();
        ASSERT_EQ(dialogs.boxes.size(), 3u);
        EXPECT_EQ(dialogs.boxes.back().text, PortClosedAtCloseText(1, true));
        EXPECT_EQ(hostWrites().size(), written);
        // The window is unloaded and the boxes cleared so that the next pass starts fresh.
        dlg.Unload();
        dialogs.boxes.clear();
    }
}

TEST_F(UserPanel, TheCloseBoxWhileTransmittingSendsT0) {
    Open();
    ASSERT_TRUE(RunToIdleAfterT1());
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 3000));
    dlg.KeyDown({KeyCode::F5});
    EXPECT_TRUE(IsSet(dlg.tuneRecord().txSelected));
    // Unloading while keyed sends "T0" as the last radio command.
    dlg.Unload();
    EXPECT_EQ(LastRadioCommand(), "T0");
}

TEST_F(UserPanel, F7TogglesThePollsOnlyInEngineeringMode) {
    Open();
    ASSERT_TRUE(RunToIdleAfterT1());
    // Outside engineering mode F7 is not handled: KeyDown returns false and the polls stay on.
    EXPECT_FALSE(dlg.KeyDown({KeyCode::F7}));
    EXPECT_TRUE(dlg.diagnosticsEnabled());
    ctx.state.engineerMode = true;
    dlg.KeyDown({KeyCode::F7});
    EXPECT_FALSE(dlg.diagnosticsEnabled());
    sched.advance(500);
    const std::size_t polls = Sent("AS").size();
    // With the polls off, no "AS" goes for 4000 ms. Turned on again, one goes within 1600 ms.
    sched.advance(4000);
    EXPECT_EQ(Sent("AS").size(), polls);
    dlg.KeyDown({KeyCode::F7});
    sched.advance(1600);
    EXPECT_GT(Sent("AS").size(), polls);
}

}  // namespace
}  // namespace k45::test
