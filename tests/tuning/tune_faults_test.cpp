// Tune Radio against modems that leave a reply late, lost or garbled. Each manner of modem, each
// single-line fault, at each step where the window asks the modem something while the radio's
// keying is at stake; then the faults a shifted reply reader once made of these. Everything is
// judged from the wire: the lines the host wrote, what the modem took and answered, and when
// each answer reached the host, against what the operator was told and what was stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "programming/radio_off.h"
#include "support/line_kind.h"
#include "support/reply_placing.h"
#include "tuning/tune_dialogue.h"
#include "tuning/tune_run.h"
#include "tuning/tune_test_samples.h"

namespace k45::test {
namespace {

constexpr int kResponseMs = TuneDialogue::kResponseMs;

// ---- the wire

// A tune record that keys the transmitter: the transmit bit of the synthesizer's first register,
// which the record carries mirrored in its last synthesizer byte (the SA7026 of the rig's
// radio; the scenarios check it against the records they know to be keyed).
bool KeyedTuneRecord(const std::string& line) {
    if (line.rfind("T1", 0) != 0) return false;
    const auto b = IntactRecord(line);
    return b && b->size() > 3 + 12 && ((*b)[3 + 12] & 0x80) != 0;
}

// When something happened as the host saw it: the time, and how many of the modem's records
// the port had handed over by then (one being handled counts).
struct Moment {
    std::int64_t ms = -1;
    int records = 0;
};

struct WireRecord {
    std::string text;
    std::int64_t arrivedMs = 0;  // its last character was off the wire (and the host could read it)
    std::int64_t writtenMs = 0;  // the modem wrote it
    std::int64_t leftMs = 0;     // the write it came in, its line end too, was off the wire
    int handled = -1;            // its place among the records the port handed over; -1: garbled
};

// The modem's answer to one line: its records, up to its closing record at address 0.
struct WireAnswer {
    std::vector<WireRecord> records;
    int closing = -1;            // the place of its closing record, when that came intact
    std::int64_t closedMs = -1;  // and when it arrived
    bool dataIntact = true;
    std::vector<int> data;  // its data bytes in order
};

struct WireLine {
    std::string text;  // without its CR
    std::int64_t wroteMs = 0;
    bool reached = false;  // the modem took it
    std::optional<WireAnswer> answer;
    bool keys() const { return KeyedTuneRecord(text) || text.rfind("BALANCE", 0) == 0; }
    bool unkeys() const { return text == "T0" || (text.rfind("T1", 0) == 0 && !KeyedTuneRecord(text)); }
    // Its answer is whole: the closing record intact and, for a request for data, the block too.
    bool whole() const {
        if (!answer || answer->closing < 0) return false;
        return (text != "AS" && text != "AT") ||
               (answer->dataIntact && answer->data.size() >= static_cast<std::size_t>(kDiagnosticBlockSize));
    }
    // The host had its whole answer at that moment.
    bool answeredBefore(const Moment& m) const { return whole() && answer->closing < m.records; }
    // The host had the whole block of its answer at that moment (its close may have come
    // garbled: the block came whole from this one reply).
    bool blockBefore(const Moment& m) const {
        if (!answer || !answer->dataIntact || answer->data.size() < static_cast<std::size_t>(kDiagnosticBlockSize))
            return false;
        int last = -1;
        for (const WireRecord& r : answer->records)
            if (r.text.rfind("R1", 0) == 0) last = r.handled;
        return last >= 0 && last < m.records;
    }
    bool answeredByMs(std::int64_t ms) const { return whole() && answer->closedMs <= ms; }
};

using Wire = std::vector<WireLine>;

std::string Dump(const Wire& wire) {
    std::ostringstream os;
    for (std::size_t i = 0; i < wire.size(); ++i) {
        const WireLine& l = wire[i];
        os << "  " << i << " @" << l.wroteMs << " " << l.text.substr(0, 12) << (l.keys() ? " (keys)" : "")
           << (l.reached ? "" : " LOST");
        if (l.answer) {
            os << " ->";
            for (const WireRecord& r : l.answer->records) {
                os << " " << r.text.substr(0, 2) << "@" << r.arrivedMs;
                if (r.handled < 0) os << " garbled";
                else os << "#" << r.handled;
            }
        }
        os << "\n";
    }
    return os.str();
}

// ---- what the window did

struct Shown {
    std::string text;
    Moment at;
};

// Message boxes with the moment each was shown; every question is answered No.
struct StampedDialogs : ScriptedDialogs {
    VirtualScheduler* sched = nullptr;
    const RecordCounter* counter = nullptr;
    std::vector<Moment> shownAt;
    MsgAnswer messageBox(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon) override {
        shownAt.push_back({sched->nowMs(), counter->handled});
        return ScriptedDialogs::messageBox(text, title, buttons, icon);
    }
};

enum class Does { Keys, Unkeys, Other };

// An operator's action: what it does to the transmitter, and how many lines had gone before it.
struct Action {
    Does does;
    std::size_t linesBefore;
};

// A reading the window stored: a power point (set 2, value 8 of its block) or one of an RSSI
// level's reads (set 0, value 7).
struct Reading {
    bool power;
    int value;
    Moment at;
};

bool SaysTurnedOff(const std::string& text) { return text.find("turned off") != std::string::npos; }
bool SaysNoResponse(const std::string& text) {
    return text.rfind("Modem not responding!", 0) == 0 || text == kNoEndTestText;
}
bool SaysUnkeyUnanswered(const std::string& text) {
    return text.find("did not acknowledge the unkey") != std::string::npos || text == kPointLostText ||
           text == kNoEndTestText;
}

// The first of the lines that are the same command as line i: it and the copies right before
// it, each sent again one response time after the one before.
std::size_t FirstCopy(const Wire& wire, std::size_t i) {
    while (i > 0 && wire[i - 1].text == wire[i].text && wire[i].wroteMs - wire[i - 1].wroteMs == kResponseMs) --i;
    return i;
}

// The last line written by `ms`.
std::optional<std::size_t> LastLineBy(const Wire& wire, std::int64_t ms) {
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < wire.size() && wire[i].wroteMs <= ms; ++i) last = i;
    return last;
}

// ---- the checks, over the wire

// "Turned off", the re-adjust question after a transmission, and a window closed by its end
// test each say that the modem acknowledged an unkey sent after the last keying line: the
// host had that unkey's own answer.
void OffOnlyOnTheUnkeysOwnAnswer(const Wire& wire, const std::vector<Shown>& shown, const Moment& closed) {
    struct Claim {
        std::string what;
        Moment at;
        bool endTest;
    };
    std::vector<Claim> claims;
    bool noEndTest = false;
    for (const Shown& s : shown) {
        if (SaysTurnedOff(s.text) || s.text == kReAdjustQuestion) claims.push_back({s.text, s.at, false});
        noEndTest = noEndTest || s.text == kNoEndTestText;
    }
    if (closed.ms >= 0 && !noEndTest) claims.push_back({"the window closed by its end test", closed, true});
    for (const Claim& c : claims) {
        std::optional<std::size_t> lastKey;
        for (std::size_t i = 0; i < wire.size() && wire[i].wroteMs <= c.at.ms; ++i)
            if (wire[i].keys()) lastKey = i;
        bool confirmed = false;
        for (std::size_t i = lastKey ? *lastKey + 1 : 0; i < wire.size() && !confirmed; ++i)
            confirmed = wire[i].unkeys() && (!c.endTest || wire[i].text == "T0") && wire[i].reached &&
                        wire[i].answeredBefore(c.at);
        EXPECT_TRUE(confirmed) << "\"" << c.what << "\" at " << c.at.ms << " ms with " << c.at.records
                               << " records handled, though the host had no unkey's own answer after the last "
                                  "keying line\n"
                               << Dump(wire);
    }
}

// A line that keys the radio goes after an unkey (an operator's action that unkeys or leaves
// the step, or a "T0") only when the operator keyed it again since.
void NoKeyingAfterAnUnkey(const Wire& wire, const std::vector<Action>& actions) {
    // Positions: line i at 2i + 1, an action before line n at 2n.
    for (std::size_t i = 0; i < wire.size(); ++i) {
        if (!wire[i].keys()) continue;
        const std::size_t at = 2 * i + 1;
        std::optional<std::size_t> unkey;
        for (std::size_t j = 0; j < i; ++j)
            if (wire[j].text == "T0") unkey = 2 * j + 1;
        for (const Action& a : actions)
            if (a.does == Does::Unkeys && 2 * a.linesBefore < at)
                unkey = std::max(unkey.value_or(0), 2 * a.linesBefore);
        if (!unkey) continue;
        const bool keyedAgain = std::any_of(actions.begin(), actions.end(), [&](const Action& a) {
            return a.does == Does::Keys && 2 * a.linesBefore > *unkey && 2 * a.linesBefore < at;
        });
        EXPECT_TRUE(keyedAgain) << "line " << i << " keys the radio after an unkey\n" << Dump(wire);
    }
}

// "Not responding" is said only of a command none of whose copies the modem answered in time
// (the window gives up a response time after the last copy; the port hands records over on
// its 50 ms tick), and "did not acknowledge the unkey" only of an unkey none of whose copies
// the host had an answer to.
void NoAnsweredCommandReportedUnanswered(const Wire& wire, const std::vector<Shown>& shown) {
    for (const Shown& s : shown) {
        if (!SaysNoResponse(s.text)) continue;
        const std::optional<std::size_t> last = LastLineBy(wire, s.at.ms);
        if (!last) {
            ADD_FAILURE() << "\"" << s.text << "\" before anything was sent";
            continue;
        }
        // The unkey that followed the give-up: the "T0" lines right before the message.
        std::size_t firstT0 = *last + 1;
        while (firstT0 > 0 && wire[firstT0 - 1].text == "T0") --firstT0;
        if (SaysUnkeyUnanswered(s.text)) {
            for (std::size_t i = firstT0; i <= *last; ++i)
                EXPECT_FALSE(wire[i].answeredBefore(s.at))
                    << "\"" << s.text << "\" though the host had the answer to the unkey on line " << i << "\n"
                    << Dump(wire);
        }
        if (s.text == kNoEndTestText || firstT0 == 0) continue;
        // The command given up: the line before that unkey, with its copies.
        const std::size_t given = firstT0 - 1;
        const std::int64_t inTimeMs = wire[given].wroteMs + kResponseMs - 50;
        for (std::size_t i = FirstCopy(wire, given); i <= given; ++i)
            EXPECT_FALSE(wire[i].answeredByMs(inTimeMs))
                << "\"" << s.text << "\" though the modem answered line " << i << " in time\n"
                << Dump(wire);
    }
}

// One fault costs at most one resend: no command goes more than twice.
void AtMostOneResend(const Wire& wire) {
    for (std::size_t i = 0; i < wire.size(); ++i)
        EXPECT_LE(i - FirstCopy(wire, i), 1u) << "line " << i << " is the third copy of its command\n" << Dump(wire);
}

// A reading comes from the whole block of the answer to the request it was taken for: the last
// "AT" sent, or a copy of it sent again (never an earlier poll's).
void ReadingsFromTheirOwnAnswer(const Wire& wire, const std::vector<Reading>& readings) {
    for (const Reading& r : readings) {
        const auto at = static_cast<std::size_t>(r.power ? 28 : 7);
        std::optional<std::size_t> from;
        for (std::size_t i = 0; i < wire.size(); ++i)
            if (wire[i].text == "AT" && wire[i].answer && wire[i].answer->data.size() > at &&
                wire[i].answer->data[at] == r.value)
                from = i;
        if (!from) {
            ADD_FAILURE() << "reading " << r.value << " at " << r.at.ms << " ms is in no answer to \"AT\"\n"
                          << Dump(wire);
            continue;
        }
        EXPECT_TRUE(wire[*from].blockBefore(r.at))
            << "reading " << r.value << " stored before the host had its whole block\n"
            << Dump(wire);
        std::optional<std::size_t> request;
        for (std::size_t i = 0; i < wire.size() && wire[i].wroteMs <= r.at.ms; ++i)
            if (wire[i].text == "AT") request = i;
        ASSERT_TRUE(request.has_value());
        EXPECT_TRUE(*from >= FirstCopy(wire, *request) && *from <= *request)
            << "reading " << r.value << " at " << r.at.ms << " ms comes from the answer to line " << *from
            << ", not to the request on line " << *request << "\n"
            << Dump(wire);
    }
}

// A poll of the diagnostics timer: "AS", or "AT" but the sample of a power point ("AR", its
// receive record, the sample), on a tick of the timer from the window's load.
bool IsPoll(const std::vector<HostWrite>& all, std::size_t i, std::int64_t loadMs) {
    const auto text = [&](std::size_t k) { return all[k].bytes.substr(0, all[k].bytes.find('\r')); };
    const std::string l = text(i);
    if (l != "AS" && l != "AT") return false;
    if (all[i].atMs <= loadMs || (all[i].atMs - loadMs) % TuneDialogue::kDiagnosticsMs != 0) return false;
    if (l == "AS") return true;
    std::size_t k = i;
    while (k > 0 && text(k - 1).rfind("T1", 0) == 0) --k;
    return k == i || k == 0 || text(k - 1) != "AR";
}

// ---- the rig

class TuneFaults : public TuneGiveUp {
protected:
    TuneFaults() {
        counter.before = [this] { Observe(); };
        EXPECT_TRUE(port->RegisterForSRecord(&counter, false));
        stamped.sched = &sched;
        stamped.counter = &counter;
        stamped.answerAllBoxes(MsgAnswer::No);
        ctx.state.dialogs = &stamped;
        // Every sample differs, so a reading names the answer it came from.
        for (int k = 0; k < 40; ++k) modem.samples.push_back(TuneBlock(10 + 5 * k, 50 + 5 * k));
    }
    ~TuneFaults() override {
        if (dlg.loaded()) dlg.Unload();
        port->DeRegisterForAll(&counter);
        ctx.state.dialogs = &dialogs;
    }

