/*
 * Simulates a null-modem cable between two serial ends on the virtual scheduler. Each end's write
 * queues bytes on the Line in its direction. settle moves bytes off the wire as virtual time
 * passes, and pump routes them through cut, stall and split, then delivers one piece to the far
 * end's input or peer callback. Every state change goes through mutate, which settles both lines
 * first, posts modem-line events for any level that changed, and reschedules pumps. Each end's
 * modem lines read the other end's RTS and DTR unless forced.
 */
#include "support/null_modem.h"

#include <deque>

namespace k45::test {
namespace {

// Positive operands only; example: CeilDiv(1041, 1000) = 2.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

// Time of one byte on the wire as a fraction num/den of a microsecond, exact, so that long
// runs do not drift: start bit, data bits, parity bit, stop bits. None on an unpaced line.
void ByteTime(const PortSettings& s, LineKind kind, std::int64_t* num, std::int64_t* den) {
    *num = kind == LineKind::Paced ? static_cast<std::int64_t>(BitsPerCharacter(s)) * 1000000 : 0;
    *den = static_cast<std::int64_t>(s.baudRate);
}

// Indexed by the InputLine value k that updateLines casts: CTS, DSR, CD.
const int kLineEvent[3] = {commEvCts, commEvDsr, commEvCd};

}  // namespace

// One direction of the cable: the writer's output on the wire and the delivery at the far end.
struct NullModemPair::Line {
    int from = 0;
    int to = 1;
    struct Queued {
        char byte;
        std::size_t chunk;  // index into log
    };
    std::deque<Queued> queue;  // written, not yet off the wire; the front is on the wire when busy
    bool busy = false;
    // The current run of back-to-back bytes: byte j of it ends at start + ceil(j * num / den).
    std::int64_t runStartUs = 0;
    // Bytes of this run already off the wire, so the head byte is number runDone + 1.
    std::int64_t runDone = 0;
    std::int64_t runNum = 0;
    std::int64_t runDen = 1;
    std::string completed;  // off the wire, not yet routed
    std::string splitBuf;
    std::string held;
    // Delivered one per pump, each as its own receive event.
    std::deque<std::string> pieces;  // waiting for delivery, one per pump
    bool drainPending = false;
    bool cut = false;
    bool stalled = false;
    // Delivery piece size in bytes; 0 delivers whatever came off the wire at once.
    int split = 0;
    std::vector<WireChunk> log;
    std::int64_t lost = 0;
    // Time of the earliest pending pump, or -1 when none is scheduled.
    std::int64_t pumpAtMs = -1;

