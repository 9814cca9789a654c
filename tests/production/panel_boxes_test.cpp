// The message boxes of the test panels and the calibration windows stay up a while, as a real
// modal box does (its loop runs the timers and takes the replies meanwhile), and the operator's
// next action comes a while after the answer. In every row the next action's line goes within the
// window's response time of the action, and every line of the run goes exactly once.
//
// Five kinds of place: what a panel tells from a reply or a time-out; the user panel's redirect
// question asked while a command is open; a calibration question answered so that the window
// stays; what Power Cal tells from its time-outs; a calibration question or message that closes
// the window (the production panel that opened it comes to the front again, and its next key).
// The routes are fault-free, or have one command the modem leaves unanswered where only that
// brings the box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "production/cal_views.h"
#include "production/eng_test.h"
#include "production/panel_rig.h"
#include "production/power_cal.h"
#include "production/prod_test.h"
#include "production/rssi_cal.h"
#include "production/user_test.h"
#include "programming/parms_get_current.h"
#include "programming/parms_rd_wr.h"
#include "programming/radio_off.h"
#include "support/line_kind.h"

namespace k45::test {
namespace {

// ---- what every row shares

// How long a box stays up, and when the operator acts after answering it.
constexpr std::int64_t kBoxUpMs[] = {0, 150, 600, 1500};
constexpr std::int64_t kNextAfterMs[] = {0, 300, 1200};

struct BoxTiming {
    std::int64_t upMs;
    std::int64_t nextAfterMs;
    std::string Name() const {
        return "Up" + std::to_string(upMs) + "ms_Next" + std::to_string(nextAfterMs) + "msAfter";
    }
};

// The fault-free modem in the manners whose answers differ most, on either kind of line.
struct ModemCase {
    LineKindRow line;
    const ModemManner* manner;
    int delayMs;
    std::string Name() const { return LineRowName(line, *manner, delayMs); }
};
const ModemCase kModemCases[] = {
    {kLineKinds[0], &kK45Responder, 5},
    {kLineKinds[0], &kTerseModem, 5},
    {kLineKinds[1], &kK45Responder, 0},
    {kLineKinds[1], &kTerseModem, 0},
};

// Every timing of the box and the next action, on every modem case.
template <class Row, class Place>
std::vector<Row> Crossed(const std::vector<Place>& places) {
    std::vector<Row> rows;
    for (const Place& p : places)
        for (const std::int64_t up : kBoxUpMs)
            for (const std::int64_t after : kNextAfterMs)
                for (const ModemCase& m : kModemCases) rows.push_back({p, {up, after}, m});
    return rows;
}

// A test name of a row.
template <class Row>
std::string RowName(const ::testing::TestParamInfo<Row>& i) {
    return i.param.Name();
}

// The rig with what a run owes the line: the lines of each thing done, counted; the line an action
// must see go within a time; the windows' polls, one a tick of their timer.
class BoxRig : public PanelRig {
protected:
    struct Mark {
        std::int64_t atMs;
        std::size_t writes;
    };

    void UseModem(const ModemCase& m) {
        port->CloseCommPort();
        cable.setLineKind(m.line.kind);
        port->ForceCommPortOpen(TxMode::Programming, {.baudRate = 9600});
        paced_ = m.line.kind == LineKind::Paced;
        modem.answerAs(*m.manner);
        modem.replyDelayMs = m.delayMs;
        // The version line and the dump come later than the rest, as on a busy bench.
        modem.addFault({ModemFault::Late, ModemStep::Version, kSlowFirstAnswersMs, -1});
        modem.addFault({ModemFault::Late, ModemStep::Dump, kSlowFirstAnswersMs, -1});
        modem.switchSetting = 2;
    }

    Mark Now() const { return {sched.nowMs(), hostWrites().size()}; }

    // A window's poll: `line` on the ticks of a timer of periodMs started now, until PollsEnd.
    int PollsFromNow(const std::string& line, int periodMs) {
        polls_.push_back({line, periodMs, sched.nowMs(), std::numeric_limits<std::int64_t>::max()});
        return static_cast<int>(polls_.size()) - 1;
    }
    void PollsEnd(int poll) {
        if (poll >= 0) polls_[static_cast<std::size_t>(poll)].untilMs = sched.nowMs();
    }
    bool IsPoll(const HostWrite& w) const {
        const std::string l = Line(w.bytes);
        return std::any_of(polls_.begin(), polls_.end(), [&](const Poll& p) {
            return l == p.line && w.atMs > p.fromMs && w.atMs <= p.untilMs && (w.atMs - p.fromMs) % p.periodMs == 0;
        });
    }
    // The non-poll lines written since a mark.
    std::vector<std::string> LinesSince(const Mark& m) const {
        std::vector<std::string> r;
        const std::vector<HostWrite> all = hostWrites();
        for (std::size_t i = m.writes; i < all.size(); ++i)
            if (!IsPoll(all[i])) r.push_back(LineToken(Line(all[i].bytes)));
        return r;
    }
    std::size_t Written(const std::string& line) const { return Sent(line).size(); }

    // Lines the design sends for what the run does, in any order.
    void Owe(const std::vector<std::string>& lines) { owed_.insert(owed_.end(), lines.begin(), lines.end()); }
    // `token` is the line of what was done at `from`: it goes within withinMs (plus its own wire
    // time) of it.
    void Due(const std::string& what, const std::string& token, std::int64_t withinMs, const Mark& from) {
        due_.push_back({what, token, from, withinMs});
    }
    void Due(const std::string& what, const std::string& token, std::int64_t withinMs) {
        Due(what, token, withinMs, Now());
    }

