#pragma once
// What the test panels and the calibration windows share: their dialogue states, the limits of
// a typed adjust value, the transmit-mode schedule, the diagnostics reply's display texts,
// the averaging of readings, and the small interface through which a dialogue reaches the
// windows around it (parameter reader, read/write window, its own window).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "params/diag_parsers.h"
#include "platform/locale_info.h"
#include "programming/radio_exchange.h"
#include "radio/tune_math.h"

namespace k45 {

class ParmsClient;
class classComm;
struct SRecordMessage;

// What the dialogue of the production, engineer and user test panels waits for. The user test's
// own exchanges, resent up to three times, have states of their own.
enum class TestPanelState : std::int32_t {
    Idle,
    AwaitingParameters,      // the current-parameter read
    ParametersReady,         // read: the radio is set up at the next activation
    AwaitingDiagnostics,     // the data of the "AS" reply
    AwaitingDiagnosticsEnd,  // its end record
    AwaitingAck,             // the acknowledgement of the "AS" reply, or of a tune record
    AwaitingEndTestAck,      // "T0" of the end test
    // The user test's own.
    AwaitingSwitchSetting,     // "CSWITCH": the record carrying the switch setting
    AwaitingChannelTuneAck,    // the channel's tune record
    AwaitingRedirectAck,       // "CHANNEL"
    AwaitingClearAck,          // "AR"
    AwaitingResentEndTestAck,  // "T0" of the end test, resent up to three times
};

// The transmit mode of a panel. A mode's value is its place in the panels' mode lists and the
// digit the engineer panel's partner sends; a value outside 0..3 is kept and plans nothing.
enum class TransmitMode : std::int32_t { Tone = 0, ModBalance = 1, RandomData = 2, NoModulation = 3 };
constexpr TransmitMode TransmitModeOf(std::int32_t value) { return static_cast<TransmitMode>(value); }
constexpr std::int32_t ValueOf(TransmitMode mode) { return static_cast<std::int32_t>(mode); }
// The modes that run for the Tx time: their keying command carries it.
constexpr bool IsTimedTransmitMode(TransmitMode mode) {
    return mode == TransmitMode::ModBalance || mode == TransmitMode::RandomData;
}

inline constexpr const char* kEndTestText = "Unit Not Responding to End Test!";
inline constexpr const char* kUnsupportedModemText = "This K45M Modem Does Not Support this Test!";
inline constexpr const char* kTxingText = "Tx'ing";
inline constexpr const char* kRxingText = "Rx'ing";

// A value typed for the selected adjust, limited to its range (-128..127 for RSSI cal, else
// 0..255).
std::int16_t ClampDirectValue(AdjustValue select, std::int32_t value);

// What the delayed command of a transmit mode sends next.
enum class TxModeStep : std::int32_t {
    None,        // nothing is due
    LeadInNext,  // the command with 01; the value follows 1250 ms later (Random Data)
    ValueNext,   // the command with the mode's value, the last of it
};

// The delayed command of a transmit mode after a tune record that keys the transmitter.
struct TxModePlan {
    std::string command;     // "BALANCE" or "PSUDO"
    std::int16_t value = 0;  // the byte sent last
    TxModeStep firstStep = TxModeStep::ValueNext;
    int displayMs = 0;  // how long the panel shows "Tx'ing"
    // The commands as the exchange sends them after the tune record: the lead-in 1000 ms after
    // it and the value 1250 ms later, or the value alone 1000 ms after it.
    std::vector<DelayedLine> Lines() const;
};
inline constexpr int kTxModeDelayMs = 1000;
inline constexpr int kTxModeSecondDelayMs = 1250;
// Nothing for Tone and No Modulation (the transmitter stays keyed).
std::optional<TxModePlan> PlanTxMode(TransmitMode mode, int txTimeSeconds, int txTimeMaximum = 60);

// The texts of the panels' diagnostics group for one parsed reply and the chosen group.
struct DiagnosticsTexts {
    std::string batteryVoltage, analogVcc, temperature, rssiLevel, fwdPwr, revPwr;
    std::string preambleGood, preambleTotal, preambleDcd;
    std::string currentLevel;       // always the Current group
    std::int16_t currentPercent = 0;
};
DiagnosticsTexts MakeDiagnosticsTexts(const DiagnosticsRecord& d, DiagGroup group, const LocaleInfo& locale);

// "0x" and two upper-case hex digits of a value taken as a byte.
std::string HexByteText(std::int16_t value);

// Whether a request the exchange answered with `asked` goes only after the owed unkey. The
// exchange says so of a request its gate held; behind an open exchange (the unkey's own, or one
// before it) it says only that the request waits, and the unkey still goes first.
bool FollowsUnkey(const RadioExchange& exchange, Asked asked);

// At an activation: applies the dialogues' port settings (9600 baud, transmit mode 7) and tells
// whether the primary port is another one than at the last activation (no port has number 0).
bool PortChanged(classComm* port, std::int16_t& lastPortNumber);

// What a dialogue of these windows needs of its own window; the other windows it reaches
// through the main window's services (DialogueLinks::windows).
class PanelHost {
public:
    virtual ~PanelHost() = default;
    // The window is the main window's active child.
    virtual bool IsActiveChild() const = 0;
    // Closes the window (its unload runs the dialogue's Unload).
    virtual void CloseWindow() = 0;
    // One resend counted in the main window's status bar.
    virtual void CountResend() = 0;
};

}  // namespace k45
