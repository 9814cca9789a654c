#include "support/faulty_line.h"

namespace k45::test {

namespace {

bool IsRecordFault(ModemFault::Kind kind) {
    return kind == ModemFault::GarbleAck || kind == ModemFault::GarbleEnd || kind == ModemFault::GarbleData ||
           kind == ModemFault::StrayStatus;
}

}  // namespace

void FaultyLineDevice::arm(Fault fault) {
    fault_ = std::move(fault);
    armed_ = true;
    matched_ = struck_ = held_once_ = false;
    seen_ = 0;
}

std::string FaultyLineDevice::readInput() {
    partial_ += inner_.readInput();
    std::string out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < partial_.size(); ++i) {
        const char c = partial_[i];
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
        bool lost = false;
        if (armed_ && !matched_ && fault_.matches && fault_.matches(line) && ++seen_ == fault_.occurrence) {
            matched_ = true;
            lost = fault_.kind == ModemFault::LineLost;
            answering_ = !lost;
            records_ = RecordFaults{};
            records_.add(fault_.kind, fault_.arg);
            // A fault on the records strikes once it has spoilt one; the others strike the line.
            struck_ = !IsRecordFault(fault_.kind);
            spoilPartial_.clear();
        }
        if (lost) continue;
        lines_.push_back(line);
        out += piece;
    }
    partial_.erase(0, start);
    return out;
}

int FaultyLineDevice::inputCount() const {
    const int n = inner_.inputCount();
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
    struck_ = records_.spoilt();
    spoilPartial_.erase(0, start);
    return out;
}

bool FaultyLineDevice::write(const std::string& bytes, std::string* error) {
    std::string out = bytes;
    if (answering_) {
        switch (fault_.kind) {
        case ModemFault::Silence: return inner_.isOpen();
        case ModemFault::Late:
            if (!holding_ && !held_once_) {
                holding_ = held_once_ = true;
                sched_.callAt(sched_.nowMs() + fault_.arg, [this] { Release(); });
            }
            break;
        default:
            if (IsRecordFault(fault_.kind)) out = Spoil(bytes);
            break;
        }
    }
    if (holding_) {
        held_ += out;
        return inner_.isOpen();
    }
    if (out.empty()) return inner_.isOpen();
    return inner_.write(out, error);
}

void FaultyLineDevice::Release() {
    holding_ = false;
    std::string bytes;
    bytes.swap(held_);
    if (!bytes.empty() && inner_.isOpen()) (void)inner_.write(bytes, nullptr);
}

int FaultyLineDevice::outputCount() const {
    const int n = inner_.outputCount();
    return n < 0 ? n : n + static_cast<int>(held_.size());
}

}  // namespace k45::test
