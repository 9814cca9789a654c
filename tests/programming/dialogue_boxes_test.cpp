// The programming windows' message boxes as a real modal box shows them: the box stays up a
// while with time running (timers fall due, replies arrive), the operator answers, and the next
// press follows soon after. Each box these dialogues show while a command is open or just after
// one: the read/write window's "Reading Parameters Complete.", "Reading All Parameters
// Complete.", "Programming Complete!" (write and clone), its "Programming Alert!" (OK in
// production mode goes on with the blocks; Cancel, or the field's OK-only box, ends the write),
// and its failure messages where a single fault reaches them (the port's device lost at a step);
// the version window's "Modem not responding to Version Request!"; the memory read's "Unable to
// Complete Reading of Memory!" (a line lost, a reply lost). In every row the line the answer
// sends and the first line of the next press (Read, Write, Clone, Version, Update) go within the
// dialogue's response time (plus the time the wire was busy meanwhile), every line goes exactly
// once, and the next dialogue ends as the modem answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "programming/dialogues_rig.h"
#include "support/line_in_time.h"
#include "support/line_kind.h"

namespace k45::test {
namespace {

constexpr int kBoxUpMs[] = {0, 150, 600, 1500};
constexpr int kNextAfterMs[] = {0, 300, 1200};

const char* const kProceedText = "Do you want to Proceed?";
const char* const kBothOptionsText = "Rx Only and Tx Only Options are both Set.";

// Each line once.
std::map<std::string, int> Once(std::map<std::string, int> sent) {
    for (auto& [line, n] : sent) n = 1;
    return sent;
}

// The box, and what brings it.
enum class First {
    ReadDone,          // "Reading Parameters Complete."
    ReadAllDone,       // "Reading All Parameters Complete."
    WriteDone,         // "Programming Complete!" after the write of all parameters
    CloneDone,         // "Programming Complete!" after a clone
    AlertProceed,      // production mode: "Programming Alert!" answered OK, the blocks follow
    AlertCancel,       // production mode: "Programming Alert!" answered Cancel, the window closes
    AlertTold,         // the field's OK-only "Programming Alert!": the window closes
    VersionLost,       // the version window: the device lost as "?" goes
    ReadVersionLost,   // the read/write window: the device lost as "?" goes
    ReadDumpLost,      // ... as "DE" goes
    WriteBlockLost,    // ... as the first block goes
    WriteChannelLost,  // ... as "CHANNEL" goes
    WriteEndLost,      // ... as "S9" goes
    EepromLineLost,    // the memory read: "DE" never reaches the modem
    RamReplyLost,      // the memory read: the answer to "DA" is lost
};

struct FirstInfo {
    First first;
    const char* name;
    Subject subject;
    const char* text;  // of the box the row keeps up (the last one of the first dialogue)
    // The port's device is lost as the line that starts so goes (empty: no loss).
    const char* lostAt = "";
};
// clang-format off
const FirstInfo kFirsts[] = {
    {First::ReadDone, "ReadComplete", Subject::Read, "Reading Parameters Complete."},
    {First::ReadAllDone, "ReadAllComplete", Subject::Read, "Reading All Parameters Complete."},
    {First::WriteDone, "WriteComplete", Subject::Write, "Programming Complete!"},
    {First::CloneDone, "CloneComplete", Subject::Clone, "Programming Complete!"},
    {First::AlertProceed, "AlertProceed", Subject::Write, "Programming Complete!"},
    {First::AlertCancel, "AlertCancel", Subject::Write, kProceedText},
    {First::AlertTold, "AlertTold", Subject::Write, kBothOptionsText},
    {First::VersionLost, "VersionWindowDeviceLost", Subject::Version, kNoVersionText, "?"},
    {First::ReadVersionLost, "ReadVersionDeviceLost", Subject::Read, kNoVersionText, "?"},
    {First::ReadDumpLost, "ReadDumpDeviceLost", Subject::Read, kNoReadText, "DE"},
    {First::WriteBlockLost, "WriteBlockDeviceLost", Subject::Write, kNoProgramText, "S1"},
    {First::WriteChannelLost, "WriteChannelDeviceLost", Subject::Write, kNoChannelText, "CHANNEL"},
    {First::WriteEndLost, "WriteEndDeviceLost", Subject::Write, kNoProgramEndText, "S9"},
    {First::EepromLineLost, "MemoryEepromLineLost", Subject::Memory, kNoMemoryText},
    {First::RamReplyLost, "MemoryRamReplyLost", Subject::Memory, kNoMemoryText},
};
// clang-format on

// The next press: the read/write window opened for a read, a write or a clone and OK pressed, the
// version window opened, the memory read's Update.
struct NextInfo {
    Subject subject;
    const char* name;
    const char* line;  // its first line
    int responseMs;
};
const NextInfo kNexts[] = {
    {Subject::Read, "Read", "?", ParmsRdWrDialogue::kResponseMs},
    {Subject::Write, "Write", "?", ParmsRdWrDialogue::kResponseMs},
    {Subject::Clone, "Clone", "?", ParmsRdWrDialogue::kResponseMs},
    {Subject::Version, "Version", "?", VerReqstDialogue::kResponseMs},
    {Subject::Memory, "Update", "DE", MemReadDialogue::kResponseMs},
};

// The lines: the paced cable with a modem that answers 5 ms after a line, one without wire time
// with a modem that answers at once.
const LineCase kLines[] = {{kLineKinds[0], 5}, {kLineKinds[1], 0}};

struct Row {
    LineCase line;
    FirstInfo first;
    int upMs;
    int afterMs;
    NextInfo next;
    const ModemManner* manner;
    std::string Name() const {
        return line.Name() + "_" + MannerName(*manner) + "_" + first.name + "_up" + std::to_string(upMs) + "ms_" +
               next.name + "After" + std::to_string(afterMs) + "ms";
    }
    friend void PrintTo(const Row& r, std::ostream* os) { *os << r.Name(); }
};

// Every box, time up and time after, with every next press; the modem's manner turns with the
// times and the press, so each manner meets every box and every press.
std::vector<Row> AllRows() {
    std::vector<Row> rows;
    for (const LineCase& line : kLines)
        for (const FirstInfo& first : kFirsts)
            for (std::size_t u = 0; u < std::size(kBoxUpMs); ++u)
                for (std::size_t a = 0; a < std::size(kNextAfterMs); ++a)
                    for (std::size_t n = 0; n < std::size(kNexts); ++n)
                        rows.push_back({line, first, kBoxUpMs[u], kNextAfterMs[a], kNexts[n],
                                        &kModemManners[(u + a + n) % std::size(kModemManners)]});
    return rows;
}

class DialogueBoxes : public DialoguesRig, public ::testing::WithParamInterface<Row> {
protected:
    DialogueBoxes() : DialoguesRig(GetParam().line.kind.kind) {
        modem.replyDelayMs = GetParam().line.delayMs;
        modem.answerAs(*GetParam().manner);
    }

