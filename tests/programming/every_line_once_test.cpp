// With no fault on the line, every programming dialogue sends each of its lines exactly once: on
// the paced cable and on a line without wire time (a pseudo-terminal), against every modem
// manner, whether the modem answers at once or a few ms after a line, and whether or not its
// first answers came later than the rest (as a host busy at the start reads them). A modem that
// answers at once on a line without wire time once made the write send most blocks twice.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "programming/dialogues_rig.h"

namespace k45::test {
namespace {

// The modem's parameter image layouts: the layout version and model a modem's image carries.
struct Layout {
    std::int16_t eepromVersion;
    std::int16_t model;
};
constexpr Layout kV06{6, familyPNet};
constexpr Layout kV03{3, familyRNet};
constexpr Layout kV02{2, familyRNet};

// What a row runs: a dialogue, and for the read/write window its mode and the modem's layout.
struct Job {
    const char* name;
    Subject subject;
    ParmsMode mode = ParmsMode::Invalid;
    Layout layout = kV06;
    // Lines follow the dump: the write's and the clone's blocks, the memory read's "DA".
    bool LinesAfterDump() const {
        return subject == Subject::Write || subject == Subject::Clone || subject == Subject::Memory;
    }
};
// clang-format off
const Job kJobs[] = {
    {"read_programmable", Subject::Read, ParmsMode::ReadProgrammable},
    {"read_all", Subject::Read, ParmsMode::ReadAll},
    {"write_programmable_v06", Subject::Write, ParmsMode::WriteProgrammable, kV06},
    {"write_programmable_v03", Subject::Write, ParmsMode::WriteProgrammable, kV03},
    {"write_programmable_v02", Subject::Write, ParmsMode::WriteProgrammable, kV02},
    {"write_all_v06", Subject::Write, ParmsMode::WriteAll, kV06},
    {"write_all_v03", Subject::Write, ParmsMode::WriteAll, kV03},
    {"write_all_v02", Subject::Write, ParmsMode::WriteAll, kV02},
    {"clone", Subject::Clone, ParmsMode::CloneProgrammable},
    {"version", Subject::Version},
    {"current", Subject::Current},
    {"memory", Subject::Memory},
};
// clang-format on

// When the version line and the dump came 48 ms after their line, as a host busy at the start
// reads them, while later lines are answered in the row's time.
constexpr int kLateFirstAnswersMs = 48;

struct Row {
    LineKindRow line;
    ModemManner manner;
    int delayMs;
    bool lateFirstAnswers;
    Job job;
    std::string Name() const {
        return std::string(line.name) + "_" + CamelCase(manner.name) + "_" + std::to_string(delayMs) + "ms_" +
               (lateFirstAnswers ? "first_answers_late_" : "") + job.name;
    }
    friend void PrintTo(const Row& r, std::ostream* os) { *os << r.Name(); }
};

std::vector<Row> AllRows() {
    std::vector<Row> rows;
    for (const LineKindRow& line : kLineKinds)
        for (const ModemManner& manner : kModemManners)
            for (int delayMs : kAnswerDelaysMs)
                for (const bool late : {false, true})
                    for (const Job& job : kJobs)
                        if (!late || job.LinesAfterDump()) rows.push_back({line, manner, delayMs, late, job});
    return rows;
}

std::string RowName(const ::testing::TestParamInfo<Row>& info) { return info.param.Name(); }

class EveryLineOnce : public DialoguesRig, public ::testing::WithParamInterface<Row> {
protected:
    EveryLineOnce() : DialoguesRig(GetParam().line.kind) {
        const Row& r = GetParam();
        modem.answerAs(r.manner);
        modem.replyDelayMs = r.lateFirstAnswers ? kLateFirstAnswersMs : r.delayMs;
        if (r.job.mode == ParmsMode::ReadProgrammable || r.job.mode == ParmsMode::ReadAll) readMode = r.job.mode;
        if (r.job.subject == Subject::Write) writeMode = r.job.mode;
        modemRecord.eepromVersion = r.job.layout.eepromVersion;
        modemRecord.model = r.job.layout.model;
        EXPECT_TRUE(modem.loadRecord(ctx.state, modemRecord, kModemStamp));
        EXPECT_EQ(modem.image[0], r.job.layout.eepromVersion);
    }

    // The lines the dialogue has to send, each once: for a write, its blocks as the image it
    // packed holds them, the redirect where the mode has one, and the end record.
    std::map<std::string, int> Plan(const Job& job) const {
        std::vector<std::string> lines;
        switch (job.subject) {
        case Subject::Read:
        case Subject::Current: lines = {"?", "DE"}; break;
        case Subject::Version: lines = {"?"}; break;
        case Subject::Memory: lines = {"DE", "DA"}; break;
        case Subject::Write:
        case Subject::Clone: {
            lines = {"?", "DE"};
            for (std::int32_t n = 0; n < Blocks(); ++n) lines.push_back(BlockLine(n));
            // The host's redirect (5) differs from the modem's (3): the write of all sends it.
            if (job.mode == ParmsMode::WriteAll) lines.push_back("CHANNEL05");
            lines.push_back("S9030000FC");
            break;
        }
        }
        std::map<std::string, int> plan;
        for (const std::string& l : lines) ++plan[l];
        return plan;
    }
};

TEST_P(EveryLineOnce, AndTheDialogueEndsAsTheModemAnswers) {
    const Row& r = GetParam();
    const Subject s = r.job.subject;
    const Held before = HeldNow();
    Start(s);
    if (r.lateFirstAnswers) {
        // The modem plans its answer as a line comes: the dump's keeps the late time.
        ASSERT_TRUE(sched.advanceUntil([&] { return !modem.linesStartingWith("DE").empty(); }, 20000));
        modem.replyDelayMs = r.delayMs;
    }
    ASSERT_TRUE(RunToEnd(s));
    if (s == Subject::Memory && !r.manner.answersRam) {
        // The modem leaves "DA" unanswered: the EEPROM is dumped, the RAM is not, and "DA" is
        // not asked again.
        ExpectFailure(s, kNoMemoryText, before, true);
    } else {
        ExpectSuccess(s);
    }
    EXPECT_EQ(LinesSinceStart(), Plan(r.job));
    if (s == Subject::Write || s == Subject::Clone) {
        // The blocks cover the layout's programmable part (the write of all: the whole image).
        const std::int32_t end = r.job.mode == ParmsMode::WriteAll ? kParameterImageBytes - 1
                                 : r.job.layout.eepromVersion == 2 ? 460
                                                                   : 428;
        EXPECT_EQ(dlg.endAddress(), end);
    }

    // Nothing more goes out, and nothing more is told.
    const std::size_t writes = hostWrites().size();
    const std::size_t shown = boxes.seen.size();
    sched.advance(15000);
    EXPECT_EQ(hostWrites().size(), writes);
    EXPECT_EQ(boxes.seen.size(), shown);
}

INSTANTIATE_TEST_SUITE_P(NoFault, EveryLineOnce, ::testing::ValuesIn(AllRows()), RowName);

}  // namespace
}  // namespace k45::test
