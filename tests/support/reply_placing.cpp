/*
 * Works out which reply on the wire answers which line the simulated modem took, when a repeat
 * fault is armed. ArmedFaults notes the modem's taken-line count at each hand-over so that
 * struck() counts only later lines. OneReadHold turns a OneRead strike into a window whose chunks
 * HeldRead::arrival delays. PlaceReplies walks the replies in order and gives each to the next
 * answered line, setting the fault's extra reply apart. AnswerOf and CanStrike say what a step is
 * answered with and whether a fault can hit it.
 */
#include "support/reply_placing.h"

#include <algorithm>

namespace k45::test {

void ArmedFaults::add(const ModemFault& fault) {
    modem_.addFault(fault);
    // The count taken here is where struck() starts looking, so lines taken before the hand-over
    // never count toward this fault.
    armed_.push_back({fault, modem_.taken.size()});
}

std::optional<Strike> ArmedFaults::struck() const {
    for (const auto& [f, takenBefore] : armed_) {
        if (!IsRepeatFault(f.kind)) continue;
        int seen = 0;
        // seen++ == f.after picks the (after+1)-th line of the fault's step. With after 1, the
        // first matching line is skipped and the second one's index in the whole taken list is
        // returned.
        for (std::size_t i = takenBefore; i < modem_.taken.size(); ++i)
            if (SimulatedModem::StepOf(modem_.taken[i].text) == f.step && seen++ == f.after) return Strike{i, f};
    }
    return std::nullopt;
}

std::int64_t HeldRead::arrival(const WireChunk& c, std::int64_t arrivedMs) const {
    // A chunk still on the wire after the hold began and written no later than its end is held to
    // untilMs. Every other chunk keeps its free-line time.
    if (c.endUs > fromMs * 1000 && c.writtenAtMs <= untilMs) return std::max(arrivedMs, untilMs);
    return arrivedMs;
}

std::optional<HeldRead> OneReadHold(const std::optional<Strike>& strike, const std::vector<ReceivedLine>& took,
                                    const std::vector<WireChunk>& toHost) {
    if (!strike || strike->fault.kind != ModemFault::OneRead) return std::nullopt;
    HeldRead held;
    held.fromMs = took[strike->line].atMs;
    const std::int64_t windowEnd = held.fromMs + strike->fault.arg;
    held.untilMs = windowEnd;
    // Only real, finished chunks written inside the window can stretch the hold. Their end is
    // rounded up to whole ms, so an endUs of 12001 gives 13.
    for (const WireChunk& c : toHost)
        if (!c.injected && c.endUs >= 0 && c.writtenAtMs >= held.fromMs && c.writtenAtMs <= windowEnd)
            held.untilMs = std::max(held.untilMs, (c.endUs + 999) / 1000);
    return held;
}

std::vector<int> PlaceReplies(const std::vector<ReplyTimes>& replies, const std::vector<ReceivedLine>& took,
                              const std::optional<Strike>& strike) {
    std::vector<std::size_t> answered;
    for (std::size_t i = 0; i < took.size(); ++i)
        if (took[i].answered) answered.push_back(i);
    std::vector<int> owner(replies.size(), kUnplaced);
    const ModemFault::Kind kind = strike ? strike->fault.kind : ModemFault::Silence;
    const int arg = strike ? strike->fault.arg : 0;
    std::optional<std::int64_t> addedFrom;  // the added reply is written then or later
    // A lone acknowledgement on a line the modem left unanswered may come arg ms after that line
    // arrived. For example, atMs 500 with arg 40 gives 540.
    if (strike && kind == ModemFault::LoneAck && !took[strike->line].answered)
        addedFrom = took[strike->line].atMs + arg;
    bool added = false, rest = false;
    std::size_t k = 0;
    for (std::size_t j = 0; j < replies.size(); ++j) {
        // The second half of a reply split by LoneAckInside belongs to the same line as the first.
        if (rest) {
            owner[j] = owner[j - 1];
            rest = false;
            continue;
        }
        // The lines before the struck one have their replies: the addition may come now.
        if (!added && addedFrom && (k >= answered.size() || answered[k] >= strike->line) &&
            replies[j].writtenMs >= *addedFrom) {
            owner[j] = kAdded;
            added = true;
            continue;
        }
        // Replies beyond the answered lines keep kUnplaced.
        if (k >= answered.size()) continue;
        owner[j] = static_cast<int>(answered[k]);
        if (strike && answered[k] == strike->line) {
            if (kind == ModemFault::LoneAckInside) rest = true;
            else if (kind == ModemFault::Twice || kind == ModemFault::EndPairAgain || kind == ModemFault::CloseAgain ||
                     kind == ModemFault::LoneAck)
                addedFrom = replies[j].leftMs + arg;
        }
        ++k;
    }
    return owner;
}

AnswerShape AnswerOf(const ModemManner& m, ModemStep step) {
    const AnswerShape ack = m.ack == AckForm::EndPair ? AnswerShape{2, true} : AnswerShape{1, false};
    const AnswerShape block{5, true};  // three data records and the end pair
    const AnswerShape value{1, false};
    switch (step) {
    case ModemStep::Diagnostics:
    case ModemStep::Sample: return block;
    case ModemStep::Rssi: return m.rssiValue ? value : block;
    case ModemStep::Switch: return value;
    case ModemStep::Balance: return m.answersTestModes ? ack : AnswerShape{};
    // The pattern's text lines are no records.
    case ModemStep::Psudo: return !m.answersTestModes ? AnswerShape{} : m.patternText ? value : ack;
    case ModemStep::Pot: return m.answersPots ? ack : AnswerShape{};
    default: return ack;
    }
}

bool CanStrike(ModemFault::Kind kind, const AnswerShape& a) {
    switch (kind) {
    case ModemFault::LoneAck: return true;
    case ModemFault::EndPairAgain: return a.endPair;
    case ModemFault::LoneAckInside: return a.records >= 2;
    default: return a.records > 0;
    }
}

}  // namespace k45::test
