#include "programming/radio_exchange.h"

#include <algorithm>

#include "platform/scheduler.h"
#include "programming/dialogue_support.h"
#include "programming/radio_off.h"
#include "serial/class_comm.h"
#include "serial/messages.h"
#include "serial/modem_commands.h"

namespace k45 {

namespace {

bool StartsWith(const std::string& s, const char* word) { return s.rfind(word, 0) == 0; }

// A line that puts the modem into a test mode: a tune record or a transmit test.
bool StartsTest(const std::string& line) {
    return StartsWith(line, "T1") || StartsWith(line, "BALANCE") || StartsWith(line, "PSUDO");
}

bool EndsTest(const std::string& line) { return StartsWith(line, "T0"); }

}  // namespace

RadioExchange::RadioExchange(Scheduler* scheduler, int responseMs, LoadToken& load, Hooks hooks)
    : load_(load),
      hooks_(std::move(hooks)),
      responseMs_(responseMs),
      reply_(scheduler, responseMs,
             {.port = hooks_.port,
              .active = hooks_.active,
              .timedOut = [this] { TimedOut(); },
              .countResend = hooks_.countResend,
              .gate = [this](bool operatorAction, bool mayStart) { return Admit(operatorAction, mayStart); },
              .gateWakes =
                  [this] {
                      return unkeyUnderWay_ || gateRetry_->enabled() ||
                             (unkeyOwed() && hooks_.retriesUnkey && hooks_.retriesUnkey());
                  }}),
      keyingTimer_(MakeDialogueTimer(scheduler, responseMs, [this] { KeyingTick(); })),
      gateRetry_(MakeDialogueTimer(scheduler, responseMs, [this] {
          gateRetry_->setEnabled(false);
          if (!reply_.busy()) reply_.Done();
      })) {}

RadioExchange::Gate RadioExchange::Admit(bool operatorAction, bool mayStart) {
    if (mayStart) {
        const Gate g = Ready(operatorAction);
        // Behind another window's unkey: asked again a response time on, when that unkey was
        // answered or given up (this window sends it then).
        if (g == Gate::Wait && !unkeyUnderWay_) RestartTimer(*gateRetry_);
        return g;
    }
    // Beside an open exchange nothing else is started: the owed unkey goes when it is over.
    if (!LineBack()) {
        TellPortClosed();
        return Gate::Refused;
    }
    return unkeyFirst() ? Gate::Wait : Gate::Go;
}

RadioExchange::~RadioExchange() {
    reply_.Clear();
    keyingTimer_->setEnabled(false);
    gateRetry_->setEnabled(false);
}

classComm* RadioExchange::Port() const { return reply_.port(); }

ModemLine* RadioExchange::Reader() const {
    classComm* p = Port();
    return p ? &p->modemLine() : nullptr;
}

RadioKeying* RadioExchange::Radio() const {
    ModemLine* l = Reader();
    return l ? &l->radio() : nullptr;
}

bool RadioExchange::lineUp() const { return reply_.lineUp(); }

int RadioExchange::PortNumber() const {
    classComm* p = Port();
    return p ? p->settings().portNumber : 0;
}

bool RadioExchange::mayTransmit() const {
    const RadioKeying* r = Radio();
    return r && r->mayTransmit;
}

bool RadioExchange::unkeyOwed() const {
    const RadioKeying* r = Radio();
    return r && r->unkeyOwed;
}

void RadioExchange::Begin() {
    unkeyUnderWay_ = inTest_ = portTold_ = retellUnkey_ = pointLost_ = leftTold_ = left_ = false;
    reply_.GiveUp();
    reply_.Clear();
    CancelKeying();
}

void RadioExchange::End() {
    CancelKeying();
    reply_.GiveUp();
    reply_.Clear();
    if (RadioKeying* r = Radio(); r && r->unkeyBy == this) r->unkeyBy = nullptr;
    unkeyUnderWay_ = false;
}

LineOptions RadioExchange::Options(const std::string& line, Keying keying) {
    LineOptions o;
    // A reply that may be an earlier line's may acknowledge a record that keys the radio or a
    // plain command; an unkey and a reading take only their own.
    const ReplyForm form = ReplyFormOf(line);
    const bool plain = form.AcknowledgesOnly() && keying != Keying::Unkeys;
    o.trust = plain ? ReplyTrust::Likely : ReplyTrust::Own;
    o.keys = keying == Keying::Keys;
    o.unkeys = keying == Keying::Unkeys;
    return o;
}

void RadioExchange::NoteKeying(const std::string& line, Keying keying) {
    if (StartsTest(line)) inTest_ = true;
    if (keying == Keying::Unkeys) CancelKeying();
    RadioKeying* r = Radio();
    if (!r) return;
    if (keying == Keying::Keys) r->mayTransmit = r->lastKeyed = true;
    else if (keying == Keying::Unkeys) r->lastKeyed = false;
}

bool RadioExchange::Line::Send(const std::string& line, Keying keying) {
    RadioExchange& x = exchange_;
    if (!x.lineUp()) return false;
    if (x.unkeyUnderWay_) {
        // The window's own command takes the line: the unkey is still owed and goes again later.
        x.unkeyUnderWay_ = false;
        if (RadioKeying* r = x.Radio(); r && r->unkeyBy == &x) r->unkeyBy = nullptr;
    }
    return x.Start(line, keying, tallied_);
}

bool RadioExchange::Line::Post(const std::string& line, Keying keying) { return exchange_.PostLine(line, keying); }

Asked RadioExchange::Ask(Request request) {
    auto start = std::move(request.start);
    const bool tallied = request.tallied;
    return reply_.Ask({.kind = request.kind,
                       .start =
                           [this, start = std::move(start), tallied](ExchangeLine&) {
                               Line line(*this, tallied);
                               if (start) start(line);
                           },
                       .supersedes = request.supersedes,
                       .tallied = tallied,
                       .keys = request.keys,
                       .operatorAction = request.operatorAction,
                       .evenInactive = request.evenInactive,
                       .beside = request.beside});
}

bool RadioExchange::Start(const std::string& line, Keying keying, bool tallied) {
    keying_ = keying;
    leftTold_ = left_ = false;
    if (reply_.Send(line, Options(line, keying), tallied)) NoteKeying(line, keying);
    return true;
}

bool RadioExchange::PostLine(const std::string& line, Keying keying) {
    // Nothing is written into a closed port.
    if (!reply_.Post(line, Options(line, keying))) return false;
    left_ = false;
    NoteKeying(line, keying);
    return true;
}

std::optional<RadioReply> RadioExchange::OwnReply(std::int16_t slot, const ReplyPart& part) {
    const std::optional<CommandReply> got = reply_.OwnReply(slot, part);
    if (!got || !got->record) return std::nullopt;
    const SRecordMessage& rec = *got->record;
    RadioReply reply;
    reply.record = &rec;
    switch (got->kind) {
    case CommandReply::Kind::Text:
    case CommandReply::Kind::Refused: return std::nullopt;
    case CommandReply::Kind::Data: {
        if (unkeyUnderWay_) return std::nullopt;
        reply.kind = RadioReply::Kind::Data;
        // A reply that can still bring the block is not cut off by the time-out.
        if (got->BlockDue()) reply_.Await();
        if (const auto block = got->CompletedBlock()) {
            reply.blockComplete = true;
            reply.block = *block;
        }
        return reply;
    }
    case CommandReply::Kind::End:
        if (unkeyUnderWay_) return std::nullopt;
        reply.kind = RadioReply::Kind::End;
        return reply;
    case CommandReply::Kind::Acknowledged: break;
    }
    if (unkeyUnderWay_) {
        UnkeyAnswered();
        return std::nullopt;
    }
    reply.kind = RadioReply::Kind::Acknowledged;
    if (EndsTest(reply_.line())) inTest_ = false;
    if (RadioKeying* r = Radio(); r && keying_ == Keying::Unkeys && !r->lastKeyed) {
        reply.offAfterWarning = r->unkeyOwed && r->toldMayTransmit;
        *r = RadioKeying{};
    }
    return reply;
}

void RadioExchange::TimedOut() {
    if (!unkeyUnderWay_) {
        if (hooks_.timedOut) hooks_.timedOut();
        return;
    }
    reply_.Stop();
    const RadioKeying* r = Radio();
    if (!r || r->unkeyBy != this) {
        // The port leads to another radio now: the unkey is not for it.
        unkeyUnderWay_ = false;
        reply_.GiveUp();
        if (hooks_.unkeyGivenUp) hooks_.unkeyGivenUp();
        return;
    }
    if (!Resend()) UnkeyUnanswered();
}

void RadioExchange::GiveUp(bool pointLost) {
    reply_.Stop();
    CancelKeying();
    reply_.GiveUp();
    pointLost_ = pointLost;
    if (RadioKeying* r = Radio(); r && r->mayTransmit) r->unkeyOwed = true;
    SendUnkey();
}

void RadioExchange::GiveUpAndGoOn(bool pointLost) {
    const LoadToken::Value token = load_.Take();
    GiveUp(pointLost);
    if (load_.Still(token) && !unkeyUnderWay_) reply_.Done();
}

void RadioExchange::SendUnkey() {
    if (unkeyUnderWay_) return;
    CancelKeying();
    TellLeftRadio();
    if (!LineBack()) {
        // The sends that waited stay waiting behind the unkey; a Close that waited goes on.
        if (!hooks_.unkeyGivenUp || !hooks_.unkeyGivenUp()) TellPortClosed();
        return;
    }
    RadioKeying* r = Radio();
    // Another window's unkey is on its way; one the port sent for a window that has gone is
    // taken over.
    if (r && r->unkeyBy && r->unkeyBy != this && r->unkeyBy != Reader()) return;
    // The port's copy is not awaited any more: a reply to either copy acknowledges this one.
    if (r && r->unkeyBy == Reader()) Reader()->GiveUp(Reader()->postedUnkeyTag(), Port()->NowMs());
    if (r) r->unkeyBy = this;
    unkeyUnderWay_ = true;
    Start(hooks_.unkeyLine ? hooks_.unkeyLine() : std::string("T0\r"), Keying::Unkeys);
}

void RadioExchange::UnkeyAnswered() {
    reply_.Stop();
    unkeyUnderWay_ = false;
    if (EndsTest(reply_.line())) inTest_ = false;
    bool told = false;
    if (RadioKeying* r = Radio()) {
        told = r->unkeyOwed && r->toldMayTransmit;
        *r = RadioKeying{};
    }
    retellUnkey_ = false;
    const char* text = UnkeyAcknowledgedText(told, pointLost_);
    const LoadToken::Value token = load_.Take();
    // The unkey's exchange is over; the window shows receive, then what waited behind the unkey
    // goes (unless the window's own send took the line meanwhile).
    if (hooks_.unkeyAcknowledged) hooks_.unkeyAcknowledged();
    if (load_.Still(token) && !reply_.busy()) reply_.Done();
    if (load_.Still(token)) Tell(text);
}

// The unkey went unanswered: the operator is told once that the radio may still transmit
// (again when an action waits behind it); the sends that waited wait for the next try.
void RadioExchange::UnkeyUnanswered() {
    unkeyUnderWay_ = false;
    RadioKeying* r = Radio();
    if (r && r->unkeyBy == this) r->unkeyBy = nullptr;
    const LoadToken::Value token = load_.Take();
    if (!lineUp()) {
        TellPortClosed();
    } else if (!r || !r->mayTransmit) {
        Tell(UnkeyUnansweredText(false, pointLost_));
    } else if (!r->toldMayTransmit || retellUnkey_) {
        r->toldMayTransmit = true;
        retellUnkey_ = false;
        Tell(UnkeyUnansweredText(true, pointLost_));
    }
    if (!load_.Still(token)) return;
    // What waited goes at the next try of the unkey; a window that sends it again by itself
    // (its poll) keeps it, another drops it: nothing would wake it.
    reply_.Release();
    if (hooks_.unkeyGivenUp) hooks_.unkeyGivenUp();
    if (load_.Still(token) && !reply_.busy() && !(hooks_.retriesUnkey && hooks_.retriesUnkey())) reply_.DropWaiting();
}

RadioExchange::Gate RadioExchange::Ready(bool operatorAction) {
    TellLeftRadio();
    if (!LineBack()) {
        TellPortClosed();
        return Gate::Refused;
    }
    const RadioKeying* r = Radio();
    const bool owed = r && r->unkeyOwed;
    if (!owed && !unkeyUnderWay_) return Gate::Go;
    if (operatorAction) retellUnkey_ = true;
    SendUnkey();
    return Gate::Wait;
}

bool RadioExchange::PollReady() {
    TellLeftRadio();
    // A port that would not open would report itself at every poll, one box after another.
    if (!LineBack()) return false;
    if (unkeyUnderWay_) return false;
    if (unkeyOwed()) {
        SendUnkey();
        return false;
    }
    return true;
}

void RadioExchange::Leave(bool endTest) {
    // Left once: a Cancel that leaves, then the close that follows, send nothing twice.
    if (left_) return;
    TellLeftRadio();
    CancelKeying();
    reply_.GiveUp();
    RadioKeying* r = Radio();
    const bool keyed = r && r->mayTransmit;
    const bool owed = r && r->unkeyOwed;
    const std::string unkey = hooks_.unkeyLine ? hooks_.unkeyLine() : std::string("T0\r");
    if (lineUp() && owed) {
        // The operator heard that the unkey goes first when the modem answers: it goes once
        // more, and the device keeps it owed until the modem acknowledges it.
        classComm* p = Port();
        SendModemLine(*p, unkey, p->modemLine().TakeOverUnkey(),
                      {.awaited = true, .trust = ReplyTrust::Own, .lapseMs = 2 * responseMs_, .unkeys = true});
    } else if (lineUp()) {
        if (endTest && inTest_) PostLine("T0\r", Keying::Unkeys);
        else if (keyed) PostLine(unkey, Keying::Unkeys);
        // The unkey went without waiting for its answer: nothing more is owed to that radio.
        if (r) *r = RadioKeying{};
    } else if (keyed) {
        if (!leftTold_) Tell(PortClosedAtCloseText(PortNumber(), true));
        leftTold_ = true;
        // The next window on the device sends it first.
        r->unkeyOwed = r->toldMayTransmit = true;
        if (r->unkeyBy == this) r->unkeyBy = nullptr;
    } else if (r) {
        *r = RadioKeying{};
    }
    inTest_ = unkeyUnderWay_ = false;
    left_ = true;
    reply_.Stop();
}

bool RadioExchange::unkeyFirst() const { return lineUp() && (unkeyOwed() || unkeyUnderWay_); }

bool RadioExchange::MayKey() const { return lineUp() && !unkeyFirst(); }

void RadioExchange::DelayKeying(std::vector<DelayedLine> lines) {
    keyingTimer_->setEnabled(false);
    delayed_ = std::move(lines);
    if (delayed_.empty()) return;
    keyingTimer_->setInterval(delayed_.front().delayMs);
    keyingTimer_->setEnabled(true);
}

void RadioExchange::CancelKeying() {
    keyingTimer_->setEnabled(false);
    delayed_.clear();
    reply_.DropKeying();
}

void RadioExchange::KeyingTick() {
    keyingTimer_->setEnabled(false);
    if (delayed_.empty()) return;
    // A radio owed its unkey is not keyed again by a command that was due: the rest is dropped.
    if (!MayKey()) {
        delayed_.clear();
        return;
    }
    const std::string line = delayed_.front().line;
    delayed_.erase(delayed_.begin());
    if (!PostLine(line, Keying::Keys)) {
        delayed_.clear();
        return;
    }
    reply_.ClearResends();
    if (delayed_.empty()) return;
    keyingTimer_->setInterval(delayed_.front().delayMs);
    keyingTimer_->setEnabled(true);
}

bool RadioExchange::LineBack() {
    if (!lineUp()) return false;
    portTold_ = false;
    return true;
}

void RadioExchange::TellPortClosed() { TellLoss(PortClosedText); }

void RadioExchange::TellEndTestPortLost() { TellLoss(EndTestPortLostText); }

void RadioExchange::TellLoss(std::string (*text)(int portNumber, bool keyed)) {
    RadioKeying* r = Radio();
    const bool keyed = r && r->mayTransmit;
    if (keyed) r->unkeyOwed = true;
    if (portTold_) return;
    portTold_ = true;
    if (keyed) r->toldMayTransmit = true;
    Tell(text(PortNumber(), keyed));
}

void RadioExchange::TellClosedAtClose() {
    RadioKeying* r = Radio();
    const bool keyed = r && r->mayTransmit;
    // An earlier message promised the unkey, which leaves with the window: told again.
    if ((!portTold_ || keyed) && !leftTold_) Tell(PortClosedAtCloseText(PortNumber(), keyed));
    portTold_ = leftTold_ = true;
    // The next window on the device sends the unkey first.
    if (keyed) {
        r->unkeyOwed = r->toldMayTransmit = true;
        if (r->unkeyBy == this) r->unkeyBy = nullptr;
    } else if (r) {
        *r = RadioKeying{};
    }
    inTest_ = false;
}

void RadioExchange::TellLeftRadio() {
    if (ModemLine* l = Reader())
        if (const auto device = l->TakeLeftRadio()) Tell(LeftRadioText(PortNumber(), *device));
}

void RadioExchange::Tell(const std::string& text) {
    if (hooks_.tell) hooks_.tell(text);
}

}  // namespace k45
