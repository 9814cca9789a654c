// The Tune Radio window's events and its modem dialogue: what goes to the radio for the
// procedure (tune records, polls and samples, "AR", "BALANCE", the end test, the power point),
// through the window's RadioExchange, and what each answer or time-out means in the dialogue's
// state. The exchange keeps what must wait; where the procedure stores a reading is in
// tune_procedure.cpp.
#include <algorithm>

#include "base/converters.h"
#include "params/tune_record.h"
#include "platform/dialogs.h"
#include "platform/scheduler.h"
#include "programming/dialogue_support.h"
#include "programming/radio_off.h"
#include "radio/synthesizer.h"
#include "radio/tune_math.h"
#include "serial/class_comm.h"
#include "serial/messages.h"
#include "serial/modem_commands.h"
#include "tuning/tune_dialogue.h"

namespace k45 {
namespace {

// From the first record of an exchange with the modem until the exchange completes.
bool AwaitsModem(TuneDialogState state) {
    switch (state) {
    case TuneDialogState::Idle:
    case TuneDialogState::WritingDefaults:
    case TuneDialogState::WritingResults:
    case TuneDialogState::AwaitingParameters:
    case TuneDialogState::ParametersReady: return false;
    default: return true;
    }
}

bool ValidPoint(int p) { return p >= 0 && p <= 2; }

int KindOf(TuneRequest r) { return static_cast<int>(r); }

}  // namespace

TuneDialogue::TuneDialogue(DialogueLinks links, TuneView& view)
    : links_(links),
      view_(view),
      exchange_(links_.scheduler(), kResponseMs, load_,
                {.port = [this] { return Primary(); },
                 .active = [this] { return Active(); },
                 .timedOut = [this] { TimerResponseTick(); },
                 .unkeyLine = [] { return CommandLine("T0"); },
                 .unkeyAcknowledged =
                     [this] {
                         BackToKeyStep();
                         CompleteExchange();
                     },
                 // A Close that waited behind the unkey goes on.
                 .unkeyGivenUp = [this] { return EndWaitingTest(); },
                 // The diagnostics poll sends an owed unkey again.
                 .retriesUnkey = [this] { return timerDiagnostics_ && timerDiagnostics_->enabled(); },
                 .countResend = {},
                 .tell = [this](const std::string& text) { Tell(text); }}),
      measure_(exchange_, {.unkeyedRecord =
                               [this] {
                                   transmitSelected_ = false;
                                   std::string line = PointRecordLine(w_.currentPoint);
                                   ShowAdjustValue();
                                   return line;
                               },
                           .taken =
                               [this](std::int16_t reading) {
                                   CompleteExchange();
                                   RecordPowerPoint(reading);
                               },
                           .gaveUp = [this] { GiveUp(true); }}) {
    timerDiagnostics_ = MakeDialogueTimer(links_.scheduler(), kDiagnosticsMs, [this] { TimerDiagnosticsTick(); });
    timerTxTimeout_ = MakeDialogueTimer(links_.scheduler(), 1500, [this] { TimerTxTimeoutTick(); });
}

TuneDialogue::~TuneDialogue() {
    if (load_.loaded() && Primary()) Primary()->DeRegisterForAll(this);
}

// ---- window events

void TuneDialogue::Load() {
    load_.Begin();
    endTestDone_ = false;
    // A new load starts unkeyed: the radio of an earlier load was left at its unload.
    transmitSelected_ = false;
    rssiReadCount_ = 0;
    exchange_.Begin();
    measure_.Stop();
    w_.currentPoint = 2;
    dialogState_ = TuneDialogState::Idle;
    w_.currentStep = TuneStep::Start;
    ShowTuneStep();
    w_.adjustIndex = AdjustValue::CnFc;
    w_.diagIndex = TuneDiag::None;
    if (Primary()) Primary()->RegisterForSRecord(this, false);
    view_.ShowSelection(SelectionFromParameters(links_.records.mainParameters, view_.Selection()));
    SelectRxOffset(settings_.rxOffsetListIndex);
    SelectTxOffset(settings_.txOffsetListIndex);
    w_.modBalanceTxTime = settings_.modBalanceTxTime;
    pollDiagnostics_ = true;
    replyCount_ = 0;
    timerDiagnostics_->setEnabled(true);
}

void TuneDialogue::Activate() {
    if (classComm* port = Primary()) {
        // A refused setting has shown its own box; the exchange goes on regardless.
        (void)port->OverrideHandshaking(TxMode::Programming, false, 0);
        (void)port->OverrideSettings({.baudRate = 9600});
    }
    // Start has just read the modem's parameters: the tests begin, and the adjust values go to
    // the DAC values editor.
    if (dialogState_ == TuneDialogState::ParametersReady && w_.currentStep == TuneStep::ReadingParameters) {
        dialogState_ = TuneDialogState::Idle;
        GoToFirstTest();
        links_.records.dacValues = DacValuesFromTuneRecord(w_.tuneRecord);
        links_.windows().OpenDacValuesEditor();
        exchange_.Done();
    }
}

void TuneDialogue::Unload() {
    if (!load_.loaded()) return;
    // Nothing may leave the radio keyed or in test mode without a word: the close box, shutdown
    // and every other close that did not end the test send "T0" once without waiting for it,
    // or tell that it could not be sent.
    if (!endTestDone_) exchange_.Leave(true);
    load_.End();
    const TuneSelection sel = view_.Selection();
    for (int i = 0; i < kTuneTestCount; ++i)
        settings_.testSelection[static_cast<std::size_t>(i)] = sel.ticked[static_cast<std::size_t>(i)] ? 1 : 0;
    if (Primary()) Primary()->DeRegisterForAll(this);
    settings_.modBalanceTxTime = sel.txTime;
    exchange_.End();
    measure_.Stop();
    for (Timer* t : {timerDiagnostics_.get(), timerTxTimeout_.get()}) t->setEnabled(false);
}

void TuneDialogue::PortsSwapping() {
    if (!load_.loaded()) return;
    const LoadToken::Value token = load_.Take();
    exchange_.Leave(true);
    if (!load_.Still(token)) return;
    // Nothing of the radio left behind goes on: no "BALANCE" keys the radio behind the port
    // next, the step shows receive, and an exchange under way ends (its reply cannot come).
    timerTxTimeout_->setEnabled(false);
    measure_.Stop();
    BackToKeyStep();
    if (AwaitsModem(dialogState_)) {
        exchange_.Drop(KindOf(TuneRequest::TunePoint));
        CompleteExchange();
    }
}

void TuneDialogue::SelectRxOffset(int index) {
    if (index < 0 || index >= kOffsetEntryCount) {
        settings_.rxOffsetListIndex = -1;
        return;
    }
    settings_.rxOffsetListIndex = static_cast<std::int16_t>(index);
    w_.rxOffsetHz = OffsetEntryHz(index);
}

void TuneDialogue::SelectTxOffset(int index) {
    if (index < 0 || index >= kOffsetEntryCount) {
        settings_.txOffsetListIndex = -1;
        return;
    }
    settings_.txOffsetListIndex = static_cast<std::int16_t>(index);
    w_.txOffsetHz = OffsetEntryHz(index);
}

// ---- the modem dialogue

bool TuneDialogue::waiting(TuneRequest request) const { return exchange_.waiting(KindOf(request)); }

void TuneDialogue::SendTunePoint(std::int16_t point) {
    if (!ValidPoint(point)) return;
    // A keyed record that waits goes no more once the radio is unkeyed. A receive record that
    // unkeys the radio goes whichever window is in front (the end of a timed transmission, a
    // measurement's step); a keyed one only from the active window.
    exchange_.Ask({.kind = KindOf(TuneRequest::TunePoint),
                   .start = [this, point](RadioExchange::Line& line) { SendTuneRecord(line, point); },
                   .keys = transmitSelected_,
                   .evenInactive = !transmitSelected_ && exchange_.mayTransmit()});
}

std::string TuneDialogue::PointRecordLine(std::int16_t point) {
    TuneRecord& t = w_.tuneRecord;
    const auto at = static_cast<std::size_t>(ValidPoint(point) ? point : 0);
    const RadioSpec& spec = w_.testPoints[at];
    const auto sum = [](std::int32_t a, std::int32_t b) {
        const std::int64_t v = std::int64_t{a} + b;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    t.txFrequency = sum(spec.txFrequency, w_.txOffsetHz);
    t.rxFrequency = sum(spec.rxFrequency, w_.rxOffsetHz);
    t.frontEndValue = t.frontEndAdj[at];
    t.modValue = t.modAdj[at];
    t.powerValue = t.powerAdj[at];
    t.sa7026Synthesizer = ToFlag(view_.Selection().sa7026);
    t.txSelected = ToFlag(transmitSelected_);
    // An FC step tunes on its test frequency, in the direction it tunes (and keyed, without
    // deviation).
    const TuneStepRow& row = StepRow(w_.currentStep);
    std::int16_t modulus = row.fcModulus;
    const bool fcStep = modulus != 0 && row.keyed == transmitSelected_;
    if (transmitSelected_) {
        if (fcStep) t.txFrequency = GetFcTestFreq(links_.modes, t, t.txFrequency, modulus);
        t.txDeviationAdj = fcStep ? 0 : t.masterDeviation;
        t.synthFrequency = t.txFrequency;
    } else {
        if (fcStep) t.rxFrequency = GetFcTestFreq(links_.modes, t, t.rxFrequency, modulus);
        t.txDeviationAdj = t.masterDeviation;
        t.synthFrequency = t.rxFrequency;
    }
    SelectCnFcAdjust(links_.records, t, nullptr, false, true, true, static_cast<std::int16_t>(at));
    return TuneRecordLine(links_.modes, links_.records, t);
}

void TuneDialogue::SendTuneRecord(RadioExchange::Line& line, std::int16_t point) {
    line.Send(PointRecordLine(point), transmitSelected_ ? RadioExchange::Keying::Keys : RadioExchange::Keying::Unkeys);
    dialogState_ = TuneDialogState::AwaitingTuneAck;
    ShowAdjustValue();
}

void TuneDialogue::CompleteExchange() {
    dialogState_ = TuneDialogState::Idle;
    exchange_.Done();
}

void TuneDialogue::EndTest() {
    // Nothing can reach the modem: nothing waits, the window closes now.
    if (!exchange_.lineUp()) {
        LeaveWithoutLine();
        return;
    }
    exchange_.Ask({.kind = KindOf(TuneRequest::EndTest),
                   .start = [this](RadioExchange::Line& line) { SendEndTest(line); },
                   .evenInactive = true});
}

bool TuneDialogue::EndWaitingTest() {
    if (!waiting(TuneRequest::EndTest)) return false;
    exchange_.Drop(KindOf(TuneRequest::EndTest));
    exchange_.Ask({.kind = KindOf(TuneRequest::EndTest),
                   .start = [this](RadioExchange::Line& line) { SendEndTest(line); },
                   .supersedes = true});
    return true;
}

void TuneDialogue::LeaveWithoutLine() {
    // Nothing can reach the modem and the window closes: the operator hears what that leaves of
    // the radio.
    const LoadToken::Value token = load_.Take();
    exchange_.TellClosedAtClose();
    if (!load_.Still(token)) return;
    endTestDone_ = true;
    view_.CloseWindow();
}

void TuneDialogue::SendEndTest(RadioExchange::Line& line) {
    if (!exchange_.LineBack()) {
        LeaveWithoutLine();
        return;
    }
    // "T0" is the unkey too: one under way is set aside for it.
    line.Send(CommandLine("T0"), RadioExchange::Keying::Unkeys);
    dialogState_ = TuneDialogState::AwaitingEndTestAck;
}

void TuneDialogue::StartModBalance(std::int16_t point) {
    transmitSelected_ = true;
    // An exchange still open is abandoned: the keyed record goes now, in place of any that waited.
    exchange_.Drop(KindOf(TuneRequest::TunePoint));
    if (ValidPoint(point))
        exchange_.Ask({.kind = KindOf(TuneRequest::TunePoint),
                       .start = [this, point](RadioExchange::Line& line) { SendTuneRecord(line, point); },
                       .supersedes = true,
                       .keys = true});
    const std::int16_t seconds = std::clamp<std::int16_t>(view_.Selection().txTime, 1, 60);
    exchange_.DelayKeying({{kDelayMs, CommandAndByteLine("BALANCE", seconds)}});
    settings_.modBalanceTxTime = seconds;
    w_.modBalanceTxTime = seconds;
    timerTxTimeout_->setEnabled(false);
    timerTxTimeout_->setInterval(seconds * 1100 + 500);
    timerTxTimeout_->setEnabled(true);
}

void TuneDialogue::LeaveTransmission() {
    // Leaving the step: neither the "BALANCE" that was due nor the end of the Mod Balance
    // transmission acts on the step the operator goes to (its end would unkey a radio that step
    // keyed), and a power point being measured is left.
    exchange_.CancelKeying();
    timerTxTimeout_->setEnabled(false);
    if (dialogState_ == TuneDialogState::MeasuringPowerPoint) {
        measure_.Stop();
        exchange_.Stop();
        CompleteExchange();
    }
}

void TuneDialogue::TimerTxTimeoutTick() {
    timerTxTimeout_->setEnabled(false);
    transmitSelected_ = false;
    SendTunePoint(w_.currentPoint);
    // Only a tune record that went out can bring the re-adjust question; otherwise the
    // exchange would wait for an acknowledgement that never comes.
    if (w_.currentStep == TuneStep::ModBalanceTransmitting && dialogState_ == TuneDialogState::AwaitingTuneAck)
        dialogState_ = TuneDialogState::AwaitingBalanceEndAck;
}

void TuneDialogue::MeasurePowerPoint() {
    if (!ValidPoint(w_.currentPoint) || !measure_.Start()) return;
    dialogState_ = TuneDialogState::MeasuringPowerPoint;
}

bool TuneDialogue::SendNow(const std::string& line) {
    // The procedure's own steps and polls cut off what is open.
    bool sent = false;
    exchange_.Ask({.start = [&](RadioExchange::Line& l) { sent = l.Send(line); }, .supersedes = true});
    return sent;
}

void TuneDialogue::ClearDiagnostics(TuneDialogState clearing) {
    if (SendNow(CommandLine("AR"))) dialogState_ = clearing;
}

void TuneDialogue::Request(const char* command, TuneDialogState next) {
    if (!SendNow(CommandLine(command))) return;
    replyCount_ = 0;
    dialogState_ = next;
}

void TuneDialogue::TimerDiagnosticsTick() {
    if (!Active()) return;
    // Samples start only from Idle like the poll, so they never cut off an open exchange (the
    // end test's acknowledgement would otherwise never be taken and the window never close).
    if (dialogState_ != TuneDialogState::Idle) return;
    // Quiet with the port closed; the unkey owed goes instead, whether or not diagnostics are
    // polled.
    if (!exchange_.PollReady()) return;
    if (!pollDiagnostics_ || transmitSelected_) return;
    switch (StepRow(w_.currentStep).poll) {
    case StepPoll::Diagnostics: Request("AS", TuneDialogState::AwaitingDiagnostics); break;
    case StepPoll::RxSample: Request("AT", TuneDialogState::AwaitingRxSample); break;
    case StepPoll::RssiSample: Request("AT", TuneDialogState::AwaitingRssiSample); break;
    }
}

bool TuneDialogue::BlockComplete(const RadioReply& reply) {
    if (reply.kind != RadioReply::Kind::Data) return false;
    replyCount_ = static_cast<std::int16_t>(
        std::min<int>(replyCount_ + std::max<int>(reply.record->dataCount, 0), kReplyDataBytes));
    if (!reply.blockComplete) return false;
    ParseDiagnosticBlock(diagnostics_, reply.block);
    return true;
}

void TuneDialogue::AwaitNext(TuneDialogState next) {
    exchange_.Await();
    dialogState_ = next;
}

void TuneDialogue::RxSRecordData(std::int16_t rxSRecordIndex, const ReplyPart& part) {
    if (!load_.loaded()) return;
    // Only records of the reply to this window's command come through; the owed unkey's are
    // the exchange's own.
    const std::optional<RadioReply> reply = exchange_.OwnReply(rxSRecordIndex, part);
    if (!reply) return;
    using Kind = RadioReply::Kind;
    const bool ack = reply->kind == Kind::Acknowledged;
    switch (dialogState_) {
    case TuneDialogState::AwaitingTuneAck:
        if (!ack) return;
        exchange_.Stop();
        CompleteExchange();
        break;
    case TuneDialogState::AwaitingBalanceEndAck:
        if (!ack) return;
        exchange_.Stop();
        dialogState_ = TuneDialogState::Idle;
        ReAdjustQuestion();
        break;
    case TuneDialogState::AwaitingDiagnostics:
        if (!BlockComplete(*reply)) return;
        ShowDiagnostics(diagnostics_);
        AwaitNext(TuneDialogState::AwaitingReplyEnd);
        break;
    case TuneDialogState::AwaitingReplyEnd:
        if (reply->kind == Kind::End) {
            AwaitNext(TuneDialogState::AwaitingReplyAck);
        } else if (ack) {
            // A reply closed without its end record is over all the same.
            exchange_.Stop();
            CompleteExchange();
        }
        break;
    case TuneDialogState::AwaitingReplyAck:
        if (!ack) return;
        exchange_.Stop();
        CompleteExchange();
        break;
    case TuneDialogState::AwaitingEndTestAck: {
        if (!ack) return;
        // The radio is out of its test and the window closes: nothing that waited goes.
        exchange_.DropWaiting();
        exchange_.Stop();
        endTestDone_ = true;
        if (reply->offAfterWarning) {
            const LoadToken::Value token = load_.Take();
            Tell(kTxOffLaterText);
            if (!load_.Still(token)) return;
        }
        view_.CloseWindow();
        break;
    }
    case TuneDialogState::MeasuringPowerPoint: measure_.OnReply(*reply); break;
    case TuneDialogState::AwaitingRssiSample:
        if (BlockComplete(*reply)) AwaitNext(TuneDialogState::AwaitingRssiSampleAck);
        if (reply->kind == Kind::Data && rssiReadCount_ < 4) {
            description_ += ".";
            view_.SetDescription(description_);
        }
        break;
    case TuneDialogState::AwaitingRssiSampleAck:
        if (!ack) return;
        exchange_.Stop();
        CompleteExchange();
        view_.SetTemperature(FormatAdTemperatureC(diagnostics_.current().temperature()));
        view_.SetDiagValue(std::to_string(diagnostics_.current().rssi()));
        RecordRssiRead();
        break;
    case TuneDialogState::AwaitingRxSample:
        if (!BlockComplete(*reply)) return;
        view_.SetDiagValue(FormatAdVolts(diagnostics_.current().rssi(), 0.6666667f, links_.files.locale));
        AwaitNext(TuneDialogState::AwaitingReplyEnd);
        break;
    default:
        break;
    }
}

void TuneDialogue::TimerResponseTick() {
    // Taken at the first tick after the window is active again, unless the time-out unkeys the
    // radio: an unkey's resend or give-up, and the power verify's reading step.
    const bool unkeys = exchange_.unkeyAwaited() || measure_.settling() ||
                        (dialogState_ == TuneDialogState::PowerVerifyClearing && exchange_.mayTransmit());
    if (!Active() && !unkeys) return;
    TimedOut();
}

void TuneDialogue::PortLost() {
    if (!load_.loaded()) return;
    // A Close that waits goes now: nothing can reach the modem, and the window closes with what
    // was open.
    if (EndWaitingTest()) return;
    // What was open cannot be answered any more: it ends now, as at its time-out with the port
    // closed, and the operator hears of the loss now (once), not at the next action.
    const LoadToken::Value token = load_.Take();
    if (AwaitsModem(dialogState_)) TimedOut();
    if (load_.Still(token)) exchange_.TellPortClosed();
}

void TuneDialogue::TimedOut() {
    exchange_.Stop();
    switch (dialogState_) {
    case TuneDialogState::AwaitingTuneAck:
    case TuneDialogState::AwaitingBalanceEndAck:
        if (!transmitSelected_ && exchange_.Resend()) break;
        if (exchange_.mayTransmit()) GiveUp(false);
        else CompleteExchange();
        break;
    case TuneDialogState::AwaitingEndTestAck:
        if (!exchange_.lineUp()) {
            // Not the unit's fault: the window stays, and a radio that may transmit is owed its
            // unkey.
            dialogState_ = TuneDialogState::Idle;
            exchange_.TellEndTestPortLost();
            break;
        }
        if (!exchange_.Resend()) {
            // The window closes: nothing that waited goes, and nothing keys the radio.
            exchange_.DropWaiting();
            const LoadToken::Value token = load_.Take();
            Boxes().messageBox(kNoEndTestText, "", MsgButtons::OK);
            if (!load_.Still(token)) return;
            endTestDone_ = true;  // "T0" was tried four times
            view_.CloseWindow();
        }
        break;
    case TuneDialogState::MeasuringPowerPoint:
        measure_.TimedOut();
        break;
    case TuneDialogState::PowerVerifyClearing:
        if (transmitSelected_ || !exchange_.Resend()) {
            CompleteExchange();
            w_.currentStep = TuneStep::PowerVerifyReading;
            ShowAndSendPoint(false);
        }
        break;
    case TuneDialogState::AwaitingDiagnostics:
    case TuneDialogState::AwaitingReplyEnd:
    case TuneDialogState::AwaitingReplyAck:
    case TuneDialogState::AwaitingRssiSample:
    case TuneDialogState::AwaitingRssiSampleAck:
    case TuneDialogState::AwaitingRxSample:
        CompleteExchange();
        break;
    default:
        break;
    }
}

void TuneDialogue::GiveUp(bool pointLost) {
    measure_.Stop();
    timerTxTimeout_->setEnabled(false);
    BackToKeyStep();
    dialogState_ = TuneDialogState::Idle;
    exchange_.GiveUp(pointLost);
}

void TuneDialogue::BackToKeyStep() {
    transmitSelected_ = false;
    const TuneStepRow& row = StepRow(w_.currentStep);
    if (!row.keyed) return;
    if (const TunePlanEntry* e = PlanEntry(row.test)) w_.currentStep = e->firstStep;
    ShowTuneStep();
}

bool TuneDialogue::MayAct() {
    // With an unkey owed, it goes instead; the operator hears how it went and acts again.
    return exchange_.Ready(true) == RadioExchange::Gate::Go;
}

void TuneDialogue::Tell(const std::string& text) { Boxes().messageBox(text, "", MsgButtons::OK, MsgIcon::Exclamation); }

void TuneDialogue::ShowDiagnostics(const DiagnosticsRecord& record) {
    const DiagValueSet& v = record.current();
    const LocaleInfo& loc = links_.files.locale;
    switch (w_.diagIndex) {
    case TuneDiag::Rssi: view_.SetDiagValue(FormatNegativeDbm(v.rssi())); break;
    case TuneDiag::ForwardPower: view_.SetDiagValue(FormatTenthsWatts(v.forwardPower(), loc)); break;
    case TuneDiag::None: break;
    }
    view_.SetBatteryVoltage(FormatBatteryVolts(v.battery(), loc));
    view_.SetTemperature(FormatTemperatureC(v.temperature()));
}

}  // namespace k45
