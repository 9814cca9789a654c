// The far end's faulty line: each fault strikes the one line it is armed for and the answer to
// it, and leaves the lines before and after as the simulator answers them, on a cable that takes
// its wire time and on one that takes none.
#include <gtest/gtest.h>

#include <algorithm>

#include "diagnostics/diag_rig.h"

namespace k45::test {
namespace {

struct RecordSink : CommForm {
    classComm* port = nullptr;
    std::vector<std::pair<std::int64_t, SRecordMessage>> records;
    std::vector<std::int64_t> reads;  // when each chunk was read
    VirtualScheduler* sched = nullptr;
    void RxSRecordData(std::int16_t i, const ReplyPart&) override {
        records.emplace_back(sched->nowMs(), port->tables().rxSRecordMessages[static_cast<std::size_t>(i)]);
    }
    void RxRawData(const std::string&) override { reads.push_back(sched->nowMs()); }
};

// A record as the far end's device wrote it onto the cable.
struct WireRecord {
    std::string text;
    std::int64_t writtenAtMs;
    std::int64_t startUs;
    std::int64_t endUs;
};

// The millisecond the host end of the cable has a record's last byte.
std::int64_t ArrivedMs(const WireRecord& r) { return (r.endUs + 999) / 1000; }

class FaultyLine : public DiagRig, public ::testing::WithParamInterface<LineKindRow> {
protected:
    FaultyLine() : DiagRig(GetParam().kind) {
        sink.port = primary.get();
        sink.sched = &sched;
        primary->RegisterForSRecord(&sink);
        primary->RegisterForRawData(&sink);
        farEnd.holdVia(cable, Direction::BtoA);
        sim.Start(Settings(false));
    }
    ~FaultyLine() override { primary->DeRegisterForAll(&sink); }
    // Sends lines 500 ms apart, the fault armed for the `occurrence`-th that `matches` takes: the
    // records that arrived in each 500 ms from the first send (the last window takes the rest).
    std::vector<std::vector<std::string>> Run(ModemFault::Kind kind, int arg, std::vector<const char*> lines,
                                              std::function<bool(const std::string&)> matches, int occurrence) {
        sink.records.clear();
        sink.reads.clear();
        t0 = sched.nowMs();
        farEnd.arm({kind, std::move(matches), occurrence, arg});
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i == 1) struckMark = cable.wireLog(Direction::BtoA).size();
            primary->SendString(lines[i], TxMode::Programming);
            sched.advance(500);
        }
        sched.advance(1000);
        std::vector<std::vector<std::string>> byWindow(lines.size() + 1);
        for (const auto& [at, r] : sink.records) {
            const std::size_t w = std::min<std::size_t>(static_cast<std::size_t>((at - t0) / 500), lines.size());
            byWindow[w].push_back(std::string(1, static_cast<char>(r.recType)) + std::to_string(r.recNum) + "@" +
                                  std::to_string(r.address));
        }
        return byWindow;
    }
    // Sends AS, REM..AS, AS, the second struck by the fault.
    std::vector<std::vector<std::string>> Run(ModemFault::Kind kind, int arg = 0) {
        return Run(
            kind, arg, {"AS\r", "REM0000007BAS\r", "AS\r"},
            [](const std::string& l) { return l.find("AS") != std::string::npos; }, 2);
    }
    // The records the far end wrote from the second line's send on.
    std::vector<WireRecord> StruckWire() const {
        std::vector<WireRecord> r;
        const auto& log = cable.wireLog(Direction::BtoA);
        for (std::size_t i = struckMark; i < log.size(); ++i)
            for (const std::string& line : SplitLines(log[i].bytes))
                r.push_back({line, log[i].writtenAtMs, log[i].startUs, log[i].endUs});
        return r;
    }
    // Chunks the host read in the window from 500 ms to 1000 ms after the first send.
    std::size_t ReadsInSecondWindow() const {
        std::size_t n = 0;
        for (std::int64_t at : sink.reads) n += at - t0 >= 500 && at - t0 < 1000 ? 1 : 0;
        return n;
    }
    RecordSink sink;
    std::int64_t t0 = 0;
    std::size_t struckMark = 0;
};

