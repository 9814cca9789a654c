/*
 * Wraps a far end's serial device and puts one armed fault on the answer to one incoming line.
 * readInput cuts the received bytes into whole lines, counts the lines that match, and on the
 * chosen one sets the state that write then uses: drop, hold, spoil records, insert an
 * acknowledgement, collect for a repeat, or stall the host-bound cable. Timed steps go through the
 * virtual scheduler and check the weak alive_ pointer. generation_ makes a scheduled AnswerLeft
 * give up when more was written since. arm must come before the line arrives, and OneRead needs
 * holdVia.
 */
#include "support/faulty_line.h"

#include <algorithm>

namespace k45::test {

namespace {

// The faults that RecordFaults applies to the answer's records; write sends their bytes through
// Spoil.
bool IsRecordFault(ModemFault::Kind kind) {
    return kind == ModemFault::GarbleAck || kind == ModemFault::GarbleEnd || kind == ModemFault::GarbleData ||
           kind == ModemFault::StrayStatus;
}

// Faults that write what they add once the answer has left.
bool AddsAfterTheAnswer(ModemFault::Kind kind) {
    return kind == ModemFault::Twice || kind == ModemFault::EndPairAgain || kind == ModemFault::CloseAgain ||
           kind == ModemFault::LoneAck;
}

// Faults that strike only once they spoilt, added or held bytes.
bool StrikesWhenItActs(ModemFault::Kind kind) { return IsRecordFault(kind) || IsRepeatFault(kind); }

// "R8…" is a record; "R" alone or "RX…" is not.
bool IsRecord(const std::string& line) {
    return line.size() >= 2 && line[0] == 'R' && line[1] >= '0' && line[1] <= '9';
}

// The lines of written bytes, each with its line end; a last line without one is left out.
std::vector<std::string> WrittenLines(const std::string& bytes) {
    // Example: "ab\ncd" yields {"ab\n"}; the unfinished "cd" is dropped.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n') continue;
        lines.push_back(bytes.substr(start, i + 1 - start));
        start = i + 1;
    }
    return lines;
}

}  // namespace

// Scheduled callbacks check alive.expired(), which becomes true once the member alive_ is
// destroyed with the device.
FaultyLineDevice::~FaultyLineDevice() { *alive_ = false; }

void FaultyLineDevice::arm(Fault fault) {
    fault_ = std::move(fault);
    armed_ = true;
    // Bumping generation_ makes any AnswerLeft still scheduled for an earlier fault return at
    // once. stalled_, held_, holding_ and lines_ are not reset here.
    matched_ = struck_ = held_once_ = false;
    seen_ = 0;
    collecting_ = false;
    answer_.clear();
    ++generation_;
    insidePartial_.clear();
    insideHeld_.clear();
    insideRecords_ = 0;
    insideDone_ = false;
}

std::string FaultyLineDevice::readInput() {
    partial_ += inner_.readInput();
    std::string out;
    std::size_t start = 0;
    // Only whole lines leave; the unfinished tail stays in partial_ for the next call.
    for (std::size_t i = 0; i < partial_.size(); ++i) {
        const char c = partial_[i];
        // CR and LF each end a line, so "AB\r\n" gives the line "AB", then an empty piece "\n"
        // that passes on without touching the fault state.
        if (c != '\r' && c != '\n') continue;
        const std::string piece = partial_.substr(start, i + 1 - start);
        const std::string line = partial_.substr(start, i - start);
        start = i + 1;
        if (line.empty()) {
            out += piece;
            continue;
        }
        // A new line: what the far end writes from now on answers it.
        answering_ = false;
        // Ending collection and flushing LoneAckInside's held bytes closes the previous answer
        // before this line is handled.
        collecting_ = false;
        FlushInside();
        bool lost = false;
        // The short-circuit counts seen_ only while armed, unmatched and with a matcher. With
        // occurrence 2, the first matching line passes and the second strikes.
        if (armed_ && !matched_ && fault_.matches && fault_.matches(line) && ++seen_ == fault_.occurrence) {
            matched_ = true;
            lost = fault_.kind == ModemFault::LineLost;
            answering_ = !lost;
            records_ = RecordFaults{};
            records_.add(fault_.kind, fault_.arg);
            // A fault on the records strikes once it has spoilt one, one that adds or holds bytes
            // once it did; the others strike the line.
            struck_ = !StrikesWhenItActs(fault_.kind);
            spoilPartial_.clear();
            const std::int64_t now = sched_.nowMs();
            std::weak_ptr<bool> alive = alive_;
            if (!lost && AddsAfterTheAnswer(fault_.kind)) {
                collecting_ = true;
                answer_.clear();
                lineAtMs_ = now;
                // Runs once the far end has answered (at once) or not.
                const std::uint64_t generation = ++generation_;
                sched_.callAt(now, [this, alive, generation] {
                    if (!alive.expired()) AnswerLeft(generation);
                });
            } else if (!lost && fault_.kind == ModemFault::OneRead && cable_) {
                // The window ends arg ms after the line. Stalling the host-bound direction makes
                // the cable keep whatever arrives until TryRelease lets it go.
                windowEndMs_ = releaseAtMs_ = now + fault_.arg;
                if (!stalled_) cable_->stall(towardHost_, true);
                stalled_ = true;
                sched_.callAt(windowEndMs_, [this, alive] {
                    if (!alive.expired()) TryRelease();
                });
            }
        }
        // A lost line is neither handed to the far end nor recorded in lines_.
        if (lost) continue;
        lines_.push_back(line);
        out += piece;
    }
    partial_.erase(0, start);
    return out;
}

