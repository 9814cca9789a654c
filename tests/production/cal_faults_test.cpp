// Power Cal and RSSI Cal against a modem that leaves one reply late, lost or garbled. In every
// manner of modem, with one fault at each step where a window asks the modem something, the
// calibration goes on after at most one resend, stores only the modem's answers to its own
// requests, keys nothing after an unkey and says nothing the modem did not confirm. The checks
// read the wire: what the host wrote, what the modem received and what it answered.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "production/cal_views.h"
#include "production/panel_rig.h"
#include "production/power_cal.h"
#include "production/rssi_cal.h"
#include "programming/radio_off.h"
#include "radio/tune_math.h"
#include "support/line_kind.h"
#include "support/reply_placing.h"

namespace k45::test {
namespace {

struct TimedBox {
    std::int64_t atMs;
    std::string text;
};

// Every box with the moment it was shown; each is answered No (the save questions: nothing is
// written, the points stay in the window).
struct TimedDialogs : ScriptedDialogs {
    explicit TimedDialogs(VirtualScheduler& s) : sched(s) { answerAllBoxes(MsgAnswer::No); }
    MsgAnswer messageBox(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon) override {
        shown.push_back({sched.nowMs(), text});
        return ScriptedDialogs::messageBox(text, title, buttons, icon);
    }
    VirtualScheduler& sched;
    std::vector<TimedBox> shown;
};

struct Reading {
    std::int64_t atMs;
    int value;
};

struct TimedPowerView : RecordingPowerView {
    explicit TimedPowerView(VirtualScheduler& s) : sched(s) {}
    void SetPowerReading(const std::string& d, const std::string& h) override {
        RecordingPowerView::SetPowerReading(d, h);
        shown.push_back({sched.nowMs(), std::stoi(d)});
    }
    VirtualScheduler& sched;
    std::vector<Reading> shown;
};

struct TimedRssiView : RecordingRssiView {
    explicit TimedRssiView(VirtualScheduler& s) : sched(s) {}
    void SetRssiReading(const std::string& d, const std::string& h) override {
        RecordingRssiView::SetRssiReading(d, h);
        shown.push_back({sched.nowMs(), std::stoi(d)});
    }
    VirtualScheduler& sched;
    std::vector<Reading> shown;
};

// The i-th "AT" the modem answers brings the value 20 + 3i, as forward power (Power Cal) and as
// RSSI (RSSI Cal): a reading names the request it answers, and a reading kept from an earlier
// request is told from its neighbours even after the rise of the monotonic rule.
constexpr int kFirstValue = 20;
constexpr int kValueStep = 3;
constexpr int kSampleValues = 77;

SimulatedModem::DiagBlock SampleBlock(int value) {
    SimulatedModem::DiagBlock b{};
    b[2] = 1;
    b[6] = 100;             // temperature
    b[7] = value;           // current RSSI
    b[2 * 10 + 8] = value;  // the High set's forward power
    return b;
}

// A reply on the wire, up to its closing record: when its first record was written, when its
// last write was off the wire.
struct WireReply {
    std::int64_t writtenMs = 0;
    std::int64_t leftMs = 0;
    std::int64_t closedMs = -1;  // its closing record was off the wire
    bool intact = false;         // and passes its check
};

// A line the modem received and the reply it wrote for it.
struct LineReply {
    std::string line;
    std::int64_t receivedMs = 0;
    bool answered = false;                  // the modem wrote a reply
    bool intact = false;                    // its closing record passes its check
    std::optional<std::int64_t> arrivedMs;  // its closing record was off the wire then
};

class CalFaultRig : public PanelRig {
protected:
    CalFaultRig() {
        ctx.state.dialogs = &boxes;
        host.onClose = [this] {
            if (power.loaded()) power.Unload();
            if (rssi.loaded()) rssi.Unload();
        };
        for (int i = 0; i < kSampleValues; ++i) modem.samples.push_back(SampleBlock(kFirstValue + kValueStep * i));
        modem.diagBlock = SampleBlock(1);  // no request's value: more requests than samples
    }

