// Bench faults met by the current-parameter reader, the memory read and the version request:
// a pulled cable ends them with a message and the port serves the next attempt; a modem that
// answers twice gives the current reader its record once. On the paced cable and on a line
// without wire time; there a modem writes each record of a dump in two parts, so that the cable
// can be pulled while a dump comes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "programming/dialogue_views.h"
#include "programming/mem_read.h"
#include "programming/parms_get_current.h"
#include "programming/programming_rig.h"
#include "programming/ver_reqst.h"

namespace k45::test {
namespace {

class ReaderFaults : public ProgrammingRig, public ::testing::WithParamInterface<LineCase> {
protected:
    ReaderFaults() : ProgrammingRig(GetParam().kind.kind) {
        getView.onClose = [this] { reader.Unload(); };
        modem.replyDelayMs = GetParam().delayMs;
    }
    // A dump takes its time on either line.
    void DumpsTakeTime() {
        if (GetParam().kind.kind == LineKind::Unpaced) modem.chunking = ModemChunking::Split;
    }
    void RequestCurrent() { RequestCurrentParameters(reader, client); }
    bool RunToReaderClose() {
        return sched.advanceUntil([this] { return !reader.loaded(); }, 60000);
    }

    RecordingGetView getView;
    ParmsGetCurrentDialogue reader{DialogueLinks::Of(ctx), getView};
    RecordingMemView memView;
    MemReadDialogue mem{DialogueLinks::Of(ctx), memView};
    RecordingClient client;
};

TEST_P(ReaderFaults, APulledCableFailsTheCurrentReadAndTheNextOneWorks) {
    const ModemParameters before = ctx.state.currentParameters;
    // The loss is reported and the read gives up at its time-out, without resending "DE"
    // into the closed port.
    dialogs.expectBox("Lost Com Port 1");
    dialogs.expectBox(kNoReadText);
    DumpsTakeTime();
    RequestCurrent();
    ASSERT_TRUE(sched.advanceUntil([&] { return reader.stepCount() >= 10; }, 20000));
    const std::size_t mark = hostWrites().size();
    EXPECT_EQ(LineCounts(0), (std::map<std::string, int>{{"?", 1}, {"DE", 1}}));
    cable.a().unplug();
    ASSERT_TRUE(RunToReaderClose());
    EXPECT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(hostWrites().size(), mark);
    EXPECT_EQ(client.parms, std::vector<bool>{false});
    EXPECT_EQ(ctx.state.currentParameters, before);

    cable.a().plugIn();
    client.parms.clear();
    RequestCurrent();
    ASSERT_TRUE(RunToReaderClose());
    EXPECT_EQ(LineCounts(mark), (std::map<std::string, int>{{"?", 1}, {"DE", 1}}));
    EXPECT_EQ(client.parms, std::vector<bool>{true});
    EXPECT_EQ(ctx.state.currentParameters, ModemHolds(ctx.state.currentParameters));
}

TEST_P(ReaderFaults, AModemThatAnswersTwiceGivesTheCurrentReaderItsRecordOnce) {
    for (const ModemStep step : {ModemStep::Version, ModemStep::Dump}) {
        SCOPED_TRACE(static_cast<int>(step));
        modem.clearFaults();
        modem.addFault({ModemFault::Twice, step, 0, -1});
        client.parms.clear();
        const std::size_t mark = hostWrites().size();
        RequestCurrent();
        ASSERT_TRUE(RunToReaderClose());
        sched.advance(3000);
        EXPECT_EQ(client.parms, std::vector<bool>{true});
        EXPECT_EQ(ctx.state.currentParameters, ModemHolds(ctx.state.currentParameters));
        EXPECT_EQ(LineCounts(mark), (std::map<std::string, int>{{"?", 1}, {"DE", 1}}));  // nothing again
    }
}

TEST_P(ReaderFaults, APulledCableEndsTheMemoryReadAndTheNextOneWorks) {
    mem.Load();
    mem.Activate();
    dialogs.expectBox("Lost Com Port 1");
    dialogs.expectBox("Unable to Complete Reading of Memory!");
    DumpsTakeTime();
    mem.Update();
    ASSERT_TRUE(sched.advanceUntil([&] { return mem.readState() == MemReadState::RamRecords; }, 20000));
    const std::size_t mark = hostWrites().size();
    cable.a().unplug();
    ASSERT_TRUE(sched.advanceUntil([&] { return mem.readState() == MemReadState::Idle; }, 20000));
    EXPECT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(LineCounts(0), (std::map<std::string, int>{{"DE", 1}, {"DA", 1}}));  // nothing into the closed port

    // The port reopens when the window registers again.
    cable.a().plugIn();
    modem.chunking = ModemChunking::PerLine;
    mem.Unload();
    mem.Load();
    mem.Activate();
    mem.Update();
    ASSERT_TRUE(sched.advanceUntil([&] { return mem.readState() == MemReadState::Idle; }, 20000));
    EXPECT_EQ(LineCounts(mark), (std::map<std::string, int>{{"DE", 1}, {"DA", 1}}));
    for (std::size_t a = 0; a < 768; ++a) ASSERT_EQ(mem.ramImage()[a], modem.ram[a]) << a;
}

TEST_P(ReaderFaults, APulledCableEndsTheVersionRequestAndTheNextOneWorks) {
    RecordingVerView view;
    VerReqstDialogue ver{DialogueLinks::Of(ctx), view};
    view.onClose = [&] { ver.Unload(); };
    modem.addFault({ModemFault::Silence, ModemStep::Version, 0, 1});
    dialogs.expectBox("Lost Com Port 1");
    dialogs.expectBox(kNoVersionText);
    ver.setSettings({.autoStart = true});
    ver.Load();
    ver.Activate();
    ASSERT_TRUE(sched.advanceUntil([&] { return hostWrites("?").size() == 1; }, 5000));
    cable.a().unplug();
    ASSERT_TRUE(sched.advanceUntil([&] { return !ver.loaded(); }, 20000));
    EXPECT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(LineCounts(0), (std::map<std::string, int>{{"?", 1}}));  // no resend into the closed port

    cable.a().plugIn();
    modem.clearFaults();  // on the paced line the silent "?" never reached the modem
    const std::size_t mark = hostWrites().size();
    ver.setSettings({.autoStart = true});
    ver.Load();
    ver.Activate();
    ASSERT_TRUE(sched.advanceUntil([&] { return view.upper == "K45MR V6.02"; }, 5000));
    EXPECT_EQ(LineCounts(mark), (std::map<std::string, int>{{"?", 1}}));
    EXPECT_EQ(mainFrame.versionLabel, "K45MR V6.02");
    ver.Unload();
}

INSTANTIATE_TEST_SUITE_P(Lines, ReaderFaults, ::testing::ValuesIn(kLineCases), LineCaseName);

}  // namespace
}  // namespace k45::test
