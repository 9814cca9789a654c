/*
 * Edits a copy of a production test record through text and index fields held in c_. Load or
 * Update copies the record and Display fills the fields from it; the UI changes the fields, and
 * Store writes them back into the copy, which Save returns. Switching tab, tuning-grid columns,
 * type, range, RSSI point or temperature point stores the fields being left before showing the new
 * ones, so edits survive the switch. shownType_ and shownRange_ name the radio spec entries whose
 * three frequencies are shown and later stored. Number fields are parsed with the locale, and text
 * that doesn't parse leaves the record's value unchanged.
 */
#include "tuning/prod_freqs_editor.h"

#include <algorithm>
#include <cstdio>

#include "base/converters.h"
#include "base/utilities.h"
#include "radio/radio_codes.h"
#include "tuning/tune_selection.h"

namespace k45 {
namespace {

// Maps a tuning-grid column index to its three-value DacValues array; 0 to 5 are listed, and any
// other k, such as 6, gives txFc5.
std::array<std::int16_t, 3>& TuneParm(DacValues& d, int k) {
    switch (k) {
    case 0: return d.powerAdj;
    case 1: return d.modAdj;
    case 2: return d.frontEndAdj;
    case 3: return d.fcAdj.rxFc8;
    case 4: return d.fcAdj.rxFc5;
    case 5: return d.fcAdj.txFc8;
    default: return d.fcAdj.txFc5;
    }
}

std::size_t At(int i) { return static_cast<std::size_t>(i); }

}  // namespace

// Returns an empty caption for an index outside the parameter count.
const char* ProdTuneParmCaption(int k) {
    static const char* const captions[kProdTuneParmCount] = {"Pwr", "Mod", "Front", "RxFC8", "RxFC5", "TxFC8", "TxFC5"};
    return k >= 0 && k < kProdTuneParmCount ? captions[k] : "";
}

ProdFreqsEditor::ProdFreqsEditor(const SharedRecords& records, const LocaleInfo& locale)
    : records_(records), locale_(locale) {}

// Resets the tab, the grid's first column and both points. It offers only the radio types 0 to 2
// enabled in the shared records and clears the type so Display chooses it.
void ProdFreqsEditor::Load(const ProductionTestRecord& record) {
    edit_ = record;
    c_.tab = 0;
    c_.firstTuneParm = 0;
    c_.rssiPoint = c_.tempPoint = 0;
    c_.types.clear();
    for (std::int32_t t = 0; t < 3; ++t)
        if (records_.radioTypeEnabled[At(t)]) c_.types.push_back(t);
    c_.type.reset();
    Display();
}

// Unlike Load, this keeps the tab, grid position, points and offered types, and only replaces the
// record.
void ProdFreqsEditor::Update(const ProductionTestRecord& record) {
    edit_ = record;
    Display();
}

const ProductionTestRecord& ProdFreqsEditor::Save() {
    // Store runs first so edits still in the fields reach the record; the level codes are then
    // copied into rssiPoints as well.
    Store();
    edit_.rssiPoints.levelCode = edit_.rssiTempComp.levelCode;
    return edit_;
}

// Offers the ranges 0 to 9 enabled for the type, and none for an invalid type such as -1. With
// offered {2, 5, 7}, a kept 4 gives 5, a kept 8 gives 7, and a kept 2 stays 2.
void ProdFreqsEditor::FillRanges(std::int32_t type, std::int32_t keepRange) {
    c_.ranges.clear();
    if (RadioTypeValid(type))
        for (std::int32_t r = 0; r < 10; ++r)
            if (records_.rangeEnabled[At(type)][At(r)]) c_.ranges.push_back(r);
    // The range kept when offered, else the next higher offered range, else the highest.
    c_.range.reset();
    for (std::int32_t r : c_.ranges)
        if (r >= keepRange) {
            c_.range = r;
            break;
        }
    if (!c_.range && !c_.ranges.empty()) c_.range = c_.ranges.back();
}

void ProdFreqsEditor::Display() {
    // The record's type, else the last offered.
    const auto listed = std::find(c_.types.begin(), c_.types.end(), edit_.radioType);
    if (listed != c_.types.end()) c_.type = *listed;
    else if (!c_.types.empty()) c_.type = c_.types.back();
    else c_.type.reset();
    FillRanges(c_.type.value_or(-1), edit_.radioRange);
    // The boxes show (and later store into) the record's own entries when it names valid ones.
    const bool own = RadioSpecIndexValid(edit_.radioType, edit_.radioRange, 0);
    shownType_ = own ? edit_.radioType : c_.type.value_or(0);
    shownRange_ = own ? edit_.radioRange : c_.range.value_or(0);
    // A value a list cannot take leaves it as it was.
    if (edit_.rxOffsetIndex >= 0 && edit_.rxOffsetIndex < kOffsetEntryCount) c_.rxOffset = edit_.rxOffsetIndex;
    if (edit_.txOffsetIndex >= 0 && edit_.txOffsetIndex < kOffsetEntryCount) c_.txOffset = edit_.txOffsetIndex;
    c_.sa7026 = IsSet(edit_.sa7026Synthesizer);
    ShowFrequencies();
    for (int col = 0; col < kProdTuneColumns; ++col) {
        const auto& values = TuneParm(edit_.defaultDacValues, c_.firstTuneParm + col);
        for (int p = 0; p < 3; ++p) c_.tuneGrid[At(col)][At(p)] = std::to_string(values[At(p)]);
    }
    const DacValues& d = edit_.defaultDacValues;
    c_.gainAdj = std::to_string(d.rxGainAdj);
    c_.devAdj = std::to_string(d.txDeviationAdj);
    c_.rssiCalAdj = std::to_string(d.rssiCalAdj);
    c_.pwrCalAdj = std::to_string(d.powerCalAdj);
    // The shortest form of the number, with the locale's separator.
    char buf[64];
    // %.15g gives the shortest form up to 15 significant digits: 1.5 becomes "1.5", then "1,5"
    // with a comma separator.
    std::snprintf(buf, sizeof buf, "%.15g", edit_.rxGainVpp);
    std::string vpp = buf;
    if (const auto dot = vpp.find('.'); dot != std::string::npos) vpp.replace(dot, 1, locale_.decimal);
    c_.rxGainVpp = vpp;
    // A transmit time outside 1 to 60 leaves the field as it was.
    if (edit_.txTime >= 1 && edit_.txTime <= 60) c_.txTime = edit_.txTime;
    const RssiTempComp& tc = edit_.rssiTempComp;
    const auto p = At(c_.rssiPoint), t = At(c_.tempPoint);
    // Only level codes from 0 to 90 are shown; others leave the field as it was.
    if (tc.levelCode[p] >= 0 && tc.levelCode[p] <= 90) c_.rssiDbm = tc.levelCode[p];
    c_.rssiTemp = std::to_string(tc.temperature[t]);
    c_.rssiA2D = std::to_string(tc.adReading[p][t]);
}

void ProdFreqsEditor::ShowFrequencies() {
    // Nothing is shown when the shown type and range name no valid entries; each of the three
    // points uses its own RadioSpecIndex entry.
    if (!RadioSpecIndexValid(shownType_, shownRange_, 0)) return;
    for (int p = 0; p < 3; ++p) {
        const RadioSpec& s = edit_.radioSpecs[At(RadioSpecIndex(shownType_, shownRange_, p))];
        c_.rxFreq[At(p)] = FormatMHz(s.rxFrequency, locale_);
        c_.txFreq[At(p)] = FormatMHz(s.txFrequency, locale_);
    }
}

void ProdFreqsEditor::StoreFrequencies() {
    if (!RadioSpecIndexValid(shownType_, shownRange_, 0)) return;
    for (int p = 0; p < 3; ++p) {
        RadioSpec& s = edit_.radioSpecs[At(RadioSpecIndex(shownType_, shownRange_, p))];
        // Text that doesn't parse as MHz leaves that frequency unchanged.
        if (const auto hz = MHzTextToHz(c_.rxFreq[At(p)], locale_)) s.rxFrequency = *hz;
        if (const auto hz = MHzTextToHz(c_.txFreq[At(p)], locale_)) s.txFrequency = *hz;
    }
}

void ProdFreqsEditor::StoreWhole(const std::string& text, std::int16_t& field) const {
    // Parses with the locale; on failure, the field keeps its value.
    if (const auto v = TextToInt16(text, locale_)) field = *v;
}

void ProdFreqsEditor::Store() {
    // Frequencies go into the entries shown so far before shownType_ and shownRange_ move to the
    // record's new type and range; done in the other order, they would overwrite the new entries.
    StoreFrequencies();
    if (c_.type) edit_.radioType = *c_.type;
    if (c_.range) edit_.radioRange = *c_.range;
    shownType_ = edit_.radioType;
    shownRange_ = edit_.radioRange;
    // Offsets, the transmit time and the level code are written unconditionally from the list
    // fields.
    edit_.rxOffsetIndex = static_cast<std::int16_t>(c_.rxOffset);
    edit_.txOffsetIndex = static_cast<std::int16_t>(c_.txOffset);
    edit_.sa7026Synthesizer = ToFlag(c_.sa7026);
    for (int col = 0; col < kProdTuneColumns; ++col) {
        auto& values = TuneParm(edit_.defaultDacValues, c_.firstTuneParm + col);
        for (int p = 0; p < 3; ++p) StoreWhole(c_.tuneGrid[At(col)][At(p)], values[At(p)]);
    }
    DacValues& d = edit_.defaultDacValues;
    StoreWhole(c_.gainAdj, d.rxGainAdj);
    StoreWhole(c_.devAdj, d.txDeviationAdj);
    StoreWhole(c_.rssiCalAdj, d.rssiCalAdj);
    StoreWhole(c_.pwrCalAdj, d.powerCalAdj);
    if (const auto v = TextToDouble(c_.rxGainVpp, locale_)) edit_.rxGainVpp = *v;
    edit_.txTime = static_cast<std::int16_t>(c_.txTime);
    RssiTempComp& tc = edit_.rssiTempComp;
    const auto p = At(c_.rssiPoint), t = At(c_.tempPoint);
    tc.levelCode[p] = static_cast<std::int16_t>(c_.rssiDbm);
    StoreWhole(c_.rssiTemp, tc.temperature[t]);
    StoreWhole(c_.rssiA2D, tc.adReading[p][t]);
}

void ProdFreqsEditor::SelectTab(int tab) {
    // Storing before the switch and redisplaying after keeps edits on every tab; the tab is
    // clamped to 0 to 2.
    Store();
    c_.tab = std::clamp(tab, 0, 2);
    Display();
}

void ProdFreqsEditor::SelectType(std::int32_t type) {
    // Ignored for a type not offered or when no range is chosen. The record's own type changes
    // only at the next Store.
    if (std::find(c_.types.begin(), c_.types.end(), type) == c_.types.end() || !c_.range) return;
    // The frequencies go into the old type's entries before the new ranges are filled, keeping the
    // current range or the next higher one.
    StoreFrequencies();
    c_.type = type;
    FillRanges(type, *c_.range);
    shownType_ = type;
    shownRange_ = c_.range.value_or(0);
    ShowFrequencies();
}

void ProdFreqsEditor::SelectRange(std::int32_t range) {
    // Ignored without a chosen type or for a range not offered; the old range's frequencies are
    // stored first.
    if (!c_.type || std::find(c_.ranges.begin(), c_.ranges.end(), range) == c_.ranges.end()) return;
    StoreFrequencies();
    c_.range = range;
    shownType_ = *c_.type;
    shownRange_ = range;
    ShowFrequencies();
}

void ProdFreqsEditor::MoveTuneGrid(int first) {
    Store();
    // The first column is clamped so the last shown column is never past the last parameter.
    c_.firstTuneParm = std::clamp(first, 0, kProdTuneParmCount - kProdTuneColumns);
    Display();
}

// Stores the level and A/D reading of the point being left at the current temperature point, then
// loads the new point's values. The temperature stays as it is because it belongs to the
// temperature point.
void ProdFreqsEditor::SelectRssiPoint(int point) {
    if (point < 0 || point >= kProdRssiPoints) return;
    RssiTempComp& tc = edit_.rssiTempComp;
    const auto was = At(c_.rssiPoint), t = At(c_.tempPoint);
    tc.levelCode[was] = static_cast<std::int16_t>(c_.rssiDbm);
    StoreWhole(c_.rssiA2D, tc.adReading[was][t]);
    c_.rssiPoint = point;
    const auto p = At(point);
    if (tc.levelCode[p] >= 0 && tc.levelCode[p] <= 90) c_.rssiDbm = tc.levelCode[p];
    c_.rssiA2D = std::to_string(tc.adReading[p][t]);
}

// Stores the temperature and A/D reading of the temperature point being left, then loads the new
// ones. The level code is untouched because it belongs to the RSSI point.
void ProdFreqsEditor::SelectTempPoint(int point) {
    if (point < 0 || point >= kProdRssiPoints) return;
    RssiTempComp& tc = edit_.rssiTempComp;
    const auto p = At(c_.rssiPoint), was = At(c_.tempPoint);
    StoreWhole(c_.rssiTemp, tc.temperature[was]);
    StoreWhole(c_.rssiA2D, tc.adReading[p][was]);
    c_.tempPoint = point;
    const auto t = At(point);
    c_.rssiTemp = std::to_string(tc.temperature[t]);
    c_.rssiA2D = std::to_string(tc.adReading[p][t]);
}

}  // namespace k45
