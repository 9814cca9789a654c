/*
 * Loads and saves the tuning window's settings in two places. The window's own section goes in a
 * settings file that uses the caller's locale. The tune levels go in tune.ini, which always uses
 * "." decimals. One table, kLevelKeys, drives both reading and writing tune.ini: each row names
 * its section and key, how its text is formatted, its default, and a member pointer to the
 * TuneLevels field it fills. So adding a level means adding one row in the place where it should
 * appear in the file. Writes are grouped in a ProfileBatch per file and committed only after every
 * write succeeds. SaveTuneSettings writes the window section first and touches tune.ini only in
 * engineering mode.
 */
#include "tuning/tune_settings.h"

#include <cmath>
#include <cstdio>
#include <variant>

#include "base/converters.h"
#include "base/ini_routines.h"
#include "base/utilities.h"
#include "platform/profile.h"

namespace k45 {
namespace {

// Decides how a level's text is written. Whole and Dbm rows hold int16 fields. Plain and the
// fixed-decimal kinds hold float fields, and Plain writes up to 7 significant digits.
enum class LevelKind { Whole, Plain, OneDecimal, TwoDecimals, ThreeDecimals, Dbm };

// Each row's kind must match the type held in `field`. ReadTuneLevels reads Dbm rows with std::get
// on the int16 alternative, which throws on a float field.
struct LevelKey {
    const char* section;
    const char* key;
    LevelKind kind;
    // A member pointer, so one table row can read or write the same field of any TuneLevels.
    std::variant<std::int16_t TuneLevels::*, float TuneLevels::*> field;
    double defaultValue;  // the dBm keys: the level in dBm
};

// tune.ini in the order its keys are read and written.
const LevelKey kLevelKeys[] = {
    {"Tx Tuning", "TCXO Tolerance (Hz)", LevelKind::Whole, &TuneLevels::tcxoTolerance, 200},
    {"Tx Tuning", "TCXO DC Level (V)", LevelKind::Plain, &TuneLevels::tcxoDcLevel, 2.5},
    {"Tx Tuning", "TCXO DC Level Tolerance(V)", LevelKind::Plain, &TuneLevels::tcxoDcLevelTolerance, 0.5},
    {"Tx Tuning", "Power Cal Tolerance (Watts)", LevelKind::TwoDecimals, &TuneLevels::powerCalTolerance, 0.01},
    {"Tx Tuning", "Power (Watts)", LevelKind::OneDecimal, &TuneLevels::powerOutLevel, 5.0},
    {"Tx Tuning", "Power Tolerance (Watts)", LevelKind::OneDecimal, &TuneLevels::powerOutTolerance, 0.1},
    {"Tx Tuning", "Deviation Wide (kHz)", LevelKind::OneDecimal, &TuneLevels::deviationWide, 4.0},
    {"Tx Tuning", "Deviation Wide Tolerance (Hz)", LevelKind::Whole, &TuneLevels::deviationWideTolerance, 100},
    {"Tx Tuning", "Deviation Narrow (kHz)", LevelKind::OneDecimal, &TuneLevels::deviationNarrow, 2.5},
    {"Tx Tuning", "Deviation Narrow Tolerance (Hz)", LevelKind::Whole, &TuneLevels::deviationNarrowTolerance, 50},
    {"Rx Tuning", "Front End Sig Gen Level (dBm)", LevelKind::Dbm, &TuneLevels::frontEndSigGenLevel, -90},
    {"Rx Tuning", "Rx FC Sig Gen Level (dBm)", LevelKind::Dbm, &TuneLevels::rxFcSigGenLevel, -50},
    {"Rx Tuning", "Rx Gain Audio Gen Level (Vrms)", LevelKind::ThreeDecimals, &TuneLevels::rxGainAudioLevel, 1.414},
    {"Rx Tuning", "Rx Gain Audio Gen Freq (kHz)", LevelKind::OneDecimal, &TuneLevels::rxGainAudioFreq, 1.2},
    {"Rx Tuning", "Rx Gain Sig Gen Level (dBm)", LevelKind::Dbm, &TuneLevels::rxGainSigGenLevel, -80},
    {"Rx Tuning", "Rx Gain Sig Gen Level Wide (kHz)", LevelKind::OneDecimal, &TuneLevels::rxGainSigGenWide, 4.0},
    {"Rx Tuning", "Rx Gain Sig Gen Level Narrow (kHz)", LevelKind::OneDecimal, &TuneLevels::rxGainSigGenNarrow, 2.5},
    {"Rx Tuning", "Rx Gain Test Point Voltage (Vp-p)", LevelKind::OneDecimal, &TuneLevels::rxGainTestPointVoltage, 2.0},
    {"Verification Tests", "RSSI Cal Verify Tolerance (dBm)", LevelKind::Whole, &TuneLevels::rssiVerifyTolerance, 3},
    {"Verification Tests", "RSSI Cal Verify On Tolerance (dBm)", LevelKind::Whole, &TuneLevels::rssiVerifyOnTolerance, 5},
    {"Verification Tests", "RSSI Cal Verify Off Tolerance (dBm)", LevelKind::Whole, &TuneLevels::rssiVerifyOffTolerance, 5},
    {"Verification Tests", "Power Cal Verify (Watts)", LevelKind::OneDecimal, &TuneLevels::powerVerifyLevel, 5.0},
    {"Verification Tests", "Power Cal Verify Tolerance (Watts)", LevelKind::OneDecimal, &TuneLevels::powerVerifyTolerance, 0.2},
};

// tune.ini is read and written in the C notation whatever the user's locale; reading accepts
// either separator because the numeric default makes the text locale-neutral first.
LocaleInfo FileLocale() {
    return LocaleInfo{".", "-"};
}

std::string Plain(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    return buf;
}

// Produces the text WriteTuneLevels puts in tune.ini for one row, picking the field through the
// row's member pointer.
std::string LevelText(const TuneLevels& levels, const LevelKey& k) {
    if (const auto p = std::get_if<std::int16_t TuneLevels::*>(&k.field)) {
        const std::int16_t v = levels.*(*p);
        // Dbm fields hold RSSI codes (dBm + 130), so the code is turned back into dBm for the
        // file. A code of 40 is written as "-90".
        return k.kind == LevelKind::Dbm ? std::to_string(v - 130) : std::to_string(v);
    }
    // Any row without an int16 field holds a float field.
    const float v = levels.*std::get<float TuneLevels::*>(k.field);
    // Float rows marked Whole or Dbm would fall through to Plain, but the table has none.
    switch (k.kind) {
    case LevelKind::OneDecimal: return FixedText(v, 1);
    case LevelKind::TwoDecimals: return FixedText(v, 2);
    case LevelKind::ThreeDecimals: return FixedText(v, 3);
    default: return Plain(v);
    }
}

}  // namespace

// tune.ini sits directly in the program folder, one file shared by every settings section.
std::string TuneIniPath(const std::string& programFolder) { return programFolder + "/tune.ini"; }

// Uses the file locale, not the user's, so the same tune.ini reads the same on any machine. A
// value that does not convert leaves its field unchanged.
void ReadTuneLevels(TuneLevels& levels, const std::string& tuneIniPath) {
    const LocaleInfo loc = FileLocale();
    for (const LevelKey& k : kLevelKeys) {
        // Dbm defaults are in dBm in the table. They are turned into a code for the default text,
        // and the text read is turned back into a code. The default -90 passes as code 40.
        if (k.kind == LevelKind::Dbm) {
            const std::string text = ReadIniValue(loc, tuneIniPath, k.section, k.key,
                                                  FormatRssiValue(static_cast<std::int16_t>(k.defaultValue + 130)));
            if (const auto v = TextToInt16(text, loc))
                levels.*std::get<std::int16_t TuneLevels::*>(k.field) = DbmToRssiCode(*v);
        } else if (const auto p = std::get_if<std::int16_t TuneLevels::*>(&k.field)) {
            // The double default is truncated to int16, so 200 passes as 200.
            const std::string text = ReadIniValue(loc, tuneIniPath, k.section, k.key,
                                                  static_cast<std::int16_t>(k.defaultValue));
            if (const auto v = TextToInt16(text, loc)) levels.*(*p) = *v;
        } else {
            // Float rows pass a float default so the default text uses the float conversion.
            const std::string text = ReadIniValue(loc, tuneIniPath, k.section, k.key,
                                                  static_cast<float>(k.defaultValue));
            if (const auto v = TextToSingle(text, loc)) levels.*std::get<float TuneLevels::*>(k.field) = *v;
        }
    }
}

// The window section uses the caller's locale. tune.ini is read afterwards with its own fixed
// locale.
void RestoreTuneSettings(TuneWindowSettings& s, const LocaleInfo& locale, const std::string& fileName,
                         const std::string& sectionName, const std::string& tuneIniPath) {
    // Passes the default to ReadIniValue and writes to the target only when the text converts to
    // int16. A bad value therefore keeps whatever the target held before.
    auto readInto = [&](const char* key, std::int16_t& target, std::int16_t defaultValue) {
        const std::string text = ReadIniValue(locale, fileName, sectionName, key, defaultValue);
        if (const auto v = TextToInt16(text, locale)) target = *v;
    };
    // Position and offset indexes use their current values as defaults, so a missing key keeps
    // them as they were.
    readInto("Left", s.windowLeft, s.windowLeft);
    readInto("Top", s.windowTop, s.windowTop);
    for (int i = 0; i < kTuneTestCount; ++i) {
        char key[24];  // room for any int, so the compiler sees no truncation
        // Makes keys "Test_00" through "Test_14" for the 15 tests.
        std::snprintf(key, sizeof key, "Test_%02d", i);
        // Each test is set to 1 before it is read, so a missing key or a value that does not
        // convert leaves the test ticked rather than keeping its old state.
        s.testSelection[static_cast<std::size_t>(i)] = 1;
        readInto(key, s.testSelection[static_cast<std::size_t>(i)], 1);
    }
    readInto("Rx Freq Offset Index", s.rxOffsetListIndex, s.rxOffsetListIndex);
    readInto("Tx Freq Offset Index", s.txOffsetListIndex, s.txOffsetListIndex);
    // The default 5 applies only to a missing key. A value that does not convert keeps the
    // previous time.
    readInto("Mod Balance Tx Time", s.modBalanceTxTime, 5);
    ReadTuneLevels(s.levels, tuneIniPath);
}

// Stops at the first failed write and returns false with the reason in `error`. The batch is
// committed only when every row was written.
bool WriteTuneLevels(const TuneLevels& levels, const std::string& tuneIniPath, std::string* error) {
    const LocaleInfo loc = FileLocale();
    // Created before any write, so the writes below go through this batch until commit.
    ProfileBatch batch(tuneIniPath);
    for (const LevelKey& k : kLevelKeys)
        if (!WriteIniValue(loc, tuneIniPath, k.section, k.key, LevelText(levels, k), error)) return false;
    // Only the commit decides whether the grouped writes succeed.
    return batch.commit(error);
}

// Returns false at the first failure. tune.ini is not written when the window section failed.
bool SaveTuneSettings(const TuneWindowSettings& s, const LocaleInfo& locale, const std::string& fileName,
                      const std::string& sectionName, const std::string& tuneIniPath, bool engineerMode,
                      std::string* error) {
    {
        // Scoped to the inner block so this file's batch is finished before the tune.ini batch
        // starts.
        ProfileBatch batch(fileName);
        auto write = [&](const std::string& key, std::int16_t v) {
            return WriteIniValue(locale, fileName, sectionName, key, v, error);
        };
        // The && chain and the `ok &&` loop condition stop writing at the first failure. The error
        // text then belongs to that key.
        bool ok = write("Left", s.windowLeft) && write("Top", s.windowTop);
        for (int i = 0; ok && i < kTuneTestCount; ++i) {
            char key[24];  // room for any int, so the compiler sees no truncation
            std::snprintf(key, sizeof key, "Test_%02d", i);
            ok = write(key, s.testSelection[static_cast<std::size_t>(i)]);
        }
        // The order is Left, Top, the 15 tests, then the two offset indexes and the Mod Balance
        // time.
        ok = ok && write("Rx Freq Offset Index", s.rxOffsetListIndex) &&
             write("Tx Freq Offset Index", s.txOffsetListIndex) && write("Mod Balance Tx Time", s.modBalanceTxTime);
        // A failed commit also returns false without reaching tune.ini.
        if (!ok || !batch.commit(error)) return false;
    }
    // Outside engineering mode, success depends only on the window section.
    return !engineerMode || WriteTuneLevels(s.levels, tuneIniPath, error);
}

}  // namespace k45