    // Every line the run wrote was owed, and went once; every due line went in time.
    void CheckLines() {
        // The last line reaches the modem.
        ASSERT_TRUE(RunUntil([&] { return modem.taken.size() >= hostWrites().size(); }, 500));
        const std::vector<HostWrite> all = hostWrites();
        std::map<std::string, int> sent, owed;
        std::map<std::int64_t, int> perTick;
        for (const HostWrite& w : all) {
            if (IsPoll(w)) ++perTick[w.atMs];
            else ++sent[LineToken(Line(w.bytes))];
        }
        for (const std::string& l : owed_) ++owed[l];
        EXPECT_EQ(sent, owed) << "the lines sent, against those owed\n" << Wire();
        for (const auto& [atMs, n] : perTick) EXPECT_EQ(n, 1) << "polls at " << atMs;
        for (const Deadline& d : due_) {
            std::optional<HostWrite> went;
            for (std::size_t i = d.from.writes; i < all.size() && !went; ++i)
                if (LineToken(Line(all[i].bytes)) == d.token) went = all[i];
            if (!went) {
                ADD_FAILURE() << d.what << " at " << d.from.atMs << ": " << d.token << " never went\n" << Wire();
                continue;
            }
            EXPECT_LE(went->atMs - d.from.atMs, d.withinMs + WireMs(went->bytes))
                << d.what << " at " << d.from.atMs << ": " << d.token << " went at " << went->atMs << "\n"
                << Wire();
        }
        ASSERT_EQ(modem.taken.size(), all.size());
        for (const ReceivedLine& l : modem.taken) EXPECT_TRUE(l.reached);
    }

    // The time a line takes on the wire at 9600 baud (none on a line without wire time).
    std::int64_t WireMs(const std::string& bytes) const {
        return paced_ ? (static_cast<std::int64_t>(bytes.size()) * 10000 + 9599) / 9600 : 0;
    }

    std::string Wire() const {
        std::ostringstream o;
        for (const HostWrite& w : hostWrites())
            o << "  " << w.atMs << " " << LineToken(Line(w.bytes)) << (IsPoll(w) ? " (poll)" : "") << "\n";
        o << "  boxes:";
        for (const ShownBox& b : dialogs.boxes) o << "\n    \"" << b.text << "\" answered at " << b.answeredAtMs;
        return o.str();
    }

    bool RunUntil(const std::function<bool()>& done, std::int64_t limitMs) { return sched.advanceUntil(done, limitMs); }
    // Until a poll of `line` went (the next tick's): its command is open now.
    bool UntilPollGoes(const std::string& line, std::int64_t limitMs) {
        const std::size_t n = Written(line);
        return RunUntil([&] { return Written(line) > n; }, limitMs);
    }

private:
    struct Poll {
        std::string line;
        int periodMs;
        std::int64_t fromMs, untilMs;
    };
    struct Deadline {
        std::string what, token;
        Mark from;
        std::int64_t withinMs;
    };
    std::vector<Poll> polls_;
    std::vector<std::string> owed_;
    std::vector<Deadline> due_;
    bool paced_ = true;
};

// ---- the panels

using ProdView = QuietProdView;
using UserView = QuietUserView;

enum class Panel { Production, Engineer, User };
const char* PanelName(Panel p) {
    switch (p) {
    case Panel::Production: return "Production";
    case Panel::Engineer: return "Engineer";
    case Panel::User: return "User";
    }
    return "";
}

// One of the three panels.
class PanelUnderTest {
public:
    PanelUnderTest(Panel which, PanelLinks links) : which_(which) {
        switch (which) {
        case Panel::Production: dlg_ = std::make_unique<ProdTestDialogue>(links, prodView_); break;
        case Panel::Engineer: dlg_ = std::make_unique<EngTestDialogue>(links, engView_); break;
        case Panel::User: dlg_ = std::make_unique<UserTestDialogue>(links, userView_); break;
        }
    }
    TestPanelDialogue* operator->() { return dlg_.get(); }
    // The user panel's "AR" is an exchange of its own; the others post it.
    void Clear() {
        if (which_ == Panel::User) user().ClearButton();
        else dlg_->ClearDiagnosticsButton();
    }
    UserTestDialogue& user() { return static_cast<UserTestDialogue&>(*dlg_); }

private:
    Panel which_;
    ProdView prodView_;
    QuietPanelView<TestPanelView> engView_;
    UserView userView_;
    std::unique_ptr<TestPanelDialogue> dlg_;
};

// The operator's next action on a panel (Poll: none, the panel's next poll is the line that
// follows).
enum class PanelKey { F5, F6, PgUp, Clear, F9, Close, Reopen, Poll };
const char* PanelKeyName(PanelKey k) {
    switch (k) {
    case PanelKey::F5: return "F5";
    case PanelKey::F6: return "F6";
    case PanelKey::PgUp: return "PgUp";
    case PanelKey::Clear: return "Clear";
    case PanelKey::F9: return "F9";
    case PanelKey::Close: return "Close";
    case PanelKey::Reopen: return "Reopen";
    case PanelKey::Poll: return "Poll";
    }
    return "";
}

class PanelBoxRig : public BoxRig {
protected:
    PanelBoxRig(Panel which, const ModemCase& m, const BoxTiming& t) : which_(which), dlg(which, Links()) {
        UseModem(m);
        dialogs.keepBoxesUp(sched, t.upMs);
        host.onClose = [this] {
            dlg->Unload();
            PollsEnd(poll_);
        };
    }
    bool Idle() { return dlg->dialogState() == TestPanelState::Idle; }

    // Loaded and activated: the parameter read, then the set-up.
    void Open() {
        poll_ = PollsFromNow("AS", TestPanelDialogue::kDiagnosticsMs);
        dlg->Load();
        dlg->Activate();
        Owe(SetUpLines());
    }
    std::vector<std::string> SetUpLines() const {
        return which_ == Panel::User ? std::vector<std::string>{"?", "DE", "CSWITCH", "T1"}
                                     : std::vector<std::string>{"?", "DE", "T1"};
    }
    bool Opened() {
        return RunUntil([&] { return dlg->parametersTaken() && Idle(); }, 20000);
    }

