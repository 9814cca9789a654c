/*
 * Sets the radio to receive at the current point, polls "AT" every 750 ms and turns each complete
 * diagnostic block into a temperature and RSSI reading. After OK, the next four readings are
 * averaged and handed to the subclass. The RSSI calibration stores one average per level; the
 * temperature compensation stores one per level within each temperature. A command's reply moves
 * dialogState_ from AwaitingTuneAck or AwaitingSample through AwaitingSampleEnd and
 * AwaitingSampleAck to CompleteExchange. Every entry point returns while the window is not loaded,
 * so Load must come first.
 */
#include "production/rssi_cal.h"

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

// The base takes kResponseMs (1000 ms) for reply time-outs; the dialogue's own timer calls
// PollTick every kPollMs (750 ms).
RssiSampleDialogue::RssiSampleDialogue(PanelLinks links, RssiCalView& view)
    : CalibrationDialogue(links, kResponseMs), view_(view),
      timerDiagnostics_(MakeDialogueTimer(links.services.scheduler, kPollMs, [this] { PollTick(); })) {}

RssiSampleDialogue::~RssiSampleDialogue() { timerDiagnostics_->setEnabled(false); }

void RssiSampleDialogue::Load() {
    if (load_.loaded()) return;
    LoadBase();
    // Four means no set is in progress: TakeReading stores a sample only while sampleCount_ is
    // below four, so readings are just displayed until OK sets it to zero.
    sampleCount_ = 4;
    timerDiagnostics_->setEnabled(true);
}

void RssiSampleDialogue::Unload() {
    if (!load_.loaded()) return;
    // The poll stops first, so PollsUnkey reports false while the radio is being left.
    timerDiagnostics_->setEnabled(false);
    LeaveRadio();
    UnloadBase();
}

void RssiSampleDialogue::PortsSwapping() {
    if (!load_.loaded()) return;
    LeaveForSwap();
    DropReadingSet();
}

void RssiSampleDialogue::DropReadingSet() {
    // Only a set in progress is dropped. For example, after two readings the count of 2 becomes 4,
    // and the two stored samples are overwritten by the next set that OK starts.
    if (sampleCount_ < 4) {
        sampleCount_ = 4;
        view_.SetOkEnabled(true);
    }
}

void RssiSampleDialogue::ShowParametersTaken() {
    view_.SetProg("Set Signal Generator to");
    ShowPointLabels();
}

void RssiSampleDialogue::SetReceiveRecord() {
    TuneRecord& t = tuneRecord_;
    SetPointFrequencies();
    // currentPoint_ selects the point's front-end, mod and power values. The synthesizer takes
    // rxFrequency and txSelected is cleared, so the radio listens.
    const auto p = static_cast<std::size_t>(currentPoint_);
    t.frontEndValue = t.frontEndAdj[p];
    t.modValue = t.modAdj[p];
    t.powerValue = t.powerAdj[p];
    t.synthFrequency = t.rxFrequency;
    t.txSelected = kFalse;
}

// The unkey line is the point's receive record, so unkeying also leaves the radio tuned for the
// next reading.
std::string RssiSampleDialogue::UnkeyLine() {
    SetReceiveRecord();
    return RecordLine(tuneRecord_);
}

void RssiSampleDialogue::SendPointTuneRecord() {
    // The window's own rule, not a gate: the parameters' arrival sets the radio up anew.
    if (ReadingParameters()) return;
    // It unkeys a radio another window left keyed whichever window is in front.
    exchange_.Ask({.kind = kRecord,
                   .start =
                       [this](RadioExchange::Line& line) {
                           // The record is built when the request actually starts, so it reflects
                           // the point current at that moment.
                           SetReceiveRecord();
                           line.Send(RecordLine(tuneRecord_), RadioExchange::Keying::Unkeys);
                           dialogState_ = CalibrationState::AwaitingTuneAck;
                       },
                   .evenInactive = exchange_.mayTransmit()});
}

void RssiSampleDialogue::RequestSample() {
    exchange_.Ask({.kind = kSample, .start = [this](RadioExchange::Line& line) {
                       // AwaitingSample is set only once "AT" is on the line; replies are then
                       // read as diagnostic blocks.
                       line.Send(CommandLine("AT"));
                       dialogState_ = CalibrationState::AwaitingSample;
                   }});
}

