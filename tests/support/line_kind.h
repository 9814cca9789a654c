#pragma once
// Test rigs on either kind of line, and the lines a dialogue sent as the tables name them.
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "serial/class_comm.h"
#include "serial/tx_modes.h"
#include "support/null_modem.h"
#include "support/simulated_modem.h"

namespace k45::test {

// The rigs open the port on a cable at 9600 baud with the modem answering 5 ms after a line; on
// the line without wire time the port opens again there and the modem answers at once.
inline void ReopenOnLine(classComm& port, NullModemPair& cable, SimulatedModem& modem, LineKind kind) {
    if (kind == LineKind::Paced) return;
    port.CloseCommPort();
    cable.setLineKind(kind);
    port.ForceCommPortOpen(TxMode::Programming, {.baudRate = 9600});
    modem.replyDelayMs = 0;
}

// How much longer a modem takes over its version line and its dump than over the rest (as a
// busy host reads the first answers late): what made the reader of old misjudge fast answers.
inline constexpr int kSlowFirstAnswersMs = 45;

// Whether a "T1" tune line keys the transmitter: the transmit bit of the synthesizer's first
// register, which the record carries in its 13th data byte.
inline bool KeysTransmitter(const std::string& line) {
    if (line.rfind("T1", 0) != 0) return false;
    const auto b = IntactRecord(line.substr(0, line.find_first_of("\r\n")));
    return b && b->size() > 15 && ((*b)[15] & 0x80) != 0;
}

// A line as the tables name it: a tune record by whether it keys the transmitter, a program
// record by its address, the end record by its kind.
inline std::string LineToken(const std::string& line) {
    if (line.rfind("T1", 0) == 0) return KeysTransmitter(line) ? "T1 keyed" : "T1";
    if (line.rfind("S1", 0) == 0) return "S1@" + line.substr(4, 4);
    if (line.rfind("S9", 0) == 0) return "S9";
    return line;
}

// The write of the modem's parameters as LineToken names its lines: its read, the 20 blocks, the
// redirect of channel 8 where the mode sends it, and the end record.
inline std::vector<std::string> WriteLines(bool redirect = false) {
    std::vector<std::string> r{"?", "DE"};
    for (int a = 0; a < 640; a += 32) {
        char address[8];
        std::snprintf(address, sizeof address, "%04X", a);
        r.push_back(std::string("S1@") + address);
    }
    if (redirect) r.push_back("CHANNEL00");
    r.push_back("S9");
    return r;
}

inline std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A row of the tables with no fault: the kind of line, the modem's manner, its answer delay.
using LineRow = std::tuple<LineKindRow, ModemManner, int>;

inline const char* MannerName(const ModemManner& m) {
    if (std::string(m.name) == kK45Responder.name) return "K45Responder";
    return std::string(m.name) == kTerseModem.name ? "TerseModem" : "LenientModem";
}

inline std::string LineRowName(const LineKindRow& kind, const ModemManner& manner, int delayMs) {
    return std::string(kind.name) + "_" + MannerName(manner) + "_AnswersAfter" + std::to_string(delayMs) + "ms";
}

// A test's name of a LineRow.
template <class Info>
std::string LineRowTestName(const Info& i) {
    const auto& [kind, manner, delay] = i.param;
    return LineRowName(kind, manner, delay);
}

}  // namespace k45::test
