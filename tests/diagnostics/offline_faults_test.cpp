// Offline diagnostics with one fault on one line of the far end (the program's own diagnostics
// simulator): the line lost, its reply lost, late, garbled, repeated whole or in part, a lone
// acknowledgement beside it, replies joined in one read, or the port's device lost, at each step
// of the local, selected-remote and list-scan sequences, and on the opening's reads.
//
// Which reply a reading came from is told by the simulator itself: every "AS" and "NS" it
// answers counts up, and a diagnostics reply carries that count (its three counters); every
// "NS" reply moves the remote IDs of its entries 1..15 on by 15. So a stored reading names the
// far end's line it answers, and that line must be its unit's own command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "base/converters.h"
#include "diagnostics/offline_rig.h"

namespace k45::test {
namespace {

constexpr std::uint32_t kLocalId = 305;
constexpr std::uint32_t kRemoteIds[] = {101, 102, 103};
constexpr int kResponseMs = OfflineDiagDialogue::kResponseMs;
constexpr int kReaderResponseMs = 2000;  // the current-parameter reader's
const std::string kSwitchText = "DIP Switches (or CS0, CS1 and CS2) are set to Channel 8";
// The simulator's constant values.
constexpr int kRssi = 85;
const std::string kLevelText = "-85 dBm";

std::uint32_t UnitOfStation(int k) { return k == 0 ? 0 : kRemoteIds[k - 1]; }

// What the simulator counted, in order: the lines it answered with its count.
std::vector<std::string> CountedLines(const std::vector<std::string>& far, const char* only = nullptr) {
    std::vector<std::string> r;
    for (const std::string& l : far) {
        const std::string w = WordOf(l);
        if (only ? w == only : (w == "AS" || w == "AT" || w == "NS")) r.push_back(l);
    }
    return r;
}

// The far-end line a diagnostics reading answers, or why it answers none.
std::string DiagSource(const DiagnosticsRecord& r, const std::vector<std::string>& far) {
    for (int s = 1; s < 3; ++s)
        if (!(r.sets[static_cast<std::size_t>(s)] == r.sets[0])) return "(value sets differ)";
    const auto& v = r.sets[0].values;
    if (v[0] != 30 || v[1] != 20 || v[3] != 50 || v[7] != kRssi) return "(not a diagnostics block)";
    if (r.goodCount != r.totalCount || r.goodCount != r.dcdCount) return "(counters differ)";
    const auto counted = CountedLines(far);
    const double c = r.goodCount;
    if (c < 1 || c > static_cast<double>(counted.size())) return "(count " + std::to_string(c) + " never sent)";
    return counted[static_cast<std::size_t>(c) - 1];
}

// The far-end line a statistics reading answers, or why it answers none.
std::string StatsSource(const RemoteStatsEntry* e, int count, const std::vector<std::string>& far) {
    if (count != 16) return "(" + std::to_string(count) + " entries)";
    if (e[0].remoteId != static_cast<std::int32_t>(kLocalId)) return "(entry 0 is not the local unit)";
    for (int i = 2; i < count; ++i)
        if (e[i].remoteId != e[1].remoteId + i - 1 || e[i].rssi != kRssi) return "(entries misaligned)";
    if (e[1].rssi != kRssi || (e[1].remoteId - 1) % 15 != 0) return "(entries misaligned)";
    const auto ns = CountedLines(far, "NS");
    const std::size_t n = static_cast<std::size_t>((e[1].remoteId - 1) / 15);
    if (n >= ns.size()) return "(reply never asked for)";
    return ns[n];
}

// A statistics list as shown: 16 entries, the local unit first, the others consecutive.
bool ShownStatsWhole(const std::vector<std::pair<std::string, int>>& list) {
    if (list.size() != 16 || list[0].first != "  305") return false;
    const int first = std::stoi(list[1].first);
    for (std::size_t i = 1; i < list.size(); ++i)
        if (std::stoi(list[i].first) != first + static_cast<int>(i) - 1) return false;
    return true;
}

// How the struck command ends.
enum class Outcome {
    Reading,     // its unit gets its reading, after resends where needed
    GivenUp,     // it is given up: no reading from it
    DeviceLost,  // the port's device goes: nothing from it on
};

struct OffFault {
    std::string name;
    std::optional<ModemFault::Kind> kind;  // none: the host port's device is lost
    int arg = 0;
    Outcome outcome = Outcome::Reading;
    bool ownReplyWhole = false;  // the struck line's own reply still comes whole within its time-out
    friend void PrintTo(const OffFault& f, std::ostream* os) { *os << f.name; }
};

// The faults on one line for a command of this response time. A value reply is its closing
// record alone: it has no end record or data record to garble, no end pair to repeat and no
// second record to put an acknowledgement before.
std::vector<OffFault> Faults(int responseMs, bool valueReply) {
    const auto needsRecords = [](ModemFault::Kind k) {
        return k == ModemFault::GarbleEnd || k == ModemFault::EndPairAgain || k == ModemFault::LoneAckInside;
    };
    std::vector<OffFault> r;
    for (const LineFault& f : LineFaults(responseMs)) {
        const bool whole = f.kind == ModemFault::StrayStatus || (f.kind == ModemFault::Late && f.arg < responseMs);
        if (!(valueReply && needsRecords(f.kind))) r.push_back({f.name, f.kind, f.arg, Outcome::Reading, whole});
    }
    r.push_back({"late after the give-up", ModemFault::Late, 4 * responseMs + responseMs / 2, Outcome::GivenUp});
    if (!valueReply) r.push_back({"a data record garbled", ModemFault::GarbleData, 1, Outcome::Reading});
    // A reply, or a part of it, again; a lone acknowledgement; replies joined in one read: the
    // command still gets its own reading.
    for (const LineFault& f : RepeatFaults(responseMs))
        if (!(valueReply && needsRecords(f.kind))) r.push_back({f.name, f.kind, f.arg, Outcome::Reading, true});
    return r;
}

std::string TestName(std::string s) {
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

// The rig with a record of everything wrong that was ever shown.
class OfflineFaultRig : public OfflineRig {
protected:
    explicit OfflineFaultRig(LineKind kind = LineKind::Paced) : OfflineRig(kind) {
        view.changed = [this] { Watch(); };
    }
    // Every redraw: a diagnostics value comes from a diagnostics reply, a statistics list is one
    // reply's whole list, the level and the switch are their own commands' values.
    void Watch() {
        const OfflineDisplay& d = offline.display();
        if (d.preambleGood != "----") {
            const auto counted = CountedLines(farEnd.lines());
            const long c = std::stol(d.preambleGood);
            if (c < 1 || c > static_cast<long>(counted.size()) || WordOf(counted[static_cast<std::size_t>(c) - 1]) != "AS")
                Wrong("diagnostics shown from count " + d.preambleGood);
        }
        if (!d.statsList.empty() && !(d.statsList.size() == 1 && d.statsList[0].first == "----") &&
            !ShownStatsWhole(d.statsList))
            Wrong("statistics list of " + std::to_string(d.statsList.size()) + " entries, first " +
                  d.statsList[0].first);
        if (d.currentLevel != "---- dBm" && d.currentLevel != kLevelText) Wrong("level " + d.currentLevel);
        if (levelFirstShownAfter < 0 && d.currentLevel == kLevelText) {
            const auto cmds = Commands();
            levelFirstShownAfter = std::count(cmds.begin(), cmds.end(), "RSSI");
        }
        if (!d.switchSetting.empty() && d.switchSetting != kSwitchText) Wrong(d.switchSetting);
    }
    void Wrong(const std::string& what) {
        if (std::find(wrong.begin(), wrong.end(), what) == wrong.end()) wrong.push_back(what);
    }
    // Each stored reading answers its own unit's command; `diag` and `stats`: whether it has one.
    void ExpectStation(int k, bool diag, bool stats) {
        SCOPED_TRACE("station " + std::to_string(k));
        const StationEntry& st = offline.stations()[static_cast<std::size_t>(k)];
        EXPECT_EQ(st.diagValid, diag);
        EXPECT_EQ(st.statsValid, stats);
        const std::uint32_t unit = UnitOfStation(k);
        if (st.diagValid) {
            EXPECT_EQ(st.stationId, k == 0 ? kLocalId : unit);
            EXPECT_EQ(DiagSource(st.diagnostics, farEnd.lines()), LineTo(unit, "AS"));
        }
        if (st.statsValid) {
            EXPECT_EQ(StatsSource(st.stats.data(), st.statsCount, farEnd.lines()), LineTo(unit, "NS"));
        }
    }
    // The station on display shows its own stored results.
    void ExpectShownIsOwn() {
        const OfflineDisplay& d = offline.display();
        const int k = d.optionLocal ? 0 : d.remoteSelected + 1;
        const StationEntry& st = offline.stations()[static_cast<std::size_t>(k)];
        EXPECT_EQ(d.preambleGood, st.diagValid ? WholeText(st.diagnostics.goodCount) : "----") << "station " << k;
        if (st.statsValid) {
            ASSERT_EQ(d.statsList.size(), 16u);
            EXPECT_EQ(d.statsList[1].first, "  " + std::to_string(st.stats[1].remoteId));
        } else {
            EXPECT_TRUE(d.statsList.empty());
        }
    }
    // A single fault costs one line more over the whole sequence at most, whichever line went
    // again (a copy of a reply taken for the next line's answer costs that line); a command
    // given up went `struck` times (its send and three resends), and every other line once.
    void ExpectWithinResends(std::size_t mark, const std::string& struckLine, int struck) {
        const auto cmds = CommandsExceptRssi(mark);
        std::map<std::string, int> sent;
        for (const std::string& c : cmds) ++sent[c];
        int extra = 0;
        for (const auto& [c, n] : sent) {
            if (c == struckLine) {
                EXPECT_LE(n, struck) << c;
            } else if (struck > 2) {
                EXPECT_EQ(n, 1) << c;
            }
            extra += n - 1;
        }
        if (struck > 2) {
            EXPECT_EQ(sent[struckLine], struck) << struckLine;
        } else {
            EXPECT_LE(extra, 1) << "lines sent more than once";
        }
    }
    // Arms the fault on the next far-end line equal to `line`; the device's loss is put on as
    // that line reaches the far end, before an answer at once can come (and the one box it
    // brings expected).
    void Arm(const OffFault& f, const std::string& line) {
        if (f.kind) {
            farEnd.arm({*f.kind, [line](const std::string& l) { return l == line; }, 1, f.arg});
            return;
        }
        lossLine = line;
        answerDelay.onLine = [this](const std::string& l) {
            if (lossLine.empty() || l != lossLine) return;
            lossLine.clear();
            dialogs.expectBox("Lost Com Port 1");
            cable.a().unplug();
        };
    }
    // Runs until `done`; false at the limit.
    bool RunUntil(const std::function<bool()>& done, std::int64_t limitMs) { return sched.advanceUntil(done, limitMs); }
    bool RunSequence(std::int64_t limitMs) {
        return RunUntil(
            [&] {
                return offline.replyState() == OfflineReplyState::Idle &&
                       offline.sequenceMode() == OfflineSequence::None;
            },
            limitMs);
    }

    std::vector<std::string> wrong;
    std::ptrdiff_t levelFirstShownAfter = -1;  // the "RSSI" polls sent when a level was first shown
    std::string lossLine;                      // the device is lost as this line reaches the far end
};

// ---- the sequences: one fault on one command at each step

enum class Target { Local, Selected, List };

struct SeqStep {
    const char* name;
    Target target;
    int station;       // the station the struck command asks
    const char* word;  // "AS" or "NS"
    friend void PrintTo(const SeqStep& s, std::ostream* os) { *os << s.name; }
};
// clang-format off
const SeqStep kSteps[] = {
    {"LocalAS", Target::Local, 0, "AS"},       {"LocalNS", Target::Local, 0, "NS"},
    {"SelectedAS", Target::Selected, 1, "AS"}, {"SelectedNS", Target::Selected, 1, "NS"},
    {"ListLocalAS", Target::List, 0, "AS"},    {"ListLocalNS", Target::List, 0, "NS"},
    {"List101AS", Target::List, 1, "AS"},      {"List101NS", Target::List, 1, "NS"},
    {"List102AS", Target::List, 2, "AS"},      {"List102NS", Target::List, 2, "NS"},
    {"List103AS", Target::List, 3, "AS"},      {"List103NS", Target::List, 3, "NS"},
};
// clang-format on

std::vector<OffFault> SequenceFaults() {
    std::vector<OffFault> r = Faults(kResponseMs, false);
    r.push_back({"the device lost", std::nullopt, 0, Outcome::DeviceLost});
    return r;
}

class OfflineSequenceFaults : public OfflineFaultRig,
                              public ::testing::WithParamInterface<std::tuple<LineKindRow, SeqStep, OffFault>> {
protected:
    OfflineSequenceFaults() : OfflineFaultRig(std::get<0>(GetParam()).kind) {}
};

TEST_P(OfflineSequenceFaults, EveryReadingIsItsOwnUnitsAndTheSequenceEnds) {
    const auto& [kind, step, fault] = GetParam();
    SetFilterIds(settings, {kRemoteIds[0], kRemoteIds[1], kRemoteIds[2]});
    // Remote IDs 1..1023: each statistics reply names its own.
    OpenWith(OfflineSim(kLocalId, 1, 1023));
    std::vector<int> asked;  // the stations of the sequence, in order
    switch (step.target) {
    case Target::Local: asked = {0}; break;
    case Target::Selected:
        offline.SetLocal(false);
        offline.SelectRemote(0);
        asked = {1};
        break;
    case Target::List:
        offline.SetLocal(false);
        offline.SetRemoteList(true);
        offline.SelectRemote(1);
        asked = {0, 1, 2, 3};
        break;
    }
    const std::size_t mark = fromHost().size();
    Arm(fault, LineTo(UnitOfStation(step.station), step.word));
    offline.GetDiagsStats();
    ASSERT_TRUE(RunSequence(120000));
    // Late replies still coming find the dialogue idle.
    sched.advance(10000);

    EXPECT_EQ(wrong, std::vector<std::string>{});
    const bool struckAs = std::string(step.word) == "AS";
    bool lost = false;
    for (int k : asked) {
        bool diag = !lost, stats = !lost;
        if (k == step.station) {
            if (fault.outcome == Outcome::GivenUp) {
                diag = !struckAs;
                stats = false;
            } else if (fault.outcome == Outcome::DeviceLost) {
                diag = !struckAs;
                stats = false;
                lost = true;
            }
        }
        ExpectStation(k, diag, stats);
        // A scan asks every unit (until the device is gone).
        if (!lost || k == step.station) {
            const auto cmds = CommandsExceptRssi(mark);
            EXPECT_NE(std::find(cmds.begin(), cmds.end(), LineTo(UnitOfStation(k), "AS")), cmds.end()) << k;
        }
    }
    ExpectWithinResends(mark, LineTo(UnitOfStation(step.station), step.word),
                        fault.outcome == Outcome::GivenUp ? kMaxResends + 1 : 2);
    if (fault.kind) {
        EXPECT_TRUE(farEnd.struck());
    }
    ExpectShownIsOwn();
    if (step.target == Target::List) {
        EXPECT_EQ(offline.display().remoteSelected, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(AtEachStep, OfflineSequenceFaults,
                         ::testing::Combine(::testing::ValuesIn(kLineKinds), ::testing::ValuesIn(kSteps),
                                            ::testing::ValuesIn(SequenceFaults())),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name +
                                    "_" + TestName(std::get<2>(info.param).name);
                         });

// ---- the opening: the current-parameter reader's dump, the switch query, the RSSI poll

struct OpeningStep {
    const char* name;
    const char* line;  // the struck line
    int responseMs;    // of the dialogue that sends it
    friend void PrintTo(const OpeningStep& s, std::ostream* os) { *os << s.name; }
};
const OpeningStep kOpeningSteps[] = {
    {"ReaderDump", "DE", kReaderResponseMs},
    {"SwitchQuery", "CSWITCH", kResponseMs},
    {"RssiPoll", "RSSI", kResponseMs},
};

std::vector<std::tuple<LineKindRow, OpeningStep, OffFault>> OpeningRows() {
    std::vector<std::tuple<LineKindRow, OpeningStep, OffFault>> rows;
    for (const LineKindRow& k : kLineKinds)
        for (const OpeningStep& s : kOpeningSteps)
            for (const OffFault& f : Faults(s.responseMs, std::string(s.line) != "DE")) rows.emplace_back(k, s, f);
    return rows;
}

class OfflineOpeningFaults : public OfflineFaultRig,
                             public ::testing::WithParamInterface<std::tuple<LineKindRow, OpeningStep, OffFault>> {
protected:
    OfflineOpeningFaults() : OfflineFaultRig(std::get<0>(GetParam()).kind) {}
};

TEST_P(OfflineOpeningFaults, TheSwitchAndTheLevelAreTheirOwnCommandsValues) {
    const auto& [kind, step, fault] = GetParam();
    const bool dump = std::string(step.line) == "DE";
    const bool readerFails = dump && fault.outcome == Outcome::GivenUp;
    if (readerFails) dialogs.expectBox("Unit not responding to Read!");
    Arm(fault, step.line);
    Load(OfflineSim(kLocalId));
    ASSERT_TRUE(RunUntil([&] { return !reader.loaded(); }, 60000));
    // The opening ends and the poll goes on after the fault.
    ASSERT_TRUE(RunUntil([&] { return farEnd.struck() && offline.display().currentLevel == kLevelText; }, 60000));
    sched.advance(10000);

    EXPECT_EQ(wrong, std::vector<std::string>{});
    const OfflineDisplay& d = offline.display();
    EXPECT_EQ(d.localId, readerFails ? "0" : "305");
    const bool switchGivenUp = std::string(step.line) == "CSWITCH" && fault.outcome == Outcome::GivenUp;
    EXPECT_EQ(d.switchSetting, readerFails || switchGivenUp ? "" : kSwitchText);
    EXPECT_EQ(d.currentLevel, kLevelText);
    // The poll is never resent: the struck (first) poll whose own reply still comes whole shows
    // its level; a lone or repeated record taken for that reply would leave it to the next poll.
    if (std::string(step.line) == "RSSI" && fault.ownReplyWhole) {
        EXPECT_EQ(levelFirstShownAfter, 1);
    }
    // The opening's reads went once but for the fault: a read given up went its send and three
    // resends, any other fault cost one line more at most (the poll goes on regardless).
    std::map<std::string, int> sent;
    for (const std::string& c : Commands())
        if (c != "RSSI") ++sent[c];
    const bool readGivenUp = fault.outcome == Outcome::GivenUp && std::string(step.line) != "RSSI";
    int extra = 0;
    for (const auto& [c, n] : sent) {
        if (readGivenUp && c == step.line) {
            EXPECT_EQ(n, kMaxResends + 1) << c;
        } else {
            extra += n - 1;
        }
    }
    EXPECT_EQ(sent["?"], 1);
    EXPECT_LE(extra, readGivenUp ? 0 : 1) << "lines sent more than once";
}

INSTANTIATE_TEST_SUITE_P(OnEachRead, OfflineOpeningFaults, ::testing::ValuesIn(OpeningRows()), [](const auto& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name + "_" +
           TestName(std::get<2>(info.param).name);
});

// ---- the faults as the operator met them

class OfflineFaults : public OfflineFaultRig {};

// Selected remote A answers its "NS" only after it was given up; B, asked next, shows its own
// statistics, not A's.
TEST_F(OfflineFaults, ALateReplyOfOneRemoteIsNotTheNextRemotes) {
    SetFilterIds(settings, {kRemoteIds[0], kRemoteIds[1]});
    OpenWith(OfflineSim(kLocalId, 1, 1023));
    offline.SetLocal(false);
    offline.SelectRemote(0);
    farEnd.arm({ModemFault::Late, [](const std::string& l) { return l == LineTo(kRemoteIds[0], "NS"); }, 1,
                4 * kResponseMs + kResponseMs / 2});
    offline.GetDiagsStats();
    ASSERT_TRUE(RunSequence(30000));
    offline.SelectRemote(1);
    offline.GetDiagsStats();
    ASSERT_TRUE(RunSequence(30000));
    sched.advance(10000);
    EXPECT_EQ(wrong, std::vector<std::string>{});
    ExpectStation(1, true, false);
    ExpectStation(2, true, true);
    ExpectShownIsOwn();
}

// A list scan whose second unit answers its "AS" after the time-out: every station keeps its
// own values.
TEST_F(OfflineFaults, ALateReplyInAListScanShiftsNoStation) {
    SetFilterIds(settings, {kRemoteIds[0], kRemoteIds[1], kRemoteIds[2]});
    OpenWith(OfflineSim(kLocalId, 1, 1023));
    offline.SetLocal(false);
    offline.SetRemoteList(true);
    farEnd.arm({ModemFault::Late, [](const std::string& l) { return l == LineTo(kRemoteIds[0], "AS"); }, 1, 1300});
    offline.GetDiagsStats();
    ASSERT_TRUE(RunSequence(60000));
    sched.advance(10000);
    EXPECT_EQ(wrong, std::vector<std::string>{});
    for (int k = 0; k < 4; ++k) ExpectStation(k, true, true);
}

// A press made as soon as a command was given up waits, as the level poll does, until the late
// reply to that command has come and the line has then been quiet a response time; its own
// unit's reply is then its reading.
TEST_F(OfflineFaults, ACommandAfterOneGivenUpWaitsForAQuietLine) {
    OpenWith(OfflineSim(kLocalId, 1, 1023));
    farEnd.arm(
        {ModemFault::Late, [](const std::string& l) { return l == "NR"; }, 1, 4 * kResponseMs + kResponseMs / 2});
    const std::size_t mark = fromHost().size();
    offline.ClearStats();
    ASSERT_TRUE(sched.advanceUntil([&] { return offline.replyState() == OfflineReplyState::Idle; }, 10000));
    const std::int64_t gaveUp = sched.nowMs();
    offline.GetDiagsStats();
    ASSERT_TRUE(RunSequence(30000));
    sched.advance(5000);

    const auto& hostLog = cable.wireLog(Direction::AtoB);
    const auto as = std::find_if(hostLog.begin(), hostLog.end(), [](const WireChunk& c) { return c.bytes == "AS\r"; });
    ASSERT_NE(as, hostLog.end());
    for (auto c = hostLog.begin(); c != as; ++c) EXPECT_LE(c->writtenAtMs, gaveUp) << c->bytes;
    std::int64_t lastReplyMs = -1;  // the end of the last record the far end sent before "AS"
    for (const WireChunk& c : cable.wireLog(Direction::BtoA))
        if (c.writtenAtMs < as->writtenAtMs) lastReplyMs = c.endUs / 1000;
    EXPECT_GT(lastReplyMs, gaveUp) << "the late reply came after the give-up";
    EXPECT_GE(as->writtenAtMs - lastReplyMs, kResponseMs);
    EXPECT_LE(as->writtenAtMs - lastReplyMs, kResponseMs + 100) << "and no longer: the late reply ends the wait";

    EXPECT_EQ(wrong, std::vector<std::string>{});
    ExpectStation(0, true, true);
    EXPECT_EQ(CommandsExceptRssi(mark), (std::vector<std::string>{"NR", "NR", "NR", "NR", "AS", "NS"}));
}

// The reader's "DE" answered late and resent: the second dump is no switch setting.
TEST_F(OfflineFaults, TheReadersSecondDumpIsNoSwitchSetting) {
    farEnd.arm({ModemFault::Late, [](const std::string& l) { return l == "DE"; }, 1, kReaderResponseMs + 700});
    Load(OfflineSim(kLocalId));
    ASSERT_TRUE(RunUntil([&] { return !reader.loaded(); }, 30000));
    sched.advance(8000);
    EXPECT_EQ(wrong, std::vector<std::string>{});
    EXPECT_EQ(offline.display().switchSetting, kSwitchText);
}

// A statistics reply that lost its first record gives no entries; its resend gives all 16.
TEST_F(OfflineFaults, AStatisticsReplyThatLostARecordGivesNoEntries) {
    OpenWith(OfflineSim(kLocalId, 1, 1023));
    farEnd.arm({ModemFault::GarbleData, [](const std::string& l) { return l == "NS"; }, 1, 0});
    offline.GetDiagsStats();
    ASSERT_TRUE(RunSequence(30000));
    EXPECT_EQ(wrong, std::vector<std::string>{});
    ExpectStation(0, true, true);
    const auto cmds = CommandsExceptRssi();
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "NS"), 2);
}

// The port's device lost while a command is open: the command ends at once, not at its
// time-out; a scan ends with it, its selection restored, and keeps what came before the loss;
// an open end test tells the operator that the unit did not answer and the window closes.
struct LossRow {
    const char* name;
    std::string line;  // the command open when the device goes (its answer never comes)
    void (OfflineDiagDialogue::*press)();
};
void PrintTo(const LossRow& row, std::ostream* os) { *os << row.name; }
const LossRow kLossRows[] = {
    {"ListScan", LineTo(kRemoteIds[0], "AS"), &OfflineDiagDialogue::GetDiagsStats},
    {"ClearStats", LineTo(kRemoteIds[1], "NR"), &OfflineDiagDialogue::ClearStats},
    {"EndTest", "T0", &OfflineDiagDialogue::EndTest},
};

class OfflineLoss : public OfflineFaultRig, public ::testing::WithParamInterface<std::tuple<LineKindRow, LossRow>> {
protected:
    OfflineLoss() : OfflineFaultRig(std::get<0>(GetParam()).kind) {}
};

TEST_P(OfflineLoss, ALostPortEndsTheOpenCommandAtOnce) {
    const LossRow& row = std::get<1>(GetParam());
    const bool endTest = row.line == "T0";
    SetFilterIds(settings, {kRemoteIds[0], kRemoteIds[1]});
    OpenWith(OfflineSim(kLocalId, 1, 1023));
    offline.SetLocal(false);
    offline.SetRemoteList(true);
    offline.SelectRemote(1);
    farEnd.arm({ModemFault::Silence, [&](const std::string& l) { return l == row.line; }, 1, 0});
    (offline.*row.press)();
    const auto& far = farEnd.lines();
    ASSERT_TRUE(sched.advanceUntil([&] { return std::find(far.begin(), far.end(), row.line) != far.end(); }, 10000));
    sched.advance(200);
    ASSERT_NE(offline.replyState(), OfflineReplyState::Idle);
    dialogs.expectBox("Lost Com Port 1");
    if (endTest) dialogs.expectBox("Unit Not Responding to End Test!");
    cable.a().unplug();
    EXPECT_EQ(offline.replyState(), OfflineReplyState::Idle);
    EXPECT_EQ(offline.sequenceMode(), OfflineSequence::None);
    EXPECT_EQ(view.closes, endTest ? 1 : 0);
    EXPECT_EQ(offline.display().remoteSelected, 1);
    EXPECT_EQ(offline.display().progress, 0);
    if (row.press == &OfflineDiagDialogue::GetDiagsStats) {
        ExpectStation(0, true, true);
        ExpectStation(1, false, false);
        ExpectStation(2, false, false);
    }
    sched.advance(10000);
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(OnEachKind, OfflineLoss,
                         ::testing::Combine(::testing::ValuesIn(kLineKinds), ::testing::ValuesIn(kLossRows)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A scan's next step waits for a quiet line after unit 101's "AS" was given up: Stop, or the
// port's device lost, ends the scan at once, with nothing more sent and the selection restored.
class OfflineWaitingStep : public OfflineFaultRig, public ::testing::WithParamInterface<std::tuple<LineKindRow, bool>> {
protected:
    OfflineWaitingStep() : OfflineFaultRig(std::get<0>(GetParam()).kind) {}
};

TEST_P(OfflineWaitingStep, AScanWhoseNextStepWaitsEndsAtOnce) {
    const bool deviceLost = std::get<1>(GetParam());
    SetFilterIds(settings, {kRemoteIds[0], kRemoteIds[1]});
    OpenWith(OfflineSim(kLocalId, 1, 1023));
    offline.SetLocal(false);
    offline.SetRemoteList(true);
    offline.SelectRemote(1);
    const std::string struck = LineTo(kRemoteIds[0], "AS");
    farEnd.arm(
        {ModemFault::Late, [&](const std::string& l) { return l == struck; }, 1, 4 * kResponseMs + kResponseMs / 2});
    offline.GetDiagsStats();
    ASSERT_TRUE(sched.advanceUntil([&] { return offline.replyState() == OfflineReplyState::Idle; }, 30000));
    ASSERT_TRUE(offline.requestsWaiting());
    ASSERT_NE(offline.sequenceMode(), OfflineSequence::None);
    const std::size_t mark = fromHost().size();
    if (deviceLost) {
        dialogs.expectBox("Lost Com Port 1");
        cable.a().unplug();
    } else {
        offline.Stop();
    }
    EXPECT_EQ(offline.sequenceMode(), OfflineSequence::None);
    EXPECT_FALSE(offline.requestsWaiting());
    EXPECT_EQ(offline.display().remoteSelected, 1);
    EXPECT_EQ(offline.display().progress, 0);
    sched.advance(10000);
    EXPECT_EQ(CommandsExceptRssi(mark), std::vector<std::string>{});
    EXPECT_EQ(wrong, std::vector<std::string>{});
    ExpectStation(0, true, true);
    ExpectStation(1, false, false);
    ExpectStation(2, false, false);
    ExpectShownIsOwn();
}

INSTANTIATE_TEST_SUITE_P(StopOrLoss, OfflineWaitingStep,
                         ::testing::Combine(::testing::ValuesIn(kLineKinds), ::testing::Bool()), [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    (std::get<1>(info.param) ? "DeviceLost" : "Stop");
                         });

// A closing record that carries no value, arriving while the poll waits, is no RSSI level.
TEST_F(OfflineFaults, AStrayClosingRecordIsNoRssiLevel) {
    Open(kLocalId);
    ASSERT_TRUE(sched.advanceUntil([&] { return offline.display().currentLevel == kLevelText; }, 5000));
    simView.pause = true;  // the simulator drops what it is asked
    ASSERT_TRUE(sched.advanceUntil([&] { return offline.replyState() == OfflineReplyState::AwaitingRssi; }, 5000));
    cable.inject(Direction::BtoA, "R80200FD\r\n");
    sched.advance(300);
    EXPECT_EQ(offline.display().currentLevel, kLevelText);
    EXPECT_EQ(wrong, std::vector<std::string>{});
    // The poll goes on once the unit answers again.
    simView.pause = false;
    sched.advance(5000);
    EXPECT_EQ(offline.display().currentLevel, kLevelText);
}

}  // namespace
}  // namespace k45::test