    void OnLine(LineKind kind) { ReopenOnLine(*port, cable, modem, kind); }

    // ---- faults, armed at a moment the modem has taken every line written so far

    void Arm(const ModemFault& f) { armed_.add(f); }

    // ---- the operator

    void OpenPowerCal() {
        power.Load();
        power.Activate();
        ASSERT_TRUE(sched.advanceUntil(
            [&] {
                return power.parametersTaken() && power.dialogState() == CalibrationState::Idle && !Sent("T1").empty();
            },
            30000));
        LearnRecords(power.tuneRecord());
    }

    // Every record a window sends is its point's, keyed or not, at one power value or another.
    void LearnRecords(TuneRecord t) {
        for (int p = 0; p < 256; ++p) {
            t.powerValue = static_cast<std::int16_t>(p);
            t.txSelected = kTrue;
            t.synthFrequency = t.txFrequency;
            keyedLines_.insert(TuneLine(t));
            t.txSelected = kFalse;
            t.synthFrequency = t.rxFrequency;
            receiveLines_.insert(TuneLine(t));
        }
    }

    // Five points: OK keys, PgUp trims, OK captures; each as soon as the window is idle again.
    // atPoint(p) runs at the start of point p (-1: before the window opens).
    void RunPowerCal(const std::function<void(int)>& atPoint) {
        atPoint(-1);
        OpenPowerCal();
        if (HasFatalFailure()) return;
        auto idle = [&] { return power.dialogState() == CalibrationState::Idle; };
        for (int p = 0; p < PowerCalDialogue::kPoints; ++p) {
            SCOPED_TRACE("point " + std::to_string(p));
            atPoint(p);
            keyingMs_.push_back(sched.nowMs());
            power.OK();
            ASSERT_TRUE(power.transmitSelected());
            ASSERT_TRUE(sched.advanceUntil(idle, 10000));
            keyingMs_.push_back(sched.nowMs());
            power.KeyDown({KeyCode::PageUp});
            ASSERT_TRUE(sched.advanceUntil(idle, 10000));
            captures_.push_back({powerView.shown.size(), power.pointIndex()});
            power.OK();
            ASSERT_EQ(power.dialogState(), CalibrationState::MeasuringPoint);
            ASSERT_TRUE(
                sched.advanceUntil([&] { return power.pointIndex() == p + 1 && (idle() || !power.loaded()); }, 15000));
        }
        // The last point's receive record, acknowledged, brings the save question.
        ASSERT_TRUE(sched.advanceUntil([&] { return !power.loaded(); }, 10000));
    }

    // Six levels: OK as soon as the window is idle with no readings being taken. atLevel(l) runs
    // just before the OK of level l (-1: before the window opens).
    void RunRssiCal(const std::function<void(int)>& atLevel) {
        atLevel(-1);
        rssiLoadMs_ = sched.nowMs();
        rssi.Load();
        rssi.Activate();
        ASSERT_TRUE(sched.advanceUntil(
            [&] {
                return rssi.parametersTaken() && rssi.dialogState() == CalibrationState::Idle && !Sent("T1").empty();
            },
            30000));
        LearnRecords(rssi.tuneRecord());
        for (int l = 0; l < RssiCalDialogue::kLevels; ++l) {
            SCOPED_TRACE("level " + std::to_string(l));
            ASSERT_TRUE(sched.advanceUntil(
                [&] { return rssi.dialogState() == CalibrationState::Idle && rssi.sampleCount() == 4; }, 10000));
            atLevel(l);
            oks_.push_back(rssiView.shown.size());
            rssi.OK();
            ASSERT_TRUE(sched.advanceUntil([&] { return rssi.levelIndex() == l + 1 || !rssi.loaded(); }, 30000));
        }
        // The two save questions, then the window closes.
        ASSERT_FALSE(rssi.loaded());
    }

    // ---- the wire

