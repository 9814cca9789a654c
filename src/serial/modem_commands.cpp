/*
 * Builds the text lines the modem takes: plain and remote commands, with or without a hex byte,
 * and the S9, S1 and T1 records. SendModemLine sends each line in Programming mode and, once the
 * write is known to have gone through, notes it on the port's ModemLine so a reply can be matched
 * to it.
 */
#include "serial/modem_commands.h"

#include <array>
#include <span>

#include "base/hex_text.h"
#include "model/app_state.h"
#include "model/records.h"
#include "radio/synthesizer.h"
#include "serial/class_comm.h"
#include "serial/srecord_codec.h"
#include "serial/tx_modes.h"

namespace k45 {

namespace {
constexpr char kCr = '\r';
// Tune records for this model carry seven adjust values after the 8; every other model carries two
// zeros there.
constexpr int kTuneModelWithAdjusts = 6;
}  // namespace

std::string CommandLine(const std::string& command) { return command + kCr; }

std::string CommandAndByteLine(const std::string& command, std::int16_t value) {
    return command + ByteToHex2(value) + kCr;
}

std::string RemoteCommandLine(std::uint32_t unitId, const std::string& command) {
    // "REM", the unit ID as eight hex digits, the command, then CR.
    return "REM" + LongToHex8(unitId) + command + kCr;
}

std::string RemoteCommandAndByteLine(std::uint32_t unitId, const std::string& command, std::int16_t value) {
    return "REM" + LongToHex8(unitId) + command + ByteToHex2(value) + kCr;
}

std::string SRecordEndLine() {
    // The body of an empty record at address 0, or a fixed body should the builder give none.
    return "S9" + MessSRecord(0, std::span<const std::uint8_t>()).value_or("030000FC") + kCr;
}

std::string ProgramRecordLine(const std::string& body) { return "S1" + body + "\r\n"; }

std::string TuneRecordLine(const ModeFlags& modes, const SharedRecords& records, const TuneRecord& tune) {
    std::array<std::int16_t, 27> buf{};
    CalcSynthWords(modes, records, std::span<std::int16_t, kSynthByteCount>(buf.data(), kSynthByteCount), tune.synthFrequency,
                   tune.radioType, tune.radioRange, IsSet(tune.txSelected), IsSet(tune.sa7026Synthesizer), tune.fcAdj,
                   tune.fcOverride);
    int len = kSynthByteCount;
    buf[static_cast<size_t>(len++)] = 8;
    if (tune.model == kTuneModelWithAdjusts) {
        // A negative RSSI adjust becomes its unsigned byte, so -3 is sent as 253.
        for (std::int16_t v : {tune.rxGainAdj, tune.txDeviationAdj, tune.frontEndValue, tune.modValue, tune.powerValue,
                               static_cast<std::int16_t>(tune.rssiCalAdj < 0 ? tune.rssiCalAdj + 256 : tune.rssiCalAdj),
                               tune.powerCalAdj})
            buf[static_cast<size_t>(len++)] = v;
    } else {
        buf[static_cast<size_t>(len++)] = 0;
        buf[static_cast<size_t>(len++)] = 0;
    }
    // A record byte carries the low 8 bits of each value.
    std::array<std::uint8_t, 27> bytes{};
    for (int i = 0; i < len; ++i) bytes[static_cast<size_t>(i)] = static_cast<std::uint8_t>(buf[static_cast<size_t>(i)] & 0xFF);
    // An S-record body at address 0 holding the synthesizer bytes, the 8 and the adjusts; the
    // builder failing leaves "T1" with an empty body.
    auto body = MessSRecord(0, std::span<const std::uint8_t>(bytes.data(), static_cast<size_t>(len)));
    return "T1" + body.value_or(std::string()) + kCr;
}

bool SendModemLine(classComm& port, const std::string& line, const ReplyTag& tag, const LineOptions& options) {
    // A closed port shows its own message for the write and owes nothing; a refused write has
    // shown its own, and the modem never had the line.
    if (!port.GetCommPortOpen()) {
        port.SendString(line, TxMode::Programming);
        return false;
    }
    // A change in the refused-write count shows the device turned this line down. Text held for
    // DCD or CTS counts as sent and is noted now.
    const std::uint64_t refused = port.refusedWrites();
    port.SendString(line, TxMode::Programming);
    if (port.refusedWrites() != refused || !port.GetCommPortOpen()) return false;
    port.modemLine().Sent(line, tag, options, port.NowMs());
    return true;
}

}  // namespace k45