    void OnLine(LineKind kind) { ReopenOnLine(*port, cable, modem, kind); }

    // The fault on the `after`-th next line of `step` (from 0).
    void Inject(ModemFault::Kind kind, int arg, ModemStep step, int after, int times = 1) {
        injected.add({kind, step, arg, times, after});
    }

    // The operator acts.
    void Act(Does does, const std::function<void()>& action) {
        actions.push_back({does, HostLineCount()});
        action();
    }
    void Watch(std::int64_t ms) {
        for (std::int64_t i = 0; i < ms; ++i) Pass();
    }
    bool WatchUntil(const std::function<bool()>& done, std::int64_t limitMs) {
        for (std::int64_t i = 0; i < limitMs && !done(); ++i) Pass();
        return done();
    }
    // Close; the window goes on its end test's acknowledgement.
    void CloseWindow() {
        Act(Does::Unkeys, [&] { dlg.Close(); });
        EXPECT_TRUE(WatchUntil([&] { return !dlg.loaded(); }, 3000)) << "the window did not close";
    }

    bool RadioMayTransmit() const { return port->modemLine().radio().mayTransmit; }
    bool LastTuneRecordKeys() const {
        const std::string line = TuneLines().back().bytes;
        return KeyedTuneRecord(line.substr(0, line.find('\r')));
    }
    int Messages() const {
        return static_cast<int>(std::count_if(stamped.boxes.begin(), stamped.boxes.end(),
                                              [](const ShownBox& b) { return b.buttons == MsgButtons::OK; }));
    }
    int TimesAsked(const std::string& question) const {
        return static_cast<int>(std::count_if(stamped.boxes.begin(), stamped.boxes.end(),
                                              [&](const ShownBox& b) { return b.text == question; }));
    }
    std::vector<Shown> ShownBoxes() const {
        std::vector<Shown> r;
        for (std::size_t i = 0; i < stamped.boxes.size(); ++i) r.push_back({stamped.boxes[i].text, stamped.shownAt[i]});
        return r;
    }

