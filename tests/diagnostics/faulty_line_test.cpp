// The far end's faulty line: each fault strikes the one line it is armed for and the answer to
// it, and leaves the lines before and after as the simulator answers them.
#include <gtest/gtest.h>

#include "diagnostics/diag_rig.h"

namespace k45::test {
namespace {

struct RecordSink : CommForm {
    classComm* port = nullptr;
    std::vector<std::pair<std::int64_t, SRecordMessage>> records;
    VirtualScheduler* sched = nullptr;
    void RxSRecordData(std::int16_t i) override {
        records.emplace_back(sched->nowMs(), port->tables().rxSRecordMessages[static_cast<std::size_t>(i)]);
    }
};

class FaultyLine : public DiagRig {
protected:
    FaultyLine() {
        sink.port = primary.get();
        sink.sched = &sched;
        primary->RegisterForSRecord(&sink);
        sim.Start(Settings(false));
    }
    ~FaultyLine() override { primary->DeRegisterForAll(&sink); }
    // Sends AS, REM..AS, AS 500 ms apart, the second struck by the fault: the records that
    // arrived in each 500 ms from the first send (the last window takes the rest).
    std::vector<std::vector<std::string>> Run(ModemFault::Kind kind, int arg = 0) {
        sink.records.clear();
        const std::int64_t t0 = sched.nowMs();
        farEnd.arm({kind, [](const std::string& l) { return l.find("AS") != std::string::npos; }, 2, arg});
        for (const char* line : {"AS\r", "REM0000007BAS\r", "AS\r"}) {
            primary->SendString(line, TxMode::Programming);
            sched.advance(500);
        }
        sched.advance(1000);
        std::vector<std::vector<std::string>> byWindow(4);
        for (const auto& [at, r] : sink.records) {
            const std::size_t w = std::min<std::size_t>(static_cast<std::size_t>((at - t0) / 500), 3);
            byWindow[w].push_back(std::string(1, static_cast<char>(r.recType)) + std::to_string(r.recNum) + "@" +
                                  std::to_string(r.address));
        }
        return byWindow;
    }
    RecordSink sink;
};

TEST_F(FaultyLine, EachFaultStrikesOnlyItsLine) {
    using W = std::vector<std::string>;
    const W whole{"R1@4000", "R1@4016", "R1@6000", "R9@0", "R8@0"};
    struct Case {
        const char* name;
        ModemFault::Kind kind;
        int arg;
        W second;  // what the struck line's answer brought in its window
        std::size_t farLines;
    };
    const Case cases[] = {
        {"line lost", ModemFault::LineLost, 0, {}, 2},
        {"reply lost", ModemFault::Silence, 0, {}, 3},
        {"acknowledgement garbled", ModemFault::GarbleAck, 0, {"R1@4000", "R1@4016", "R1@6000", "R9@0"}, 3},
        {"end garbled", ModemFault::GarbleEnd, 0, {"R1@4000", "R1@4016", "R1@6000", "R8@0"}, 3},
        {"second data record garbled", ModemFault::GarbleData, 1, {"R1@4000", "R1@6000", "R9@0", "R8@0"}, 3},
        {"stray status", ModemFault::StrayStatus, 0, {"R1@4000", "R1@4016", "R1@6000", "R9@0", "R8@3", "R8@0"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = farEnd.lines().size();
        const auto got = Run(c.kind, c.arg);
        EXPECT_EQ(got[0], whole);
        EXPECT_EQ(got[1], c.second);
        EXPECT_EQ(got[2], whole);
        EXPECT_TRUE(got[3].empty());
        EXPECT_EQ(farEnd.lines().size() - before, c.farLines);
        EXPECT_TRUE(farEnd.struck());
    }
}

// A late answer leaves its delay later, and what the far end answers meanwhile waits behind it.
TEST_F(FaultyLine, ALateAnswerHoldsBackWhatFollows) {
    const auto got = Run(ModemFault::Late, 700);
    const std::vector<std::string> whole{"R1@4000", "R1@4016", "R1@6000", "R9@0", "R8@0"};
    EXPECT_EQ(got[0], whole);
    EXPECT_TRUE(got[1].empty());
    // Both answers after the third line went, the late one first.
    std::vector<std::string> both = whole, after = got[2];
    both.insert(both.end(), whole.begin(), whole.end());
    after.insert(after.end(), got[3].begin(), got[3].end());
    EXPECT_EQ(after, both);
}

}  // namespace
}  // namespace k45::test
