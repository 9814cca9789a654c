#pragma once
// The exchange of a radio-test window (Tune Radio, the test panels, the calibration windows)
// with the modem on the primary port: one command at a time, its reply read as the modem sends
// it, the response time-out and the resends; the keying of the radio, the keying commands that
// go after a delay, the unkey owed to a radio that may still be transmitting, and what the
// operator hears when the port is closed or leads to another device. The window keeps its own
// states and decides what each reply and time-out means for its procedure.
//
// Commands go and replies are read as ReplyExchange has it. A keying record or a plain command
// takes a reply that may have been an earlier line's (nothing is said about the radio for it);
// an unkey or a request for a reading takes only its own, and goes once more when its time-out
// comes after a reply that may have been its own, before its silence counts. An unkey goes
// whether or not the window is active: the owed unkey and its resends, and the window's own
// unkey of a radio that may transmit, with its time-out (unkeyAwaited); what keys the radio
// goes only from the active window.
//
// The radio's keying belongs to the radio on the device, not to the window: every window on
// the port sees that an unkey is owed, and none keys the radio before the unkey is
// acknowledged. An unkey owed to a radio on a device the port no longer leads to is not sent
// to the new one; the operator hears that the old one may still be transmitting. A window that
// leaves a radio whose unkey is owed sends it once more and leaves it owed to the device, for
// the next window on it, until the modem acknowledges it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "params/diag_parsers.h"
#include "programming/modem_exchange.h"
#include "programming/reply_exchange.h"
#include "serial/modem_line.h"

namespace k45 {

// A record of the reply to the window's command.
struct RadioReply {
    enum class Kind {
        Data,          // a data record
        End,           // the end record
        Acknowledged,  // the closing record at address 0 (a value reply carries its data)
    };
    Kind kind = Kind::Data;
    const SRecordMessage* record = nullptr;
    // Data: with this record the reply has brought the diagnostic block, all from this reply.
    bool blockComplete = false;
    std::span<const std::int16_t> block;  // its kDiagnosticBlockSize bytes, once complete
    // Acknowledged: it confirmed the radio off after the operator had heard it may still be
    // transmitting; the window tells kTxOffLaterText.
    bool offAfterWarning = false;
};

// A keying command that goes a while after the one before it.
struct DelayedLine {
    int delayMs = 0;
    std::string line;
};

class RadioExchange {
public:
    // How a command bears on the transmitter.
    enum class Keying {
        None,
        Keys,    // a keyed tune record, "BALANCE", "PSUDO"
        Unkeys,  // a receive tune record, "T0": acknowledged, the radio is off
    };
    // Go: the exchange may start; Wait: an unkey goes first, the request waits; Refused: the
    // port is closed, nothing goes (the operator was told, once per loss).
    using Gate = k45::Gate;

    struct Hooks {
        std::function<classComm*()> port;          // the primary port, at each use
        std::function<bool()> active;              // the window is the main window's active child
        std::function<void()> timedOut;            // the response time-out of the window's exchange
        std::function<std::string()> unkeyLine;    // the line that unkeys the window's radio
        // The owed unkey was acknowledged: the window shows receive and takes up what waited
        // behind it (the operator is told afterwards).
        std::function<void()> unkeyAcknowledged;
        // The owed unkey could not be sent or went unanswered: a Close that waited goes on (true),
        // other sends stay waiting behind the unkey.
        std::function<bool()> unkeyGivenUp;
        // The window's poll sends an owed unkey again by itself, and so wakes what waits behind
        // it (empty: nothing does, and what waited behind an unanswered unkey is dropped).
        std::function<bool()> retriesUnkey;
        std::function<void()> countResend;         // empty: resends are not counted in the status bar
        std::function<void(const std::string&)> tell;
    };

    RadioExchange(Scheduler* scheduler, int responseMs, LoadToken& load, Hooks hooks);
    ~RadioExchange();
    RadioExchange(const RadioExchange&) = delete;
    RadioExchange& operator=(const RadioExchange&) = delete;

