#include "production/test_panel.h"

#include "base/converters.h"
#include "model/app_state.h"
#include "platform/dialogs.h"
#include "platform/scheduler.h"
#include "programming/dialogue_support.h"
#include "programming/radio_off.h"
#include "radio/synthesizer.h"
#include "serial/class_comm.h"
#include "serial/modem_commands.h"

namespace k45 {

TestPanelDialogue::TestPanelDialogue(PanelLinks links, TestPanelView& view)
    : links_(links),
      view_(view),
      exchange_(links.services.scheduler, kResponseMs, load_,
                {.port = [this] { return links_.port(); },
                 .active = [this] { return Active(); },
                 .timedOut = [this] { TimerResponseTick(); },
                 .unkeyLine = [] { return CommandLine("T0"); },
                 .unkeyAcknowledged = [this] { UnkeyAcknowledged(); },
                 // A Close that waited goes on; the sends that waited stay behind the unkey.
                 .unkeyGivenUp = [this] { return dialogState_ == TestPanelState::Idle && EndWaitingTest(); },
                 // The diagnostics poll sends an owed unkey again.
                 .retriesUnkey = [this] { return timerDiagnostics_ && timerDiagnostics_->enabled(); },
                 .countResend = [this] { links_.host.CountResend(); },
                 .tell = [this](const std::string& text) { Tell(text); }}),
      timerDiagnostics_(
          MakeDialogueTimer(links.services.scheduler, kDiagnosticsMs, [this] { TimerDiagnosticsTick(); })),
      timerTxDisplay_(MakeDialogueTimer(links.services.scheduler, kTxDisplayMs, [this] { TimerTxDisplayTick(); })) {}

TestPanelDialogue::~TestPanelDialogue() {
    exchange_.Stop();
    for (Timer* t : {timerDiagnostics_.get(), timerTxDisplay_.get()}) t->setEnabled(false);
    if (links_.port()) links_.port()->DeRegisterForAll(this);
}

void TestPanelDialogue::Load() {
    if (load_.loaded()) return;
    load_.Begin();
    exchange_.Begin();
    parametersRequested_ = false;
    parametersTaken_ = false;
    transmitSelected_ = false;
    endTestSent_ = false;
    tuneExchange_ = false;
    if (links_.port()) links_.port()->RegisterForSRecord(this, false);
    dialogState_ = TestPanelState::AwaitingParameters;
    timerTxDisplay_->setEnabled(false);
    timerDiagnostics_->setInterval(kDiagnosticsMs);
    timerDiagnostics_->setEnabled(true);
}

void TestPanelDialogue::Unload() {
    if (!load_.loaded()) return;
    // A radio left in a test by any other way out than the end test is sent "T0" anyway (or
    // the operator hears that it could not be).
    const LoadToken::Value token = load_.Take();
    if (!endTestSent_) exchange_.Leave(true);
    if (!load_.Still(token)) return;
    load_.End();
    exchange_.End();
    exchange_.Stop();
    for (Timer* t : {timerDiagnostics_.get(), timerTxDisplay_.get()}) t->setEnabled(false);
    if (links_.port()) links_.port()->DeRegisterForAll(this);
}

void TestPanelDialogue::PortsSwapping() {
    if (!load_.loaded()) return;
    const bool closing = SendWaits(PanelSend::EndTest) || endTestSent_;
    // The end test sent already: only a radio that may still transmit hears its unkey again.
    const LoadToken::Value token = load_.Take();
    exchange_.Leave(!endTestSent_);
    if (!load_.Still(token)) return;
    // This port's parameters are read again before anything acts on them.
    parametersTaken_ = false;
    timerTxDisplay_->setEnabled(false);
    transmitSelected_ = false;
    view_.SetXcvrStatus(kRxingText);
    // The exchange left with the radio; nothing meant for it goes to the radio the port leads
    // to next.
    if (!ReadingParameters()) dialogState_ = TestPanelState::Idle;
    tuneExchange_ = false;
    ForgetSends();
    // The operator's Close was under way: its "T0" has gone out.
    if (closing) links_.host.CloseWindow();
}

void TestPanelDialogue::Activate() {
    if (!load_.loaded()) return;
    if (PortChanged(links_.port(), lastPortNumber_)) parametersRequested_ = false;
    if (parametersRequested_) ActivateReady();
    else ReadCurrentParameters();
}

void TestPanelDialogue::ActivateReady() {
    if (dialogState_ == TestPanelState::ParametersReady) dialogState_ = TestPanelState::Idle;
    SendTuneSetup();
}

void TestPanelDialogue::ReadCurrentParameters() {
    if (!load_.loaded()) return;
    // The parameters' arrival sets the radio up anew: nothing asked before waits for it. A
    // Close that waited closes the window now.
    const bool closing = SendWaits(PanelSend::EndTest);
    ForgetSends();
    if (closing) {
        links_.host.CloseWindow();
        return;
    }
    links_.windows().ReadCurrentParameters(*this);
    dialogState_ = TestPanelState::AwaitingParameters;
    parametersRequested_ = true;
    parametersTaken_ = false;
}

void TestPanelDialogue::UpdateParms(bool parmsWereFound) {
    if (!load_.loaded()) return;
    if (parmsWereFound && dialogState_ == TestPanelState::AwaitingParameters) {
        TakeParameters();
        parametersTaken_ = true;
        dialogState_ = TestPanelState::ParametersReady;
        if (Active()) Activate();
    } else {
        CompleteExchange();
    }
}

void TestPanelDialogue::CompleteExchange() {
    dialogState_ = TestPanelState::Idle;
    tuneExchange_ = false;
    // A Close that waited on a port since lost: nothing can reach the modem, the window closes.
    const bool closing = !exchange_.lineUp() && SendWaits(PanelSend::EndTest);
    if (closing) exchange_.Drop(static_cast<int>(PanelSend::EndTest));
    exchange_.Done();
    if (closing) EndTest();
}

void TestPanelDialogue::ForgetSends() {
    exchange_.DropWaiting();
    exchange_.Done();
}

bool TestPanelDialogue::EndWaitingTest() {
    if (!SendWaits(PanelSend::EndTest)) return false;
    exchange_.Drop(static_cast<int>(PanelSend::EndTest));
    EndTest();
    return true;
}

void TestPanelDialogue::EndTest() {
    if (!load_.loaded()) return;
    // The radio leaves its test: nothing keys it any more.
    exchange_.CancelKeying();
    if (ReadingParameters()) {
        links_.host.CloseWindow();
    } else if (dialogState_ == TestPanelState::Idle && !exchange_.LineBack()) {
        // Nothing can reach the modem and the window closes: the operator hears what that
        // leaves of the radio.
        const LoadToken::Value token = load_.Take();
        exchange_.TellClosedAtClose();
        if (!load_.Still(token)) return;
        exchange_.Drop(static_cast<int>(PanelSend::EndTest));
        links_.host.CloseWindow();
    } else if (dialogState_ == TestPanelState::Idle && !exchange_.busy() && !exchange_.unkeyUnderWay()) {
        // Its "T0" unkeys the radio itself: it goes at once, an unkey owed or not.
        exchange_.Ask({.kind = static_cast<int>(PanelSend::EndTest),
                       .start = [this](RadioExchange::Line& line) { SendEndTest(line); },
                       .supersedes = true,
                       .tallied = true});
    } else {
        // Behind the open exchange, or behind the unkey's own "T0".
        exchange_.Ask({.kind = static_cast<int>(PanelSend::EndTest),
                       .start = [this](RadioExchange::Line& line) { SendEndTest(line); },
                       .tallied = true,
                       .operatorAction = true,
                       .evenInactive = true});
    }
}

void TestPanelDialogue::SendEndTest(RadioExchange::Line& line) {
    if (OpenExchange(line, CommandLine("T0"), EndTestAckState(), RadioExchange::Keying::Unkeys)) endTestSent_ = true;
}

void TestPanelDialogue::SetTransmit(bool on) {
    // Receive: no keying command that was due goes after it.
    if (!on) exchange_.CancelKeying();
    if (!exchange_.LineBack()) {
        exchange_.TellPortClosed();
        return;
    }
    transmitSelected_ = on;
    view_.SetXcvrStatus(on ? kTxingText : kRxingText);
    SendTuneSetup();
}

void TestPanelDialogue::StartTxMode() {
    if (!transmitSelected_) return;
    const auto plan = PlanTxMode(transmitMode_, txTime_, txTimeMaximum_);
    if (!plan) return;
    exchange_.DelayKeying(plan->Lines());
    timerTxDisplay_->setEnabled(false);
    timerTxDisplay_->setInterval(plan->displayMs);
    timerTxDisplay_->setEnabled(true);
    transmitSelected_ = false;
}

void TestPanelDialogue::TimerTxDisplayTick() {
    timerTxDisplay_->setEnabled(false);
    transmitSelected_ = false;
    view_.SetXcvrStatus(kRxingText);
}

void TestPanelDialogue::TimerDiagnosticsTick() {
    if (!load_.loaded()) return;
    if (dialogState_ != TestPanelState::Idle || !Active()) return;
    // Quiet with the port closed; the owed unkey goes first, whether or not the diagnostics
    // are polled.
    if (!exchange_.PollReady()) return;
    if (!PollEnabled() || transmitSelected_) return;
    // The poll cuts off nothing: it goes only from Idle.
    exchange_.Ask({.start =
                       [this](RadioExchange::Line& line) {
                           if (OpenExchange(line, CommandLine("AS"), TestPanelState::AwaitingDiagnostics))
                               tuneExchange_ = false;
                       },
                   .supersedes = true});
}

void TestPanelDialogue::TimerResponseTick() {
    // Taken at the first tick after the window is active again, unless the command unkeys the
    // radio: its give-up sends the owed unkey.
    if (!load_.loaded() || (!Active() && !exchange_.unkeyAwaited())) return;
    exchange_.Stop();
    if (OwnsState(dialogState_)) {
        OwnTimeout();
        return;
    }
    switch (dialogState_) {
    case TestPanelState::AwaitingDiagnostics:
    case TestPanelState::AwaitingDiagnosticsEnd: CompleteExchange(); break;
    case TestPanelState::AwaitingAck:
        if (tuneExchange_) TuneTimedOut();
        else CompleteExchange();
        break;
    case TestPanelState::AwaitingEndTestAck: EndTestUnanswered(); break;
    default: break;
    }
}

void TestPanelDialogue::RxSRecordData(std::int16_t rxSRecordIndex, const ReplyPart& part) {
    if (!load_.loaded()) return;
    // Only the reply to the panel's own command: a late or crossed reply, the owed unkey's, or
    // another window's passes by.
    const std::optional<RadioReply> reply = exchange_.OwnReply(rxSRecordIndex, part);
    if (!reply) return;
    if (OwnsState(dialogState_)) {
        TakeOwnReply(*reply);
        return;
    }
    using Kind = RadioReply::Kind;
    switch (dialogState_) {
    case TestPanelState::AwaitingDiagnostics:
        if (reply->kind != Kind::Data || !reply->blockComplete) break;
        exchange_.Await();
        dialogState_ = TestPanelState::AwaitingDiagnosticsEnd;
        ParseDiagnosticBlock(diagnostics_, reply->block);
        DisplayDiagnostics();
        break;
    case TestPanelState::AwaitingDiagnosticsEnd:
        if (reply->kind == Kind::End) {
            exchange_.Await();
            dialogState_ = TestPanelState::AwaitingAck;
        } else if (reply->kind == Kind::Acknowledged) {
            // A reply closed without an end record ends the exchange all the same.
            exchange_.Stop();
            CompleteExchange();
        }
        break;
    case TestPanelState::AwaitingAck:
        if (reply->kind != Kind::Acknowledged) break;
        exchange_.Stop();
        CompleteExchange();
        if (reply->offAfterWarning) Tell(kTxOffLaterText);
        break;
    case TestPanelState::AwaitingEndTestAck:
        if (reply->kind == Kind::Acknowledged) EndTestAnswered(reply->offAfterWarning);
        break;
    default: break;
    }
}

void TestPanelDialogue::TuneTimedOut() {
    if (exchange_.mayTransmit()) GiveUpTransmitting();
    else CompleteExchange();
}

void TestPanelDialogue::GiveUpTransmitting() {
    exchange_.Stop();
    timerTxDisplay_->setEnabled(false);
    transmitSelected_ = false;
    // A record sent from now on receives, unless the operator keys again.
    SetDirection();
    view_.SetXcvrStatus(kRxingText);
    dialogState_ = TestPanelState::Idle;
    tuneExchange_ = false;
    exchange_.GiveUpAndGoOn(false);
}

void TestPanelDialogue::UnkeyAcknowledged() {
    transmitSelected_ = false;
    SetDirection();
    view_.SetXcvrStatus(kRxingText);
    // The parameter read the operator asked for meanwhile goes on.
    if (dialogState_ == TestPanelState::Idle) CompleteExchange();
}

void TestPanelDialogue::AskSend(PanelSend kind, std::function<void(RadioExchange::Line&)> send, bool evenInactive,
                                bool tallied) {
    // The panel's own rule, not a gate: the parameters' arrival sets the radio up anew, so what is
    // asked while they are read is not kept for after.
    if (ReadingParameters()) return;
    // The exchange drops it for an inactive window and keeps it behind the owed unkey; a tune
    // record that unkeys a radio that may transmit goes whichever window is in front.
    const bool tune = kind == PanelSend::SetupRecord || kind == PanelSend::ChannelRecord;
    const bool unkeys = tune && !transmitSelected_ && exchange_.mayTransmit();
    AskForOperator({.kind = static_cast<int>(kind),
                    .start = std::move(send),
                    .tallied = tallied,
                    .evenInactive = evenInactive || unkeys});
}

void TestPanelDialogue::AskPost(PanelSend kind, std::function<void(RadioExchange::Line&)> post) {
    // Nothing waits for its answer: it goes beside an open exchange, but not before the unkey.
    AskForOperator({.kind = static_cast<int>(kind), .start = std::move(post), .evenInactive = true, .beside = true});
}

void TestPanelDialogue::AskForOperator(RadioExchange::Request request) {
    request.operatorAction = true;
    if (FollowsUnkey(exchange_, exchange_.Ask(std::move(request)))) WaitBehindUnkey();
}

void TestPanelDialogue::WaitBehindUnkey() {
    // What waits goes after the unkey as a receive record: only a key pressed again keys.
    exchange_.CancelKeying();
    transmitSelected_ = false;
    SetDirection();
    view_.SetXcvrStatus(kRxingText);
}

void TestPanelDialogue::Tell(const std::string& text) {
    if (links_.services.dialogs) links_.services.dialogs->messageBox(text, "", MsgButtons::OK, MsgIcon::Exclamation);
}

void TestPanelDialogue::EndTestAnswered(bool offAfterWarning) {
    exchange_.Stop();
    if (offAfterWarning) {
        const LoadToken::Value token = load_.Take();
        Tell(kTxOffLaterText);
        if (!load_.Still(token)) return;
    }
    links_.host.CloseWindow();
}

void TestPanelDialogue::EndTestUnanswered() {
    if (!LineUp()) {
        EndTestPortLost();
        return;
    }
    const TestPanelState state = dialogState_;
    const LoadToken::Value token = load_.Take();
    if (links_.services.dialogs) links_.services.dialogs->messageBox(kEndTestText, "", MsgButtons::OK, MsgIcon::None);
    // The acknowledgement may have closed the window while the box was open.
    if (load_.Still(token) && dialogState_ == state) links_.host.CloseWindow();
}

void TestPanelDialogue::EndTestPortLost() {
    exchange_.Stop();
    dialogState_ = TestPanelState::Idle;
    endTestSent_ = false;
    const LoadToken::Value token = load_.Take();
    exchange_.TellEndTestPortLost();
    // Nothing asked goes into the closed port (told once, just now).
    if (load_.Still(token)) ForgetSends();
}

void TestPanelDialogue::PortLost() {
    if (!load_.loaded()) return;
    if (endTestSent_ && dialogState_ == EndTestAckState()) EndTestPortLost();
    else exchange_.TellPortClosed();
}

void TestPanelDialogue::DisplayDiagnostics() {
    if (!ShowsDiagnostics()) return;
    view_.ShowDiagnostics(MakeDiagnosticsTexts(diagnostics_, diagGroup_, links_.files.locale));
}

void TestPanelDialogue::ClearDiagnosticsButton() {
    // Nothing awaits its answer: it goes at once, in any state, behind the owed unkey only.
    AskPost(PanelSend::ClearDiagnostics, [this](RadioExchange::Line& line) {
        if (!line.Post(CommandLine("AR"))) exchange_.TellPortClosed();
    });
}

void TestPanelDialogue::DiagnosticSelectChanged(int index) {
    diagGroup_ = index == 1 ? DiagGroup::Low : index == 2 ? DiagGroup::High : DiagGroup::Current;
    DisplayDiagnostics();
}

void TestPanelDialogue::TransmitModeChanged(TransmitMode mode) {
    transmitMode_ = mode;
    const bool timed = IsTimedTransmitMode(mode);
    view_.SetTxTimeLabel(timed ? std::to_string(txTime_) + " S" : "0 S", timed);
}

void TestPanelDialogue::TxTimeChanged(int seconds) {
    txTime_ = seconds;
    view_.SetTxTimeLabel(std::to_string(seconds) + " S", IsTimedTransmitMode(transmitMode_));
}

bool TestPanelDialogue::KeyDown(KeyStroke key) {
    if (!key.plain()) return false;
    switch (key.code) {
    case KeyCode::F5:
        SetTransmit(true);
        return true;
    case KeyCode::F6:
        SetTransmit(false);
        return true;
    case KeyCode::F9:
        ReadCurrentParameters();
        return true;
    default:
        return false;
    }
}

bool TestPanelDialogue::OpenExchange(RadioExchange::Line& line, const std::string& text, TestPanelState state,
                                     RadioExchange::Keying keying) {
    if (!line.Send(text, keying)) {
        // Nothing is written into a closed port (each write would show its own box).
        exchange_.TellPortClosed();
        return false;
    }
    dialogState_ = state;
    return true;
}

std::string TestPanelDialogue::TuneLine() const { return TuneRecordLine(links_.modes, links_.records, tuneRecord_); }

RadioExchange::Keying TestPanelDialogue::TuneKeying() const {
    return IsSet(tuneRecord_.txSelected) ? RadioExchange::Keying::Keys : RadioExchange::Keying::Unkeys;
}

void TestPanelDialogue::SendTuneAwaiting(RadioExchange::Line& line, TestPanelState state) {
    tuneExchange_ = OpenExchange(line, TuneLine(), state, TuneKeying());
}

void TestPanelDialogue::PostTune(RadioExchange::Line& line) {
    if (!line.Post(TuneLine(), TuneKeying())) exchange_.TellPortClosed();
}

void TestPanelDialogue::InterpolateCurrentValues(std::int32_t type, std::int32_t range) {
    TuneRecord& t = tuneRecord_;
    const SharedRecords& r = links_.records;
    t.frontEndValue = InterpolateTuneValue(r, t.rxFrequency, type, range, false, t.frontEndAdj);
    t.modValue = InterpolateTuneValue(r, t.txFrequency, type, range, true, t.modAdj);
    t.powerValue = InterpolateTuneValue(r, t.txFrequency, type, range, true, t.powerAdj);
}

void TestPanelDialogue::SetDirection() {
    TuneRecord& t = tuneRecord_;
    t.txSelected = ToFlag(transmitSelected_);
    if (transmitSelected_) {
        t.synthFrequency = t.txFrequency;
        t.txDeviationAdj =
            transmitMode_ == TransmitMode::NoModulation ? static_cast<std::int16_t>(0) : t.masterDeviation;
    } else {
        t.synthFrequency = t.rxFrequency;
        t.txDeviationAdj = t.masterDeviation;
    }
}

void TestPanelDialogue::TakeSynthesizer() {
    sa7026_ = IsSet(tuneRecord_.sa7026Synthesizer);
    view_.SetSynthesizer(sa7026_);
    if (!sa7026_ && adjustSelect_ == AdjustValue::CnFc) {
        adjustSelect_ = AdjustValue::RxGain;
        view_.SelectAdjust(adjustSelect_);
    }
    view_.SetCnFcEnabled(sa7026_);
}

void TestPanelDialogue::Sa7025Clicked() {
    sa7026_ = false;
    if (adjustSelect_ == AdjustValue::CnFc) {
        adjustSelect_ = AdjustValue::RxGain;
        view_.SelectAdjust(adjustSelect_);
    }
    view_.SetCnFcEnabled(false);
    SendTuneSetup();
}

void TestPanelDialogue::Sa7026Clicked() {
    sa7026_ = true;
    view_.SetCnFcEnabled(true);
    SendTuneSetup();
}

void TestPanelDialogue::DisplayTuneValues() {
    const TuneRecord& t = tuneRecord_;
    // The modem's own type and range are shown and kept; nothing is reselected by a handler.
    const auto [type, range] = view_.SelectRadio(t.radioType, t.radioRange);
    selectedType_ = type;
    selectedRange_ = range;
    std::int16_t cnFc = t.fcOverride;
    if (!sa7026_)
        cnFc = Sa7025GetCnValue(links_.records, transmitSelected_ ? t.txFrequency : t.rxFrequency, t.radioType,
                                t.radioRange, transmitSelected_);
    view_.ShowTuneValues({std::to_string(t.rxGainAdj), std::to_string(t.txDeviationAdj), std::to_string(t.frontEndValue),
                          std::to_string(t.modValue), std::to_string(t.powerValue), std::to_string(t.rssiCalAdj),
                          std::to_string(t.powerCalAdj), std::to_string(cnFc)});
}

std::string TestPanelDialogue::FormatHz(std::int32_t hz) const { return FormatMHz(hz, links_.files.locale); }

}  // namespace k45
