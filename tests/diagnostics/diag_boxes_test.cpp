// Offline diagnostics' and the link test's message boxes as a real modal box shows them: the box
// stays up a while with time running (polls fall due, replies arrive), the operator answers, and
// presses the next button soon after. Each box these dialogues show while a command is open or
// just after one: the channel-8 question (asked at once, behind an open command, or behind the
// opening's reads), the remote-ID message (after the opening's reads, after a scan), the end
// test's "Unit Not Responding to End Test!" from a silent unit, and the link test's remote-ID
// message at Start (idle, or once the test before it has ended). In every row the line the
// answer sends and the line of the next press go within the dialogue's response time (plus the
// time the wire was busy meanwhile), and every line but the level poll goes exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/link_rig.h"
#include "diagnostics/offline_rig.h"
#include "support/line_in_time.h"

namespace k45::test {
namespace {

constexpr std::uint32_t kLocalId = 305;
constexpr std::uint32_t kRemoteId = 101;
constexpr int kBoxUpMs[] = {0, 150, 600, 1500};
constexpr int kNextAfterMs[] = {0, 300, 1200};
// The far end answers at once, or a few ms after a line came.
constexpr int kFarEndDelaysMs[] = {0, 5};

const char* const kChannelQuestion = "Do you want to Re-Direct Channel 8 to Channel ";
const char* const kRemoteIdText = "The Remote ID must be a whole number from 0 to 4294967295.";
const char* const kEndTestText = "Unit Not Responding to End Test!";

std::string Hex2(int v) {
    char b[3];
    std::snprintf(b, sizeof b, "%02X", v & 0xFF);
    return b;
}

// The host's lines (without line ends) in its writes [from, to), each with how often it went;
// `skip`: a line that may go any number of times (the level poll).
std::map<std::string, int> CountLines(const NullModemPair& cable, std::size_t from, std::size_t to,
                                      const std::string& skip = {}) {
    const auto& log = cable.wireLog(Direction::AtoB);
    std::string all;
    for (std::size_t i = from; i < to && i < log.size(); ++i)
        if (!log[i].injected) all += log[i].bytes;
    std::map<std::string, int> n;
    for (const std::string& l : SplitLines(all))
        if (l != skip) ++n[l];
    return n;
}

// Each line once, but those listed in `times`.
std::map<std::string, int> Once(const std::map<std::string, int>& sent, const std::map<std::string, int>& times = {}) {
    std::map<std::string, int> want;
    for (const auto& [line, n] : sent) want[line] = 1;
    for (const auto& [line, n] : times) want[line] = n;
    return want;
}

// ---- offline diagnostics

// The box, and where it comes.
enum class OffBox {
    ChannelAtOnceOk,      // Change Channel 8 while idle: the question at once (the poll may go meanwhile), OK
    ChannelAtOnceCancel,  // the same, Cancel
    ChannelBehindOk,      // pressed while Clear Stats is open: the question once "NR" is answered, OK
    ChannelOpeningOk,     // pressed while the window still opens: the question after "CSWITCH", OK
    RemoteIdOpening,      // Get Diags for a remote with an empty ID box, pressed while the window opens
    RemoteIdAfterScan,    // Clear Stats for a remote typed wrongly, pressed during Get Diags of the local unit
    EndTestSilent,        // the end test to a unit that does not answer: four "T0", the message, the window closes
};

// The operator's next press; after the end test's message, opening the window again.
enum class OffPress { GetDiags, TxTone, ClearDiags, ClearStats, ChangeChannel, Reopen };

struct OffBoxInfo {
    OffBox box;
    const char* name;
    const char* text;
    MsgAnswer answer;
    bool remote;  // the next press goes to a remote (typed after the box)
};
// clang-format off
const OffBoxInfo kOffBoxes[] = {
    {OffBox::ChannelAtOnceOk, "ChannelAtOnceOk", kChannelQuestion, MsgAnswer::OK, false},
    {OffBox::ChannelAtOnceCancel, "ChannelAtOnceCancel", kChannelQuestion, MsgAnswer::Cancel, false},
    {OffBox::ChannelBehindOk, "ChannelBehindClearStatsOk", kChannelQuestion, MsgAnswer::OK, false},
    {OffBox::ChannelOpeningOk, "ChannelBehindOpeningOk", kChannelQuestion, MsgAnswer::OK, false},
    {OffBox::RemoteIdOpening, "RemoteIdBehindOpening", kRemoteIdText, MsgAnswer::OK, true},
    {OffBox::RemoteIdAfterScan, "RemoteIdBehindGetDiags", kRemoteIdText, MsgAnswer::OK, true},
    {OffBox::EndTestSilent, "EndTestUnanswered", kEndTestText, MsgAnswer::OK, false},
};
// clang-format on

const char* NameOf(OffPress p) {
    switch (p) {
    case OffPress::GetDiags: return "GetDiags";
    case OffPress::TxTone: return "TxTone";
    case OffPress::ClearDiags: return "ClearDiags";
    case OffPress::ClearStats: return "ClearStats";
    case OffPress::ChangeChannel: return "ChangeChannel";
    case OffPress::Reopen: return "Reopen";
    }
    return "";
}

struct OffRow {
    LineKindRow line;
    int farEndMs;
    OffBoxInfo box;
    int upMs;
    int afterMs;
    OffPress next;
    std::string Name() const {
        return std::string(line.name) + "_answers" + std::to_string(farEndMs) + "ms_" + box.name + "_up" +
               std::to_string(upMs) + "ms_" + NameOf(next) + "After" + std::to_string(afterMs) + "ms";
    }
    friend void PrintTo(const OffRow& r, std::ostream* os) { *os << r.Name(); }
};

std::vector<OffRow> OffRows() {
    const OffPress presses[] = {OffPress::GetDiags, OffPress::TxTone, OffPress::ClearDiags, OffPress::ClearStats,
                                OffPress::ChangeChannel};
    std::vector<OffRow> rows;
    for (const LineKindRow& line : kLineKinds)
        for (int farEnd : kFarEndDelaysMs)
            for (const OffBoxInfo& box : kOffBoxes)
                for (int up : kBoxUpMs)
                    for (int after : kNextAfterMs) {
                        // The window closed under the end test's message: the next action opens it again.
                        if (box.box == OffBox::EndTestSilent) {
                            rows.push_back({line, farEnd, box, up, after, OffPress::Reopen});
                            continue;
                        }
                        for (OffPress p : presses) rows.push_back({line, farEnd, box, up, after, p});
                    }
    return rows;
}

class OfflineBoxes : public OfflineRig, public ::testing::WithParamInterface<OffRow> {
protected:
    OfflineBoxes() : OfflineRig(GetParam().line.kind) {
        const int delay = GetParam().farEndMs;
        answerDelay.delayOf = [delay](const std::string&) { return delay; };
        // The real window unloads its dialogue as it closes.
        view.onClose = [this] { offline.Unload(); };
    }

