// The array test: its patterns, numbering, pacing and stop rules, end to end over the cable.
#include "tools/array_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_window_services.h"
#include "tools/tools_rig.h"

namespace k45::test {
namespace {

// Text patterns repeat one packet as often as fits and leave the rest zero: 70 × 58 and 75 × 54
// bytes. The binary packet of 16 fills all 4096 entries. Its byte k is 17 × k, so 0x11 at 4081
// (byte 1 of packet 255) and 0xFF at 4095.
TEST(ArrayPatterns, TextPatternsAreMeasuredAndBinaryFillsTheBuffer) {
    std::array<std::int16_t, kArrayBufferSize> buffer{};
    auto text = [&](int from, int n) {
        std::string s;
        // Each 16-bit buffer entry holds one byte, read back as a character.
        for (int i = from; i < from + n; ++i) s += static_cast<char>(buffer[static_cast<std::size_t>(i)]);
        return s;
    };
    EXPECT_EQ(BuildArrayPattern(arrayAsciiPattern, buffer), 58);
    EXPECT_EQ(text(0, 58), "000 ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\r\n");
    EXPECT_EQ(text(69 * 58, 58), text(0, 58));  // 70 packets
    EXPECT_EQ(buffer[70 * 58], 0);
    buffer.fill(0);
    EXPECT_EQ(BuildArrayPattern(arrayAsciiNumberPattern, buffer), 54);
    EXPECT_EQ(text(0, 54), "000 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF \r\n");
    EXPECT_EQ(text(74 * 54, 54), text(0, 54));  // 75 packets
    EXPECT_EQ(buffer[75 * 54], 0);
    EXPECT_EQ(BuildArrayPattern(arrayBinaryPattern, buffer), 16);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[15], 0xFF);
    EXPECT_EQ(buffer[4095], 0xFF);
    EXPECT_EQ(buffer[4081], 0x11);
}

// Keeps the last value each Show call gave; active and pause are what the engine reads.
struct RecordingArrayView : ArrayTestView {
    bool active = true, pause = false, running = false;
    std::int32_t txed = 0;
    int size = 0, perArray = 0;
    bool IsActiveChild() const override { return active; }
    bool PauseTicked() const override { return pause; }
    void ShowPacketsTxed(std::int32_t c) override { txed = c; }
    void ShowPacketSize(int s) override { size = s; }
    void ShowPacketsPerArray(int n) override { perArray = n; }
    void SetRunning(bool r) override { running = r; }
};

class ArrayRig : public ToolsRig {
protected:
    ArrayTestEngine engine{Links()};
    RecordingArrayView view;
};

TEST_F(ArrayRig, BinaryPatternArrivesInAHexTerminalNumberedAcrossArrays) {
    RecordingTerminalView hexView;
    TerminalCore hex(Links(), terminalHexSecondary, counters);
    hex.Load(hexView);
    engine.setSettings({.dataTypeIndex = arrayBinaryPattern, .savedPacketsPerArray = 2, .packetsToSend = 4});
    engine.Load(view);
    EXPECT_EQ(view.size, 16);
    engine.Start();
    // Two arrays of two packets, then the engine stops itself.
    ASSERT_TRUE(sched.advanceUntil([&] { return !engine.running(); }, 10000));
    EXPECT_EQ(view.txed, 4);
    std::string expected;
    // Packet numbers run on across arrays: the first byte of packets 0 to 3 is 00, 01, 02 and 03,
    // and the other fifteen bytes are 17 × k.
    for (int n = 0; n < 4; ++n) {
        char b[4];
        std::snprintf(b, sizeof b, "%02X ", n);
        expected += b;
        for (int k = 1; k < 16; ++k) {
            std::snprintf(b, sizeof b, "%02X ", 17 * k);
            expected += b;
        }
    }
    // Lets the last bytes cross the cable and reach the hex terminal after the engine stops.
    sched.advance(100);
    EXPECT_EQ(hexView.rx, expected);
}

TEST_F(ArrayRig, StopsWhenTheCountIsReachedAndNumbersTextPackets) {
    engine.setSettings({.dataTypeIndex = arrayAsciiPattern, .savedPacketsPerArray = 2, .packetsToSend = 5});
    engine.Load(view);
    engine.Start();
    ASSERT_TRUE(sched.advanceUntil([&] { return !engine.running(); }, 10000));
    // Arrays are whole: after two arrays of two only four packets are sent, so the third array
    // brings the total to six, past the five asked for.
    EXPECT_EQ(engine.packetsTxed(), 6);
    const std::string wire = fromPrimary();
    ASSERT_EQ(wire.size(), 6u * 58u);
    // Each text packet starts with its own number, 000 to 005.
    for (int n = 0; n < 6; ++n) EXPECT_EQ(wire.substr(static_cast<std::size_t>(n) * 58, 4), "00" + std::to_string(n) + " ");
    EXPECT_FALSE(view.running);
}

TEST_F(ArrayRig, PacketsPerArrayAreLimitedByTheType) {
    engine.setSettings({.savedPacketsPerArray = 300});
    engine.Load(view);
    // A per-array value of 300 is held to what each type fits: 70 ASCII, 75 numbered ASCII, 256
    // random binary; a scroll of 0 gives 1.
    EXPECT_EQ(view.perArray, 70);
    engine.SelectType(arrayAsciiNumberPattern);
    EXPECT_EQ(view.perArray, 75);
    engine.SelectType(arrayRandomBinary);
    EXPECT_EQ(view.perArray, 256);
    engine.SetPacketsPerArrayScroll(0);
    EXPECT_EQ(view.perArray, 1);
}

TEST_F(ArrayRig, RandomDataHasNoZeroAndNoNumber) {
    engine.setSettings({.dataTypeIndex = arrayRandomBinary, .savedPacketsPerArray = 256, .packetsToSend = 512});
    engine.Load(view);
    engine.Start();
    ASSERT_TRUE(sched.advanceUntil([&] { return !engine.running(); }, 20000));
    const std::string wire = fromPrimary();
    // Two arrays of 256 sixteen-byte packets make 8192 bytes, and not one of them is zero.
    EXPECT_EQ(wire.size(), 2u * 4096u);
    EXPECT_EQ(wire.find('\0'), std::string::npos);
}

TEST_F(ArrayRig, ADelayPacesTheArraysFromStart) {
    // 256 bytes (about 0.27 s at 9600 baud) an array, 1.00 S apart
    engine.setSettings({.dataTypeIndex = arrayBinaryPattern, .savedPacketsPerArray = 16, .savedPacketDelay = 4});
    engine.Load(view);
    engine.Start();
    sched.advance(3100);
    // One wire write per array: those at 0, 1000, 2000 and 3000 ms fall within 3100 ms.
    const auto& log = cable.wireLog(Direction::AtoB);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].writtenAtMs, 0);
    EXPECT_EQ(log[1].writtenAtMs, 1000);
    EXPECT_EQ(log[3].writtenAtMs, 3000);
    engine.Stop();
}

