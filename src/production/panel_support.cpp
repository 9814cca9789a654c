/*
 * Free helpers that the test panels and calibration windows share: port-change detection at
 * activation, whether a request trails the owed unkey, clamping of typed adjust values, the
 * transmit-mode schedule, the diagnostics display texts and a hex byte label. None of them keeps
 * state of its own. PortChanged updates only the caller's last port number.
 */
#include "production/panel_support.h"

#include <cmath>

#include "base/converters.h"
#include "base/hex_text.h"
#include "base/utilities.h"
#include "programming/dialogue_support.h"
#include "serial/class_comm.h"
#include "serial/messages.h"
#include "serial/modem_commands.h"

namespace k45 {

// The settings are applied on every call, even when the port number has not changed. A null port
// reports no change and leaves lastPortNumber as it was.
bool PortChanged(classComm* port, std::int16_t& lastPortNumber) {
    if (!port) return false;
    ApplyProgrammingSettings(*port);
    if (port->settings().portNumber == lastPortNumber) return false;
    lastPortNumber = port->settings().portNumber;
    return true;
}

// WaitsBehind means the gate held the request. A plain Waits trails the unkey only while the
// exchange still owes the unkey first.
bool FollowsUnkey(const RadioExchange& exchange, Asked asked) {
    return asked == Asked::WaitsBehind || (asked == Asked::Waits && exchange.unkeyFirst());
}

// Out-of-range values saturate. For example, 300 gives 255 and -5 gives 0, while for RSSI cal -200
// gives -128 and 100 stays 100.
std::int16_t ClampDirectValue(AdjustValue select, std::int32_t value) {
    const int lo = select == AdjustValue::RssiCal ? -128 : 0;
    const int hi = select == AdjustValue::RssiCal ? 127 : 255;
    if (value < lo) return static_cast<std::int16_t>(lo);
    if (value > hi) return static_cast<std::int16_t>(hi);
    return static_cast<std::int16_t>(value);
}

std::vector<DelayedLine> TxModePlan::Lines() const {
    if (firstStep == TxModeStep::LeadInNext)
        return {{kTxModeDelayMs, CommandAndByteLine(command, 1)},
                {kTxModeSecondDelayMs, CommandAndByteLine(command, value)}};
    if (firstStep == TxModeStep::ValueNext) return {{kTxModeDelayMs, CommandAndByteLine(command, value)}};
    // Any other step, None included, schedules nothing.
    return {};
}

std::optional<TxModePlan> PlanTxMode(TransmitMode mode, int txTimeSeconds, int txTimeMaximum) {
    if (mode == TransmitMode::ModBalance) {
        TxModePlan p;
        p.command = "BALANCE";
        p.value = static_cast<std::int16_t>(txTimeSeconds);
        p.firstStep = TxModeStep::ValueNext;
        // For Modulation Balance the seconds go out as they are: 8 s sends 8 and shows Tx'ing for
        // 8000 ms.
        p.displayMs = txTimeSeconds * 1000;
        return p;
    }
    if (mode == TransmitMode::RandomData) {
        TxModePlan p;
        p.command = "PSUDO";
        // The Tx time is scaled to a byte against the maximum: 30 s of 60 gives 127.5, which
        // half-even rounding makes 128. A maximum of zero or less gives 0.
        const double scaled = txTimeMaximum > 0 ? static_cast<double>(txTimeSeconds) / txTimeMaximum * 255.0 : 0.0;
        p.value = static_cast<std::int16_t>(RoundHalfEven(scaled));
        p.firstStep = TxModeStep::LeadInNext;
        // For a value of 128 this shows Tx'ing for 128*72+1875 = 11091 ms.
        p.displayMs = p.value * 72 + 1875;
        return p;
    }
    return std::nullopt;
}

DiagnosticsTexts MakeDiagnosticsTexts(const DiagnosticsRecord& d, DiagGroup group, const LocaleInfo& locale) {
    // Whatever group is chosen, the power texts come from the highest set and the current level
    // from the Current set.
    if (group < DiagGroup::Current || group > DiagGroup::High) group = DiagGroup::Current;
    const DiagValueSet& s = d.set(group);
    DiagnosticsTexts t;
    t.batteryVoltage = FormatBatteryVolts(s.battery(), locale);
    t.analogVcc = FormatAnalogVccVolts(s.analogVcc(), locale);
    t.temperature = FormatTemperatureC(s.temperature());
    t.rssiLevel = FormatNegativeDbm(s.rssi());
    t.fwdPwr = FormatTenthsWatts(d.highest().forwardPower(), locale);
    t.revPwr = FormatTenthsWatts(d.highest().reversePower(), locale);
    t.preambleGood = FormatFixed(d.goodCount, 0, locale);
    t.preambleTotal = FormatFixed(d.totalCount, 0, locale);
    t.preambleDcd = FormatFixed(d.dcdCount, 0, locale);
    t.currentLevel = FormatNegativeDbm(d.current().rssi());
    t.currentPercent = RssiToPercent(d.current().rssi());
    return t;
}

// The value is masked to its low byte first, so -1 shows as 0xFF.
std::string HexByteText(std::int16_t value) { return "0x" + ByteToHex2(value & 0xFF); }

}  // namespace k45
