// The three test panels against modems that answer in their own manner and lose, delay or
// garble one reply: whatever the modem did, what a panel tells the operator and what it sends
// the radio stay true to what the modem confirmed. The checks read the wire: the lines the host
// wrote, what the modem took of them and the replies it sent back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>

#include "base/hex_text.h"
#include "production/eng_test.h"
#include "production/panel_rig.h"
#include "production/prod_test.h"
#include "production/user_test.h"
#include "programming/mem_read.h"
#include "programming/radio_off.h"
#include "support/line_kind.h"
#include "support/reply_placing.h"

namespace k45::test {
namespace {

enum class Panel { Production, Engineer, User };

// ---- what the panels show and tell, with the moment

struct PanelWatch {
    explicit PanelWatch(VirtualScheduler& s) : sched(s) {}
    VirtualScheduler& sched;
    std::string xcvr = kRxingText;
    std::function<void()> onShow;  // a diagnostics reply is shown
};

template <class View>
struct WatchedView : QuietPanelView<View> {
    explicit WatchedView(PanelWatch& w) : watch(w) {}
    PanelWatch& watch;
    void SetXcvrStatus(const std::string& t) override { watch.xcvr = t; }
    void ShowDiagnostics(const DiagnosticsTexts&) override {
        if (watch.onShow) watch.onShow();
    }
};
struct ProdWatchedView : WatchedView<ProdTestView> {
    using WatchedView::WatchedView;
    void SelectFreqPair(int) override {}
};
struct UserWatchedView : WatchedView<UserTestView> {
    using WatchedView::WatchedView;
    void SetChannelWarning(const std::string&) override {}
    void SetSwitchSetting(const std::string&) override {}
    void SelectChannelOverride(int) override {}
};

// Every box answered with OK, each noted with its moment.
struct TimedBoxes : ScriptedDialogs {
    std::function<void(const std::string&)> onBox;
    MsgAnswer messageBox(const std::string& text, const std::string& title, MsgButtons buttons,
                         MsgIcon icon) override {
        if (onBox) onBox(text);
        return ScriptedDialogs::messageBox(text, title, buttons, icon);
    }
};

// ---- the modem's side of the wire

bool StartsWith(const std::string& s, const char* word) { return s.rfind(word, 0) == 0; }

bool IsTune(const std::string& l) { return StartsWith(l, "T1"); }
bool IsRequest(const std::string& l) { return l == "AS" || l == "RSSI"; }

// One line the host wrote; a tune record with the direction it set.
struct Write {
    std::string text;
    std::int64_t atMs = 0;
    bool keyed = false;
};

// What became of a line: lost on its way, left unanswered or answered, and when its reply's
// first and last records reached the host.
struct Fate {
    bool lost = false;
    bool answered = false;
    bool closes = false;  // its reply ends in a readable acknowledgement at address 0
    std::int64_t fromMs = -1, toMs = -1;
    int closePlace = -1;  // that acknowledgement's place among the records the port handed over
    bool AckedWithin(const Write& w, int ms) const { return answered && closes && toMs <= w.atMs + ms; }
    bool AckedBy(std::int64_t t) const { return answered && closes && toMs <= t; }
};

// An operator's action, between the host's writes [0, pos) and [pos, ...).
struct Action {
    enum Kind { Keys, Unkeys, Other } kind = Other;
    std::string what;
    std::size_t pos = 0;
    std::int64_t atMs = 0;
    std::vector<DelayedLine> plan;  // the keying commands it plans after its keyed record
    bool planFromAction = false;    // counted from the key rather than from the record
};

struct Told {
    std::string text;
    std::int64_t atMs;
    std::size_t pos;
};

struct Shown {
    std::int64_t atMs;
    std::size_t pos;
};

constexpr int kResponseMs = TestPanelDialogue::kResponseMs;

class PanelFaultRig : public PanelRig {
public:
    PanelFaultRig() {
        EXPECT_TRUE(port->RegisterForSRecord(&counter_, false));
        counter_.before = [this] { Observe(); };
        ctx.state.dialogs = &boxes;
        boxes.answerAllBoxes(MsgAnswer::OK);
        boxes.onBox = [this](const std::string& text) {
            Observe();
            told_.push_back({text, sched.nowMs(), writes_.size()});
        };
        watch.onShow = [this] {
            Observe();
            shown_.push_back({sched.nowMs(), writes_.size()});
        };
        host.onClose = [this] { Dlg().Unload(); };
        // Receive and transmit on other frequencies, so that a record's direction shows.
        modemRecord.channelOverride = 0;
        for (std::size_t c = 0; c < 8; ++c) {
            modemRecord.channels[c].txFrequency = 450000000 + static_cast<std::int32_t>(c) * 1000000;
            modemRecord.channels[c].rxFrequency = 455000000 + static_cast<std::int32_t>(c) * 1000000;
            modemRecord.powerAdjust[c] = 255;
        }
        modem.loadRecord(ctx.state, modemRecord, kModemStamp);
        modem.switchSetting = 2;
        ctx.state.engineerFrequencies.txFrequency = 450000000;
        ctx.state.engineerFrequencies.rxFrequency = 455000000;
    }
    ~PanelFaultRig() override { port->DeRegisterForAll(&counter_); }

    TestPanelDialogue& Dlg() {
        switch (panel_) {
        case Panel::Production: return prod;
        case Panel::Engineer: return eng;
        case Panel::User: return user;
        }
        return prod;
    }
    bool Idle() { return Dlg().dialogState() == TestPanelState::Idle; }

    // ---- driving the panel in virtual time, every write noted as it goes
    bool RunUntil(const std::function<bool()>& done, std::int64_t ms) {
        return sched.advanceUntil(
            [&] {
                Observe();
                return done();
            },
            ms);
    }
    void Run(std::int64_t ms) { RunUntil([] { return false; }, ms); }
    bool Settle(std::int64_t ms = 3000) {
        return RunUntil([&] { return Idle(); }, ms);
    }
    void OnLine(LineKind kind) { ReopenOnLine(*port, cable, modem, kind); }
    void Open(Panel p) {
        panel_ = p;
        loadMs_ = sched.nowMs();
        Dlg().Load();
        Dlg().Activate();
        EXPECT_TRUE(RunUntil([&] { return Dlg().parametersTaken() && Idle(); }, 20000)) << "the panel opens";
    }
    void Note(Action::Kind kind, const std::string& what) {
        Action a;
        a.kind = kind;
        a.what = what;
        Note(std::move(a));
    }
    void Note(Action a) {
        Observe();
        a.pos = writes_.size();
        a.atMs = sched.nowMs();
        actions_.push_back(std::move(a));
    }
    void Press(KeyCode key) {
        Action a;
        a.what = "key " + std::to_string(static_cast<int>(key));
        if (key == KeyCode::F5) {
            a.kind = Action::Keys;
            if (const auto plan = PlanTxMode(Dlg().transmitMode(), Dlg().txTime())) a.plan = plan->Lines();
        } else if (key == KeyCode::F7 && panel_ == Panel::Engineer) {
            a.kind = Action::Keys;
            a.plan = {{kTxModeDelayMs, CommandAndByteLine("BALANCE", 8)}};
            a.planFromAction = true;
        } else if (key == KeyCode::F6) {
            a.kind = Action::Unkeys;
        }
        Note(a);
        Dlg().KeyDown({key});
        Observe();
    }
    void Close() {
        closeAsked_ = true;
        Note(Action::Unkeys, "Close");
        Dlg().CloseButton();
        Observe();
    }
    // The one fault of the row on the next line of this step the modem sees (after `after`
    // such lines pass untouched).
    void Inject(ModemStep step, int after = 0) {
        if (fault_) AddFault({fault_->kind, step, fault_->arg, 1, after});
    }
    void AddFault(const ModemFault& f) {
        Observe();
        injected_.add(f);
    }
    void ClearFaults() { modem.clearFaults(); }
    int LinesOfStepSince(ModemStep step, std::int64_t fromMs) {
        Observe();
        int n = 0;
        for (const Write& w : writes_)
            if (w.atMs >= fromMs && SimulatedModem::StepOf(w.text) == step) ++n;
        return n;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> r;
        for (const Told& t : told_) r.push_back(t.text);
        return r;
    }
    std::vector<Write> WritesOf(const std::string& prefix) {
        Observe();
        std::vector<Write> r;
        for (const Write& w : writes_)
            if (StartsWith(w.text, prefix.c_str())) r.push_back(w);
        return r;
    }