    // The operator's key: its line is due within a response time.
    void Press(PanelKey key) {
        const std::string what = PanelKeyName(key);
        const auto line = [&](const std::string& token) {
            Owe({token});
            Due(what, token, TestPanelDialogue::kResponseMs);
        };
        switch (key) {
        case PanelKey::F5:
            line("T1 keyed");
            dlg->KeyDown({KeyCode::F5});
            break;
        case PanelKey::F6:
            line("T1");
            dlg->KeyDown({KeyCode::F6});
            break;
        case PanelKey::PgUp:
            line("T1");
            dlg->KeyDown({KeyCode::PageUp});
            break;
        case PanelKey::Clear:
            line("AR");
            dlg.Clear();
            break;
        case PanelKey::F9:
            // The parameters read again, and the radio set up anew with them; the reader's "?"
            // goes after its own delay.
            Due(what, "?", ParmsGetCurrentDialogue::kDelayMs);
            Owe(SetUpLines());
            dlg->KeyDown({KeyCode::F9});
            break;
        case PanelKey::Close:
            line("T0");
            dlg->CloseButton();
            break;
        case PanelKey::Reopen:
            // The reader's "?" goes after its own delay.
            Due(what, "?", ParmsGetCurrentDialogue::kDelayMs);
            Open();
            break;
        case PanelKey::Poll: Due("the poll that follows", "AS", TestPanelDialogue::kDiagnosticsMs); break;
        }
    }

    Panel which_;
    PanelUnderTest dlg;
    int poll_ = -1;
};

// ---- a panel tells the operator something from a reply or a time-out, then the next key

enum class PanelTell {
    TxOff,       // F5's keyed record unanswered: the unkey went and was acknowledged
    EndTest,     // Close's "T0" unanswered: "Unit Not Responding to End Test!", the window closes
    TxOffLater,  // the keyed record and every copy of its unkey unanswered ("may still be
                 // transmitting"); the modem answers again and the poll's unkey is acknowledged
};
const char* PanelTellName(PanelTell p) {
    switch (p) {
    case PanelTell::TxOff: return "TxOff";
    case PanelTell::EndTest: return "EndTest";
    case PanelTell::TxOffLater: return "TxOffLater";
    }
    return "";
}

struct PanelTellPlace {
    Panel panel;
    PanelTell tell;
    PanelKey next;
};
struct PanelTellRow {
    PanelTellPlace place;
    BoxTiming timing;
    ModemCase modem;
    std::string Name() const {
        return std::string(PanelName(place.panel)) + "_" + PanelTellName(place.tell) + "_Then" +
               PanelKeyName(place.next) + "_" + timing.Name() + "_" + modem.Name();
    }
    friend void PrintTo(const PanelTellRow& r, std::ostream* os) { *os << r.Name(); }
};

class PanelTells : public PanelBoxRig, public ::testing::WithParamInterface<PanelTellRow> {
protected:
    PanelTells() : PanelBoxRig(GetParam().place.panel, GetParam().modem, GetParam().timing) {}
};

TEST_P(PanelTells, TheNextKeysLineGoesInTime) {
    const PanelTellRow& r = GetParam();
    const bool user = r.place.panel == Panel::User;
    Open();
    ASSERT_TRUE(Opened());
    const auto next = [this, &r] { Press(r.place.next); };
    switch (r.place.tell) {
    case PanelTell::TxOff:
        modem.addFault({ModemFault::Silence, ModemStep::Tune, 0, 1});
        dialogs.expectBox(kTxOffText, MsgAnswer::OK, r.timing.upMs, next, r.timing.nextAfterMs);
        // The first acknowledgement of "T0" may be the keyed record's, late: "T0" goes once more.
        Owe({"T1 keyed", "T0", "T0"});
        break;
    case PanelTell::EndTest:
        // The user panel sends "T0" three times more before it gives up.
        modem.addFault({ModemFault::Silence, ModemStep::EndTest, 0, user ? 4 : 1});
        dialogs.expectBox(kEndTestText, MsgAnswer::OK, r.timing.upMs, next, r.timing.nextAfterMs);
        Owe(user ? std::vector<std::string>{"T0", "T0", "T0", "T0"} : std::vector<std::string>{"T0"});
        break;
    case PanelTell::TxOffLater:
        // The poll after the first box's answer, or one while it is up, sends the unkey again.
        modem.addFault({ModemFault::Silence, ModemStep::Tune, 0, 1});
        modem.addFault({ModemFault::Silence, ModemStep::EndTest, 0, 4});
        dialogs.expectBox(kMayTransmitText);
        dialogs.expectBox(kTxOffLaterText, MsgAnswer::OK, r.timing.upMs, next, r.timing.nextAfterMs);
        // The unkey and its three resends, then the poll's.
        Owe({"T1 keyed", "T0", "T0", "T0", "T0", "T0"});
        break;
    }
    if (r.place.tell == PanelTell::EndTest) dlg->CloseButton();
    else dlg->KeyDown({KeyCode::F5});
    ASSERT_TRUE(RunUntil([&] { return dialogs.pendingExpectations() == 0; }, 20000)) << Wire();
    sched.advance(r.timing.upMs + r.timing.nextAfterMs + 5000);
    CheckLines();
}

std::vector<PanelTellPlace> PanelTellPlaces() {
    using enum PanelKey;
    // clang-format off
    const struct {
        Panel panel;
        PanelTell tell;
        std::vector<PanelKey> next;
    } places[] = {
        {Panel::Production, PanelTell::TxOff,      {F5, F6, PgUp, F9, Close, Poll}},
        {Panel::Engineer,   PanelTell::TxOff,      {F5, F6, PgUp, F9, Close, Poll}},
        {Panel::User,       PanelTell::TxOff,      {F5, F6, Clear, F9, Close, Poll}},
        {Panel::Production, PanelTell::EndTest,    {Reopen}},
        {Panel::Engineer,   PanelTell::EndTest,    {Reopen}},
        {Panel::User,       PanelTell::EndTest,    {Reopen}},
        {Panel::Production, PanelTell::TxOffLater, {F5, F6, Clear, Close, Poll}},
        {Panel::Engineer,   PanelTell::TxOffLater, {F5, PgUp, Close, Poll}},
        {Panel::User,       PanelTell::TxOffLater, {F6, Clear, Close, Poll}},
    };
    // clang-format on
    std::vector<PanelTellPlace> r;
    for (const auto& p : places)
        for (const PanelKey k : p.next) r.push_back({p.panel, p.tell, k});
    return r;
}

INSTANTIATE_TEST_SUITE_P(Boxes, PanelTells, ::testing::ValuesIn(Crossed<PanelTellRow>(PanelTellPlaces())),
                         RowName<PanelTellRow>);

// ---- the user panel's redirect question, asked while a command is open

enum class OpenCommand { Poll, TuneRecord };

struct RedirectPlace {
    OpenCommand open;
    MsgAnswer answer;  // OK or Cancel
    PanelKey next;
};
struct RedirectRow {
    RedirectPlace place;
    BoxTiming timing;
    ModemCase modem;
    std::string Name() const {
        return std::string(place.open == OpenCommand::Poll ? "DuringThePoll" : "AfterF6") +
               (place.answer == MsgAnswer::OK ? "_OK" : "_Cancel") + "_Then" + PanelKeyName(place.next) + "_" +
               timing.Name() + "_" + modem.Name();
    }
    friend void PrintTo(const RedirectRow& r, std::ostream* os) { *os << r.Name(); }
};

class RedirectQuestion : public PanelBoxRig, public ::testing::WithParamInterface<RedirectRow> {
protected:
    RedirectQuestion() : PanelBoxRig(Panel::User, GetParam().modem, GetParam().timing) {}
};

// The modem's channel 8 goes to channel 3: the question offers that; OK sends "CHANNEL03" within a
// response time of the answer, Cancel nothing.
TEST_P(RedirectQuestion, TheAnswersLineAndTheNextKeysGoInTime) {
    const RedirectRow& r = GetParam();
    Open();
    ASSERT_TRUE(Opened());
    if (r.place.open == OpenCommand::Poll) {
        ASSERT_TRUE(UntilPollGoes("AS", 2000));
    } else {
        Owe({"T1"});
        dlg->KeyDown({KeyCode::F6});
    }
    dialogs.expectBox(
        "Do you want to Re-Direct Channel 8 to Channel 3?", r.place.answer, r.timing.upMs,
        [this, &r] { Press(r.place.next); }, r.timing.nextAfterMs);
    const Mark asked = Now();
    dlg.user().ChannelChangeButton();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    if (r.place.answer == MsgAnswer::OK) {
        Owe({"CHANNEL03"});
        Due("OK", "CHANNEL03", TestPanelDialogue::kResponseMs, {dialogs.boxes[0].answeredAtMs, asked.writes});
    }
    sched.advance(6000);
    EXPECT_EQ(modem.channelCommands, r.place.answer == MsgAnswer::OK ? std::vector<int>{3} : std::vector<int>{});
    CheckLines();
}

std::vector<RedirectPlace> RedirectPlaces() {
    std::vector<RedirectPlace> r;
    for (const OpenCommand open : {OpenCommand::Poll, OpenCommand::TuneRecord})
        for (const MsgAnswer answer : {MsgAnswer::OK, MsgAnswer::Cancel})
            for (const PanelKey next : {PanelKey::F5, PanelKey::F6, PanelKey::Clear, PanelKey::Close, PanelKey::Poll})
                r.push_back({open, answer, next});
    return r;
}

INSTANTIATE_TEST_SUITE_P(Boxes, RedirectQuestion, ::testing::ValuesIn(Crossed<RedirectRow>(RedirectPlaces())),
                         RowName<RedirectRow>);

// ---- the calibration windows, opened from the production panel

enum class Cal { Power, Rssi, TempComp };

// One of the three calibration windows.
class CalUnderTest {
public:
    CalUnderTest(Cal which, PanelLinks links) : which_(which) {
        switch (which) {
        case Cal::Power: power_ = std::make_unique<PowerCalDialogue>(links, powerView); break;
        case Cal::Rssi: sampler_ = std::make_unique<RssiCalDialogue>(links, rssiView); break;
        case Cal::TempComp: sampler_ = std::make_unique<TempCompDialogue>(links, rssiView); break;
        }
    }
    CalibrationDialogue* operator->() {
        return power_ ? static_cast<CalibrationDialogue*>(power_.get()) : sampler_.get();
    }
    void Load() { power_ ? power_->Load() : sampler_->Load(); }
    void Unload() { power_ ? power_->Unload() : sampler_->Unload(); }
    void Clear() { power_ ? power_->Clear() : sampler_->Clear(); }
    PowerCalDialogue& power() { return *power_; }
    RssiSampleDialogue& sampler() { return *sampler_; }
    RssiCalDialogue& rssi() { return static_cast<RssiCalDialogue&>(*sampler_); }
    TempCompDialogue& temp() { return static_cast<TempCompDialogue&>(*sampler_); }
    // The level the RSSI windows offer now, counted from the first point.
    int point() {
        if (which_ == Cal::Rssi) return rssi().levelIndex();
        return temp().tempIndex() * TempCompDialogue::kLevels + temp().levelIndex();
    }

