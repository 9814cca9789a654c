#pragma once
// One exchange with the modem at a time, as every modem dialogue has it: a command line goes out
// on the port, its reply is read through the port's ModemLine (the rule of which line a reply
// answers is written there), the response time-out runs, and the command goes again a few times
// before the dialogue gives up. A dialogue says what to send and what the answer means; this
// class keeps the command's number, its resends and what the reader knows of its reply.
//
// A record reaches the dialogue only when it is part of the reply to the dialogue's own command
// (its line or a resend of it): a late reply to an earlier command or to another dialogue's, the
// copy answered after a resend, a line the modem does not answer never answers it. A reply the
// dialogue stops waiting for (it gave the command up, or took the silence as the answer) stays
// in doubt on the reader, so it is not taken for the next command either.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/scheduler.h"
#include "programming/modem_exchange.h"
#include "serial/modem_line.h"

namespace k45 {

class classComm;
class Scheduler;
class Timer;
struct SRecordMessage;

// A part of the reply to the dialogue's command.
struct CommandReply {
    enum class Kind {
        Text,          // the version line
        Data,          // a data record
        End,           // the end record
        Acknowledged,  // the closing record at address 0 (a value reply carries its data)
        Refused,       // a status record in its place: the modem refused the command
    };
    Kind kind = Kind::Data;
    const SRecordMessage* record = nullptr;  // the record (nothing for the text line)
    const ReplyPart* part = nullptr;         // the reply so far: its data in arrival order

    // A data record of a reply that had not brought the diagnostic block before it (nor ended):
    // it can still complete the block.
    bool BlockDue() const;
    // The diagnostic block (the reply's first kDiagnosticBlockSize bytes) when this data record
    // is the one that completes it; nothing for any other record.
    std::optional<std::span<const std::int16_t>> CompletedBlock() const;
};

// What a gate says of a request that would go now.
enum class Gate {
    Go,       // it goes
    Wait,     // something must go first (an owed unkey): it waits
    Refused,  // it cannot go (the port is closed, told once): it is dropped
};

class ReplyExchange;

// What a request's start sends its line through.
class ExchangeLine {
public:
    // The request's command: its line goes out and is awaited a full response time from now, no
    // resend made yet. The command before it, if still awaited, is given up. False (nothing
    // sent, the time-out runs all the same) with the port closed or a write the device refused.
    bool Send(const std::string& line, const LineOptions& options = {});
    // A line nobody waits for: no command of its own, the open one goes on.
    bool Post(const std::string& line, const LineOptions& options = {});

private:
    friend class ReplyExchange;
    ExchangeLine(ReplyExchange& exchange, bool tallied) : exchange_(exchange), tallied_(tallied) {}
    ReplyExchange& exchange_;
    bool tallied_;
};

// A request a dialogue makes of the modem: what sends it, and how it waits. `Line` is what the
// start sends through; a radio window's resends go uncounted unless a request says otherwise.
template <class Line, bool kTallied>
struct BasicRequest {
    // The dialogue's own name for the request. Asked again while it waits, it replaces the one
    // that waits; waiting requests go in the order of their kinds.
    int kind = 0;
    // Sends it through the line it is handed (a command, or a line posted), or runs a step of the
    // dialogue that opens its command with a superseding request of its own (offline
    // diagnostics' poll, presses and next step, the link test's start, Power Cal's capture, the
    // read/write window's steps begun anew). It may find it has nothing to send.
    std::function<void(Line&)> start;
    // It goes at once, whatever is open, and the open command ends: a poll that must cut it off,
    // or a dialogue's next step once its command was answered. Neither gate nor window holds it.
    bool supersedes = false;
    bool tallied = kTallied;      // its command's resends show in the status bar (where counted)
    bool keys = false;            // it may key the radio: an unkey drops it while it waits
    bool operatorAction = false;  // the operator asked for it (a gate that holds it says so again)
    bool evenInactive = false;    // it goes whether or not the dialogue's window is active
    bool beside = false;          // it only posts: it goes beside an open exchange, held by the gate alone
};
using ExchangeRequest = BasicRequest<ExchangeLine, true>;

// Where a request stands once asked.
enum class Asked {
    Went,         // it was sent
    Waits,        // behind the exchange that is open
    WaitsBehind,  // behind what the gate sends first (an owed unkey)
    Dropped,      // the window is inactive, or the gate refused it
};

class ReplyExchange : private WakeWatched {
public:
    struct Hooks {
        std::function<classComm*()> port;   // the port, at each use
        std::function<bool()> active;       // empty: the dialogue acts whether or not active
        std::function<void()> timedOut;     // the response time-out of the command
        std::function<void()> countResend;  // a resend the main window counts (empty: none)
        // Whether a request may go now (empty: it goes). With no exchange open the gate may send
        // what must go first (mayStart); beside an open exchange it only says.
        std::function<Gate(bool operatorAction, bool mayStart)> gate;
        // What the gate holds back waits for something that will wake it (an unkey on its way,
        // the opening's reads).
        std::function<bool()> gateWakes;
        // The time-out fires every so many ms instead of once a response time after the send,
        // for a dialogue that counts its time-out in ticks of its own (0: the response time).
        int tickMs = 0;
    };

