/*
 * Holds the ID list as decimal text, one entry per nonzero ID, and two working limit sets of ten
 * values, one of which the ten boxes show at a time. Switching sets and applying first read the
 * visible boxes into the set they show, then clamp the pair together. Only ApplyChanges writes the
 * list and limits back to the shared settings, and SaveTo writes those settings rather than the
 * working copies, so Save and Save As apply first.
 */
#include "diagnostics/diag_filt_editor.h"

#include <algorithm>
#include <filesystem>

#include "base/converters.h"
#include "base/ini_routines.h"
#include "base/save_file.h"
#include "base/utilities.h"
#include "platform/dialogs.h"

namespace k45 {

namespace {

// The alarm/filter files' dialog: data files shown first, ".dia" added to a name without one.
FileDialogRequest DiaRequest(const char* title) {
    return FileDialogRequest{title, "All Files (*.*)|*.*|Data Files (*.dia)|*.dia", {}, {}, "dia", 2};
}

}  // namespace

// Only the locale is copied; the settings and dialogs are held by reference and must outlive the
// editor.
DiagFiltEditor::DiagFiltEditor(DiagSettings& settings, Dialogs& dialogs, const LocaleInfo& locale)
    : settings_(settings), dialogs_(dialogs), locale_(locale) {}

void DiagFiltEditor::Load() {
    FillIdList();
    editAlarm_ = settings_.alarmLimits;
    editFilter_ = settings_.filterLimits;
    ClampLimits(editAlarm_, editFilter_);
    alarmsShown_ = true;
    ShowLimits(editAlarm_);
}

// Keeps the selection at the same position where it still exists: with 3 entries and index 5
// selected before, index 2 is selected; an empty list gives no selection and an empty entry box.
void DiagFiltEditor::FillIdList() {
    const int remembered = selected_;
    ids_.clear();
    for (int i = 0; i < settings_.filterIdCount; ++i) AddIdToList(settings_.filterIds[static_cast<std::size_t>(i)]);
    const int n = static_cast<int>(ids_.size());
    int sel = remembered < 0 ? 0 : remembered;
    if (sel >= n) sel = n - 1;
    SelectId(sel);
    idEntry_ = sel >= 0 ? std::to_string(settings_.filterIds[static_cast<std::size_t>(sel)]) : std::string();
}

// Zero is never added and a listed ID is not added twice; either way the entry holding the ID
// becomes selected, so adding 9 to the list 5, 9 only selects index 1.
void DiagFiltEditor::AddIdToList(std::uint32_t id) {
    auto find = [&] {
        for (std::size_t i = 0; i < ids_.size(); ++i) {
            std::uint32_t v = 0;
            if (ParseUnitIdItem(ids_[i], v) && v == id) return static_cast<int>(i);
        }
        return -1;
    };
    if (id != 0 && find() < 0) ids_.push_back(std::to_string(id));
    const int at = find();
    if (at >= 0) SelectId(at);
}

// Any index outside the list means no selection, and the short-ID text is then left as it was.
void DiagFiltEditor::SelectId(int index) {
    selected_ = (index >= 0 && index < static_cast<int>(ids_.size())) ? index : -1;
    ShowShortId();
}

void DiagFiltEditor::ShowShortId() {
    std::uint32_t v = 0;
    if (selected_ < 0 || !ParseUnitIdItem(ids_[static_cast<std::size_t>(selected_)], v)) return;
    shortIdText_ = ShortIdText(v);
}

// Text that does not parse as a unit ID is ignored; the size check applies only to a new nonzero
// ID, so re-entering a listed one still selects it.
void DiagFiltEditor::AddId() {
    std::uint32_t id = 0;
    if (!ParseUnitIdItem(idEntry_, id)) return;
    const bool listed = std::any_of(ids_.begin(), ids_.end(), [&](const std::string& s) {
        std::uint32_t v = 0;
        return ParseUnitIdItem(s, v) && v == id;
    });
    // The settings hold at most 2048 IDs; the list must not offer more.
    if (!listed && id != 0 && static_cast<int>(ids_.size()) >= kMaxFilterIds) {
        dialogs_.messageBox("The ID List is full: it holds at most 2048 IDs.", kDiagFiltCaption, MsgButtons::OK,
                            MsgIcon::Exclamation);
        return;
    }
    AddIdToList(id);
}

// The next entry takes the removed one's place and is selected; removing the last entry selects
// the new last one.
void DiagFiltEditor::DeleteId() {
    if (selected_ < 0) return;
    const int remembered = selected_;
    ids_.erase(ids_.begin() + selected_);
    const int n = static_cast<int>(ids_.size());
    SelectId(remembered < n ? remembered : n - 1);
}

void DiagFiltEditor::SetBox(int index, const std::string& text) {
    if (index >= 0 && index < 10) boxes_[static_cast<std::size_t>(index)] = text;
}

void DiagFiltEditor::ShowLimits(const DiagLimits& l) {
    for (int i = 0; i < 10; ++i) boxes_[static_cast<std::size_t>(i)] = DiaLimitText(LimitField(l, i), locale_);
}

// A box whose text does not convert leaves its field unchanged.
void DiagFiltEditor::ReadLimits(DiagLimits& l) const {
    for (int i = 0; i < 10; ++i)
        if (const auto v = TextToSingle(boxes_[static_cast<std::size_t>(i)], locale_)) LimitField(l, i) = *v;
}

void DiagFiltEditor::ShowAlarms() {
    // Asking for the set already shown keeps the boxes as typed; otherwise the boxes are read into
    // the set they showed before switching.
    if (alarmsShown_) return;
    ReadLimits(editFilter_);
    ClampLimits(editAlarm_, editFilter_);
    alarmsShown_ = true;
    ShowLimits(editAlarm_);
}

void DiagFiltEditor::ShowFilters() {
    if (!alarmsShown_) return;
    ReadLimits(editAlarm_);
    ClampLimits(editAlarm_, editFilter_);
    alarmsShown_ = false;
    ShowLimits(editFilter_);
}

void DiagFiltEditor::ApplyChanges() {
    // Zeroing first leaves no old IDs past the new count; at most kMaxFilterIds entries are kept.
    settings_.filterIds.fill(0);
    int n = 0;
    for (const auto& s : ids_) {
        std::uint32_t v = 0;
        if (n < kMaxFilterIds && ParseUnitIdItem(s, v)) settings_.filterIds[static_cast<std::size_t>(n++)] = v;
    }
    settings_.filterIdCount = static_cast<std::int16_t>(n);
    RebuildIdLists(settings_);
    ReadLimits(alarmsShown_ ? editAlarm_ : editFilter_);
    ClampLimits(editAlarm_, editFilter_);
    settings_.alarmLimits = editAlarm_;
    settings_.filterLimits = editFilter_;
}

void DiagFiltEditor::SaveTo(const std::string& fileName) {
    std::string error;
    if (!SaveDiaFile(settings_, fileName, &error))
        dialogs_.messageBox("The alarm/filter file could not be saved.\r\n" + error, kDiagFiltCaption, MsgButtons::OK,
                            MsgIcon::Exclamation);
}

void DiagFiltEditor::OpenClicked(const std::string& programFolder) {
    std::string& diaFileName = windowSettings_.diaFileName;
    const auto chosen =
        dialogs_.openFile(ProposingFile(DiaRequest("Open Alarm/Filter File"), diaFileName, programFolder));
    if (!chosen || chosen->empty()) return;
    diaFileName = *chosen;
    // The file replaces the shared settings at once, and any unapplied edits are overwritten from
    // it.
    LoadDiaFile(settings_, locale_, diaFileName);
    FillIdList();
    ClampLimits(settings_.alarmLimits, settings_.filterLimits);
    editAlarm_ = settings_.alarmLimits;
    editFilter_ = settings_.filterLimits;
    ShowLimits(alarmsShown_ ? editAlarm_ : editFilter_);
}

void DiagFiltEditor::SaveClicked(const std::string& programFolder) {
    const std::string& diaFileName = windowSettings_.diaFileName;
    std::error_code ec;
    // With no file name yet, or the named file gone, Save acts as Save As.
    if (diaFileName.empty() || !std::filesystem::exists(diaFileName, ec)) {
        SaveAsClicked(programFolder);
        return;
    }
    ApplyChanges();
    ShowLimits(alarmsShown_ ? editAlarm_ : editFilter_);
    SaveTo(diaFileName);
}

void DiagFiltEditor::SaveAsClicked(const std::string& programFolder) {
    std::string& diaFileName = windowSettings_.diaFileName;
    if (!ChooseSaveFile(dialogs_, DiaRequest("Save Alarm/Filter File"), diaFileName, programFolder)) return;
    ApplyChanges();
    ShowLimits(alarmsShown_ ? editAlarm_ : editFilter_);
    SaveTo(diaFileName);
}

void DiagFiltEditor::CloseFromCode() {
    // Yes only applies to the shared settings and writes no file; No leaves the settings
    // unchanged.
    if (dialogs_.messageBox("Save Data before closing?", kDiagFiltCaption, MsgButtons::YesNo, MsgIcon::Question) ==
        MsgAnswer::Yes)
        ApplyChanges();
}

}  // namespace k45