    RecordingPowerView powerView;
    RecordingRssiView rssiView;

private:
    Cal which_;
    std::unique_ptr<PowerCalDialogue> power_;
    std::unique_ptr<RssiSampleDialogue> sampler_;
};

// The production panel is open and in front; F3 or F4 opens the calibration window, which the
// operator brings to the front (the temperature compensation is opened the same way from its
// menu). When the calibration window closes, and the write it started is over, the panel is in
// front again: its activation sends its tune record, and the operator presses F5 there.
class CalBoxRig : public BoxRig {
protected:
    CalBoxRig(Cal which, const ModemCase& m, const BoxTiming& t)
        : which_(which),
          timing_(t),
          panel{PanelLinks{DialogueLinks::Of(ctx), panelHost}, panelView},
          cal(which, Links()) {
        UseModem(m);
        dialogs.keepBoxesUp(sched, t.upMs);
        panelHost.onClose = [this] { panel.Unload(); };
        host.onClose = [this] {
            cal.Unload();
            PollsEnd(calPoll_);
            host.active = false;
            if (!rdwr.loaded()) PanelInFront();
        };
        rdwrView.onClose = [this] {
            rdwr.Unload();
            if (!cal->loaded()) PanelInFront();
        };
    }

    bool CalIdle() { return cal->dialogState() == CalibrationState::Idle; }