TEST_P(FaultyLine, EachFaultStrikesOnlyItsLine) {
    using W = std::vector<std::string>;
    const W whole{"R1@4000", "R1@4016", "R1@6000", "R9@0", "R8@0"};
    W twice = whole;
    twice.insert(twice.end(), whole.begin(), whole.end());
    W pair = whole, closed = whole;
    pair.insert(pair.end(), {"R9@0", "R8@0"});
    closed.push_back("R8@0");
    // Where the added records stand on the wire, from the struck line's answer on, and when.
    enum class Timing {
        None,
        AfterLeft,  // record `added` written `arg` ms after the answer's last record reached the host
        Inside,     // record `added` written with the first, right behind it on the wire
        OneRead,    // the struck window in one read, `arg` ms after the answer was written
    };
    struct Case {
        const char* name;
        ModemFault::Kind kind;
        int arg;
        W second;  // what the struck line's answer brought in its window
        std::size_t farLines;
        W third = {"R1@4000", "R1@4016", "R1@6000", "R9@0", "R8@0"};
        Timing timing = Timing::None;
        std::size_t added = 0;
        bool runsOn = false;  // the third window's records run into the last one
    };
    // clang-format off
    const Case cases[] = {
        {"line lost", ModemFault::LineLost, 0, {}, 2},
        {"reply lost", ModemFault::Silence, 0, {}, 3},
        {"acknowledgement garbled", ModemFault::GarbleAck, 0, {"R1@4000", "R1@4016", "R1@6000", "R9@0"}, 3},
        {"end garbled", ModemFault::GarbleEnd, 0, {"R1@4000", "R1@4016", "R1@6000", "R8@0"}, 3},
        {"second data record garbled", ModemFault::GarbleData, 1, {"R1@4000", "R1@6000", "R9@0", "R8@0"}, 3},
        {"stray status", ModemFault::StrayStatus, 0, {"R1@4000", "R1@4016", "R1@6000", "R9@0", "R8@3", "R8@0"}, 3},
        {"whole reply again at once", ModemFault::Twice, 0, twice, 3, whole, Timing::AfterLeft, 5},
        {"whole reply again 1 ms behind", ModemFault::Twice, 1, twice, 3, whole, Timing::AfterLeft, 5},
        {"whole reply again 10 ms behind", ModemFault::Twice, 10, twice, 3, whole, Timing::AfterLeft, 5},
        // After the third line's answer, which the far end wrote before it.
        {"whole reply again 700 ms later", ModemFault::Twice, 700, whole, 3, twice, Timing::AfterLeft, 10, true},
        {"end pair again", ModemFault::EndPairAgain, 1, pair, 3, whole, Timing::AfterLeft, 5},
        {"closing record again", ModemFault::CloseAgain, 20, closed, 3, whole, Timing::AfterLeft, 5},
        {"lone acknowledgement in a pause", ModemFault::LoneAck, 250, closed, 3, whole, Timing::AfterLeft, 5},
        {"lone acknowledgement inside the reply", ModemFault::LoneAckInside, 0, {"R1@4000", "R8@0", "R1@4016", "R1@6000", "R9@0", "R8@0"}, 3, whole, Timing::Inside, 1},
        {"all replies in one read", ModemFault::OneRead, 250, whole, 3, whole, Timing::OneRead},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = farEnd.lines().size();
        const auto got = Run(c.kind, c.arg);
        EXPECT_EQ(got[0], whole);
        EXPECT_EQ(got[1], c.second);
        W rest = got[2];
        if (c.runsOn) rest.insert(rest.end(), got[3].begin(), got[3].end());
        else EXPECT_TRUE(got[3].empty());
        EXPECT_EQ(rest, c.third);
        EXPECT_EQ(farEnd.lines().size() - before, c.farLines);
        EXPECT_TRUE(farEnd.struck());
        const auto w = StruckWire();
        ASSERT_GT(w.size(), c.added);
        switch (c.timing) {
        case Timing::None: break;
        case Timing::AfterLeft: EXPECT_EQ(w[c.added].writtenAtMs, ArrivedMs(w[4]) + c.arg); break;
        case Timing::Inside:
            // In the first record's write, or in the write right behind it.
            EXPECT_EQ(w[c.added].writtenAtMs, w[0].writtenAtMs);
            EXPECT_TRUE(w[c.added].startUs == w[0].startUs || w[c.added].startUs == w[0].endUs);
            break;
        case Timing::OneRead: {
            EXPECT_EQ(ReadsInSecondWindow(), 1u);
            const auto read =
                std::find_if(sink.reads.begin(), sink.reads.end(), [&](std::int64_t at) { return at - t0 >= 500; });
            ASSERT_NE(read, sink.reads.end());
            EXPECT_EQ(*read, w[0].writtenAtMs + c.arg);
            break;
        }
        }
    }
}

