// The memory dump and browser, end to end in virtual time.
#include <gtest/gtest.h>

#include "base/hex_text.h"
#include "programming/mem_read.h"
#include "programming/programming_rig.h"

namespace k45::test {
namespace {

// The first address where the dump differs from the modem's memory; -1 when none does.
template <std::size_t N, std::size_t M>
int FirstDifference(const std::array<std::int16_t, N>& dumped, const std::array<std::uint8_t, M>& memory) {
    for (std::size_t a = 0; a < M; ++a)
        if (dumped[a] != memory[a]) return static_cast<int>(a);
    return -1;
}

// A fault of a modem that answers twice.
struct TwiceCase {
    const char* name;
    ModemFault fault;
};

class MemoryRead : public ProgrammingRig {
protected:
    MemoryRead() {
        mem.Load();
        mem.Activate();
    }
    bool RunToIdle(std::int64_t limit = 20000) {
        return sched.advanceUntil([this] { return mem.readState() == MemReadState::Idle; }, limit);
    }
    void ExpectEachMemoryHoldsItsOwnAnswer(const std::vector<TwiceCase>& cases);
    RecordingMemView view;
    MemReadDialogue mem{DialogueLinks::Of(ctx), view};
};

TEST_F(MemoryRead, DumpsTheEepromThenTheRam) {
    EXPECT_TRUE(view.updateEnabled);
    sched.advance(2000);
    EXPECT_TRUE(hostWrites().empty());  // nothing starts by itself
    mem.Update();
    EXPECT_FALSE(view.updateEnabled);
    ASSERT_TRUE(sched.advanceUntil([&] { return mem.readState() == MemReadState::RamRecords; }, 10000));
    ASSERT_TRUE(RunToIdle());
    const auto w = hostWrites();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].bytes, "DE\r");
    EXPECT_EQ(w[1].bytes, "DA\r");
    for (std::size_t a = 0; a < 640; ++a) ASSERT_EQ(mem.eepromImage()[a], modem.image[a]) << a;
    for (std::size_t a = 0; a < 768; ++a) ASSERT_EQ(mem.ramImage()[a], modem.ram[a]) << a;
    EXPECT_TRUE(view.updateEnabled);
    EXPECT_EQ(view.value, ByteToHex2(modem.image[0]));  // shown after the dump
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(MemoryRead, SteppingWrapsAtTheEndsOfTheSelectedMemory) {
    struct Case { bool eeprom; const char* start; int step; const char* shown; };
    const Case cases[] = {
        {true, "027F", +1, "0000"},  {true, "0000", -1, "027F"},  {false, "02FF", +1, "0000"},
        {false, "0000", -1, "02FF"}, {true, "0275", +16, "0000"}, {true, "0005", -16, "027F"},
        {true, "0010", +16, "0020"}, {false, "027F", +1, "0280"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + std::to_string(c.step));
        view.eeprom = c.eeprom;
        view.address = c.start;
        mem.StepAddress(c.step);
        EXPECT_EQ(view.address, c.shown);
    }
}

TEST_F(MemoryRead, ChoosingTheRamWrapsAnAddressBeyondIt) {
    mem.Update();
    ASSERT_TRUE(RunToIdle());
    view.address = "1234";
    view.eeprom = false;
    mem.DisplayMemoryValue();
    EXPECT_EQ(view.address, "0000");
    EXPECT_EQ(view.value, ByteToHex2(modem.ram[0]));
    view.address = "02fe";
    mem.DisplayMemoryValue();
    EXPECT_EQ(view.address, "02FE");
    EXPECT_EQ(view.value, ByteToHex2(modem.ram[766]));
}

TEST_F(MemoryRead, AnEarlyEndRecordFailsTheEepromDump) {
    // The end record comes after 30 of the 40 EEPROM records: a reply that lost records gives
    // no image, and the RAM is not asked for.
    modem.addFault({ModemFault::EarlyEnd, ModemStep::Dump, 30});
    dialogs.expectBox("Unable to Complete Reading of Memory!");
    mem.Update();
    ASSERT_TRUE(RunToIdle());
    EXPECT_TRUE(hostWrites("DA").empty());
    EXPECT_EQ(mem.eepromImage()[479], 0);  // nothing of the broken dump is kept
    EXPECT_TRUE(view.updateEnabled);
}

// A modem that answers a dump twice, or sends a record twice in a row: each memory holds only
// its own answer, and "DE" and "DA" go once each.
void MemoryRead::ExpectEachMemoryHoldsItsOwnAnswer(const std::vector<TwiceCase>& cases) {
    for (std::size_t a = 624; a < 640; ++a) modem.image[a] = static_cast<std::uint8_t>(a);  // a lost top block shows
    for (const TwiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemReadDialogue fresh{DialogueLinks::Of(ctx), view};  // images at 0
        mem.Unload();
        fresh.Load();
        fresh.Activate();
        modem.clearFaults();
        modem.addFault(c.fault);
        const std::size_t mark = hostWrites().size();
        fresh.Update();
        ASSERT_TRUE(sched.advanceUntil([&] { return fresh.readState() == MemReadState::Idle; }, 20000));
        sched.advance(5000);  // late copies change nothing
        EXPECT_EQ(FirstDifference(fresh.eepromImage(), modem.image), -1);
        EXPECT_EQ(FirstDifference(fresh.ramImage(), modem.ram), -1);
        EXPECT_TRUE(dialogs.boxes.empty());
        EXPECT_EQ(hostWrites().size() - mark, 2u);  // "DE" and "DA" once each
        fresh.Unload();
    }
}

TEST_F(MemoryRead, AnAnswerOrARecordSentTwiceStandsInForNothing) {
    ExpectEachMemoryHoldsItsOwnAnswer({
        {"ram answered twice at once", {ModemFault::Twice, ModemStep::DumpRam, 0}},
        {"eeprom record sent twice", {ModemFault::DuplicateRecord, ModemStep::Dump, 5}},
        {"ram record sent twice", {ModemFault::DuplicateRecord, ModemStep::DumpRam, 5}},
    });
}

// A second answer to "DE" that begins right behind the first, after "DA" went out, comes
// sooner than the modem could have answered "DA": it is no part of the RAM dump, which is taken
// whole from its own answer behind it. Both memories hold their own bytes, each command went once.
// A copy that comes later than a modem that answers at once could have answered "DA" cannot be
// told from the RAM's answer by its timing: taken for it, it ends 128 bytes short and the dump
// fails, told as such.
TEST_F(MemoryRead, AnEepromAnsweredTwiceIsNoPartOfTheRamDump) {
    for (const int afterMs : {0, 1}) {
        SCOPED_TRACE(afterMs);
        MemReadDialogue fresh{DialogueLinks::Of(ctx), view};
        mem.Unload();
        fresh.Load();
        fresh.Activate();
        modem.clearFaults();
        modem.addFault({ModemFault::Twice, ModemStep::Dump, afterMs});
        const std::size_t mark = hostWrites().size();
        fresh.Update();
        ASSERT_TRUE(sched.advanceUntil([&] { return fresh.readState() == MemReadState::Idle; }, 20000));
        sched.advance(5000);
        EXPECT_TRUE(dialogs.boxes.empty());
        EXPECT_EQ(FirstDifference(fresh.eepromImage(), modem.image), -1);
        EXPECT_EQ(FirstDifference(fresh.ramImage(), modem.ram), -1);
        EXPECT_EQ(hostWrites().size() - mark, 2u);  // "DE" and "DA" once each
        fresh.Unload();
    }
    MemReadDialogue late{DialogueLinks::Of(ctx), view};
    late.Load();
    late.Activate();
    const auto ramBefore = late.ramImage();
    modem.clearFaults();
    modem.addFault({ModemFault::Twice, ModemStep::Dump, 10});
    for (std::uint8_t& b : modem.ram) b ^= 0x5A;
    dialogs.expectBox("Unable to Complete Reading of Memory!");
    late.Update();
    ASSERT_TRUE(sched.advanceUntil([&] { return late.readState() == MemReadState::Idle; }, 20000));
    sched.advance(5000);
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(FirstDifference(late.eepromImage(), modem.image), -1);
    EXPECT_EQ(late.ramImage(), ramBefore);  // nothing of the copy kept as the RAM
    late.Unload();
}

TEST_F(MemoryRead, ARamAnswerThatEndsEarlyIsAFailedDump) {
    // The end record comes after 30 of the 48 RAM records: the dump does not pass for complete.
    modem.addFault({ModemFault::EarlyEnd, ModemStep::DumpRam, 30});
    dialogs.expectBox("Unable to Complete Reading of Memory!");
    mem.Update();
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(view.updateEnabled);
    // A reply that lost records gives no image: nothing of it is kept.
    EXPECT_EQ(mem.ramImage()[479], 0);
    EXPECT_EQ(mem.ramImage()[480], 0);
}

TEST_F(MemoryRead, RamRecordsAreTakenUpToTheLastByteAndNoFurther) {
    // The modem stops before its last RAM record; one for addresses 752..767 and one reaching
    // beyond 767 end its answer.
    modem.addFault({ModemFault::StopAfter, ModemStep::DumpRam, 47});
    mem.Update();
    ASSERT_TRUE(sched.advanceUntil(
        [&] { return mem.readState() == MemReadState::RamRecords && mem.blocksReceived() == 47; }, 10000));
    const std::uint8_t top[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::uint8_t beyond[16] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                                     0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    cable.inject(Direction::BtoA, DataRecord(752, top, 16) + "\r\n" + DataRecord(768, beyond, 16) + "\r\n" +
                                      EndRecord() + "\r\n" + AckRecord() + "\r\n");
    ASSERT_TRUE(RunToIdle());
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(mem.ramImage()[751], modem.ram[751]);
    EXPECT_EQ(mem.ramImage()[752], 1);
    EXPECT_EQ(mem.ramImage()[767], 16);
    EXPECT_EQ(mem.ramImage()[768], 0);
}

TEST_F(MemoryRead, UpdateIsIgnoredWhileADumpRuns) {
    mem.Update();
    sched.advance(300);
    mem.Update();
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(hostWrites("DE").size(), 1u);
}

TEST_F(MemoryRead, SilenceEndsTheDumpWithoutARetry) {
    modem.addFault({ModemFault::StopAfter, ModemStep::DumpRam, 10});
    mem.Update();
    ASSERT_TRUE(sched.advanceUntil(
        [&] { return mem.blocksReceived() == 10 && mem.readState() == MemReadState::RamRecords; }, 10000));
    const std::int64_t last = sched.nowMs();
    dialogs.expectBox("Unable to Complete Reading of Memory!");
    ASSERT_TRUE(RunToIdle());
    EXPECT_LE(sched.nowMs(), last + 1500);
    EXPECT_EQ(dialogs.boxes[0].icon, MsgIcon::None);
    EXPECT_TRUE(view.updateEnabled);
    EXPECT_EQ(mem.ramImage()[159], 0);  // nothing of the broken dump is kept
    sched.advance(10000);
    EXPECT_EQ(hostWrites().size(), 2u);
}

TEST_F(MemoryRead, ALateReadyRecordWhileTheFailureBoxIsOpenSendsNothing) {
    // The EEPROM dump ends without its ready record; that record turns up while the operator
    // still reads the failure box.
    BoxWithEvents box;
    ctx.state.dialogs = &box;
    modem.addFault({ModemFault::NoAck, ModemStep::Dump});
    box.expectBox("Unable to Complete Reading of Memory!");
    bool stateDuringBox = true;
    box.whileShown = [&] {
        cable.b().send(AckRecord() + "\r\n");
        sched.wait(500, true);
        stateDuringBox = mem.readState() == MemReadState::Idle;
    };
    mem.Update();
    ASSERT_TRUE(RunToIdle());
    sched.advance(5000);
    EXPECT_EQ(box.boxes.size(), 1u);
    EXPECT_TRUE(stateDuringBox);
    EXPECT_TRUE(hostWrites("DA").empty());
    EXPECT_EQ(mem.readState(), MemReadState::Idle);
    EXPECT_TRUE(view.updateEnabled);
    box.verify();
}

TEST_F(MemoryRead, ClosingDuringADumpAbandonsItQuietly) {
    mem.Update();
    sched.advance(300);
    mem.Unload();
    sched.advance(10000);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(hostWrites("DA").empty());
}

}  // namespace
}  // namespace k45::test