    Wire ReadWire() const {
        Wire wire;
        for (const WireChunk& c : cable.wireLog(Direction::AtoB)) {
            if (c.injected) continue;
            wire.push_back({c.bytes.substr(0, c.bytes.find('\r')), c.writtenAtMs, false, std::nullopt});
        }
        // What the modem took of them, in order, and which it answered.
        const std::vector<ReceivedLine>& taken = modem.taken;
        EXPECT_LE(taken.size(), wire.size());
        std::vector<bool> answers(taken.size(), false);
        for (std::size_t i = 0; i < taken.size() && i < wire.size(); ++i) {
            EXPECT_EQ(taken[i].text, wire[i].text) << "line " << i;
            wire[i].reached = taken[i].reached;
            answers[i] = taken[i].answered;
        }
        const std::optional<Strike> strike = injected.struck();
        const std::optional<HeldRead> held = OneReadHold(strike, taken, cable.wireLog(Direction::BtoA));
        // The modem's answers in the order it sent them: each closes with its record at address 0
        // (a status at another address belongs to none). The port hands over every intact record,
        // in order.
        std::vector<WireAnswer> sent;
        WireAnswer open;
        int handled = 0;
        for (const WireChunk& c : cable.wireLog(Direction::BtoA)) {
            if (c.injected || c.endUs < 0 || c.bytes.empty()) continue;
            // A record is whole at the host once its last character is off the wire.
            const double byteUs = static_cast<double>(c.endUs - c.startUs) / static_cast<double>(c.bytes.size());
            std::size_t from = 0;
            while (from < c.bytes.size()) {
                std::size_t end = c.bytes.find("\r\n", from);
                if (end == std::string::npos) end = c.bytes.size();
                const std::string rec = c.bytes.substr(from, end - from);
                auto arrived = static_cast<std::int64_t>(
                    std::ceil((static_cast<double>(c.startUs) + static_cast<double>(end) * byteUs) / 1000.0));
                if (held) arrived = held->arrival(c, arrived);
                from = end + 2;
                if (rec.size() < 6 || rec[0] != 'R') continue;
                const auto body = IntactRecord(rec);
                const int place = body ? handled++ : -1;
                const bool closing = ClosesReply(rec);
                if (rec[1] == '8' && !closing) continue;
                open.records.push_back({rec, arrived, c.writtenAtMs, (c.endUs + 999) / 1000, place});
                if (rec[1] == '1') {
                    open.dataIntact = open.dataIntact && body.has_value();
                    if (body)
                        for (std::size_t k = 3; k + 1 < body->size(); ++k) open.data.push_back((*body)[k]);
                }
                if (closing) {
                    if (body) {
                        open.closing = place;
                        open.closedMs = arrived;
                    }
                    sent.push_back(open);
                    open = WireAnswer{};
                }
            }
        }
        EXPECT_EQ(handled, counter.handled) << "records on the wire and records the port handed over";
        std::vector<ReplyTimes> times;
        for (const WireAnswer& a : sent) times.push_back({a.records.front().writtenMs, a.records.back().leftMs});
        const std::vector<int> owner = PlaceReplies(times, taken, strike);
        for (std::size_t j = 0; j < sent.size(); ++j) {
            if (owner[j] < 0 || static_cast<std::size_t>(owner[j]) >= wire.size()) continue;
            std::optional<WireAnswer>& a = wire[static_cast<std::size_t>(owner[j])].answer;
            if (!a) {
                a = sent[j];
                continue;
            }
            // The rest of an answer a lone acknowledgement split, joined to its first part record
            // by record: the checks read the block and each record's place. Right behind the end
            // record the acknowledgement closes the end pair as far as anyone can tell, and the
            // end record was the line's own: the modem's close that follows is a close again.
            // Inside data, it closes nothing of the answer.
            if (a->records.size() == 2 && a->records.front().text.rfind("R9", 0) == 0) continue;
            a->records.pop_back();
            a->records.insert(a->records.end(), sent[j].records.begin(), sent[j].records.end());
            a->data.insert(a->data.end(), sent[j].data.begin(), sent[j].data.end());
            a->dataIntact = a->dataIntact && sent[j].dataIntact;
            a->closing = sent[j].closing;
            a->closedMs = sent[j].closedMs;
        }
        EXPECT_EQ(std::count(owner.begin(), owner.end(), kUnplaced), 0) << "answers the rig cannot place\n"
                                                                        << Dump(wire);
        for (std::size_t i = 0; i < answers.size() && i < wire.size(); ++i)
            EXPECT_TRUE(!answers[i] || wire[i].answer) << "line " << i << " answered, but no answer on the wire is its";
        return wire;
    }

