/*
 * Keeps a virtual millisecond clock and one flat list of pending entries, each with a due time, an
 * insertion sequence number and a timer id (0 for callAt). runDue alternates between draining
 * posted tasks and running the earliest entry due. It moves the clock up to each entry's due time
 * and checks watched work for lost wake-ups after each entry. VirtualTimer shares that list
 * through schedule and cancelTimer, keyed by its id, so cancelling removes every pending tick.
 * Only advance, advanceUntil and wait move the clock; processEvents runs just what is due now.
 */
#include "support/virtual_scheduler.h"

#include <algorithm>
#include <ctime>

namespace k45::test {

class VirtualTimer : public Timer {
public:
    // Ids start at 1, so a timer never shares id 0 with one-shot callAt entries and cancelling it
    // never removes them.
    explicit VirtualTimer(VirtualScheduler& s) : s_(s), id_(s.nextTimerId_++) {}
    // Cancelling here drops every entry whose callback captured this timer's this pointer.
    ~VirtualTimer() override { s_.cancelTimer(id_); }
    void setInterval(int ms) override {
        interval_ = ms;
        // A new interval counts from the current time, not from the last tick.
        if (enabled_) restart();
    }
    int interval() const override { return interval_; }
    void setEnabled(bool on) override {
        enabled_ = on;
        if (on) restart();
        else s_.cancelTimer(id_);
    }
    bool enabled() const override { return enabled_; }
    void setHandler(std::function<void()> h) override { handler_ = std::move(h); }

private:
    // Cancelling first keeps at most one pending entry per timer; an interval of 0 or less leaves
    // none even though enabled_ stays true.
    void restart() {
        s_.cancelTimer(id_);
        if (interval_ <= 0) return;
        arm(s_.now_ + interval_);
    }
    // Each tick is scheduled from the previous due time, not from when it ran, so interval 100
    // armed at 0 fires at 100, 200 and 300 within a single advance(350).
    void arm(std::int64_t due) {
        s_.schedule(due, [this, due] {
            // Re-arm first so a handler that disables the timer wins.
            arm(due + interval_);
            if (handler_) handler_();
        }, id_);
    }
    VirtualScheduler& s_;
    std::uint64_t id_;
    int interval_ = 0;
    bool enabled_ = false;
    std::function<void()> handler_;
};

VirtualScheduler::VirtualScheduler() {
    // 2026-01-15 10:00:00 UTC: a fixed, ordinary day.
    wallBase_ = 1768471200;
}

VirtualScheduler::~VirtualScheduler() = default;

std::unique_ptr<Timer> VirtualScheduler::createTimer() { return std::make_unique<VirtualTimer>(*this); }

// With now_ = 1500 this converts wallBase_ + 1 through the process's local time zone and adds 0.5.
double VirtualScheduler::secondsSinceMidnight() const {
    std::time_t t = static_cast<std::time_t>(wallBase_ + now_ / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + (now_ % 1000) / 1000.0;
}

void VirtualScheduler::schedule(std::int64_t due, std::function<void()> fn, std::uint64_t timerId) {
    // seq_ makes entries with equal due times run in the order they were scheduled.
    entries_.push_back(Entry{due, seq_++, std::move(fn), timerId});
}

void VirtualScheduler::cancelTimer(std::uint64_t timerId) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [timerId](const Entry& e) { return e.timerId == timerId; }),
                   entries_.end());
}

// Linear scan for the smallest due time not past upTo, ties going to the lower seq; false when
// nothing is due.
bool VirtualScheduler::popNext(std::int64_t upTo, Entry& out) {
    auto best = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->due <= upTo && (best == entries_.end() || it->due < best->due ||
                                (it->due == best->due && it->seq < best->seq)))
            best = it;
    if (best == entries_.end()) return false;
    out = std::move(*best);
    entries_.erase(best);
    return true;
}

void VirtualScheduler::runDue(std::int64_t upTo) {
    while (true) {
        while (!posted_.empty()) {
            // Moving the batch out lets tasks post more while it runs; those run in the next
            // batch.
            auto tasks = std::move(posted_);
            posted_.clear();
            for (auto& t : tasks) t();
        }
        Entry e;
        if (!popNext(upTo, e)) break;
        // The clock never runs backwards: an entry due in the past runs at the current time.
        if (e.due > now_) now_ = e.due;
        e.fn();
        CheckWakeUps();
    }
}

void VirtualScheduler::Watch(const WakeWatched* w) {
    if (std::find(watched_.begin(), watched_.end(), w) == watched_.end()) watched_.push_back(w);
}

// Clearing lost_ too lets a pointer watched again be reported again.
void VirtualScheduler::Unwatch(const WakeWatched* w) {
    std::erase(watched_, w);
    std::erase(lost_, w);
}

void VirtualScheduler::CheckWakeUps() {
    // Each watched piece is reported at most once, until unwatched.
    for (const WakeWatched* w : watched_) {
        if (std::find(lost_.begin(), lost_.end(), w) != lost_.end()) continue;
        const std::string lost = w->LostWakeUp();
        if (lost.empty()) continue;
        lost_.push_back(w);
        ReportLostWakeUp(now_, lost);
    }
}

void VirtualScheduler::processEvents() {
    ++processEventsCalls_;
    CheckWakeUps();
    // Runs only what is due at the current time; the clock does not move.
    runDue(now_);
}

void VirtualScheduler::post(std::function<void()> task) { posted_.push_back(std::move(task)); }

void VirtualScheduler::callAt(std::int64_t atMs, std::function<void()> fn) { schedule(atMs, std::move(fn), 0); }

void VirtualScheduler::advance(std::int64_t ms) {
    // What the test did directly since the last event counts too.
    CheckWakeUps();
    std::int64_t target = now_ + ms;
    runDue(target);
    // With nothing due the clock still lands on the target: advance(500) from 1000 leaves now_ at
    // 1500.
    if (now_ < target) now_ = target;
    runDue(now_);
}

bool VirtualScheduler::advanceUntil(const std::function<bool()>& pred, std::int64_t limitMs, std::int64_t stepMs) {
    std::int64_t end = now_ + limitMs;
    runDue(now_);
    // pred is tested before each step and after the last one; steps are clipped so the clock never
    // passes end.
    while (!pred()) {
        if (now_ >= end) return false;
        advance(std::min(stepMs, end - now_));
    }
    return true;
}

void VirtualScheduler::wait(int ms, bool dispatch) {
    if (dispatch) {
        advance(ms);
    } else if (ms > 0) {
        // Without dispatch the clock jumps and nothing runs; entries that fell due run at the next
        // processEvents or advance.
        now_ += ms;
    }
}

}  // namespace k45::test
