// The modem's command lines: every line byte for byte as it leaves the primary port.
#include <gtest/gtest.h>

#include "base/hex_text.h"
#include "radio/synthesizer.h"
#include "serial/modem_commands.h"
#include "serial/port_fixture.h"

namespace k45::test {
namespace {

struct CommandLines : PortFixture {
    CommandLines() { EXPECT_TRUE(port->OpenCommPort()); }
};

TEST_F(CommandLines, LeaveThePortAsBuilt) {
    const std::pair<std::string, std::string> cases[] = {
        {CommandLine("?"), "?\r"},
        {CommandLine(""), "\r"},
        {CommandLine(" ns"), " ns\r"},  // sent as given
        {CommandAndByteLine("CHANNEL", 10), "CHANNEL0A\r"},
        {CommandAndByteLine("POTGAIN", 255),
         "POTGAIN"
         "FF\r"},
        {RemoteCommandLine(0, "AS"), "REM00000000AS\r"},
        {RemoteCommandLine(4294967295u, "NS"), "REMFFFFFFFFNS\r"},
        {RemoteCommandAndByteLine(1024, "TONE", 1), "REM00000400TONE01\r"},
        {SRecordEndLine(), "S9030000FC\r"},
        {ProgramRecordLine("1300000102"), "S11300000102\r\n"},
    };
    for (const auto& [line, wire] : cases) {
        SCOPED_TRACE(wire);
        EXPECT_TRUE(SendModemLine(*port, line));
        EXPECT_EQ(device.takeWire(), wire);
    }
    // Mode 7 is the programming mode: no keying even on a keyed configured port.
    EXPECT_TRUE(device.rtsHistory.empty());
}

// A line the device refused to write never reached the modem: nothing is owed for it, so a
// reply that comes now answers no line of it.
TEST_F(CommandLines, ALineTheDeviceRefusedOwesNoReply) {
    const int owner = 0;
    device.refuseWrite = true;
    dialogs.expectBox("Could Not Send Data For Com Port 1");
    EXPECT_FALSE(SendModemLine(*port, "T0\r", ReplyTag{&owner, 1}, {.awaited = true, .unkeys = true}));
    EXPECT_FALSE(port->modemLine().Listening());
    device.refuseWrite = false;
    EXPECT_TRUE(SendModemLine(*port, "T0\r", ReplyTag{&owner, 2}, {.awaited = true, .unkeys = true}));
    EXPECT_TRUE(port->modemLine().Listening());
}

// Checks a "T1" line: prefix, count, address, data and a checksum that makes the bytes sum to
// 255; returns the data bytes.
std::vector<int> TuneLineBytes(const std::string& line, int count) {
    EXPECT_EQ(line.substr(0, 2), "T1");
    EXPECT_EQ(line.back(), '\r');
    EXPECT_EQ(line.size(), static_cast<size_t>(2 + 2 * (count + 1) + 1));
    std::vector<int> bytes;
    for (size_t i = 2; i + 1 < line.size(); i += 2) bytes.push_back(HexToByte(line.substr(i, 2)));
    EXPECT_EQ(bytes.front(), count);
    int sum = 0;
    for (int b : bytes) sum += b;
    EXPECT_EQ(sum % 256, 255);
    return std::vector<int>(bytes.begin() + 3, bytes.end() - 1);  // skip count and address
}

TEST_F(CommandLines, TuneLineOfModelSixCarriesTheAdjustValues) {
    TuneRecord t;
    t.model = 6;
    t.synthFrequency = 451000000;
    t.txSelected = kTrue;
    t.rxGainAdj = 1;
    t.txDeviationAdj = 2;
    t.frontEndValue = 3;
    t.modValue = 4;
    t.powerValue = 5;
    t.rssiCalAdj = -1;
    t.powerCalAdj = 7;
    EXPECT_TRUE(SendModemLine(*port, TuneRecordLine(app, app, t)));
    const std::string line = device.takeWire();
    EXPECT_EQ(line.size(), 53u);
    EXPECT_EQ(line.substr(2, 6), "180000");
    const auto data = TuneLineBytes(line, 0x18);
    ASSERT_EQ(data.size(), 21u);
    SynthBytes synth{};
    CalcSynthWords(app, app, synth, t.synthFrequency, t.radioType, t.radioRange, true, false, t.fcAdj, t.fcOverride);
    for (int i = 0; i < kSynthByteCount; ++i)
        EXPECT_EQ(data[static_cast<size_t>(i)], synth[static_cast<size_t>(i)] & 0xFF);
    EXPECT_EQ(std::vector<int>(data.begin() + 13, data.end()), (std::vector<int>{8, 1, 2, 3, 4, 5, 0xFF, 7}));

    t.rssiCalAdj = -128;
    EXPECT_EQ(TuneRecordLine(app, app, t).substr(8 + 2 * 19, 2), "80");  // data byte 19
}

TEST_F(CommandLines, TuneLineOfOtherModelsEndsWithTwoZeros) {
    TuneRecord t;
    t.model = 4;
    t.rxGainAdj = 9;  // not sent for this model
    EXPECT_TRUE(SendModemLine(*port, TuneRecordLine(app, app, t)));
    const std::string line = device.takeWire();
    EXPECT_EQ(line.size(), 43u);
    EXPECT_EQ(line.substr(2, 6), "130000");
    const auto data = TuneLineBytes(line, 0x13);
    ASSERT_EQ(data.size(), 16u);
    EXPECT_EQ(std::vector<int>(data.begin() + 13, data.end()), (std::vector<int>{8, 0, 0}));
}

}  // namespace
}  // namespace k45::test