    // ---- the window's commands, one at a time
    // A new load: nothing known of a lost port, a test or a point.
    void Begin();
    // The load ends: the timer stops, the command is given up, an unkey under way is left to the
    // next window.
    void End();
    // What a request's start sends its line through.
    class Line {
    public:
        // The request's command: its line goes out, a full response time from now, no resend
        // made yet. The command before it, if still awaited, is given up. False (nothing sent)
        // with the port closed. An unkey on its way is set aside (it stays owed): the window's
        // gates keep this from happening but for its own end test.
        bool Send(const std::string& line, Keying keying = Keying::None);
        // A line whose reply nobody awaits ("BALANCE", "PSUDO", the panels' "AR", a pot value):
        // no exchange of its own, the open one goes on. False with the port closed.
        bool Post(const std::string& line, Keying keying = Keying::None);

    private:
        friend class RadioExchange;
        Line(RadioExchange& exchange, bool tallied) : exchange_(exchange), tallied_(tallied) {}
        RadioExchange& exchange_;
        bool tallied_;
    };
    // A request of the window, sent through a Line: its resends go uncounted unless tallied.
    using Request = BasicRequest<Line, false>;
    // The one way to start a command (ReplyExchange::Ask): the gate is the radio's (Ready), and
    // an unkey drops the keying requests that wait.
    Asked Ask(Request request);
    // At a time-out: the same line again, a full response time from now, while fewer than three
    // resends were made and the line is up; what is still to come of a reply to it under way is
    // skipped. False (nothing sent, the command given up) when the window has to give up.
    [[nodiscard]] bool Resend() { return reply_.Resend(); }
    // A time-out taken as a try without sending (the window repeats its step later): false once
    // three were taken.
    [[nodiscard]] bool CountAnotherTry() { return reply_.CountAnotherTry(); }
    bool CanResend() const { return reply_.CanResend(); }
    std::int16_t resends() const { return reply_.resends(); }
    void ClearResends() { reply_.ClearResends(); }
    // The next record is awaited a full response time from now.
    void Await() { reply_.Await(); }
    // The window stops waiting for its command; the owed unkey on its way keeps its own time-out.
    void Stop() {
        if (!unkeyUnderWay_) reply_.Stop();
    }

    // A record the port handed the window: its part of the reply to the window's command, or
    // nothing (a record of another command or window, a stray, a skipped reply, or a record of
    // the owed unkey, which this class takes itself). A data record that can still complete the
    // block gives the reply a fresh time-out.
    std::optional<RadioReply> OwnReply(std::int16_t slot, const ReplyPart& part);

    // ---- the requests that wait (ReplyExchange)
    // The window's exchange is over; with the owed unkey on its way, what waits follows its
    // acknowledgement.
    void Done() {
        if (!unkeyUnderWay_) reply_.Done();
    }
    // The parameter reader or the read/write window has the port: what is asked waits until Done.
    void Hold() { reply_.Hold(); }
    bool busy() const { return reply_.busy(); }
    bool waiting(int kind) const { return reply_.waiting(kind); }
    bool anyWaiting() const { return reply_.anyWaiting(); }
    void Drop(int kind) { reply_.Drop(kind); }
    void DropWaiting() { reply_.DropWaiting(); }

    // ---- keying commands that go after a delay
    // The lines go one after the other, each its delay after the one before, as keying posts;
    // one planned before is dropped. None goes while an unkey is owed or on its way, or the port
    // is closed: the rest are dropped then.
    void DelayKeying(std::vector<DelayedLine> lines);
    // What is planned is dropped: every unkey, give-up and leave of the radio does this, and the
    // window at every action that unkeys or leaves the step.
    void CancelKeying();
    bool keyingDue() const { return !delayed_.empty(); }

    // ---- the line
    bool lineUp() const;
    // The line is up; a later loss is told again. False while it is down.
    bool LineBack();
    // The port is closed: told once per loss; a radio that may transmit is owed its unkey.
    void TellPortClosed();
    // The port was lost while the end test's "T0" awaited its acknowledgement.
    void TellEndTestPortLost();
    // Close with the port closed: the window goes, and the unkey with it, so none is promised.
    void TellClosedAtClose();
    int PortNumber() const;