    // Every line the modem received with its reply. The modem answers in order and closes each
    // reply with one type-8 record at address 0: the n-th reply on the wire is the n-th answered
    // line's, but for what a fault that repeats added.
    std::vector<LineReply> Replies() const {
        const std::optional<Strike> strike = armed_.struck();
        const std::optional<HeldRead> held = OneReadHold(strike, modem.taken, cable.wireLog(Direction::BtoA));
        std::vector<WireReply> replies;
        WireReply open;
        int records = 0;
        for (const WireChunk& c : cable.wireLog(Direction::BtoA)) {
            std::istringstream lines(c.bytes);
            for (std::string rec; std::getline(lines, rec, '\n');) {
                if (rec.size() < 2 || rec[0] != 'R' || (rec[1] == '8' && !ClosesReply(rec))) continue;
                if (records++ == 0) open.writtenMs = c.writtenAtMs;
                if (!ClosesReply(rec)) continue;
                const std::int64_t arrived = held ? held->arrival(c, c.endUs / 1000) : c.endUs / 1000;
                open.closedMs = c.endUs < 0 ? -1 : arrived;
                open.leftMs = (c.endUs + 999) / 1000;
                open.intact = IntactRecord(rec).has_value();
                replies.push_back(open);
                open = WireReply{};
                records = 0;
            }
        }
        const std::vector<ReceivedLine>& took = modem.taken;
        std::vector<ReplyTimes> times;
        for (const WireReply& w : replies) times.push_back({w.writtenMs, w.leftMs});
        const std::vector<int> owner = PlaceReplies(times, took, strike);
        EXPECT_EQ(std::count(owner.begin(), owner.end(), kUnplaced), 0) << "replies the rig cannot place";
        // The rest of a reply a lone acknowledgement split comes last and closes it: its close is
        // the line's, even where the lone acknowledgement closed an end pair and the tune and
        // panel tables take that as the close. Only the closing record counts here, and the
        // modem's own close, the later one, is the stricter reading of when the unkey was heard.
        std::vector<std::optional<WireReply>> of(took.size());
        for (std::size_t j = 0; j < replies.size(); ++j)
            if (owner[j] >= 0) of[static_cast<std::size_t>(owner[j])] = replies[j];
        std::vector<LineReply> r;
        for (std::size_t i = 0; i < took.size(); ++i) {
            if (!took[i].reached) continue;
            LineReply lr;
            lr.line = took[i].text;
            lr.receivedMs = took[i].atMs;
            if (of[i]) {
                lr.answered = true;
                lr.intact = of[i]->intact;
                if (of[i]->closedMs >= 0) lr.arrivedMs = of[i]->closedMs;
            }
            r.push_back(lr);
        }
        return r;
    }

    // The wire as a time line, for a failure's message: host lines, the modem's records.
    std::string WireLog() const {
        std::vector<std::pair<std::int64_t, std::string>> events;
        for (const HostWrite& w : hostWrites()) {
            const std::string l = Line(w.bytes);
            events.push_back({w.atMs, "host  " + (Keyed(l) ? "T1 keyed" : l.rfind("T1", 0) == 0 ? "T1 receive" : l)});
        }
        for (const WireChunk& c : cable.wireLog(Direction::BtoA)) {
            std::string b = c.bytes;
            for (char& ch : b)
                if (ch == '\r' || ch == '\n') ch = ' ';
            events.push_back({c.endUs / 1000, "modem " + b.substr(0, 60)});
        }
        for (const TimedBox& b : boxes.shown) events.push_back({b.atMs, "box   " + b.text});
        std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string r;
        for (const auto& [t, e] : events) r += std::to_string(t) + "  " + e + "\n";
        return r;
    }

    bool Keyed(const std::string& line) const { return keyedLines_.count(line) > 0; }
    bool Unkeys(const std::string& line) const { return line == "T0" || (line.rfind("T1", 0) == 0 && !Keyed(line)); }

    // ---- the checks

