/*
 * Shared base of the power and RSSI calibration windows. Loading registers the window on the port
 * and waits for the current-parameter read. UpdateParms copies the parameters into the window's
 * tune record on the point's test frequencies. The next activation sends that record through the
 * RadioExchange, whose callbacks lead back into the subclass for timeouts, the unkey line and its
 * acknowledgement. Unloading, port loss and port swaps end or drop the exchange so that nothing
 * queued reaches a different radio.
 */
#include "production/calibration_dialogue.h"

#include "params/tune_record.h"
#include "platform/dialogs.h"
#include "platform/scheduler.h"
#include "programming/dialogue_support.h"
#include "programming/parms_rd_wr.h"
#include "radio/radio_codes.h"
#include "serial/class_comm.h"
#include "serial/modem_commands.h"

namespace k45 {

CalibrationDialogue::CalibrationDialogue(PanelLinks links, int responseMs)
    : links_(links),
      exchange_(links.services.scheduler, responseMs, load_,
                {.port = [this] { return links_.port(); },
                 .active = [this] { return Active(); },
                 .timedOut = [this] { ResponseTick(); },
                 .unkeyLine = [this] { return UnkeyLine(); },
                 .unkeyAcknowledged = [this] { UnkeyAcknowledged(); },
                 // Nothing of these windows waits for the unkey to go on: their records stay
                 // waiting behind it while a poll sends it again; what would key the radio is
                 // not taken.
                 .unkeyGivenUp =
                     [this] {
                         // Only keying is given up here; the false return goes back to the
                         // exchange.
                         exchange_.CancelKeying();
                         return false;
                     },
                 .retriesUnkey = [this] { return PollsUnkey(); },
                 .countResend = {},
                 .tell = [this](const std::string& text) { Tell(text); }}) {}

CalibrationDialogue::~CalibrationDialogue() {
    // The exchange is stopped before the port drops this form's registrations.
    exchange_.Stop();
    if (links_.port()) links_.port()->DeRegisterForAll(this);
}

void CalibrationDialogue::LoadBase() {
    // Each load starts both the load token and the exchange afresh, so tokens taken under an
    // earlier load no longer count as still loaded.
    load_.Begin();
    exchange_.Begin();
    parametersRequested_ = false;
    SetParametersTaken(false);
    currentPoint_ = 1;
    // From here the port delivers S records to this window until UnloadBase or the destructor
    // deregisters it.
    if (links_.port()) links_.port()->RegisterForSRecord(this, false);
    dialogState_ = CalibrationState::AwaitingParameters;
}

void CalibrationDialogue::UnloadBase() {
    load_.End();
    exchange_.End();
    if (links_.port()) links_.port()->DeRegisterForAll(this);
}

void CalibrationDialogue::CompleteExchange() {
    dialogState_ = CalibrationState::Idle;
    exchange_.Done();
}

void CalibrationDialogue::ForgetSends() {
    exchange_.DropWaiting();
    exchange_.Done();
}

void CalibrationDialogue::PortLost() {
    // A lost port is reported only while loaded, so an unloaded window shows no message.
    if (load_.loaded()) exchange_.TellPortClosed();
}

void CalibrationDialogue::Activate() {
    // Nothing happens for an unloaded window: the read and the tune record both need the load's
    // registration.
    if (!load_.loaded()) return;
    if (PortChanged(links_.port(), lastPortNumber_)) {
        // A different port may lead to a different radio, so the parameters held for the old one
        // cannot be used and are read again.
        parametersRequested_ = false;
        PortMoved();
    }
    if (!parametersRequested_) {
        ReadCurrentParameters();
    } else if (dialogState_ == CalibrationState::ParametersReady) {
        // This pair of parameter values is refused with kUnsupportedModemText, and the window is
        // closed rather than set up.
        if (panelParameters_.eepromVersion == 2 && panelParameters_.model == 4) {
            // Not Idle while the message is up: no poll goes to the modem the window refuses.
            const LoadToken::Value token = load_.Take();
            if (links_.services.dialogs)
                links_.services.dialogs->messageBox(kUnsupportedModemText, "", MsgButtons::OK, MsgIcon::None);
            // The message box can outlast the window: if it closed or loaded again meanwhile, its
            // state is left alone.
            if (load_.Still(token)) dialogState_ = CalibrationState::Idle;
            CloseIfStill(token);
            return;
        }
        // Going Idle before sending lets the subclass's SendPointTuneRecord open its exchange.
        dialogState_ = CalibrationState::Idle;
        SendPointTuneRecord();
    }
}

void CalibrationDialogue::ReadCurrentParameters() {
    // What was asked before is dropped; the exchange open is over, unless a point is being
    // measured: it goes on to its unkey.
    exchange_.DropWaiting();
    if (!Measuring()) exchange_.Done();
    links_.windows().ReadCurrentParameters(*this);
    dialogState_ = CalibrationState::AwaitingParameters;
    parametersRequested_ = true;
}

void CalibrationDialogue::SetPointFrequencies() {
    const TuneRecord& t = tuneRecord_;
    // An invalid type or range leaves the previous frequencies in place, since either would index
    // radioSpecs outside its table.
    if (!RadioTypeValid(t.radioType) || !RadioRangeValid(t.radioRange)) return;
    const RadioSpec& spec =
        links_.records.testParameters.radioSpecs[static_cast<std::size_t>(t.radioType + 3 * t.radioRange + 30 * currentPoint_)];
    tuneRecord_.txFrequency = spec.txFrequency + settings_.txFreqOffset;
    tuneRecord_.rxFrequency = spec.rxFrequency + settings_.rxFreqOffset;
}

void CalibrationDialogue::UpdateParms(bool parmsWereFound) {
    if (!load_.loaded()) return;
    // A result counts only while this window awaits its own read; a failed read or one arriving in
    // another state just ends the open exchange.
    if (parmsWereFound && dialogState_ == CalibrationState::AwaitingParameters) {
        panelParameters_ = links_.records.currentParameters;
        tuneRecord_.radioType = panelParameters_.radioType;
        tuneRecord_.radioRange = panelParameters_.radioRange;
        SetPointFrequencies();
        BuildTuneRecord(links_.records, tuneRecord_, panelParameters_);
        ShowParametersTaken();
        SetParametersTaken(true);
        dialogState_ = CalibrationState::ParametersReady;
        // An active window sets the radio up at once; an inactive one stays ParametersReady until
        // Activate runs.
        if (Active()) Activate();
    } else {
        CompleteExchange();
    }
}

std::string CalibrationDialogue::RecordLine(const TuneRecord& record) const {
    return TuneRecordLine(links_.modes, links_.records, record);
}

void CalibrationDialogue::LeaveForSwap() {
    // Read before Leave, so that the T0 follows only a radio that was in its test before leaving.
    const bool inTest = exchange_.inTest();
    exchange_.Leave(false);
    // The unkey went first; "T0" then takes the radio out of its test as well.
    if (inTest && exchange_.lineUp())
        exchange_.Ask({.start = [](RadioExchange::Line& line) { line.Post(CommandLine("T0"), RadioExchange::Keying::Unkeys); },
                       .supersedes = true});
    // Nothing meant for the radio left goes to the one the port leads to next.
    ForgetSends();
    dialogState_ = CalibrationState::Idle;
    // Disables the parameter actions until the next read on the new port succeeds.
    SetParametersTaken(false);
}

void CalibrationDialogue::SetParametersTaken(bool taken) {
    parametersTaken_ = taken;
    ShowActionsEnabled(taken);
}

void CalibrationDialogue::Close() {
    if (load_.loaded()) links_.host.CloseWindow();
}

void CalibrationDialogue::CloseIfStill(LoadToken::Value token) {
    // Compares against a token taken before a message box, so a window closed or reloaded
    // meanwhile is not closed again.
    if (load_.Still(token)) links_.host.CloseWindow();
}

void CalibrationDialogue::WriteBack() {
    links_.records.currentParameters = panelParameters_;
    // The read/write window writes the copy; nullptr gives it no client to report back to.
    links_.windows().RestartParmsReadWrite(ParmsMode::WriteCurrent, nullptr);
}

bool CalibrationDialogue::Ask(const std::string& question) {
    // Without a dialog service the answer counts as No.
    return links_.services.dialogs &&
           links_.services.dialogs->messageBox(question, "", MsgButtons::YesNo, MsgIcon::None) == MsgAnswer::Yes;
}

void CalibrationDialogue::Tell(const std::string& text) {
    // Without a dialog service the text is not shown.
    if (links_.services.dialogs) links_.services.dialogs->messageBox(text, "", MsgButtons::OK, MsgIcon::Exclamation);
}

}  // namespace k45