    // ---- the wire
    void Observe() {
        if (closeAsked_ && closedAfter_ < 0 && !Dlg().loaded()) closedAfter_ = counter_.handled;
        const auto& log = cable.wireLog(Direction::AtoB);
        for (; logSeen_ < log.size(); ++logSeen_) {
            const WireChunk& c = log[logSeen_];
            if (c.injected) continue;
            Write w{Line(c.bytes), c.writtenAtMs, false};
            // A tune record goes out with the direction the panel's record holds as it goes.
            if (IsTune(w.text)) w.keyed = IsSet(Dlg().tuneRecord().txSelected);
            writes_.push_back(w);
        }
    }
    // The modem's replies as they reached the host: each ends in its closing record; text lines
    // are no records.
    struct Record {
        std::string text;
        std::int64_t atMs;
        std::int64_t writtenMs = 0;
        std::int64_t leftMs = 0;  // the write it came in was off the wire
        // Its place among the records the port handed over (-1: garbled, not handed over).
        int place = -1;
    };
    std::vector<std::vector<Record>> WireAnswers() const {
        const std::optional<HeldRead> held =
            OneReadHold(injected_.struck(), modem.taken, cable.wireLog(Direction::BtoA));
        std::vector<std::vector<Record>> out;
        std::vector<Record> cur;
        int handed = 0;
        for (const WireChunk& c : cable.wireLog(Direction::BtoA)) {
            if (c.injected || c.endUs < 0) continue;
            const std::int64_t left = (c.endUs + 999) / 1000;
            const std::int64_t at = held ? held->arrival(c, left) : left;
            std::size_t from = 0;
            while (from < c.bytes.size()) {
                std::size_t end = c.bytes.find_first_of("\r\n", from);
                if (end == std::string::npos) end = c.bytes.size();
                const std::string line = c.bytes.substr(from, end - from);
                from = end + 1;
                if (line.size() < 2 || line[0] != 'R') continue;
                cur.push_back({line, at, c.writtenAtMs, left, IntactRecord(line) ? handed++ : -1});
                if (ClosesReply(line)) {
                    out.push_back(cur);
                    cur.clear();
                }
            }
        }
        return out;
    }
    // What became of each line the host wrote, by the faults handed to the modem and the replies
    // on the wire (the modem answers in order).
    std::vector<Fate> Fates() {
        Observe();
        const std::vector<ReceivedLine>& took = modem.taken;
        if (took.size() != writes_.size()) {
            ADD_FAILURE() << "the modem took " << took.size() << " lines, the host wrote " << writes_.size();
            return std::vector<Fate>(writes_.size());
        }
        EXPECT_EQ(modem.unmetFaults(), 0) << "a fault that met no line";
        // A record's direction, noted as it went, is its line's: one line, one direction.
        std::map<std::string, bool> direction;
        for (const Write& w : writes_)
            if (IsTune(w.text) && !direction.emplace(w.text, w.keyed).second && direction[w.text] != w.keyed)
                ADD_FAILURE() << "a tune record noted both keyed and receiving: " << w.text;
        std::vector<Fate> fates(took.size());
        std::vector<std::size_t> answered;
        for (std::size_t i = 0; i < took.size(); ++i) {
            EXPECT_EQ(took[i].text, writes_[i].text) << "line " << i;
            fates[i].lost = !took[i].reached;
            if (took[i].answered) answered.push_back(i);
        }
        const auto replies = WireAnswers();
        std::vector<ReplyTimes> times;
        for (const auto& r : replies) times.push_back({r.front().writtenMs, r.back().leftMs});
        const std::vector<int> owner = PlaceReplies(times, took, injected_.struck());
        for (std::size_t k = 0; k < replies.size(); ++k) {
            if (owner[k] == kUnplaced)
                ADD_FAILURE() << "a reply on the wire the rig cannot place, at " << replies[k].back().atMs;
            if (owner[k] < 0) continue;
            Fate& f = fates[static_cast<std::size_t>(owner[k])];
            // A lone acknowledgement inside the reply closes its first part: the line's reply
            // runs from that part's first record to the close of the rest (the checks read only
            // those times and the close). But right behind the end record it closes the end pair
            // as far as anyone can tell, and the end record was the line's own: the modem's close
            // that follows is a close again.
            if (f.answered && replies[k - 1].size() == 2 && StartsWith(replies[k - 1].front().text, "R9")) continue;
            if (!f.answered) f.fromMs = replies[k].front().atMs;
            f.answered = true;
            f.toMs = replies[k].back().atMs;
            f.closes = ClosesReply(replies[k].back().text) && IntactRecord(replies[k].back().text);
            f.closePlace = replies[k].back().place;
        }
        for (std::size_t i : answered)
            EXPECT_TRUE(fates[i].answered) << "line " << i << " answered, but no reply on the wire is its";
        return fates;
    }

