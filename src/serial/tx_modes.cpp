/*
 * Maps each transmit mode to its handshaking, line levels and keying through one table indexed by
 * the mode's value. A compile-time check ties the table's row order to TxMode. Lookups of values
 * outside 0..12 fall back to one fixed entry, so callers always get an entry.
 */
#include "serial/tx_modes.h"

namespace k45 {

namespace {
using L = ModeLevel;
// Each row names its mode: a row added or dropped out of step with TxMode fails to build.
struct TxModeRow {
    TxMode mode;
    TxModeEntry entry;
};
// clang-format off
constexpr std::array<TxModeRow, kTxModeCount> kTable{{
    {TxMode::SyncEsc,               {0, false, L::Setting, L::Setting, false}},
    {TxMode::Buffered,              {0, false, L::Setting, L::Setting, false}},
    {TxMode::SyncEscKeyed,          {0, false, L::Setting, L::Setting, true}},
    {TxMode::BufferedKeyed,         {0, false, L::Setting, L::Setting, true}},
    {TxMode::SyncEscFlowControl,    {2, true, L::Setting, L::Setting, false}},
    {TxMode::BufferedFlowControl,   {2, true, L::Setting, L::Setting, false}},
    {TxMode::RtsDtrHigh,            {0, true, L::High, L::High, false}},
    {TxMode::Programming,           {0, false, L::High, L::High, false}},
    {TxMode::Dmp,                   {0, true, L::Setting, L::High, false}},
    {TxMode::ProgrammingKeyed,      {0, false, L::High, L::High, true}},
    {TxMode::DmpKeyed,              {0, true, L::Setting, L::High, true}},
    {TxMode::RtsDtrHighFlowControl, {2, true, L::High, L::High, false}},
    {TxMode::DmpFlowControl,        {2, true, L::Setting, L::High, false}},
}};
// clang-format on
constexpr bool TableInModeOrder() {
    // Row i must hold mode i, because TxModeTable indexes the table by the mode's value.
    for (std::size_t i = 0; i < kTable.size(); ++i)
        if (static_cast<std::size_t>(ValueOf(kTable[i].mode)) != i) return false;
    // This also catches a mode added after DmpFlowControl with kTxModeCount left unchanged.
    return ValueOf(TxMode::DmpFlowControl) + 1 == kTxModeCount;
}
static_assert(TableInModeOrder(), "kTable must list the modes in the order of TxMode");
// Returned by reference for every out-of-range value; as a namespace-scope constant it lives as
// long as the program.
constexpr TxModeEntry kOutOfRange{0, false, L::Low, L::Setting, false};
}  // namespace

const std::array<const char*, 6> kPortSettingsModeCaptions{
    "Sync/Esc with No HS",      "Buffered with No HS",           "Sync/Esc with RTS/CTS HS",
    "Buffered with RTS/CTS HS", "Sync/Esc with Flow Control HS", "Buffered with Flow Control HS"};

// Example: 0 and 12 are valid; -1 and 13 are not. This check guards the table index below.
bool TxModeValid(std::int32_t mode) { return mode >= 0 && mode < kTxModeCount; }

const TxModeEntry& TxModeTable(TxMode mode) {
    return TxModeValid(ValueOf(mode)) ? kTable[static_cast<size_t>(ValueOf(mode))].entry : kOutOfRange;
}

bool IsKeyedTxMode(TxMode mode) { return TxModeTable(mode).keyed; }

}  // namespace k45
