// The modem command senders: every line byte for byte as it leaves the primary port.
#include <gtest/gtest.h>

#include "base/hex_text.h"
#include "radio/synthesizer.h"
#include "serial/modem_commands.h"
#include "serial/port_fixture.h"

namespace k45::test {
namespace {

// The constructor opens the primary port, so every test here starts with the port already open.
struct CommandSenders : PortFixture {
    CommandSenders() { EXPECT_TRUE(port->OpenCommPort()); }
};

// Each case pairs one sender call with the exact bytes expected, and the wire is taken after every
// call. A byte argument becomes two upper-case hex digits (10 gives 0A, 255 gives FF). A remote
// address becomes eight digits (1024 gives 00000400, 4294967295 gives FFFFFFFF). Each line ends in
// a lone carriage return.
TEST_F(CommandSenders, CommandLines) {
    struct Case {
        std::function<void()> send;
        std::string line;
    };
    classComm& p = *port;
    const Case cases[] = {
        {[&] { SendCommand(p, "?"); }, "?\r"},
        {[&] { SendCommand(p, ModemCommandText(ModemCommand::DumpParameters)); }, "DE\r"},
        {[&] { SendCommand(p, ""); }, "\r"},
        {[&] { SendCommand(p, " ns"); }, " ns\r"},  // sent as given
        {[&] { SendCommandAndByte(p, "CHANNEL", 10); }, "CHANNEL0A\r"},
        {[&] { SendCommandAndByte(p, "POTGAIN", 255); }, "POTGAIN" "FF\r"},
        {[&] { SendRemoteCommand(p, 0, "AS"); }, "REM00000000AS\r"},
        {[&] { SendRemoteCommand(p, 4294967295.0, "NS"); }, "REMFFFFFFFFNS\r"},
        {[&] { SendRemoteCommandAndByte(p, 1024, "TONE", 1); }, "REM00000400TONE01\r"},
        {[&] { SendSRecordEnd(p); }, "S9030000FC\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        c.send();
        EXPECT_EQ(device.takeWire(), c.line);
    }
    // Mode 7 is the programming mode: no keying even on a keyed configured port.
    EXPECT_TRUE(device.rtsHistory.empty());
}

// A line the device refused to write never reached the modem: nothing is owed for it, so a
// reply that comes now answers no line of it.
TEST_F(CommandSenders, ALineTheDeviceRefusedOwesNoReply) {
    const int owner = 0;
    device.refuseWrite = true;
    // The message box is declared before the send that should raise it, naming the port whose
    // write fails.
    dialogs.expectBox("Could Not Send Data For Com Port 1");
    // With the write refused, the send returns false and the modem line is not left listening,
    // even though the options ask for a reply to be awaited and the line to unkey.
    EXPECT_FALSE(SendModemLine(*port, "T0\r", ReplyTag{&owner, 1}, {.awaited = true, .unkeys = true}));
    EXPECT_FALSE(port->modemLine().Listening());
    device.refuseWrite = false;
    // The same line, sent again once writes succeed, under a second tag from the same owner, does
    // leave the modem line listening for its reply.
    EXPECT_TRUE(SendModemLine(*port, "T0\r", ReplyTag{&owner, 2}, {.awaited = true, .unkeys = true}));
    EXPECT_TRUE(port->modemLine().Listening());
}

// Each ModemCommand maps to the exact word the modem expects. EndWrite's S9 and LoadRadioSetup's
// T1 are the prefixes whose whole lines are checked byte for byte elsewhere in this file.
TEST_F(CommandSenders, CommandWordsOfTheDialogue) {
    const std::pair<ModemCommand, const char*> words[] = {
        {ModemCommand::VersionRequest, "?"},        {ModemCommand::DumpRam, "DA"},
        {ModemCommand::ReadDiagnostics, "AS"},      {ModemCommand::ReadCalibrationSample, "AT"},
        {ModemCommand::ClearDiagnostics, "AR"},     {ModemCommand::ReadNetworkStatistics, "NS"},
        {ModemCommand::ClearNetworkStatistics, "NR"}, {ModemCommand::EndTest, "T0"},
        {ModemCommand::ReadChannelSwitch, "CSWITCH"}, {ModemCommand::ReadRssi, "RSSI"},
        {ModemCommand::RedirectChannel8, "CHANNEL"}, {ModemCommand::TransmitTone, "TONE"},
        {ModemCommand::TransmitTestData, "PSUDO"},  {ModemCommand::TransmitModBalance, "BALANCE"},
        {ModemCommand::SetGainPot, "POTGAIN"},      {ModemCommand::SetDeviationPot, "POTDEV"},
        {ModemCommand::EndWrite, "S9"},             {ModemCommand::LoadRadioSetup, "T1"},
    };
    for (auto [c, w] : words) EXPECT_STREQ(ModemCommandText(c), w);
}

// Checks a "T1" line: prefix, count, address, data and a checksum that makes the bytes sum to
// 255; returns the data bytes.
std::vector<int> TuneLineBytes(const std::string& line, int count) {
    EXPECT_EQ(line.substr(0, 2), "T1");
    EXPECT_EQ(line.back(), '\r');
    EXPECT_EQ(line.size(), static_cast<size_t>(2 + 2 * (count + 1) + 1));
    std::vector<int> bytes;
    // This stops before the trailing carriage return: with 53 characters the last pair starts at
    // index 50.
    for (size_t i = 2; i + 1 < line.size(); i += 2) bytes.push_back(HexToByte(line.substr(i, 2)));
    EXPECT_EQ(bytes.front(), count);
    int sum = 0;
    for (int b : bytes) sum += b;
    // The checksum makes all bytes, the count included, add up to 255 modulo 256.
    EXPECT_EQ(sum % 256, 255);
    return std::vector<int>(bytes.begin() + 3, bytes.end() - 1);  // skip count and address
}

TEST_F(CommandSenders, TuneLineOfModelSixCarriesTheAdjustValues) {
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
    SendTuneRecord(*port, app, app, t);
    const std::string line = device.takeWire();
    EXPECT_EQ(line.size(), 53u);
    // Count 0x18 followed by address 0000.
    EXPECT_EQ(line.substr(2, 6), "180000");
    const auto data = TuneLineBytes(line, 0x18);
    ASSERT_EQ(data.size(), 21u);
    SynthBytes synth{};
    CalcSynthWords(app, app, synth, t.synthFrequency, t.radioType, t.radioRange, true, false, t.fcAdj, t.fcOverride);
    // The leading data bytes equal the low byte of each synthesizer word computed from the
    // record's frequency, type, range and fc values, with the transmit flag set.
    for (int i = 0; i < kSynthByteCount; ++i) EXPECT_EQ(data[static_cast<size_t>(i)], synth[static_cast<size_t>(i)] & 0xFF);
    // Data byte 13 onward is a fixed 8, then rxGainAdj, txDeviationAdj, the front-end, mod and
    // power values, rssiCalAdj and powerCalAdj; the -1 goes out as FF.
    EXPECT_EQ(std::vector<int>(data.begin() + 13, data.end()), (std::vector<int>{8, 1, 2, 3, 4, 5, 0xFF, 7}));

    t.rssiCalAdj = -128;
    // Eight characters of prefix, count and address come first, then two per data byte; data byte
    // 19 is rssiCalAdj, so -128 goes out as 80.
    EXPECT_EQ(TuneRecordLine(app, app, t).substr(8 + 2 * 19, 2), "80");  // data byte 19
}

// For model 4 the count is 0x13: 43 characters and 16 data bytes, ending with the fixed 8 and two
// zeros, so the rxGainAdj of 9 never appears.
TEST_F(CommandSenders, TuneLineOfOtherModelsEndsWithTwoZeros) {
    TuneRecord t;
    t.model = 4;
    t.rxGainAdj = 9;  // not sent for this model
    SendTuneRecord(*port, app, app, t);
    const std::string line = device.takeWire();
    EXPECT_EQ(line.size(), 43u);
    EXPECT_EQ(line.substr(2, 6), "130000");
    const auto data = TuneLineBytes(line, 0x13);
    ASSERT_EQ(data.size(), 16u);
    EXPECT_EQ(std::vector<int>(data.begin() + 13, data.end()), (std::vector<int>{8, 0, 0}));
}

}  // namespace
}  // namespace k45::test