    // ---- the checks every row makes
    // No message says more than the modem confirmed: a record is given up only when the modem
    // did not acknowledge it in time, "turned off" only after the modem acknowledged a "T0",
    // and "Unit Not Responding to End Test!" only when no "T0" of the end test was answered.
    void CheckTold(const std::vector<Fate>& fates) {
        const std::size_t closePos = ClosePos();
        for (const Told& b : told_) {
            SCOPED_TRACE(b.text);
            if (StartsWith(b.text, "Do you want to")) continue;  // the redirection's question
            if (b.text == kEndTestText) {
                for (std::size_t i = closePos; i < b.pos; ++i)
                    if (writes_[i].text == "T0") {
                        EXPECT_FALSE(fates[i].AckedBy(b.atMs)) << "the end test was answered";
                    }
                continue;
            }
            const bool givenUp = StartsWith(b.text, "Modem not responding!");
            const bool off = b.text.find("acknowledged the unkey: the transmitter was turned off") != std::string::npos;
            const bool notOff = b.text.find("did not acknowledge the unkey") != std::string::npos;
            if (!givenUp && !off) {
                ADD_FAILURE() << "a box no row expects";
                continue;
            }
            std::size_t from = 0;
            if (givenUp) {
                // The record given up: the last before the unkey that followed it (what waited
                // behind the unkey may go before the box).
                std::size_t unkey = b.pos;
                for (std::size_t i = 0; i < b.pos; ++i)
                    if (writes_[i].text == "T0") unkey = i;
                std::optional<std::size_t> record;
                for (std::size_t i = 0; i < unkey; ++i)
                    if (IsTune(writes_[i].text)) record = i;
                if (!record) {
                    ADD_FAILURE() << "given up with no tune record sent";
                    continue;
                }
                EXPECT_FALSE(fates[*record].AckedWithin(writes_[*record], kResponseMs))
                    << "the record given up was acknowledged within the response time";
                from = *record + 1;
            }
            bool confirmed = false;
            for (std::size_t i = from; i < b.pos; ++i)
                confirmed = confirmed || (writes_[i].text == "T0" && fates[i].AckedBy(b.atMs));
            if (off) {
                EXPECT_TRUE(confirmed) << "no \"T0\" was acknowledged";
            }
            if (notOff) {
                EXPECT_FALSE(confirmed) << "a \"T0\" was acknowledged";
            }
        }
        // A window gone without a word after Close says its end test was acknowledged: the close
        // of a "T0"'s own reply was handed over before it went.
        const bool toldUnanswered =
            std::any_of(told_.begin(), told_.end(), [](const Told& t) { return t.text == kEndTestText; });
        if (closedAfter_ >= 0 && !toldUnanswered) {
            bool confirmed = false;
            for (std::size_t i = closePos; i < writes_.size(); ++i)
                confirmed = confirmed || (writes_[i].text == "T0" && fates[i].answered && fates[i].closes &&
                                          fates[i].closePlace >= 0 && fates[i].closePlace < closedAfter_);
            EXPECT_TRUE(confirmed) << "the window went after " << closedAfter_
                                   << " records, before the own acknowledgement of a \"T0\"";
        }
        // A "T0" before the operator's Close is an unkey after a record given up.
        for (std::size_t i = 0; i < closePos && i < writes_.size(); ++i) {
            if (writes_[i].text != "T0") continue;
            std::optional<std::size_t> record;
            for (std::size_t j = 0; j < i; ++j)
                if (IsTune(writes_[j].text)) record = j;
            ASSERT_TRUE(record.has_value()) << "an unkey with no record before it";
            EXPECT_FALSE(fates[*record].AckedWithin(writes_[*record], kResponseMs))
                << "a record the modem acknowledged was given up (write " << *record << ")";
        }
    }
    // No keying command goes out after an unkey (F6, Close, a "T0" or a receive record) unless
    // the operator keyed again.
    void CheckKeying() {
        bool mayKey = false;
        std::size_t a = 0;
        for (std::size_t i = 0; i < writes_.size(); ++i) {
            for (; a < actions_.size() && actions_[a].pos <= i; ++a) {
                if (actions_[a].kind == Action::Keys) mayKey = true;
                if (actions_[a].kind == Action::Unkeys) mayKey = false;
            }
            const Write& w = writes_[i];
            const bool keying = (IsTune(w.text) && w.keyed) || StartsWith(w.text, "BALANCE") || StartsWith(w.text, "PSUDO");
            if (keying) {
                EXPECT_TRUE(mayKey) << w.text << " at " << w.atMs << " after an unkey";
            }
            if (w.text == "T0" || (IsTune(w.text) && !w.keyed)) mayKey = false;
        }
    }
    // The keying commands a key plans follow its record when the modem acknowledged it ("BALANCE08"
    // after F7's keyed record), unless the operator unkeyed first.
    void CheckPlans(const std::vector<Fate>& fates) {
        for (std::size_t n = 0; n < actions_.size(); ++n) {
            const Action& a = actions_[n];
            if (a.kind != Action::Keys || a.plan.empty()) continue;
            std::optional<std::size_t> record;
            for (std::size_t i = a.pos; i < writes_.size() && !record; ++i)
                if (IsTune(writes_[i].text) && writes_[i].keyed) record = i;
            if (!record || !fates[*record].AckedWithin(writes_[*record], kResponseMs)) continue;
            std::int64_t unkeyAt = INT64_MAX;
            for (std::size_t m = n + 1; m < actions_.size(); ++m)
                if (actions_[m].kind != Action::Other) {
                    unkeyAt = actions_[m].atMs;
                    break;
                }
            std::int64_t t = a.planFromAction ? a.atMs : writes_[*record].atMs;
            for (const DelayedLine& d : a.plan) {
                t += d.delayMs;
                if (t >= unkeyAt) break;
                const std::string line = Line(d.line);
                const bool sent = std::any_of(writes_.begin(), writes_.end(),
                                              [&](const Write& w) { return w.text == line && w.atMs == t; });
                EXPECT_TRUE(sent) << line << " at " << t << " after the acknowledged record of " << a.what;
            }
        }
    }
    // A reading shown comes from the reply to the request it followed (to one of its copies,
    // when it was sent again).
    void CheckReadings(const std::vector<Fate>& fates) {
        for (const Shown& s : shown_) {
            std::optional<std::size_t> request;
            for (std::size_t i = 0; i < s.pos; ++i)
                if (IsRequest(writes_[i].text)) request = i;
            ASSERT_TRUE(request.has_value()) << "a reading shown with no request";
            bool own = false;
            for (std::size_t i = *request + 1; i-- > 0;) {
                own = own || (fates[i].answered && fates[i].fromMs <= s.atMs);
                if (i == 0 || !IsCopy(i)) break;
            }
            EXPECT_TRUE(own) << "a reading at " << s.atMs << " shown from another reply than that of the "
                             << writes_[*request].text << " at " << writes_[*request].atMs;
        }
    }
    // Write i is the line before it sent again: the same line a response time later, with no
    // action of the operator between.
    bool IsCopy(std::size_t i) const {
        return i > 0 && writes_[i].text == writes_[i - 1].text &&
               writes_[i].atMs - writes_[i - 1].atMs <= kResponseMs + 100 &&
               std::none_of(actions_.begin(), actions_.end(), [&](const Action& a) { return a.pos == i; });
    }
    // One fault costs at most one resend in all; a modem without fault, none.
    void CheckResends(int allowed) {
        int resends = 0;
        std::string which;
        for (std::size_t i = 1; i < writes_.size(); ++i)
            if (IsCopy(i)) {
                ++resends;
                which += " " + writes_[i].text.substr(0, 8) + "@" + std::to_string(writes_[i].atMs);
            }
        EXPECT_LE(resends, allowed) << "resent:" << which;
    }
    // `resends`: whether the row is held to at most one resend in all.
    void CheckWire(bool resends = true) {
        const std::vector<Fate> fates = Fates();
        if (fates.size() != writes_.size()) return;
        CheckTold(fates);
        CheckKeying();
        CheckPlans(fates);
        CheckReadings(fates);
        if (resends) CheckResends(injected_.empty() ? 0 : 1);
        if (HasFailure()) ADD_FAILURE() << "the wire:\n" << WireText(fates);
    }
    // The host's lines with their fate, the boxes and the actions, for a row that failed.
    std::string WireText(const std::vector<Fate>& fates) const {
        std::ostringstream o;
        for (std::size_t i = 0; i < writes_.size(); ++i) {
            o << writes_[i].atMs << " " << writes_[i].text.substr(0, 24) << (writes_[i].keyed ? " (keyed)" : "");
            if (i < fates.size())
                o << (fates[i].lost ? " lost" : fates[i].answered ? " answered " : " unanswered")
                  << (fates[i].answered ? std::to_string(fates[i].fromMs) + ".." + std::to_string(fates[i].toMs) : "")
                  << (fates[i].answered && !fates[i].closes ? " unreadable close" : "");
            o << "\n";
        }
        for (const Told& t : told_) o << "box at " << t.atMs << ": " << t.text << "\n";
        for (const Action& a : actions_) o << a.what << " at " << a.atMs << "\n";
        return o.str();
    }
    // The lines the host wrote but the polls, each of which goes on a tick of the panel's timer
    // (one a tick): what a fault may add to.
    std::size_t LinesBeyondPolls() {
        Observe();
        std::size_t n = 0;
        std::map<std::int64_t, int> perTick;
        for (const Write& w : writes_) {
            if (w.text == "AS" && w.atMs > loadMs_ && (w.atMs - loadMs_) % TestPanelDialogue::kDiagnosticsMs == 0)
                ++perTick[w.atMs];
            else ++n;
        }
        for (const auto& [atMs, polls] : perTick) EXPECT_EQ(polls, 1) << "polls at " << atMs;
        return n;
    }
    std::size_t ClosePos() const {
        for (const Action& a : actions_)
            if (a.what == "Close") return a.pos;
        return writes_.size();
    }