    ReplyExchange(Scheduler* scheduler, int responseMs, Hooks hooks);
    ~ReplyExchange();
    ReplyExchange(const ReplyExchange&) = delete;
    ReplyExchange& operator=(const ReplyExchange&) = delete;

    // ---- starting a command: the one way
    // A request goes now when no exchange of the dialogue is open, the window is active (or the
    // request goes even so) and the gate lets it; it waits while an exchange is open or the gate
    // says Wait; else it is dropped. One that supersedes goes at once.
    Asked Ask(ExchangeRequest request);
    // A request goes only once nothing more is owed to the line's earlier lines (a command given
    // up, a copy left over after a resend, of this dialogue or of the window that had the port
    // before) and the line has then been quiet for quietMs: a reply still on its way is then
    // never taken for the next command. 0: no such wait.
    void WaitForQuietLine(int quietMs) { quietMs_ = quietMs; }

    // ---- waiting, and the time-out
    // The next record is awaited a full response time from now.
    void Await() { exchange_.Await(); }
    // The command is still awaited, a full response time from now, with no resend counted (a
    // dialogue whose time-out spans several ticks of its own).
    void KeepWaiting();
    // Nothing more is awaited for now: the time-out stops and the exchange is over, unless the
    // dialogue goes on with its next command in the same event.
    void Stop();
    // At a time-out: the same line again and a full response time, while fewer than three
    // resends were made and the line is up; what is still to come of a reply to it under way is
    // skipped. False (nothing sent, the command given up) when the dialogue has to give up.
    [[nodiscard]] bool Resend();
    // At a time-out: the request's command, counted as a resend of this one (a step begun anew).
    void ResendBy(ExchangeRequest request);
    // A time-out taken as a try without sending (the dialogue repeats its step later): false,
    // and the command given up, once three were taken.
    [[nodiscard]] bool CountAnotherTry();
    bool CanResend() const { return exchange_.CanResend(); }
    std::int16_t resends() const { return exchange_.resends(); }
    void ClearResends() { exchange_.ClearResends(); }
    // The dialogue stops waiting for its command's reply without an answer: the reply, should
    // it come, answers nothing.
    void GiveUp();

