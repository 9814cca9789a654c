// What the Offline Diagnostics window shows: the remote ID list, the diagnostics and the
// statistics of the station selected (local, listed or typed), the scan's progress, and the small
// controls that choose what is shown.
#include <algorithm>

#include "base/converters.h"
#include "base/utilities.h"
#include "diagnostics/offline_diag.h"
#include "model/app_state.h"

namespace k45 {

// ---- displays ----

void OfflineDiagDialogue::Changed() { view_.DisplayChanged(); }

// The bar shows progressWords_ as a percentage of the words all expected stations would send,
// rounded half-even and capped at 100. For example, with 4 stations expected and words equal to
// one station's worth, it shows 25. The max with 1 keeps the divisor nonzero when no station is
// expected.
void OfflineDiagDialogue::SetProgressWords() {
    const double denom = static_cast<double>(std::max(stationsExpected_, 1)) * kStationProgressWords;
    d_.progress = static_cast<int>(std::min(100.0, RoundHalfEven(progressWords_ / denom * 100.0)));
}

// The list holds the filter IDs as decimal text, leaving out the local ID, 0 and duplicates. It is
// bounded by both filterIdCount and kMaxFilterIds.
void OfflineDiagDialogue::RebuildRemoteIdList() {
    const std::uint32_t local = LocalId().value_or(0);
    std::vector<std::string> ids;
    for (int i = 0; i < diagSettings_.filterIdCount && i < kMaxFilterIds; ++i) {
        const std::uint32_t id = diagSettings_.filterIds[static_cast<std::size_t>(i)];
        if (id == local || id == 0) continue;
        const std::string text = std::to_string(id);
        if (std::find(ids.begin(), ids.end(), text) == ids.end()) ids.push_back(text);
    }
    // When the local ID and the list are unchanged, it returns at once, so the stations' results
    // and the current selection stay.
    if (local == lastLocalId_ && !d_.remoteIds.empty() && ids == d_.remoteIds) return;
    lastLocalId_ = local;
    const int remembered = d_.remoteSelected;
    ClearDiagnosticsDisplay();
    ClearStatsDisplay();
    d_.remoteIds = ids;
    // The box is emptied with its list: nothing is sent to an ID that is no longer listed.
    d_.remoteText.clear();
    // The old selection index is kept but clamped to the new list. For example, a remembered 4 in
    // a list of 3 becomes 2, and an empty list gives -1, which selects nothing.
    int sel = remembered < 0 ? 0 : remembered;
    if (sel >= static_cast<int>(ids.size())) sel = static_cast<int>(ids.size()) - 1;
    // Every station result is dropped here. Index 0 is the local unit and listed ID i is index
    // i+1; typed IDs that are not listed get added after these later.
    stations_.assign(ids.size() + 1, StationEntry{});
    extraIds_.clear();
    if (sel >= 0) {
        d_.remoteSelected = sel;
        d_.remoteText = ids[static_cast<std::size_t>(sel)];
        ShowSelectedStation();
    } else {
        d_.remoteSelected = -1;
    }
}

// The selection is mapped to a stations_ index: 0 for the local unit, i+1 for listed entry i, and
// a position after the listed ones for a typed ID already kept in extraIds_. While selectEventsOn_
// is false it does nothing.
void OfflineDiagDialogue::ShowSelectedStation() {
    if (!selectEventsOn_) return;
    int k = -1;
    if (d_.optionLocal) {
        k = 0;
    } else if (d_.remoteSelected >= 0) {
        k = d_.remoteSelected + 1;
    } else {
        std::uint32_t id = 0;
        // Typed text that does not parse, or an ID with no station of its own yet, leaves k at -1,
        // so both displays are cleared.
        if (ParseUnitIdItem(d_.remoteText, id))
            for (std::size_t i = 0; i < extraIds_.size(); ++i)
                if (extraIds_[i] == id) k = remoteCount() + 1 + static_cast<int>(i);
    }
    if (k < 0 || k >= static_cast<int>(stations_.size())) {
        ClearDiagnosticsDisplay();
        ClearStatsDisplay();
    } else {
        const StationEntry& st = stations_[static_cast<std::size_t>(k)];
        if (st.diagValid) ShowDiagnostics(st.diagnostics);
        else ClearDiagnosticsDisplay();
        if (st.statsValid) FillStatsList(k);
        else ClearStatsDisplay();
    }
    Changed();
}

// diagSelect picks one of three value sets of the record. Nothing changes unless parmsRequested_
// is set. A set whose values and counts are all zero counts as no reading and clears the display.
void OfflineDiagDialogue::ShowDiagnostics(const DiagnosticsRecord& r) {
    const int s = std::clamp(d_.diagSelect, 0, 2);
    if (!parmsRequested_) return;
    const DiagValueSet& v = r.set(static_cast<DiagGroup>(s));
    const bool allZero = v.battery() == 0 && v.analogVcc() == 0 && v.temperature() == 0 && v.rssi() == 0 &&
                         v.forwardPower() == 0 && v.reversePower() == 0 &&
                         static_cast<std::int64_t>(r.goodCount) == 0 && static_cast<std::int64_t>(r.totalCount) == 0 &&
                         static_cast<std::int64_t>(r.dcdCount) == 0;
    if (allZero) {
        ClearDiagnosticsDisplay();
        return;
    }
    const LocaleInfo& loc = files_.locale;
    d_.battery = FormatBatteryVolts(v.battery(), loc);
    d_.analogVcc = FormatAnalogVccVolts(v.analogVcc(), loc);
    d_.temperature = FormatTemperatureC(v.temperature());
    d_.rssiLevel = FormatNegativeDbm(v.rssi());
    d_.fwdPwr = FormatTenthsWatts(v.forwardPower(), loc);
    d_.revPwr = FormatTenthsWatts(v.reversePower(), loc);
    d_.preambleGood = WholeText(r.goodCount);
    d_.preambleTotal = WholeText(r.totalCount);
    d_.preambleDcd = WholeText(r.dcdCount);
}

void OfflineDiagDialogue::ClearDiagnosticsDisplay() {
    d_.battery = d_.analogVcc = "---- V";
    d_.temperature = "---- C";
    d_.rssiLevel = "---- dBm";
    d_.fwdPwr = d_.revPwr = "---- W";
    d_.preambleGood = d_.preambleTotal = d_.preambleDcd = "----";
}

// Only entries with a remoteId other than -1 are listed, and each item carries its index into
// st.stats. The previous selection is kept while it is still in range; otherwise the first item is
// selected.
void OfflineDiagDialogue::FillStatsList(int k) {
    const StationEntry& st = stations_[static_cast<std::size_t>(k)];
    const int remembered = d_.statsSelected;
    d_.statsList.clear();
    for (int i = 0; i < st.statsCount; ++i) {
        const RemoteStatsEntry& e = st.stats[static_cast<std::size_t>(i)];
        if (e.remoteId == -1) continue;
        d_.statsList.emplace_back(MarkedShortIdText(e.idTruncated != 0, e.remoteId), i);
    }
    const int n = static_cast<int>(d_.statsList.size());
    int sel = 0;
    if (n > 0) {
        sel = (remembered >= 0 && remembered < n) ? remembered : 0;
    } else {
        // An empty list gets a "----" placeholder that points at entry 0.
        d_.statsList.emplace_back("----", 0);
    }
    const int e = d_.statsList[static_cast<std::size_t>(sel)].second;
    if (e >= 0) ShowRemoteStats(st.stats[static_cast<std::size_t>(e)]);
    // selectEventsOn_ is off while the selection is set and is turned back on straight after.
    selectEventsOn_ = false;
    d_.statsSelected = sel;
    selectEventsOn_ = true;
}

// An entry whose fields are all zero counts as empty. Within a filled entry, a field of -1 shows
// dashes with its unit.
void OfflineDiagDialogue::ShowRemoteStats(const RemoteStatsEntry& e) {
    if (e.idTruncated == 0 && e.rssi == 0 && e.temperature == 0 && e.battery == 0 && e.forwardPower == 0 &&
        e.reversePower == 0) {
        ClearStatsLabels();  // the list just filled stays
        return;
    }
    const LocaleInfo& loc = files_.locale;
    d_.idTruncated = e.idTruncated == -1 ? "----" : e.idTruncated != 0 ? "Yes" : "No";
    d_.statsRssi = e.rssi == -1 ? "---- dBm" : FormatNegativeDbm(e.rssi);
    d_.statsTemp = e.temperature == -1 ? "---- C" : FormatTemperatureC(e.temperature);
    d_.statsBatt = e.battery == -1 ? "---- V" : FormatBatteryVolts(e.battery, loc);
    d_.statsFwdPwr = e.forwardPower == -1 ? "---- W" : FormatTenthsWatts(e.forwardPower, loc);
    d_.statsRevPwr = e.reversePower == -1 ? "---- W" : FormatTenthsWatts(e.reversePower, loc);
}

void OfflineDiagDialogue::ClearStatsLabels() {
    d_.idTruncated = "----";
    d_.statsRssi = "---- dBm";
    d_.statsTemp = "---- C";
    d_.statsBatt = "---- V";
    d_.statsFwdPwr = d_.statsRevPwr = "---- W";
}

// Unlike ClearStatsLabels, this also empties the list and deselects it.
void OfflineDiagDialogue::ClearStatsDisplay() {
    d_.statsList.clear();
    d_.statsSelected = -1;
    ClearStatsLabels();
}

// ---- small controls ----

void OfflineDiagDialogue::SetLocal(bool local) {
    d_.optionLocal = local;
    ShowSelectedStation();
}

void OfflineDiagDialogue::SetRemoteList(bool list) {
    d_.optionRemoteList = list;
    Changed();
}

// Indexes outside the listed IDs are ignored.
void OfflineDiagDialogue::SelectRemote(int index) {
    if (index < 0 || index >= remoteCount()) return;
    d_.remoteSelected = index;
    d_.remoteText = d_.remoteIds[static_cast<std::size_t>(index)];
    ShowSelectedStation();
}

// Text that matches a listed ID selects that entry; other text leaves the selection at -1, so the
// text is treated as a typed ID. The displays are not refreshed here.
void OfflineDiagDialogue::TypeRemote(const std::string& text) {
    d_.remoteText = text;
    d_.remoteSelected = -1;
    for (int i = 0; i < remoteCount(); ++i)
        if (d_.remoteIds[static_cast<std::size_t>(i)] == text) d_.remoteSelected = i;
}

void OfflineDiagDialogue::SelectDiagSet(int index) {
    d_.diagSelect = std::clamp(index, 0, 2);
    ShowSelectedStation();
}

void OfflineDiagDialogue::SelectStatsEntry(int index) {
    if (index < 0 || index >= static_cast<int>(d_.statsList.size())) return;
    d_.statsSelected = index;
    ShowSelectedStation();
}

// Channel indexes are held to 0..7.
void OfflineDiagDialogue::SelectChannel(int index) { d_.channelIndex = std::clamp(index, 0, 7); }

// The transmit time is held to 1..60 seconds.
void OfflineDiagDialogue::SetTxTime(int seconds) { d_.txTime = std::clamp(seconds, 1, 60); }

}  // namespace k45
