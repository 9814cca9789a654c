// Adjust values by number, adjust keys and their wrap, the rising-readings rule, the average of
// four, the DAC hand-over.
#include <gtest/gtest.h>

#include "radio/tune_math.h"

namespace k45 {
namespace {

// AdjustValueAt turns an index into an adjust value and gives an empty result outside 0 to 7, so
// -1 and 8 both test false. The four indices checked pin the two ends and the Power/RssiCal
// boundary.
TEST(AdjustValues, ByNumberOnlyZeroToSeven) {
    EXPECT_EQ(AdjustValueAt(0), AdjustValue::RxGain);
    EXPECT_EQ(AdjustValueAt(4), AdjustValue::Power);
    EXPECT_EQ(AdjustValueAt(5), AdjustValue::RssiCal);
    EXPECT_EQ(AdjustValueAt(7), AdjustValue::CnFc);
    EXPECT_FALSE(AdjustValueAt(-1));
    EXPECT_FALSE(AdjustValueAt(8));
}

// Steps are byte increments taken modulo 256, so PageDown's 255 acts as -1 and Ctrl+PageDown's 246
// acts as -10. Shift, Ctrl together with Alt, and any key other than PageUp or PageDown yield no
// step at all.
TEST(AdjustKeys, StepsByKeyAndModifiers) {
    struct Case { KeyStroke key; std::optional<int> step; };
    const Case cases[] = {
        {{KeyCode::PageUp}, 1},
        {{.code = KeyCode::PageUp, .ctrl = true}, 10},
        {{KeyCode::PageDown}, 255},
        {{.code = KeyCode::PageDown, .ctrl = true}, 246},
        {{.code = KeyCode::PageUp, .shift = true}, std::nullopt},
        {{.code = KeyCode::PageDown, .ctrl = true, .alt = true}, std::nullopt},
        {{KeyCode::F7}, std::nullopt},
        {{KeyCode::Other}, std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(AdjustStep(cases[i].key), cases[i].step);
    }
}

// The expected results match adding the step and keeping the low eight bits, read as 0 to 255 or
// as -128 to 127. For example, unsigned 250+10 is 260, which wraps to 4, and signed 120+10 is 130,
// which reads as -126.
TEST(AdjustKeys, UnsignedAndSignedWrap) {
    struct Case { std::int16_t value; int step; bool isSigned; std::int16_t result; };
    const Case cases[] = {
        {0, 255, false, 255},    // PgDn on 0
        {250, 10, false, 4},     // Ctrl+PgUp on 250
        {255, 1, false, 0},
        {128, 246, false, 118},
        {127, 1, true, -128},    // PgUp on 127
        {-128, 255, true, 127},  // PgDn on -128
        {-125, 246, true, 121},  // Ctrl+PgDn on -125
        {120, 10, true, -126},
        {0, 255, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + "+" + std::to_string(c.step));
        EXPECT_EQ(c.isSigned ? AdjustSigned(c.value, c.step) : AdjustUnsigned(c.value, c.step), c.result);
    }
}

// Each reading must exceed the one before by at least one: 75 after 80 becomes 81, and the second
// 90 becomes 91, while 90 and 120 already rise and stand. Readings never pass 255, even after a
// 255 or from a raw 300.
TEST(CalibrationReadings, RiseStrictlyAndStopAt255) {
    const std::int16_t power[] = {80, 75, 90, 90, 120};
    const std::int16_t expected[] = {80, 81, 90, 91, 120};
    std::optional<std::int16_t> prev;
    for (int i = 0; i < 5; ++i) {
        const std::int16_t v = MonotonicReading(power[i], prev);
        EXPECT_EQ(v, expected[i]) << i;
        prev = v;
    }
    EXPECT_EQ(MonotonicReading(10, std::int16_t{255}), 255);
    EXPECT_EQ(MonotonicReading(300, std::nullopt), 255);
    EXPECT_EQ(MonotonicReading(0, std::nullopt), 0);
}

// Half-way averages round to the even neighbour: 42/4 is 10.5 and gives 10, and 46/4 is 11.5 and
// gives 12. 1019/4 is 254.75, which rounds to 255.
TEST(CalibrationReadings, AverageOfFourHalvesToEven) {
    EXPECT_EQ(AverageOfFour({10, 11, 11, 12}), 11);  // 44 / 4
    EXPECT_EQ(AverageOfFour({10, 10, 11, 11}), 10);  // 10.5
    EXPECT_EQ(AverageOfFour({11, 11, 12, 12}), 12);  // 11.5
    EXPECT_EQ(AverageOfFour({10, 10, 10, 11}), 10);  // 10.25
    EXPECT_EQ(AverageOfFour({255, 255, 255, 254}), 255);
}

// The deviation handed to the DAC is taken from masterDeviation, so the 99 in txDeviationAdj is
// dropped. Taking the values back writes 14 into both fields, and a second conversion then yields
// identical DacValues.
TEST(DacHandOver, RoundTripAndDeviationToBothFields) {
    TuneRecord t;
    t.frontEndAdj = {1, 2, 3};
    t.modAdj = {4, 5, 6};
    t.powerAdj = {7, 8, 9};
    t.fcAdj.txFc5 = {10, 11, 12};
    t.rxGainAdj = 13;
    t.masterDeviation = 14;
    t.txDeviationAdj = 99;
    t.rssiCalAdj = -15;
    t.powerCalAdj = 16;
    const DacValues d = DacValuesFromTuneRecord(t);
    EXPECT_EQ(d.txDeviationAdj, 14);
    EXPECT_EQ(d.fcAdj.txFc5, t.fcAdj.txFc5);
    TuneRecord back;
    TakeDacValues(back, d);
    EXPECT_EQ(back.masterDeviation, 14);
    EXPECT_EQ(back.txDeviationAdj, 14);
    EXPECT_EQ(back.rssiCalAdj, -15);
    EXPECT_EQ(back.powerAdj, t.powerAdj);
    EXPECT_EQ(DacValuesFromTuneRecord(back), d);
}

}  // namespace
}  // namespace k45