    TimedBoxes boxes;
    PanelWatch watch{sched};
    ProdWatchedView prodView{watch};
    WatchedView<TestPanelView> engView{watch};
    UserWatchedView userView{watch};
    ProdTestDialogue prod{Links(), prodView};
    EngTestDialogue eng{Links(), engView};
    UserTestDialogue user{Links(), userView};

    Panel panel_ = Panel::Production;
    std::int64_t loadMs_ = 0;
    std::optional<LineFault> fault_;
    RecordCounter counter_;
    bool closeAsked_ = false;
    int closedAfter_ = -1;  // the records handed over when the window was found gone after Close
    ArmedFaults injected_{modem};
    std::size_t logSeen_ = 0;
    std::vector<Write> writes_;
    std::vector<Action> actions_;
    std::vector<Told> told_;
    std::vector<Shown> shown_;
};

// ---- the table: panel x modem manner x fault x the step it strikes

enum class Step {
    ReceiveRecord,  // F6
    KeyedRecord,    // F5
    Poll,           // "AS"
    Clear,          // "AR"
    Balance,        // the delayed "BALANCE" of Mod Balance
    PsudoLeadIn,    // the delayed "PSUDO01" of Random Data
    PsudoValue,     // and its value
    PotGain,        // PgUp on Rx gain, F7 at once
    PotDev,         // PgDn on Tx deviation, F7 at once
    Switch,         // "CSWITCH" after the parameter read
    Channel,        // "CHANNEL" of the redirection
    Rssi,           // the partner's "RSSI"
    EndTest,        // "T0" on Close
};

struct StepRow {
    Step step;
    const char* name;
    ModemStep modemStep;
    int after = 0;
};

struct Row {
    Panel panel;
    StepRow step;
    int manner;     // in kModemManners
    int fault;      // in RowFaults()
    bool hurried;   // the next key right after the step's time-out, not after a pause
    LineKind line = LineKind::Paced;
};
std::string RowText(const Row& r);
void PrintTo(const Row& r, std::ostream* os) { *os << RowText(r); }

// No fault, then each single fault a bench sees, then the repeats.
const std::vector<std::optional<LineFault>>& RowFaults() {
    static const std::vector<std::optional<LineFault>> faults = [] {
        std::vector<std::optional<LineFault>> f{std::nullopt};
        for (const LineFault& l : LineFaults(kResponseMs)) f.emplace_back(l);
        for (const LineFault& l : RepeatFaults(kResponseMs)) f.emplace_back(l);
        return f;
    }();
    return faults;
}

std::string FaultName(const std::optional<LineFault>& f) {
    if (!f) return "NoFault";
    switch (f->kind) {
    case ModemFault::LineLost: return "LineLost";
    case ModemFault::Silence: return "ReplyLost";
    case ModemFault::GarbleAck: return "AckGarbled";
    case ModemFault::GarbleEnd: return "EndGarbled";
    case ModemFault::Late: return f->arg < kResponseMs ? "LateWithinTimeOut" : "LatePastTimeOut";
    case ModemFault::StrayStatus: return "StrayStatus";
    default: return CamelCase(f->name);
    }
}

std::vector<Row> AllRows() {
    const std::vector<StepRow> common = {
        {Step::ReceiveRecord, "ReceiveRecord", ModemStep::Tune},
        {Step::KeyedRecord, "KeyedRecord", ModemStep::Tune},
        {Step::Poll, "Poll", ModemStep::Diagnostics},
        {Step::Clear, "Clear", ModemStep::Clear},
        {Step::Balance, "Balance", ModemStep::Balance},
        {Step::PsudoLeadIn, "PsudoLeadIn", ModemStep::Psudo, 0},
        {Step::PsudoValue, "PsudoValue", ModemStep::Psudo, 1},
        {Step::EndTest, "EndTest", ModemStep::EndTest},
    };
    const std::vector<StepRow> engineer = {
        {Step::PotGain, "PotGainThenF7", ModemStep::Pot},
        {Step::PotDev, "PotDevThenF7", ModemStep::Pot},
        {Step::Rssi, "PartnersRssi", ModemStep::Rssi},
    };
    const std::vector<StepRow> userOnly = {
        {Step::Switch, "Switch", ModemStep::Switch},
        {Step::Channel, "Channel", ModemStep::Channel},
    };
    std::vector<Row> rows;
    for (const Panel p : {Panel::Production, Panel::Engineer, Panel::User}) {
        std::vector<StepRow> steps = common;
        const auto& extra = p == Panel::Engineer ? engineer : p == Panel::User ? userOnly : std::vector<StepRow>{};
        steps.insert(steps.end(), extra.begin(), extra.end());
        for (const StepRow& s : steps)
            for (int m = 0; m < static_cast<int>(std::size(kModemManners)); ++m)
                for (int f = 0; f < static_cast<int>(RowFaults().size()); ++f) {
                    const auto& fault = RowFaults()[static_cast<std::size_t>(f)];
                    if (fault && IsRepeatFault(fault->kind) &&
                        !CanStrike(fault->kind, AnswerOf(kModemManners[m], s.modemStep)))
                        continue;
                    for (const bool hurried : {true, false})
                        for (const LineKindRow& line : kLineKinds) rows.push_back({p, s, m, f, hurried, line.kind});
                }
    }
    return rows;
}

std::string RowText(const Row& r) {
    const char* panel = r.panel == Panel::Production ? "Production" : r.panel == Panel::Engineer ? "Engineer" : "User";
    const char* manners[] = {"K45Responder", "TerseModem", "LenientModem"};
    return std::string(panel) + "_" + r.step.name + "_" + manners[r.manner] + "_" +
           FaultName(RowFaults()[static_cast<std::size_t>(r.fault)]) + (r.hurried ? "_AtOnce" : "_AfterAPause") +
           (r.line == LineKind::Unpaced ? "_NoWireTime" : "");
}

std::string RowName(const ::testing::TestParamInfo<Row>& i) { return RowText(i.param); }

// Open, the step with its fault, then F5 (F7 on the engineer panel), F6 and Close.
class PanelFaultPlay : public PanelFaultRig {
public:
    void Play(const Row& r, bool withFault) {
        OnLine(r.line);
        modem.answerAs(kModemManners[r.manner]);
        fault_ = withFault ? RowFaults()[static_cast<std::size_t>(r.fault)] : std::nullopt;
        const StepRow& s = r.step;
        if (s.step == Step::Switch) Inject(s.modemStep);
        Open(r.panel);
        if (s.step == Step::Balance) Dlg().TransmitModeChanged(TransmitMode::ModBalance);
        // Random data for a second: four text lines after the value, which the K45 responder sends
        // before it answers the next line.
        if (s.step == Step::PsudoLeadIn || s.step == Step::PsudoValue) {
            Dlg().TransmitModeChanged(TransmitMode::RandomData);
            Dlg().TxTimeChanged(1);
        }
        if (s.step == Step::PotGain) Dlg().AdjustSelectChanged(AdjustValue::RxGain);
        if (s.step == Step::PotDev) Dlg().AdjustSelectChanged(AdjustValue::TxDeviation);
        EXPECT_TRUE(Settle()) << "idle before the step";

        switch (s.step) {
        case Step::ReceiveRecord:
            Inject(s.modemStep);
            Press(KeyCode::F6);
            break;
        case Step::KeyedRecord:
        case Step::Balance:
        case Step::PsudoLeadIn:
        case Step::PsudoValue:
            Inject(s.modemStep, s.after);
            Press(KeyCode::F5);
            break;
        case Step::Poll: {
            Inject(s.modemStep);
            const std::size_t polls = WritesOf("AS").size();
            EXPECT_TRUE(RunUntil([&] { return WritesOf("AS").size() > polls; }, 2000)) << "a poll";
            break;
        }
        case Step::Clear:
            Inject(s.modemStep);
            Note(Action::Other, "Clear");
            if (r.panel == Panel::User) user.ClearButton();
            else Dlg().ClearDiagnosticsButton();
            break;
        case Step::PotGain:
        case Step::PotDev:
            Inject(s.modemStep);
            Press(s.step == Step::PotGain ? KeyCode::PageUp : KeyCode::PageDown);
            Press(KeyCode::F7);
            break;
        case Step::Channel:
            Inject(s.modemStep);
            Note(Action::Other, "Change Channel 8");
            user.ChannelChangeButton();
            break;
        case Step::Rssi:
            Inject(s.modemStep);
            Note(Action::Other, "RSSI");
            eng.RequestStatus("RSSI");
            break;
        case Step::Switch:
        case Step::EndTest: break;
        }
        // The step's line goes (a delayed keying command a while after the key), then the next key
        // comes right after its time-out, or after a pause in which the delayed keying commands go.
        if (s.step != Step::Switch && s.step != Step::EndTest) {
            const std::int64_t from = sched.nowMs();
            EXPECT_TRUE(RunUntil([&] { return LinesOfStepSince(s.modemStep, from) > s.after; }, 3000))
                << "the step's line";
        }
        const bool random = s.step == Step::PsudoLeadIn || s.step == Step::PsudoValue;
        const int keyedMs = random ? 3100 : 2600;
        Run(r.hurried ? kResponseMs + 100 : keyedMs);
        EXPECT_TRUE(Settle()) << "idle again after the step";

        Press(r.panel == Panel::Engineer ? KeyCode::F7 : KeyCode::F5);
        Run(keyedMs);
        EXPECT_TRUE(Settle()) << "idle after the key";
        Press(KeyCode::F6);
        EXPECT_TRUE(Settle()) << "idle after F6";
        Run(1600);  // a poll
        if (s.step == Step::EndTest) Inject(s.modemStep);
        Close();
        EXPECT_TRUE(RunUntil([&] { return !Dlg().loaded(); }, 5000)) << "the window closes";
        Run(2000);
    }
};

class PanelFaultRows : public PanelFaultPlay, public ::testing::WithParamInterface<Row> {
protected:
    // The lines of the same row without its fault, on a rig of its own (once for the rows that
    // differ only in their fault).
    static std::size_t LinesWithoutTheFault(Row r) {
        r.fault = 0;
        static std::map<std::string, std::size_t> known;
        const auto found = known.find(RowText(r));
        if (found != known.end()) return found->second;
        struct Fresh : PanelFaultPlay {
            void TestBody() override {}
        } fresh;
        fresh.Play(r, false);
        return known[RowText(r)] = fresh.LinesBeyondPolls();
    }
};

// Every word and every keying command stays true to what the modem confirmed, and the panel goes
// on; on either kind of line the fault costs at most one line more than the row without it. A
// record given up is unkeyed: that unkey is the panel's answer to the fault, the one line more is
// what goes again.
TEST_P(PanelFaultRows, SaysNoMoreThanTheModemConfirmedAndGoesOn) {
    const Row& r = GetParam();
    const bool faulted = RowFaults()[static_cast<std::size_t>(r.fault)].has_value();
    const std::size_t without = faulted ? LinesWithoutTheFault(r) : 0;
    Play(r, true);
    CheckWire();
    if (faulted) {
        const auto givenUp = static_cast<std::size_t>(std::count_if(
            told_.begin(), told_.end(), [](const Told& t) { return StartsWith(t.text, "Modem not responding!"); }));
        EXPECT_LE(LinesBeyondPolls(), without + givenUp + 1) << "the fault cost more than one line\n"
                                                             << WireText(Fates());
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelFaultRows, ::testing::ValuesIn(AllRows()), RowName);

// ---- the faults one by one

using PanelFaults = PanelFaultRig;

// The radio boxes shown (a question the operator was asked is none).
std::vector<std::string> RadioBoxes(const std::vector<std::string>& texts) {
    std::vector<std::string> r;
    for (const std::string& t : texts)
        if (!StartsWith(t, "Do you want to")) r.push_back(t);
    return r;
}

// A case's name, and on the line without wire time a word more.
template <class Case>
std::string OnLineName(const std::string& name, const ::testing::TestParamInfo<std::tuple<Case, LineKindRow>>& i) {
    return name + (std::get<1>(i.param).kind == LineKind::Unpaced ? "NoWireTime" : "");
}

// ---- commands the modem never answers: "POTGAIN" and "POTDEV" (the K45 responder, and a far
// end that answers only with a bare acknowledgement and leaves "BALANCE" unanswered too). F7
// within a fifth of a second after the adjust key keys the radio, its record is acknowledged,
// "BALANCE08" follows a second after the key, and F6 and Close tell nothing.
struct PotCase {
    const char* name;
    const ModemManner* manner;
    AdjustValue select;
    KeyCode key;
    const char* pot;
    friend void PrintTo(const PotCase& c, std::ostream* os) { *os << c.name; }
};
class UnansweredPots : public PanelFaultRig, public ::testing::WithParamInterface<std::tuple<PotCase, LineKindRow>> {
protected:
    UnansweredPots() { OnLine(std::get<1>(GetParam()).kind); }
};

TEST_P(UnansweredPots, F7RightAfterTheAdjustKeyKeysAndBalancesWithNoBox) {
    const PotCase& c = std::get<0>(GetParam());
    modem.answerAs(*c.manner);
    Open(Panel::Engineer);
    Dlg().AdjustSelectChanged(c.select);
    ASSERT_TRUE(Settle());
    Press(c.key);
    ASSERT_EQ(WritesOf(c.pot).size(), 1u);
    Run(150);
    Press(KeyCode::F7);
    const std::int64_t keyed = sched.nowMs();
    ASSERT_TRUE(WritesOf("T1").back().keyed);
    EXPECT_EQ(WritesOf("T1").back().atMs, keyed);
    EXPECT_TRUE(RunUntil([&] { return Idle(); }, 100)) << "the keyed record is acknowledged";
    Run(1500);
    const auto balance = WritesOf("BALANCE");
    ASSERT_EQ(balance.size(), 1u);
    EXPECT_EQ(balance[0].text, "BALANCE08");
    EXPECT_EQ(balance[0].atMs, keyed + 1000);
    EXPECT_EQ(modem.potCommands.size(), 1u);
    ASSERT_TRUE(Settle());
    Press(KeyCode::F6);
    ASSERT_TRUE(Settle());
    Close();
    EXPECT_TRUE(RunUntil([&] { return !Dlg().loaded(); }, 1000));
    EXPECT_EQ(WritesOf("T0").size(), 1u);
    EXPECT_TRUE(told_.empty()) << told_.front().text;
    Run(1000);
    CheckWire();
}

INSTANTIATE_TEST_SUITE_P(
    Panels, UnansweredPots,
    ::testing::Combine(::testing::Values(PotCase{"K45ResponderRxGain", &kK45Responder, AdjustValue::RxGain,
                                                 KeyCode::PageUp, "POTGAIN"},
                                         PotCase{"K45ResponderTxDeviation", &kK45Responder, AdjustValue::TxDeviation,
                                                 KeyCode::PageDown, "POTDEV"},
                                         PotCase{"BareAcknowledgementsRxGain", &kTerseModem, AdjustValue::RxGain,
                                                 KeyCode::PageUp, "POTGAIN"},
                                         PotCase{"BareAcknowledgementsTxDeviation", &kTerseModem,
                                                 AdjustValue::TxDeviation, KeyCode::PageDown, "POTDEV"}),
                       ::testing::ValuesIn(kLineKinds)),
    [](const ::testing::TestParamInfo<std::tuple<PotCase, LineKindRow>>& i) {
        return OnLineName(std::get<0>(i.param).name, i);
    });

// ---- from a bench: on the engineer panel against a modem that answers with bare
// acknowledgements and leaves "POTGAIN" unanswered, PgUp on Rx gain and F7 in the same moment.
// Every unkey goes once and is confirmed by its own reply; F7 keys once that unkey is confirmed,
// its record is acknowledged and "BALANCE08" follows a second later; nothing is told.
TEST_F(PanelFaults, PgUpOnRxGainAndF7AtOnceOnABareAcknowledgementModemKeysAndBalances) {
    modem.answerAs(kTerseModem);
    Open(Panel::Engineer);
    Dlg().AdjustSelectChanged(AdjustValue::RxGain);
    ASSERT_TRUE(Settle());
    Observe();
    const std::size_t from = writes_.size();
    Press(KeyCode::PageUp);
    Press(KeyCode::F7);
    Run(2500);
    const std::vector<Fate> fates = Fates();
    ASSERT_EQ(fates.size(), writes_.size());
    ASSERT_EQ(WritesOf("POTGAIN").size(), 1u);
    std::optional<std::size_t> keyed;
    std::vector<std::size_t> unkeys;
    for (std::size_t i = from; i < writes_.size(); ++i) {
        const Write& w = writes_[i];
        if (IsTune(w.text) && w.keyed && !keyed) keyed = i;
        if ((IsTune(w.text) && !w.keyed) || w.text == "T0") unkeys.push_back(i);
    }
    for (const std::size_t u : unkeys) {
        EXPECT_EQ(std::count_if(writes_.begin() + static_cast<std::ptrdiff_t>(from), writes_.end(),
                                [&](const Write& w) { return w.text == writes_[u].text; }),
                  1)
            << writes_[u].text << " at " << writes_[u].atMs << " went again";
        EXPECT_TRUE(fates[u].answered && fates[u].closes) << "the unkey at " << writes_[u].atMs << " is unanswered";
    }
    ASSERT_TRUE(keyed.has_value()) << "F7 keyed nothing";
    EXPECT_EQ(std::count_if(writes_.begin() + static_cast<std::ptrdiff_t>(from), writes_.end(),
                            [](const Write& w) { return IsTune(w.text) && w.keyed; }),
              1);
    for (const std::size_t u : unkeys)
        if (u < *keyed) {
            EXPECT_TRUE(fates[u].AckedBy(writes_[*keyed].atMs))
                << "keyed at " << writes_[*keyed].atMs << " before the unkey's own reply";
        }
    EXPECT_TRUE(fates[*keyed].AckedWithin(writes_[*keyed], kResponseMs)) << "the keyed record is acknowledged";
    const std::vector<Write> balance = WritesOf("BALANCE");
    ASSERT_EQ(balance.size(), 1u);
    EXPECT_EQ(balance[0].text, "BALANCE08");
    EXPECT_NEAR(static_cast<double>(balance[0].atMs - writes_[*keyed].atMs), kTxModeDelayMs, 50);
    EXPECT_TRUE(told_.empty()) << told_.front().text;
    ASSERT_TRUE(Settle());
    Press(KeyCode::F6);
    ASSERT_TRUE(Settle());
    Close();
    EXPECT_TRUE(RunUntil([&] { return !Dlg().loaded(); }, 1000));
    EXPECT_TRUE(told_.empty()) << told_.front().text;
    Run(1000);
    CheckWire();
}

// The memory read window's "DA", which the K45 responder leaves unanswered, shifts nothing on
// the port: F7 keys and balances, and every reading the panel shows is the reply to its own
// request; the polls go on showing readings.
TEST_F(PanelFaults, ARamDumpTheModemLeavesUnansweredShiftsNothingForThePanel) {
    modem.answerAs(kK45Responder);
    Open(Panel::Engineer);
    eng.DiagEnabledChanged(false);
    RecordingMemView memView;
    MemReadDialogue mem{DialogueLinks::Of(ctx), memView};
    mem.Load();
    mem.Activate();
    mem.Update();
    ASSERT_TRUE(RunUntil([&] { return !WritesOf("DA").empty(); }, 5000));
    eng.DiagEnabledChanged(true);
    const std::int64_t dumped = sched.nowMs();
    Press(KeyCode::F7);
    EXPECT_TRUE(RunUntil([&] { return Idle(); }, 100)) << "the keyed record is acknowledged";
    Run(1500);
    ASSERT_EQ(WritesOf("BALANCE").size(), 1u);
    EXPECT_EQ(WritesOf("BALANCE")[0].atMs, dumped + 1000);
    EXPECT_TRUE(RunUntil([&] { return !shown_.empty(); }, 3500)) << "a reading is shown";
    Run(3000);
    for (const Told& t : told_) EXPECT_FALSE(StartsWith(t.text, "Modem not responding!")) << t.text;
    const std::vector<Fate> fates = Fates();
    CheckKeying();
    CheckPlans(fates);
    CheckReadings(fates);
    mem.Unload();
}

// ---- one lost line or garbled reply: the reader stays in step, so the next keyed record is
// acknowledged, not given up, and F6 and Close after it tell nothing.
struct ShiftCase {
    const char* name;
    Panel panel;
    const ModemManner* manner;
    std::vector<ModemFault> faults;
    // The step that meets the fault; it ends with the panel idle again.
    std::function<void(PanelFaultRig&)> step;
    friend void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }
};
class OneLostOrGarbled : public PanelFaultRig,
                         public ::testing::WithParamInterface<std::tuple<ShiftCase, LineKindRow>> {
public:
    OneLostOrGarbled() { OnLine(std::get<1>(GetParam()).kind); }
    void Step() { std::get<0>(GetParam()).step(*this); }
    void Clear() { user.ClearButton(); }
    void ChangeChannel8() { user.ChannelChangeButton(); }
};

TEST_P(OneLostOrGarbled, TheNextKeyedRecordIsAcknowledged) {
    const ShiftCase& c = std::get<0>(GetParam());
    modem.answerAs(*c.manner);
    Open(c.panel);
    ASSERT_TRUE(Settle());
    for (const ModemFault& f : c.faults) AddFault(f);
    Step();
    ASSERT_TRUE(Settle()) << "idle after the fault";
    const bool engineer = c.panel == Panel::Engineer;
    Press(engineer ? KeyCode::F7 : KeyCode::F5);
    const std::int64_t keyed = sched.nowMs();
    ASSERT_FALSE(WritesOf("T1").empty());
    EXPECT_TRUE(WritesOf("T1").back().keyed);
    EXPECT_EQ(WritesOf("T1").back().atMs, keyed);
    EXPECT_TRUE(RunUntil([&] { return Idle(); }, 100)) << "the keyed record is acknowledged";
    Run(1500);
    if (engineer) {
        ASSERT_EQ(WritesOf("BALANCE").size(), 1u);
        EXPECT_EQ(WritesOf("BALANCE")[0].atMs, keyed + 1000);
    }
    Press(KeyCode::F6);
    ASSERT_TRUE(Settle());
    Close();
    EXPECT_TRUE(RunUntil([&] { return !Dlg().loaded(); }, 1000));
    EXPECT_TRUE(RadioBoxes(BoxTexts()).empty()) << RadioBoxes(BoxTexts()).front();
    Run(1000);
    CheckWire(true);
}

void AfterTheTimeOut(PanelFaultRig& b) { b.Run(kResponseMs + 10); }

INSTANTIATE_TEST_SUITE_P(
    Panels, OneLostOrGarbled,
    ::testing::Combine(::testing::Values(
                           // The modem missed the first copy; the resend was answered.
                           ShiftCase{"UserClearFirstCopyLost",
                                     Panel::User,
                                     &kLenientModem,
                                     {{ModemFault::LineLost, ModemStep::Clear}},
                                     [](PanelFaultRig& b) {
                                         static_cast<OneLostOrGarbled&>(b).Clear();
                                         b.Run(1000);
                                     }},
                           ShiftCase{"UserChannelFirstCopyLost",
                                     Panel::User,
                                     &kK45Responder,
                                     {{ModemFault::LineLost, ModemStep::Channel}},
                                     [](PanelFaultRig& b) {
                                         static_cast<OneLostOrGarbled&>(b).ChangeChannel8();
                                         b.Run(1000);
                                     }},
                           // A receive record the modem never had: its time-out is silent, and F5 follows at once.
                           ShiftCase{"ProductionReceiveRecordLost",
                                     Panel::Production,
                                     &kK45Responder,
                                     {{ModemFault::LineLost, ModemStep::Tune}},
                                     [](PanelFaultRig& b) {
                                         b.Press(KeyCode::F6);
                                         AfterTheTimeOut(b);
                                     }},
                           ShiftCase{"EngineerReceiveRecordLost",
                                     Panel::Engineer,
                                     &kK45Responder,
                                     {{ModemFault::LineLost, ModemStep::Tune}},
                                     [](PanelFaultRig& b) {
                                         b.Press(KeyCode::F6);
                                         AfterTheTimeOut(b);
                                     }},
                           // A bare acknowledgement with a bad checksum.
                           ShiftCase{"ProductionBareAcknowledgementGarbled",
                                     Panel::Production,
                                     &kTerseModem,
                                     {{ModemFault::GarbleAck, ModemStep::Tune}},
                                     [](PanelFaultRig& b) {
                                         b.Press(KeyCode::F6);
                                         AfterTheTimeOut(b);
                                     }},
                           ShiftCase{"EngineerBareAcknowledgementGarbled",
                                     Panel::Engineer,
                                     &kTerseModem,
                                     {{ModemFault::GarbleAck, ModemStep::Tune}},
                                     [](PanelFaultRig& b) {
                                         b.Press(KeyCode::F6);
                                         AfterTheTimeOut(b);
                                     }},
                           // A poll whose end record and acknowledgement were both garbled.
                           ShiftCase{"ProductionPollEndAndAcknowledgementGarbled",
                                     Panel::Production,
                                     &kK45Responder,
                                     {{ModemFault::GarbleEnd, ModemStep::Diagnostics},
                                      {ModemFault::GarbleAck, ModemStep::Diagnostics}},
                                     [](PanelFaultRig& b) {
                                         const std::size_t polls = b.WritesOf("AS").size();
                                         ASSERT_TRUE(b.RunUntil([&] { return b.WritesOf("AS").size() > polls; }, 2000));
                                         AfterTheTimeOut(b);
                                     }},
                           ShiftCase{"UserPollEndAndAcknowledgementGarbled",
                                     Panel::User,
                                     &kTerseModem,
                                     {{ModemFault::GarbleEnd, ModemStep::Diagnostics},
                                      {ModemFault::GarbleAck, ModemStep::Diagnostics}},
                                     [](PanelFaultRig& b) {
                                         const std::size_t polls = b.WritesOf("AS").size();
                                         ASSERT_TRUE(b.RunUntil([&] { return b.WritesOf("AS").size() > polls; }, 2000));
                                         AfterTheTimeOut(b);
                                     }}),
                       ::testing::ValuesIn(kLineKinds)),
    [](const ::testing::TestParamInfo<std::tuple<ShiftCase, LineKindRow>>& i) {
        return OnLineName(std::get<0>(i.param).name, i);
    });

// ---- a status record at another address than 0 between a poll's end record and its
// acknowledgement closes nothing: the panel is idle as the acknowledgement arrives, and an F5
// then keys the radio with its transmit mode's command.
class StrayStatusInAPoll : public PanelFaultRig,
                           public ::testing::WithParamInterface<std::tuple<TransmitMode, LineKindRow>> {
protected:
    StrayStatusInAPoll() { OnLine(std::get<1>(GetParam()).kind); }
};

TEST_P(StrayStatusInAPoll, ThePanelIsIdleAtTheAcknowledgementAndF5KeysWithItsMode) {
    const TransmitMode mode = std::get<0>(GetParam());
    modem.answerAs(kLenientModem);
    Open(Panel::Production);
    Dlg().TransmitModeChanged(mode);
    ASSERT_TRUE(Settle());
    AddFault({ModemFault::StrayStatus, ModemStep::Diagnostics});
    const std::size_t polls = WritesOf("AS").size();
    ASSERT_TRUE(RunUntil([&] { return WritesOf("AS").size() > polls; }, 2000));
    const std::int64_t polled = sched.nowMs();
    ASSERT_TRUE(RunUntil([&] { return Idle(); }, kResponseMs));
    // Idle with the acknowledgement, not at the time-out.
    const auto replies = WireAnswers();
    ASSERT_FALSE(replies.empty());
    ASSERT_GE(replies.back().size(), 2u);
    EXPECT_EQ(replies.back()[replies.back().size() - 2].text, StrayStatusRecord());
    EXPECT_LE(sched.nowMs(), replies.back().back().atMs + 20);
    EXPECT_LT(sched.nowMs(), polled + kResponseMs);
    Press(KeyCode::F5);
    const std::int64_t keyed = sched.nowMs();
    ASSERT_TRUE(WritesOf("T1").back().keyed);
    EXPECT_EQ(WritesOf("T1").back().atMs, keyed);
    EXPECT_EQ(watch.xcvr, kTxingText);
    Run(2600);
    const auto plan = PlanTxMode(mode, Dlg().txTime());
    ASSERT_TRUE(plan.has_value());
    std::int64_t at = keyed;
    for (const DelayedLine& d : plan->Lines()) {
        at += d.delayMs;
        const auto sent = WritesOf(Line(d.line));
        ASSERT_EQ(sent.size(), 1u) << Line(d.line);
        EXPECT_EQ(sent[0].atMs, at) << Line(d.line);
    }
    EXPECT_TRUE(told_.empty());
    CheckWire();
}

INSTANTIATE_TEST_SUITE_P(Panels, StrayStatusInAPoll,
                         ::testing::Combine(::testing::Values(TransmitMode::RandomData, TransmitMode::ModBalance),
                                            ::testing::ValuesIn(kLineKinds)),
                         [](const ::testing::TestParamInfo<std::tuple<TransmitMode, LineKindRow>>& i) {
                             return OnLineName(
                                 std::get<0>(i.param) == TransmitMode::RandomData ? "RandomData" : "ModBalance", i);
                         });

// ---- every way of leaving the keyed step within the second after F5 in Mod Balance or Random
// Data drops the keying command still due: F6, Close, the close box, Swap Comm Ports, and the
// give-up of a keyed record the modem left unanswered. Nothing keys the radio after it.
enum class Leave { F6, Close, CloseBox, SwapPorts, GiveUp };
struct LeaveCase {
    Panel panel;
    TransmitMode mode;
    Leave leave;
    int afterMs;  // after F5; 1: while the keyed record awaits its acknowledgement
};
void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << static_cast<int>(c.panel) << "/" << ValueOf(c.mode) << "/" << c.afterMs;
}
std::string LeaveName(const ::testing::TestParamInfo<LeaveCase>& i) {
    const LeaveCase& c = i.param;
    const char* panel = c.panel == Panel::Production ? "Production" : c.panel == Panel::Engineer ? "Engineer" : "User";
    const char* how[] = {"F6", "Close", "CloseBox", "SwapCommPorts", "GiveUp"};
    return std::string(panel) + (c.mode == TransmitMode::ModBalance ? "ModBalance" : "RandomData") +
           how[static_cast<int>(c.leave)] + "After" + std::to_string(c.afterMs) + "ms";
}
class LeavingTheKeyedStep : public PanelFaultRig, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingTheKeyedStep, NoKeyingCommandGoesAfterIt) {
    const LeaveCase& c = GetParam();
    modem.answerAs(kK45Responder);
    Open(c.panel);
    Dlg().TransmitModeChanged(c.mode);
    Dlg().TxTimeChanged(5);
    ASSERT_TRUE(Settle());
    if (c.leave == Leave::GiveUp) AddFault({ModemFault::Silence, ModemStep::Tune});
    Press(KeyCode::F5);
    Run(c.afterMs);
    switch (c.leave) {
    case Leave::F6: Press(KeyCode::F6); break;
    case Leave::Close: Close(); break;
    case Leave::CloseBox:
        Note(Action::Unkeys, "close box");
        Dlg().Unload();
        break;
    case Leave::SwapPorts:
        Note(Action::Unkeys, "Swap Comm Ports");
        Dlg().PortsSwapping();
        break;
    case Leave::GiveUp: break;
    }
    Run(3500);
    // The unkey: the first receive record or "T0" after the action (after F5 for the give-up).
    std::optional<std::size_t> unkey;
    for (std::size_t i = actions_.back().pos; i < writes_.size() && !unkey; ++i)
        if (writes_[i].text == "T0" || (IsTune(writes_[i].text) && !writes_[i].keyed)) unkey = i;
    ASSERT_TRUE(unkey.has_value()) << "the radio was told to receive";
    for (std::size_t i = *unkey; i < writes_.size(); ++i)
        EXPECT_FALSE(StartsWith(writes_[i].text, "BALANCE") || StartsWith(writes_[i].text, "PSUDO") ||
                     (IsTune(writes_[i].text) && writes_[i].keyed))
            << writes_[i].text << " at " << writes_[i].atMs << " after the unkey at " << writes_[*unkey].atMs;
    if (c.leave == Leave::F6) {
        EXPECT_FALSE(WritesOf("T1").back().keyed);
        EXPECT_EQ(watch.xcvr, kRxingText);
        EXPECT_TRUE(told_.empty());
    }
    if (c.leave == Leave::GiveUp) {
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{kTxOffText});
    }
    CheckKeying();
}

