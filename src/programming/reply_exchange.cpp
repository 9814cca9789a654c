#include "programming/reply_exchange.h"

#include <algorithm>

#include "params/diag_parsers.h"
#include "platform/scheduler.h"
#include "programming/dialogue_support.h"
#include "serial/class_comm.h"
#include "serial/messages.h"
#include "serial/modem_commands.h"

namespace k45 {

bool CommandReply::BlockDue() const {
    if (kind != Kind::Data || !record || !part || part->ended) return false;
    return part->byteCount - std::max<int>(record->dataCount, 0) < kDiagnosticBlockSize;
}

std::optional<std::span<const std::int16_t>> CommandReply::CompletedBlock() const {
    // A reply that runs past the block with this record is no diagnostic block (statistics, a
    // dump): nothing of it is a reading.
    if (!BlockDue() || part->byteCount != kDiagnosticBlockSize) return std::nullopt;
    return part->bytes.first(static_cast<std::size_t>(kDiagnosticBlockSize));
}

ReplyExchange::ReplyExchange(Scheduler* scheduler, int responseMs, Hooks hooks)
    : scheduler_(scheduler),
      hooks_(std::move(hooks)),
      responseMs_(responseMs),
      exchange_(scheduler, hooks_.tickMs > 0 ? hooks_.tickMs : responseMs, [this] { TimedOut(); },
                {[this] { return lineUp(); }, hooks_.countResend}),
      quietTimer_(MakeDialogueTimer(scheduler, responseMs, [this] {
          quietTimer_->setEnabled(false);
          if (!busy()) RunWaiting();
      })) {
    if (scheduler_) scheduler_->Watch(this);
}

std::string ReplyExchange::LostWakeUp() const {
    if (waiting_.empty() || held_ || exchange_.timing() || wakeDue_ || quietTimer_->enabled()) return {};
    if (hooks_.gateWakes && hooks_.gateWakes()) return {};
    std::string kinds;
    for (const ExchangeRequest& r : waiting_) kinds += (kinds.empty() ? "" : ", ") + std::to_string(r.kind);
    return "requests of kinds " + kinds +
           (closing_ ? " wait behind an exchange that nothing holds open" : " wait with nothing to wake them");
}

void ReplyExchange::Stop() {
    exchange_.Stop();
    if (held_ || closing_) return;
    // The exchange ends with the event that stopped it: the dialogue may still open its next
    // command or call Done in it; otherwise what waits goes then.
    closing_ = true;
    if (wakeDue_ || !scheduler_) return;
    wakeDue_ = true;
    scheduler_->post([this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired()) return;
        wakeDue_ = false;
        if (!closing_) return;
        closing_ = false;
        if (!busy()) RunWaiting();
    });
}

void ReplyExchange::Clear() {
    exchange_.Stop();
    held_ = closing_ = false;
    waiting_.clear();
}

ReplyExchange::~ReplyExchange() {
    if (scheduler_) scheduler_->Unwatch(this);
    exchange_.Stop();
    waiting_.clear();
    quietTimer_->setEnabled(false);
}

std::optional<std::int64_t> ReplyExchange::QuietDueMs() {
    classComm* p = port();
    if (quietMs_ <= 0 || !p) return std::nullopt;
    const std::int64_t now = p->NowMs();
    // Any reply still on its way counts, this dialogue's or the one that had the port before
    // (the parameter reader's dump sent again).
    const std::optional<std::int64_t> owed = p->modemLine().OwedUntil(nullptr, now);
    if (!owed && !quietWait_) return std::nullopt;
    // Owed: wait until it lapses or is answered, then until the line has been quiet.
    quietWait_ = true;
    const std::int64_t due = std::max(owed.value_or(now), p->modemLine().lastRecordMs() + quietMs_);
    if (due > now) return due;
    quietWait_ = false;
    return std::nullopt;
}

bool ReplyExchange::lineUp() const {
    classComm* p = port();
    return p && p->GetCommPortOpen();
}

bool ReplyExchange::Write(const std::string& line, const ReplyTag& tag, const LineOptions& options) {
    classComm* p = port();
    // Nothing is written into a closed port (each write would show its own box).
    if (!p || !p->GetCommPortOpen()) return false;
    LineOptions o = options;
    // A reply may come a little after the time-out that resent its line.
    o.lapseMs = 2 * responseMs_;
    return SendModemLine(*p, line, tag, o);
}

void ReplyExchange::GiveUp() {
    givenUp_ = true;
    if (classComm* p = port()) p->modemLine().GiveUp(tag(), p->NowMs());
}