    // The operator's next press, as an event of its own: the line it must send is noted first.
    void NextAction() {
        const Row& r = GetParam();
        firstBoxes = boxes.boxes;
        firstMark = mark_;
        nextMark = hostWrites().size();
        cable.a().plugIn();  // after a lost device, the adapter is back
        // The operator clears the options the alert named; the modem holds what was written.
        ctx.state.mainParameters.rxOnly = ctx.state.mainParameters.txOnly = kFalse;
        modemRecord = ModemHolds(modemRecord);
        nextBefore = HeldNow();
        ClearRecords();
        nextAwaited = Awaited{std::string("the next press, ") + r.next.name, sched.nowMs(), nextMark, r.next.line,
                              r.next.responseMs};
        Start(r.next.subject);
    }

    std::vector<ShownBox> firstBoxes;  // the first dialogue's boxes
    std::size_t firstMark = 0;
    std::optional<Awaited> nextAwaited;
    std::size_t nextMark = 0;
    Held nextBefore;
};

TEST_P(DialogueBoxes, TheAnswersLineAndTheNextPressGoInTimeAndEveryLineOnce) {
    const Row& r = GetParam();
    const First first = r.first.first;
    readMode = first == First::ReadAllDone ? ParmsMode::ReadAll : ParmsMode::ReadProgrammable;
    const bool alert = first == First::AlertProceed || first == First::AlertCancel || first == First::AlertTold;
    if (alert) {
        // The record to write has both options set: the merge warns.
        ctx.state.mainParameters.rxOnly = kTrue;
        ctx.state.mainParameters.txOnly = kTrue;
        ctx.state.productionMode = first != First::AlertTold;
    }
    if (first == First::EepromLineLost) {
        // A whole dump first: the modem has shown how soon it answers, so the next dump's answer
        // is not taken for a late one to the lost line (no reader could tell them apart).
        Start(Subject::Memory);
        ASSERT_TRUE(RunToEnd(Subject::Memory));
        // (The K45 modem leaves its RAM's dump unanswered: that one box.)
        ASSERT_EQ(boxes.seen.size(), r.manner->answersRam ? 0u : 1u);
        ClearRecords();
        modem.addFault({ModemFault::LineLost, ModemStep::Dump});
    }
    if (first == First::RamReplyLost) modem.addFault({ModemFault::Silence, ModemStep::DumpRam});
    const std::string lostAt = r.first.lostAt;
    if (!lostAt.empty()) {
        // On a line without wire time the line is at the modem, and answered, in the millisecond
        // it went: the cable is pulled under it. On the paced line it is still on the wire then.
        if (r.line.kind.kind == LineKind::Unpaced)
            modem.addFault({ModemFault::LineLost, *SimulatedModem::StepOf(lostAt)});
        dialogs.expectBox("Lost Com Port 1");
    }

    boxes.keepBoxesUp(sched, r.upMs);
    if (first == First::AlertProceed) boxes.expectBox(kProceedText, MsgAnswer::OK, r.upMs, {});
    boxes.expectBox(
        r.first.text, first == First::AlertCancel ? MsgAnswer::Cancel : MsgAnswer::OK, r.upMs, [this] { NextAction(); },
        r.afterMs);

    Start(r.first.subject);
    if (!lostAt.empty()) {
        ASSERT_TRUE(sched.advanceUntil([&] { return WritesSinceStart(lostAt) > 0; }, 60000));
        cable.a().unplug();
    }
    ASSERT_TRUE(sched.advanceUntil([&] { return nextAwaited.has_value(); }, 120000)) << "the box never came";
    ASSERT_TRUE(RunToEnd(r.next.subject));
    const std::size_t endMark = hostWrites().size();

    // The answer's own line: the blocks after the operator's OK to the alert.
    if (first == First::AlertProceed) {
        ASSERT_FALSE(firstBoxes.empty());
        EXPECT_NE(firstBoxes[0].text.find(kBothOptionsText), std::string::npos) << firstBoxes[0].text;
        ExpectSentInTime(cable, {"the alert's OK", firstBoxes[0].answeredAtMs, firstMark, "S1",
                                 ParmsRdWrDialogue::kResponseMs, true});
    }
    ExpectSentInTime(cable, *nextAwaited);

    // Every line once, of the first dialogue and of the next: nothing more after an alert that
    // ended the write than its read, nothing into a lost device.
    const std::map<std::string, int> firstLines = LineCounts(firstMark, nextMark);
    const std::map<std::string, int> nextLines = LineCounts(nextMark, endMark);
    EXPECT_EQ(firstLines, Once(firstLines));
    EXPECT_EQ(nextLines, Once(nextLines));
    if (first == First::AlertCancel || first == First::AlertTold) {
        EXPECT_EQ(firstLines, (std::map<std::string, int>{{"?", 1}, {"DE", 1}}));
    }

    // The next dialogue ends as the modem answers: the K45 modem leaves the RAM's dump unanswered.
    if (r.next.subject == Subject::Memory && !r.manner->answersRam) {
        ExpectFailure(Subject::Memory, kNoMemoryText, nextBefore, true);
    } else {
        ExpectSuccess(r.next.subject);
    }
}

INSTANTIATE_TEST_SUITE_P(BoxUpThenNextPress, DialogueBoxes, ::testing::ValuesIn(AllRows()),
                         [](const auto& info) { return info.param.Name(); });

}  // namespace
}  // namespace k45::test