    // ---- the requests that wait
    // An exchange is open while the command's response timer runs (its answer or its time-out is
    // still to come), while another window holds the line, and until the end of the event that
    // stopped the timer. So the dialogue may open its next command or call Done in that event;
    // if it does neither, what waits goes once the event is over. Nothing waits behind an
    // exchange that nothing holds open.
    // The dialogue's exchange is over: nothing more is awaited, a hold ends, and the requests
    // that wait go now, in the order of their kinds, one exchange at a time.
    void Done();
    // The line is another window's for a while (the parameter reader, the read/write window):
    // what is asked waits as behind an open exchange, until Done or Clear.
    void Hold() { held_ = true; }
    // The exchange is over, and what waits goes only at the next request or Done (what must go
    // first went unanswered, and goes again at the next try).
    void Release() { closing_ = false; }
    // A new load or its end: nothing is open, held or waiting.
    void Clear();
    // An exchange is open (see above).
    bool busy() const { return held_ || closing_ || exchange_.timing(); }
    bool waiting(int kind) const;
    bool anyWaiting() const { return !waiting_.empty(); }
    // Shows a box the dialogue asks while a request's start may run (its press's turn came):
    // while the box is up, what comes due takes its turn (a poll), as beside a box shown at any
    // other time.
    void BoxUp(const std::function<void()>& show);
    void Drop(int kind);
    void DropWaiting() { waiting_.clear(); }
    // The radio was unkeyed: nothing that waits keys it after that.
    void DropKeying();

    // ---- the replies
    // The record the port handed over in `slot`, with its part of a reply, when it is part of
    // the reply to the command. The closing record tells the reader that the command was answered.
    std::optional<CommandReply> OwnReply(std::int16_t slot, const ReplyPart& part);
    // The text line the port handed over, when it is the reply to the command.
    std::optional<CommandReply> OwnLine();
    // The text line the port handed over came late enough to be the modem's answer to the
    // command, whatever it says (one sooner was on its way before the modem had the command).
    bool LineCameAfterCommand() const;
    // A reply that may have been the command's own was taken for an earlier line's.
    bool inDoubt() const { return doubt_; }

    bool lineUp() const;
    classComm* port() const { return hooks_.port ? hooks_.port() : nullptr; }
    ReplyTag tag() const { return {this, command_}; }
    const std::string& line() const { return line_; }

private:
    friend class ExchangeLine;
    friend class RadioExchange;  // its own unkey and posts go as the window's lines
    bool Send(const std::string& line, const LineOptions& options, bool tallied);
    bool Post(const std::string& line, const LineOptions& options);
    bool Write(const std::string& line, const ReplyTag& tag, const LineOptions& options);
    void TimedOut();
    // Runs the requests that may go, in kind order, until one opens an exchange (with one open,
    // only those that go beside it); notes the kinds the gate held back or dropped.
    void RunWaiting(bool besideOnly = false);
    void Start(ExchangeRequest& request);
    // Until when the line must stay as it is before a request goes (nothing: it may go now).
    std::optional<std::int64_t> QuietDueMs();
    std::string LostWakeUp() const override;

    Scheduler* scheduler_;
    Hooks hooks_;
    const int responseMs_;
    ModemExchange exchange_;
    std::uint64_t command_ = 0;
    std::string line_;
    LineOptions options_;
    bool tallied_ = true;      // the command's resends show in the status bar
    bool doubt_ = false;
    bool givenUp_ = false;     // the command is not awaited any more
    bool repeated_ = false;    // the command, its own reply in doubt, went once more
    bool written_ = false;     // the command's last copy reached the device
    std::uint64_t tries_ = 0;  // sends and kept waits of the dialogue's commands
    int quietMs_ = 0;
    bool quietWait_ = false;  // a request waits for the line to fall quiet
    std::unique_ptr<Timer> quietTimer_;  // asks the waiting requests again once the line is quiet
    bool held_ = false;                  // another window has the line
    bool closing_ = false;               // the timer stopped in this event: the exchange ends with it
    bool wakeDue_ = false;               // the end of that event is posted
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // a wake posted outlives nothing
    bool running_ = false;     // the waiting requests are being run
    std::vector<ExchangeRequest> waiting_;  // in kind order
    std::vector<int> heldBack_, refused_;    // of the last run
};

}  // namespace k45
