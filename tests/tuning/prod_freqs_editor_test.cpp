// The production parameter editor without a window: what each selection stores from the
// controls before it shows the next thing, the offered types and ranges, a record loaded over
// unsaved boxes, and what Save hands back.
#include <gtest/gtest.h>

#include "model/app_state.h"
#include "tuning/prod_freqs_editor.h"

namespace k45::test {
namespace {

class ProdFreqsEditing : public ::testing::Test {
protected:
    ProdFreqsEditing() {
        records.radioTypeEnabled = {true, true, true};
        for (auto& r : records.rangeEnabled) r.fill(true);
        for (std::size_t i = 0; i < record.radioSpecs.size(); ++i) {
            record.radioSpecs[i].rxFrequency = 400000000 + static_cast<std::int32_t>(i) * 1000;
            record.radioSpecs[i].txFrequency = 450000000 + static_cast<std::int32_t>(i) * 1000;
        }
        record.radioType = 0;
        record.radioRange = 0;
        record.txTime = 5;
        record.defaultDacValues.powerAdj = {10, 11, 12};
        record.defaultDacValues.fcAdj.rxFc5 = {40, 41, 42};
        record.defaultDacValues.fcAdj.txFc5 = {60, 61, 62};
        record.rssiTempComp.levelCode = {10, 20, 30, 40, 50, 60};
        record.rssiTempComp.temperature = {-20, 0, 20, 40, 60, 80};
        for (std::size_t p = 0; p < 6; ++p)
            for (std::size_t t = 0; t < 6; ++t)
                record.rssiTempComp.adReading[p][t] = static_cast<std::int16_t>(10 * p + t);
    }
    ProdFreqsControls& c() { return editor.controls(); }
    static std::int32_t Rx(const ProductionTestRecord& r, int type, int range, int point) {
        return r.radioSpecs[static_cast<std::size_t>(RadioSpecIndex(type, range, point))].rxFrequency;
    }