    // The panel open, then the calibration window over it: each reads the parameters and sets the
    // radio up.
    void Open() {
        OpenPanel();
        OpenCalibration();
        Owe({"T1"});
        ASSERT_TRUE(RunUntil([&] { return cal->parametersTaken() && CalIdle() && Written("T1") == 2; }, 20000));
    }
    void OpenPanel() {
        PollsFromNow("AS", TestPanelDialogue::kDiagnosticsMs);
        panel.Load();
        panel.Activate();
        Owe({"?", "DE", "T1"});
        ASSERT_TRUE(
            RunUntil([&] { return panel.parametersTaken() && panel.dialogState() == TestPanelState::Idle; }, 20000));
    }
    // F3 or F4: the calibration window in front, and its parameter read. `polls`: the RSSI windows'
    // "AT" polls are owed from then on.
    void OpenCalibration(bool polls = true) {
        panelHost.active = false;
        if (which_ != Cal::Power && polls) calPoll_ = PollsFromNow("AT", RssiSampleDialogue::kPollMs);
        cal.Load();
        cal->Activate();
        Owe({"?", "DE"});
    }

    // Power Cal: OK keys the radio; OK again measures the point.
    void KeyThePower() {
        Owe({"T1 keyed"});
        cal.power().OK();
        ASSERT_TRUE(RunUntil([&] { return CalIdle(); }, 3000));
    }
    void MeasureThePoint() {
        const int point = cal.power().pointIndex();
        Owe({"AR", "T1", "AT", "T1"});
        cal.power().OK();
        ASSERT_TRUE(RunUntil([&] { return cal.power().pointIndex() == point + 1 && CalIdle(); }, 5000));
    }
    // The RSSI windows: OK takes the next four polls' readings into the point offered.
    void TakeTheLevel() {
        const int point = cal.point();
        ASSERT_TRUE(RunUntil([&] { return CalIdle() && cal.sampler().sampleCount() == 4; }, 3000));
        cal.sampler().OK();
        ASSERT_TRUE(RunUntil([&] { return cal.point() == point + 1; }, 6 * RssiSampleDialogue::kPollMs));
    }

    // The panel is the active child again.
    void PanelInFront() {
        panelHost.active = true;
        panelBackAt_ = sched.nowMs();
        Owe({"T1"});
        Due("the panel's activation", "T1", TestPanelDialogue::kResponseMs);
        panel.Activate();
        sched.callAt(sched.nowMs() + timing_.nextAfterMs, [this] {
            Owe({"T1 keyed"});
            Due("F5 on the panel", "T1 keyed", TestPanelDialogue::kResponseMs);
            panel.KeyDown({KeyCode::F5});
        });
    }

    Cal which_;
    BoxTiming timing_;
    RigHost panelHost{reader, rdwr};
    ProdView panelView;
    ProdTestDialogue panel;
    CalUnderTest cal;
    int calPoll_ = -1;
    std::optional<std::int64_t> panelBackAt_;
};

// ---- a calibration question answered so that the window stays, then its next action

enum class CalStay {
    PowerClearWhileKeyedRecordOpen,  // PgUp's keyed record awaits its acknowledgement
    PowerClearWhileMeasuring,        // the point's "AR" just went
    RssiClearWhilePollOpen,          // a poll's "AT" just went
    TempClearWhilePollOpen,
    TempCancelWhilePollOpen,  // after a point was skipped
};
const char* CalStayName(CalStay s) {
    switch (s) {
    case CalStay::PowerClearWhileKeyedRecordOpen: return "PowerCal_ClearWhileKeyedRecordOpen";
    case CalStay::PowerClearWhileMeasuring: return "PowerCal_ClearWhileMeasuring";
    case CalStay::RssiClearWhilePollOpen: return "RssiCal_ClearWhilePollOpen";
    case CalStay::TempClearWhilePollOpen: return "TempComp_ClearWhilePollOpen";
    case CalStay::TempCancelWhilePollOpen: return "TempComp_CancelWhilePollOpen";
    }
    return "";
}
Cal CalOf(CalStay s) {
    switch (s) {
    case CalStay::PowerClearWhileKeyedRecordOpen:
    case CalStay::PowerClearWhileMeasuring: return Cal::Power;
    case CalStay::RssiClearWhilePollOpen: return Cal::Rssi;
    default: return Cal::TempComp;
    }
}

// The next action: Power Cal's OK, PgUp or F9; the RSSI windows' OK, whose readings come from the
// polls that follow.
enum class CalKey { OK, PgUp, F9 };
const char* CalKeyName(CalKey k) {
    switch (k) {
    case CalKey::OK: return "OK";
    case CalKey::PgUp: return "PgUp";
    case CalKey::F9: return "F9";
    }
    return "";
}

struct CalStayPlace {
    CalStay stay;
    CalKey next;
};
struct CalStayRow {
    CalStayPlace place;
    BoxTiming timing;
    ModemCase modem;
    std::string Name() const {
        return std::string(CalStayName(place.stay)) + "_No_Then" + CalKeyName(place.next) + "_" + timing.Name() + "_" +
               modem.Name();
    }
    friend void PrintTo(const CalStayRow& r, std::ostream* os) { *os << r.Name(); }
};

class CalStays : public CalBoxRig, public ::testing::WithParamInterface<CalStayRow> {
protected:
    CalStays() : CalBoxRig(CalOf(GetParam().place.stay), GetParam().modem, GetParam().timing) {}