// Example: 10 bytes waiting at 10 bits per character and 9600 baud gives 100000 / 9600 = 10.4,
// rounded up to now + 11 ms.
std::int64_t FaultyLineDevice::OffWireMs() const {
    const std::int64_t now = sched_.nowMs();
    const int waiting = inner_.outputCount();
    const PortSettings s = inner_.settings();
    if (waiting <= 0 || s.baudRate <= 0) return now;
    const std::int64_t bits = static_cast<std::int64_t>(waiting) * BitsPerCharacter(s) * 1000;
    return now + (bits + s.baudRate - 1) / s.baudRate;
}

void FaultyLineDevice::AnswerLeft(std::uint64_t generation) {
    if (generation != generation_) return;  // it wrote more: it has not left yet
    collecting_ = false;
    ++generation_;
    const std::string ack = AckRecord() + kCrLf;
    const int arg = fault_.arg;
    // Nothing was written before the check. Only LoneAck adds bytes then, timed from the line's
    // arrival rather than from the answer leaving the wire.
    if (answer_.empty()) {
        if (fault_.kind == ModemFault::LoneAck) WriteAt(lineAtMs_ + arg, ack);
        return;
    }
    const std::int64_t at = answerOffMs_ + arg;
    const std::vector<std::string> lines = WrittenLines(answer_);
    // closing is the last line ClosesReply accepts, and end is the last "R9" line before it.
    // Either stays lines.size() when absent, so EndPairAgain and CloseAgain write nothing and
    // struck_ stays false. Example: {R1, R9, R8} gives closing 2 and end 1.
    std::size_t closing = lines.size(), end = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (ClosesReply(lines[i])) closing = i;
    for (std::size_t i = 0; closing < lines.size() && i < closing; ++i)
        if (lines[i].rfind("R9", 0) == 0) end = i;
    switch (fault_.kind) {
    case ModemFault::Twice: WriteAt(at, answer_); break;
    case ModemFault::EndPairAgain:
        if (end < lines.size()) WriteAt(at, lines[end] + lines[closing]);
        break;
    case ModemFault::CloseAgain:
        if (closing < lines.size()) WriteAt(at, lines[closing]);
        break;
    case ModemFault::LoneAck: WriteAt(at, ack); break;
    default: break;
    }
}

void FaultyLineDevice::WriteAt(std::int64_t atMs, const std::string& bytes) {
    std::weak_ptr<bool> alive = alive_;
    // The repeat goes straight to inner_, past write, so no fault applies to it. Only a successful
    // write marks the fault struck.
    const auto write = [this, alive, bytes] {
        if (alive.expired() || !inner_.isOpen()) return;
        if (inner_.write(bytes, nullptr)) struck_ = true;
    };
    if (atMs <= sched_.nowMs()) write();
    else sched_.callAt(atMs, write);
}

// Lines before the first record pass unchanged. The first record is held together with any
// non-record lines after it. A second record releases them as held + ack + record. A
// same-millisecond callback flushes the held bytes unchanged if no second record comes.
std::string FaultyLineDevice::Inside(const std::string& bytes) {
    if (insideDone_) return bytes;
    insidePartial_ += bytes;
    std::string out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < insidePartial_.size(); ++i) {
        if (insidePartial_[i] != '\n') continue;
        const std::string line = insidePartial_.substr(start, i + 1 - start);
        start = i + 1;
        if (insideDone_) {
            out += line;
        } else if (!IsRecord(line)) {
            (insideHeld_.empty() ? out : insideHeld_) += line;
        } else if (++insideRecords_ == 1) {
            // Held until the second record shows there is one (the far end writes it at once).
            insideHeld_ = line;
            std::weak_ptr<bool> alive = alive_;
            sched_.callAt(sched_.nowMs(), [this, alive] {
                if (!alive.expired()) FlushInside();
            });
        } else {
            out += insideHeld_ + AckRecord() + kCrLf + line;
            insideHeld_.clear();
            insideDone_ = struck_ = true;
        }
    }
    insidePartial_.erase(0, start);
    // Once the acknowledgement went in, an unfinished trailing line passes at once instead of
    // waiting for its end.
    if (insideDone_) {
        out += insidePartial_;
        insidePartial_.clear();
    }
    return out;
}