    // "Turned off" is said only when the last radio line the modem received before the message
    // unkeyed it and its own reply came back whole before the message.
    void ExpectOffOnlyWhenConfirmed() const {
        const std::vector<LineReply> replies = Replies();
        for (const TimedBox& b : boxes.shown) {
            if (b.text != kTxOffText && b.text != kPointNotTakenText && b.text != kTxOffLaterText) continue;
            const LineReply* last = nullptr;
            for (const LineReply& r : replies)
                if (r.receivedMs <= b.atMs && (r.line.rfind("T1", 0) == 0 || r.line == "T0")) last = &r;
            ASSERT_NE(last, nullptr) << b.text;
            EXPECT_TRUE(Unkeys(last->line)) << "at " << b.atMs << " ms: " << b.text;
            EXPECT_TRUE(last->answered && last->intact && last->arrivedMs && *last->arrivedMs <= b.atMs)
                << "at " << b.atMs << " ms: " << b.text << "; the unkey received at " << last->receivedMs
                << " ms was not answered before";
        }
    }

    // A keyed record goes out after an unkey only when the operator keyed the radio since.
    void ExpectNoKeyingAfterAnUnkey() const {
        std::optional<std::int64_t> unkeyAt;
        for (const HostWrite& w : hostWrites()) {
            const std::string line = Line(w.bytes);
            if (line.rfind("T1", 0) == 0) {
                ASSERT_TRUE(Keyed(line) || receiveLines_.count(line) > 0) << line;
            }
            if (Unkeys(line)) {
                unkeyAt = w.atMs;
            } else if (Keyed(line) && unkeyAt) {
                const bool operatorKeyed = std::any_of(keyingMs_.begin(), keyingMs_.end(),
                                                       [&](std::int64_t a) { return a >= *unkeyAt && a <= w.atMs; });
                EXPECT_TRUE(operatorKeyed)
                    << "keyed record at " << w.atMs << " ms after the unkey at " << *unkeyAt << " ms";
            }
        }
    }

    // Every reading shown is the modem's answer to a request of its own: an "AT" the modem
    // received after the last `since` line written before the reading ("AR": the capture of the
    // point; "AT": the request the poll waits for).
    void ExpectReadingsAnswerTheirOwnRequest(const std::vector<Reading>& shown, const std::string& since) const {
        std::vector<std::int64_t> answered;
        for (const LineReply& r : Replies())
            if (r.line == "AT" && r.answered) answered.push_back(r.receivedMs);
        ASSERT_LT(answered.size(), static_cast<std::size_t>(kSampleValues));
        for (const Reading& s : shown) {
            const int i = (s.value - kFirstValue) / kValueStep;
            ASSERT_TRUE(s.value >= kFirstValue && (s.value - kFirstValue) % kValueStep == 0 &&
                        static_cast<std::size_t>(i) < answered.size())
                << "reading " << s.value << " at " << s.atMs << " ms answers no request";
            std::int64_t boundary = -1;
            for (const HostWrite& w : hostWrites())
                if (w.atMs < s.atMs && Line(w.bytes) == since) boundary = w.atMs;
            EXPECT_GE(answered[static_cast<std::size_t>(i)], boundary)
                << "reading " << s.value << " shown at " << s.atMs << " ms answers the \"AT\" received at "
                << answered[static_cast<std::size_t>(i)] << " ms, before the \"" << since << "\" of " << boundary
                << " ms";
        }
    }

    // A point the modem answered is never reported as unanswered: with one fault and a resend to
    // spare, nothing is given up.
    void ExpectNothingReportedUnanswered() const {
        for (const TimedBox& b : boxes.shown)
            EXPECT_EQ(b.text.find("Modem not responding"), std::string::npos) << "at " << b.atMs << " ms: " << b.text;
    }

    // Power Cal resends a line at once: the same line twice in a row.
    int Resends() const {
        int n = 0;
        std::string previous;
        for (const HostWrite& w : hostWrites()) {
            n += w.bytes == previous ? 1 : 0;
            previous = w.bytes;
        }
        return n;
    }

    // RSSI Cal repeats a step after its fourth time-out: a line after seconds of silence.
    int Repeats() const {
        int n = 0;
        std::optional<std::int64_t> previous;
        for (const HostWrite& w : hostWrites()) {
            if (previous && w.atMs - *previous >= 3 * RssiSampleDialogue::kResponseMs) ++n;
            previous = w.atMs;
        }
        return n;
    }