bool ExchangeLine::Send(const std::string& line, const LineOptions& options) {
    return exchange_.Send(line, options, tallied_);
}

bool ExchangeLine::Post(const std::string& line, const LineOptions& options) { return exchange_.Post(line, options); }

bool ReplyExchange::Send(const std::string& line, const LineOptions& options, bool tallied) {
    // A command still awaited is given up: its reply, late, answers nothing of the next.
    GiveUp();
    givenUp_ = closing_ = false;
    ++command_;
    ++tries_;
    line_ = line;
    options_ = options;
    options_.awaited = true;
    tallied_ = tallied;
    doubt_ = repeated_ = false;
    const ReplyTag t = tag();
    exchange_.Send([this, t] { written_ = Write(line_, t, options_); });
    return written_;
}

bool ReplyExchange::Post(const std::string& line, const LineOptions& options) {
    LineOptions o = options;
    o.awaited = false;
    // Command number 0 is never the dialogue's: the reply answers nothing it awaits.
    return Write(line, ReplyTag{this, 0}, o);
}

void ReplyExchange::Start(ExchangeRequest& request) {
    if (!request.start) return;
    ExchangeLine line(*this, request.tallied);
    request.start(line);
}

bool ReplyExchange::Resend() {
    const auto tally = tallied_ ? ModemExchange::Tally::Counted : ModemExchange::Tally::Silent;
    if (!exchange_.CanResend()) {
        // Given up: what went unanswered through every resend is not waited for any more, so
        // the next command is answered by its own reply.
        GiveUp();
        return false;
    }
    if (classComm* p = port()) p->modemLine().SkipUnderWay(tag());
    ++tries_;
    givenUp_ = false;
    return exchange_.Resend(tally);
}

bool ReplyExchange::CountAnotherTry() {
    if (exchange_.resends() >= kMaxResends) {
        GiveUp();
        return false;
    }
    ++tries_;
    givenUp_ = false;
    exchange_.ResendBy([] {}, ModemExchange::Tally::Silent);
    exchange_.Await();
    if (classComm* p = port()) p->modemLine().StillAwaited(tag(), p->NowMs());
    return true;
}

void ReplyExchange::KeepWaiting() {
    // A kept wait is a try of its own: the time-out that made it does not give the command up.
    ++tries_;
    givenUp_ = false;
    exchange_.Await();
    if (classComm* p = port()) p->modemLine().StillAwaited(tag(), p->NowMs());
}

void ReplyExchange::ResendBy(ExchangeRequest request) {
    exchange_.ResendBy([&] { Start(request); },
                       request.tallied ? ModemExchange::Tally::Counted : ModemExchange::Tally::Silent);
}

std::optional<CommandReply> ReplyExchange::OwnReply(std::int16_t slot, const ReplyPart& part) {
    // A record on the line moves the quiet a waiting request needs.
    if (quietWait_ && !busy() && !waiting_.empty()) RunWaiting();
    classComm* p = port();
    if (!p || slot < 0 || slot >= kRxTableSlots) return std::nullopt;
    if (part.alsoFor == tag()) doubt_ = true;
    // A status that came in time for the command is the modem refusing it.
    const bool refused = part.kind == ReplyPart::Kind::Status && part.timelyFor == tag();
    // A command given up answers nothing any more: its late reply is nobody's.
    if ((part.tag != tag() && !refused) || part.skipped || givenUp_) return std::nullopt;
    CommandReply reply;
    reply.record = &p->tables().rxSRecordMessages[static_cast<std::size_t>(slot)];
    reply.part = &part;
    switch (part.kind) {
    case ReplyPart::Kind::Data: reply.kind = CommandReply::Kind::Data; break;
    case ReplyPart::Kind::End: reply.kind = CommandReply::Kind::End; break;
    case ReplyPart::Kind::Text: reply.kind = CommandReply::Kind::Text; break;
    case ReplyPart::Kind::Status: reply.kind = CommandReply::Kind::Refused; break;
    case ReplyPart::Kind::Close:
        reply.kind = CommandReply::Kind::Acknowledged;
        // Its own answer came: no doubt is left to send it again for.
        doubt_ = false;
        p->modemLine().Answered(tag(), p->NowMs());
        break;
    }
    return reply;
}

std::optional<CommandReply> ReplyExchange::OwnLine() {
    classComm* p = port();
    if (!p) return std::nullopt;
    const ReplyPart& part = p->modemLine().lastLine();
    if (part.alsoFor == tag()) doubt_ = true;
    if (part.kind != ReplyPart::Kind::Text || part.tag != tag() || part.skipped || givenUp_) return std::nullopt;
    CommandReply reply;
    reply.kind = CommandReply::Kind::Text;
    reply.part = &part;
    return reply;
}

