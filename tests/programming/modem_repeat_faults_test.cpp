// The simulated modem's faults that repeat an answer or a part of it, add a lone acknowledgement
// or gather replies into one read: what the host receives, and when, against the original.
#include <gtest/gtest.h>

#include "programming/programming_rig.h"

namespace k45::test {
namespace {

constexpr int kResponseMs = 1000;

struct RawSink : CommForm {
    VirtualScheduler* sched = nullptr;
    std::vector<std::pair<std::int64_t, std::string>> chunks;  // read at, bytes
    void RxRawData(const std::string& rxStr) override { chunks.emplace_back(sched->nowMs(), rxStr); }
};

// A record as the modem wrote it onto the cable.
struct WireRecord {
    std::string text;
    std::int64_t writtenAtMs;
    std::int64_t startUs;
    std::int64_t endUs;
};

// Where the records a fault adds stand, and what fixes their time.
enum class Placement {
    None,       // nothing added
    AfterLeft,  // written `arg` ms after the answer's last byte reached the host
    AfterLine,  // written `arg` ms after the line reached the modem (no answer)
    Inside,     // written with the first record, right behind it on the wire
    OneRead,    // everything in one read, `arg` ms after the line came
    OwnRead,    // one chunk: written `arg` ms after the answer's own chunk was read
};

class ModemRepeats : public ProgrammingRig, public ::testing::WithParamInterface<LineCase> {
protected:
    ModemRepeats() : ProgrammingRig(GetParam().kind.kind) {
        modem.replyDelayMs = GetParam().delayMs;
        for (std::size_t i = 0; i < modem.diagBlock.size(); ++i)
            modem.diagBlock[i] = static_cast<std::uint8_t>(0x40 + i);
        modem.switchSetting = 5;
        sink.sched = &sched;
        port->RegisterForRawData(&sink);
    }
    ~ModemRepeats() override { port->DeRegisterForAll(&sink); }

    // The record a table names: D1..D3 the diagnostic block's data records, E the end record, A
    // the acknowledgement, V the channel switch's value.
    std::string Record(const std::string& token) const {
        const std::uint8_t* b = modem.diagBlock.data();
        if (token == "D1") return DataRecord(4000, b, 16);
        if (token == "D2") return DataRecord(4016, b + 16, 14);
        if (token == "D3") return DataRecord(6000, b + 30, 12);
        if (token == "E") return EndRecord();
        if (token == "V") return ValueRecord(modem.switchSetting);
        return AckRecord();
    }
    std::vector<WireRecord> WireRecords(std::size_t fromChunk) const {
        std::vector<WireRecord> r;
        const auto& log = cable.wireLog(Direction::BtoA);
        for (std::size_t i = fromChunk; i < log.size(); ++i)
            for (const std::string& line : LinesOf(log[i].bytes, "R"))
                r.push_back({line, log[i].writtenAtMs, log[i].startUs, log[i].endUs});
        return r;
    }
    std::vector<std::string> HostRecords(std::size_t fromChunk) const {
        std::string all;
        for (std::size_t i = fromChunk; i < sink.chunks.size(); ++i) all += sink.chunks[i].second;
        return LinesOf(all, "R");
    }