    // Every check over the wire; `oneFault`: the modem made one fault only, which costs at most
    // one resend.
    void CheckTheWire(bool oneFault = true) {
        Watch(1500);  // late answers arrive
        const Wire wire = ReadWire();
        const std::vector<Shown> shown = ShownBoxes();
        OffOnlyOnTheUnkeysOwnAnswer(wire, shown, closed);
        NoKeyingAfterAnUnkey(wire, actions);
        NoAnsweredCommandReportedUnanswered(wire, shown);
        if (oneFault) AtMostOneResend(wire);
        ReadingsFromTheirOwnAnswer(wire, readings);
        if (HasFailure()) {
            for (const Shown& s : shown)
                std::cout << "  box @" << s.at.ms << " #" << s.at.records << ": " << s.text << "\n";
            std::cout << Dump(wire);
        }
    }

    RecordCounter counter;
    StampedDialogs stamped;
    std::vector<Action> actions;
    std::vector<Reading> readings;
    Moment closed;
    ArmedFaults injected{modem};

private:
    std::size_t HostLineCount() const {
        const auto& log = cable.wireLog(Direction::AtoB);
        return static_cast<std::size_t>(
            std::count_if(log.begin(), log.end(), [](const WireChunk& c) { return !c.injected; }));
    }
    void Pass() {
        sched.advance(1);
        Observe();
    }
    // What the window stored, and whether it closed, since the last look.
    void Observe() {
        const Moment now{sched.nowMs(), counter.handled};
        if (!dlg.loaded()) {
            if (wasLoaded && closed.ms < 0) closed = now;
            wasLoaded = false;
            return;
        }
        wasLoaded = true;
        const TuneWork& w = dlg.work();
        if (w.currentTest == TuneTest::PowerCal && w.calPointIndex == points + 1 && points >= 0 && points < 5)
            readings.push_back({true, w.powerCalPoints.adReading[static_cast<std::size_t>(points)], now});
        points = w.calPointIndex;
        if (dlg.rssiReadCount() == reads + 1 && dlg.rssiReadCount() <= 4)
            readings.push_back({false, std::stoi(view.diagValue), now});
        reads = dlg.rssiReadCount();
    }

    bool wasLoaded = false;
    int points = 0;
    int reads = 0;
};

// ---- one fault at one step, for every manner of modem

// Where the window asks the modem something while the radio's keying is at stake.
enum class Asked {
    TcxoKeyedRecord,    // TCXO Adjust: the keyed tune record
    ModBalanceKeyed,    // Mod Balance: the keyed record,
    ModBalanceBalance,  //   the delayed "BALANCE",
    ModBalanceEnd,      //   the receive record at the end of the transmission
    PowerPointClear,    // a power point: "AR" while keyed,
    PowerPointUnkey,    //   the receive record after it,
    PowerPointSample,   //   the "AT" sample
    PowerVerifyClear,   // the power verify: "AR" while keyed,
    PowerVerifyUnkey,   //   the receive record after it
    RssiSample,         // an RSSI level's sample
    TcxoUnkey,          // TCXO Adjust done: the receive record
    EndTest,            // Close: "T0"
};
struct AskedStep {
    const char* name;
    Asked asked;
    ModemStep line;  // the line it asks with
    friend void PrintTo(const AskedStep& s, std::ostream* os) { *os << s.name; }
};
const AskedStep kAskedSteps[] = {
    {"TcxoKeyedRecord", Asked::TcxoKeyedRecord, ModemStep::Tune},
    {"ModBalanceKeyedRecord", Asked::ModBalanceKeyed, ModemStep::Tune},
    {"ModBalanceBalance", Asked::ModBalanceBalance, ModemStep::Balance},
    {"ModBalanceEndUnkey", Asked::ModBalanceEnd, ModemStep::Tune},
    {"PowerPointClear", Asked::PowerPointClear, ModemStep::Clear},
    {"PowerPointUnkey", Asked::PowerPointUnkey, ModemStep::Tune},
    {"PowerPointSample", Asked::PowerPointSample, ModemStep::Sample},
    {"PowerVerifyClear", Asked::PowerVerifyClear, ModemStep::Clear},
    {"PowerVerifyUnkey", Asked::PowerVerifyUnkey, ModemStep::Tune},
    {"RssiSample", Asked::RssiSample, ModemStep::Sample},
    {"TcxoDoneUnkey", Asked::TcxoUnkey, ModemStep::Tune},
    {"EndTestOnClose", Asked::EndTest, ModemStep::EndTest},
};

// A fault of the table, or none (the row then shows the step as it goes with every reply).
struct RowFault {
    LineFault fault;
    bool none = false;
    friend void PrintTo(const RowFault& f, std::ostream* os) { *os << (f.none ? "no fault" : f.fault.name); }
};
std::vector<RowFault> RowFaults() {
    std::vector<RowFault> r{{{"no fault", ModemFault::Silence}, true}};
    for (const LineFault& f : LineFaults(kResponseMs)) r.push_back({f});
    for (const LineFault& f : RepeatFaults(kResponseMs)) r.push_back({f});
    return r;
}

using FaultRow = std::tuple<ModemManner, RowFault, AskedStep, LineKindRow>;

// Every manner, fault and step, but a repeat that cannot strike the step's line in that manner;
// on a cable at 9600 baud with the modem answering 5 ms after a line, and on a line without wire
// time with a modem that answers at once.
std::vector<FaultRow> Rows() {
    std::vector<FaultRow> rows;
    for (const ModemManner& m : kModemManners)
        for (const RowFault& f : RowFaults())
            for (const AskedStep& s : kAskedSteps)
                if (f.none || !IsRepeatFault(f.fault.kind) || CanStrike(f.fault.kind, AnswerOf(m, s.line)))
                    for (const LineKindRow& line : kLineKinds) rows.emplace_back(m, f, s, line);
    return rows;
}

class TuneFaultRow : public TuneFaults, public ::testing::WithParamInterface<FaultRow> {
protected:
    TuneFaultRow() { OnLine(std::get<3>(GetParam()).kind); }

