#pragma once
// The transmit and handshake modes 0..12 of a port object.
#include <array>
#include <cstdint>
#include <string>

#include "platform/port_settings.h"

namespace k45 {

// Where a line level comes from in a mode: fixed, or the port object's setting
// (dtrEnabled for DTR, ignoreDCD for the ignore-DCD flag).
enum class ModeLevel { Low, High, Setting };

struct TxModeEntry {
    int handshaking;      // 0 none, 2 hardware RTS/CTS by the device
    bool rtsHigh;
    ModeLevel dtr;
    ModeLevel ignoreDcd;  // Low = False, High = True
    bool keyed;           // sends raise RTS and wait for CTS
};

// The transmit and handshake modes of a port object (values 0..12, as its settings keep them).
enum class TxMode : std::int32_t {
    SyncEsc = 0,                // sync/escape frames, no handshaking
    Buffered = 1,               // plain bytes, no handshaking
    SyncEscKeyed = 2,           // RTS raised for each transmission, CTS awaited
    BufferedKeyed = 3,
    SyncEscFlowControl = 4,     // the device's RTS/CTS flow control
    BufferedFlowControl = 5,
    RtsDtrHigh = 6,             // RTS, DTR high, DCD ignored
    Programming = 7,            // every modem dialogue: DTR high, DCD ignored
    Dmp = 8,                    // DMP frames: RTS high, DCD ignored
    ProgrammingKeyed = 9,
    DmpKeyed = 10,
    RtsDtrHighFlowControl = 11,
    DmpFlowControl = 12,
};
inline constexpr int kTxModeCount = 13;
// A mode as its settings keep it (a value outside 0..12 is kept and acts as TxModeTable says).
constexpr TxMode TxModeOf(std::int32_t value) { return static_cast<TxMode>(value); }
constexpr std::int32_t ValueOf(TxMode mode) { return static_cast<std::int32_t>(mode); }
// The serial settings of the programming mode and of every open before the port's own.
inline constexpr PortSettings kProgrammingPortSettings{.baudRate = 9600, .parity = 'n', .dataBits = 8, .stopBits = 1};

// The entry of a mode; a mode outside 0..12 gets no handshaking, RTS and DTR low, and the
// port's own ignore-DCD setting.
const TxModeEntry& TxModeTable(TxMode mode);
bool TxModeValid(std::int32_t mode);
bool IsKeyedTxMode(TxMode mode);

// Captions of modes 0..5 in the Port Settings window.
extern const std::array<const char*, 6> kPortSettingsModeCaptions;

}  // namespace k45