    RawSink sink;
};

// The millisecond the host end of the cable has a record's last byte.
std::int64_t ArrivedMs(const WireRecord& r) { return (r.endUs + 999) / 1000; }

TEST_P(ModemRepeats, EachFaultAddsItsRecordsWhereAndWhenItSays) {
    struct Case {
        const char* name;
        ModemFault::Kind kind;
        int arg;
        const char* line;               // the host's line (and a second one right after it)
        std::vector<const char*> want;  // the records the host receives, in order
        Placement at;
        std::size_t added = 0;  // the first record the fault added
        const char* then = nullptr;
        ModemManner manner = kLenientModem;
        ModemChunking chunking = ModemChunking::PerLine;
    };
    using P = Placement;
    using K = ModemFault;
    const std::vector<const char*> twice{"D1", "D2", "D3", "E", "A", "D1", "D2", "D3", "E", "A"};
    // clang-format off
    const Case cases[] = {
        {"whole reply again at once", K::Twice, 0, "AS", twice, P::AfterLeft, 5},
        {"whole reply again 1 ms behind", K::Twice, 1, "AS", twice, P::AfterLeft, 5},
        {"whole reply again 10 ms behind", K::Twice, 10, "AS", twice, P::AfterLeft, 5},
        {"whole reply again 700 ms later", K::Twice, 700, "AS", twice, P::AfterLeft, 5},
        {"whole reply again, each its own chunk", K::Twice, 10, "AS", twice, P::OwnRead, 5, nullptr, kLenientModem, ModemChunking::OneChunk},
        {"an unanswered line is not answered twice", K::Twice, 0, "POTGAIN10", {}, P::None, 0, nullptr, kK45Responder},
        {"end pair again", K::EndPairAgain, 1, "AS", {"D1", "D2", "D3", "E", "A", "E", "A"}, P::AfterLeft, 5},
        {"no end pair in a bare acknowledgement", K::EndPairAgain, 1, "AR", {"A"}, P::None, 0, nullptr, kTerseModem},
        {"closing record again", K::CloseAgain, 20, "AS", {"D1", "D2", "D3", "E", "A", "A"}, P::AfterLeft, 5},
        {"closing value again", K::CloseAgain, 20, "CSWITCH", {"V", "V"}, P::AfterLeft, 1},
        {"lone acknowledgement in a pause", K::LoneAck, kResponseMs / 4, "CSWITCH", {"V", "A"}, P::AfterLeft, 1},
        {"lone acknowledgement for an unanswered line", K::LoneAck, kResponseMs / 4, "POTGAIN10", {"A"}, P::AfterLine, 0, nullptr, kK45Responder},
        {"lone acknowledgement inside the reply", K::LoneAckInside, 0, "AS", {"D1", "A", "D2", "D3", "E", "A"}, P::Inside, 1},
        {"lone acknowledgement inside the end pair", K::LoneAckInside, 0, "AR", {"E", "A", "A"}, P::Inside, 1},
        {"nothing inside a one-record reply", K::LoneAckInside, 0, "CSWITCH", {"V"}, P::None},
        {"all replies in one read", K::OneRead, kResponseMs / 2, "AS", {"D1", "D2", "D3", "E", "A", "E", "A"}, P::OneRead, 0, "AR"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modem.clearFaults();
        modem.answerAs(c.manner);
        modem.chunking = c.chunking;
        const int unmet = modem.unmetFaults();
        modem.addFault({c.kind, *SimulatedModem::StepOf(c.line), c.arg});
        const std::size_t wireMark = cable.wireLog(Direction::BtoA).size(), readMark = sink.chunks.size();
        port->SendString(std::string(c.line) + "\r", TxMode::Programming);
        if (c.then) port->SendString(std::string(c.then) + "\r", TxMode::Programming);
        sched.advance(3000);

        std::vector<std::string> want;
        for (const char* t : c.want) want.push_back(Record(t));
        EXPECT_EQ(HostRecords(readMark), want);
        EXPECT_EQ(modem.unmetFaults() - unmet, c.at == P::None ? 1 : 0);
        const auto w = WireRecords(wireMark);
        const auto& reads = sink.chunks;
        ASSERT_EQ(w.size(), want.size());
        const std::int64_t lineAt = modem.received.back().atMs;
        switch (c.at) {
        case P::None: break;
        case P::AfterLeft: EXPECT_EQ(w[c.added].writtenAtMs, ArrivedMs(w[c.added - 1]) + c.arg); break;
        case P::AfterLine: EXPECT_EQ(w[0].writtenAtMs, lineAt + c.arg); break;
        case P::Inside:
            EXPECT_EQ(w[c.added].writtenAtMs, w[c.added - 1].writtenAtMs);
            EXPECT_EQ(w[c.added].startUs, w[c.added - 1].endUs);
            break;
        case P::OneRead: {
            ASSERT_EQ(reads.size() - readMark, 1u);
            const std::int64_t firstLineAt = modem.received[modem.received.size() - 2].atMs;
            EXPECT_EQ(reads.back().first, firstLineAt + c.arg);
            break;
        }
        case P::OwnRead:
            ASSERT_EQ(reads.size() - readMark, 2u);
            EXPECT_EQ(LinesOf(reads[readMark + 1].second, "R").front(), want[c.added]);
            EXPECT_EQ(w[c.added].writtenAtMs, reads[readMark].first + c.arg);
            break;
        }
    }
}

// A repeat is written at its time and holds back no later answer: the answer to a line the host
// sends meanwhile goes first, the copy after it.
TEST_P(ModemRepeats, ALateCopyComesAfterTheAnswersWrittenBeforeIt) {
    modem.addFault({ModemFault::Twice, ModemStep::Clear, 700});
    const std::size_t readMark = sink.chunks.size();
    port->SendString("AR\r", TxMode::Programming);
    sched.advance(100);
    port->SendString("CSWITCH\r", TxMode::Programming);
    sched.advance(2000);
    const std::string e = EndRecord(), a = AckRecord(), v = ValueRecord(modem.switchSetting);
    EXPECT_EQ(HostRecords(readMark), (std::vector<std::string>{e, a, v, e, a}));
    const auto w = WireRecords(0);
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(w[3].writtenAtMs, ArrivedMs(w[1]) + 700);
    EXPECT_EQ(modem.unmetFaults(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, ModemRepeats, ::testing::ValuesIn(kLineCases), LineCaseName);

}  // namespace
}  // namespace k45::test