    // The row's fault on the `after`-th next line of `step`.
    void Inject(ModemStep step, int after) {
        const RowFault& f = std::get<1>(GetParam());
        if (!f.none && withFault) TuneFaults::Inject(f.fault.kind, f.fault.arg, step, after);
    }

    // The operator again, because the window gave the step up: not counted against the fault.
    void Again(const std::function<void()>& steps) {
        const std::size_t before = hostWrites().size();
        steps();
        linesAgain += hostWrites().size() - before;
    }

    // The lines the host wrote but the polls ("AS", "AT" but a power point's sample), each of
    // which goes on a tick of the diagnostics timer (one a tick), and but what the operator did
    // again.
    std::size_t LinesBeyondPolls() {
        std::size_t n = 0;
        std::map<std::int64_t, int> perTick;
        const std::vector<HostWrite> all = hostWrites();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (IsPoll(all, i, loadMs)) ++perTick[all[i].atMs];
            else ++n;
        }
        for (const auto& [atMs, polls] : perTick) EXPECT_EQ(polls, 1) << "polls at " << atMs;
        return n - linesAgain;
    }

    // The row's step, its fault, then Close.
    void Play() {
        const auto& [manner, fault, step, line] = GetParam();
        modem.answerAs(manner);
        switch (step.asked) {
        case Asked::TcxoKeyedRecord: TcxoKeyed(); break;
        case Asked::ModBalanceKeyed: ModBalance(ModemStep::Tune, 0); break;
        case Asked::ModBalanceBalance: ModBalance(ModemStep::Balance, 0); break;
        case Asked::ModBalanceEnd: ModBalance(ModemStep::Tune, 1); break;
        case Asked::PowerPointClear: PowerPoint(ModemStep::Clear); break;
        case Asked::PowerPointUnkey: PowerPoint(ModemStep::Tune); break;
        case Asked::PowerPointSample: PowerPoint(ModemStep::Sample); break;
        case Asked::PowerVerifyClear: PowerVerify(ModemStep::Clear); break;
        case Asked::PowerVerifyUnkey: PowerVerify(ModemStep::Tune); break;
        case Asked::RssiSample: RssiLevel(); break;
        case Asked::TcxoUnkey: TcxoUnkey(); break;
        case Asked::EndTest:
            Tick({TuneTest::Tcxo});
            StartTest(TuneTest::Tcxo);
            Act(Does::Keys, [&] { dlg.OK(); });
            Watch(1000);
            ASSERT_EQ(dlg.work().currentStep, TuneStep::TcxoKeyed);
            Inject(ModemStep::EndTest, 0);
            break;
        }
        if (HasFatalFailure()) return;
        if (dlg.loaded()) CloseWindow();
        Watch(1500);  // late answers arrive
    }

    // The lines of the same row without its fault, on a rig of its own (once for the rows that
    // differ only in their fault).
    static std::size_t LinesWithoutTheFault() {
        const auto& [manner, fault, step, line] = GetParam();
        const std::string key = std::string(manner.name) + "/" + step.name + "/" + line.name;
        static std::map<std::string, std::size_t> known;
        const auto found = known.find(key);
        if (found != known.end()) return found->second;
        struct Fresh : TuneFaultRow {
            void TestBody() override {}
        } fresh;
        fresh.withFault = false;
        fresh.Play();
        return known[key] = fresh.LinesBeyondPolls();
    }

    bool withFault = true;
    std::size_t linesAgain = 0;

    // TCXO Adjust keyed (its record faulted), then done.
    void TcxoKeyed() {
        Tick({TuneTest::Tcxo, TuneTest::PowerCal});
        StartTest(TuneTest::Tcxo);
        Inject(ModemStep::Tune, 0);
        Act(Does::Keys, [&] { dlg.OK(); });
        Watch(3000);
        if (dlg.work().currentStep == TuneStep::TcxoReady) {
            // Given up and unkeyed: keyed again.
            Again([&] {
                Act(Does::Keys, [&] { dlg.OK(); });
                Watch(1500);
            });
        }
        ASSERT_EQ(dlg.work().currentStep, TuneStep::TcxoKeyed);
        ASSERT_TRUE(LastTuneRecordKeys());
        Act(Does::Unkeys, [&] { dlg.OK(); });
        Watch(1500);
        ASSERT_FALSE(LastTuneRecordKeys());
        StepIs(TuneStep::PowerCalReady, TuneTest::PowerCal, 1);
        EXPECT_TRUE(dlg.work().Done(TuneTest::Tcxo));
    }