    // The lines the host wrote but RSSI Cal's polls, each of which goes on a tick of its timer (one
    // a tick).
    std::size_t LinesBeyondPolls() const {
        std::size_t n = 0;
        std::map<std::int64_t, int> perTick;
        for (const HostWrite& w : hostWrites()) {
            if (rssiLoadMs_ >= 0 && Line(w.bytes) == "AT" && w.atMs > rssiLoadMs_ &&
                (w.atMs - rssiLoadMs_) % RssiSampleDialogue::kPollMs == 0)
                ++perTick[w.atMs];
            else ++n;
        }
        for (const auto& [atMs, polls] : perTick) EXPECT_EQ(polls, 1) << "polls at " << atMs;
        return n;
    }

    bool Asked(const std::string& question) const {
        return std::any_of(boxes.shown.begin(), boxes.shown.end(),
                           [&](const TimedBox& b) { return b.text == question; });
    }

    void ExpectPowerCalWent() const {
        ExpectOffOnlyWhenConfirmed();
        ExpectNoKeyingAfterAnUnkey();
        ExpectReadingsAnswerTheirOwnRequest(powerView.shown, "AR");
        ExpectNothingReportedUnanswered();
        EXPECT_LE(Resends(), 1);
        EXPECT_TRUE(Asked("Do you want to Save Power Table?"));
        // Each point is the reading shown last by the last capture of that point.
        const auto& stored = power.powerPoints().adReading;
        for (int k = 0; k < PowerCalDialogue::kPoints; ++k) {
            std::optional<std::size_t> from, to;
            for (std::size_t c = 0; c < captures_.size(); ++c)
                if (captures_[c].point == k) {
                    from = captures_[c].shown;
                    to = c + 1 < captures_.size() ? captures_[c + 1].shown : powerView.shown.size();
                }
            ASSERT_TRUE(from && *to > *from) << "point " << k << " has no reading of its own";
            EXPECT_EQ(stored[static_cast<std::size_t>(k)], powerView.shown[*to - 1].value) << "point " << k;
        }
        EXPECT_TRUE(Unkeys(LastRadioCommand()));
    }

    void ExpectRssiCalWent() const {
        ExpectOffOnlyWhenConfirmed();
        ExpectNoKeyingAfterAnUnkey();
        ExpectReadingsAnswerTheirOwnRequest(rssiView.shown, "AT");
        ExpectNothingReportedUnanswered();
        EXPECT_LE(Repeats(), 1);
        EXPECT_TRUE(Asked("Do you want to Save RSSI Table?"));
        // Each level is the average of the four readings after its OK.
        ASSERT_EQ(oks_.size(), static_cast<std::size_t>(RssiCalDialogue::kLevels));
        for (std::size_t l = 0; l < oks_.size(); ++l) {
            ASSERT_GE(rssiView.shown.size(), oks_[l] + 4);
            std::array<std::int16_t, 4> four{};
            for (std::size_t i = 0; i < 4; ++i) four[i] = static_cast<std::int16_t>(rssiView.shown[oks_[l] + i].value);
            EXPECT_EQ(rssi.rssiPoints().adReading[l], AverageOfFour(four)) << "level " << l;
        }
    }

    // The value the modem answered to the first "AT" it takes from now on.
    int NextSampleValue() const {
        int answered = 0;
        for (const LineReply& r : Replies()) answered += r.line == "AT" && r.answered ? 1 : 0;
        return kFirstValue + kValueStep * answered;
    }

