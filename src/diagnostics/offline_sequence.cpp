// The Offline Diagnostics dialogue's scan: Get Diags / Stats asks "AS" and then "NS" of the
// local unit, of the one remote unit selected or typed, or of the local unit and every station of
// the remote ID list in turn; each next step goes once the exchange lets it, and the scan ends
// (by itself, by Stop or by a loss) with its start's selection restored. Also which unit a
// command goes to: the local ID, a remote ID the operator must give, and the station it is kept
// under.
#include "diagnostics/offline_diag.h"
#include "model/app_state.h"
#include "platform/dialogs.h"

namespace k45 {

namespace {

constexpr const char* kRemoteIdMessage = "The Remote ID must be a whole number from 0 to 4294967295.";

}  // namespace

// ---- targets ----

std::optional<std::uint32_t> OfflineDiagDialogue::LocalId() const {
    std::uint32_t id = 0;
    if (ParseUnitIdItem(d_.localId, id)) return id;
    return std::nullopt;
}

std::optional<std::uint32_t> OfflineDiagDialogue::RemoteTargetId(bool quiet) {
    std::uint32_t id = 0;
    if (ParseUnitIdItem(d_.remoteText, id)) return id;
    // Never sent to unit 0 or to the previous remote: the operator must give a real ID.
    if (!quiet)
        exchange_.BoxUp([&] {
            services_.dialogs->messageBox(kRemoteIdMessage, std::string(), MsgButtons::OK, MsgIcon::Exclamation);
        });
    return std::nullopt;
}

int OfflineDiagDialogue::StationOfRemote(std::uint32_t id) {
    if (d_.remoteSelected >= 0 && d_.remoteSelected < remoteCount()) return d_.remoteSelected + 1;
    for (int i = 0; i < remoteCount(); ++i) {
        std::uint32_t listed = 0;
        if (ParseUnitIdItem(d_.remoteIds[static_cast<std::size_t>(i)], listed) && listed == id) return i + 1;
    }
    // A typed ID that is not listed keeps a station of its own after the listed ones.
    for (std::size_t i = 0; i < extraIds_.size(); ++i)
        if (extraIds_[i] == id) return remoteCount() + 1 + static_cast<int>(i);
    extraIds_.push_back(id);
    stations_.emplace_back();
    return static_cast<int>(stations_.size()) - 1;
}

// ---- sequences ----

void OfflineDiagDialogue::StartDiagnostics() {
    std::optional<std::uint32_t> remote;
    if (!d_.optionLocal) {
        if (!d_.optionRemoteList) {
            remote = RemoteTargetId();
            if (!remote) return;
        }
    }
    ClearDiagnosticsDisplay();
    ClearStatsDisplay();
    d_.progress = 0;
    savedRemoteIndex_ = d_.remoteSelected;
    savedRemoteText_ = d_.remoteText;
    progressWords_ = 0;
    if (d_.optionLocal || d_.optionRemoteList) {
        stationIndex_ = 0;
        stations_[0].stationId = LocalId().value_or(0);
        Issue(true, 0, "AS");
        scanList_ = !d_.optionLocal;
        stationsExpected_ = scanList_ ? remoteCount() + 1 : 1;
    } else {
        stationIndex_ = StationOfRemote(*remote);
        stations_[static_cast<std::size_t>(stationIndex_)].stationId = *remote;
        Issue(false, *remote, "AS");
        scanList_ = false;
        stationsExpected_ = 1;
    }
    wordCount_ = 0;
    replyState_ = OfflineReplyState::AwaitingDiagnostics;
    sequenceMode_ = OfflineSequence::Diagnostics;
    stations_[static_cast<std::size_t>(stationIndex_)].diagValid = false;
    Changed();
}

void OfflineDiagDialogue::RequestNetworkStats() {
    StationEntry& st = stations_[static_cast<std::size_t>(stationIndex_)];
    if (!st.diagValid) {
        if (scanList_) NextListStation();
        else sequenceMode_ = OfflineSequence::None;
        return;
    }
    st.statsValid = false;
    Issue(stationIndex_ == 0, st.stationId, "NS");
    sequenceMode_ = OfflineSequence::Statistics;
    wordCount_ = 0;
    statsBytes_ = 0;
    statsGap_ = false;
    replyState_ = OfflineReplyState::AwaitingStatistics;
}

void OfflineDiagDialogue::NextListStation() {
    StationEntry& done = stations_[static_cast<std::size_t>(stationIndex_)];
    if (done.statsValid) {
        const std::int64_t local = LocalId().value_or(0);
        done.masterRssi = -1;
        for (int i = 0; i < done.statsCount; ++i)
            if (done.stats[static_cast<std::size_t>(i)].remoteId == local) {
                done.masterRssi = done.stats[static_cast<std::size_t>(i)].rssi;
                break;
            }
    }
    progressWords_ = static_cast<double>(stationIndex_ + 1) * kStationProgressWords;
    SetProgressWords();
    if (stationIndex_ >= remoteCount()) {
        sequenceMode_ = OfflineSequence::None;
        d_.progress = 0;
        RestoreStartSelection();
        return;
    }
    selectEventsOn_ = false;
    d_.remoteSelected = stationIndex_;
    d_.remoteText = d_.remoteIds[static_cast<std::size_t>(stationIndex_)];
    selectEventsOn_ = true;
    ++stationIndex_;
    ClearDiagnosticsDisplay();
    ClearStatsDisplay();
    StationEntry& st = stations_[static_cast<std::size_t>(stationIndex_)];
    std::uint32_t id = 0;
    // The listed remote IDs are ones the parser took.
    (void)ParseUnitIdItem(d_.remoteIds[static_cast<std::size_t>(stationIndex_ - 1)], id);
    st.stationId = id;
    st.diagValid = false;
    Issue(false, id, "AS");
    sequenceMode_ = OfflineSequence::ListDiagnostics;
    wordCount_ = 0;
    replyState_ = OfflineReplyState::AwaitingDiagnostics;
    Changed();
}

void OfflineDiagDialogue::EndCommand() {
    replyState_ = OfflineReplyState::Idle;
    if (stopRequested_) EndSequence();
    // The sequence's next step goes before the presses that wait; all go in turn once the line
    // lets them.
    else if (sequenceMode_ != OfflineSequence::None)
        exchange_.Ask(
            {.kind = static_cast<int>(Request::NextStep), .start = [this](ExchangeLine&) { SequenceStep(); }, .evenInactive = true});
    exchange_.Done();
    Changed();
}

void OfflineDiagDialogue::SequenceStep() {
    if (sequenceMode_ == OfflineSequence::Diagnostics || sequenceMode_ == OfflineSequence::ListDiagnostics) {
        RequestNetworkStats();
    } else if (sequenceMode_ == OfflineSequence::Statistics) {
        if (scanList_) NextListStation();
        else sequenceMode_ = OfflineSequence::None;
    }
    Changed();
}

void OfflineDiagDialogue::EndSequence() {
    exchange_.Drop(static_cast<int>(Request::NextStep));
    stopRequested_ = false;
    sequenceMode_ = OfflineSequence::None;
    d_.progress = 0;
    RestoreStartSelection();
}

void OfflineDiagDialogue::RestoreStartSelection() {
    if (savedRemoteIndex_ >= 0 && savedRemoteIndex_ < remoteCount()) {
        d_.remoteSelected = savedRemoteIndex_;
        d_.remoteText = d_.remoteIds[static_cast<std::size_t>(savedRemoteIndex_)];
    } else {
        d_.remoteSelected = -1;
        d_.remoteText = savedRemoteText_;
    }
    // As the operator's selection would: the displays show that unit's results, not the last
    // unit scanned.
    ShowSelectedStation();
}

}  // namespace k45