    // The line a press sends, to the unit the options name now.
    std::string LineOf(OffPress p) const {
        const OfflineDisplay& d = offline.display();
        const std::uint32_t unit = d.optionLocal ? 0 : static_cast<std::uint32_t>(std::stoul(d.remoteText));
        switch (p) {
        case OffPress::GetDiags: return LineTo(unit, "AS");
        case OffPress::TxTone: return LineTo(unit, "TONE" + Hex2(d.txTime));
        case OffPress::ClearDiags: return LineTo(unit, "AR");
        case OffPress::ClearStats: return LineTo(unit, "NR");
        case OffPress::ChangeChannel: return LineTo(unit, "CHANNEL" + Hex2(d.channelIndex + 1));
        case OffPress::Reopen: return "?";
        }
        return "";
    }

    // The operator's next action, as an event of its own: the line it must send is noted first.
    void NextAction() {
        const OffRow& r = GetParam();
        nextMark = cable.wireLog(Direction::AtoB).size();
        if (r.next == OffPress::Reopen) {
            simView.pause = false;  // the unit is back
            nextAwaited =
                Awaited{"the window opened again", sched.nowMs(), nextMark, "?", ParmsGetCurrentDialogue::kResponseMs};
            offline.Load();
            offline.Activate();
            return;
        }
        if (r.box.remote) offline.TypeRemote(std::to_string(kRemoteId));
        nextAwaited = Awaited{std::string("the next press, ") + NameOf(r.next), sched.nowMs(), nextMark, LineOf(r.next),
                              OfflineDiagDialogue::kResponseMs};
        switch (r.next) {
        case OffPress::GetDiags: offline.GetDiagsStats(); break;
        case OffPress::TxTone: offline.TxTone(); break;
        case OffPress::ClearDiags: offline.ClearDiags(); break;
        case OffPress::ClearStats: offline.ClearStats(); break;
        case OffPress::ChangeChannel:
            // Its own question, answered at once.
            dialogs.expectBox(kChannelQuestion, MsgAnswer::OK, 0, {});
            offline.ChangeChannel();
            break;
        case OffPress::Reopen: break;
        }
    }

