/*
 * Runs the Online Diagnostics dialogue. Load registers for raw data on the primary port, Activate
 * sets that port to the modem's raw-output rate and asks for the current parameters, and
 * UpdateParms turns the reply into that rate and the Listening state. Only while Listening does
 * RxRawData feed received text to the framer; each whole packet is decoded, added to the history
 * and shown in the grid when it passes the ID filter. A silence timer restarts the framer after a
 * gap, and a LoadToken taken before each modal step stops work for a load that has since ended.
 */
#include "diagnostics/online_diag.h"

#include <algorithm>

#include "diagnostics/diag_save.h"
#include "model/app_state.h"
#include "platform/dialogs.h"
#include "platform/scheduler.h"
#include "serial/class_comm.h"

namespace k45 {

// Families 12 and 6 share the first two rows, and index 2 tells them apart. For example, model 6
// at index 2 gives 19200, model 12 at index 2 gives 2400, and any other model at index 1 gives
// 2400. An index outside 0..2 gives 9600 for every model.
std::int32_t RawOutputBaud(std::int16_t model, std::int16_t baudRate) {
    switch (baudRate) {
        case 0: return (model == 12 || model == 6) ? 4800 : 1200;
        case 1: return (model == 12 || model == 6) ? 9600 : 2400;
        case 2: return model == 12 ? 2400 : model == 6 ? 19200 : 4800;
        default: return 9600;
    }
}

OnlineDiagDialogue::OnlineDiagDialogue(DialogueLinks links, const DiagSettings& settings, OnlineDiagView& view)
    : modes_(links.modes),
      files_(links.files),
      current_(links.records.currentParameters),
      services_(links.services),
      links_(links),
      port_(links.ports.classCommPrimary),
      diagSettings_(settings),
      view_(view),
      silenceTimer_(links.services.scheduler->createTimer()) {
    silenceTimer_->setInterval(kSilenceMs);
    // The timer works as one-shot: the handler disables it and drops any half-built packet, so
    // bytes after a 300 ms gap start a new frame.
    silenceTimer_->setHandler([this] {
        silenceTimer_->setEnabled(false);
        framer_.Reset();
    });
}

OnlineDiagDialogue::~OnlineDiagDialogue() {
    // Registration happens only in Load, so only a loaded dialogue with a port deregisters.
    if (load_.loaded() && port_) primary_().DeRegisterForAll(this);
}

void OnlineDiagDialogue::Load() {
    if (!port_) return;  // no port object yet: nothing to listen to
    load_.Begin();
    parmsRequested_ = false;
    rawBaudRate_ = 9600;
    parmsState_ = OnlineParmsState::AwaitParameters;
    paused_ = false;
    framer_.Reset();
    primary_().RegisterForRawData(this);
    // Clear empties the history first, so the filter and slot calls below redraw an empty grid.
    Clear();
    filterMode_ = IdFilterMode::Off;
    grid_.SetSlotted(false);
    if (settings_.idSelected) SetFilterMode(IdFilterMode::Selected);
    // List is applied after Selected, so when both options are saved List is the mode in use.
    if (settings_.idList) SetFilterMode(IdFilterMode::List);
    if (settings_.slotted) SetSlotted(true);
}

void OnlineDiagDialogue::Activate() {
    if (!load_.loaded() || !port_) return;
    // A refused setting shows its own box, under which the window may close.
    const LoadToken::Value token = load_.Take();
    (void)primary_().OverrideHandshaking(kRawTxMode, false, 0);
    (void)primary_().OverrideSettings({.baudRate = rawBaudRate_});
    // Stops here when load_ no longer matches the token taken before the port changes.
    if (!load_.Still(token)) return;
    // A different port number means the parameters were read elsewhere, so the read is asked for
    // again below.
    if (primary_().settings().portNumber != lastPortNumber_) {
        lastPortNumber_ = primary_().settings().portNumber;
        parmsRequested_ = false;
    }
    // The first activation of a load asks for the parameters. The activation after the reply
    // (AwaitActivation) starts listening and checks the gate mode.
    if (!parmsRequested_) {
        RequestCurrentParms();
    } else if (parmsState_ == OnlineParmsState::AwaitActivation) {
        parmsState_ = OnlineParmsState::Listening;
        if (!IsSet(current_.diagGateMode)) {
            services_.dialogs->messageBox("Modem is not Programmed with 'Output Raw Diagnostic Data Only'.",
                                          "Programming Error");
            // The message box may outlast the load, so the token is checked again before the combo
            // is filled.
            if (!load_.Still(token)) return;
        }
    }
    FillFilterIdCombo();
}

void OnlineDiagDialogue::RequestCurrentParms() {
    parmsState_ = OnlineParmsState::AwaitParameters;
    parmsRequested_ = true;
    // The reply arrives through UpdateParms.
    links_.windows().ReadCurrentParameters(*this);
}

void OnlineDiagDialogue::UpdateParms(bool parmsWereFound) {
    if (!load_.loaded()) return;
    // A failed read, or a reply outside AwaitParameters, takes the else branch: listening starts
    // at whatever rate the port has now.
    if (parmsWereFound && parmsState_ == OnlineParmsState::AwaitParameters) {
        rawBaudRate_ = RawOutputBaud(current_.model, current_.baudRate);
        parmsState_ = OnlineParmsState::AwaitActivation;
        // Activate applies the new rate. If the window is not the active child, the rate waits for
        // its next activation.
        if (view_.IsActiveChild()) Activate();
    } else {
        parmsState_ = OnlineParmsState::Listening;
        rawBaudRate_ = primary_().settings().portSettings.baudRate;
    }
}

void OnlineDiagDialogue::Unload() {
    if (!load_.loaded()) return;
    load_.End();
    // Stopped so that no framer reset fires on an unloaded dialogue.
    silenceTimer_->setEnabled(false);
    if (port_) primary_().DeRegisterForAll(this);
}

void OnlineDiagDialogue::RxRawData(const std::string& rxStr) {
    if (!load_.loaded() || paused_ || parmsState_ != OnlineParmsState::Listening) return;
    // Disabling and then enabling restarts the 300 ms count from this chunk.
    silenceTimer_->setEnabled(false);
    silenceTimer_->setEnabled(true);
    // ShowRecord sets the flag, so the view is told once per chunk however many packets it held.
    gridDirty_ = false;
    framer_.Feed(rxStr, [this](const std::uint8_t* p) { OnPacket(p); });
    if (gridDirty_) view_.GridChanged();
}

void OnlineDiagDialogue::OnPacket(const std::uint8_t* packet) {
    const auto r = DecodeOnlinePacket(packet, diagSettings_.alarmLimits, diagSettings_.filterLimits,
                                      services_.scheduler->wallClockSeconds());
    if (!r) {
        // Rejected packets are counted and shown only in engineer mode; in any other mode they are
        // dropped silently.
        if (modes_.engineerMode) {
            rejected_ += 1;
            testCount_ = std::to_string(rejected_);
            view_.ShowTestCount(testCount_);
        }
        return;
    }
    history_.Add(*r);
    ShowRecord(*r);
}

void OnlineDiagDialogue::ShowRecord(const OnlineDiagRecord& r) {
    if (filterMode_ == IdFilterMode::Off || PassesIdFilter(r, filterMode_, diagSettings_, comboText())) {
        grid_.Display(r);
        gridDirty_ = true;
    }
}

std::string OnlineDiagDialogue::comboText() const {
    // With no entry selected, or an index past the list, the text is empty.
    if (filterSelected_ < 0 || filterSelected_ >= static_cast<int>(filterEntries_.size())) return std::string();
    return filterEntries_[static_cast<std::size_t>(filterSelected_)];
}

void OnlineDiagDialogue::SetPause(bool paused) {
    paused_ = paused;
    // Bytes before and after a pause are never joined into one packet.
    framer_.Reset();
}

void OnlineDiagDialogue::SetFilterMode(IdFilterMode mode) {
    filterMode_ = mode;
    RedisplayHistory();
}

void OnlineDiagDialogue::SetSlotted(bool slotted) {
    grid_.SetSlotted(slotted);
    RedisplayHistory();
}

void OnlineDiagDialogue::SelectFilterEntry(int index) {
    // An index outside the list means no selection (-1).
    filterSelected_ = (index >= 0 && index < static_cast<int>(filterEntries_.size())) ? index : -1;
    if (filterMode_ == IdFilterMode::Selected) RedisplayHistory();
}

void OnlineDiagDialogue::FillFilterIdCombo() {
    // The earlier index is kept, clamped to the new list. With 3 entries, an index of 5 becomes 2
    // and -1 becomes 0; an empty list leaves -1.
    const int noted = filterSelected_;
    filterEntries_ = FilterIdEntries(diagSettings_);
    int sel = noted < 0 ? 0 : noted;
    if (sel >= static_cast<int>(filterEntries_.size())) sel = static_cast<int>(filterEntries_.size()) - 1;
    filterSelected_ = sel;
    view_.ShowFilterEntries(filterEntries_, sel);
    // Only the Selected mode depends on the combo, so only that mode redraws.
    if (sel >= 0 && filterMode_ == IdFilterMode::Selected) RedisplayHistory();
}

void OnlineDiagDialogue::RedisplayHistory() {
    grid_.Clear();
    const int n = history_.count();
    for (int i = 0; i < n; ++i) {
        const OnlineDiagRecord& r = history_.at(i);
        if (filterMode_ == IdFilterMode::Off || PassesIdFilter(r, filterMode_, diagSettings_, comboText()))
            grid_.Display(r);
        // Progress is shown every 256 records and at the last one. With 1000 records it shows 0,
        // 25, 51, 76 and 100 percent; a single record shows none.
        if (n > 1 && (i % 256 == 0 || i == n - 1)) view_.SetProgress(100 * i / (n - 1));
    }
    view_.SetProgress(0);
    grid_.SetTopRow(0);
    view_.GridChanged();
}

void OnlineDiagDialogue::SetGridVisibleRows(int rows) {
    // A count below 1 is compared as 1, so a grid already at one row ignores a count of 0.
    if (std::max(rows, 1) == grid_.visibleRows()) return;
    grid_.SetVisibleRows(rows);
    view_.GridChanged();
}

void OnlineDiagDialogue::Clear() {
    grid_.Clear();
    history_.Clear();
    rejected_ = 0;
    testCount_ = std::to_string(rejected_);
    view_.ShowTestCount(testCount_);
    view_.GridChanged();
}

bool OnlineDiagDialogue::Save(const std::string& path, SaveMode mode, std::string* error) {
    const bool ok = WriteOnlineSaveFile(path, mode, grid_, error, [this](int p) { view_.SetProgress(p); });
    // The progress bar is cleared whether or not the write worked.
    view_.SetProgress(0);
    return ok;
}

void OnlineDiagDialogue::SaveClicked() {
    Dialogs& dialogs = *services_.dialogs;
    // The file dialog and the boxes run loops of their own, under which the window may close:
    // the grid of another load is never written.
    const LoadToken::Value token = load_.Take();
    const auto chosen = ChooseDiagnosticsFile(dialogs, settings_.saveFile, files_.places.programFolder);
    if (!load_.Still(token)) return;
    if (chosen) {
        // The empty-grid check comes after the file choice, so the name is chosen before this
        // message appears.
        if (grid_.rowsUsed() == 0) {
            dialogs.messageBox("There is no Online Diagnostics to save yet!");
        } else if (const auto mode = AskSaveMode(dialogs, *chosen, OnlineExistsQuestion(*chosen))) {
            if (!load_.Still(token)) return;
            std::string error;
            if (!Save(*chosen, *mode, &error)) dialogs.messageBox(error, kSaveDiagsTitle, MsgButtons::OK, MsgIcon::Exclamation);
        }
        if (!load_.Still(token)) return;
    }
    view_.SetProgress(0);
}

}  // namespace k45
