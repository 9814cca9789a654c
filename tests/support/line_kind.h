#pragma once
// Test rigs on either kind of line, and the lines a dialogue sent as the tables name them.
#include <string>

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

}  // namespace k45::test
