#pragma once
// One point of a power calibration, as Tune Radio and Power Cal take it from a keyed radio: "AR"
// clears the diagnostics, the radio stays keyed for the settle delay (the window's response time,
// through which "AR" stays the open command, so nothing that waits goes in between) while the
// highest set keeps the peak forward power, the unkeyed record turns the transmitter off, and on its
// acknowledgement "AT" asks for the block. The highest forward power of that one reply is the
// reading, taken once the block is whole. The radio's exchange carries every line; the window
// keeps only where it stores the reading and what it shows.
#include <cstdint>
#include <functional>
#include <string>

#include "programming/radio_exchange.h"

namespace k45 {

struct RadioReply;

class PowerPointMeasure {
public:
    struct Hooks {
        std::function<std::string()> unkeyedRecord;  // the point's receive record ("T1" line)
        std::function<void(std::int16_t reading)> taken;
        // The exchange had to give the point up (a line unanswered through its resends, the port
        // closed): the window gives its exchange up with the point lost.
        std::function<void()> gaveUp;
    };

    PowerPointMeasure(RadioExchange& exchange, Hooks hooks);

    // Clears the diagnostics of the keyed radio; false (nothing measured) when "AR" could not go.
    bool Start();
    // A point is being measured: the window hands every reply and time-out of its exchange here.
    bool measuring() const { return step_ != Step::Idle; }
    // The radio settles after "AR": its time-out moves the point on whichever window is in front
    // (the unkey goes, the radio is not left keyed).
    bool settling() const { return step_ == Step::Settling; }
    void OnReply(const RadioReply& reply);
    void TimedOut();
    // The window leaves the point (its step left, the window closed): nothing more goes.
    void Stop();

private:
    enum class Step { Idle, Settling, Unkeying, Sampling, Taken };
    // The point's next command, at once; false when nothing could be sent.
    bool Next(const std::string& line, RadioExchange::Keying keying = RadioExchange::Keying::None);
    void GiveUp();

    RadioExchange& exchange_;
    Hooks hooks_;
    Step step_ = Step::Idle;
    std::int16_t reading_ = 0;
};

}  // namespace k45