void RssiSampleDialogue::PollTick() {
    // A closed port is not polled (each write would show its own box); an owed unkey goes
    // instead of the poll.
    if (load_.loaded() && dialogState_ == CalibrationState::Idle && Active() && exchange_.PollReady()) RequestSample();
}

void RssiSampleDialogue::ResponseTick() {
    // The time-outs of a receive record that unkeys the radio count whichever window is in front.
    if (!load_.loaded() || (!Active() && !exchange_.unkeyAwaited())) return;
    // The wait is stopped before deciding, so a retry or a completion starts from a quiet
    // exchange.
    exchange_.Stop();
    switch (dialogState_) {
    case CalibrationState::AwaitingTuneAck:
    case CalibrationState::AwaitingSample:
        // Nothing goes again at once: the request waits for the exchange to end, and the
        // exchange ends after as many time-outs as a command has resends.
        if (!exchange_.CountAnotherTry()) CompleteExchange();
        else if (dialogState_ == CalibrationState::AwaitingTuneAck) SendPointTuneRecord();
        else RequestSample();
        break;
    // Here the reading is already taken: a missing end record or acknowledgement just closes the
    // exchange, with no retry.
    case CalibrationState::AwaitingSampleEnd:
    case CalibrationState::AwaitingSampleAck: CompleteExchange(); break;
    default:
        break;
    }
}

void RssiSampleDialogue::RxSRecordData(std::int16_t rxSRecordIndex, const ReplyPart& part) {
    if (!load_.loaded()) return;
    // Replies that are not to this window's command give no value and are ignored.
    const std::optional<RadioReply> reply = exchange_.OwnReply(rxSRecordIndex, part);
    if (!reply) return;
    const bool ack = reply->kind == RadioReply::Kind::Acknowledged;
    switch (dialogState_) {
    case CalibrationState::AwaitingTuneAck:
    case CalibrationState::AwaitingSampleAck:
        // A reply other than an acknowledgement is ignored here; the time-out decides.
        if (!ack) break;
        exchange_.Stop();
        CompleteExchange();
        break;
    case CalibrationState::AwaitingSample:
        // A reply that ends before its block is whole gives no reading: the time-outs decide.
        if (reply->kind == RadioReply::Kind::Data && reply->blockComplete) TakeReading(reply->block);
        break;
    case CalibrationState::AwaitingSampleEnd:
        // An end record re-arms the wait for the closing acknowledgement; an acknowledgement
        // without an end record also ends the exchange.
        if (reply->kind == RadioReply::Kind::End) {
            exchange_.Await();
            dialogState_ = CalibrationState::AwaitingSampleAck;
        } else if (ack) {
            exchange_.Stop();
            CompleteExchange();
        }
        break;
    default:
        break;
    }
    // The later transmit-off warning is given whatever state handled the reply.
    if (reply->offAfterWarning) Tell(kTxOffLaterText);
}

void RssiSampleDialogue::TakeReading(std::span<const std::int16_t> block) {
    // The wait is re-armed before the block is parsed, so the end record is expected next.
    exchange_.Await();
    dialogState_ = CalibrationState::AwaitingSampleEnd;
    ParseDiagnosticBlock(diagnostics_, block);
    // t is the raw A/D temperature, shown both formatted in °C and in hex.
    std::int16_t t = diagnostics_.current().temperature();
    const std::int16_t r = diagnostics_.current().rssi();
    const std::string temperature = FormatAdTemperatureC(t);
    view_.SetTemperature(temperature, HexByteText(t));
    view_.SetRssiReading(std::to_string(r), HexByteText(r));
    // Example: OK sets the count to 0, and readings fill slots 0 to 3. On the fourth, the count
    // reaches 4, OK is enabled and focused, and the average goes to TakeAverage. Later readings
    // only update the labels.
    if (sampleCount_ < 4) {
        rssiSamples_[static_cast<std::size_t>(sampleCount_)] = r;
        ++sampleCount_;
        if (sampleCount_ == 4) {
            view_.SetOkEnabled(true);
            view_.FocusOk();
            TakeAverage(AverageOfFour(rssiSamples_));
        }
    }
}

void RssiSampleDialogue::OK() {
    // Readings are taken only for parameters this window has read.
    if (!load_.loaded() || !parametersTaken_) return;
    // Zero starts a set of four; OK stays disabled until the set completes or is dropped.
    sampleCount_ = 0;
    view_.SetOkEnabled(false);
}

