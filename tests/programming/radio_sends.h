#pragma once
// A test's own lines on a radio window's exchange, asked as a window asks them: at once.
#include <string>

#include "programming/radio_exchange.h"

namespace k45::test {

// A command, as a window's poll sends it; false when nothing could be sent.
inline bool Send(RadioExchange& ex, const std::string& line,
                 RadioExchange::Keying keying = RadioExchange::Keying::None) {
    bool sent = false;
    ex.Ask({.start = [&](RadioExchange::Line& l) { sent = l.Send(line, keying); }, .supersedes = true});
    return sent;
}

// A line nobody waits for, as a window posts a pot value.
inline bool Post(RadioExchange& ex, const std::string& line,
                 RadioExchange::Keying keying = RadioExchange::Keying::None) {
    bool sent = false;
    ex.Ask({.start = [&](RadioExchange::Line& l) { sent = l.Post(line, keying); }, .supersedes = true});
    return sent;
}

}  // namespace k45::test