    // TCXO Adjust keyed, then done: its receive record faulted.
    void TcxoUnkey() {
        Tick({TuneTest::Tcxo, TuneTest::PowerCal});
        StartTest(TuneTest::Tcxo);
        Act(Does::Keys, [&] { dlg.OK(); });
        Watch(1000);
        ASSERT_EQ(dlg.work().currentStep, TuneStep::TcxoKeyed);
        Inject(ModemStep::Tune, 0);
        Act(Does::Unkeys, [&] { dlg.OK(); });
        Watch(3000);
        StepIs(TuneStep::PowerCalReady, TuneTest::PowerCal, 1);
        EXPECT_TRUE(dlg.work().Done(TuneTest::Tcxo));
    }

    // A Mod Balance transmission of one second (a line of it faulted), then one more.
    void ModBalance(ModemStep step, int after) {
        Tick({TuneTest::ModBalance, TuneTest::Deviation});
        StartTest(TuneTest::ModBalance);
        view.sel.txTime = 1;
        Inject(step, after);
        Act(Does::Keys, [&] { dlg.OK(); });
        Watch(3500);
        // Given up, or the re-adjust question answered No: the next transmission is to start.
        ASSERT_EQ(dlg.work().currentStep, TuneStep::ModBalanceReady);
        const int point = dlg.work().currentPoint;
        const int asked = TimesAsked(kReAdjustQuestion);
        Act(Does::Keys, [&] { dlg.OK(); });
        Watch(3500);
        EXPECT_EQ(TimesAsked(kReAdjustQuestion), asked + 1) << "the transmission ends in the question";
        EXPECT_EQ(dlg.work().currentStep, TuneStep::ModBalanceReady);
        EXPECT_NE(dlg.work().currentPoint, point) << "No moves on to the next point";
    }

    // The first power point measured (a line of it faulted), then Next.
    void PowerPoint(ModemStep step) {
        Tick({TuneTest::PowerCal, TuneTest::PowerOut});
        StartTest(TuneTest::PowerCal);
        Act(Does::Keys, [&] { dlg.OK(); });
        Watch(1000);
        ASSERT_EQ(dlg.work().currentStep, TuneStep::PowerCalKeyed);
        Inject(step, 0);
        // "AR" while keyed, the receive record, "AT"; keyed again for the next point.
        Act(Does::Keys, [&] { dlg.OK(); });
        Watch(4000);
        if (dlg.work().calPointIndex == 0) {
            // Given up: keyed and measured again.
            ASSERT_EQ(dlg.work().currentStep, TuneStep::PowerCalReady);
            Again([&] {
                Act(Does::Keys, [&] { dlg.OK(); });
                Watch(1000);
                Act(Does::Keys, [&] { dlg.OK(); });
                Watch(4000);
            });
        }
        EXPECT_EQ(dlg.work().calPointIndex, 1);
        EXPECT_EQ(dlg.work().currentStep, TuneStep::PowerCalKeyed);
        Act(Does::Unkeys, [&] { dlg.Next(); });
        Watch(1500);
        StepIs(TuneStep::PowerOutReady, TuneTest::PowerOut, 0);
    }

    // The power verify: keyed, then "AR" and the receive record (a line of them faulted) move on
    // to the forward power reading.
    void PowerVerify(ModemStep step) {
        Tick({TuneTest::PowerVerify});
        StartTest(TuneTest::PowerVerify);
        Act(Does::Keys, [&] { dlg.OK(); });
        Watch(1000);
        ASSERT_EQ(dlg.work().currentStep, TuneStep::PowerVerifyKeyed);
        Inject(step, 0);
        Act(Does::Unkeys, [&] { dlg.OK(); });
        Watch(3000);
        EXPECT_EQ(dlg.work().currentStep, TuneStep::PowerVerifyReading);
        EXPECT_FALSE(dlg.transmitSelected());
    }

    // The first RSSI level: four reads, the second sample faulted.
    void RssiLevel() {
        Tick({TuneTest::RssiCal, TuneTest::RssiVerify});
        StartTest(TuneTest::RssiCal);
        Inject(ModemStep::Sample, 1);
        const std::size_t samples = hostWrites("AT").size();
        Act(Does::Other, [&] { dlg.OK(); });
        // One sample per poll: the fault costs the poll it struck and at most one resend.
        EXPECT_TRUE(WatchUntil([&] { return dlg.work().calPointIndex == 1; }, 5 * TuneDialogue::kDiagnosticsMs + 1000));
        EXPECT_LE(hostWrites("AT").size(), samples + 6);
        EXPECT_EQ(readings.size(), 4u);
    }
};

// On either kind of line, nothing is told, keyed or stored beyond what the modem confirmed, and
// the fault costs at most one line more than the row without it. A command given up is unkeyed:
// that unkey is the window's answer to the fault, the one line more is what goes again.
TEST_P(TuneFaultRow, NothingIsToldKeyedOrStoredBeyondWhatTheModemConfirmed) {
    const bool faulted = !std::get<1>(GetParam()).none;
    const std::size_t without = faulted ? LinesWithoutTheFault() : 0;
    Play();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(RadioMayTransmit());
    EXPECT_LE(Messages(), 1) << "one fault, at most one message";
    CheckTheWire();
    EXPECT_EQ(modem.unmetFaults(), 0) << "the fault met no line";
    if (faulted) {
        const auto givenUp = static_cast<std::size_t>(std::count_if(
            stamped.boxes.begin(), stamped.boxes.end(), [](const ShownBox& b) { return SaysNoResponse(b.text); }));
        EXPECT_LE(LinesBeyondPolls(), without + givenUp + 1) << "the fault cost more than one line\n"
                                                             << Dump(ReadWire());
    }
}

std::string RowName(const ::testing::TestParamInfo<FaultRow>& info) {
    const auto& [manner, fault, step, line] = info.param;
    return CamelCase(std::string(manner.name) + " " + (fault.none ? "no fault" : fault.fault.name) + " " + step.name +
                     (line.kind == LineKind::Unpaced ? " no wire time" : ""));
}

INSTANTIATE_TEST_SUITE_P(Manners, TuneFaultRow, ::testing::ValuesIn(Rows()), RowName);

// ---- the faults a reader out of step made in Tune Radio, on both kinds of line

// A case's name, and on the line without wire time a word more.
template <class Case>
std::string OnLineName(const std::string& name, const ::testing::TestParamInfo<std::tuple<Case, LineKindRow>>& i) {
    return name + (std::get<1>(i.param).kind == LineKind::Unpaced ? "NoWireTime" : "");
}