    // ---- the radio
    // A keying line went out and no unkeying one was acknowledged since.
    bool mayTransmit() const;
    bool unkeyOwed() const;
    bool unkeyUnderWay() const { return unkeyUnderWay_; }
    // The window's command awaited now unkeys a radio that may transmit: its time-out (the
    // resend, or the give-up that leaves the unkey owed) acts whichever window is in front, so
    // no radio stays keyed because another window is.
    bool unkeyAwaited() const { return keying_ == Keying::Unkeys && mayTransmit(); }
    // An unkey is owed or on its way and the line is up: what the window asks now follows it.
    bool unkeyFirst() const;
    // A tune record or a keying command went out since the load or the last acknowledged "T0".
    bool inTest() const { return inTest_; }
    // Whether an exchange of the window may start now: Refused with the port closed (told once
    // per loss); Wait while an unkey is owed, which goes first, and for an operator's action
    // the operator hears again how it went; else Go.
    Gate Ready(bool operatorAction);
    // The poll's gate: quiet with the port closed; an owed unkey goes instead of the poll.
    bool PollReady();
    // The window gave its exchange up: when the radio may transmit, the unkey is owed and goes
    // now (with the port closed it waits). `pointLost`: a calibration point was being measured.
    void GiveUp(bool pointLost);
    // GiveUp, and the window's exchange is over: what waited goes, unless the unkey went, which
    // is an exchange of its own.
    void GiveUpAndGoOn(bool pointLost);
    // The owed unkey, as an exchange of its own (three resends); with the port closed it waits.
    void SendUnkey();
    // The window leaves its radio (its close box, Cancel, Clear, a port swap, a new device): a
    // radio in a test is sent "T0" (`endTest`) or a radio that may transmit its unkey, without
    // waiting; an unkey owed goes again and stays owed to the device until the modem
    // acknowledges it. With the port closed the operator hears that the unkey could not be
    // sent, and a radio that may transmit stays owed its unkey. Nothing more is owed to that
    // radio by this window.
    void Leave(bool endTest);

private:
    // The exchange's gate: with nothing open, Ready; beside an open exchange, only whether the
    // line is up and no unkey goes first.
    Gate Admit(bool operatorAction, bool mayStart);
    bool Start(const std::string& line, Keying keying, bool tallied = false);
    bool PostLine(const std::string& line, Keying keying);
    RadioKeying* Radio() const;
    ModemLine* Reader() const;
    classComm* Port() const;
    static LineOptions Options(const std::string& line, Keying keying);
    void NoteKeying(const std::string& line, Keying keying);
    // The unkey just sent or acknowledged: a keying command planned goes no more.
    bool MayKey() const;
    void KeyingTick();
    void TimedOut();
    void UnkeyAnswered();
    void UnkeyUnanswered();
    // The port is closed: a radio that may transmit is owed its unkey; the loss is told once,
    // in the words `text` gives.
    void TellLoss(std::string (*text)(int portNumber, bool keyed));
    // A radio the port no longer leads to: told once.
    void TellLeftRadio();
    void Tell(const std::string& text);

    LoadToken& load_;
    Hooks hooks_;
    const int responseMs_;
    ReplyExchange reply_;
    std::unique_ptr<Timer> keyingTimer_;
    std::unique_ptr<Timer> gateRetry_;  // asks again what waits behind another window's unkey
    std::vector<DelayedLine> delayed_;
    Keying keying_ = Keying::None;  // of the window's command now
    bool unkeyUnderWay_ = false;
    bool inTest_ = false;
    bool portTold_ = false;     // the loss of the port was told; reset when the line is back
    bool retellUnkey_ = false;  // an operator's action waits behind the owed unkey
    bool pointLost_ = false;    // the unkey owed follows a calibration point given up
    bool leftTold_ = false;     // this window told that it left its radio on a closed port
    bool left_ = false;         // it left its radio and sent nothing since
};

}  // namespace k45
