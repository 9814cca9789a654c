#pragma once
// The production parameter editor: a private copy of the production test record (the test
// frequencies of every radio type, range and point, the default tune values, the advanced
// settings, the RSSI temperature-compensation points), what each control of its window holds,
// and the rule that every selection first stores what the controls showed into the copy. The
// window mirrors the controls in both directions; the copy reaches testParameters only through
// Save (OK, and the main window's test-file saves).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/app_state.h"
#include "model/records.h"
#include "platform/locale_info.h"

namespace k45 {

inline constexpr int kProdTuneParmCount = 7;  // the tune parameters the grid walks
inline constexpr int kProdTuneColumns = 3;    // of which it shows three
inline constexpr int kProdRssiPoints = 6;     // RSSI level points and temperature points

// The caption of tune parameter k (0..6) in the grid: "Pwr", "Mod", "Front", "RxFC8", "RxFC5",
// "TxFC8", "TxFC5".
const char* ProdTuneParmCaption(int k);

// What the window's controls hold.
struct ProdFreqsControls {
    // Set only by the editor: a change of one of these is an event (it stores first).
    int tab = 0;
    std::vector<std::int32_t> types;   // the radio types offered, in list order
    std::vector<std::int32_t> ranges;  // the ranges offered for the selected type
    std::optional<std::int32_t> type;  // the selected type and range (none: no selection)
    std::optional<std::int32_t> range;
    int firstTuneParm = 0;  // the tune parameter of the grid's first column, 0..4
    int rssiPoint = 0;      // the RSSI level point and temperature point shown, 0..5
    int tempPoint = 0;
    // What the operator sets: the window hands these over before each event.
    int rxOffset = 0;  // list positions, -1: none
    int txOffset = 0;
    bool sa7026 = false;
    std::array<std::string, 3> rxFreq, txFreq;                          // MHz, by point
    std::array<std::array<std::string, 3>, kProdTuneColumns> tuneGrid;  // [column][point]
    std::string gainAdj, devAdj, rssiCalAdj, pwrCalAdj, rxGainVpp;
    int txTime = 1;   // 1..60 s
    int rssiDbm = 0;  // RSSI code 0..90 of the level point shown
    std::string rssiTemp, rssiA2D;
};

class ProdFreqsEditor {
public:
    // The offered types and ranges are read from `records` at each use; texts convert in `locale`.
    ProdFreqsEditor(const SharedRecords& records, const LocaleInfo& locale);

    // The window opens on the record: first tab, the grid from its first parameter, the first
    // RSSI and temperature points.
    void Load(const ProductionTestRecord& record);
    // A record loaded from a test file replaces the copy; nothing of the boxes that showed the
    // previous one is stored.
    void Update(const ProductionTestRecord& record);
    // Stores the controls; the RSSI calibration levels take the temperature-compensation levels.
    // The copy as it is then.
    const ProductionTestRecord& Save();

    void SelectTab(int tab);
    // Another type: the frequencies shown are stored, the range kept when the type offers it
    // (else the next higher offered, else the highest), and the type's frequencies shown.
    void SelectType(std::int32_t type);
    void SelectRange(std::int32_t range);
    // The grid's first column moves to tune parameter `first` (0..4); the columns are stored
    // into the parameters they showed before the move.
    void MoveTuneGrid(int first);
    void SelectRssiPoint(int point);
    void SelectTempPoint(int point);

    ProdFreqsControls& controls() { return c_; }
    const ProdFreqsControls& controls() const { return c_; }
    const ProductionTestRecord& record() const { return edit_; }

private:
    void Display();
    void Store();
    void ShowFrequencies();
    void StoreFrequencies();
    void FillRanges(std::int32_t type, std::int32_t keepRange);
    void StoreWhole(const std::string& text, std::int16_t& field) const;

    const SharedRecords& records_;
    const LocaleInfo& locale_;
    ProductionTestRecord edit_;
    ProdFreqsControls c_;
    // The type and range whose entries the frequency boxes show (and store into).
    std::int32_t shownType_ = 0;
    std::int32_t shownRange_ = 0;
};

}  // namespace k45