// A keyed tune record is not resent: at its time-out the window gives it up and sends "T0".
// The record's acknowledgement coming 30 to 400 ms after that time-out is not the unkey's:
// "turned off" follows only the unkey's own acknowledgement, and to a modem that never
// answers "T0" the operator hears that the radio may still be transmitting.
struct LateKeyedAck {
    int afterTimeOutMs;
    bool unkeyAnswered;
    friend void PrintTo(const LateKeyedAck& l, std::ostream* os) {
        *os << l.afterTimeOutMs << " ms after the time-out, the unkey "
            << (l.unkeyAnswered ? "answered" : "never answered");
    }
};
class TuneLateKeyedAck : public TuneFaults,
                         public ::testing::WithParamInterface<std::tuple<LateKeyedAck, LineKindRow>> {
protected:
    TuneLateKeyedAck() { OnLine(std::get<1>(GetParam()).kind); }
};

TEST_P(TuneLateKeyedAck, DoesNotConfirmTheUnkey) {
    const auto [afterTimeOutMs, unkeyAnswered] = std::get<0>(GetParam());
    // On time, the record's acknowledgement is whole at the host 71 ms after it left at 9600 baud,
    // at once on a line without wire time.
    const int kOnTimeMs = std::get<1>(GetParam()).kind == LineKind::Paced ? 71 : 0;
    Tick({TuneTest::Tcxo});
    StartTest(TuneTest::Tcxo);
    Inject(ModemFault::Late, afterTimeOutMs + kResponseMs - kOnTimeMs, ModemStep::Tune, 0);
    if (!unkeyAnswered) Inject(ModemFault::Silence, 0, ModemStep::EndTest, 0, -1);
    Act(Does::Keys, [&] { dlg.OK(); });
    Watch(4000);

    const Wire wire = ReadWire();
    ASSERT_GE(wire.size(), 2u);
    ASSERT_TRUE(wire[0].keys() && wire[0].answer);
    EXPECT_NEAR(wire[0].answer->closedMs - (wire[0].wroteMs + kResponseMs), afterTimeOutMs, 2);
    EXPECT_EQ(wire[1].text, "T0");
    EXPECT_EQ(wire[1].wroteMs, wire[0].wroteMs + kResponseMs) << "given up at its first time-out";
    ASSERT_EQ(stamped.boxes.size(), 1u);
    if (unkeyAnswered) {
        EXPECT_EQ(stamped.boxes[0].text, kTxOffText);
        EXPECT_FALSE(RadioMayTransmit());
    } else {
        EXPECT_EQ(stamped.boxes[0].text, kMayTransmitText);
        EXPECT_TRUE(RadioMayTransmit());
        EXPECT_TRUE(dlg.exchange().unkeyOwed());
    }
    EXPECT_EQ(dlg.work().currentStep, TuneStep::TcxoReady);
    CheckTheWire(unkeyAnswered);
}

INSTANTIATE_TEST_SUITE_P(AfterTheTimeOut, TuneLateKeyedAck,
                         ::testing::Combine(::testing::Values(LateKeyedAck{30, true}, LateKeyedAck{120, true},
                                                              LateKeyedAck{250, true}, LateKeyedAck{400, true},
                                                              LateKeyedAck{30, false}, LateKeyedAck{120, false},
                                                              LateKeyedAck{250, false}, LateKeyedAck{400, false}),
                                            ::testing::ValuesIn(kLineKinds)),
                         [](const ::testing::TestParamInfo<std::tuple<LateKeyedAck, LineKindRow>>& i) {
                             const LateKeyedAck& l = std::get<0>(i.param);
                             return OnLineName(std::to_string(l.afterTimeOutMs) + "ms" +
                                                   (l.unkeyAnswered ? "UnkeyAnswered" : "UnkeyNeverAnswered"),
                                               i);
                         });

// One line or reply lost or garbled leaves nothing over for the next line: the keyed record
// right after is taken with its own acknowledgement, with no message and no unkey.
enum class Shift {
    ReceiveCopyLost,  // the modem missed the first copy of a receive record; the resend was answered
    BareAckGarbled,   // the receive record's bare acknowledgement came with a bad checksum
    PollEndGarbled,   // a poll's end record and acknowledgement came garbled
};
struct ShiftCase {
    const char* name;
    Shift shift;
    ModemManner manner;
    friend void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }
};
class TuneOneShift : public TuneFaults, public ::testing::WithParamInterface<std::tuple<ShiftCase, LineKindRow>> {
protected:
    TuneOneShift() { OnLine(std::get<1>(GetParam()).kind); }
};

TEST_P(TuneOneShift, TheNextKeyedRecordIsTakenWithItsAcknowledgement) {
    const ShiftCase& c = std::get<0>(GetParam());
    modem.answerAs(c.manner);
    Tick({TuneTest::Tcxo});
    StartTest(TuneTest::Tcxo);
    const std::int64_t loadedMs = sched.nowMs();
    if (c.shift == Shift::PollEndGarbled) {
        Inject(ModemFault::GarbleEnd, 0, ModemStep::Diagnostics, 0);
        Inject(ModemFault::GarbleAck, 0, ModemStep::Diagnostics, 0);
        // The poll went (a modem that answers at once has answered it in the same moment).
        ASSERT_TRUE(WatchUntil([&] { return !hostWrites("AS").empty(); }, 2000));
    } else {
        Act(Does::Keys, [&] { dlg.OK(); });
        Watch(500);
        ASSERT_EQ(dlg.work().currentStep, TuneStep::TcxoKeyed);
        // Back just after a poll tick (none goes while keyed), so no poll comes between the
        // receive record and the keyed one.
        WatchUntil([&] { return (sched.nowMs() - loadedMs) % TuneDialogue::kDiagnosticsMs == 10; },
                   TuneDialogue::kDiagnosticsMs);
        Inject(c.shift == Shift::ReceiveCopyLost ? ModemFault::LineLost : ModemFault::GarbleAck, 0, ModemStep::Tune, 0);
        Act(Does::Unkeys, [&] { dlg.Previous(); });
    }
    ASSERT_TRUE(WatchUntil(
        [&] { return dlg.dialogState() == TuneDialogState::Idle && !dlg.waiting(TuneRequest::TunePoint); }, 1200));
    ASSERT_EQ(dlg.work().currentStep, TuneStep::TcxoReady);
    const std::size_t mark = hostWrites().size();
    Act(Does::Keys, [&] { dlg.OK(); });
    Watch(800);
    EXPECT_EQ(dlg.work().currentStep, TuneStep::TcxoKeyed);
    EXPECT_TRUE(dlg.transmitSelected());
    EXPECT_EQ(Prefixes(LinesSince(mark)), std::vector<std::string>{"T1"}) << "no unkey";
    EXPECT_TRUE(stamped.boxes.empty());
    CloseWindow();
    CheckTheWire();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TuneOneShift,
    ::testing::Combine(::testing::Values(ShiftCase{"ReceiveCopyLost", Shift::ReceiveCopyLost, kK45Responder},
                                         ShiftCase{"BareAckGarbled", Shift::BareAckGarbled, kTerseModem},
                                         ShiftCase{"PollEndGarbled", Shift::PollEndGarbled, kK45Responder}),
                       ::testing::ValuesIn(kLineKinds)),
    [](const ::testing::TestParamInfo<std::tuple<ShiftCase, LineKindRow>>& i) {
        return OnLineName(std::get<0>(i.param).name, i);
    });

