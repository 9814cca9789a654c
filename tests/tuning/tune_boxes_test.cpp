// Tune Radio's questions stay up while time runs, as a real modal box does: its loop lets the
// polls, the replies and the timers go on, and the handler that asked goes on with the answer
// afterwards. Whatever the answer, however long the box stayed up and whichever window was in
// front meanwhile, the operator's next key is taken at once: its line goes within a response
// time of the key, and every line of the run goes once.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/line_kind.h"
#include "tuning/tune_run.h"

namespace k45::test {
namespace {

constexpr int kResponseMs = TuneDialogue::kResponseMs;

enum class Key { OK, Next, Prev, PgUp, Close };

const char* KeyName(Key k) {
    switch (k) {
    case Key::OK: return "OK";
    case Key::Next: return "Next";
    case Key::Prev: return "Prev";
    case Key::PgUp: return "PgUp";
    case Key::Close: return "Close";
    }
    return "?";
}

// A key and the lines it sends, as LineToken names them.
struct KeyPress {
    Key key;
    std::vector<std::string> lines;
};

// The dialogue's boxes on their way to the scripted ones: the rig hears when one is shown and
// when it was answered.
class WatchedBoxes : public Dialogs {
public:
    explicit WatchedBoxes(Dialogs& inner) : inner_(inner) {}
    std::function<void()> shown, answered;
    MsgAnswer messageBox(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon) override {
        if (shown) shown();
        const MsgAnswer a = inner_.messageBox(text, title, buttons, icon);
        if (answered) answered();
        return a;
    }
    std::optional<std::string> openFile(const FileDialogRequest& r) override { return inner_.openFile(r); }
    std::optional<std::string> saveFile(const FileDialogRequest& r) override { return inner_.saveFile(r); }
    int runModal(const std::string& name, const std::function<int()>& exec) override {
        return inner_.runModal(name, exec);
    }

private:
    Dialogs& inner_;
};

// The Tune Radio rig with its boxes watched, and a log of what the operator did and the lines
// each action sends. At the end every line the host wrote since the mark is matched against the
// log: a poll on a tick of the diagnostics timer (one a tick), else the next line of the action
// it follows, in order, the first of them within a response time of the action.
class TuneBoxRig : public TuneRun {
protected:
    TuneBoxRig() {
        st().dialogs = &boxes_;
        boxes_.shown = [this] {
            if (inFront_) view.active = false;
        };
        boxes_.answered = [this] {
            if (answerLines_.empty()) {
                Log("a box nobody scripted", {});
                return;
            }
            const auto [name, lines] = answerLines_.front();
            answerLines_.pop_front();
            Log(name, lines);
        };
    }
    ~TuneBoxRig() override {
        if (dlg.loaded()) dlg.Unload();
        st().dialogs = &dialogs;
    }

    void OnLine(const LineCase& line, const ModemManner& manner) {
        port->CloseCommPort();
        cable.setLineKind(line.kind.kind);
        port->ForceCommPortOpen(TxMode::Programming, {.baudRate = 9600});
        modem.answerAs(manner);
        modem.replyDelayMs = line.delayMs;
        paced_ = line.kind.kind == LineKind::Paced;
    }

    // The window loaded with these tests ticked, Mod Balance transmitting 5 s.
    void OpenWith(const std::vector<TuneTest>& ticked) {
        view.sel.ticked.fill(false);
        for (TuneTest t : ticked) view.sel.ticked[static_cast<std::size_t>(TestNumber(t))] = true;
        Open();
        loadMs_ = sched.nowMs();
        view.sel.txTime = 5;
    }
    // The first step of `test`, placed as `place` has it; nothing open.
    void StageAt(TuneTest test, const std::function<void(TuneWork&)>& place = {}) {
        StageTest(dlg, st().testDefaults, range, test);
        if (place) dlg.Stage(place);
        dlg.ShowTuneStep();
        Settle();
    }
    // From here on every line counts.
    void Begin() { mark_ = hostWrites().size(); }

