#include "serial/modem_line.h"

#include <algorithm>
#include <cmath>

namespace k45 {

namespace {

constexpr std::uint8_t Bit(ReplyShape s) { return static_cast<std::uint8_t>(s); }
constexpr std::uint8_t kAck = Bit(ReplyShape::Ack);
constexpr std::uint8_t kData = Bit(ReplyShape::Data);
constexpr std::uint8_t kValue = Bit(ReplyShape::Value);
constexpr std::uint8_t kText = Bit(ReplyShape::Text);
constexpr std::uint8_t kEnd = Bit(ReplyShape::EndPair);
constexpr std::uint8_t kAcks = kAck | kEnd;  // an acknowledgement in either form

// Characters of the end pair on the wire, each record with its line end.
constexpr int kEndPairChars = 12 + 10;
// What an answer at once may take beyond the modem's slowest answer of late.
constexpr std::int64_t kAnswerGraceMs = 10;
// Characters of the longest first record of a reply (the version line, a data record).
constexpr int kFirstRecordCharsMax = 64;

// Characters of a record on the wire up to its checksum, where it is complete: letter, type,
// then count, address, data and checksum as hex pairs.
int RecordChars(const SRecordMessage& r) {
    const int addressBytes = r.recNum == 2 ? 3 : r.recNum == 8 ? 1 : 2;
    return 2 + 2 * (1 + addressBytes + std::max<int>(r.dataCount, 0) + 1);
}

// The command word of a line: up to its line end, without a "REM" and unit ID in front.
std::string CommandWord(const std::string& line) {
    std::string w = line.substr(0, line.find_first_of("\r\n"));
    if (w.rfind("REM", 0) == 0 && w.size() >= 11) w = w.substr(11);
    return w;
}

struct ReplyRow {
    const char* word;
    bool prefix;  // the word starts the line (a value or a record follows)
    ReplyForm form;
};
// clang-format off
constexpr ReplyRow kReplies[] = {
    {"AS",      false, {kData, true}},
    {"AT",      false, {kData, true}},
    {"NS",      false, {kData | kEnd, true}},
    {"DE",      false, {kData, true}},
    {"DA",      false, {kData, false}},
    {"RSSI",    false, {kData | kValue, false}},
    {"CSWITCH", false, {kValue, false}},
    {"?",       false, {kText | kAck, true}},
    {"T0",      false, {kAcks, true}},
    {"AR",      false, {kAcks, true}},
    {"NR",      false, {kAcks, true}},
    {"T1",      true,  {kAcks, true}},
    {"S1",      true,  {kAcks, true}},
    {"S9",      true,  {kAcks, true}},
    {"CHANNEL", true,  {kAcks, true}},
    {"TONE",    true,  {kAcks, true}},
    {"BALANCE", true,  {kAcks, false}},
    {"PSUDO",   true,  {kAcks, false}},
    {"POTGAIN", true,  {kAcks, false}},
    {"POTDEV",  true,  {kAcks, false}},
};
// clang-format on

// The first claim pred holds for, one the modem refused only when no other: a refused copy
// had its answer, so a later copy of the same line is the one still owed.
template <class Claims, class Pred>
auto FirstOwed(Claims& claims, Pred pred) {
    const auto it = std::find_if(claims.begin(), claims.end(), [&](const auto& c) { return pred(c) && !c.refused; });
    return it != claims.end() ? it : std::find_if(claims.begin(), claims.end(), pred);
}

}  // namespace

ReplyForm ReplyFormOf(const std::string& line) {
    const std::string w = CommandWord(line);
    for (const ReplyRow& r : kReplies)
        if (r.prefix ? w.rfind(r.word, 0) == 0 : w == r.word) return r.form;
    // A line the modem does not know: ignored, though a modem may acknowledge it.
    return {kAcks, false};
}

void ModemLine::Sent(const std::string& line, const ReplyTag& tag, const LineOptions& o, std::int64_t nowMs) {
    Lapse(nowMs);
    if (o.keys) ++keyGen_;
    // Every line takes its time on the wire, claim or not; the next one goes behind it.
    const double start = std::max<double>(static_cast<double>(nowMs), pace_.outFreeMs);
    pace_.outFreeMs = start + static_cast<double>(line.size()) * pace_.msPerChar;
    if (tag) {
        // Sent again: a copy whose reply was set aside (too soon, or taken for an earlier line's)
        // had no other. That was its answer: it owes nothing more, so the reply to this copy
        // is this copy's, and no later line's answer goes to it.
        for (Claim& other : claims_) {
            if (other.tag != tag || !other.awaited || (!other.early && !other.mayBeAnswered)) continue;
            LearnFromEarly(other);
            other.credited = true;
        }
        std::erase_if(claims_, [](const Claim& o) { return o.credited; });
        if (judge_ && judge_->awaited == tag) judge_.reset();
    }
    const ReplyForm form = ReplyFormOf(line);
    if (form.shapes == 0) return;
    const int lapse = o.lapseMs > 0 ? o.lapseMs : kDefaultReplyLapseMs;
    Claim c;
    c.tag = tag;
    c.form = form;
    c.trust = o.trust;
    c.awaited = o.awaited;
    c.unkeys = o.unkeys;
    c.keyGen = keyGen_;
    c.lapseMs = lapse;
    c.sentMs = nowMs;
    c.wireEndMs = pace_.outFreeMs;
    c.chunk = reading_ ? chunk_ : 0;
    c.dataExtent = o.dataExtent;
    if (o.unkeys) c.text = line;
    if (o.awaited && tag) {
        c.untilMs = nowMs + 2 * lapse;
        // A resend: every copy of the line is awaited as long as the last.
        for (Claim& other : claims_)
            if (other.awaited && other.tag == tag) other.untilMs = c.untilMs;
    } else {
        c.awaited = false;
        c.posted = true;
        c.untilMs = nowMs + (form.always ? lapse : lapse / 2);
    }
    claims_.push_back(c);
}

std::int64_t ModemLine::DueMs(const Claim& copy, std::int64_t answeredSentMs, std::int64_t nowMs) {
    // The modem takes as long to answer a copy as it took to answer the copy it answered, or
    // answers it right behind that answer; a copy it missed brings nothing, and its doubt must
    // not outlast that time by more than a little.
    const std::int64_t latency = std::max<std::int64_t>(0, nowMs - answeredSentMs);
    return std::max(nowMs, copy.sentMs + latency) + copy.lapseMs / 16;
}

void ModemLine::Turns::Add(std::int64_t ms) {
    times[static_cast<std::size_t>(count) % times.size()] = ms;
    ++count;
}

std::int64_t ModemLine::Turns::Max() const {
    const int n = std::min<int>(count, static_cast<int>(times.size()));
    return n == 0 ? 0 : *std::max_element(times.begin(), times.begin() + n);
}

std::int64_t ModemLine::EarliestMs(const Claim& c, int chars) const {
    // A paced line: the modem had the line only once its last character was off the wire, and
    // its answer's first record took its own wire time. The clock reads whole milliseconds, the
    // line's sending and a record's reading alike no sooner than they happened. A line without
    // wire time, or one that has not shown its pace yet, bounds nothing: the modem may answer
    // at once, and its answer times, read by a host that may be late, are no bound.
    if (!pace_.paced.value_or(false)) return c.sentMs - 1;
    return static_cast<std::int64_t>(std::floor(c.wireEndMs + chars * pace_.msPerChar));
}

std::int64_t ModemLine::AnswerWindowMs() const { return 2 * pace_.answers.Max() + kAnswerGraceMs + readDelayMs_; }

bool ModemLine::SoonAfter(const Claim& c, std::int64_t atMs, int chars) const {
    const std::int64_t within = pace_.answers.count > 0 ? AnswerWindowMs() : c.lapseMs / 16;
    return atMs <= AnswerBaseMs(c, chars) + within;
}

std::int64_t ModemLine::RightBehindMs(const Claim& c) const {
    if (pace_.answers.count == 0) return c.lapseMs / 4;
    const double wire = pace_.paced.value_or(false) ? kFirstRecordCharsMax * pace_.msPerChar : 0;
    return static_cast<std::int64_t>(std::ceil(wire)) + AnswerWindowMs();
}

std::int64_t ModemLine::AnswerBaseMs(const Claim& c, int chars) const {
    const double base =
        pace_.paced.value_or(false) ? c.wireEndMs + chars * pace_.msPerChar : static_cast<double>(c.sentMs);
    return static_cast<std::int64_t>(std::floor(base));
}

std::optional<std::int64_t> ModemLine::AnswerDueMs(const Claim& c) const {
    if (!c.posted || c.form.always || pace_.acks.count == 0 || !pace_.paced) return std::nullopt;
    const double base = *pace_.paced ? c.wireEndMs + kEndPairChars * pace_.msPerChar : static_cast<double>(c.sentMs);
    return static_cast<std::int64_t>(std::ceil(base)) + 2 * pace_.acks.Max() + kAnswerGraceMs + readDelayMs_;
}

std::size_t ModemLine::CopyAnswered(const ReplyTag& tag, ReplyShape shape, std::int64_t atMs, int chars) const {
    const auto copy = [&](const Claim& c) { return c.tag == tag && c.form.Takes(shape) && MayAnswer(c, atMs, chars); };
    const auto latest = std::find_if(claims_.rbegin(), claims_.rend(), copy);
    const auto earliest = FirstOwed(claims_, copy);
    // A reply as soon after the latest copy as this modem answers (before it has shown that, a
    // small part of the response time) is that copy's: the copies before it went unanswered.
    // One later than that was an earlier copy's, late, and the later copies' answers come
    // right behind it.
    if (latest != claims_.rend() && &*latest != &*earliest && SoonAfter(*latest, atMs, chars))
        return static_cast<std::size_t>(claims_.rend() - latest - 1);
    return static_cast<std::size_t>(earliest - claims_.begin());
}

void ModemLine::Measure(const Claim& c, std::int64_t nowMs, int bytesAfter, int chars, ReplyShape shape) {
    const double wire = chars * pace_.msPerChar;
    // On a paced line the characters read after the record came over the wire after it too.
    if (!pace_.paced)
        pace_.paced = pace_.msPerChar > 0 &&
                      static_cast<double>(nowMs + 1) >= c.wireEndMs + wire + bytesAfter * pace_.msPerChar;
    const std::int64_t turn = std::max<std::int64_t>(0, WholeAtMs(nowMs, bytesAfter) - AnswerBaseMs(c, chars));
    pace_.answers.Add(turn);
    if (shape == ReplyShape::Ack || shape == ReplyShape::EndPair) pace_.acks.Add(turn);
}

void ModemLine::LearnFromEarly(Claim& c) {
    if (!c.early) return;
    const auto [atMs, chars] = *c.early;
    c.early.reset();
    // Sooner than the wire allows: the line takes no wire time after all.
    if (pace_.paced.value_or(false) && static_cast<double>(atMs + 1) < c.wireEndMs + chars * pace_.msPerChar)
        pace_.paced = false;
}

void ModemLine::Lapse(std::int64_t nowMs) {
    std::erase_if(claims_, [&](const Claim& c) {
        if (const auto due = AnswerDueMs(c); due && nowMs >= *due) return true;
        return nowMs >= c.untilMs;
    });
}

std::optional<std::int64_t> ModemLine::OwedUntil(const void* owner, std::int64_t nowMs) {
    Lapse(nowMs);
    std::optional<std::int64_t> until;
    for (const Claim& c : claims_) {
        if (c.awaited || (owner && c.tag.owner != owner)) continue;
        std::int64_t at = c.untilMs;
        if (const auto due = AnswerDueMs(c)) at = std::min(at, *due);
        until = std::max(until.value_or(at), at);
    }
    if (reply_.open && (!owner || reply_.tag.owner == owner) && reply_.abandoned)
        until = std::max(until.value_or(nowMs), nowMs);
    return until;
}

void ModemLine::StillAwaited(const ReplyTag& tag, std::int64_t nowMs) {
    for (Claim& c : claims_)
        if (c.awaited && c.tag == tag) {
            LearnFromEarly(c);
            c.untilMs = nowMs + 2 * c.lapseMs;
        }
}

void ModemLine::Answered(const ReplyTag& tag, std::int64_t nowMs) {
    if (!tag) return;
    for (Claim& c : claims_)
        if (c.tag == tag) {
            c.awaited = false;
            c.early.reset();
            c.untilMs = std::min(c.untilMs, DueMs(c, reply_.tag == tag ? reply_.sentMs : nowMs, nowMs));
        }
}

void ModemLine::GiveUp(const ReplyTag& tag, std::int64_t nowMs) {
    if (!tag) return;
    for (Claim& c : claims_)
        if (c.tag == tag && c.awaited) {
            LearnFromEarly(c);
            c.awaited = false;
            c.givenUp = true;
            c.untilMs = nowMs + (c.mayBeAnswered ? c.lapseMs / 2 : 2 * c.lapseMs);
        }
    if (reply_.open && reply_.tag == tag) reply_.abandoned = true;
    if (judge_ && judge_->awaited == tag) judge_.reset();
}

void ModemLine::SkipUnderWay(const ReplyTag& tag) {
    if (reply_.open && reply_.tag == tag && tag) reply_.skipped = reply_.abandoned = true;
}

void ModemLine::Reset() {
    claims_.clear();
    reply_ = Reply{};
    resumable_.reset();
    judge_.reset();
    // A new session may lead to another modem, or the same one through another device.
    const double msPerChar = pace_.msPerChar;
    pace_ = Pace{};
    pace_.msPerChar = msPerChar;
}

bool ModemLine::Overlaps(const Reply& r, std::int64_t from, std::int64_t to) {
    return std::any_of(r.spans.begin(), r.spans.end(),
                       [&](const auto& s) { return from < s.second && s.first < to; });
}

std::int64_t ModemLine::WholeAtMs(std::int64_t nowMs, int bytesAfter) const {
    if (!pace_.paced.value_or(false) || bytesAfter <= 0) return nowMs;
    return nowMs - static_cast<std::int64_t>(std::floor(bytesAfter * pace_.msPerChar));
}

void ModemLine::Begin(ReplyShape shape, std::int64_t nowMs, int bytesAfter, int chars) {
    const std::int64_t atMs = WholeAtMs(nowMs, bytesAfter);
    reply_ = Reply{};
    reply_.open = true;
    reply_.shape = shape;
    reply_.abandoned = true;
    ++replies_;
    judge_.reset();
    const auto takes = [&](const Claim& c) { return c.form.Takes(shape); };
    // A line sent while this record's chunk was read, or one the modem cannot have answered
    // yet (its wire time), is not what this answers.
    const auto mayAnswer = [&](const Claim& c) { return MayAnswer(c, atMs, chars); };
    const auto firstAwaited =
        std::find_if(claims_.begin(), claims_.end(), [&](const Claim& c) { return c.awaited && takes(c); });
    const auto timely = std::find_if(claims_.begin(), claims_.end(), [&](const Claim& c) { return c.awaited && mayAnswer(c); });
    if (timely != claims_.end()) reply_.timelyFor = timely->tag;
    // Not the first awaited line's of this shape: it is no later line's either. Read with the
    // chunk that sent the line, it came before the line. Too soon for the wire, the line hears
    // that it may have been its own, and learns from it should it be the only answer.
    ReplyTag early;
    auto first = firstAwaited;
    if (first != claims_.end() && !mayAnswer(*first)) {
        if (AfterChunk(*first)) {
            early = first->tag;
            if (!first->early) first->early = std::make_pair(atMs, chars);
        }
        first = claims_.end();
    }
    const bool awaited = first != claims_.end();
    const auto end = firstAwaited;
    // The claims in doubt before it whose reply this could be instead.
    std::vector<std::size_t> doubts;
    for (auto it = claims_.begin(); it != end; ++it) {
        if (it->awaited || !takes(*it) || !mayAnswer(*it)) continue;
        if (awaited && it->tag == first->tag) continue;
        // The same unkey sent before, with no keying since: its reply acknowledges the same.
        if (awaited && first->unkeys && it->unkeys && it->keyGen == first->keyGen && it->text == first->text)
            continue;
        // A command given up without a reply is no doubt for one that came as soon after the
        // awaited line as the modem answers: its own would have come that late only by
        // chance. Not so for an unkey, which takes only a reply that cannot be another's.
        if (awaited && it->givenUp && !first->unkeys && pace_.answers.count > 0 && SoonAfter(*first, atMs, chars))
            continue;
        doubts.push_back(static_cast<std::size_t>(it - claims_.begin()));
    }
    // The awaited line's reply answers one of its copies (a resend's copies are one command).
    const std::size_t copy = awaited ? CopyAnswered(first->tag, shape, atMs, chars) : 0;
    std::optional<std::size_t> chosen;
    bool keepDoubts = false;
    if (awaited && doubts.empty()) {
        chosen = copy;
        reply_.certain = true;
    } else if (awaited && first->trust == ReplyTrust::Likely) {
        chosen = copy;
        keepDoubts = true;
    } else if (!doubts.empty()) {
        chosen = doubts.front();
        if (awaited) {
            reply_.alsoFor = first->tag;
            for (Claim& c : claims_)
                if (c.tag == first->tag) c.mayBeAnswered = true;
        }
    }
    if (!reply_.alsoFor) reply_.alsoFor = early;
    // No line can take it: a stray, and nothing owed is given up for it.
    if (!chosen) return;
    const Claim taken = claims_[*chosen];
    reply_.tag = taken.tag;
    reply_.sentMs = taken.sentMs;
    reply_.extent = taken.dataExtent;
    reply_.abandoned = !(awaited && taken.tag == first->tag);
    // A command sent more than once shows nothing of the pace: which copy this answers is unknown.
    const bool once = std::count_if(claims_.begin(), claims_.end(), [&](const Claim& c) { return c.tag == taken.tag; }) == 1;
    if (reply_.certain && once && !taken.mayBeAnswered) Measure(taken, nowMs, bytesAfter, chars, shape);
    // An acknowledgement taken for a posted line some modems leave unanswered, while an own
    // line awaits one: should nothing more come by the time the posted line's answer was due,
    // it was the own line's.
    if (awaited && reply_.alsoFor == first->tag && taken.posted && !taken.form.always &&
        (shape == ReplyShape::Ack || shape == ReplyShape::EndPair))
        if (const auto due = AnswerDueMs(taken)) judge_ = Judgement{first->tag, *due, replies_, std::nullopt};
    // A likely line took a reply that may be an earlier line's: should it be, the line's own
    // follows within a response time; if none does, the earlier lines went unanswered.
    if (keepDoubts) {
        reply_.taken = taken;
        for (std::size_t i : doubts) {
            Claim& d = claims_[i];
            d.untilMs = std::min(d.untilMs, nowMs + d.lapseMs / 2);
        }
    }

    // The modem answers in order: the lines before the one answered went unanswered, but for
    // those whose reply this may have been (a likely line took it). The later copies of a
    // command given up stay in doubt only as long as their answers would take right behind this
    // one: a modem late with one answer sends the answers to the copies right behind it.
    const bool doubtTaken = !(awaited && taken.tag == first->tag);
    std::vector<Claim> rest;
    for (std::size_t i = 0; i < claims_.size(); ++i) {
        if (i == *chosen) continue;
        Claim c = claims_[i];
        if (doubtTaken && c.tag == taken.tag && !c.awaited) {
            if (i < *chosen) continue;
            c.untilMs = std::min(c.untilMs, nowMs + RightBehindMs(c));
        }
        if (i > *chosen || (keepDoubts && std::find(doubts.begin(), doubts.end(), i) != doubts.end()))
            rest.push_back(c);
    }
    claims_.swap(rest);
}

bool ModemLine::CutFor(ReplyShape shape) {
    if (!reply_.open || !reply_.abandoned) return false;
    const auto it = std::find_if(claims_.begin(), claims_.end(), [&](const Claim& c) {
        return c.awaited && c.form.Takes(shape) && c.sentMs > lastRecordMs_;
    });
    if (it == claims_.end()) return false;
    if (it->trust == ReplyTrust::Likely) return true;
    reply_.alsoFor = it->tag;
    it->mayBeAnswered = true;
    return false;
}

void ModemLine::Close(bool byRecord) {
    // A reply a likely line took that is cut off before its close was an earlier line's: the
    // line awaits its own again.
    if (reply_.open && !byRecord && reply_.taken && !reply_.abandoned && !reply_.skipped) {
        Claim c = *reply_.taken;
        const auto at = std::find_if(claims_.begin(), claims_.end(), [&](const Claim& o) { return o.sentMs > c.sentMs; });
        claims_.insert(at, c);
    }
    // A judgement stands only on an acknowledgement that closed.
    if (reply_.open && !byRecord && judge_ && judge_->replies == replies_) judge_.reset();
    reply_.open = false;
    reply_.taken.reset();
}

void ModemLine::Resume(ReplyShape shape, std::int64_t nowMs, int bytesAfter, int chars) {
    if (reply_.open || !resumable_) return;
    // Another line's answer may begin here: the close was the reply's own, as it seemed.
    const std::int64_t atMs = WholeAtMs(nowMs, bytesAfter);
    const ReplyTag tag = resumable_->tag;
    if (std::any_of(claims_.begin(), claims_.end(), [&](const Claim& c) {
            return c.awaited && c.tag != tag && c.form.Takes(shape) && MayAnswer(c, atMs, chars);
        }))
        return;
    reply_ = *resumable_;
    reply_.open = true;
    // Its line went again since: what is still to come of it answers nothing.
    if (tag && std::any_of(claims_.begin(), claims_.end(), [&](const Claim& c) { return c.tag == tag; }))
        reply_.skipped = reply_.abandoned = true;
}

ReplyPart ModemLine::PartNow(ReplyPart::Kind kind) const {
    ReplyPart p;
    p.kind = kind;
    p.tag = reply_.tag;
    p.skipped = reply_.skipped;
    p.ended = reply_.ended;
    p.certain = reply_.certain;
    p.alsoFor = reply_.alsoFor;
    p.timelyFor = reply_.timelyFor;
    p.byteCount = reply_.count;
    p.bytes = std::span<const std::int16_t>(reply_.bytes.data(),
                                            static_cast<std::size_t>(std::min(reply_.count, kReplyDataBytes)));
    return p;
}

const ReplyPart& ModemLine::Take(int slot, const SRecordMessage& rec, std::int64_t nowMs, int bytesAfter) {
    static const ReplyPart kNone{};
    const bool inTable = slot >= 0 && slot < kRxTableSlots;
    auto keep = [&](const ReplyPart& p) -> const ReplyPart& {
        if (!inTable) {
            scratch_ = p;
            return scratch_;
        }
        return *(parts_[static_cast<std::size_t>(slot)] = p);
    };
    if (rec.recType != kReplyLetter || (rec.recNum != 1 && rec.recNum != 8 && rec.recNum != 9)) return keep(kNone);
    Lapse(nowMs);
    const int chars = RecordChars(rec);
    // A status at another address closes nothing and begins no reply; in place of an
    // acknowledgement it is the modem refusing the awaited line, when it came late enough for it.
    if (rec.recNum == 8 && rec.address != 0) {
        ReplyPart status;
        status.kind = ReplyPart::Kind::Status;
        const std::int64_t atMs = WholeAtMs(nowMs, bytesAfter);
        const auto timely = [&](const Claim& c) { return c.awaited && MayAnswer(c, atMs, chars); };
        if (const auto refused = FirstOwed(claims_, timely); refused != claims_.end()) {
            refused->refused = true;
            status.timelyFor = refused->tag;
        }
        return keep(status);
    }
    const ReplyPart* part = nullptr;
    switch (rec.recNum) {
    case 1: {
        const int n = std::max<int>(rec.dataCount, 0);
        const std::int64_t from = rec.address, to = std::int64_t{rec.address} + n;
        const std::vector<std::int16_t> data(rec.data.begin(), rec.data.begin() + std::min<std::size_t>(
                                                                                    static_cast<std::size_t>(n), rec.data.size()));
        // The record just taken, once more (a line echoed twice): nothing new, unless a line
        // sent since could be answering.
        if (reply_.open && !reply_.ended && reply_.shape == ReplyShape::Data && !reply_.spans.empty() &&
            reply_.spans.back() == std::make_pair(from, to) && reply_.lastData == data &&
            std::none_of(claims_.begin(), claims_.end(), [&](const Claim& c) {
                return c.awaited && c.form.Takes(ReplyShape::Data) && c.sentMs > lastRecordMs_;
            }))
            return keep(kNone);
        if (resumable_ && !Overlaps(*resumable_, from, to)) Resume(ReplyShape::Data, nowMs, bytesAfter, chars);
        resumable_.reset();
        // Data beyond what its line asked for (a memory's size) is no part of the reply, and
        // begins none.
        const bool joins = reply_.open && !reply_.ended && reply_.shape == ReplyShape::Data;
        std::int64_t extent = joins ? reply_.extent : 0;
        if (!joins) {
            const auto next = std::find_if(claims_.begin(), claims_.end(), [](const Claim& c) {
                return c.awaited && c.form.Takes(ReplyShape::Data);
            });
            if (next != claims_.end()) extent = next->dataExtent;
        }
        if (extent > 0 && (from < 0 || to > extent)) return keep(kNone);
        // Data after the end, or data again at the same addresses: the next reply.
        if (reply_.open && (reply_.ended || reply_.shape != ReplyShape::Data || Overlaps(reply_, from, to) ||
                            CutFor(ReplyShape::Data)))
            Close();
        if (!reply_.open) Begin(ReplyShape::Data, nowMs, bytesAfter, chars);
        if (n > 0) reply_.spans.emplace_back(from, to);
        reply_.lastData = data;
        for (int i = 0; i < n && i < static_cast<int>(rec.data.size()); ++i) {
            if (reply_.count < kReplyDataBytes)
                reply_.bytes[static_cast<std::size_t>(reply_.count)] = rec.data[static_cast<std::size_t>(i)];
            ++reply_.count;
        }
        part = &keep(PartNow(ReplyPart::Kind::Data));
        break;
    }
    case 9:
        Resume(ReplyShape::EndPair, nowMs, bytesAfter, chars);
        resumable_.reset();
        if (reply_.open && (reply_.ended || CutFor(ReplyShape::EndPair))) Close();
        if (!reply_.open) Begin(ReplyShape::EndPair, nowMs, bytesAfter, chars);
        reply_.ended = true;
        part = &keep(PartNow(ReplyPart::Kind::End));
        break;
    default: {
        resumable_.reset();
        const ReplyShape shape = rec.dataCount > 0 ? ReplyShape::Value : ReplyShape::Ack;
        // A value is no data reply's close.
        if (reply_.open && ((shape == ReplyShape::Value && reply_.shape != ReplyShape::Value) || CutFor(shape)))
            Close();
        if (!reply_.open) Begin(shape, nowMs, bytesAfter, chars);
        part = &keep(PartNow(ReplyPart::Kind::Close));
        if (reply_.certain && reply_.tag == postedUnkeyTag() && shape == ReplyShape::Ack) ClosePostedUnkey();
        if (judge_ && judge_->replies == replies_ && inTable) judge_->slot = slot;
        const bool early = reply_.shape == ReplyShape::Data && !reply_.ended && shape == ReplyShape::Ack;
        Close(true);
        if (early) resumable_ = reply_;
        break;
    }
    }
    lastRecordMs_ = nowMs;
    return *part;
}

const ReplyPart& ModemLine::TakeLine(const std::string& line, std::int64_t nowMs, int bytesAfter) {
    if (line.find(kVersionKeyword) == std::string::npos) {
        line_ = ReplyPart{};
        return line_;
    }
    Lapse(nowMs);
    resumable_.reset();
    if (reply_.open) Close();
    Begin(ReplyShape::Text, nowMs, bytesAfter, static_cast<int>(line.size()));
    lastRecordMs_ = nowMs;
    line_ = PartNow(ReplyPart::Kind::Text);
    return line_;
}

std::optional<std::int64_t> ModemLine::JudgeDueMs() const {
    if (!judge_ || !judge_->slot) return std::nullopt;
    return judge_->atMs;
}

std::optional<int> ModemLine::Judge(std::int64_t nowMs) {
    if (!judge_ || !judge_->slot || nowMs < judge_->atMs) return std::nullopt;
    const Judgement j = *judge_;
    judge_.reset();
    if (j.replies != replies_ || reply_.open) return std::nullopt;
    const auto own = std::find_if(claims_.begin(), claims_.end(),
                                  [&](const Claim& c) { return c.tag == j.awaited && c.awaited; });
    if (own == claims_.end()) return std::nullopt;
    // Nothing more came: the posted line went unanswered and the acknowledgement was this
    // line's. The lines before it went unanswered; its later copies stay.
    const std::size_t at = static_cast<std::size_t>(own - claims_.begin());
    std::vector<Claim> rest(claims_.begin() + static_cast<std::ptrdiff_t>(at) + 1, claims_.end());
    claims_.swap(rest);
    std::optional<ReplyPart>& part = parts_[static_cast<std::size_t>(*j.slot)];
    if (!part) return std::nullopt;
    part->tag = j.awaited;
    part->certain = true;
    part->alsoFor = ReplyTag{};
    part->skipped = false;
    if (j.awaited == postedUnkeyTag()) ClosePostedUnkey();
    return *j.slot;
}

const ReplyPart* ModemLine::PartOf(int slot) const {
    if (slot < 0 || slot >= kRxTableSlots) return nullptr;
    const auto& p = parts_[static_cast<std::size_t>(slot)];
    return p ? &*p : nullptr;
}

void ModemLine::DeviceOpened(const std::string& device) {
    if (device == device_) return;
    if (!device_.empty() && radio().mayTransmit && std::find(left_.begin(), left_.end(), device_) == left_.end())
        left_.push_back(device_);
    device_ = device;
}

std::optional<std::string> ModemLine::TakeLeftRadio() {
    while (!left_.empty()) {
        const std::string d = left_.front();
        left_.erase(left_.begin());
        if (d != device_ && (*radios_)[d].mayTransmit) return d;
    }
    return std::nullopt;
}

ReplyTag ModemLine::TakeOverUnkey() {
    ++postedUnkeys_;
    radio().unkeyBy = this;
    return postedUnkeyTag();
}

void ModemLine::ClosePostedUnkey() {
    RadioKeying& r = radio();
    if (r.unkeyBy == this) r = RadioKeying{};
}

}  // namespace k45