bool ReplyExchange::LineCameAfterCommand() const {
    classComm* p = port();
    return p && p->modemLine().lastLine().timelyFor == tag();
}

void ReplyExchange::TimedOut() {
    // A line whose own reply may have been taken for another line's (an unkey, a reading, a
    // programming record) goes once more before its silence counts.
    if (doubt_ && !repeated_ && options_.trust == ReplyTrust::Own && lineUp()) {
        doubt_ = false;
        repeated_ = true;
        if (classComm* p = port()) p->modemLine().SkipUnderWay(tag());
        ++tries_;
        exchange_.Repeat();
        return;
    }
    const std::uint64_t command = command_, tries = tries_;
    if (hooks_.timedOut) hooks_.timedOut();
    // The dialogue took the silence as the answer: the command is not awaited any more, and
    // the exchange is over.
    if (command_ == command && tries_ == tries && (!hooks_.active || hooks_.active())) {
        GiveUp();
        // A dialogue that left the timer running has nothing more to wait for either.
        if (exchange_.timing()) Stop();
    }
}

Asked ReplyExchange::Ask(ExchangeRequest request) {
    const int kind = request.kind;
    if (request.supersedes) {
        Start(request);
        return Asked::Went;
    }
    const bool beside = request.beside;
    if (!request.evenInactive && hooks_.active && !hooks_.active()) {
        Drop(kind);
        return Asked::Dropped;
    }
    const auto at =
        std::find_if(waiting_.begin(), waiting_.end(), [&](const ExchangeRequest& r) { return r.kind >= kind; });
    if (at != waiting_.end() && at->kind == kind) *at = std::move(request);
    else waiting_.insert(at, std::move(request));
    if (!busy() || beside) RunWaiting(busy());
    const auto has = [&](const std::vector<int>& v) { return std::find(v.begin(), v.end(), kind) != v.end(); };
    if (!waiting(kind)) return has(refused_) ? Asked::Dropped : Asked::Went;
    return has(heldBack_) ? Asked::WaitsBehind : Asked::Waits;
}

void ReplyExchange::Done() {
    exchange_.Stop();
    held_ = closing_ = false;
    RunWaiting();
}

void ReplyExchange::RunWaiting(bool besideOnly) {
    // A request's start may end the exchange it opens at once (a closed port): the loop below
    // goes on then; one running inside another's start does not run them again.
    if (running_) return;
    heldBack_.clear();
    refused_.clear();
    if (!besideOnly && !busy() && !waiting_.empty()) {
        if (const auto due = QuietDueMs()) {
            // A reply may still come to an earlier line: nothing goes before the line is quiet.
            classComm* p = port();
            quietTimer_->setInterval(static_cast<int>(std::max<std::int64_t>(1, *due - p->NowMs())));
            RestartTimer(*quietTimer_);
            return;
        }
    }
    running_ = true;
    for (std::size_t i = 0; i < waiting_.size();) {
        const ExchangeRequest& r = waiting_[i];
        if ((busy() || besideOnly) && !r.beside) {
            ++i;
            continue;
        }
        if (!r.evenInactive && hooks_.active && !hooks_.active()) {
            waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const Gate g = hooks_.gate ? hooks_.gate(r.operatorAction, !busy()) : Gate::Go;
        if (g == Gate::Wait) {
            // What must go first is on its way, or goes at the next try: all that waits stays.
            for (const ExchangeRequest& w : waiting_) heldBack_.push_back(w.kind);
            break;
        }
        ExchangeRequest go = std::move(waiting_[i]);
        waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
        if (g == Gate::Refused) refused_.push_back(go.kind);
        else Start(go);
        i = 0;
    }
    running_ = false;
}

void ReplyExchange::BoxUp(const std::function<void()>& show) {
    const bool running = running_;
    running_ = false;
    show();
    running_ = running;
}

bool ReplyExchange::waiting(int kind) const {
    return std::any_of(waiting_.begin(), waiting_.end(), [&](const ExchangeRequest& r) { return r.kind == kind; });
}

void ReplyExchange::Drop(int kind) {
    std::erase_if(waiting_, [&](const ExchangeRequest& r) { return r.kind == kind; });
}

void ReplyExchange::DropKeying() {
    std::erase_if(waiting_, [](const ExchangeRequest& r) { return r.keys; });
}

}  // namespace k45