// The faults that add to a part of the answer strike only an answer that has it; a lone
// acknowledgement on a line left unanswered comes its pause after the line.
TEST_P(FaultyLine, AFaultOnAPartTheAnswerLacksDoesNotStrike) {
    struct Case {
        const char* name;
        ModemFault::Kind kind;
        const char* line;  // sent second, struck
        std::vector<std::string> second;
        bool strikes;
    };
    const Case cases[] = {
        {"closing value again", ModemFault::CloseAgain, "CSWITCH\r", {"R8@0", "R8@0"}, true},
        {"no end pair in a value reply", ModemFault::EndPairAgain, "CSWITCH\r", {"R8@0"}, false},
        {"nothing inside a one-record reply", ModemFault::LoneAckInside, "CSWITCH\r", {"R8@0"}, false},
        {"lone acknowledgement for an unanswered line", ModemFault::LoneAck, "POTGAIN10\r", {"R8@0"}, true},
        {"an unanswered line is not answered twice", ModemFault::Twice, "POTGAIN10\r", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string word = std::string(c.line).substr(0, 4);
        const auto got = Run(
            c.kind, 250, {"AS\r", c.line, "AS\r"}, [word](const std::string& l) { return l.rfind(word, 0) == 0; }, 1);
        EXPECT_EQ(got[1], c.second);
        EXPECT_EQ(got[2].size(), 5u);
        EXPECT_EQ(farEnd.struck(), c.strikes);
        if (c.kind == ModemFault::LoneAck) {
            // 250 ms after the line reached the far end: no sooner than its last byte came.
            const auto& sent = cable.wireLog(Direction::AtoB);
            const auto line =
                std::find_if(sent.rbegin(), sent.rend(), [&](const WireChunk& w) { return w.bytes == c.line; });
            ASSERT_NE(line, sent.rend());
            const auto w = StruckWire();
            ASSERT_FALSE(w.empty());
            EXPECT_GE(w[0].writtenAtMs, (line->endUs + 999) / 1000 + 250);
            EXPECT_LT(w[0].writtenAtMs, (line->endUs + 999) / 1000 + 260);
        }
    }
}

// A late answer leaves its delay later, and what the far end answers meanwhile waits behind it.
TEST_P(FaultyLine, ALateAnswerHoldsBackWhatFollows) {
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

// A far end that takes its time: an answer leaves its delay after the line came, and the answer
// to the line after it waits behind it, in order.
TEST_P(FaultyLine, AnAnswerDelayHoldsTheAnswerAndWhatFollowsInOrder) {
    answerDelay.delayOf = [](const std::string& l) { return l == "REM0000007BAS" ? 700 : 3; };
    const auto got = Run(
        ModemFault::Silence, 0, {"AS\r", "REM0000007BAS\r", "AS\r"}, [](const std::string&) { return false; }, 1);
    const std::vector<std::string> whole{"R1@4000", "R1@4016", "R1@6000", "R9@0", "R8@0"};
    EXPECT_EQ(got[0], whole);
    EXPECT_TRUE(got[1].empty());
    std::vector<std::string> both = whole, after = got[2];
    both.insert(both.end(), whole.begin(), whole.end());
    after.insert(after.end(), got[3].begin(), got[3].end());
    EXPECT_EQ(after, both);
    const auto& sent = cable.wireLog(Direction::AtoB);
    const auto line =
        std::find_if(sent.begin(), sent.end(), [](const WireChunk& w) { return w.bytes == "REM0000007BAS\r"; });
    ASSERT_NE(line, sent.end());
    const auto w = StruckWire();
    ASSERT_FALSE(w.empty());
    EXPECT_GE(w[0].writtenAtMs, (line->endUs + 999) / 1000 + 700);
    EXPECT_LT(w[0].writtenAtMs, (line->endUs + 999) / 1000 + 750);
}

INSTANTIATE_TEST_SUITE_P(BothLines, FaultyLine, ::testing::ValuesIn(kLineKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k45::test