    struct Capture {
        std::size_t shown;  // readings shown before it
        int point;
    };
    TimedDialogs boxes{sched};
    TimedPowerView powerView{sched};
    TimedRssiView rssiView{sched};
    PowerCalDialogue power{Links(), powerView};
    RssiCalDialogue rssi{Links(), rssiView};
    std::set<std::string> keyedLines_, receiveLines_;
    std::vector<std::int64_t> keyingMs_;  // the operator keyed the radio (OK, or PgUp while keyed)
    std::vector<Capture> captures_;
    std::vector<std::size_t> oks_;  // readings shown before each level's OK
    std::int64_t rssiLoadMs_ = -1;  // RSSI Cal loaded: its poll ticks from then
    ArmedFaults armed_{modem};
};

// ---- one fault at each step, in every manner of modem

enum class Window { PowerCal, RssiCal };

// A step where the window asks the modem something: the occurrence of the modem's step it is,
// counted from the start of a point (-1: from before the window opens).
struct CalStep {
    const char* name;
    ModemStep step;
    int point;
    int after;
    bool data;         // the reply carries data records
    bool beforeTxOff;  // a record the next Tx-off record (an unkey of another text) follows within a second
};
// clang-format off
const CalStep kPowerSteps[] = {
    {"receive record at set-up",       ModemStep::Tune,   -1, 0, false, true},
    {"keyed record",                   ModemStep::Tune,    1, 0, false, true},
    {"trimmed keyed record",           ModemStep::Tune,    1, 1, false, true},
    {"AR",                             ModemStep::Clear,   1, 0, false, false},
    {"Tx-off record",                  ModemStep::Tune,    1, 2, false, false},
    {"AT",                             ModemStep::Sample,  1, 0, true,  false},
    {"receive record after the point", ModemStep::Tune,    1, 3, false, true},
    {"unkey after the last point",     ModemStep::Tune,    4, 3, false, false},
};
const CalStep kRssiSteps[] = {
    {"receive record at set-up",       ModemStep::Tune,   -1, 0, false, false},
    {"AT first reading",               ModemStep::Sample,  1, 0, true,  false},
    {"AT second reading",              ModemStep::Sample,  1, 1, true,  false},
};
const char* const kMannerNames[] = {"Responder", "Terse", "Lenient"};
// clang-format on

struct FaultRow {
    Window window;
    int manner;  // in kModemManners
    LineFault fault;
    CalStep step;
    LineKind line;
    std::string name;
    friend void PrintTo(const FaultRow& r, std::ostream* os) { *os << r.name; }
};

std::vector<FaultRow> Rows() {
    std::vector<FaultRow> rows;
    for (const Window w : {Window::PowerCal, Window::RssiCal}) {
        const bool isPower = w == Window::PowerCal;
        const int responseMs = isPower ? PowerCalDialogue::kResponseMs : RssiSampleDialogue::kResponseMs;
        std::vector<CalStep> steps;
        if (isPower) steps.assign(std::begin(kPowerSteps), std::end(kPowerSteps));
        else steps.assign(std::begin(kRssiSteps), std::end(kRssiSteps));
        for (int m = 0; m < 3; ++m)
            for (const CalStep& s : steps) {
                std::vector<LineFault> faults = LineFaults(responseMs);
                if (s.data) faults.push_back({"data record garbled", ModemFault::GarbleData, 0});
                // Every step's line is answered, so every repeat strikes it; but a bare
                // acknowledgement has no end pair to send again and no inside.
                for (const LineFault& f : RepeatFaults(responseMs))
                    if (CanStrike(f.kind, AnswerOf(kModemManners[m], s.step))) faults.push_back(f);
                for (const LineFault& f : faults)
                    for (const LineKindRow& line : kLineKinds)
                        rows.push_back({w, m, f, s, line.kind,
                                        std::string(isPower ? "Power_" : "Rssi_") + kMannerNames[m] + "_" +
                                            CamelCase(s.name) + "_" + CamelCase(f.name) +
                                            (line.kind == LineKind::Unpaced ? "_NoWireTime" : "")});
            }
    }
    return rows;
}

class CalFaults : public CalFaultRig, public ::testing::WithParamInterface<FaultRow> {
protected:
    CalFaults() { OnLine(GetParam().line); }

    // The calibration with the row's fault (none: without it).
    void Play(bool withFault) {
        const FaultRow& row = GetParam();
        modem.answerAs(kModemManners[row.manner]);
        const ModemFault fault{row.fault.kind, row.step.step, row.fault.arg, 1, row.step.after};
        auto arm = [&](int point) {
            if (withFault && point == row.step.point) Arm(fault);
        };
        if (row.window == Window::PowerCal) RunPowerCal(arm);
        else RunRssiCal(arm);
    }

