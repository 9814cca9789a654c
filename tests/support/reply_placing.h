#pragma once
// Which line each reply on the wire answers, for the fault tables that judge a dialogue by the
// wire and the simulated modem's own account of the lines it took and answered. The modem answers
// in order; a repeat fault (RepeatFaults) adds a reply of its own, splits one in two or holds
// replies back for one read, and these set that apart. Each table reads the records off the wire
// in its own way; what it hands over here is each reply's times.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "serial/comm_form.h"
#include "support/null_modem.h"
#include "support/simulated_modem.h"

namespace k45::test {

// The line a repeat fault struck: its place among the lines the modem took.
struct Strike {
    std::size_t line;
    ModemFault fault;
};

// The faults handed to a modem, each with the count of lines it had taken by then.
class ArmedFaults {
public:
    explicit ArmedFaults(SimulatedModem& modem) : modem_(modem) {}
    // Hands the fault to the modem.
    void add(const ModemFault& fault);
    bool empty() const { return armed_.empty(); }
    // The line the first repeat fault struck, by the modem's own count: the after+1-th line of
    // its step since it was handed over.
    std::optional<Strike> struck() const;

private:
    SimulatedModem& modem_;
    std::vector<std::pair<ModemFault, std::size_t>> armed_;
};

// What a OneRead held: what reaches the host from the struck line's arrival on, until the window
// is over and what was written in it is off the wire, comes in one read at the end.
struct HeldRead {
    std::int64_t fromMs = 0;
    std::int64_t untilMs = 0;
    // When a record of chunk c, whole at the host at `arrivedMs` on a free line, reaches it.
    std::int64_t arrival(const WireChunk& c, std::int64_t arrivedMs) const;
};
// The hold of a strike that is a OneRead's; `toHost` is the cable's log toward the host.
std::optional<HeldRead> OneReadHold(const std::optional<Strike>& strike, const std::vector<ReceivedLine>& took,
                                    const std::vector<WireChunk>& toHost);

// A reply on the wire, its records up to its closing one (type 8 at address 0): when the modem
// wrote its first record, and when the write of its last was off the wire.
struct ReplyTimes {
    std::int64_t writtenMs = 0;
    std::int64_t leftMs = 0;
};
constexpr int kAdded = -1;     // a reply the fault added
constexpr int kUnplaced = -2;  // a reply beyond those of the lines the modem answered

// The line each reply answers (its place in `took`), with what the struck line's fault set apart:
// the answer again, its end pair, its close or a lone acknowledgement written `arg` ms after the
// answer left (Twice, EndPairAgain, CloseAgain, LoneAck), or a lone acknowledgement `arg` ms after
// a line the modem left unanswered came (LoneAck); answers to other lines may come between. A
// lone acknowledgement inside the answer splits it in two replies, both the line's: the table
// makes the line's answer of them.
std::vector<int> PlaceReplies(const std::vector<ReplyTimes>& replies, const std::vector<ReceivedLine>& took,
                              const std::optional<Strike>& strike);

// What the modem in this manner answers to a line of a tuning, test panel or calibration step: its
// records (none: it leaves the line unanswered; text lines are no records), and whether they end
// in the end pair.
struct AnswerShape {
    int records = 0;
    bool endPair = false;
};
AnswerShape AnswerOf(const ModemManner& m, ModemStep step);

// Whether a repeat fault can strike a line with this answer: a lone acknowledgement strikes any
// line; the others need the line's own answer, the end pair again one that ends in it, an
// acknowledgement inside one of two records or more.
bool CanStrike(ModemFault::Kind kind, const AnswerShape& a);

// Counts the records the port hands over, before a window registered after it gets each, so that
// a moment is known to the record.
struct RecordCounter : CommForm {
    int handled = 0;
    std::function<void()> before;
    void RxSRecordData(std::int16_t, const ReplyPart&) override {
        if (before) before();
        ++handled;
    }
};

}  // namespace k45::test
