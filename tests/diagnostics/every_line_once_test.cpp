// Offline diagnostics and the link test with no fault, on a cable that takes its wire time and on
// one that takes none (a pseudo-terminal), against the diagnostics simulator answering at once or
// a few milliseconds after a line came: every reading is its own unit's, and every line the host
// wrote went exactly once.
//
// The simulator takes longer over the opening's version and memory dump than over the rest, as
// a modem reading its memory does (or a host busy loading its windows reads those answers late):
// the quick answers after them are their lines' own all the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "diagnostics/link_rig.h"
#include "diagnostics/offline_rig.h"

namespace k45::test {
namespace {

constexpr std::uint32_t kLocalId = 305;
constexpr std::uint32_t kRemoteIds[] = {101, 102, 103};
constexpr int kOpeningAnswerMs = 48;

// When the simulator answers a line: the opening's reads after kOpeningAnswerMs, the rest after
// `delayMs`.
std::function<int(const std::string&)> AnswerTimes(int delayMs) {
    return [delayMs](const std::string& line) { return line == "?" || line == "DE" ? kOpeningAnswerMs : delayMs; };
}

std::string RowName(const LineKindRow& kind, const char* job, int delayMs) {
    return std::string(kind.name) + "_" + job + "_answersAfter" + std::to_string(delayMs) + "ms";
}

// ---- offline diagnostics

enum class Target { Local, Selected, List };
struct TargetRow {
    const char* name;
    Target target;
    std::vector<int> stations;  // asked, in order (0: the local unit)
    friend void PrintTo(const TargetRow& r, std::ostream* os) { *os << r.name; }
};
const TargetRow kTargets[] = {
    {"Local", Target::Local, {0}},
    {"Selected", Target::Selected, {2}},
    {"List", Target::List, {0, 1, 2, 3}},
};

using OfflineRow = std::tuple<LineKindRow, TargetRow, int>;

class OfflineNoFault : public OfflineRig, public ::testing::WithParamInterface<OfflineRow> {
protected:
    OfflineNoFault() : OfflineRig(std::get<0>(GetParam()).kind) {
        // Every level shown: a poll whose reply was not taken shows none.
        view.changed = [this] {
            if (offline.display().currentLevel == lastLevel) return;
            lastLevel = offline.display().currentLevel;
            ++levelsShown;
        };
    }
    static std::uint32_t UnitOf(int station) { return station == 0 ? 0 : kRemoteIds[station - 1]; }
    // The replies the simulator counted before and with this one (it counts every "AS" and
    // "NS" it answers, and a diagnostics reply carries the count): 0 for a line never answered.
    std::size_t CountOf(const std::string& line) const {
        std::size_t n = 0;
        for (const std::string& l : farEnd.lines()) {
            n += WordOf(l) == "AS" || WordOf(l) == "NS" ? 1 : 0;
            if (l == line) return n;
        }
        return 0;
    }
    // The "NS" replies before this one (each moves the remote IDs it lists on by 15).
    std::size_t StatsRepliesBefore(const std::string& line) const {
        std::size_t n = 0;
        for (const std::string& l : farEnd.lines()) {
            if (l == line) return n;
            n += WordOf(l) == "NS" ? 1 : 0;
        }
        return n;
    }

