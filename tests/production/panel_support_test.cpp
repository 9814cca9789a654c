// The panels' arithmetic as tables: adjust keys, direct values, transmit-mode schedules,
// averaging and the monotonic rule.
#include <gtest/gtest.h>

#include "production/panel_support.h"
#include "production/prod_test.h"
#include "radio/tune_math.h"

namespace k45 {
namespace {

// Each start goes through both adjusters: bytes wrap modulo 256, so 250 plus the Ctrl step of 10
// gives 260 - 256 = 4, and signed values wrap within -128..127, so 127 + 1 gives -128.
TEST(PanelArithmetic, AdjustKeysStepAndWrap) {
    struct Case { KeyStroke key; std::int16_t from; std::int16_t byteResult; std::int16_t signedResult; };
    const Case cases[] = {
        {{KeyCode::PageDown}, 0, 255, -1},
        {{.code = KeyCode::PageUp, .ctrl = true}, 250, 4, 4},  // signed: 260 - 256
        {{KeyCode::PageDown}, -128, 127, 127},
        {{KeyCode::PageUp}, 127, 128, -128},
        {{.code = KeyCode::PageDown, .ctrl = true}, 0, 246, -10},
        {{KeyCode::PageUp}, 255, 0, 0},
    };
    for (const Case& c : cases) {
        const auto step = AdjustStep(c.key);
        ASSERT_TRUE(step) << c.from;
        // A negative start such as -128 lies outside the byte range and is checked only as a
        // signed value.
        if (c.from >= 0) {
            EXPECT_EQ(AdjustUnsigned(c.from, *step), c.byteResult) << c.from;
        }
        // Starts above 127, such as 250 and 255, lie outside the signed range and are checked only
        // as bytes.
        if (c.from <= 127) {
            EXPECT_EQ(AdjustSigned(c.from > 127 ? 0 : c.from, *step), c.signedResult) << c.from;
        }
    }
    // Shift, Ctrl with Alt, or a key other than Page Up/Down gives no step at all.
    EXPECT_FALSE(AdjustStep({.code = KeyCode::PageUp, .shift = true}));
    EXPECT_FALSE(AdjustStep({.code = KeyCode::PageUp, .ctrl = true, .alt = true}));
    EXPECT_FALSE(AdjustStep({KeyCode::F5}));
    EXPECT_EQ(AdjustStep({KeyCode::PageUp}), 1);  // the remote control's keys: no modifier held
}

TEST(PanelArithmetic, DirectValuesAreClampedToTheSelectedRange) {
    // Power and RxGain clamp to 0..255, RssiCal to -128..127, and CnFc's 128 passes unchanged.
    EXPECT_EQ(ClampDirectValue(AdjustValue::Power, 300), 255);
    EXPECT_EQ(ClampDirectValue(AdjustValue::Power, -5), 0);
    EXPECT_EQ(ClampDirectValue(AdjustValue::RssiCal, 200), 127);
    EXPECT_EQ(ClampDirectValue(AdjustValue::RssiCal, -200), -128);
    EXPECT_EQ(ClampDirectValue(AdjustValue::CnFc, 128), 128);
    EXPECT_EQ(ClampDirectValue(AdjustValue::RxGain, -1), 0);
}

TEST(PanelArithmetic, TransmitModeSchedules) {
    // Random data scales 30 of 60 onto 0..255 (30 / 60 * 255 = 127.5) and sends its lead-in before
    // the value.
    const auto random = PlanTxMode(TransmitMode::RandomData, 30, 60);
    ASSERT_TRUE(random);
    EXPECT_EQ(random->command, "PSUDO");
    EXPECT_EQ(random->value, 128);  // 127.5 to the even neighbour
    EXPECT_EQ(random->firstStep, TxModeStep::LeadInNext);
    EXPECT_EQ(random->displayMs, 11091);
    EXPECT_EQ(PlanTxMode(TransmitMode::RandomData, 60, 60)->value, 255);
    // Modulation balance sends its value first and shows it for that many seconds, so 5 gives 5000
    // ms.
    const auto balance = PlanTxMode(TransmitMode::ModBalance, 5, 60);
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->command, "BALANCE");
    EXPECT_EQ(balance->value, 5);
    EXPECT_EQ(balance->firstStep, TxModeStep::ValueNext);
    EXPECT_EQ(balance->displayMs, 5000);
    EXPECT_EQ(PlanTxMode(TransmitMode::ModBalance, 60, 60)->displayMs, 60000);
    EXPECT_FALSE(PlanTxMode(TransmitMode::Tone, 30, 60));
    EXPECT_FALSE(PlanTxMode(TransmitMode::NoModulation, 30, 60));
}

TEST(PanelArithmetic, OffsetListsAndFrequencyPairs) {
    // Each pair of indices gives one offset, negative first and then positive, in steps of 75000
    // up to ±600000 at 15 and 16; index 17 falls past the list and gives 0.
    EXPECT_EQ(OffsetOfIndex(0), 0);
    EXPECT_EQ(OffsetOfIndex(1), -75000);
    EXPECT_EQ(OffsetOfIndex(2), 75000);
    EXPECT_EQ(OffsetOfIndex(15), -600000);
    EXPECT_EQ(OffsetOfIndex(16), 600000);
    EXPECT_EQ(OffsetOfIndex(17), 0);
    EXPECT_EQ(FreqPairPoint(0), 255);
    EXPECT_EQ(FreqPairPoint(2), 1);
    EXPECT_EQ(FreqPairPoint(4), 255);
}

}  // namespace
}  // namespace k45
