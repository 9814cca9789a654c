/*
 * Turns the Tune Radio window's choices into values: the Rx/Tx offset list entries and their
 * labels, which tests a radio may run, the short-ID label, and the selection a parameter record
 * implies. It also finds the production default file by name. The functions share no state.
 * TestsAvailable reads the test plan from tune_steps, and TestTakesPart rebuilds that availability
 * on every call, so a changed radio type or synthesizer flag takes effect at once.
 * FindProductionDefault gets its file test from the caller, so it never touches the disk itself.
 */
#include "tuning/tune_selection.h"

#include <vector>

#include "base/converters.h"
#include "base/utilities.h"
#include "params/startup_defaults.h"
#include "radio/radio_codes.h"
#include "tuning/tune_steps.h"

namespace k45 {

// Index 0 and any index outside 1..16 give 0 Hz. Otherwise j = (index + 1) / 2 and an odd index is
// negative. For example, index 1 gives -75000, index 2 gives +75000, and index 16 gives j = 8, so
// +600000.
std::int32_t OffsetEntryHz(int index) {
    if (index <= 0 || index >= kOffsetEntryCount) return 0;
    const std::int32_t j = (index + 1) / 2;
    return index % 2 == 1 ? -75000 * j : 75000 * j;
}

// Every entry is a whole multiple of 75 kHz, so dividing by 1000 loses nothing. Entry 3 (-150000
// Hz) reads "-150 kHz".
std::string OffsetEntryText(int index) {
    const std::int32_t hz = OffsetEntryHz(index);
    if (hz == 0) return "0 kHz";
    return (hz < 0 ? "-" : "+") + std::to_string((hz < 0 ? -hz : hz) / 1000) + " kHz";
}

// The array starts all false and each plan row sets the slot of its own test. The plan has one row
// per test in test order, so every slot gets written.
std::array<bool, kTuneTestCount> TestsAvailable(std::int32_t radioType, bool sa7026) {
    std::array<bool, kTuneTestCount> a{};
    for (const TunePlanEntry& e : kTunePlan) {
        bool offered = true;
        switch (e.offered) {
        case OfferedTo::EveryRadio: break;
        case OfferedTo::Radio5726: offered = radioType == radioType5726; break;
        case OfferedTo::Radio5726Sa7026: offered = radioType == radioType5726 && sa7026; break;
        }
        // EveryRadio rows stay true. The other two kinds need the 5726 radio type, and
        // Radio5726Sa7026 also needs the SA7026 synthesizer.
        a[static_cast<std::size_t>(TestNumber(e.test))] = offered;
    }
    return a;
}

std::string TuneShortIdText(const std::string& longIdText, const LocaleInfo& locale) {
    const auto v = TextToDouble(longIdText, locale);
    // Text that is no number, is negative, or is above 4294967295 (the largest 32-bit unsigned
    // value) reaches ShortIdText as 0.
    return ShortIdText(v && *v >= 0 && *v <= 4294967295.0 ? *v : 0);
}

// Copies `before` so the ticks and Tx time carry over, then overwrites only what the record
// decides.
TuneSelection SelectionFromParameters(const ModemParameters& p, const TuneSelection& before) {
    TuneSelection s = before;
    // Out-of-range values fall to the last list entry: a type of 5 gives 2 and a range of -1 gives
    // 9. A bandwidth other than 0 or 1 gives 0.
    s.radioType = p.radioType >= 0 && p.radioType <= 2 ? p.radioType : 2;
    s.radioRange = p.radioRange >= 0 && p.radioRange <= 9 ? p.radioRange : 9;
    s.channelBandwidth = p.channelBandwidth == 0 || p.channelBandwidth == 1 ? p.channelBandwidth : 0;
    s.sa7026 = IsSet(p.sa7026Synthesizer);
    s.highRxBand = IsSet(p.highBand);
    s.longId = p.serialNumber;
    return s;
}

// A test number outside 0..14 takes no part. A ticked box still needs the test to be offered for
// the current radio type and synthesizer.
bool TestTakesPart(const TuneSelection& s, int test) {
    if (test < 0 || test >= kTuneTestCount) return false;
    return s.ticked[static_cast<std::size_t>(test)] && TestsAvailable(s.radioType, s.sa7026)[static_cast<std::size_t>(test)];
}

std::string FindProductionDefault(bool isTest, const std::string& currentFile, const std::string& programFolder,
                                  std::int32_t radioType, std::int32_t radioRange, std::int32_t channelBandwidth,
                                  bool highRxBand, const std::function<bool(const std::string&)>& exists) {
    // Only type 0, range 0 with the high Rx band uses file variant 1. Every other selection uses
    // variant 0.
    const std::int16_t variant = radioType == 0 && radioRange == 0 && highRxBand ? 1 : 0;
    // The search order is the current file's folder, then TST/ for tests or DAT/ for data under
    // the program folder, then the program folder itself.
    const std::vector<std::string> folders = {
        GetDirectoryPart(currentFile, programFolder) + "/",
        programFolder + (isTest ? "/TST/" : "/DAT/"),
        programFolder + "/",
    };
    for (const std::string& folder : folders) {
        const std::string name = isTest ? MakeTuneTestFileName(folder, radioType, radioRange, channelBandwidth, variant)
                                        : MakeTuneDataFileName(folder, radioType, radioRange, channelBandwidth, variant);
        // An empty name from the file-name builder counts as not found, so `exists` is never
        // called with it.
        if (!name.empty() && exists(name)) return name;
    }
    // When no candidate exists, the caller keeps the file it already had.
    return currentFile;
}

}  // namespace k45
