// The simulated modem's answers to the commands only the test panels and calibration windows
// send (the tuning commands are handleTuningLine's).
#include <iomanip>
#include <sstream>

#include "base/hex_text.h"
#include "platform/port_settings.h"
#include "support/simulated_modem.h"

namespace k45::test {

std::string ValueRecord(int value) {
    const int b = value & 0xFF;
    return "R8" + ByteToHex2(3) + ByteToHex2(0) + ByteToHex2(b) + ByteToHex2(255 - ((3 + b) & 0xFF));
}

void SimulatedModem::handlePanelLine(const std::string& line, ModemStep step) {
    std::vector<std::string> pieces;
    switch (step) {
    case ModemStep::Rssi:
        if (manner.rssiValue) {
            if (!now(ModemFault::NoAck)) answer({ValueRecord(rssiLevel) + kCrLf});
            return;
        }
        pieces = diagAnswer(diagBlock);
        if (!now(ModemFault::NoAck)) pieces.push_back(AckRecord() + kCrLf);
        answer(pieces, nextDiagDelay(), diagRecordGapMs);
        return;
    case ModemStep::Switch:
        if (!now(ModemFault::NoAck)) answer({ValueRecord(switchSetting) + kCrLf});
        return;
    case ModemStep::Psudo: {
        const int count = HexToByte(line.substr(5, 2));
        pseudoCommands.push_back(count);
        if (!manner.answersTestModes) return;
        if (!manner.patternText) {
            answer(commandAck(now(ModemFault::NoAck)));
            return;
        }
        answer({AckRecord() + kCrLf});
        sendPattern(count);
        return;
    }
    case ModemStep::Pot:
        potCommands.push_back(HexToByte(line.substr(line.rfind("POTGAIN", 0) == 0 ? 7 : 6, 2)));
        if (manner.answersPots) answer(commandAck(now(ModemFault::NoAck)));
        return;
    default: return;
    }
}

void SimulatedModem::sendPattern(int lines) {
    // The header, then each numbered line once the one before has left at the cable's rate (on a
    // pseudo-terminal, 9600 baud and 10 bits); replies to later lines go out between them, as the
    // modem's own responder sends them.
    std::vector<std::string> text;
    text.push_back(std::string(10, ' ') + "ASCII DATA TEST" + std::string(5, ' ') + "(c) 2026 K45 Modems" +
                   std::string(21, ' ') + kCrLf + kCrLf);
    for (int n = lines; n >= 1; --n) {
        std::ostringstream l;
        l << ' ' << std::setw(3) << std::setfill('0') << n << "  "
          << "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789" << kCrLf;
        text.push_back(l.str());
    }
    const int bits = cable_ ? BitsPerCharacter(cable_->b().settings()) : 10;
    const int baud = cable_ ? cable_->b().settings().baudRate : 9600;
    std::int64_t t = busyUntilMs_;
    for (const auto& piece : text) {
        t += 1;
        writeAt(t, piece);
        t += static_cast<std::int64_t>(piece.size()) * bits * 1000 / baud;
    }
}

}  // namespace k45::test