    // Power Cal's next action. Where a point was being measured, what OK and PgUp mean depends on
    // how far the point got: still keyed (only "AR" went), OK measures and PgUp sends a keyed
    // record; else OK keys and PgUp sends a receive record. The point's lines that went before the
    // action are owed; the rest are cut off by it.
    void PowerNext(CalKey key, std::optional<Mark> measuring) {
        bool keyed = true;
        if (measuring) {
            const std::vector<std::string> point = LinesSince(*measuring);
            Owe(point);
            keyed = point.size() == 1;
        }
        if (key == CalKey::OK) {
            Owe(keyed ? std::vector<std::string>{"AR", "T1", "AT", "T1"} : std::vector<std::string>{"T1 keyed"});
            Due("OK", keyed ? "AR" : "T1 keyed", PowerCalDialogue::kResponseMs);
            cal.power().OK();
        } else {
            Owe({keyed ? "T1 keyed" : "T1"});
            Due("PgUp", keyed ? "T1 keyed" : "T1", PowerCalDialogue::kResponseMs);
            cal.power().KeyDown({KeyCode::PageUp});
        }
    }
};

TEST_P(CalStays, TheNextActionsLineGoesInTime) {
    const CalStayRow& r = GetParam();
    Open();
    std::function<void()> next;
    std::string question;
    std::optional<Mark> measuring;
    int point = 0;
    switch (r.place.stay) {
    case CalStay::PowerClearWhileKeyedRecordOpen:
        KeyThePower();
        Owe({"T1 keyed"});
        cal.power().KeyDown({KeyCode::PageUp});
        question = "Do you want to Clear (use default) Power Curve Settings?";
        break;
    case CalStay::PowerClearWhileMeasuring:
        KeyThePower();
        measuring = Now();
        cal.power().OK();
        ASSERT_EQ(LinesSince(*measuring), std::vector<std::string>{"AR"});
        question = "Do you want to Clear (use default) Power Curve Settings?";
        break;
    case CalStay::RssiClearWhilePollOpen: question = "Do you want to Clear (use default) RSSI Curve Settings?"; break;
    case CalStay::TempClearWhilePollOpen: question = "Do you want to Clear (use default) RSSI Temp Comp Table?"; break;
    case CalStay::TempCancelWhilePollOpen:
        cal.temp().Skip();
        question = "Do you want to Cancel and lose the Data Points taken?";
        break;
    }
    if (CalOf(r.place.stay) == Cal::Power) {
        next = [this, &r, measuring] { PowerNext(r.place.next, measuring); };
    } else {
        ASSERT_TRUE(UntilPollGoes("AT", 2000));
        point = cal.point();
        // OK sends nothing: the poll that follows is the line, and its readings take the point.
        next = [this, &point] {
            Due("OK: the poll that follows", "AT", RssiSampleDialogue::kPollMs);
            cal.sampler().OK();
        };
    }
    dialogs.expectBox(question, MsgAnswer::No, r.timing.upMs, next, r.timing.nextAfterMs);
    if (r.place.stay == CalStay::TempCancelWhilePollOpen) cal.temp().CancelButton();
    else cal.Clear();
    ASSERT_TRUE(cal->loaded());
    sched.advance(8000);
    EXPECT_TRUE(cal->loaded());
    if (CalOf(r.place.stay) != Cal::Power) {
        EXPECT_EQ(cal.point(), point + 1) << "the readings took the point";
    }
    CheckLines();
}

std::vector<CalStayPlace> CalStayPlaces() {
    return {
        {CalStay::PowerClearWhileKeyedRecordOpen, CalKey::OK}, {CalStay::PowerClearWhileKeyedRecordOpen, CalKey::PgUp},
        {CalStay::PowerClearWhileMeasuring, CalKey::OK},       {CalStay::PowerClearWhileMeasuring, CalKey::PgUp},
        {CalStay::RssiClearWhilePollOpen, CalKey::OK},         {CalStay::TempClearWhilePollOpen, CalKey::OK},
        {CalStay::TempCancelWhilePollOpen, CalKey::OK},
    };
}

INSTANTIATE_TEST_SUITE_P(Boxes, CalStays, ::testing::ValuesIn(Crossed<CalStayRow>(CalStayPlaces())),
                         RowName<CalStayRow>);

// ---- what Power Cal tells from its time-outs, then the operator's next key

enum class PowerTell {
    TxOff,          // PgUp's keyed record unanswered through its resends: the unkey acknowledged
    PointNotTaken,  // the point's "AT" unanswered through its resends: the unkey acknowledged
    TxOffLater,     // the keyed record and every copy of its unkey unanswered ("may still be
                    // transmitting"); OK sends the unkey again, and the modem acknowledges it
};
const char* PowerTellName(PowerTell t) {
    switch (t) {
    case PowerTell::TxOff: return "TxOff";
    case PowerTell::PointNotTaken: return "PointNotTaken";
    case PowerTell::TxOffLater: return "TxOffLater";
    }
    return "";
}

struct PowerTellPlace {
    PowerTell tell;
    CalKey next;
};
struct PowerTellRow {
    PowerTellPlace place;
    BoxTiming timing;
    ModemCase modem;
    std::string Name() const {
        return std::string("PowerCal_") + PowerTellName(place.tell) + "_Then" + CalKeyName(place.next) + "_" +
               timing.Name() + "_" + modem.Name();
    }
    friend void PrintTo(const PowerTellRow& r, std::ostream* os) { *os << r.Name(); }
};

class PowerCalTells : public CalBoxRig, public ::testing::WithParamInterface<PowerTellRow> {
protected:
    PowerCalTells() : CalBoxRig(Cal::Power, GetParam().modem, GetParam().timing) {}

