#include "production/power_cal.h"

#include "base/converters.h"
#include "model/app_state.h"
#include "params/tune_record.h"
#include "platform/dialogs.h"
#include "platform/scheduler.h"
#include "programming/dialogue_support.h"
#include "programming/radio_off.h"
#include "radio/cal_tables.h"
#include "radio/radio_codes.h"
#include "radio/tune_math.h"
#include "serial/class_comm.h"
#include "serial/messages.h"
#include "serial/modem_commands.h"

namespace k45 {

namespace {
constexpr const char* kHitOkText = "Hit OK to Start Tx'ing";
}

PowerCalDialogue::PowerCalDialogue(PanelLinks links, PowerCalView& view)
    : CalibrationDialogue(links, kResponseMs),
      view_(view),
      point_(exchange_, {.unkeyedRecord = [this] { return ReceiveRecordLine(); },
                         .taken = [this](std::int16_t reading) { PointTaken(reading); },
                         .gaveUp = [this] { GiveUpTransmitting(true); }}) {}

void PowerCalDialogue::Load() {
    if (load_.loaded()) return;
    LoadBase();
    point_.Stop();
    transmitSelected_ = false;
    pointIndex_ = 0;
    powerPoints_ = links_.records.testParameters.powerPoints;
}

void PowerCalDialogue::Unload() {
    if (!load_.loaded()) return;
    point_.Stop();
    LeaveRadio();
    UnloadBase();
}

void PowerCalDialogue::PortsSwapping() {
    if (!load_.loaded()) return;
    point_.Stop();
    transmitSelected_ = false;
    LeaveForSwap();
}

std::string PowerCalDialogue::UnkeyLine() {
    TuneRecord rx = tuneRecord_;
    rx.txSelected = kFalse;
    rx.synthFrequency = rx.rxFrequency;
    return RecordLine(rx);
}

void PowerCalDialogue::UnkeyAcknowledged() {
    transmitSelected_ = false;
    // An OK that came while the unkey was on its way is not taken: the operator heard how the
    // unkey went and keys again. A record that waited goes, unkeyed.
    exchange_.CancelKeying();
    CompleteExchange();
}

// The radio behind the port now was never keyed by the operator: the record sent once its
// parameters are read is a receive record.
void PowerCalDialogue::PortMoved() {
    point_.Stop();
    if (!transmitSelected_) return;
    transmitSelected_ = false;
    if (pointIndex_ < kPoints) view_.SetLevel(kHitOkText);
    view_.SetOkEnabled(true);
}

void PowerCalDialogue::ShowParametersTaken() {
    view_.SetProg("Modem will Transmit on");
    view_.SetFreq(FormatMHzUnit(tuneRecord_.txFrequency, links_.files.locale));
    view_.SetLevel(kHitOkText);
}

void PowerCalDialogue::SendPointTuneRecord() {
    // The window's own rule, not a gate: the parameters' arrival sets the radio up anew.
    if (ReadingParameters()) return;
    const Asked asked =
        exchange_.Ask({.kind = kRecord, .start = [this](RadioExchange::Line& line) { SendRecord(line); }});
    // Behind the owed unkey it follows the unkey unkeyed: a radio given up is keyed again only
    // by the operator.
    if (FollowsUnkey(exchange_, asked)) StopTransmitting();
}

void PowerCalDialogue::AskAtOnce(Send kind, std::function<void(RadioExchange::Line&)> start, bool keys) {
    // Whatever was open is abandoned.
    point_.Stop();
    dialogState_ = CalibrationState::Idle;
    exchange_.Stop();
    exchange_.Done();
    const Asked asked = exchange_.Ask({.kind = kind, .start = std::move(start), .keys = keys, .operatorAction = true});
    if (!FollowsUnkey(exchange_, asked)) return;
    // The unkey goes first. What keys is not taken: the operator hears how the unkey went and
    // keys again. A record follows it unkeyed.
    if (keys) transmitSelected_ = false;
    else StopTransmitting();
}

void PowerCalDialogue::StopTransmitting() {
    if (!transmitSelected_) return;
    transmitSelected_ = false;
    if (pointIndex_ < kPoints) view_.SetLevel(kHitOkText);
    view_.SetOkEnabled(true);
}

std::string PowerCalDialogue::PointRecordLine() {
    TuneRecord& t = tuneRecord_;
    SetPointFrequencies();
    t.frontEndValue = t.frontEndAdj[static_cast<std::size_t>(currentPoint_)];
    t.modValue = t.modAdj[static_cast<std::size_t>(currentPoint_)];
    t.txSelected = ToFlag(transmitSelected_);
    t.synthFrequency = transmitSelected_ ? t.txFrequency : t.rxFrequency;
    return RecordLine(t);
}

void PowerCalDialogue::SendRecord(RadioExchange::Line& line) {
    line.Send(PointRecordLine(), transmitSelected_ ? RadioExchange::Keying::Keys : RadioExchange::Keying::Unkeys);
    dialogState_ = CalibrationState::AwaitingTuneAck;
    ShowPowerValue();
}

std::string PowerCalDialogue::ReceiveRecordLine() {
    transmitSelected_ = false;
    std::string line = PointRecordLine();
    ShowPowerValue();
    return line;
}

void PowerCalDialogue::ShowPowerValue() {
    view_.SetPowerAdjust(std::to_string(tuneRecord_.powerValue), HexByteText(tuneRecord_.powerValue));
}

void PowerCalDialogue::OK() {
    // Nothing acts on parameters this window has not read.
    if (!load_.loaded() || !parametersTaken_) return;
    if (!transmitSelected_) {
        AskAtOnce(
            kRecord,
            [this](RadioExchange::Line& line) {
                transmitSelected_ = true;
                SendRecord(line);
                if (pointIndex_ < kPoints)
                    view_.SetLevel("Adjust Power (Page Up/Dn) for " +
                                   FormatFixed(powerPoints_.powerWatts[static_cast<std::size_t>(pointIndex_)], 2,
                                               links_.files.locale) +
                                   " W");
            },
            true);
    } else {
        AskAtOnce(
            kCapture,
            [this](RadioExchange::Line&) {
                if (!point_.Start()) return;
                dialogState_ = CalibrationState::MeasuringPoint;
                view_.SetOkEnabled(false);
            },
            true);
    }
}

bool PowerCalDialogue::KeyDown(KeyStroke key) {
    if (const auto step = AdjustStep(key)) {
        if (parametersTaken_) {
            tuneRecord_.powerValue = AdjustUnsigned(tuneRecord_.powerValue, *step);
            ShowPowerValue();
            // Whatever step was under way, the adjusted record goes at once.
            AskAtOnce(kRecord, [this](RadioExchange::Line& line) { SendRecord(line); }, false);
        }
        return true;
    }
    if (key.code == KeyCode::F9 && key.plain()) {
        ReadCurrentParameters();
        return true;
    }
    return false;
}

void PowerCalDialogue::ResponseTick() {
    // The point's receive record goes again (or is given up, the unkey owed) whichever window is
    // in front; other time-outs wait for the window to be active.
    if (!load_.loaded() || (!Active() && !exchange_.unkeyAwaited() && !point_.settling())) return;
    exchange_.Stop();
    if (point_.measuring()) {
        point_.TimedOut();
        return;
    }
    switch (dialogState_) {
    case CalibrationState::AwaitingTuneAck:
    case CalibrationState::AwaitingFinalAck:
        if (!exchange_.Resend()) {
            if (dialogState_ == CalibrationState::AwaitingFinalAck || exchange_.mayTransmit())
                GiveUpTransmitting(false);
            else CompleteExchange();
        }
        break;
    default:
        break;
    }
}

void PowerCalDialogue::GiveUpTransmitting(bool pointLost) {
    point_.Stop();
    transmitSelected_ = false;
    if (pointIndex_ < kPoints) view_.SetLevel(kHitOkText);
    view_.SetOkEnabled(true);
    view_.FocusOk();
    if (!ReadingParameters()) dialogState_ = CalibrationState::Idle;
    exchange_.GiveUpAndGoOn(pointLost);
}

void PowerCalDialogue::RxSRecordData(std::int16_t rxSRecordIndex, const ReplyPart& part) {
    if (!load_.loaded()) return;
    const std::optional<RadioReply> reply = exchange_.OwnReply(rxSRecordIndex, part);
    if (!reply) return;
    const bool ack = reply->kind == RadioReply::Kind::Acknowledged;
    const LoadToken::Value token = load_.Take();
    if (point_.measuring()) {
        point_.OnReply(*reply);
    } else if (dialogState_ == CalibrationState::AwaitingTuneAck && ack) {
        exchange_.Stop();
        CompleteExchange();
    } else if (dialogState_ == CalibrationState::AwaitingFinalAck && ack) {
        exchange_.Stop();
        if (reply->offAfterWarning) Tell(kTxOffLaterText);
        if (load_.Still(token)) AskSave();
        return;
    }
    if (reply->offAfterWarning && load_.Still(token)) Tell(kTxOffLaterText);
}

void PowerCalDialogue::PointTaken(std::int16_t reading) {
    view_.SetPowerReading(std::to_string(reading), HexByteText(reading));
    view_.SetOkEnabled(true);
    view_.FocusOk();
    StorePoint(reading);
}

void PowerCalDialogue::StorePoint(std::int16_t reading) {
    if (pointIndex_ < kPoints) {
        const auto i = static_cast<std::size_t>(pointIndex_);
        std::optional<std::int16_t> previous;
        if (pointIndex_ > 0) previous = powerPoints_.adReading[i - 1];
        powerPoints_.adReading[i] = MonotonicReading(reading, previous);
        ++pointIndex_;
    }
    transmitSelected_ = false;
    const bool last = pointIndex_ >= kPoints;
    if (!last) view_.SetLevel(kHitOkText);
    if (ReadingParameters()) {
        exchange_.Done();
        return;
    }
    CompleteExchange();
    // The radio is set up receiving again (it goes in the background too, as the point was
    // measured there); after the last point its acknowledgement brings the save question.
    exchange_.Ask({.kind = last ? kFinalRecord : kRecord,
                   .start =
                       [this, last](RadioExchange::Line& line) {
                           SendRecord(line);
                           if (last && !transmitSelected_) dialogState_ = CalibrationState::AwaitingFinalAck;
                       },
                   .evenInactive = true});
}

void PowerCalDialogue::AskSave() {
    const LoadToken::Value token = load_.Take();
    const bool yes = Ask("Do you want to Save Power Table?");
    if (!load_.Still(token)) return;
    if (yes) {
        links_.records.testParameters.powerPoints = powerPoints_;
        BuildPowerTable(links_.modes, links_.files, links_.services, panelParameters_.calTables, powerPoints_, true);
        panelParameters_.masterPowerMeterCal = 200;
        WriteBack();
    }
    dialogState_ = CalibrationState::Idle;
    Close();
}

void PowerCalDialogue::Cancel() {
    if (!load_.loaded()) return;
    point_.Stop();
    LeaveRadio();
    Close();
}

void PowerCalDialogue::Clear() {
    if (!load_.loaded() || !parametersTaken_) return;
    const LoadToken::Value token = load_.Take();
    if (!Ask("Do you want to Clear (use default) Power Curve Settings?") || !load_.Still(token)) return;
    point_.Stop();
    LeaveRadio();
    ClearCalibrationTable(panelParameters_.calTables, clearPowerTable);
    WriteBack();
    dialogState_ = CalibrationState::Idle;
    Close();
}

}  // namespace k45