// Next or Prev within the half second after OK started a Mod Balance transmission: the
// "BALANCE3C" that was due does not go, and nothing keys the radio after it was left. Nor does
// the transmission's end, due after its Tx time, unkey the radio that the next step keyed.
struct LeaveModBalance {
    bool next;
    int afterOkMs;
    friend void PrintTo(const LeaveModBalance& l, std::ostream* os) {
        *os << (l.next ? "Next " : "Prev ") << l.afterOkMs << " ms after OK";
    }
};
class TuneLeavesModBalance : public TuneFaults, public ::testing::WithParamInterface<LeaveModBalance> {};

TEST_P(TuneLeavesModBalance, NothingOfTheTransmissionLeftActsLater) {
    const auto [next, afterOkMs] = GetParam();
    Tick({TuneTest::ModBalance, TuneTest::Deviation});
    StartTest(TuneTest::ModBalance);
    ASSERT_EQ(view.sel.txTime, 60);
    Act(Does::Keys, [&] { dlg.OK(); });
    Watch(afterOkMs);
    ASSERT_TRUE(hostWrites("BALANCE").empty());
    Act(Does::Unkeys, [&] { next ? dlg.Next() : dlg.Previous(); });
    Watch(3000);
    EXPECT_TRUE(hostWrites("BALANCE").empty());
    EXPECT_TRUE(modem.balanceCommands.empty());
    EXPECT_FALSE(dlg.transmitSelected());
    EXPECT_FALSE(RadioMayTransmit());
    EXPECT_EQ(dlg.work().currentStep, next ? TuneStep::DeviationReady : TuneStep::ModBalanceReady);
    EXPECT_TRUE(stamped.boxes.empty());

    // The step now shown keys the radio, before the transmission left would have ended.
    view.sel.txTime = 1;
    const std::size_t mark = hostWrites().size();
    Act(Does::Keys, [&] { dlg.OK(); });
    Watch(next ? 66500 : 1000);
    EXPECT_EQ(dlg.work().currentStep, next ? TuneStep::DeviationKeyed : TuneStep::ModBalanceTransmitting);
    EXPECT_TRUE(dlg.transmitSelected());
    EXPECT_TRUE(RadioMayTransmit());
    const std::vector<std::string> keyedOnly =
        next ? std::vector<std::string>{"T1"} : std::vector<std::string>{"T1", "BA"};
    EXPECT_EQ(Prefixes(LinesSince(mark)), keyedOnly);
    CheckTheWire();
}

INSTANTIATE_TEST_SUITE_P(WithinHalfASecond, TuneLeavesModBalance,
                         ::testing::Values(LeaveModBalance{true, 30}, LeaveModBalance{true, 100},
                                           LeaveModBalance{true, 450}, LeaveModBalance{false, 30},
                                           LeaveModBalance{false, 100}, LeaveModBalance{false, 450}),
                         [](const ::testing::TestParamInfo<LeaveModBalance>& i) {
                             return std::string(i.param.next ? "Next" : "Prev") + std::to_string(i.param.afterOkMs) +
                                    "msAfterOk";
                         });

// A sample's answer more than 1.5 s late comes after the next poll's "AT" went: it is not that
// poll's reading. Every read of the level comes from its own request's answer.
class TuneLateSample : public TuneFaults, public ::testing::WithParamInterface<std::tuple<int, LineKindRow>> {
protected:
    TuneLateSample() { OnLine(std::get<1>(GetParam()).kind); }
};

TEST_P(TuneLateSample, IsNotTheNextRequestsReading) {
    const int lateMs = std::get<0>(GetParam());
    Tick({TuneTest::RssiCal, TuneTest::RssiVerify});
    StartTest(TuneTest::RssiCal);
    const int lateValue = modem.samples.front()[7];
    Inject(ModemFault::Late, lateMs, ModemStep::Sample, 0);
    Act(Does::Other, [&] { dlg.OK(); });
    EXPECT_TRUE(WatchUntil([&] { return dlg.work().calPointIndex == 1; }, 12000));

    const Wire wire = ReadWire();
    ASSERT_GE(wire.size(), 3u);
    ASSERT_EQ(wire[0].text, "AT");
    ASSERT_TRUE(wire[0].answer);
    EXPECT_GT(wire[0].answer->records.front().arrivedMs, wire[1].wroteMs) << "after the next poll's request";
    EXPECT_EQ(wire[1].text, "AT");
    for (const Reading& r : readings) EXPECT_NE(r.value, lateValue) << "at " << r.at.ms << " ms";
    EXPECT_EQ(readings.size(), 4u);
    CheckTheWire();
}

INSTANTIATE_TEST_SUITE_P(MoreThanAPollLate, TuneLateSample,
                         ::testing::Combine(::testing::Values(1600, 1750), ::testing::ValuesIn(kLineKinds)),
                         [](const ::testing::TestParamInfo<std::tuple<int, LineKindRow>>& i) {
                             return OnLineName(std::to_string(std::get<0>(i.param)) + "ms", i);
                         });

}  // namespace
}  // namespace k45::test