    // The lines of the same calibration without the fault, on a rig of its own (once for the rows
    // that differ only in their fault).
    static std::size_t LinesWithoutTheFault() {
        const FaultRow& row = GetParam();
        const std::string key = std::to_string(static_cast<int>(row.window)) + "/" + kMannerNames[row.manner] + "/" +
                                row.step.name + "/" + std::to_string(static_cast<int>(row.line));
        static std::map<std::string, std::size_t> known;
        const auto found = known.find(key);
        if (found != known.end()) return found->second;
        struct Fresh : CalFaults {
            void TestBody() override {}
        } fresh;
        fresh.Play(false);
        return known[key] = fresh.LinesBeyondPolls();
    }
};

// On either kind of line the calibration goes on after one fault, keeps only what the modem
// answered, and the fault costs at most one line more than the calibration without it.
TEST_P(CalFaults, TheCalibrationGoesOnAndKeepsOnlyWhatTheModemAnswered) {
    const FaultRow& row = GetParam();
    const std::size_t without = LinesWithoutTheFault();
    Play(true);
    if (!HasFatalFailure()) {
        if (row.window == Window::PowerCal) ExpectPowerCalWent();
        else ExpectRssiCalWent();
        EXPECT_LE(LinesBeyondPolls(), without + 1) << "the fault cost more than one line";
    }
    EXPECT_EQ(modem.unmetFaults(), 0) << "the fault met no line";
    if (HasFailure()) std::cout << WireLog();
}

INSTANTIATE_TEST_SUITE_P(Rows, CalFaults, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<FaultRow>& i) { return i.param.name; });

// ---- single faults that once misled these windows

class CalFaultsByManner : public CalFaultRig, public ::testing::WithParamInterface<std::tuple<int, LineKindRow>> {
protected:
    void SetUp() override {
        OnLine(std::get<1>(GetParam()).kind);
        modem.answerAs(kModemManners[std::get<0>(GetParam())]);
    }
};

// A keyed record unanswered through its resends is given up and the radio sent its receive
// record. The acknowledgement of the keyed record's last copy comes late, while the receive
// record waits for its own, which never comes: the radio was not heard to turn off.
TEST_P(CalFaultsByManner, PowerCalTakesNoLateAcknowledgementOfAGivenUpKeyedRecordForTheUnkeys) {
    OpenPowerCal();
    ASSERT_FALSE(HasFatalFailure());
    Arm({ModemFault::Silence, ModemStep::Tune, 0, 3, 0});
    Arm({ModemFault::Late, ModemStep::Tune, 1000, 1, 3});
    Arm({ModemFault::Silence, ModemStep::Tune, 0, -1, 4});
    keyingMs_.push_back(sched.nowMs());
    power.OK();
    ASSERT_TRUE(sched.advanceUntil([&] { return !boxes.shown.empty(); }, 20000));
    // The scenario: the keyed record went four times, and the acknowledgement of the last copy
    // came after the receive record had gone.
    const std::vector<HostWrite> writes = hostWrites();
    EXPECT_EQ(std::count_if(writes.begin(), writes.end(), [&](const HostWrite& w) { return Keyed(Line(w.bytes)); }), 4);
    const std::vector<LineReply> replies = Replies();
    const auto late =
        std::find_if(replies.begin(), replies.end(), [&](const LineReply& r) { return Keyed(r.line) && r.answered; });
    ASSERT_NE(late, replies.end());
    const auto unkey = std::find_if(writes.begin(), writes.end(), [&](const HostWrite& w) {
        return w.atMs > late->receivedMs && Unkeys(Line(w.bytes));
    });
    ASSERT_NE(unkey, writes.end());
    ASSERT_TRUE(late->arrivedMs);
    EXPECT_GT(*late->arrivedMs, unkey->atMs);

    ExpectOffOnlyWhenConfirmed();
    ExpectNoKeyingAfterAnUnkey();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, kMayTransmitText);
    EXPECT_TRUE(power.keyed());
    EXPECT_TRUE(port->modemLine().radio().unkeyOwed);
}

