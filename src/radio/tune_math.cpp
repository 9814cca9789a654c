/*
 * Checks adjust indices, turns PgUp/PgDn into modulo-256 steps, wraps unsigned and signed 8-bit
 * values, raises calibration readings so they keep rising, averages four reads and copies adjust
 * values between a tune record and its DAC part.
 */
#include "radio/tune_math.h"

#include "base/utilities.h"

namespace k45 {

std::optional<AdjustValue> AdjustValueAt(int index) {
    if (index < 0 || index >= kAdjustValueCount) return std::nullopt;
    return static_cast<AdjustValue>(index);
}

std::optional<int> AdjustStep(KeyStroke key) {
    if (key.shift || key.alt) return std::nullopt;
    if (key.code == KeyCode::PageUp) return key.ctrl ? 10 : 1;
    if (key.code == KeyCode::PageDown) return key.ctrl ? 246 : 255;
    return std::nullopt;
}

std::int16_t AdjustUnsigned(std::int16_t value, int step) {
    const int v = (static_cast<int>(value) + step) % 256;
    // C++ % keeps the sign, so a value of -3 plus a step of 1 gives -2 % 256 = -2, which is raised
    // to 254.
    return static_cast<std::int16_t>(v < 0 ? v + 256 : v);
}

std::int16_t AdjustSigned(std::int16_t value, int step) {
    // The +128 shift maps -128..127 onto 0..255 before the wrap: 127 plus 1 gives 256 % 256 = 0,
    // which maps back to -128.
    int v = (static_cast<int>(value) + step + 128) % 256;
    if (v < 0) v += 256;
    return static_cast<std::int16_t>(v - 128);
}

std::int16_t MonotonicReading(std::int16_t reading, std::optional<std::int16_t> previous) {
    int v = reading;
    // A reading of 40 after 40 becomes 41; after 255 it would be 256, and the cap returns 255.
    if (previous && v <= *previous) v = *previous + 1;
    if (v > 255) v = 255;
    return static_cast<std::int16_t>(v);
}

std::int16_t AverageOfFour(const std::array<std::int16_t, 4>& reads) {
    const double sum = static_cast<double>(reads[0]) + reads[1] + reads[2] + reads[3];
    return static_cast<std::int16_t>(RoundHalfEven(sum / 4.0));
}

DacValues DacValuesFromTuneRecord(const TuneRecord& tune) {
    DacValues dac = tune;
    // The DAC window's deviation is the master deviation, not the one the last "T1" carried.
    dac.txDeviationAdj = tune.masterDeviation;
    return dac;
}

void TakeDacValues(TuneRecord& tune, const DacValues& dac) {
    static_cast<DacValues&>(tune) = dac;
    tune.masterDeviation = dac.txDeviationAdj;
}

}  // namespace k45