    std::optional<Awaited> nextAwaited;
    std::size_t nextMark = 0;
};

TEST_P(OfflineBoxes, TheAnswersLineAndTheNextPressGoInTimeAndEveryLineOnce) {
    const OffRow& r = GetParam();
    const OffBox box = r.box.box;
    SetFilterIds(settings, {kRemoteId, 102});
    if (box == OffBox::RemoteIdOpening) SetFilterIds(settings, {});
    dialogs.keepBoxesUp(sched, r.upMs);
    dialogs.expectBox(
        r.box.text, r.box.answer, r.upMs, [this] { NextAction(); }, r.afterMs);

    const bool opening = box == OffBox::ChannelOpeningOk || box == OffBox::RemoteIdOpening;
    if (opening) {
        Load(OfflineSim(kLocalId, 1, 1023));
    } else {
        OpenWith(OfflineSim(kLocalId, 1, 1023));
        if (HasFatalFailure()) return;
    }
    const std::size_t mark = cable.wireLog(Direction::AtoB).size();
    switch (box) {
    case OffBox::ChannelAtOnceOk:
    case OffBox::ChannelAtOnceCancel:
    case OffBox::ChannelOpeningOk: offline.ChangeChannel(); break;
    case OffBox::ChannelBehindOk:
        offline.ClearStats();
        offline.ChangeChannel();
        break;
    case OffBox::RemoteIdOpening:
        offline.SetLocal(false);
        offline.GetDiagsStats();
        break;
    case OffBox::RemoteIdAfterScan:
        offline.GetDiagsStats();
        offline.SetLocal(false);
        offline.TypeRemote("1O1");
        offline.ClearStats();
        break;
    case OffBox::EndTestSilent:
        simView.pause = true;  // the unit answers nothing from now on
        offline.EndTest();
        break;
    }

    ASSERT_TRUE(sched.advanceUntil([&] { return nextAwaited.has_value(); }, 60000)) << "the box never came";
    ASSERT_FALSE(dialogs.boxes.empty());
    const ShownBox shown = dialogs.boxes[0];
    EXPECT_NE(shown.text.find(r.box.text), std::string::npos) << shown.text;
    // The redirect the question named: the channel the current parameters chose.
    const std::string channelLine = "CHANNEL" + Hex2(offline.display().channelIndex + 1);
    ASSERT_TRUE(RunIdle(60000));
    sched.advance(4000);
    ASSERT_TRUE(RunIdle());

    // The answer's own line: the redirect the operator confirmed.
    const bool channelSent = r.box.answer == MsgAnswer::OK && shown.text.find(kChannelQuestion) == 0;
    if (channelSent) {
        const std::size_t atAnswer = [&] {
            const auto& log = cable.wireLog(Direction::AtoB);
            std::size_t i = mark;
            while (i < log.size() && log[i].writtenAtMs < shown.answeredAtMs) ++i;
            return i;
        }();
        ExpectSentInTime(
            cable, {"the question's OK", shown.answeredAtMs, atAnswer, channelLine, OfflineDiagDialogue::kResponseMs});
    }
    ASSERT_TRUE(nextAwaited.has_value());
    ExpectSentInTime(cable, *nextAwaited);

    // Every line but the poll once, before the next action and from it on: the end test to the
    // silent unit goes its send and three resends.
    const std::map<std::string, int> before = CountLines(cable, mark, nextMark, "RSSI");
    const std::map<std::string, int> after = CountLines(cable, nextMark, cable.wireLog(Direction::AtoB).size(), "RSSI");
    std::map<std::string, int> struck;
    if (box == OffBox::EndTestSilent) struck["T0"] = kMaxResends + 1;
    EXPECT_EQ(before, Once(before, struck));
    if (channelSent) {
        EXPECT_EQ(before.count(channelLine), 1u) << "the confirmed redirect went before the next press";
    } else {
        EXPECT_EQ(before.count(channelLine), 0u) << "a redirect went that nobody confirmed";
    }
    EXPECT_EQ(after, Once(after));
    EXPECT_EQ(after.count(nextAwaited->line), 1u);
    EXPECT_EQ(view.closes, box == OffBox::EndTestSilent ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(BoxUpThenNextPress, OfflineBoxes, ::testing::ValuesIn(OffRows()),
                         [](const auto& info) { return info.param.Name(); });

// ---- the link test

enum class LinkBox {
    AtIdle,        // Start with a remote ID that is no number, the window idle
    AfterTheTest,  // Start pressed while a test ran: the message comes once that test has ended
};

struct LinkRow {
    LineKindRow line;
    int farEndMs;
    LinkBox box;
    int upMs;
    int afterMs;
    std::string Name() const {
        return std::string(line.name) + "_answers" + std::to_string(farEndMs) + "ms_" +
               (box == LinkBox::AtIdle ? "RemoteIdAtIdle" : "RemoteIdAfterTheTest") + "_up" + std::to_string(upMs) +
               "ms_StartAfter" + std::to_string(afterMs) + "ms";
    }
    friend void PrintTo(const LinkRow& r, std::ostream* os) { *os << r.Name(); }
};

std::vector<LinkRow> LinkRows() {
    std::vector<LinkRow> rows;
    for (const LineKindRow& line : kLineKinds)
        for (int farEnd : kFarEndDelaysMs)
            for (LinkBox box : {LinkBox::AtIdle, LinkBox::AfterTheTest})
                for (int up : kBoxUpMs)
                    for (int after : kNextAfterMs) rows.push_back({line, farEnd, box, up, after});
    return rows;
}

class LinkBoxes : public LinkTest, public ::testing::WithParamInterface<LinkRow> {
protected:
    LinkBoxes() : LinkTest(GetParam().line.kind) {
        const int delay = GetParam().farEndMs;
        answerDelay.delayOf = [delay](const std::string&) { return delay; };
    }
    std::optional<Awaited> nextAwaited;
    std::size_t nextMark = 0;
};

TEST_P(LinkBoxes, TheNextStartGoesInTimeAndEachRequestOnce) {
    const LinkRow& r = GetParam();
    const std::string request = "REM0000004DPSUDO0A";
    Open(25, 4, 10);
    if (HasFatalFailure()) return;
    const std::size_t mark = cable.wireLog(Direction::AtoB).size();
    dialogs.keepBoxesUp(sched, r.upMs);
    dialogs.expectBox(
        kRemoteIdText, MsgAnswer::OK, r.upMs,
        [this, request] {
            // The operator takes the listed remote, clears the counters (the test before reached
            // its 25 blocks) and presses Start again.
            nextMark = cable.wireLog(Direction::AtoB).size();
            nextAwaited = Awaited{"Start again", sched.nowMs(), nextMark, request, LinkTestEngine::kAckResponseMs};
            link.SelectRemote(0);
            link.ClearClicked();
            link.StartClicked();
        },
        r.afterMs);
    if (r.box == LinkBox::AfterTheTest) {
        link.StartClicked();
        ASSERT_TRUE(sched.advanceUntil([&] { return !Requests().empty(); }, 10000));
    }
    link.TypeRemote("7x");
    link.StartClicked();

    ASSERT_TRUE(sched.advanceUntil([&] { return nextAwaited.has_value(); }, 120000)) << "the box never came";
    // The second test runs to its end.
    ASSERT_TRUE(sched.advanceUntil([&] { return link.linkState() == LinkState::Idle; }, 120000));
    sched.advance(10000);
    ExpectSentInTime(cable, *nextAwaited);

    // Each test asks three times for its 25 blocks (30 sent, 30 counted): nothing more, nothing
    // twice.
    const std::map<std::string, int> before = CountLines(cable, mark, nextMark);
    const std::map<std::string, int> after = CountLines(cable, nextMark, cable.wireLog(Direction::AtoB).size());
    EXPECT_EQ(before,
              (r.box == LinkBox::AtIdle ? std::map<std::string, int>{} : std::map<std::string, int>{{request, 3}}));
    EXPECT_EQ(after, (std::map<std::string, int>{{request, 3}}));
    EXPECT_EQ(link.blocksTxed(), 30);
    EXPECT_EQ(link.blocksRxed(), link.blocksTxed());
}

INSTANTIATE_TEST_SUITE_P(BoxUpThenStart, LinkBoxes, ::testing::ValuesIn(LinkRows()),
                         [](const auto& info) { return info.param.Name(); });

}  // namespace
}  // namespace k45::test
