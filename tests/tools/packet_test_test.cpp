// The packet test: its timing rules, lists and result file as tables, and every test mode
// end to end over the null-modem cable in virtual time.
#include "tools/packet_test.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "serial/port_fixture.h"
#include "tools/tools_rig.h"

namespace k45::test {
namespace {

// Checks ComputePacketPacing on one table of delay, ratio and mode, with the packet size, both
// port rates and the time factor held fixed. Only the results vary by row: with a delay of 4,
// ratio 1 gives an interval of 8 ticks and a time-out of 16, while ratio 2 gives 14 and 28. Only
// the rows with no delay send on a reply.
TEST(PacketTiming, PacingAndResponseTimeOutFollowTheDelayRatioAndLine) {
    // One row per pacing scenario: the inputs (delay, ratio, mode), then the expected PacketPacing
    // fields and the expected response time-out.
    struct Case {
        const char* what;
        std::int32_t delay;
        int ratio;
        PacketTestMode mode;
        int shown, calc, interval, remoteDelay, response;
        bool onReply;
    };
    // 64-byte packets, both ports 960 bytes per second, time factor 1.5.
    const std::vector<Case> cases = {
        {"no delay", 0, 1, PacketTestMode::Host, 1, 2, 2, 0, 12, true},
        {"1 s", 4, 1, PacketTestMode::Host, 1, 2, 8, 3, 16, false},
        {"1 s, ratio 2", 4, 2, PacketTestMode::Host, 1, 2, 14, 3, 28, false},
        {"10 s", 40, 1, PacketTestMode::Host, 1, 2, 80, 39, 100, false},
        {"Y-cable", 3, 1, PacketTestMode::YCable, 1, 1, 6, 2, 12, false},
        {"one way", 2, 1, PacketTestMode::OneWay, 1, 1, 4, 2, 12, false},
        {"two ports", 0, 16, PacketTestMode::TwoPorts, 1, 2, 29, 0, 36, true},
    };
    // Each row's name goes into every failure message, so a broken row can be found in the table.
    for (const auto& c : cases) {
        const PacketPacing p = ComputePacketPacing(64, 960, 960, 1.5, c.delay, c.ratio, c.mode);
        EXPECT_EQ(p.calculatedTicksShown, c.shown) << c.what;
        EXPECT_EQ(p.calcTicks, c.calc) << c.what;
        EXPECT_EQ(p.hostIntervalTicks, c.interval) << c.what;
        EXPECT_EQ(p.remoteDelayTicks, c.remoteDelay) << c.what;
        EXPECT_EQ(p.sendOnReply, c.onReply) << c.what;
        // The time-out depends only on the interval, so this column is checked against
        // GetResponseTicks of the interval just computed.
        EXPECT_EQ(GetResponseTicks(p.hostIntervalTicks), c.response) << c.what;
    }
    // Halves go to the even neighbour: 2.5 rounds down to 2 and 3.5 rounds up to 4.
    EXPECT_EQ(NearestEven(2.5), 2);
    EXPECT_EQ(NearestEven(3.5), 4);
    // An interval of 60000 ticks gives 65535, the largest 16-bit unsigned value, not a larger
    // time-out.
    EXPECT_EQ(GetResponseTicks(60000), 65535);
}

// The arguments are read by position: two flags, then the data bits. The expected lists are the
// full contents, not samples.
TEST(PacketLists, BytesPerPacketByFlagsTestTypeAndDataBits) {
    // With the first flag clear, the sizes are powers of two from 4. With 8 data bits they reach
    // 256; with 7 they stop at 128.
    EXPECT_EQ(BytesPerPacketList(false, true, 8), (std::vector<int>{4, 8, 16, 32, 64, 128, 256}));
    EXPECT_EQ(BytesPerPacketList(false, false, 7), (std::vector<int>{4, 8, 16, 32, 64, 128}));
    // With the first flag set, the list is much longer: 203 sizes that begin 8, 16, 32, 50, 100
    // and end at 10000.
    const auto single = BytesPerPacketList(true, true, 8);
    ASSERT_EQ(single.size(), 203u);
    EXPECT_EQ((std::vector<int>(single.begin(), single.begin() + 5)), (std::vector<int>{8, 16, 32, 50, 100}));
    EXPECT_EQ(single.back(), 10000);
    // The same flag with the second flag clear and 7 data bits gives 11 sizes, the last one 8192.
    const auto multiple = BytesPerPacketList(true, false, 7);
    ASSERT_EQ(multiple.size(), 11u);
    EXPECT_EQ(multiple.back(), 8192);
}

// The result line has fixed-width columns: the size in 12 characters, the delay in 13 with two
// decimals, then the four counters in 12 each. The delay is in quarter units, so a stored 4 prints
// as 1.00.
TEST(PacketResultFile, LinesAndHeadersOnFixedWidths) {
    PacketTestResult r;
    r.bytesPerPacket = 64;
    r.packetDelay = 4;
    r.hostTx = 100;
    r.remoteRx = 99;
    r.remoteTx = 99;
    r.hostRx = 98;
    const std::string field = FormatResultLine(r, false);
    // 12 + 13 + 4 × 12 = 73 characters when the percentages are off.
    EXPECT_EQ(field.size(), 73u);
    EXPECT_EQ(field.substr(0, 12), "          64");
    EXPECT_EQ(field.substr(12, 13), "         1.00");
    EXPECT_EQ(field.substr(61), "          98");
    // With percentages on, three columns follow. HtoR is 99/100 = 99.000, RtoH is 98/99 = 98.9899,
    // which rounds to 98.990, and Overall is 98/100 = 98.000.
    EXPECT_EQ(FormatResultLine(r, true).substr(73), "   99.000   98.990    98.000");
    // An all-zero result prints 0.000 in every column, so a zero count does not break the line.
    EXPECT_EQ(FormatResultLine(PacketTestResult{}, true).substr(73), "    0.000    0.000     0.000");
    // The plain header (first argument false) is only the column titles, ended by CR LF.
    EXPECT_EQ(ResultFileHeader(false, "", "", {}, {}),
              "Bytes/Packet  PacketDelay      HostTx    RemoteRx    RemoteTx      HostRx\r\n");
    // The engineering header puts time, date, both port setups and both handshake values above the
    // titles. A setup such as {9600, 8, "n", 1, 1} prints as 9600/8n1, and its last field goes on
    // the HS line.
    const std::string eng = ResultFileHeader(true, "10:11:12", "01/02/2026", {9600, 8, "n", 1, 1}, {19200, 7, "e", 2, 4});
    EXPECT_EQ(eng,
              "Time       10:11:12\r\nDate       01/02/2026\r\nHostPort   9600/8n1\r\nRemotePort 19200/7e2\r\n"
              "HostHS     1\r\nRemoteHS   4\r\n"
              "Bytes/Packet  PacketDelay      HostTx    RemoteRx    RemoteTx      HostRx    HtoR%    RtoH%  Overall%\r\n");
    // The first value over the second, as a percent with three decimals: 0.995 / 1 gives 99.500 %.
    // A zero second value gives 0.000 % and no division.
    EXPECT_EQ(PercentText(0.995, 1), "99.500 %");
    EXPECT_EQ(PercentText(1, 0), "0.000 %");
}

// Keeps the latest counters and percentages, the running and resume flags, and every delay shown,
// so the tests can read back what the engine showed.
struct RecordingPacketView : PacketTestView {
    bool active = true;
    PacketTestResult counters;
    std::string percents[3];
    bool running = false, resume = false;
    std::vector<std::int32_t> delays;
    // The engine asks this whether its window is the active child. The background test clears
    // `active` to check how host and remote act when the window is not in front.
    bool IsActiveChild() const override { return active; }
    void ShowCounters(const PacketTestResult& r) override { counters = r; }
    void ShowPercentages(const std::string& a, const std::string& b, const std::string& c) override {
        percents[0] = a;
        percents[1] = b;
        percents[2] = c;
    }
    // Timing, list, sweep, count and indicator displays are not checked in this file, so these
    // overrides do nothing.
    void ShowTiming(const std::string&, const std::string&, const std::string&, const std::string&) override {}
    // Keeps both values: the lost-port tests check that the test stopped and that Resume is still
    // offered.
    void SetRunning(bool r, bool resumeEnabled) override {
        running = r;
        resume = resumeEnabled;
    }
    void SetResumeEnabled(bool on) override { resume = on; }
    void ShowDelay(std::int32_t q) override { delays.push_back(q); }
    void ShowBytesList(const std::vector<int>&, int) override {}
    void ShowSweepEdit(SweepEdit) override {}
    void ShowNumberOfPackets(double) override {}
    void ShowIndicators(bool, bool) override {}
};

// Records the decoded frames a port delivers.
struct FrameSpy : CommForm {
    // Each frame is its opcode paired with its data bytes as text.
    std::vector<std::pair<int, std::string>> frames;
    void RxDecodedData(std::uint16_t op, std::int16_t length, std::span<const std::uint8_t> data) override {
        // Copies exactly `length` bytes, so a frame's text length is the number of data values the
        // sender put in, without the opcode.
        frames.emplace_back(op, std::string(reinterpret_cast<const char*>(data.data()), static_cast<std::size_t>(length)));
    }
};

class PacketRig : public ToolsRig {
protected:
    // The virtual clock starts at a fixed wall-clock time, so anything that reads the time sees
    // the same value on every run.
    PacketRig() { sched.setWallClock(1768471200); }
    // Runs until the test has stopped: idle, or a host waiting in its stop-requested mode for
    // a send opportunity that a finished count no longer makes.
    bool RunToIdle(PacketTestEngine& e, std::int64_t limitMs = 600000) {
        // Returns false if neither condition holds within `limitMs` of virtual time (ten minutes
        // by default), so ASSERT_TRUE catches a run that never finishes.
        return sched.advanceUntil([&] { return e.testMode() == PacketTestMode::Idle || IsStoppingMode(e.testMode()); }, limitMs, 5);
    }
    // Built on the rig's two ports, which are joined by the null-modem cable.
    PacketTestEngine engine{Links()};
    RecordingPacketView view;
};

// With 50 packets of 64 bytes and nothing lost, every counter ends at 50, the overall figure is
// 100 %, and the view shows the test as stopped.
TEST_F(PacketRig, TwoPortsReachAHundredPercentOnACleanLine) {
    engine.setSettings({.numberOfPackets = 50, .savedMode = PacketTestMode::TwoPorts, .dataBytesIndex = 4});  // 64 bytes
    engine.Load(view);
    engine.Activate();
    // Activate takes the saved mode as the selected option before anything starts.
    EXPECT_EQ(engine.option(), PacketTestMode::TwoPorts);
    engine.Start();
    // Start shows the test as running at once, before any packet has crossed.
    EXPECT_TRUE(view.running);
    ASSERT_TRUE(RunToIdle(engine));
    const auto& r = engine.currentResult();
    EXPECT_EQ(r.hostTx, 50);
    EXPECT_EQ(r.remoteRx, 50);
    EXPECT_EQ(r.remoteTx, 50);
    EXPECT_EQ(r.hostRx, 50);
    // The third percentage is the overall one.
    EXPECT_EQ(view.percents[2], "100.000 %");
    EXPECT_FALSE(view.running);
    // Host packets go out under opcode 201 and replies come back under 200. Later tests use these
    // values to inject and filter frames.
    EXPECT_EQ(engine.hostPacketOpcode(), 201);
    EXPECT_EQ(engine.remoteReplyOpcode(), 200);
}

TEST_F(PacketRig, TwoPortsCountLossesOnALossyLine) {
    engine.setSettings({.numberOfPackets = 40, .savedMode = PacketTestMode::TwoPorts, .dataBytesIndex = 4});
    engine.Load(view);
    engine.Activate();
    engine.Start();
    // The replies are lost for a while in the middle of the run.
    sched.advance(1500);
    // Only the remote-to-host direction is cut, so every packet still reaches the remote and gets
    // answered. Only the replies can go missing.
    cable.cut(Direction::BtoA, true);
    sched.advance(4000);
    cable.cut(Direction::BtoA, false);
    ASSERT_TRUE(RunToIdle(engine));
    const auto& r = engine.currentResult();
    EXPECT_EQ(r.hostTx, 40);
    EXPECT_EQ(r.remoteRx, 40);
    EXPECT_EQ(r.remoteTx, 40);
    // Some replies were lost during the cut and some arrived outside it, so the count is strictly
    // between 0 and 40.
    EXPECT_LT(r.hostRx, 40);
    EXPECT_GT(r.hostRx, 0);
    // Host to remote lost nothing, so that figure stays at 100 % while the overall one drops.
    EXPECT_EQ(view.percents[0], "100.000 %");
    EXPECT_NE(view.percents[2], "100.000 %");
}

TEST_F(PacketRig, HostAndRemoteOnTwoComputers) {
    // The remote computer's primary port is end B; its secondary port goes nowhere.
    NullModemPair spareCable{sched};
    // The spare port gets its own tables and timer, apart from the rig's ports.
    auto spareTables = std::make_unique<RxMessageTables>();
    auto spareTimer = sched.createTimer();
    // A third port object on the spare cable's end A, used as the remote engine's secondary port.
    classComm spare(state, state.locale, sched, dialogs, *spareTables);
    spare.InitCommCtrl(&spareCable.a(), 1, 3, spareTimer.get());
    // The remote engine uses the rig's secondary port (end B of the main cable) as its primary, so
    // it hears the host engine's packets.
    PacketTestEngine remote(LinksOn(*secondary, spare));
    RecordingPacketView remoteView;
    // Remote mode needs no packet count. Start puts it straight into the Remote test mode to wait
    // for packets.
    remote.setSettings({.savedMode = PacketTestMode::Remote});
    remote.Load(remoteView);
    remote.Activate();
    remote.Start();
    EXPECT_EQ(remote.testMode(), PacketTestMode::Remote);

    // Index 6 of the size list selects 256-byte packets.
    engine.setSettings({.numberOfPackets = 30, .savedMode = PacketTestMode::Host, .dataBytesIndex = 6});  // 256 bytes
    engine.Load(view);
    engine.Activate();
    engine.Start();
    ASSERT_TRUE(RunToIdle(engine));
    EXPECT_EQ(engine.currentResult().hostTx, 30);
    EXPECT_EQ(engine.currentResult().hostRx, 30);
    // Each engine keeps its own counters: the host counts what it sent and got back, and the
    // remote counts what it received and answered.
    EXPECT_EQ(remote.currentResult().remoteRx, 30);
    EXPECT_EQ(remote.currentResult().remoteTx, 30);
    // Pausing the remote ends its waiting mode and returns it to Idle.
    remote.Pause();
    EXPECT_EQ(remote.testMode(), PacketTestMode::Idle);
}

TEST_F(PacketRig, YCableAndOneWayGetTheirOwnPacketsBack) {
    for (PacketTestMode mode : {PacketTestMode::YCable, PacketTestMode::OneWay}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // Each mode gets its own cable and ports, so the echo attached in the Y-cable pass does
        // not carry into the one-way pass.
        NullModemPair loop{sched};
        PortPair loopPorts(state, sched, dialogs, loop.a(), loop.b());
        classComm &p = *loopPorts.primary, &s = *loopPorts.secondary;
        // Only in Y-cable mode is every byte arriving at end B sent straight back, so the host
        // hears its own packets. In one-way mode the packets are read at the secondary port on end
        // B instead.
        if (mode == PacketTestMode::YCable) loop.b().attachPeer([&](const std::string& bytes) { loop.b().send(bytes); });
        PacketTestEngine e(LinksOn(p, s));
        RecordingPacketView v;
        e.setSettings({.numberOfPackets = 25, .savedMode = mode});
        e.Load(v);
        e.Activate();
        e.Start();
        ASSERT_TRUE(RunToIdle(e));
        EXPECT_EQ(e.currentResult().hostTx, 25);
        EXPECT_EQ(e.currentResult().hostRx, 25);
        EXPECT_EQ(v.percents[2], "100.000 %");
        // Unloaded before this pass's cable and ports go out of scope.
        e.Unload();
    }
}

TEST_F(PacketRig, AReplyCountsOnlyWhenAsLongAsThePacketAndEqual) {
    flags.engineerMode = true;
    // A packet count of 0 means no limit, so the test keeps running while replies are fed in by
    // hand.
    engine.setSettings({.numberOfPackets = 0, .savedMode = PacketTestMode::Host});
    engine.Load(view);
    engine.Activate();
    engine.SetAsciiMode(true);
    engine.SelectBytesIndex(0);  // 8 bytes: 3 data values with the two-byte length field
    engine.SetDelay(4);          // paced by the interval, so a reply does not send the next packet
    // Start sends the first packet: three 'A' values, which the replies below are compared
    // against.
    engine.Start();
    const std::uint8_t good[] = {'A', 'A', 'A'};
    const std::uint8_t changed[] = {'A', 'B', 'A'};
    const std::uint16_t reply = 200;
    // Replies are handed straight to the engine's receive handler, without the cable. A length of
    // 2 is shorter than the packet, so it is not counted.
    engine.RxDecodedData(reply, 2, good);  // truncated
    engine.RxDecodedData(reply, 0, good);  // empty
    // Right length but one byte differs, so it is not counted either.
    engine.RxDecodedData(reply, 3, changed);
    EXPECT_EQ(engine.currentResult().hostRx, 0);
    // 201 is the host packet's own opcode, so a frame under it is not a reply.
    engine.RxDecodedData(201, 3, good);  // another opcode: ignored
    EXPECT_EQ(engine.currentResult().hostRx, 0);
    // Only a full-length, byte-for-byte equal reply under 200 raises the count.
    engine.RxDecodedData(reply, 3, good);
    EXPECT_EQ(engine.currentResult().hostRx, 1);
    engine.Pause();
}

TEST_F(PacketRig, AsciiModeLettersRunAToZAndAgain) {
    flags.engineerMode = true;
    FrameSpy spy;
    engine.setSettings({.numberOfPackets = 27, .savedMode = PacketTestMode::OneWay});
    engine.Load(view);
    engine.Activate();
    engine.SetAsciiMode(true);
    // Index 1 selects 16-byte packets. Per the comment, each carries 11 ASCII values.
    engine.SelectBytesIndex(1);  // 16 bytes: 11 values
    engine.Start();
    // The spy goes on the secondary port, where one-way packets land, next to the engine's own
    // registration.
    secondary->RegisterForDecodedData(&spy);
    ASSERT_TRUE(RunToIdle(engine));
    // 27 packets run through A to Z once, then wrap: frame 0 is all 'A', frame 25 all 'Z', frame
    // 26 'A' again.
    ASSERT_EQ(spy.frames.size(), 27u);
    EXPECT_EQ(spy.frames[0].second, std::string(11, 'A'));
    EXPECT_EQ(spy.frames[25].second, std::string(11, 'Z'));
    EXPECT_EQ(spy.frames[26].second, std::string(11, 'A'));
    // The spy is deregistered before it goes out of scope.
    secondary->DeRegisterForAll(&spy);
}

TEST_F(PacketRig, InTheBackgroundTheHostWaitsAndTheRemoteCountsWithoutAnswering) {
    engine.setSettings({.numberOfPackets = 10, .savedMode = PacketTestMode::TwoPorts});
    engine.Load(view);
    engine.Activate();
    engine.Start();
    // 30 ms lets the run start while the window is still active.
    sched.advance(30);
    view.active = false;
    // Half a second with the window inactive, then the counters are snapshotted for comparison.
    sched.advance(500);
    const PacketTestResult before = engine.currentResult();
    // Opcode 201 (a host packet) followed by two data values. MessSyncEsc wraps them into a wire
    // frame.
    const std::int16_t packet[] = {201, 'x', 'y'};
    // Injected in the host-to-remote direction, so it reaches the remote side as if the host had
    // sent it.
    cable.inject(Direction::AtoB, *primary->MessSyncEsc(packet));
    sched.advance(5000);
    // The host sent nothing while in the background, even over five seconds.
    EXPECT_EQ(engine.currentResult().hostTx, before.hostTx);
    // The remote side still counted the injected packet…
    EXPECT_EQ(engine.currentResult().remoteRx, before.remoteRx + 1);
    // …but did not answer it.
    EXPECT_EQ(engine.currentResult().remoteTx, before.remoteTx);
    // Once the window is active again, the host finishes its 10 packets.
    view.active = true;
    ASSERT_TRUE(RunToIdle(engine));
    EXPECT_EQ(engine.currentResult().hostTx, 10);
}

// An unplugged adapter under a running test: the port object's one box, then the test stands
// still with the counts of the moment of the loss; nothing more is sent into the closed port.
TEST_F(PacketRig, ALostPortStopsTheTestWithOneMessageAndItsCountsKept) {
    // One row per lost-port scenario: which mode runs and which end is unplugged.
    struct Case {
        const char* what;
        PacketTestMode mode;
        bool losePrimary;
    };
    const std::vector<Case> cases = {
        {"two ports, host side lost", PacketTestMode::TwoPorts, true},
        {"two ports, remote side lost", PacketTestMode::TwoPorts, false},
        {"one way, receiving side lost", PacketTestMode::OneWay, false},
        {"remote lost while waiting", PacketTestMode::Remote, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own cable and ports, so an unplugged end does not carry into the next
        // row.
        NullModemPair line{sched};
        PortPair linePorts(state, sched, dialogs, line.a(), line.b());
        classComm &p = *linePorts.primary, &s = *linePorts.secondary;
        PacketTestEngine e(LinksOn(p, s));
        RecordingPacketView v;
        e.setSettings(
            {.numberOfPackets = 0, .savedMode = c.mode});  // no limit: only the loss ends it
        e.Load(v);
        e.Activate();
        e.Start();
        // Three seconds of running, so the counts are non-zero before the loss.
        sched.advance(3000);
        ASSERT_TRUE(v.running);
        // Port 1 is the primary on end A and port 2 the secondary on end B. The box is scripted
        // before the unplug, because it appears during the unplug call.
        dialogs.expectBox(c.losePrimary ? "Lost Com Port 1" : "Lost Com Port 2");
        (c.losePrimary ? line.a() : line.b()).unplug();
        // At once, not at the test's next packet.
        EXPECT_EQ(e.testMode(), PacketTestMode::Idle);
        // The view is switched off in the same call that reported the loss.
        EXPECT_FALSE(v.running);
        // Snapshot of the counts and the overall text at the moment of loss. The rest of the row
        // checks that nothing moves them.
        const PacketTestResult at = e.currentResult();
        const std::string percents = v.percents[2];
        sched.advance(20000);  // an unscripted box here fails the test
        EXPECT_EQ(e.testMode(), PacketTestMode::Idle);
        EXPECT_FALSE(v.running);
        // After the loss the view still offers Resume, so the user can restart from the kept
        // counts.
        EXPECT_TRUE(v.resume);
        EXPECT_EQ(e.currentResult().hostTx, at.hostTx);
        EXPECT_EQ(e.currentResult().hostRx, at.hostRx);
        EXPECT_EQ(e.currentResult().remoteRx, at.remoteRx);
        EXPECT_EQ(e.currentResult().remoteTx, at.remoteTx);
        EXPECT_EQ(v.percents[2], percents);
        // Only the row that lost the host-side port in two-port mode is taken through recovery.
        if (c.mode == PacketTestMode::TwoPorts && c.losePrimary) {
            // With the adapter back, Resume opens the port again and counts on from there.
            line.a().plugIn();
            // Resume reopens the replugged port.
            e.Resume();
            sched.advance(3000);
            EXPECT_TRUE(p.GetCommPortOpen());
            // Counting goes on from the snapshot, not from zero.
            EXPECT_GT(e.currentResult().hostRx, at.hostRx);
            EXPECT_GT(e.currentResult().remoteRx, at.remoteRx);
            e.Pause();
        }
        // Unloaded before this row's cable and ports go out of scope.
        e.Unload();
    }
}

// The cable pair removed under a running two-port test: each port's loss is told once, in
// whatever order the two losses, the boxes (which run the event loop while they are up) and
// the test's reopen attempts come, also when a device opens again for a moment and fails at
// once. The test ends paused with its counts.
TEST_F(PacketRig, ThePairRemovedUnderATwoPortTestTellsEachPortsLossOnce) {
    // References that each removal script needs: the cable ends, the box recorder, the engine and
    // the clock.
    struct Rig {
        NullModemPair& line;
        NestingDialogs& boxes;
        PacketTestEngine& test;
        VirtualScheduler& sched;
        // Both devices open again for a moment: Resume opens them and they fail at once.
        void flicker() {
            // Both ends come back, Resume reopens them, and 1 ms of virtual time lets the reopen
            // take effect. Then both fail with a read error.
            line.a().plugIn();
            line.b().plugIn();
            test.Resume();
            sched.advance(1);
            line.a().unplug("reading from it failed");
            line.b().unplug("reading from it failed");
        }
    };
    // One row per removal order: a name and the script that unplugs the ends.
    struct Case {
        const char* what;
        std::function<void(Rig&)> remove;
    };
    const std::vector<Case> cases = {
        {"host side first, boxes answered at once",
         [](Rig& r) {
             r.line.a().unplug();
             r.line.b().unplug();
         }},
        {"remote side first, boxes answered at once",
         [](Rig& r) {
             r.line.b().unplug();
             r.line.a().unplug();
         }},
        {"the far side goes inside the first box, boxes up a second each",
         [](Rig& r) {
             // Each box stays up for 1000 ms of virtual time. The second unplug runs while the
             // first box is still up, so the second loss is reported from inside the first box.
             r.boxes.holdMs = 1000;
             r.boxes.whileUp = [&r] { r.line.b().unplug(); };
             r.line.a().unplug();
         }},
        {"Resume inside the first box while both come back for a moment",
         [](Rig& r) {
             // 700 ms into the first box, both ends come back for a moment and fail again. The
             // Resume happens while that box is still open.
             r.boxes.whileUp = [&r] {
                 r.sched.advance(700);
                 r.flicker();
             };
             r.line.a().unplug();
             r.line.b().unplug();
         }},
        {"Resume after the boxes, three times in 1.6 s, both back for a moment each time",
         [](Rig& r) {
             r.line.a().unplug();
             r.line.b().unplug();
             // After both boxes, three flickers: the first 100 ms after the losses, each later one
             // 700 ms after the one before.
             for (int k = 0; k < 3; ++k) {
                 r.sched.advance(k == 0 ? 100 : 700);
                 r.flicker();
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh box recorder per row, so the counts below cover this row only. The port pair is
        // built on it instead of the rig's dialogs.
        NestingDialogs boxes{sched};
        NullModemPair line{sched};
        PortPair linePorts(state, sched, boxes, line.a(), line.b());
        classComm &p = *linePorts.primary, &s = *linePorts.secondary;
        PacketTestEngine e(LinksOn(p, s));
        RecordingPacketView v;
        // No packet limit, so only the removal can end the run.
        e.setSettings({.numberOfPackets = 0, .savedMode = PacketTestMode::TwoPorts});  // runs until stopped
        e.Load(v);
        e.Activate();
        e.Start();
        sched.advance(3000);
        ASSERT_TRUE(v.running);
        // More than five replies before removal, so the test was really exchanging packets when
        // the ends went.
        ASSERT_GT(e.currentResult().hostRx, 5);
        Rig rig{line, boxes, e, sched};
        c.remove(rig);
        // Twenty seconds is time for any further reopen attempt or late box to show up before
        // counting.
        sched.advance(20000);
        // The box text ends in CR LF. Each port's loss must appear exactly once, whatever the
        // order of events. All boxes are printed on failure.
        EXPECT_EQ(boxes.count("Lost Com Port 1\r\n"), 1) << boxes.all();
        EXPECT_EQ(boxes.count("Lost Com Port 2\r\n"), 1) << boxes.all();
        // No third box of any kind, so a flicker that reopens and fails does not report a loss
        // again.
        EXPECT_EQ(boxes.boxes.size(), 2u) << boxes.all();
        EXPECT_EQ(e.testMode(), PacketTestMode::Idle);
        EXPECT_FALSE(v.running);
        EXPECT_TRUE(v.resume);
        e.Unload();
    }
}

TEST_F(PacketRig, SweepRunsDelayMajorAndTheFileListsByPacketSize) {
    flags.engineerMode = true;
    engine.setSettings({.savedMode = PacketTestMode::TwoPorts});
    engine.Load(view);
    engine.Activate();
    // Leaves single mode, so the start and stop edits below define a sweep.
    engine.SelectSingle(false);
    // The sweep starts at size index 0 (8 bytes) with delay 0.
    engine.SelectSweepEdit(SweepEdit::start);
    engine.SelectBytesIndex(0);
    engine.SetDelay(0);
    // The sweep stops at size index 1 (16 bytes) with delay 1, a quarter unit.
    engine.SelectSweepEdit(SweepEdit::stop);
    engine.SelectBytesIndex(1);
    engine.SetDelay(1);
    // Three packets per sweep step.
    engine.SetNumberBox(3);
    FrameSpy spy;
    secondary->RegisterForDecodedData(&spy);
    engine.Start();
    ASSERT_TRUE(RunToIdle(engine));
    std::vector<std::size_t> lengths;
    for (const auto& f : spy.frames)
        if (f.first == 201) lengths.push_back(f.second.size());
    // Three frames per step: 3 values at 8 bytes, 11 at 16. All sizes run at delay 0 before any at
    // delay 1, so the delay is the outer loop.
    EXPECT_EQ(lengths, (std::vector<std::size_t>{3, 3, 3, 11, 11, 11, 3, 3, 3, 11, 11, 11}));
    for (std::int32_t d : {0, 1})
        for (int b : {0, 1}) {
            // StoredResult is indexed by delay, then size index. Every cell holds its own
            // three-packet result.
            const auto* cell = engine.StoredResult(d, b);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->hostTx, 3);
            EXPECT_EQ(cell->hostRx, 3);
            EXPECT_EQ(cell->bytesPerPacket, b == 0 ? 8 : 16);
        }

    const std::string path = home.file("sweep.txt");
    // The save dialog is scripted to return this path.
    dialogs.expectSaveFile(path);
    engine.Save(dialogs, home.path());
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> lines;
    std::string all = text.str(), line;
    // Splits on CR LF. Any text after the last CR LF is dropped.
    for (std::size_t at = 0; (at = all.find("\r\n")) != std::string::npos; all.erase(0, at + 2))
        lines.push_back(all.substr(0, at));
    // The header block, a line per step, then the two empty lines that close the block.
    ASSERT_EQ(lines.size(), 7u + 4u + 2u);
    EXPECT_EQ(lines[0].substr(0, 11), "Time       ");
    // The file is ordered by packet size even though the run was delay-major: both delays for 8
    // bytes come before 16. Delay 1 prints as 0.25.
    EXPECT_EQ(lines[7].substr(0, 25), "           8         0.00");
    EXPECT_EQ(lines[8].substr(0, 25), "           8         0.25");
    EXPECT_EQ(lines[9].substr(0, 25), "          16         0.00");
    EXPECT_EQ(lines[10].substr(0, 25), "          16         0.25");
    EXPECT_EQ(lines[11], "");
    EXPECT_EQ(lines[12], "");
    secondary->DeRegisterForAll(&spy);
}

TEST_F(PacketRig, SaveAppendsOnNoAndWritesNothingOnCancel) {
    engine.setSettings({.numberOfPackets = 2, .savedMode = PacketTestMode::TwoPorts});
    engine.Load(view);
    engine.Activate();
    engine.Start();
    // Two packets of the default size. The saved block shows 4 bytes, the first entry of the
    // non-engineering list, at delay 0.00.
    ASSERT_TRUE(RunToIdle(engine));
    // The default result file name, in the rig's home folder.
    const std::string path = home.file("PacktTst.txt");
    dialogs.expectSaveFile(path);
    engine.Save(dialogs, home.path());
    dialogs.expectSaveFile(path);
    // The second save to the same path asks about the existing file. Answering No appends a block
    // instead of replacing the file.
    dialogs.expectBox("already exists!", MsgAnswer::No);
    engine.Save(dialogs, home.path());
    // A cancelled save dialog (no path) writes nothing.
    dialogs.expectSaveFile(std::nullopt);
    engine.Save(dialogs, home.path());
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Each block ends with two empty lines; the appended block follows them.
    const std::string block =
        "Bytes/Packet  PacketDelay      HostTx    RemoteRx    RemoteTx      HostRx\r\n"
        "           4         0.00           2           2           2           2\r\n\r\n\r\n";
    // Exactly two blocks: the cancelled save added nothing and the No answer did not overwrite.
    EXPECT_EQ(text.str(), block + block);
    // The chosen path is kept in the settings.
    EXPECT_EQ(engine.settings().packetTestFile, path);
}

}  // namespace
}  // namespace k45::test
