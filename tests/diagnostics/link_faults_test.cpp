// The link test against a far end that puts one fault on one request: the request lost on its
// way, its answer lost, late, with a garbled acknowledgement, repeated whole or in part, a lone
// acknowledgement beside it, answers joined in one read, or the device pulled. What is
// counted in each transmission is what that very request brought, and the test recovers within
// one repeat of a request, or ends.
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <numeric>
#include <optional>
#include <string>
#include <tuple>

#include "diagnostics/link_rig.h"
#include "serial/modem_commands.h"

namespace k45::test {
namespace {

// Matches the request lines to one unit.
std::function<bool(const std::string&)> RequestTo(std::uint32_t unitId) {
    const std::string head = RemoteCommandAndByteLine(unitId, "PSUDO", 0).substr(0, 16);
    return [head](const std::string& line) { return line.rfind(head, 0) == 0; };
}

class LinkFaults : public LinkTest {
protected:
    explicit LinkFaults(LineKind kind = LineKind::Paced) : LinkTest(kind) { SetFilterIds(settings, {77, 78}); }

    // The counts of the test that just ended: per transmission as `want` (a request's repeat
    // is part of its transmission), the counters their sums, the window ready for the next test.
    void ExpectCounts(const std::vector<double>& got, const std::vector<double>& want) {
        EXPECT_EQ(got, want);
        EXPECT_EQ(link.blocksTxed(), 10.0 * static_cast<double>(want.size()));
        EXPECT_EQ(link.blocksRxed(), std::accumulate(want.begin(), want.end(), 0.0));
        EXPECT_EQ(link.linkState(), LinkState::Idle);
        EXPECT_TRUE(link.startAvailable());
        if (primary->GetCommPortOpen()) {
            EXPECT_TRUE(primary->GetDTR());  // back at the command settings
        }
    }
    // The pattern lines the far end sent.
    std::size_t LinesSent() const {
        std::size_t n = 0;
        for (const auto& l : simLines()) n += l.find(kTestPattern) != std::string::npos;
        return n;
    }
    // Turns to the second remote, clears the counters and runs a test of it.
    std::vector<double> RunNextUnit() {
        link.SelectRemote(1);
        link.ClearClicked();
        return RunCounting();
    }
};

// A unit's reply comes after the time-out of its last request, when its test has ended and a
// test of the next unit, which is out of reach, has begun: nothing of it counts for that unit.
TEST_F(LinkFaults, AUnitOutOfReachShowsNoneOfTheLateLinesOfTheUnitBefore) {
    Open(10, 4, 10);
    farEnd.arm({ModemFault::Late, RequestTo(77), 1, 9000});
    ExpectCounts(RunCounting(), {0});
    simView.pause = true;  // unit 78 never answers
    const std::int64_t started = sched.nowMs();
    ExpectCounts(RunNextUnit(), {0});
    EXPECT_EQ(Requests().back().bytes, "REM0000004EPSUDO0A\r");
    EXPECT_EQ(link.display().blocksTxed, "10");
    EXPECT_EQ(link.display().blocksRxed, "0");
    EXPECT_EQ(link.display().linkQuality, "0.000 %");
    // Unit 77's acknowledgement and its ten lines did arrive, while 78's request was open.
    EXPECT_EQ(LinesSent(), 10u);
    bool lateAck = false;
    for (const auto& c : cable.wireLog(Direction::BtoA))
        lateAck = lateAck || (c.writtenAtMs > started && c.bytes.find("R80200FD") != std::string::npos);
    EXPECT_TRUE(lateAck);
}

enum class Then {
    RunOn,     // the test of unit 77 runs on for five transmissions
    NextUnit,  // it ends after two, and a test of unit 78 (two transmissions) follows
    Unplug,    // the primary port's device is pulled as the second request goes
};

struct FaultRow {
    std::string name;
    ModemFault::Kind kind;
    int arg;
    Then then;
    std::vector<double> counted;      // lines counted per transmission of unit 77
    std::size_t repeats;              // requests that went once more
    std::vector<double> nextCounted;  // lines counted per transmission of unit 78
    bool repeatsAtMost = false;       // `repeats` is a bound, not the count
    std::optional<std::size_t> repeatsUnpaced = std::nullopt;  // on a line without wire time, where it differs
};
void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.name; }

// One fault, on unit 77's second request. An acknowledgement that comes as soon after the next
// request as the far end answers is that request's own: the struck one, given up, takes none of
// it. One that comes later may be the struck one's, late: that request counts nothing of it and
// goes once more (counted once), and its repeat's own answer counts. A reply that comes late is
// counted for nobody.
// clang-format off
const FaultRow kRows[] = {
    {"LineLost",          ModemFault::LineLost,  0,    Then::RunOn,    {10, 0, 10, 10, 10}, 0, {}},
    {"ReplyLost",         ModemFault::Silence,   0,    Then::RunOn,    {10, 0, 10, 10, 10}, 0, {}},
    {"LateWithinTimeOut", ModemFault::Late,      500,  Then::RunOn,    {10, 10, 10, 10, 10}, 0, {}},
    {"LateSecondsWithinTimeOut", ModemFault::Late, 3000, Then::RunOn,  {10, 10, 10, 10, 10}, 0, {}},
    // Without wire time the late answer and the third request's own come in one read: as in the
    // row below, no repeat.
    {"LateBeyondTimeOut", ModemFault::Late,      8000, Then::RunOn,    {10, 0, 10, 10, 10}, 1, {}, false, 0},
    // Both acknowledgements come between two ticks: the third request has its own answer
    // before its repeat is due, and goes once only.
    {"LateBeyondTimeOutOwnAckFirst", ModemFault::Late, 7581, Then::RunOn, {10, 0, 10, 10, 10}, 0, {}},
    {"LateAfterGiveUp",   ModemFault::Late,      9000, Then::NextUnit, {10, 0}, 0, {10, 10}},
    {"AckGarbled",        ModemFault::GarbleAck, 0,    Then::RunOn,    {10, 0, 10, 10, 10}, 0, {}},
    {"DeviceLost",        ModemFault::Silence,   0,    Then::Unplug,   {10, 0}, 0, {}},  // no far-end fault
};
// clang-format on

// The rows above, and the answer to unit 77's second request (or a part of it) coming again, a
// lone acknowledgement, or the answers joined in one read: every request still counts its own
// ten lines, and the one in doubt may go once more. The answer is a bare acknowledgement and text
// lines: it has no end pair to repeat and no second record to put an acknowledgement before.
std::vector<FaultRow> Rows() {
    std::vector<FaultRow> rows(std::begin(kRows), std::end(kRows));
    for (const LineFault& f : RepeatFaults(LinkTestEngine::kAckResponseMs)) {
        if (f.kind == ModemFault::EndPairAgain || f.kind == ModemFault::LoneAckInside) continue;
        rows.push_back({CamelCase(f.name), f.kind, f.arg, Then::RunOn, {10, 10, 10, 10, 10}, 1, {}, true});
    }
    return rows;
}

class LinkFaultTable : public LinkFaults, public ::testing::WithParamInterface<std::tuple<LineKindRow, FaultRow>> {
protected:
    LinkFaultTable() : LinkFaults(std::get<0>(GetParam()).kind) {}
};

TEST_P(LinkFaultTable, EachTransmissionCountsOnlyItsOwnReply) {
    const auto& [kind, row] = GetParam();
    const bool unpaced = kind.kind == LineKind::Unpaced;
    // Without wire time a transmission takes an eighth of a second, not one: a test that runs on
    // goes ten, so that what a fault adds seconds later still comes while it runs.
    std::vector<double> counted = row.counted;
    if (row.then == Then::RunOn && unpaced) counted.resize(10, 10);
    Open(row.then == Then::NextUnit ? 20 : 10.0 * static_cast<double>(counted.size()), 4, 10);
    if (row.then == Then::Unplug) {
        // The device goes as the second request reaches the far end: one box for the loss;
        // nothing more is asked of the closed port, and the test ends at once, not at the next
        // request.
        dialogs.expectBox("Lost Com Port 1");
        int requests = 0;
        answerDelay.onLine = [&](const std::string& line) {
            if (!RequestTo(77)(line) || ++requests != 2) return;
            cable.a().unplug();
            EXPECT_EQ(link.linkState(), LinkState::Idle);
            EXPECT_TRUE(link.startAvailable());
        };
        ExpectCounts(RunCounting(), counted);
        answerDelay.onLine = nullptr;
        EXPECT_EQ(requests, 2);
        EXPECT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(Requests().size(), counted.size());
        return;
    }
    farEnd.arm({row.kind, RequestTo(77), 2, row.arg});
    ExpectCounts(RunCounting(), counted);
    EXPECT_TRUE(farEnd.struck());
    const std::size_t repeats = unpaced ? row.repeatsUnpaced.value_or(row.repeats) : row.repeats;
    if (row.repeatsAtMost) {
        EXPECT_GE(Requests().size(), counted.size());
        EXPECT_LE(Requests().size(), counted.size() + repeats);
    } else {
        EXPECT_EQ(Requests().size(), counted.size() + repeats);
    }
    if (row.then == Then::NextUnit) {
        ExpectCounts(RunNextUnit(), row.nextCounted);
        EXPECT_EQ(Requests().back().bytes, "REM0000004EPSUDO0A\r");
    }
}

INSTANTIATE_TEST_SUITE_P(OneFault, LinkFaultTable,
                         ::testing::Combine(::testing::ValuesIn(kLineKinds), ::testing::ValuesIn(Rows())),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace k45::test