    void Operate(const KeyPress& k) {
        Log(KeyName(k.key), k.lines);
        switch (k.key) {
        case Key::OK: dlg.OK(); break;
        case Key::Next: dlg.Next(); break;
        case Key::Prev: dlg.Previous(); break;
        case Key::PgUp: EXPECT_TRUE(dlg.KeyDown({.code = KeyCode::PageUp})); break;
        case Key::Close: dlg.Close(); break;
        }
    }
    // The keys one after the other, gapMs apart, each an event of its own.
    std::function<void()> Keys(std::vector<KeyPress> keys, std::int64_t gapMs) {
        return [this, keys, gapMs] {
            for (std::size_t i = 0; i < keys.size(); ++i) {
                const bool last = i + 1 == keys.size();
                auto press = [this, k = keys[i], last] {
                    Operate(k);
                    keysDone_ = keysDone_ || last;
                };
                if (i == 0) press();
                else sched.callAt(sched.nowMs() + static_cast<std::int64_t>(i) * gapMs, press);
            }
        };
    }
    // The next box, answered after upMs with time running; `lines`: what the answer sends (none
    // from behind another window); then the operator's `next`, afterMs later, first back in Tune
    // Radio if another window was in front.
    void Answer(const char* text, MsgAnswer answer, std::int64_t upMs, std::vector<std::string> lines,
                std::function<void()> next = {}, std::int64_t afterMs = 0) {
        answerLines_.push_back(
            {std::string("answer ") + (answer == MsgAnswer::Yes ? "Yes" : "No") + " to \"" + text + "\"",
             inFront_ ? std::vector<std::string>{} : std::move(lines)});
        std::function<void()> then;
        if (next)
            then = [this, next] {
                if (inFront_) {
                    view.active = true;
                    dlg.Activate();
                }
                next();
            };
        dialogs.expectBox(text, answer, upMs, then, afterMs);
    }
    // Runs until the last key was pressed, then long enough for a resend or a late line to show.
    void RunOut() {
        ASSERT_TRUE(sched.advanceUntil([&] { return keysDone_; }, 60000)) << "the keys were never pressed";
        sched.advance(3 * kResponseMs);
    }

    // ---- the check

    struct Act {
        std::string name;
        std::int64_t atMs;
        std::size_t writesBefore;
        std::vector<std::string> lines;
    };
    void Log(const std::string& name, std::vector<std::string> lines) {
        acts_.push_back({name, sched.nowMs(), hostWrites().size(), std::move(lines)});
    }

    static std::string Text(const HostWrite& w) { return w.bytes.substr(0, w.bytes.find('\r')); }
    // A poll of the diagnostics timer: "AS", or "AT" but a power point's sample ("AR", its receive
    // record, the sample), on a tick of the timer from the window's load.
    bool IsPoll(const std::vector<HostWrite>& all, std::size_t i) const {
        const std::string l = Text(all[i]);
        if (l != "AS" && l != "AT") return false;
        if (all[i].atMs <= loadMs_ || (all[i].atMs - loadMs_) % TuneDialogue::kDiagnosticsMs != 0) return false;
        if (l == "AS") return true;
        std::size_t k = i;
        while (k > 0 && Text(all[k - 1]).rfind("T1", 0) == 0) --k;
        return k == i || k == 0 || Text(all[k - 1]) != "AR";
    }
    // A response time, and the line's own time on a paced wire at 9600 baud.
    std::int64_t BoundMs(const std::string& bytes) const {
        const auto wire = static_cast<std::int64_t>(bytes.size()) * 10 * 1000;
        return kResponseMs + (paced_ ? (wire + 9599) / 9600 : 0);
    }
    std::string Wire() const {
        std::ostringstream o;
        const std::vector<HostWrite> all = hostWrites();
        std::size_t a = 0;
        for (std::size_t i = mark_; i <= all.size(); ++i) {
            for (; a < acts_.size() && acts_[a].writesBefore <= i; ++a) {
                o << "  " << acts_[a].atMs << " -- " << acts_[a].name << ":";
                for (const std::string& l : acts_[a].lines) o << " " << l;
                o << "\n";
            }
            if (i < all.size())
                o << "  " << all[i].atMs << " " << LineToken(Text(all[i])) << (IsPoll(all, i) ? " (poll)" : "") << "\n";
        }
        return o.str();
    }
    void CheckLines() {
        struct Line {
            std::size_t index;
            std::string token;
            std::int64_t bound;
            std::int64_t atMs;
        };
        const std::vector<HostWrite> all = hostWrites();
        std::vector<Line> lines;
        std::map<std::int64_t, int> perTick;
        for (std::size_t i = mark_; i < all.size(); ++i) {
            if (IsPoll(all, i)) ++perTick[all[i].atMs];
            else lines.push_back({i, LineToken(Text(all[i])), BoundMs(all[i].bytes), all[i].atMs});
        }
        for (const auto& [atMs, n] : perTick) EXPECT_EQ(n, 1) << "polls at " << atMs << " ms\n" << Wire();
        const auto tuneRecord = [](const std::vector<std::string>& l) {
            return !l.empty() && l[0].rfind("T1", 0) == 0;
        };
        std::size_t at = 0;
        for (std::size_t a = 0; a < acts_.size(); ++a) {
            const Act& act = acts_[a];
            if (act.lines.empty()) continue;
            // A tune record asked while an exchange is open waits, and the next tune record asked
            // before it went takes its place: one record goes, as the window stands then, and
            // within a response time of the first.
            if (tuneRecord(act.lines)) {
                std::optional<std::size_t> next;
                for (std::size_t b = a + 1; b < acts_.size() && !next; ++b)
                    if (tuneRecord(acts_[b].lines)) next = b;
                if (next && at < lines.size() && lines[at].index >= acts_[*next].writesBefore) {
                    EXPECT_LE(lines[at].atMs - act.atMs, lines[at].bound)
                        << act.name << " at " << act.atMs << " ms: the record that took its place went at "
                        << lines[at].atMs << " ms\n"
                        << Wire();
                    continue;
                }
            }
            ASSERT_LT(at, lines.size()) << act.name << ": " << act.lines.front() << " never went\n" << Wire();
            EXPECT_GE(lines[at].index, act.writesBefore) << act.name << ": a line went before it\n" << Wire();
            EXPECT_LE(lines[at].atMs - act.atMs, lines[at].bound)
                << act.name << " at " << act.atMs << " ms: its " << lines[at].token << " went at " << lines[at].atMs
                << " ms\n"
                << Wire();
            for (const std::string& token : act.lines) {
                ASSERT_LT(at, lines.size()) << act.name << ": " << token << " never went\n" << Wire();
                ASSERT_EQ(lines[at].token, token) << act.name << ", at " << lines[at].atMs << " ms\n" << Wire();
                ++at;
            }
        }
        EXPECT_EQ(at, lines.size()) << "lines no action asked for\n" << Wire();
    }