    SharedRecords records;
    LocaleInfo locale;
    ProductionTestRecord record;
    ProdFreqsEditor editor{records, locale};
};

TEST_F(ProdFreqsEditing, OpensOnTheRecordsTypeRangeAndFirstPoints) {
    record.radioType = 1;
    record.radioRange = 4;
    editor.Load(record);
    EXPECT_EQ(c().tab, 0);
    EXPECT_EQ(c().types, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(c().type, 1);
    EXPECT_EQ(c().range, 4);
    EXPECT_EQ(c().rxFreq[2], "400.073000");  // entry 1 + 3 x 4 + 30 x 2
    EXPECT_EQ(c().tuneGrid[0], (std::array<std::string, 3>{"10", "11", "12"}));
    EXPECT_EQ(c().txTime, 5);
    EXPECT_EQ(c().rssiDbm, 10);
    EXPECT_EQ(c().rssiTemp, "-20");
    EXPECT_EQ(c().rssiA2D, "0");
    EXPECT_EQ(editor.record(), record);  // opening stores nothing
}

// An edit survives switching to another range and back, lands in the entry of the range it was
// typed for, and reaches the record only through Save.
TEST_F(ProdFreqsEditing, FrequenciesStoreIntoTheTypeAndRangeTheyShowed) {
    editor.Load(record);
    c().rxFreq[0] = "406.000000";
    editor.SelectRange(2);
    EXPECT_EQ(c().rxFreq[0], "400.006000");
    editor.SelectRange(0);
    EXPECT_EQ(c().rxFreq[0], "406.000000");
    c().txFreq[1] = "455.5";
    editor.SelectType(2);  // stores the type 0 boxes first
    EXPECT_EQ(Rx(editor.record(), 0, 0, 0), 406000000);
    EXPECT_EQ(editor.record().radioSpecs[static_cast<std::size_t>(RadioSpecIndex(0, 0, 1))].txFrequency, 455500000);
    EXPECT_EQ(editor.record().radioType, 0);  // the record's own type changes only at a store
    const ProductionTestRecord saved = editor.Save();
    EXPECT_EQ(saved.radioType, 2);
    EXPECT_EQ(Rx(saved, 0, 0, 0), 406000000);
    EXPECT_EQ(Rx(record, 0, 0, 0), 400000000);
}

// Another type keeps the range when it offers it, else takes the next higher offered one, else
// the highest; a type or range that is not offered changes nothing.
TEST_F(ProdFreqsEditing, AnotherTypeKeepsTheRangeOrTheNextOffered) {
    records.rangeEnabled[1] = {true, false, false, true, false, false, false, true, false, false};
    records.rangeEnabled[2] = {true, true, false, false, false, false, false, false, false, false};
    record.radioRange = 2;
    editor.Load(record);
    editor.SelectType(1);
    EXPECT_EQ(c().ranges, (std::vector<std::int32_t>{0, 3, 7}));
    EXPECT_EQ(c().range, 3);
    editor.SelectRange(7);
    editor.SelectType(2);
    EXPECT_EQ(c().range, 1);  // nothing at 7 or above: the highest
    editor.SelectRange(5);
    EXPECT_EQ(c().range, 1);
    records.radioTypeEnabled[0] = false;
    editor.Load(record);
    editor.SelectType(0);
    EXPECT_EQ(c().type, 2);  // the record's type 0 is not offered: the last type
}

// Moving the grid stores its columns into the parameters they showed before the move.
TEST_F(ProdFreqsEditing, TuneGridColumnsStoreIntoWhatTheyShowed) {
    editor.Load(record);
    c().tuneGrid[0][1] = "42";  // Pwr, Mid
    editor.MoveTuneGrid(4);
    EXPECT_STREQ(ProdTuneParmCaption(c().firstTuneParm), "RxFC5");
    EXPECT_EQ(c().tuneGrid[0], (std::array<std::string, 3>{"40", "41", "42"}));
    c().tuneGrid[2][2] = "7";  // TxFC5, High
    editor.MoveTuneGrid(9);    // beyond the last: the grid ends at TxFC5
    EXPECT_EQ(c().firstTuneParm, 4);
    const ProductionTestRecord& saved = editor.Save();
    EXPECT_EQ(saved.defaultDacValues.powerAdj[1], 42);
    EXPECT_EQ(saved.defaultDacValues.fcAdj.txFc5[2], 7);
}

// The RSSI page: a point's dBm and A/D value are kept when another level point is chosen, its
// temperature and A/D value when another temperature point is; Save copies the six levels into
// the RSSI calibration levels.
TEST_F(ProdFreqsEditing, RssiPointsKeepTheirValues) {
    editor.Load(record);
    c().rssiDbm = 33;
    c().rssiA2D = "99";
    editor.SelectRssiPoint(3);
    EXPECT_EQ(c().rssiDbm, 40);
    EXPECT_EQ(c().rssiA2D, "30");
    c().rssiTemp = "-5";
    c().rssiA2D = "77";
    editor.SelectTempPoint(2);
    EXPECT_EQ(c().rssiTemp, "20");
    EXPECT_EQ(c().rssiA2D, "32");
    editor.SelectRssiPoint(0);
    EXPECT_EQ(c().rssiDbm, 33);
    EXPECT_EQ(c().rssiA2D, "2");
    editor.SelectTempPoint(0);
    EXPECT_EQ(c().rssiA2D, "99");
    editor.SelectRssiPoint(6);  // no such point
    EXPECT_EQ(c().rssiPoint, 0);
    const ProductionTestRecord& saved = editor.Save();
    EXPECT_EQ(saved.rssiTempComp.levelCode, (std::array<std::int16_t, 6>{33, 20, 30, 40, 50, 60}));
    EXPECT_EQ(saved.rssiTempComp.temperature[0], -5);
    EXPECT_EQ(saved.rssiTempComp.adReading[3][0], 77);
    EXPECT_EQ(saved.rssiPoints.levelCode, saved.rssiTempComp.levelCode);
}

// An emptied box or one that holds no number leaves its field; a record value a control cannot
// take leaves the control as it was, and the next store writes the control.
TEST_F(ProdFreqsEditing, WhatDoesNotConvertOrFitLeavesItsFieldOrControl) {
    editor.Load(record);
    c().gainAdj = "";
    c().rxGainVpp = "abc";
    c().rxFreq[0] = "";
    c().txTime = 9;
    ProductionTestRecord bad = record;
    bad.txTime = 61;
    bad.rxOffsetIndex = 17;
    bad.rssiTempComp.levelCode[0] = 91;
    const ProductionTestRecord& saved = editor.Save();
    EXPECT_EQ(saved.defaultDacValues.rxGainAdj, record.defaultDacValues.rxGainAdj);
    EXPECT_EQ(saved.rxGainVpp, record.rxGainVpp);
    EXPECT_EQ(Rx(saved, 0, 0, 0), Rx(record, 0, 0, 0));
    EXPECT_EQ(saved.txTime, 9);
    c().rxOffset = 4;
    editor.Update(bad);
    EXPECT_EQ(c().txTime, 9);
    EXPECT_EQ(c().rxOffset, 4);
    EXPECT_EQ(c().rssiDbm, 10);
    EXPECT_EQ(editor.Save().txTime, 9);
}

// A record loaded from a file over boxes not yet stored: the new copy is shown as it is, with
// its own type and range, and nothing of the old boxes reaches it.
TEST_F(ProdFreqsEditing, ALoadedRecordIsShownWithoutTheBoxesOfThePreviousOne) {
    editor.Load(record);
    c().rxFreq[0] = "407.000000";
    ProductionTestRecord loaded = record;
    loaded.radioType = 2;
    loaded.radioRange = 5;
    editor.Update(loaded);
    EXPECT_EQ(editor.record(), loaded);
    EXPECT_EQ(c().type, 2);
    EXPECT_EQ(c().range, 5);
    EXPECT_EQ(c().rxFreq[0], "400.017000");
    c().rxFreq[0] = "408.000000";
    const ProductionTestRecord& saved = editor.Save();
    EXPECT_EQ(Rx(saved, 2, 5, 0), 408000000);
    EXPECT_EQ(Rx(saved, 0, 0, 0), Rx(loaded, 0, 0, 0));
}

TEST_F(ProdFreqsEditing, ATabChangeStoresAndShowsAgain) {
    editor.Load(record);
    c().devAdj = "99";
    editor.SelectTab(1);
    EXPECT_EQ(c().tab, 1);
    EXPECT_EQ(editor.record().defaultDacValues.txDeviationAdj, 99);
    EXPECT_EQ(c().devAdj, "99");
}

}  // namespace
}  // namespace k45::test
