/*
 * Runs the user test panel's exchanges with the modem. Once parameters are ready it asks for the
 * switch setting, then sends the tune record for the channel under test. It can also send a
 * channel 8 redirect or a diagnostics clear. Each send goes through AskSend into an exchange that
 * sets an awaiting state. OwnsState names the states this class answers, and TakeOwnReply and
 * OwnTimeout act on replies and timeouts in those states. The tuned power is scaled by the
 * channel's power adjust before the record goes out.
 */
#include "production/user_test.h"

#include "base/utilities.h"
#include "model/app_state.h"
#include "params/tune_record.h"
#include "platform/dialogs.h"
#include "platform/scheduler.h"
#include "programming/dialogue_support.h"
#include "programming/radio_off.h"
#include "radio/synthesizer.h"
#include "serial/messages.h"
#include "serial/modem_commands.h"

namespace k45 {

// Scales by channelPowerLevel/255 and rounds with RoundHalfEven: tuned power 200 at level 128
// gives 100.39, so 100; level 255 keeps the power as it is.
std::int16_t ScaleChannelPower(std::int16_t tunedPower, std::int16_t channelPowerLevel) {
    return static_cast<std::int16_t>(RoundHalfEven(tunedPower / 255.0 * channelPowerLevel));
}

UserTestDialogue::UserTestDialogue(PanelLinks links, UserTestView& view) : TestPanelDialogue(links, view), userView_(view) {}

void UserTestDialogue::Load() {
    // A second load does nothing, so these defaults are set on the first load only.
    if (load_.loaded()) return;
    TestPanelDialogue::Load();
    txTime_ = 6;
    transmitMode_ = TransmitMode::Tone;
    diagnosticsEnabled_ = true;
    diagGroup_ = DiagGroup::Current;
    channelOverrideIndex_ = 0;
    exchange_.ClearResends();
}

int UserTestDialogue::ChannelUnderTest() const {
    const int c = channelOverrideIndex_ - 1;
    // Override index 3 gives channel 2, counted from zero; index 0, Disabled, gives -1 and falls
    // back to the switch setting.
    return c < 0 ? switchSetting_ : c;
}

void UserTestDialogue::TakeParameters() {
    const ModemParameters& p = links_.records.currentParameters;
    // A redirect the modem reports outside 1..8 is shown but selects no channel.
    const int redirect = p.channelOverride;
    channelOverrideIndex_ = redirect >= 0 && redirect <= 8 ? redirect : 0;
    userView_.SelectChannelOverride(channelOverrideIndex_);
    userView_.SetChannelWarning(redirect != 0
                                    ? "Note: Channel 8 is redirected to Channel " + std::to_string(redirect) + "."
                                    : "Note: Channel 8 is Not redirected to any Channel.");
    const int channel = ChannelUnderTest();
    // Outside 0..7 the record keeps its previous frequencies, which are still shown and built into
    // the record.
    if (channel >= 0 && channel <= 7) {
        tuneRecord_.txFrequency = p.channels[static_cast<std::size_t>(channel)].txFrequency;
        tuneRecord_.rxFrequency = p.channels[static_cast<std::size_t>(channel)].rxFrequency;
    }
    view_.SetFrequencyTexts(FormatHz(tuneRecord_.txFrequency), FormatHz(tuneRecord_.rxFrequency));
    BuildTuneRecord(links_.records, tuneRecord_, p);
}

void UserTestDialogue::ActivateReady() {
    if (dialogState_ == TestPanelState::ParametersReady) SendSwitchRequest();
}

void UserTestDialogue::SendSwitchRequest() {
    // Set to Idle first, so a second activation before the exchange opens finds no ParametersReady
    // and sends nothing.
    dialogState_ = TestPanelState::Idle;
    // Nothing later sends the switch reading that sets the radio up after the read: it is not
    // dropped for a window that is no longer active (it waited behind the owed unkey).
    AskSend(
        PanelSend::SwitchReading,
        [this](RadioExchange::Line& line) {
            OpenExchange(line, CommandLine("CSWITCH"), TestPanelState::AwaitingSwitchSetting);
        },
        true);
}

void UserTestDialogue::SendChannelTuneRecord() {
    AskSend(PanelSend::ChannelRecord, [this](RadioExchange::Line& line) { SendChannelTuneRecordNow(line); });
}

void UserTestDialogue::SendChannelTuneRecordNow(RadioExchange::Line& line) {
    const ModemParameters& p = links_.records.currentParameters;
    TuneRecord& t = tuneRecord_;
    const int channel = ChannelUnderTest();
    // A channel outside 0..7 keeps the record's frequencies and skips the power scaling.
    const bool valid = channel >= 0 && channel <= 7;
    if (valid) {
        t.txFrequency = p.channels[static_cast<std::size_t>(channel)].txFrequency;
        t.rxFrequency = p.channels[static_cast<std::size_t>(channel)].rxFrequency;
    }
    view_.SetFrequencyTexts(FormatHz(t.txFrequency), FormatHz(t.rxFrequency));
    InterpolateCurrentValues(p.radioType, p.radioRange);
    // Runs after InterpolateCurrentValues, on whatever power value the record holds at that point.
    if (valid) t.powerValue = ScaleChannelPower(t.powerValue, p.powerAdjust[static_cast<std::size_t>(channel)]);
    SetDirection();
    SelectCnFcAdjust(links_.records, t, nullptr, false, true, false, 0);
    SendTuneAwaiting(line, TestPanelState::AwaitingChannelTuneAck);
    // Transmit mode starts right after the send, without waiting for its acknowledgement.
    StartTxMode();
}

void UserTestDialogue::ChannelOverrideSelected(int index) {
    // Indexes outside 0..8 fall back to 0, Disabled; the record is then sent again for the new
    // channel.
    channelOverrideIndex_ = index < 0 || index > 8 ? 0 : index;
    SendChannelTuneRecord();
}

void UserTestDialogue::ChannelChangeButton() {
    // Taken now, so the redirect sends the choice shown in the question; 0 means disable.
    redirectChannel_ = static_cast<std::int16_t>(channelOverrideIndex_);
    const std::string question =
        redirectChannel_ != 0
            ? "Do you want to Re-Direct Channel 8 to Channel " + std::to_string(redirectChannel_) + "?"
            : "Do you want to Disable the Re-Directing of Channel 8?";
    // Without a dialogs service no question is asked and nothing is sent.
    if (!links_.services.dialogs) return;
    // The token is taken before the modal box opens; if the load changes while the box is open,
    // Still fails and no redirect goes out.
    const LoadToken::Value token = load_.Take();
    const MsgAnswer a = links_.services.dialogs->messageBox(question, "", MsgButtons::OKCancel, MsgIcon::None);
    if (a == MsgAnswer::OK && load_.Still(token)) SendChannelRedirect();
}

void UserTestDialogue::SendChannelRedirect() {
    // Its resends are counted in the status bar.
    AskSend(
        PanelSend::Redirect,
        [this](RadioExchange::Line& line) {
            OpenExchange(line, CommandAndByteLine("CHANNEL", redirectChannel_), TestPanelState::AwaitingRedirectAck);
        },
        false, true);
}

void UserTestDialogue::SendClearDiagnostics() {
    AskSend(
        PanelSend::ClearDiagnostics,
        [this](RadioExchange::Line& line) { OpenExchange(line, CommandLine("AR"), TestPanelState::AwaitingClearAck); },
        false, true);
}

bool UserTestDialogue::OwnsState(TestPanelState state) const {
    switch (state) {
    case TestPanelState::AwaitingSwitchSetting:
    case TestPanelState::AwaitingChannelTuneAck:
    case TestPanelState::AwaitingRedirectAck:
    case TestPanelState::AwaitingClearAck:
    case TestPanelState::AwaitingResentEndTestAck: return true;
    default: return false;
    }
}

void UserTestDialogue::TakeOwnReply(const RadioReply& reply) {
    // Only acknowledgements act, in every state; other reply kinds are ignored.
    if (reply.kind != RadioReply::Kind::Acknowledged) return;
    switch (dialogState_) {
    case TestPanelState::AwaitingSwitchSetting:
        // The setting travels as the record's one data byte; a bare acknowledgement has none.
        if (reply.record->dataCount < 1) return;
        switchSetting_ = reply.record->data[0];
        userView_.SetSwitchSetting(kSwitchSettingText + std::to_string(switchSetting_ + 1) + ".");
        exchange_.Stop();
        // The channel's record goes first of what waits.
        SendChannelTuneRecord();
        CompleteExchange();
        break;
    case TestPanelState::AwaitingChannelTuneAck:
    case TestPanelState::AwaitingRedirectAck:
    case TestPanelState::AwaitingClearAck:
        exchange_.Stop();
        CompleteExchange();
        if (reply.offAfterWarning) Tell(kTxOffLaterText);
        break;
    case TestPanelState::AwaitingResentEndTestAck: EndTestAnswered(reply.offAfterWarning); break;
    default: break;
    }
}

void UserTestDialogue::OwnTimeout() {
    switch (dialogState_) {
    case TestPanelState::AwaitingSwitchSetting:
        // Resent while the exchange allows it; otherwise the exchange ends without a setting, and
        // no tune record follows.
        if (!exchange_.Resend()) CompleteExchange();
        break;
    case TestPanelState::AwaitingChannelTuneAck: TuneTimedOut(); break;
    case TestPanelState::AwaitingRedirectAck:
    case TestPanelState::AwaitingClearAck:
        // Not resent while transmitting.
        if (transmitSelected_ || !exchange_.Resend()) CompleteExchange();
        break;
    case TestPanelState::AwaitingResentEndTestAck:
        if (!exchange_.Resend()) EndTestUnanswered();
        break;
    default: break;
    }
}

bool UserTestDialogue::KeyDown(KeyStroke key) {
    // Only plain keys are handled. F7 toggles diagnostics in engineer mode only, and is reported
    // unhandled either way.
    if (!key.plain()) return false;
    if (key.code == KeyCode::F7) {
        if (links_.modes.engineerMode) diagnosticsEnabled_ = !diagnosticsEnabled_;
        return false;
    }
    return TestPanelDialogue::KeyDown(key);
}

}  // namespace k45
