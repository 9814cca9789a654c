#pragma once
// A far end that takes its time over its answers, as a modem does, for the diagnostics simulator,
// which answers the instant a line reaches its port: what the far end writes once a line has
// come leaves `delayOf(line)` ms after that line came, in the order written (an answer held back
// holds back what follows it). Everything else passes straight to the wrapped device; with no
// delay set it changes nothing.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "support/forwarding_device.h"
#include "support/virtual_scheduler.h"

namespace k45::test {

class AnswerDelayDevice : public ForwardingDevice {
public:
    AnswerDelayDevice(SerialDevice& inner, VirtualScheduler& scheduler) : ForwardingDevice(inner), sched_(scheduler) {}
    ~AnswerDelayDevice() override { *alive_ = false; }

    // How long the far end takes to answer a line (without its CR); none: at once.
    std::function<int(const std::string& line)> delayOf;
    // Runs as each line comes, before the far end has it (a test puts something on the host then).
    std::function<void(const std::string& line)> onLine;

    void close() override {
        held_.clear();
        inner_.close();
    }

    std::string readInput() override {
        const std::string bytes = inner_.readInput();
        for (char c : bytes) {
            if (c != '\r' && c != '\n') {
                line_ += c;
                continue;
            }
            // The far end answers this line once its delay has passed.
            if (!line_.empty() && delayOf)
                answerAtMs_ = std::max(answerAtMs_, sched_.nowMs() + std::max(0, delayOf(line_)));
            if (!line_.empty() && onLine) onLine(line_);
            line_.clear();
        }
        return bytes;
    }
    bool write(const std::string& bytes, std::string* error) override {
        if (held_.empty() && sched_.nowMs() >= answerAtMs_) return inner_.write(bytes, error);
        const std::int64_t due = held_.empty() ? answerAtMs_ : std::max(answerAtMs_, held_.back().first);
        held_.emplace_back(due, bytes);
        std::weak_ptr<bool> alive = alive_;
        sched_.callAt(due, [this, alive] {
            if (!alive.expired()) Release();
        });
        return inner_.isOpen();
    }
    int outputCount() const override {
        int n = inner_.outputCount();
        if (n < 0) return n;
        for (const auto& h : held_) n += static_cast<int>(h.second.size());
        return n;
    }

private:
    // Writes what has fallen due, in order.
    void Release() {
        std::string out;
        while (!held_.empty() && held_.front().first <= sched_.nowMs()) {
            out += held_.front().second;
            held_.pop_front();
        }
        if (!out.empty() && inner_.isOpen()) (void)inner_.write(out, nullptr);
    }

    VirtualScheduler& sched_;
    std::string line_;  // received bytes of a line not yet whole
    std::int64_t answerAtMs_ = 0;
    std::deque<std::pair<std::int64_t, std::string>> held_;  // written before its answer was due: when it leaves
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace k45::test