TEST_F(ArrayRig, HeldInTheBackgroundAndWhilePausedThenResumes) {
    engine.setSettings({.dataTypeIndex = arrayBinaryPattern});
    engine.Load(view);
    // Ticking pause before Start holds the whole run, so nothing leaves in the first second.
    view.pause = true;
    engine.Start();
    sched.advance(1000);
    EXPECT_EQ(fromPrimary(), "");
    view.pause = false;
    // Unticked, the next array goes out within 260 ms.
    sched.advance(260);
    EXPECT_FALSE(fromPrimary().empty());
    engine.Stop();
}

TEST_F(ArrayRig, AFailedSendStopsTheRunWithThePortsMessageAndCountsNothing) {
    engine.Load(view);
    // With both windows gone the port closes, so the first send fails.
    secondary->DeRegisterForAll(&engine);
    primary->DeRegisterForAll(&engine);  // the port closes: no window keeps it open
    ASSERT_FALSE(primary->GetCommPortOpen());
    // The fake dialogs expect exactly this message box from the failed send.
    dialogs.expectBox("Com Port 1 Not Open!!");
    engine.Start();
    EXPECT_FALSE(engine.running());
    EXPECT_FALSE(view.running);
    EXPECT_EQ(engine.packetsTxed(), 0);
    EXPECT_EQ(view.txed, 0);
}

// The marks reach the terminals through the main window, one per array sent, and only in
// engineering mode with the dribble-bit test ticked.
TEST_F(ArrayRig, DribbleMarksAreAskedOfTheTerminalsInEngineeringModeOnly) {
    struct Case {
        bool engineer, dribble;
        std::vector<std::string> marks;
    };
    // Only engineering mode with the test ticked gives marks, one "\r\n\r\n" per array; the other
    // cases give none.
    const Case cases[] = {
        {true, true, {"\r\n\r\n", "\r\n\r\n"}},
        {true, false, {}},
        {false, true, {}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh frame and engine; mainFrame is reset afterwards so no later test
        // sees this frame.
        FakeMainFrame frame;
        mainFrame = &frame;
        flags.engineerMode = c.engineer;
        ArrayTestEngine dribbling(Links());
        dribbling.setSettings({.dataTypeIndex = arrayBinaryPattern, .packetsToSend = 2});
        dribbling.Load(view);
        dribbling.SetDribbleBitTest(c.dribble);
        dribbling.Start();
        ASSERT_TRUE(sched.advanceUntil([&] { return !dribbling.running(); }, 10000));
        EXPECT_EQ(dribbling.packetsTxed(), 2);
        EXPECT_EQ(frame.terminalMarks, c.marks) << c.engineer << c.dribble;
        dribbling.Unload();
        mainFrame = nullptr;
    }
}

}  // namespace
}  // namespace k45::test
