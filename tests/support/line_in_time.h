#pragma once
// Whether a line the host owes went in time: within the sending dialogue's response time of the
// moment it was due, plus the time the wire was busy meanwhile (on a paced cable a line waits for
// the replies and lines on it; on one without wire time it waits for nothing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/null_modem.h"

namespace k45::test {

inline std::string WithoutLineEnd(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

// How long the wire was busy, either way, between two moments (ms, rounded up).
inline std::int64_t WireBusyMs(const NullModemPair& cable, std::int64_t fromMs, std::int64_t toMs) {
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    for (Direction d : {Direction::AtoB, Direction::BtoA})
        for (const WireChunk& c : cable.wireLog(d)) {
            if (c.injected || c.startUs < 0 || c.endUs < 0) continue;
            const std::int64_t a = std::max(c.startUs, fromMs * 1000), b = std::min(c.endUs, toMs * 1000);
            if (b > a) spans.emplace_back(a, b);
        }
    std::sort(spans.begin(), spans.end());
    std::int64_t busyUs = 0, reached = fromMs * 1000;
    for (const auto& [a, b] : spans) {
        if (b <= reached) continue;
        busyUs += b - std::max(a, reached);
        reached = b;
    }
    return (busyUs + 999) / 1000;
}

// A line that has to go once something happened (a box answered, a press): what, when, the host's
// writes before it, the line (or its start) and the response time of the dialogue that sends it.
struct Awaited {
    std::string what;
    std::int64_t atMs;
    std::size_t mark;
    std::string line;
    int responseMs;
    bool prefix = false;
};

// The line went after it was due, and in time.
inline void ExpectSentInTime(const NullModemPair& cable, const Awaited& a) {
    SCOPED_TRACE(a.what);
    const auto& log = cable.wireLog(Direction::AtoB);
    for (std::size_t i = a.mark; i < log.size(); ++i) {
        const std::string line = WithoutLineEnd(log[i].bytes);
        if (log[i].injected || log[i].writtenAtMs < a.atMs || (a.prefix ? line.rfind(a.line, 0) != 0 : line != a.line))
            continue;
        const std::int64_t waited = log[i].writtenAtMs - a.atMs;
        EXPECT_LE(waited, a.responseMs + WireBusyMs(cable, a.atMs, log[i].writtenAtMs))
            << a.line << " went " << waited << " ms after it was due at " << a.atMs << " ms";
        return;
    }
    ADD_FAILURE() << a.line << " never went after " << a.atMs << " ms";
}

}  // namespace k45::test