void FaultyLineDevice::FlushInside() {
    // Called on every new line and by the scheduled check. Marking done makes later bytes of this
    // answer pass unchanged.
    if (insideHeld_.empty() && insidePartial_.empty()) return;
    // The answer ended with one record: it goes as it is.
    std::string bytes = insideHeld_ + insidePartial_;
    insideHeld_.clear();
    insidePartial_.clear();
    insideDone_ = true;
    if (inner_.isOpen()) (void)inner_.write(bytes, nullptr);
}

void FaultyLineDevice::TryRelease() {
    if (!stalled_) return;
    const std::int64_t now = sched_.nowMs();
    // Writes in the window push releaseAtMs_ past the window's end, so the later of the two rules.
    const std::int64_t due = std::max(windowEndMs_, releaseAtMs_);
    std::weak_ptr<bool> alive = alive_;
    if (now < due) {
        sched_.callAt(due, [this, alive] {
            if (!alive.expired()) TryRelease();
        });
        return;
    }
    // What else falls due in this millisecond (a write at the window's end) joins first.
    sched_.callAt(now, [this, alive] {
        if (alive.expired() || !stalled_) return;
        if (sched_.nowMs() < releaseAtMs_) {
            TryRelease();
            return;
        }
        stalled_ = false;
        cable_->stall(towardHost_, false);
    });
}

int FaultyLineDevice::inputCount() const {
    const int n = inner_.inputCount();
    // Bytes of an unfinished line still in partial_ count as waiting input. A negative count from
    // the wrapped device passes through unchanged.
    return n < 0 ? n : n + static_cast<int>(partial_.size());
}

std::string FaultyLineDevice::Spoil(const std::string& bytes) {
    // Whole records only: a record cut between two writes waits for its end.
    spoilPartial_ += bytes;
    std::string out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < spoilPartial_.size(); ++i) {
        if (spoilPartial_[i] != '\n') continue;
        for (const std::string& r : records_.apply(spoilPartial_.substr(start, i + 1 - start))) out += r;
        start = i + 1;
    }
    // Whether the fault struck follows RecordFaults; an answer with no matching record leaves it
    // false.
    struck_ = records_.spoilt();
    spoilPartial_.erase(0, start);
    return out;
}

bool FaultyLineDevice::write(const std::string& bytes, std::string* error) {
    std::string out = bytes;
    if (answering_) {
        switch (fault_.kind) {
        // Silence drops the bytes but reports success while the port is open, so the far end sees
        // no error.
        case ModemFault::Silence: return inner_.isOpen();
        case ModemFault::Late:
            // Only the first answering write starts the hold. held_once_ keeps the later writes of
            // the same answer from starting a second delay.
            if (!holding_ && !held_once_) {
                holding_ = held_once_ = true;
                sched_.callAt(sched_.nowMs() + fault_.arg, [this] { Release(); });
            }
            break;
        case ModemFault::LoneAckInside: out = Inside(bytes); break;
        default:
            if (IsRecordFault(fault_.kind)) out = Spoil(bytes);
            break;
        }
    }
    // While holding, every write joins held_, also writes that no longer answer the line, so that
    // order is kept.
    if (holding_) {
        held_ += out;
        return inner_.isOpen();
    }
    // Spoil and Inside may keep everything back until a line end comes.
    if (out.empty()) return inner_.isOpen();
    if (!inner_.write(out, error)) return false;
    std::weak_ptr<bool> alive = alive_;
    if (collecting_) {
        // The answer has left once this is off the wire, unless more comes meanwhile.
        answer_ += out;
        answerOffMs_ = OffWireMs();
        const std::uint64_t generation = ++generation_;
        // Each write schedules a new check at its own off-wire time and invalidates the previous
        // one, so the answer leaves only after the last write.
        sched_.callAt(answerOffMs_, [this, alive, generation] {
            if (!alive.expired()) AnswerLeft(generation);
        });
    }
    if (stalled_ && sched_.nowMs() <= windowEndMs_) {
        // Written in the window: held until it is off the wire, so that it joins the read.
        releaseAtMs_ = std::max(releaseAtMs_, OffWireMs());
        struck_ = true;
    }
    return true;
}

// All held bytes go in one write, once the Late delay has passed.
void FaultyLineDevice::Release() {
    holding_ = false;
    std::string bytes;
    bytes.swap(held_);
    if (!bytes.empty() && inner_.isOpen()) (void)inner_.write(bytes, nullptr);
}

int FaultyLineDevice::outputCount() const {
    const int n = inner_.outputCount();
    // Bytes held back by Late or LoneAckInside count as still waiting output.
    return n < 0 ? n : n + static_cast<int>(held_.size() + insideHeld_.size() + insidePartial_.size());
}

}  // namespace k45::test