// A poll's reply more than four time-outs late, after the request was given up and asked again:
// the level's readings are the answers to the requests they were taken for, not the late one.
TEST_P(CalFaultsByManner, RssiCalTakesNoLateSampleForTheNextRequest) {
    int lateValue = 0;
    RunRssiCal([&](int level) {
        if (level != 1) return;
        lateValue = NextSampleValue();
        Arm({ModemFault::Late, ModemStep::Sample, 4 * RssiSampleDialogue::kResponseMs + 300, 1, 0});
    });
    ASSERT_FALSE(HasFatalFailure());
    ExpectRssiCalWent();
    EXPECT_EQ(std::count_if(rssiView.shown.begin(), rssiView.shown.end(),
                            [&](const Reading& r) { return r.value == lateValue; }),
              0);
}

// A case's name, and on the line without wire time a word more.
template <class Case>
std::string OnLineName(const std::string& name, const ::testing::TestParamInfo<std::tuple<Case, LineKindRow>>& i) {
    return name + (std::get<1>(i.param).kind == LineKind::Unpaced ? "NoWireTime" : "");
}

INSTANTIATE_TEST_SUITE_P(Manners, CalFaultsByManner,
                         ::testing::Combine(::testing::Values(0, 1, 2), ::testing::ValuesIn(kLineKinds)),
                         [](const ::testing::TestParamInfo<std::tuple<int, LineKindRow>>& i) {
                             return OnLineName(kMannerNames[std::get<0>(i.param)], i);
                         });

// One reply lost or garbled costs one resend, not one for every exchange after it: the modem
// missed the first copy of a receive record and answered the resend; an acknowledgement came
// with a bad checksum; a sample's end record and acknowledgement came garbled.
struct ShiftCase {
    const char* name;
    int manner;
    std::vector<ModemFault> faults;  // armed at the start of point 1
    friend void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }
};

class PowerCalShift : public CalFaultRig, public ::testing::WithParamInterface<std::tuple<ShiftCase, LineKindRow>> {
protected:
    PowerCalShift() { OnLine(std::get<1>(GetParam()).kind); }
};

TEST_P(PowerCalShift, OneLostOrGarbledReplyCostsOneResend) {
    const ShiftCase& c = std::get<0>(GetParam());
    modem.answerAs(kModemManners[c.manner]);
    RunPowerCal([&](int point) {
        if (point == 1)
            for (const ModemFault& f : c.faults) Arm(f);
    });
    ASSERT_FALSE(HasFatalFailure());
    ExpectPowerCalWent();
    // After the resend every line goes once.
    const std::vector<HostWrite> writes = hostWrites();
    const auto resent = std::adjacent_find(writes.begin(), writes.end(),
                                           [](const HostWrite& a, const HostWrite& b) { return a.bytes == b.bytes; });
    ASSERT_NE(resent, writes.end());
    for (auto w = resent + 1; w + 1 != writes.end(); ++w)
        EXPECT_NE(w->bytes, (w + 1)->bytes) << "at " << (w + 1)->atMs << " ms: " << Line(w->bytes) << " again";
}

// clang-format off
const ShiftCase kShiftCases[] = {
    {"ReceiveRecordsFirstCopyLost", 0, {{ModemFault::LineLost, ModemStep::Tune, 0, 1, 3}}},
    {"BareAcknowledgementGarbled", 1, {{ModemFault::GarbleAck, ModemStep::Tune, 0, 1, 0}}},
    {"SamplesEndAndAcknowledgementGarbled", 0,
     {{ModemFault::GarbleEnd, ModemStep::Sample, 0, 1, 0}, {ModemFault::GarbleAck, ModemStep::Sample, 0, 1, 0}}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Cases, PowerCalShift,
                         ::testing::Combine(::testing::ValuesIn(kShiftCases), ::testing::ValuesIn(kLineKinds)),
                         [](const ::testing::TestParamInfo<std::tuple<ShiftCase, LineKindRow>>& i) {
                             return OnLineName(std::get<0>(i.param).name, i);
                         });

}  // namespace
}  // namespace k45::test