    std::int64_t headEndUs() const { return runStartUs + CeilDiv((runDone + 1) * runNum, runDen); }
};

// ---- the pair ----

NullModemPair::NullModemPair(VirtualScheduler& scheduler)
    : scheduler_(scheduler), alive_(std::make_shared<bool>(true)) {
    ends_[0].reset(new NullModemEnd(*this, 0));
    ends_[1].reset(new NullModemEnd(*this, 1));
    lines_[0] = std::make_unique<Line>();
    lines_[1] = std::make_unique<Line>();
    lines_[1]->from = 1;
    lines_[1]->to = 0;
}

NullModemPair::~NullModemPair() = default;

bool NullModemPair::canSend(const Line& l) const {
    const NullModemEnd& from = *ends_[l.from];
    // Only RTS/CTS handshaking (mode 2) makes the writer wait for its CTS.
    return from.handshaking_ != 2 || from.levelIn(InputLine::Cts);
}

void NullModemPair::settle(Line& l) {
    const std::int64_t now = nowUs();
    const NullModemEnd& from = *ends_[l.from];
    while (true) {
        if (!l.busy) {
            // An idle line starts a new run at now, with the writer's current settings.
            if (l.queue.empty() || !canSend(l)) return;
            l.busy = true;
            l.runStartUs = now;
            l.runDone = 0;
            ByteTime(from.settings_, kind_, &l.runNum, &l.runDen);
            WireChunk& c = l.log[l.queue.front().chunk];
            if (c.startUs < 0) c.startUs = now;
            continue;
        }
        const std::int64_t end = l.headEndUs();
        // The head byte is still on the wire.
        if (end > now) return;
        const Line::Queued q = l.queue.front();
        l.queue.pop_front();
        l.completed += q.byte;
        l.log[q.chunk].endUs = end;
        ++l.runDone;
        if (l.queue.empty() || !canSend(l)) {
            l.busy = false;
            return;
        }
        // The next byte follows at once; new settings start a new run.
        std::int64_t num, den;
        ByteTime(from.settings_, kind_, &num, &den);
        // A settings change mid-stream restarts the timing from the end of the last byte, so the
        // finished bytes keep their old times.
        if (num != l.runNum || den != l.runDen) {
            l.runStartUs = end;
            l.runDone = 0;
            l.runNum = num;
            l.runDen = den;
        }
        WireChunk& c = l.log[l.queue.front().chunk];
        if (c.startUs < 0) c.startUs = end;
    }
}

void NullModemPair::schedulePump(Line& l, std::int64_t atMs) {
    // An earlier or equal pump already pending covers this one; only an earlier time replaces it.
    if (l.pumpAtMs >= 0 && l.pumpAtMs <= atMs) return;
    l.pumpAtMs = atMs;
    std::weak_ptr<bool> alive = alive_;
    scheduler_.callAt(atMs, [this, alive, &l, atMs] {
        if (alive.expired()) return;
        // A pump that a later schedulePump replaced still runs, but it leaves pumpAtMs alone.
        if (l.pumpAtMs == atMs) l.pumpAtMs = -1;
        pump(l);
    });
}

void NullModemPair::kick(Line& l) {
    const std::int64_t nowMs = scheduler_.nowMs();
    // Pump now if bytes are off the wire, pieces wait, or the send event is owed. Otherwise, if
    // busy, pump at the millisecond the head byte ends, rounded up.
    if (!l.completed.empty() || !l.pieces.empty() || (l.queue.empty() && l.drainPending))
        schedulePump(l, nowMs);
    else if (l.busy)
        schedulePump(l, CeilDiv(l.headEndUs(), 1000));
}

void NullModemPair::route(Line& l, const std::string& bytes) {
    if (bytes.empty()) return;
    if (l.cut) {
        // Cut bytes are only counted, never delivered.
        l.lost += static_cast<std::int64_t>(bytes.size());
    } else if (l.stalled) {
        l.held += bytes;
    } else if (l.split <= 0) {
        l.pieces.push_back(bytes);
    } else {
        l.splitBuf += bytes;
        const std::size_t n = static_cast<std::size_t>(l.split);
        // Example: split 4 with 10 bytes gives two 4-byte pieces and keeps 2 in splitBuf until the
        // line goes idle.
        while (l.splitBuf.size() >= n) {
            l.pieces.push_back(l.splitBuf.substr(0, n));
            l.splitBuf.erase(0, n);
        }
    }
}

void NullModemPair::pump(Line& l) {
    settle(l);
    if (!l.completed.empty()) {
        std::string bytes;
        bytes.swap(l.completed);
        route(l, bytes);
    }
    if (!l.busy && !l.splitBuf.empty()) {  // the line is idle: the short last piece goes
        l.pieces.push_back(l.splitBuf);
        l.splitBuf.clear();
    }
    // One piece per pump, so that each piece raises its own receive event.
    if (!l.pieces.empty()) {
        std::string piece = std::move(l.pieces.front());
        l.pieces.pop_front();
        NullModemEnd& to = *ends_[l.to];
        if (!to.open_) {
            // Bytes that reach a closed end are counted lost.
            l.lost += static_cast<std::int64_t>(piece.size());
        } else if (to.peer_) {
            // A copy is called, so the callback may replace peer_.
            auto peer = to.peer_;
            peer(piece);
        } else {
            to.input_ += piece;
            if (to.threshold_ > 0 && to.input_.size() >= static_cast<std::size_t>(to.threshold_))
                to.fire(commEvReceive);
        }
    }
    // The writer gets commEvSend once everything it queued is off the wire.
    if (l.queue.empty() && l.drainPending) {
        l.drainPending = false;
        NullModemEnd& from = *ends_[l.from];
        if (from.open_) from.fire(commEvSend);
    }
    settle(l);
    kick(l);
}

void NullModemPair::post(NullModemEnd& end, int code) {
    std::weak_ptr<bool> alive = alive_;
    // The event is fired from the scheduler rather than inside the call that caused it, and only
    // if the end is still open.
    scheduler_.callAt(scheduler_.nowMs(), [alive, &end, code] {
        if (!alive.expired() && end.open_) end.fire(code);
    });
}

void NullModemPair::updateLines() {
    for (auto& e : ends_) {
        for (int k = 0; k < 3; ++k) {
            const bool level = e->levelIn(static_cast<InputLine>(k));
            // seen_ holds the last level reported, so only a change posts an event.
            if (level == e->seen_[k]) continue;
            e->seen_[k] = level;
            if (e->open_) post(*e, kLineEvent[k]);
        }
    }
}

void NullModemPair::mutate(const std::function<void()>& change) {
    // Settling first times the bytes already sent under the state before the change.
    settle(*lines_[0]);
    settle(*lines_[1]);
    change();
    updateLines();
    for (auto& l : lines_) {
        settle(*l);
        kick(*l);
    }
}

void NullModemPair::setLineKind(LineKind kind) {
    mutate([&] { kind_ = kind; });
}

void NullModemPair::cut(bool on) {
    cut(Direction::AtoB, on);
    cut(Direction::BtoA, on);
}

void NullModemPair::cut(Direction d, bool on) {
    mutate([&] { line(d).cut = on; });
}

void NullModemPair::inject(Direction d, const std::string& bytes) {
    if (bytes.empty()) return;
    mutate([&] {
        Line& l = line(d);
        // Bytes already off the wire came first.
        std::string before;
        // Bytes already off the wire are routed ahead of the injected ones to keep the order.
        before.swap(l.completed);
        route(l, before);
        const std::int64_t now = nowUs();
        // Injected chunks start and end at now and are flagged so that wire-time checks skip them.
        l.log.push_back(WireChunk{bytes, scheduler_.nowMs(), now, now, true});
        route(l, bytes);
    });
}

void NullModemPair::split(Direction d, int n) {
    mutate([&] { line(d).split = n > 0 ? n : 0; });
}

void NullModemPair::stall(Direction d, bool on) {
    mutate([&] {
        Line& l = line(d);
        l.stalled = on;
        if (on) return;
        std::string before;
        // Bytes that came off the wire during the stall join the held ones and are routed
        // together.
        before.swap(l.completed);
        l.held += before;
        std::string held;
        held.swap(l.held);
        route(l, held);
    });
}

const std::vector<WireChunk>& NullModemPair::wireLog(Direction d) const { return line(d).log; }

std::string NullModemPair::wireBytes(Direction d) const {
    std::string all;
    for (const auto& c : line(d).log) all += c.bytes;
    return all;
}

std::int64_t NullModemPair::lostBytes(Direction d) const { return line(d).lost; }

// ---- one end ----

bool NullModemEnd::levelIn(InputLine line) const {
    const int k = static_cast<int>(line);
    // A forced level overrides the cable.
    if (forced_[k]) return *forced_[k];
    const NullModemEnd& other = *pair_->ends_[1 - index_];
    if (!other.open_) return false;
    // CTS follows the other end's RTS; DSR and CD both follow its DTR. A closed other end reads
    // all low.
    return line == InputLine::Cts ? other.rts_ : other.dtr_;
}

bool NullModemEnd::pacesData() const { return pair_->kind_ == LineKind::Paced; }

bool NullModemEnd::cts() const { return open_ && levelIn(InputLine::Cts); }
bool NullModemEnd::dsr() const { return open_ && levelIn(InputLine::Dsr); }
bool NullModemEnd::cd() const { return open_ && levelIn(InputLine::Cd); }

void NullModemEnd::fire(int code) {
    if (!handler_) return;
    auto handler = handler_;  // the handler may replace itself
    handler(code);
}

bool NullModemEnd::refuseClosed(const char* what, std::string* error) const {
    if (open_) return false;
    if (error) *error = std::string("Null-modem end ") + (index_ ? "B" : "A") + " is not open (" + what + ").";
    return true;
}

bool NullModemEnd::setSettings(const PortSettings& settings, std::string* error) {
    if (const std::string why = PortSettingsProblem(settings); !why.empty()) {
        if (error) *error = why;
        return false;
    }
    pair_->mutate([&] { settings_ = settings; });
    return true;
}

bool NullModemEnd::open(std::string* error) {
    // Opening an end that is already open keeps its state.
    if (open_) return true;
    if (openRefusal_) {
        if (error) *error = *openRefusal_;
        return false;
    }
    pair_->mutate([&] {
        open_ = true;
        rts_ = dtr_ = break_ = false;
        input_.clear();
        // Records the current levels, so only later changes post events.
        for (int k = 0; k < 3; ++k) seen_[k] = levelIn(static_cast<InputLine>(k));
    });
    return true;
}

void NullModemEnd::close() {
    if (!open_) return;
    pair_->mutate([&] {
        open_ = false;
        rts_ = dtr_ = break_ = false;
        input_.clear();
    });
}

void NullModemEnd::unplug(const std::string& reason) {
    pair_->mutate([&] {
        NullModemPair::Line& l = pair_->lineFrom(index_);
        // Bytes still queued from this end are counted lost, and no send event is owed for them.
        l.lost += static_cast<std::int64_t>(l.queue.size());
        l.queue.clear();
        l.busy = false;
        l.drainPending = false;
        open_ = false;
        rts_ = dtr_ = break_ = false;
        input_.clear();
    });
    // Later opens fail with this message until plugIn.
    openRefusal_ = "No such file or directory";
    lostReason_ = reason;
    // Fired at once, after the end is already closed.
    fire(commEventDeviceLost);
}

void NullModemEnd::plugIn() { openRefusal_.reset(); }

void NullModemEnd::setBufferSizes(int /*inputSize*/, int outputSize) {
    // The input size is ignored; zero or a negative size keeps the previous output size.
    if (outputSize > 0) outputBufferSize_ = outputSize;
}

bool NullModemEnd::setRts(bool on, std::string* error) {
    if (refuseClosed("RTS", error)) return false;
    pair_->mutate([&] { rts_ = on; });
    return true;
}

bool NullModemEnd::setDtr(bool on, std::string* error) {
    if (refuseClosed("DTR", error)) return false;
    pair_->mutate([&] { dtr_ = on; });
    return true;
}

bool NullModemEnd::setHandshaking(int mode, std::string* error) {
    if (mode != 0 && mode != 2) {
        if (error) *error = "Handshaking " + std::to_string(mode) + " is not supported (0 none, 2 RTS/CTS).";
        return false;
    }
    pair_->mutate([&] { handshaking_ = mode; });
    return true;
}

bool NullModemEnd::setBreak(bool on, std::string* error) {
    if (refuseClosed("break", error)) return false;
    pair_->mutate([&] {
        NullModemEnd& other = *pair_->ends_[1 - index_];
        // Only a rising edge posts a break, and only when the line from this end is not cut and
        // the other end is open.
        if (on && !break_ && !pair_->lineFrom(index_).cut && other.open_) pair_->post(other, commEventBreak);
        break_ = on;
    });
    return true;
}

std::string NullModemEnd::readInput() {
    std::string bytes;
    bytes.swap(input_);
    return bytes;
}

bool NullModemEnd::write(const std::string& bytes, std::string* error) {
    if (refuseClosed("write", error)) return false;
    if (bytes.empty()) return true;
    const int waiting = outputCount();
    // The widening keeps the sum from overflowing int. A write that does not fit is refused whole.
    if (static_cast<long long>(waiting) + static_cast<long long>(bytes.size()) > outputBufferSize_) {
        if (error)
            *error = "Output buffer full: " + std::to_string(bytes.size()) + " bytes do not fit beside " +
                     std::to_string(waiting) + " of " + std::to_string(outputBufferSize_) + ".";
        return false;
    }
    pair_->mutate([&] {
        NullModemPair::Line& l = pair_->lineFrom(index_);
        // Start and end stay -1 until settle puts the chunk's bytes on the wire.
        l.log.push_back(WireChunk{bytes, pair_->scheduler_.nowMs(), -1, -1, false});
        for (char c : bytes) l.queue.push_back({c, l.log.size() - 1});
        l.drainPending = true;
    });
    return true;
}

int NullModemEnd::outputCount() const {
    NullModemPair::Line& l = pair_->lineFrom(index_);
    pair_->settle(l);  // the bytes leave with the clock, also while nothing is dispatched
    return static_cast<int>(l.queue.size());
}

void NullModemEnd::attachPeer(std::function<void(const std::string&)> onBytes) {
    // Pieces for this end go to the callback instead of its input buffer; attaching also opens it.
    peer_ = std::move(onBytes);
    open(nullptr);
}

void NullModemEnd::forceInput(InputLine line, std::optional<bool> level) {
    // std::nullopt lets the line follow the cable again.
    pair_->mutate([&] { forced_[static_cast<int>(line)] = level; });
}

}  // namespace k45::test