    // After the give-up the radio receives: OK keys it, PgUp sends a receive record, F9 reads the
    // parameters again and sets the radio up receiving.
    void Next(CalKey key) {
        switch (key) {
        case CalKey::OK:
            Owe({"T1 keyed"});
            Due("OK", "T1 keyed", PowerCalDialogue::kResponseMs);
            cal.power().OK();
            break;
        case CalKey::PgUp:
            Owe({"T1"});
            Due("PgUp", "T1", PowerCalDialogue::kResponseMs);
            cal.power().KeyDown({KeyCode::PageUp});
            break;
        case CalKey::F9:
            Owe({"?", "DE", "T1"});
            Due("F9", "?", ParmsGetCurrentDialogue::kDelayMs);
            cal.power().KeyDown({KeyCode::F9});
            break;
        }
    }
};

TEST_P(PowerCalTells, TheNextKeysLineGoesInTime) {
    const PowerTellRow& r = GetParam();
    Open();
    KeyThePower();
    const auto next = [this, &r] { Next(r.place.next); };
    switch (r.place.tell) {
    case PowerTell::TxOff:
        modem.addFault({ModemFault::Silence, ModemStep::Tune, 0, 4});
        dialogs.expectBox(kTxOffText, MsgAnswer::OK, r.timing.upMs, next, r.timing.nextAfterMs);
        // The first acknowledgement of the unkey may be the keyed record's, late: it goes once more.
        Owe({"T1 keyed", "T1 keyed", "T1 keyed", "T1 keyed", "T1", "T1"});
        cal.power().KeyDown({KeyCode::PageUp});
        break;
    case PowerTell::PointNotTaken:
        modem.addFault({ModemFault::Silence, ModemStep::Sample, 0, 4});
        dialogs.expectBox(kPointNotTakenText, MsgAnswer::OK, r.timing.upMs, next, r.timing.nextAfterMs);
        Owe({"AR", "T1", "AT", "AT", "AT", "AT", "T1"});
        cal.power().OK();
        break;
    case PowerTell::TxOffLater:
        modem.addFault({ModemFault::Silence, ModemStep::Tune, 0, 8});
        // The operator's OK after the first box sends the owed unkey, which the modem acknowledges.
        dialogs.expectBox(
            kMayTransmitText, MsgAnswer::OK, r.timing.upMs,
            [this] {
                Owe({"T1"});
                Due("OK behind the owed unkey", "T1", PowerCalDialogue::kResponseMs);
                cal.power().OK();
            },
            r.timing.nextAfterMs);
        dialogs.expectBox(kTxOffLaterText, MsgAnswer::OK, r.timing.upMs, next, r.timing.nextAfterMs);
        Owe({"T1 keyed", "T1 keyed", "T1 keyed", "T1 keyed", "T1", "T1", "T1", "T1"});
        cal.power().KeyDown({KeyCode::PageUp});
        break;
    }
    ASSERT_TRUE(RunUntil([&] { return dialogs.pendingExpectations() == 0; }, 20000)) << Wire();
    sched.advance(r.timing.upMs + r.timing.nextAfterMs + 5000);
    EXPECT_TRUE(cal->loaded());
    CheckLines();
}

std::vector<PowerTellPlace> PowerTellPlaces() {
    std::vector<PowerTellPlace> r;
    for (const PowerTell t : {PowerTell::TxOff, PowerTell::PointNotTaken, PowerTell::TxOffLater})
        for (const CalKey k : {CalKey::OK, CalKey::PgUp, CalKey::F9}) r.push_back({t, k});
    return r;
}

INSTANTIATE_TEST_SUITE_P(Boxes, PowerCalTells, ::testing::ValuesIn(Crossed<PowerTellRow>(PowerTellPlaces())),
                         RowName<PowerTellRow>);

// ---- a calibration question or message that closes the window: the write it starts, then the
// panel in front again

enum class CalEnd {
    LastPoint,       // Power Cal: the receive record after the fifth point acknowledged; the RSSI
                     // windows: the fourth reading of the last point (their polls go on)
    ClearWhileOpen,  // Power Cal: PgUp's keyed record awaits its acknowledgement (the radio is
                     // unkeyed as the window goes); the RSSI windows: a poll's "AT" just went
    SkipToEndWhilePollOpen,
    CancelWhilePollOpen,  // after a point was skipped
    UnsupportedModem,     // "This K45M Modem Does Not Support this Test!" as the parameters come
};
const char* CalEndName(CalEnd e) {
    switch (e) {
    case CalEnd::LastPoint: return "LastPoint";
    case CalEnd::ClearWhileOpen: return "ClearWhileOpen";
    case CalEnd::SkipToEndWhilePollOpen: return "SkipToEndWhilePollOpen";
    case CalEnd::CancelWhilePollOpen: return "CancelWhilePollOpen";
    case CalEnd::UnsupportedModem: return "UnsupportedModem";
    }
    return "";
}
const char* CalName(Cal c) {
    switch (c) {
    case Cal::Power: return "PowerCal";
    case Cal::Rssi: return "RssiCal";
    case Cal::TempComp: return "TempComp";
    }
    return "";
}

struct Answer {
    const char* text;  // a part of the question
    MsgAnswer answer;
};
struct CalEndPlace {
    Cal cal;
    CalEnd end;
    const char* answersName;
    std::vector<Answer> answers;
    bool writes;  // the answers start a write of the parameters
};
struct CalEndRow {
    CalEndPlace place;
    BoxTiming timing;
    ModemCase modem;
    std::string Name() const {
        return std::string(CalName(place.cal)) + "_" + CalEndName(place.end) + "_" + place.answersName + "_" +
               timing.Name() + "_" + modem.Name();
    }
    friend void PrintTo(const CalEndRow& r, std::ostream* os) { *os << r.Name(); }
};

class CalEnds : public CalBoxRig, public ::testing::WithParamInterface<CalEndRow> {
protected:
    CalEnds() : CalBoxRig(GetParam().place.cal, GetParam().modem, GetParam().timing) {}
};

// The write goes at once (its "?" after the read/write window's own delay), then the panel's
// activation and its F5 each send their record within a response time.
TEST_P(CalEnds, TheWriteAndThePanelsLinesGoInTime) {
    const CalEndRow& r = GetParam();
    const Cal c = r.place.cal;
    if (r.place.end == CalEnd::UnsupportedModem) {
        modemRecord.eepromVersion = 2;
        modemRecord.model = 4;
        ASSERT_TRUE(modem.loadRecord(ctx.state, modemRecord, kModemStamp));
        OpenPanel();
        for (const Answer& a : r.place.answers) dialogs.expectBox(a.text, a.answer);
        // The window sends nothing to a modem it refuses: not a poll either.
        OpenCalibration(false);
    } else {
        Open();
        for (const Answer& a : r.place.answers) dialogs.expectBox(a.text, a.answer);
    }
    Mark before = Now();
    switch (r.place.end) {
    case CalEnd::LastPoint:
        if (c == Cal::Power) {
            for (int p = 0; p + 1 < PowerCalDialogue::kPoints; ++p) {
                KeyThePower();
                MeasureThePoint();
            }
            KeyThePower();
            Owe({"AR", "T1", "AT", "T1"});
            before = Now();
            cal.power().OK();
        } else {
            const int points =
                c == Cal::Rssi ? RssiCalDialogue::kLevels : TempCompDialogue::kLevels * TempCompDialogue::kTemperatures;
            if (c == Cal::Rssi) {
                for (int l = 0; l + 1 < points; ++l) TakeTheLevel();
            } else {
                for (int p = 0; p + 1 < points; ++p) cal.temp().Skip();
            }
            ASSERT_TRUE(RunUntil([&] { return CalIdle() && cal.sampler().sampleCount() == 4; }, 3000));
            before = Now();
            cal.sampler().OK();
        }
        break;
    case CalEnd::ClearWhileOpen:
        if (c == Cal::Power) {
            KeyThePower();
            Owe({"T1 keyed", "T1"});  // PgUp's record, then the receive record as the window goes
            cal.power().KeyDown({KeyCode::PageUp});
        } else {
            ASSERT_TRUE(UntilPollGoes("AT", 2000));
        }
        before = Now();
        cal.Clear();
        break;
    case CalEnd::SkipToEndWhilePollOpen:
    case CalEnd::CancelWhilePollOpen:
        if (r.place.end == CalEnd::CancelWhilePollOpen) cal.temp().Skip();
        ASSERT_TRUE(UntilPollGoes("AT", 2000));
        before = Now();
        if (r.place.end == CalEnd::SkipToEndWhilePollOpen) cal.temp().SkipToEnd();
        else cal.temp().CancelButton();
        break;
    case CalEnd::UnsupportedModem: break;
    }
    // The boxes came (the RSSI windows' after four more polls) and were answered.
    ASSERT_TRUE(RunUntil([&] { return dialogs.pendingExpectations() == 0 && !cal->loaded(); }, 20000)) << Wire();
    if (r.place.writes) {
        Owe(WriteLines());
        Due("the write", "?", ParmsRdWrDialogue::kDelayMs, {dialogs.boxes.back().answeredAtMs, before.writes});
    }
    ASSERT_TRUE(RunUntil([&] { return panelBackAt_.has_value(); }, 20000)) << Wire();
    sched.advance(timing_.nextAfterMs + 4000);
    EXPECT_FALSE(rdwr.loaded());
    CheckLines();
}

std::vector<CalEndPlace> CalEndPlaces() {
    const Answer savePower{"Do you want to Save Power Table?", MsgAnswer::Yes};
    const Answer keepPower{"Do you want to Save Power Table?", MsgAnswer::No};
    const Answer clearPower{"Do you want to Clear (use default) Power Curve Settings?", MsgAnswer::Yes};
    const Answer saveRssi{"Do you want to Save RSSI Table?", MsgAnswer::Yes};
    const Answer keepRssi{"Do you want to Save RSSI Table?", MsgAnswer::No};
    const Answer saveTemp{"Do you want to Save RSSI Temperature Compensation Table?", MsgAnswer::Yes};
    const Answer keepTemp{"Do you want to Save RSSI Temperature Compensation Table?", MsgAnswer::No};
    const Answer clearRssi{"Do you want to Clear (use default) RSSI Curve Settings?", MsgAnswer::Yes};
    const Answer fromPoints{"with the Current Data Points taken", MsgAnswer::Yes};
    const Answer notFromPoints{"with the Current Data Points taken", MsgAnswer::No};
    const Answer fromFile{"with the Current Test File?", MsgAnswer::Yes};
    const Answer notFromFile{"with the Current Test File?", MsgAnswer::No};
    const Answer program{"Do you want to Program the RSSI Temperature Compensation Table?", MsgAnswer::Yes};
    const Answer dontProgram{"Do you want to Program the RSSI Temperature Compensation Table?", MsgAnswer::No};
    const Answer cancelTemp{"Do you want to Cancel and lose the Data Points taken?", MsgAnswer::Yes};
    const Answer clearTemp{"Do you want to Clear (use default) RSSI Temp Comp Table?", MsgAnswer::Yes};
    const Answer unsupported{kUnsupportedModemText, MsgAnswer::OK};
    using enum CalEnd;
    // clang-format off
    return {
        {Cal::Power,    LastPoint,              "Yes",                {savePower},                               true},
        {Cal::Power,    LastPoint,              "No",                 {keepPower},                               false},
        {Cal::Power,    ClearWhileOpen,         "Yes",                {clearPower},                              true},
        {Cal::Power,    UnsupportedModem,       "OK",                 {unsupported},                             false},
        {Cal::Rssi,     LastPoint,              "YesYes",             {saveRssi, saveTemp},                      true},
        {Cal::Rssi,     LastPoint,              "YesNo",              {saveRssi, keepTemp},                      true},
        {Cal::Rssi,     LastPoint,              "NoYes",              {keepRssi, saveTemp},                      true},
        {Cal::Rssi,     LastPoint,              "NoNo",               {keepRssi, keepTemp},                      false},
        {Cal::Rssi,     ClearWhileOpen,         "Yes",                {clearRssi},                               true},
        {Cal::Rssi,     UnsupportedModem,       "OK",                 {unsupported},                             false},
        {Cal::TempComp, LastPoint,              "PointsProgram",      {fromPoints, program},                     true},
        {Cal::TempComp, LastPoint,              "FileDontProgram",    {notFromPoints, fromFile, dontProgram},    false},
        {Cal::TempComp, LastPoint,              "NeitherProgram",     {notFromPoints, notFromFile, program},     true},
        {Cal::TempComp, SkipToEndWhilePollOpen, "PointsProgram",      {fromPoints, program},                     true},
        {Cal::TempComp, SkipToEndWhilePollOpen, "NeitherDontProgram", {notFromPoints, notFromFile, dontProgram}, false},
        {Cal::TempComp, CancelWhilePollOpen,    "Yes",                {cancelTemp},                              false},
        {Cal::TempComp, ClearWhileOpen,         "Yes",                {clearTemp},                               true},
        {Cal::TempComp, UnsupportedModem,       "OK",                 {unsupported},                             false},
    };
    // clang-format on
}

INSTANTIATE_TEST_SUITE_P(Boxes, CalEnds, ::testing::ValuesIn(Crossed<CalEndRow>(CalEndPlaces())), RowName<CalEndRow>);

}  // namespace
}  // namespace k45::test