// ---- RSSI table calibration

void RssiCalDialogue::Load() {
    if (load_.loaded()) return;
    RssiSampleDialogue::Load();
    // rssiPoints_ is a working copy; the test record changes only if the operator saves in
    // EndOfRun.
    levelIndex_ = 0;
    rssiPoints_ = links_.records.testParameters.rssiPoints;
}

void RssiCalDialogue::ShowPointLabels() {
    view_.SetFreq(FormatMHzUnit(tuneRecord_.rxFrequency, links_.files.locale));
    // After the last point levelIndex_ equals kLevels, so no level label is shown.
    if (levelIndex_ >= 0 && levelIndex_ < kLevels)
        view_.SetLevel(FormatRssiDbm(rssiPoints_.levelCode[static_cast<std::size_t>(levelIndex_)]));
}

void RssiCalDialogue::TakeAverage(std::int16_t average) {
    if (levelIndex_ < 0 || levelIndex_ >= kLevels) return;
    const auto i = static_cast<std::size_t>(levelIndex_);
    std::optional<std::int16_t> previous;
    // Each level's reading is made monotonic against the level below it; level 0 has no neighbour.
    // Example: after level 5's average, levelIndex_ becomes 6 and EndOfRun runs.
    if (levelIndex_ > 0) previous = rssiPoints_.adReading[i - 1];
    rssiPoints_.adReading[i] = MonotonicReading(average, previous);
    ++levelIndex_;
    if (levelIndex_ < kLevels) ShowPointLabels();
    else EndOfRun();
}

void RssiCalDialogue::EndOfRun() {
    // The token spans the modal questions; if the window unloads while one is open, nothing is
    // written and nothing closes.
    const LoadToken::Value token = load_.Take();
    bool write = false;
    ProductionTestRecord& test = links_.records.testParameters;
    if (Ask("Do you want to Save RSSI Table?")) {
        test.rssiPoints = rssiPoints_;
        // The RSSI table in panelParameters_ is built from the saved points, and the RSSI
        // adjustment is reset to zero.
        BuildRssiTable(links_.modes, links_.files, links_.services, panelParameters_.calTables, test.rssiPoints, true);
        panelParameters_.rssiCalAdj = 0;
        write = true;
    }
    if (Ask("Do you want to Save RSSI Temperature Compensation Table?")) {
        // The compensation table comes from the test record's stored table, not from this run.
        panelParameters_.calTables.rssiTempTable = test.rssiTempComp.compressedTable;
        panelParameters_.calTables.rssiTempTablePresent = kTrue;
        panelParameters_.calTables.rssiTempTableId = test.rssiTempComp.tableId;
        write = true;
    }
    if (!load_.Still(token)) return;
    // WriteBack runs only if at least one question was answered yes; the window closes either way.
    if (write) WriteBack();
    Close();
}

void RssiCalDialogue::Clear() {
    if (!load_.loaded() || !parametersTaken_) return;
    const LoadToken::Value token = load_.Take();
    // Clear is written to the modem at once and the window closes.
    if (!Ask("Do you want to Clear (use default) RSSI Curve Settings?") || !load_.Still(token)) return;
    ClearCalibrationTable(panelParameters_.calTables, clearRssiTable);
    WriteBack();
    Close();
}

// ---- RSSI temperature compensation

void TempCompDialogue::Load() {
    if (load_.loaded()) return;
    RssiSampleDialogue::Load();
    levelIndex_ = 0;
    tempIndex_ = 0;
    // A working copy; the test record takes it only when the operator builds from the current
    // points.
    rssiTempComp_ = links_.records.testParameters.rssiTempComp;
}

void TempCompDialogue::ShowPointLabels() {
    // After the last temperature tempIndex_ equals kTemperatures, so nothing is shown.
    if (levelIndex_ < 0 || levelIndex_ >= kLevels || tempIndex_ < 0 || tempIndex_ >= kTemperatures) return;
    const auto l = static_cast<std::size_t>(levelIndex_), t = static_cast<std::size_t>(tempIndex_);
    view_.SetFreq(FormatMHzUnit(tuneRecord_.rxFrequency, links_.files.locale) + " " +
                  FormatRssiDbm(rssiTempComp_.levelCode[l]));
    view_.SetLevel("Set Temperature Chamber to " + std::to_string(rssiTempComp_.temperature[t]) + " C.");
    view_.SetSavedReading(std::to_string(rssiTempComp_.adReading[l][t]));
}