    std::string lastLevel = "---- dBm";
    int levelsShown = 0;
};

TEST_P(OfflineNoFault, EveryReadingIsItsOwnUnitsAndEveryLineGoesOnce) {
    const auto& [kind, row, delayMs] = GetParam();
    answerDelay.delayOf = AnswerTimes(delayMs);
    SetFilterIds(settings, {kRemoteIds[0], kRemoteIds[1], kRemoteIds[2]});
    SimSettings sim = OfflineSim(kLocalId, 1, 1023);
    sim.starts[simRssi] = 20;  // each level differs from the one before
    sim.ends[simRssi] = 250;
    OpenWith(sim);
    switch (row.target) {
    case Target::Local: break;
    case Target::Selected:
        offline.SetLocal(false);
        offline.SelectRemote(1);
        break;
    case Target::List:
        offline.SetLocal(false);
        offline.SetRemoteList(true);
        offline.SelectRemote(1);
        break;
    }
    offline.GetDiagsStats();
    ASSERT_TRUE(RunIdle(60000));
    // Nothing more goes but the level polls: no resend, no step again.
    sched.advance(5000);
    ASSERT_TRUE(RunIdle());

    std::vector<std::string> want = {"?", "DE", "CSWITCH"};
    for (int k : row.stations) {
        want.push_back(LineTo(UnitOf(k), "AS"));
        want.push_back(LineTo(UnitOf(k), "NS"));
    }
    EXPECT_EQ(CommandsExceptRssi(), want);
    const auto cmds = Commands();
    const auto polls = std::count(cmds.begin(), cmds.end(), "RSSI");
    EXPECT_GE(polls, 5);
    EXPECT_EQ(levelsShown, polls) << "every poll shows its own level";

    for (int k : row.stations) {
        SCOPED_TRACE("station " + std::to_string(k));
        const StationEntry& st = offline.stations()[static_cast<std::size_t>(k)];
        const std::string as = LineTo(UnitOf(k), "AS"), ns = LineTo(UnitOf(k), "NS");
        ASSERT_TRUE(st.diagValid);
        ASSERT_TRUE(st.statsValid);
        EXPECT_EQ(st.stationId, k == 0 ? kLocalId : UnitOf(k));
        EXPECT_EQ(st.diagnostics.goodCount, static_cast<double>(CountOf(as)));
        ASSERT_EQ(st.statsCount, 16);
        EXPECT_EQ(st.stats[0].remoteId, static_cast<std::int32_t>(kLocalId));
        EXPECT_EQ(st.stats[1].remoteId, static_cast<std::int32_t>(1 + 15 * StatsRepliesBefore(ns)));
    }
    // The unit on display (a scan's selection restored) shows its own reading.
    const int shown = row.target == Target::Local ? 0 : 2;
    EXPECT_EQ(offline.display().preambleGood, std::to_string(CountOf(LineTo(UnitOf(shown), "AS"))));
}

INSTANTIATE_TEST_SUITE_P(BothLines, OfflineNoFault,
                         ::testing::Combine(::testing::ValuesIn(kLineKinds), ::testing::ValuesIn(kTargets),
                                            ::testing::ValuesIn(kAnswerDelaysMs)),
                         [](const auto& info) {
                             return RowName(std::get<0>(info.param), std::get<1>(info.param).name,
                                            std::get<2>(info.param));
                         });

// ---- the link test

class LinkNoFault : public LinkTest, public ::testing::WithParamInterface<std::tuple<LineKindRow, int>> {
protected:
    LinkNoFault() : LinkTest(std::get<0>(GetParam()).kind) {}
};

TEST_P(LinkNoFault, EachRequestGoesOnceAndCountsItsOwnTenLines) {
    answerDelay.delayOf = AnswerTimes(std::get<1>(GetParam()));
    Open(25, 4, 10);
    EXPECT_EQ(RunCounting(), (std::vector<double>{10, 10, 10}));
    sched.advance(10000);
    const std::string request = "REM0000004DPSUDO0A";
    EXPECT_EQ(SplitLines(fromHost()), (std::vector<std::string>{"?", "DE", request, request, request}));
    EXPECT_EQ(link.blocksTxed(), 30);
    EXPECT_EQ(link.blocksRxed(), 30);
    EXPECT_EQ(link.display().linkQuality, "100.000 %");
}

INSTANTIATE_TEST_SUITE_P(BothLines, LinkNoFault,
                         ::testing::Combine(::testing::ValuesIn(kLineKinds), ::testing::ValuesIn(kAnswerDelaysMs)),
                         [](const auto& info) {
                             return RowName(std::get<0>(info.param), "LinkTest", std::get<1>(info.param));
                         });

}  // namespace
}  // namespace k45::test
