#pragma once
// The modem's command lines and the "S9" and "T1" records, and the one way a line goes to the
// modem: in transmit mode 7, noted on the port's reader as the claim of an exchange. Whether and
// when it leaves the port is the transmit path's affair.
#include <cstdint>
#include <string>

#include "serial/modem_line.h"

namespace k45 {

struct ModeFlags;
struct SharedRecords;
struct TuneRecord;
class classComm;

// The lines, CR included.
std::string CommandLine(const std::string& command);
std::string CommandAndByteLine(const std::string& command, std::int16_t value);
std::string RemoteCommandLine(std::uint32_t unitId, const std::string& command);
std::string RemoteCommandAndByteLine(std::uint32_t unitId, const std::string& command, std::int16_t value);
std::string SRecordEndLine();
// An "S1" program record: "S1", the record body, CR LF.
std::string ProgramRecordLine(const std::string& body);
// "T1", the record body of the tune data at address 0, CR. Needs the bit tables and the radio
// spec table for the synthesizer bytes.
std::string TuneRecordLine(const ModeFlags& modes, const SharedRecords& records, const TuneRecord& tune);

// Sends a command line on the port in mode 7 and notes the reply it may bring as a claim of
// `tag` (the port's ModemLine). Nothing is sent or owed on a closed port (whose SendString would
// show its own message), nor for a line the device refused to write: false then.
bool SendModemLine(classComm& port, const std::string& line, const ReplyTag& tag = {},
                   const LineOptions& options = {});

}  // namespace k45