void TempCompDialogue::TakeAverage(std::int16_t average) {
    if (levelIndex_ < 0 || levelIndex_ >= kLevels || tempIndex_ < 0 || tempIndex_ >= kTemperatures) return;
    const auto l = static_cast<std::size_t>(levelIndex_), t = static_cast<std::size_t>(tempIndex_);
    std::optional<std::int16_t> previous;
    // Monotonic against the lower level at the same temperature.
    if (levelIndex_ > 0) previous = rssiTempComp_.adReading[l - 1][t];
    rssiTempComp_.adReading[l][t] = MonotonicReading(average, previous);
    Advance();
}

// Levels advance inside temperatures. With six of each, level 5 at temperature 0 is followed by
// level 0 at temperature 1. After level 5 at temperature 5, tempIndex_ becomes 6 and the table is
// built; the early return stops any later advance.
void TempCompDialogue::Advance() {
    if (tempIndex_ >= kTemperatures) return;
    ++levelIndex_;
    if (levelIndex_ < kLevels) {
        ShowPointLabels();
        return;
    }
    levelIndex_ = 0;
    ++tempIndex_;
    if (tempIndex_ < kTemperatures) ShowPointLabels();
    else BuildAndProgramTempComp();
}

void TempCompDialogue::Skip() {
    if (!load_.loaded() || !parametersTaken_) return;
    // Readings already started belong to the point being passed.
    DropReadingSet();
    // A skipped point keeps the reading it was loaded with.
    Advance();
}

void TempCompDialogue::SkipToEnd() {
    if (!load_.loaded() || !parametersTaken_) return;
    // Builds from the points taken so far, leaving the indices as they are.
    BuildAndProgramTempComp();
}

void TempCompDialogue::CancelButton() {
    // The operator is asked only once a point has been passed; at the first point Cancel closes at
    // once.
    if (levelIndex_ != 0 || tempIndex_ != 0) {
        const LoadToken::Value token = load_.Take();
        if (Ask("Do you want to Cancel and lose the Data Points taken?")) CloseIfStill(token);
    } else {
        Close();
    }
}

void TempCompDialogue::BuildAndProgramTempComp() {
    const LoadToken::Value token = load_.Take();
    ProductionTestRecord& test = links_.records.testParameters;
    if (Ask("Do you want to Build the RSSI Temperature Compensation Table with the Current Data Points taken (NOT the "
            "Current Test File)?")) {
        // The run's points, stamped with today's calibration date, replace the test record's
        // before building.
        rssiTempComp_.tableId = CalDateStampToday(links_.services);
        test.rssiTempComp = rssiTempComp_;
        PrepareTempCompPoints(links_.modes, links_.files, links_.records, panelParameters_.calTables, test, true);
        BuildTempCompTable(links_.modes, links_.files, panelParameters_.calTables, test, true);
    } else if (Ask("Do you want to Build the RSSI Temperature Compensation Table with the Current Test File?")) {
        BuildTempCompTable(links_.modes, links_.files, panelParameters_.calTables, test, true);
    }
    if (Ask("Do you want to Program the RSSI Temperature Compensation Table?")) {
        // Programming copies the test record's compressed table, whichever build ran, if any.
        panelParameters_.calTables.rssiTempTable = test.rssiTempComp.compressedTable;
        panelParameters_.calTables.rssiTempTablePresent = kTrue;
        panelParameters_.calTables.rssiTempTableId = test.rssiTempComp.tableId;
        // WriteBack and the close both depend on the window still being the one loaded when the
        // questions began.
        if (load_.Still(token)) WriteBack();
    }
    CloseIfStill(token);
}

void TempCompDialogue::Clear() {
    if (!load_.loaded() || !parametersTaken_) return;
    const LoadToken::Value token = load_.Take();
    if (!Ask("Do you want to Clear (use default) RSSI Temp Comp Table?") || !load_.Still(token)) return;
    // Clear resets only the compensation table, writes it and closes.
    ClearCalibrationTable(panelParameters_.calTables, clearTempCompTable);
    WriteBack();
    Close();
}

}  // namespace k45