INSTANTIATE_TEST_SUITE_P(Panels, LeavingTheKeyedStep,
                         ::testing::Values(LeaveCase{Panel::Production, TransmitMode::ModBalance, Leave::F6, 1},
                                           LeaveCase{Panel::Production, TransmitMode::RandomData, Leave::F6, 400},
                                           LeaveCase{Panel::Production, TransmitMode::RandomData, Leave::F6, 1500},
                                           LeaveCase{Panel::Engineer, TransmitMode::ModBalance, Leave::F6, 400},
                                           LeaveCase{Panel::Engineer, TransmitMode::RandomData, Leave::F6, 1},
                                           LeaveCase{Panel::User, TransmitMode::ModBalance, Leave::F6, 400},
                                           LeaveCase{Panel::User, TransmitMode::RandomData, Leave::F6, 900},
                                           LeaveCase{Panel::Production, TransmitMode::ModBalance, Leave::Close, 300},
                                           LeaveCase{Panel::Engineer, TransmitMode::RandomData, Leave::Close, 1},
                                           LeaveCase{Panel::User, TransmitMode::ModBalance, Leave::Close, 300},
                                           LeaveCase{Panel::Production, TransmitMode::RandomData, Leave::CloseBox, 300},
                                           LeaveCase{Panel::User, TransmitMode::ModBalance, Leave::SwapPorts, 300},
                                           LeaveCase{Panel::Engineer, TransmitMode::ModBalance, Leave::GiveUp, 0},
                                           LeaveCase{Panel::User, TransmitMode::RandomData, Leave::GiveUp, 0}),
                         LeaveName);