    bool inFront_ = false;  // another window is in front while a box is up

private:
    WatchedBoxes boxes_{dialogs};
    std::deque<std::pair<std::string, std::vector<std::string>>> answerLines_;
    std::vector<Act> acts_;
    std::int64_t loadMs_ = 0;
    std::size_t mark_ = 0;
    bool paced_ = true;
    bool keysDone_ = false;
};

// One Mod Balance transmission of 5 s and its end: the keyed record, "BALANCE" half a second
// later, the receive record at the Tx time-out (whose acknowledgement brings the question).
const KeyPress kModBalanceOk{Key::OK, {"T1 keyed", "BALANCE05", "T1"}};

// ---- the issue: "No" at each Mod Balance point, then OK on the Deviation step

using IssueRow = std::tuple<int, int, ModemManner, LineCase>;

class TuneModBalanceBoxes : public TuneBoxRig, public ::testing::WithParamInterface<IssueRow> {};

// Mod Balance and Deviation ticked, Tx time 5 s. At each of the points 1, 0 and 2 OK transmits,
// the Tx time-out unkeys the radio and the re-adjust question comes up: "No" each time, with the
// box up a while. OK on the Deviation step soon or late after the last "No" keys the radio
// within a response time, with one keyed record; PgUp then sends the next at once.
TEST_P(TuneModBalanceBoxes, OkOnTheDeviationStepKeysTheRadioAtOnce) {
    const auto& [upMs, okAfterMs, manner, line] = GetParam();
    OnLine(line, manner);
    dialogs.keepBoxesUp(sched, upMs);
    OpenWith({TuneTest::ModBalance, TuneTest::Deviation});
    StageAt(TuneTest::ModBalance);
    Begin();
    const auto okAgain = [this] { Operate(kModBalanceOk); };
    Answer(kReAdjustQuestion, MsgAnswer::No, upMs, {}, okAgain, okAfterMs);
    Answer(kReAdjustQuestion, MsgAnswer::No, upMs, {}, okAgain, okAfterMs);
    // The last "No": the test is done, the Deviation step's receive record.
    Answer(kReAdjustQuestion, MsgAnswer::No, upMs, {"T1"},
           Keys({{Key::OK, {"T1 keyed"}}, {Key::PgUp, {"T1 keyed"}}}, 600), okAfterMs);
    Operate(kModBalanceOk);
    RunOut();
    StepIs(TuneStep::DeviationKeyed, TuneTest::Deviation, 1);
    EXPECT_EQ(modem.balanceCommands, (std::vector<int>{5, 5, 5}));
    CheckLines();
}

std::string IssueRowName(const ::testing::TestParamInfo<IssueRow>& info) {
    const auto& [upMs, okAfterMs, manner, line] = info.param;
    return std::string("BoxUp") + std::to_string(upMs) + "ms_OkAfter" + std::to_string(okAfterMs) + "ms_" +
           MannerName(manner) + "_" + line.Name();
}

INSTANTIATE_TEST_SUITE_P(BoxesUpAndOkLater, TuneModBalanceBoxes,
                         ::testing::Combine(::testing::Values(0, 150, 600, 1500), ::testing::Values(0, 300, 1200, 3000),
                                            ::testing::Values(kTerseModem, kK45Responder),
                                            ::testing::ValuesIn(kLineCases)),
                         IssueRowName);

// ---- every box or Finish that a reply or a timer brings, then the operator's next key

class TuneBoxSweep;

struct BoxAnswer {
    const char* box;
    MsgAnswer answer;
    std::vector<std::string> lines;  // what the answer sends
};

// A place in the procedure where a reply or a timer brings a box or finishes a test.
struct BoxPlace {
    const char* name;
    std::vector<TuneTest> ticked;
    bool production;
    void (*stage)(TuneBoxSweep&);             // the window where the operator takes `action`, nothing open
    KeyPress action;                          // what brings the box or the Finish
    std::vector<BoxAnswer> boxes;             // the boxes in turn; none: a Finish without a box
    TuneStep finishedOn;                      // without a box: the step the reply or timer leads to
    bool inFrontMatters;                      // the answer sends: try it with another window in front
    std::vector<std::vector<KeyPress>> keys;  // what the operator may press next, 150 ms apart
};

class TuneBoxSweep : public TuneBoxRig {
public:
    void ModBalanceAt(int point) {
        StageAt(TuneTest::ModBalance, [point](TuneWork& w) {
            w.currentPoint = static_cast<std::int16_t>(point);
            w.tuneRecord.modValue = w.tuneRecord.modAdj[static_cast<std::size_t>(point)];
        });
    }
    // The last of the five power points, keyed.
    void LastPowerPoint() {
        StageAt(TuneTest::PowerCal, [](TuneWork& w) { w.calPointIndex = 4; });
        dlg.OK();
        Settle();
        modem.samples = {TuneBlock(60, 250)};
    }
    void LastRssiLevel() {
        StageAt(TuneTest::RssiCal, [](TuneWork& w) { w.calPointIndex = 5; });
    }
    void PowerVerifyKeyed() {
        StageAt(TuneTest::PowerVerify);
        dlg.OK();
        Settle();
    }
    void Nothing() {}
};

struct SweepRow {
    const BoxPlace* place;
    std::size_t keys;
    int afterMs;
    int upMs;
    bool inFront;
};

const KeyPress kOkKeys{Key::OK, {"T1 keyed"}};
const KeyPress kOkReceives{Key::OK, {"T1"}};
const KeyPress kNext{Key::Next, {"T1"}};
const KeyPress kPrev{Key::Prev, {"T1"}};
const KeyPress kPgUp{Key::PgUp, {"T1"}};
const KeyPress kPgUpKeyed{Key::PgUp, {"T1 keyed"}};
const KeyPress kClose{Key::Close, {"T0"}};
const KeyPress kOkModBalance{Key::OK, {"T1 keyed", "BALANCE05"}};

// On the Mod Balance step (Deviation and Tx FC 8 ticked after it): PgUp changes the Mod Adj and
// sends nothing.
const std::vector<std::vector<KeyPress>> kModBalanceKeys{{kOkModBalance}, {kNext}, {kPrev}, {kClose}, {kNext, kOkKeys}};
// On the Deviation step after Mod Balance.
const std::vector<std::vector<KeyPress>> kDeviationKeys{{kOkKeys}, {kNext},  {kPrev},
                                                        {kPgUp},   {kClose}, {kOkKeys, kPgUpKeyed}};
// On the verification tests' introduction: OK enters them receiving, the second OK keys Power
// Verify or takes the next RSSI pass.
const std::vector<std::vector<KeyPress>> kVerifyPowerKeys{{kOkReceives, kOkKeys}, {kPrev}, {kClose}};
const std::vector<std::vector<KeyPress>> kVerifyRssiKeys{{kOkReceives, kOkReceives}, {kPrev}, {kClose}};

BoxAnswer ReAdjust(MsgAnswer a, std::vector<std::string> lines = {}) { return {kReAdjustQuestion, a, lines}; }
BoxAnswer TuningComplete(MsgAnswer a) { return {kTuningCompleteQuestion, a, {"T1"}}; }

const std::vector<TuneTest> kModBalanceOn{TuneTest::ModBalance, TuneTest::Deviation, TuneTest::TxFc8};
constexpr auto kNoStep = TuneStep::Start;

// clang-format off
const BoxPlace kPlaces[] = {
    {"ReAdjustAtPoint1Yes", kModBalanceOn, false, [](TuneBoxSweep& r) { r.ModBalanceAt(1); }, kModBalanceOk,
     {ReAdjust(MsgAnswer::Yes)}, kNoStep, false, kModBalanceKeys},
    {"ReAdjustAtPoint1No", kModBalanceOn, false, [](TuneBoxSweep& r) { r.ModBalanceAt(1); }, kModBalanceOk,
     {ReAdjust(MsgAnswer::No)}, kNoStep, false, kModBalanceKeys},
    {"ReAdjustAtPoint0Yes", kModBalanceOn, false, [](TuneBoxSweep& r) { r.ModBalanceAt(0); }, kModBalanceOk,
     {ReAdjust(MsgAnswer::Yes)}, kNoStep, false, kModBalanceKeys},
    {"ReAdjustAtPoint0No", kModBalanceOn, false, [](TuneBoxSweep& r) { r.ModBalanceAt(0); }, kModBalanceOk,
     {ReAdjust(MsgAnswer::No)}, kNoStep, false, kModBalanceKeys},
    {"ReAdjustAtPoint2Yes", kModBalanceOn, false, [](TuneBoxSweep& r) { r.ModBalanceAt(2); }, kModBalanceOk,
     {ReAdjust(MsgAnswer::Yes)}, kNoStep, false, kModBalanceKeys},
    // The test is done: the Deviation step, receiving.
    {"ReAdjustAtPoint2No", kModBalanceOn, false, [](TuneBoxSweep& r) { r.ModBalanceAt(2); }, kModBalanceOk,
     {ReAdjust(MsgAnswer::No, {"T1"})}, kNoStep, true, kDeviationKeys},
    // The tuning tests are over: the save question follows inside the re-adjust question.
    {"ReAdjustAtPoint2NoThenSave", {TuneTest::ModBalance, TuneTest::PowerVerify}, false,
     [](TuneBoxSweep& r) { r.ModBalanceAt(2); }, kModBalanceOk,
     {ReAdjust(MsgAnswer::No), TuningComplete(MsgAnswer::Yes)}, kNoStep, true, kVerifyPowerKeys},
    {"ReAdjustAtPoint2NoThenDoNotSave", {TuneTest::ModBalance, TuneTest::PowerVerify}, false,
     [](TuneBoxSweep& r) { r.ModBalanceAt(2); }, kModBalanceOk,
     {ReAdjust(MsgAnswer::No), TuningComplete(MsgAnswer::No)}, kNoStep, true, kVerifyPowerKeys},
    // The sample's acknowledgement takes the fifth point: Power Out, receiving.
    {"LastPowerPoint", {TuneTest::PowerCal, TuneTest::PowerOut, TuneTest::ModBalance}, false,
     [](TuneBoxSweep& r) { r.LastPowerPoint(); }, {Key::OK, {"AR", "T1", "AT", "T1"}},
     {}, TuneStep::PowerOutReady, false, {{kOkKeys}, {kNext}, {kPrev}, {kPgUp}, {kClose}}},
    {"LastPowerPointThenSave", {TuneTest::PowerCal, TuneTest::RssiVerify}, false,
     [](TuneBoxSweep& r) { r.LastPowerPoint(); }, {Key::OK, {"AR", "T1", "AT"}},
     {TuningComplete(MsgAnswer::Yes)}, kNoStep, true, kVerifyRssiKeys},
    {"LastPowerPointThenDoNotSave", {TuneTest::PowerCal, TuneTest::RssiVerify}, false,
     [](TuneBoxSweep& r) { r.LastPowerPoint(); }, {Key::OK, {"AR", "T1", "AT"}},
     {TuningComplete(MsgAnswer::No)}, kNoStep, true, kVerifyRssiKeys},
    // The fourth read of the last level comes with a poll.
    {"LastRssiLevelThenSave", {TuneTest::RssiCal, TuneTest::RssiVerify}, false,
     [](TuneBoxSweep& r) { r.LastRssiLevel(); }, {Key::OK, {}},
     {TuningComplete(MsgAnswer::Yes)}, kNoStep, true, kVerifyRssiKeys},
    {"LastRssiLevelThenDoNotSave", {TuneTest::RssiCal, TuneTest::RssiVerify}, false,
     [](TuneBoxSweep& r) { r.LastRssiLevel(); }, {Key::OK, {}},
     {TuningComplete(MsgAnswer::No)}, kNoStep, true, kVerifyRssiKeys},
    // The power verify's time-out shows the reading step, receiving.
    {"PowerVerifyReading", {TuneTest::PowerVerify}, false,
     [](TuneBoxSweep& r) { r.PowerVerifyKeyed(); }, {Key::OK, {"AR", "T1"}},
     {}, TuneStep::PowerVerifyReading, false, {{kOkReceives}, {kNext}, {kPrev}, {kClose}}},
    // Start in production mode; the default write and the parameter read hold the line a while.
    {"OverWriteDefaultsYes", {TuneTest::Tcxo}, true, [](TuneBoxSweep& r) { r.Nothing(); }, {Key::OK, {}},
     {{kOverwriteDefaultsQuestion, MsgAnswer::Yes, {}}}, kNoStep, true, {{kPrev}, {kClose}}},
    {"OverWriteDefaultsNo", {TuneTest::Tcxo}, true, [](TuneBoxSweep& r) { r.Nothing(); }, {Key::OK, {}},
     {{kOverwriteDefaultsQuestion, MsgAnswer::No, {}}}, kNoStep, true, {{kPrev}, {kClose}}},
};
// clang-format on

std::vector<SweepRow> SweepRows() {
    std::vector<SweepRow> rows;
    for (const BoxPlace& p : kPlaces)
        for (std::size_t k = 0; k < p.keys.size(); ++k)
            for (int after : {0, 300, 1200}) {
                if (p.boxes.empty()) {
                    rows.push_back({&p, k, after, 0, false});
                    continue;
                }
                for (int up : {0, 150, 600, 1500})
                    for (bool front : {false, true})
                        if (!front || p.inFrontMatters) rows.push_back({&p, k, after, up, front});
            }
    return rows;
}

std::string RowName(const SweepRow& r) {
    std::string keys;
    for (const KeyPress& k : r.place->keys[r.keys]) keys += KeyName(k.key);
    std::string name = std::string(r.place->name) + "_" + keys + "_After" + std::to_string(r.afterMs) + "ms";
    if (!r.place->boxes.empty()) name += "_BoxUp" + std::to_string(r.upMs) + "ms";
    if (r.inFront) name += "_AnotherWindowInFront";
    return name;
}
void PrintTo(const SweepRow& r, std::ostream* os) { *os << RowName(r); }
std::string SweepRowName(const ::testing::TestParamInfo<SweepRow>& info) { return RowName(info.param); }

class TuneAfterBoxes : public TuneBoxSweep, public ::testing::WithParamInterface<SweepRow> {};

// The reply or timer brings the box (up a while, perhaps with another window in front) or the
// Finish; the operator's next keys follow 0, 300 or 1200 ms after it, 150 ms apart. Each key's
// line goes within a response time of the key, and every line of the run goes once.
TEST_P(TuneAfterBoxes, TheNextKeysLineGoesAtOnce) {
    const SweepRow& r = GetParam();
    const BoxPlace& place = *r.place;
    modem.answerAs(kK45Responder);
    st().productionMode = place.production;
    dialogs.keepBoxesUp(sched, r.upMs);
    inFront_ = r.inFront;
    OpenWith(place.ticked);
    place.stage(*this);
    Begin();
    const std::function<void()> keys = Keys(place.keys[r.keys], 150);
    if (place.boxes.empty()) {
        Operate(place.action);
        ASSERT_TRUE(sched.advanceUntil([&] { return dlg.work().currentStep == place.finishedOn; }, 20000));
        sched.advance(r.afterMs);
        keys();
    } else {
        for (std::size_t b = 0; b < place.boxes.size(); ++b) {
            const BoxAnswer& box = place.boxes[b];
            const bool last = b + 1 == place.boxes.size();
            Answer(box.box, box.answer, r.upMs, box.lines, last ? keys : std::function<void()>{}, r.afterMs);
        }
        Operate(place.action);
    }
    RunOut();
    CheckLines();
}

INSTANTIATE_TEST_SUITE_P(Places, TuneAfterBoxes, ::testing::ValuesIn(SweepRows()), SweepRowName);

}  // namespace
}  // namespace k45::test