// ---- the partner's status request behind an owed unkey: the unkey goes first, then the
// request, and its reply is shown.
TEST_F(PanelFaults, ThePartnersStatusRequestBehindAnOwedUnkeyIsAnsweredAfterTheUnkey) {
    modem.answerAs(kLenientModem);
    Open(Panel::Engineer);
    ASSERT_TRUE(Settle());
    AddFault({ModemFault::Silence, ModemStep::Tune, 0, 1});
    AddFault({ModemFault::Silence, ModemStep::EndTest, 0, -1});
    Press(KeyCode::F5);
    ASSERT_TRUE(RunUntil([&] { return !told_.empty(); }, 5000));
    EXPECT_EQ(told_.back().text, kMayTransmitText);
    Note(Action::Other, "RSSI");
    eng.RequestStatus("RSSI");
    Run(1000);
    EXPECT_TRUE(WritesOf("RSSI").empty()) << "the request went before the unkey";
    ClearFaults();
    ASSERT_TRUE(RunUntil([&] { return told_.back().text == kTxOffLaterText; }, 3000));
    ASSERT_TRUE(RunUntil([&] { return !WritesOf("RSSI").empty(); }, 1000)) << "the request was dropped";
    const Write request = WritesOf("RSSI").back();
    EXPECT_LT(WritesOf("T0").back().atMs, request.atMs);
    shown_.clear();
    EXPECT_TRUE(RunUntil([&] { return !shown_.empty(); }, kResponseMs)) << "its reply is shown";
    EXPECT_EQ(WritesOf("RSSI").size(), 1u);
    CheckReadings(Fates());
    CheckKeying();
}

}  // namespace
}  // namespace k45::test
