#pragma once
// What a port object knows of the modem behind it: the replies that may still come to the lines
// sent to it, which line each received reply answers, the data of a reply in the order it came,
// and the keying of the radio on each device.
//
// THE MODEM, AS IT ANSWERS (ReplyFormOf)
//   "AS" "AT" "DE"              data records, then the end pair
//   "NS"                        the same, or the end pair alone from a unit with no statistics
//                               (never a bare closing record)
//   "DA"                        the same, but not from every modem (the diagnostics simulator
//                               leaves it unanswered)
//   "?"                         the version line (its text holds "Copyright"), then "R80200FD"
//   "T0" "AR" "NR" "T1..." "S1..." "S9..." "CHANNEL.." "TONE.."
//                               an acknowledgement: the end pair "R9030000FC" "R80200FD", or a
//                               bare "R80200FD"
//   "BALANCE.." "PSUDO.." "POTGAIN.." "POTDEV.."
//                               an acknowledgement from some modems, nothing from others
//                               ("PSUDO" brings text lines after it, which are no records)
//   "RSSI"                      a value: data records or one closing record carrying the value,
//                               from some modems
//   "CSWITCH"                   one closing record carrying the value, from some modems
//   anything else               nothing, or an acknowledgement
// A reply's records come together: its version line or data records (type 1), its end record
// (type 9), and one type-8 record at address 0 that closes it. A type-8 record at another
// address is no part of any reply. Data records are taken in arrival order; their addresses are
// never offsets. The port hands over records and text lines in the order they came.
//
// THE RULE
// The modem answers the lines in the order they went out, each with at most one reply, and no
// sooner than it can: a line reaches it only once its last character is off the wire, and the
// first record of its answer then takes its own wire time. Every line that may be answered is a
// claim on one reply. A reply is told by the shape of its first record (data, an end record, a
// bare closing record, a value, the version line) and goes to the first claim that takes that
// shape and that it MAY ANSWER: the record was not read in the chunk whose handling sent the
// line (it came before the line), and it was whole no sooner than the line allows. On a paced
// line that is the line's end plus the record's wire time; on a line that takes no wire time (a
// pseudo-terminal, a USB modem) the line's sending: a modem may answer at once, and the times it
// took before set no earliest time (they are the host's reads, which a busy host makes late, and
// one command takes the modem longer than another). Where that first claim is only in doubt, or
// an earlier copy of the awaited command, the tables below say when the reply goes past it. The
// first reply certainly its line's, of a line sent once, tells which kind of line this is (a
// pseudo-terminal says so itself); each such reply keeps the modem's answer time. A reply too
// soon for the first awaited line is no later line's either: it goes to a doubt before that line
// that it may answer, else to nobody, and that line hears it may have been its own (alsoFor).
// A copy whose reply was set aside (too soon, taken for an earlier line's, or cut off) and that
// goes again without another reply had that one: the line is then taken as one without wire
// time where the reply came sooner than the wire allows, and the copy owes nothing more, so the
// resend's reply is the resend's and no later line's answer goes to the copy.
//
//   claim                          made by             lapses (ends without a reply) when
//   ----------------------------   -----------------   ---------------------------------------------
//   awaited                        Send                its sender neither resends nor keeps waiting
//                                                      for four response times
//   posted, every modem answers    Post                two response times after it went
//   posted, some modems answer     Post ("POTGAIN")    one response time after it went; sooner when
//                                                      a modem that answers it would have: its end,
//                                                      the end pair's wire time (on a line without
//                                                      wire time: its sending alone), twice the
//                                                      modem's slowest of its last eight
//                                                      acknowledgements, 10 ms, and the port's read
//                                                      delay (known once the line has shown its pace
//                                                      and an acknowledgement's time)
//   given up                       GiveUp, or resends  four response times (a slow modem's reply can
//                                  run out            be a second late); one when a reply that may
//                                                      have been its own went to an earlier line
//   an awaited copy whose reply    the line sent       at once: it had that reply
//   was set aside                  again
//   copy left after a resend       Answered            when its answer is due: right behind the
//   was answered                                       answer taken, or as long after the copy went
//                                                      as the answered copy took, whichever is
//                                                      later, and an eighth of a response time more
//   later copy of a command        its earlier copy    as long after that reply as its answer takes
//   given up whose reply came      answered            right behind it: the wire time of the longest
//                                                      first record (on a paced line), twice the
//                                                      modem's slowest of its last eight answers,
//                                                      10 ms, and the port's read delay (half a
//                                                      response time before the modem has shown
//                                                      that)
// Any claim ends when its reply comes; opening or closing the port ends them all.
//
//   the reply finds                          it goes to
//   --------------------------------------   ---------------------------------------------------
//   an awaited line, nothing in doubt         that line, certainly; the lines before it went
//   before it that it may answer              unanswered. Of a command sent more than once, the
//                                             latest copy when the reply came as soon after it as
//                                             the modem answers (beyond the wire time, twice its
//                                             slowest of the last eight answers, 10 ms and the
//                                             port's read delay; before it has shown that, an
//                                             eighth of a response time): the earlier copies went
//                                             unanswered. Later, the earliest copy still owed
//                                             (one the modem refused only when no other is): the
//                                             reply was late, and the later copies' answers come
//                                             right behind it
//   an awaited likely line (a keying          the likely line (of its copies, the one above); the
//   record, a plain command) behind doubts    doubts stay a response time: should the reply be an
//                                             earlier line's, the line's own follows. Cut off
//                                             before its close, it was an earlier line's, and the
//                                             line awaits its own again
//   an awaited own line (an unkey, a          the earliest doubt; the own line hears it may have
//   reading, a programming record) behind     been its own and goes once more at its time-out.
//   doubts                                    Where the doubt is a posted line some modems never
//                                             answer and the reply an acknowledgement, it is
//                                             judged when that line's answer was due: nothing
//                                             more came, so it was the own line's (Judge). An
//                                             unkey is not held back by the same unkey sent
//                                             before with no keying line since
//   no awaited line it may answer             the earliest doubt it may answer, else nobody
// A command given up without a reply is no doubt for a reply that came as soon after the awaited
// line as the modem has shown it answers, but for an unkey: its own would have come that late
// only by chance.
// A status in place of a closing record answers the awaited line it may answer: the modem
// refused that copy. Should the line go again, the next reply is the later copy's, not the
// refused one's; the refused copy then owes nothing.
// A command given up after resends is one doubt: the reply that one of its copies takes ends the
// doubt of the copies before it. So a reply late, lost, garbled or sent twice, a lone closing
// record, a line the modem never answers and several replies in one read each cost at most one
// line more over a whole dialogue (besides the unkey a radio window sends for a command it gave
// up while the radio may transmit), and an unkey, a reading or a success is not taken from
// another line's reply where the timing tells them apart.
//
// WHAT NO READER CAN TELL
// A modem may answer a line at once. On a line without wire time, a reply that comes again, or
// comes late by about the time-out, just after the next line went is taken as that line's; on a
// paced line, one that comes later than the next line's wire time after it. The exchanges' own
// checks (a reply's shape, a dump's size and addresses) catch most of it; what they cannot, is
// taken as the modem answered it.
//
// Within a reply: the data record just taken arriving again at once, with no line that awaits
// data sent since, is the same record twice (no part of any reply); data after its end record,
// or data at addresses it already brought, starts the next reply; data beyond the memory its
// line dumps (LineOptions::dataExtent) is no part of it and begins none. A reply nobody waits
// for any more (given up, skipped by a resend, a stray) is cut off when a record comes that could
// begin the reply of an awaited line sent after its last record: a likely line takes it; for an
// own line the old reply goes on, and the record tells that line it may have been its own.
//
// A TIMELINE: the write's redirect and end record at 9600 baud (1.04 ms a character), a modem
// that answers 5 ms after a line has reached it, and a line that repeats the redirect's end pair.
//   t=0    "CHANNEL05" leaves (10 characters: off the wire at 10.4)
//   t=26   R9 whole (10.4 + 5 + its 10 characters): it may answer CHANNEL, and nothing is in
//          doubt before it: CHANNEL's own, certainly
//   t=36   R8 closes it; CHANNEL is acknowledged, and "S9030000FC" leaves (off the wire at 47.5)
//   t=50   R9 again (the pair repeated 1 ms after it left): S9's answer cannot be whole before
//          47.5 + 10.4 = 57.9: too soon, nobody's; S9 hears it may be its own
//   t=60   R8 again closes that stray reply: no "Programming Complete!"
//   t=73   S9's own R9 (behind the copy on the wire), t=83 its R8: certain, and only now the box
// Had the copy been S9's answer after all (a line faster than its baud rate), S9 would go once
// more at its time-out, the line be taken as one without wire time, and the resend's answer be
// S9's own.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "serial/messages.h"

namespace k45 {

// Who sent a line: an exchange of a window and the number of its command (its resends keep the
// number). The empty tag is a line of no exchange.
struct ReplyTag {
    const void* owner = nullptr;
    std::uint64_t command = 0;
    bool operator==(const ReplyTag&) const = default;
    explicit operator bool() const { return owner != nullptr; }
};

// The letter of the modem's reply records.
inline constexpr std::uint16_t kReplyLetter = 'R';

// The word the modem's version line holds (case-sensitive): the line that answers "?".
inline constexpr const char* kVersionKeyword = "Copyright";

// The lapse time of a line sent by a dialogue that gives none.
inline constexpr int kDefaultReplyLapseMs = 2000;
// Data bytes one reply keeps (more are dropped).
inline constexpr int kReplyDataBytes = 129;

// The shape of a reply, told by its first record.
enum class ReplyShape : std::uint8_t {
    Ack = 1,      // a bare closing record: an acknowledgement
    Data = 2,     // data records
    Value = 4,    // a closing record carrying data
    Text = 8,     // the version line
    EndPair = 16, // an end record, then its closing record: an acknowledgement, or no data
};

// What the modem answers to a line: the shapes its reply may take (none: no reply), and whether
// every modem answers it.
struct ReplyForm {
    std::uint8_t shapes = 0;
    bool always = false;
    bool Takes(ReplyShape s) const { return (shapes & static_cast<std::uint8_t>(s)) != 0; }
    // Its reply carries nothing but an acknowledgement.
    bool AcknowledgesOnly() const {
        return shapes != 0 && (shapes & ~static_cast<std::uint8_t>(static_cast<std::uint8_t>(ReplyShape::Ack) |
                                                                   static_cast<std::uint8_t>(ReplyShape::EndPair))) == 0;
    }
};
ReplyForm ReplyFormOf(const std::string& line);

// How sure a sender must be that a reply is its own.
enum class ReplyTrust {
    Own,     // only a reply no line in doubt before it may take (by timing, no other line's)
    Likely,  // a reply that may be an earlier line's, when it awaits one
};

// How a line goes out.
struct LineOptions {
    bool awaited = false;  // its sender waits for the reply
    ReplyTrust trust = ReplyTrust::Own;
    int lapseMs = kDefaultReplyLapseMs;  // twice the sender's response time
    bool keys = false;    // it may key the radio
    bool unkeys = false;  // its acknowledgement says the radio does not transmit
    // Data records reaching beyond this many bytes are no part of its reply (0: any address).
    std::int64_t dataExtent = 0;
};

// One received record as part of a reply.
struct ReplyPart {
    // Status: a type-8 record at another address than 0, a status in place of an
    // acknowledgement; it is no part of a reply (an empty tag), and closes and begins none. The
    // awaited line it came late enough to answer (timelyFor) is the line the modem refused.
    enum class Kind { Data, End, Close, Text, Status };
    Kind kind = Kind::Close;
    ReplyTag tag;            // the line it answers; empty: a stray, or a record of no reply
    bool skipped = false;    // its sender gave this reply up (it sent the line again meanwhile)
    bool ended = false;      // its end record came (with this record or before)
    bool certain = false;    // no line in doubt before its line could take it
    ReplyTag alsoFor;        // an awaited line this may have answered, taken as an earlier line's or nobody's
    // The awaited line this reply came late enough to answer, whatever it holds: a record that
    // came sooner was on its way before the modem could have had that line.
    ReplyTag timelyFor;
    int byteCount = 0;       // data bytes the reply has brought so far
    std::span<const std::int16_t> bytes;  // those bytes in arrival order (at most kReplyDataBytes)
};

// The radio on one device, as far as the program keyed it.
struct RadioKeying {
    bool mayTransmit = false;      // a keying line went out and no unkeying one was acknowledged since
    bool lastKeyed = false;        // the last tune record sent keyed the transmitter
    bool unkeyOwed = false;        // an exchange was given up while the radio may transmit
    bool toldMayTransmit = false;  // the operator heard that it may still be transmitting
    const void* unkeyBy = nullptr; // the exchange whose unkey is on its way
};

class ModemLine {
public:
    // A line went out at nowMs. A line the modem never answers is no claim.
    void Sent(const std::string& line, const ReplyTag& tag, const LineOptions& options, std::int64_t nowMs);
    // The port takes the records and lines of a chunk read from the device (on), and is done
    // with it (off): what the chunk holds came before any line sent while it is taken.
    void ReadingChunk(bool on) {
        reading_ = on;
        if (on) ++chunk_;
    }
    // The time a character takes on the wire at the port's settings (0: unknown).
    void SetCharTime(double msPerChar) { pace_.msPerChar = msPerChar > 0 ? msPerChar : 0; }
    // How long received bytes may wait before the port reads them (a burst's raised threshold
    // holds the last few until a quiet check): an answer due by a time may be read that much
    // later.
    void SetReadDelay(int ms) { readDelayMs_ = std::max(0, ms); }
    // The record in table slot `slot` was received: its part of a reply. The port object takes
    // each record before it hands the slot to the windows. A record of another letter than the
    // modem's "R" or of another type than 1, 8 and 9 is no part of a reply (an empty tag); a
    // type-8 record at an address other than 0 is a status (Kind::Status).
    // `bytesAfter`: the characters read with it that came after it (on a paced line they came
    // after it at the line's rate, so it was whole that much earlier than it was read).
    const ReplyPart& Take(int slot, const SRecordMessage& record, std::int64_t nowMs, int bytesAfter = 0);
    // The part of the record last taken for a slot; nothing for a slot never taken. Its bytes
    // stay valid until the next record is taken.
    const ReplyPart* PartOf(int slot) const;
    // A text line was received (the port takes each before it hands it to the windows): the
    // version line begins a reply; every other line is no part of one (an empty tag).
    const ReplyPart& TakeLine(const std::string& line, std::int64_t nowMs, int bytesAfter = 0);
    // The part of the text line last taken.
    const ReplyPart& lastLine() const { return line_; }

    // An acknowledgement taken for a line the modem may leave unanswered, while an awaited
    // line behind it heard that it may have been its own: if nothing more has come when that
    // line's answer would have been due, the acknowledgement was the awaited line's. When to
    // judge (nothing: no such acknowledgement).
    std::optional<std::int64_t> JudgeDueMs() const;
    // Judges it now: the slot of the closing record, its part now the awaited line's own, for
    // the port to hand to the windows again; nothing when the judgement fell otherwise.
    std::optional<int> Judge(std::int64_t nowMs);

    // The sender took the reply it waited for: copies of its line still owed (resends) are in
    // doubt until their answer is due.
    void Answered(const ReplyTag& tag, std::int64_t nowMs);
    // The sender stopped waiting without an answer: its lines are in doubt, and nobody awaits a
    // reply to them under way.
    void GiveUp(const ReplyTag& tag, std::int64_t nowMs);
    // The sender sent the line again: what is still to come of a reply to it under way is
    // skipped (it brings no reading and acknowledges nothing).
    void SkipUnderWay(const ReplyTag& tag);
    // The sender still waits for the tag's reply without sending again (a window that repeats
    // its step only after several time-outs).
    void StillAwaited(const ReplyTag& tag, std::int64_t nowMs);
    // The port closed or opened: nothing owed is coming any more, and what the line showed of
    // the modem's pace counts no more.
    void Reset();
    // Replies may still come: the port reads records for the line even with no window listening.
    bool Listening() const { return !claims_.empty() || reply_.open; }
    // Until when a reply may still come to a line of `owner`'s (any owner's: nullptr) that nobody
    // awaits (posted, given up, or a copy left over after a resend): nothing when none is owed. A
    // reply to one under way counts as owed.
    std::optional<std::int64_t> OwedUntil(const void* owner, std::int64_t nowMs);
    // When the last record of any reply came.
    std::int64_t lastRecordMs() const { return lastRecordMs_; }

    // The radio on the device the port leads to. Keying belongs to the device: a port that
    // leads to another device and back finds its radio as it left it.
    RadioKeying& radio() { return (*radios_)[device_]; }
    const RadioKeying& radio() const { return (*radios_)[device_]; }
    // Both ports keep the keying of the devices in one place, so a device that moves from one
    // port to the other keeps its radio's keying.
    void ShareRadios(ModemLine& other) { other.radios_ = radios_; }
    // The port opened `device`. Another device than the radio's: the radio that may still be
    // transmitting stays behind on the old one, to be told of once (TakeLeftRadio).
    void DeviceOpened(const std::string& device);
    // The device of a radio left behind that may still be transmitting, once; nothing for one
    // that the port leads to again or that was unkeyed since.
    std::optional<std::string> TakeLeftRadio();
    // The unkey owed to the radio is sent by the port for a window that leaves it: the tag to
    // send it under. Its certain acknowledgement clears the radio's keying; until then the unkey
    // stays owed.
    ReplyTag TakeOverUnkey();
    ReplyTag postedUnkeyTag() const { return {this, postedUnkeys_}; }

private:
    struct Claim {
        ReplyTag tag;
        ReplyForm form;
        ReplyTrust trust = ReplyTrust::Own;
        bool awaited = false;
        bool unkeys = false;
        bool mayBeAnswered = false;  // a reply that may have been its own went to an earlier line or nobody
        std::string text;            // an unkey's line, to know the same unkey sent again
        std::uint64_t keyGen = 0;  // keying lines sent up to this line
        int lapseMs = kDefaultReplyLapseMs;
        std::int64_t sentMs = 0;
        std::int64_t untilMs = 0;  // it lapses then at the latest (AnswerDueMs may end it sooner)
        double wireEndMs = 0;      // its last character left then, were the output paced
        std::uint64_t chunk = 0;   // the chunk being read when it went (0: none): nothing of it answers it
        std::int64_t dataExtent = 0;
        bool posted = false;       // sent without waiting
        bool refused = false;      // the modem answered it with a status
        bool credited = false;     // its set-aside reply was its answer: it owes nothing
        bool givenUp = false;      // its sender stopped waiting for it
        // A reply of its shape came sooner than the line's and the record's wire time allow: when,
        // and the characters of its first record, to learn from should no other answer come.
        std::optional<std::pair<std::int64_t, int>> early;
    };
    struct Reply {
        bool open = false;       // records came, its close did not
        bool ended = false;      // its end record came
        bool skipped = false;
        bool abandoned = false;  // nobody waits for it
        bool certain = false;
        ReplyShape shape = ReplyShape::Ack;
        ReplyTag tag;
        ReplyTag alsoFor;
        std::int64_t sentMs = 0;  // the line it answers went then
        std::int64_t extent = 0;  // data beyond it is no part of the reply (0: any)
        std::vector<std::pair<std::int64_t, std::int64_t>> spans;  // addresses its data covered
        std::vector<std::int16_t> lastData;                        // its last data record's bytes
        std::array<std::int16_t, kReplyDataBytes> bytes{};
        int count = 0;
        std::optional<Claim> taken;  // the likely line that took it while earlier lines were in doubt
        ReplyTag timelyFor;
    };
    // What the line has shown of the modem's pace: whether replies take the wire time of their
    // line and records (a pseudo-terminal or a USB modem takes none), and how long the modem
    // took from a line's end to its answer.
    // The times the modem took to answer the last lines sent once and certainly answered (a slow
    // one among them ages out).
    struct Turns {
        std::array<std::int64_t, 8> times{};
        int count = 0;
        void Add(std::int64_t ms);
        std::int64_t Max() const;
    };
    struct Pace {
        double msPerChar = 0;
        // Decided by the first reply certainly its line's, of a line sent once; false once a reply
        // that came sooner than the wire allows turns out to be its line's (LearnFromEarly).
        std::optional<bool> paced;
        double outFreeMs = 0;       // the lines sent so far are off the wire then, if paced
        Turns answers;              // every answer
        Turns acks;                 // acknowledgements alone
    };
    // An acknowledgement a doubt took that may have been the awaited line's own.
    struct Judgement {
        ReplyTag awaited;
        std::int64_t atMs = 0;
        std::uint64_t replies = 0;  // replies begun when it was taken
        std::optional<int> slot;     // its closing record, once it came
    };
    void Lapse(std::int64_t nowMs);
    // How soon after a line, beyond its wire time, the modem answers: twice its slowest of late,
    // 10 ms, and the port's read delay.
    std::int64_t AnswerWindowMs() const;
    // Whether a reply whose first record of `chars` characters was whole at atMs came as soon
    // after the claim's line as the modem answers (before it has shown that, within a sixteenth
    // of the lapse).
    bool SoonAfter(const Claim& c, std::int64_t atMs, int chars) const;
    // How long after an answer the answer to a later copy of the same command comes, if the modem
    // answers that copy too: the longest first record's wire time (on a paced line) and
    // AnswerWindowMs (before the modem has shown its answer time, a quarter of the lapse).
    std::int64_t RightBehindMs(const Claim& c) const;
    // When a copy of a command whose other copy was answered (sent at answeredSentMs, answered
    // now) stops being in doubt.
    static std::int64_t DueMs(const Claim& copy, std::int64_t answeredSentMs, std::int64_t nowMs);
    // The earliest a reply's first record of `chars` characters can have come for the claim.
    std::int64_t EarliestMs(const Claim& c, int chars) const;
    // Whether a record of the chunk being read may answer the claim: it was not read in the
    // chunk whose handling sent the line.
    bool AfterChunk(const Claim& c) const { return c.chunk == 0 || c.chunk != chunk_; }
    // Whether a record whole at atMs, first of its reply, may answer the claim: AfterChunk, and
    // no sooner than EarliestMs.
    bool MayAnswer(const Claim& c, std::int64_t atMs, int chars) const {
        return AfterChunk(c) && atMs >= EarliestMs(c, chars);
    }
    // When the modem had the claim's line and a first record of `chars` characters could have
    // been whole, but for the time the modem takes to answer.
    std::int64_t AnswerBaseMs(const Claim& c, int chars) const;
    // Which copy of an awaited command (tag) a reply of `shape` whole at atMs answers: an index
    // into claims_.
    std::size_t CopyAnswered(const ReplyTag& tag, ReplyShape shape, std::int64_t atMs, int chars) const;
    // When a modem that answers a posted line not every modem answers would have answered it: the
    // line's end and the end pair's wire time (with no wire time, its sending), twice its slowest
    // acknowledgement of late, 10 ms and the read delay; nothing before the line has shown its
    // pace and an acknowledgement's time.
    std::optional<std::int64_t> AnswerDueMs(const Claim& c) const;
    // The certain reply of a claim came: what it shows of the modem's pace.
    void Measure(const Claim& c, std::int64_t nowMs, int bytesAfter, int chars, ReplyShape shape);
    // A claim whose early reply turned out to be the only one: where it came sooner than the wire
    // allows, the line takes no wire time.
    void LearnFromEarly(Claim& c);
    // A new reply of this shape, its first record `chars` characters long: the claim it answers.
    // `bytesAfter`: what was read with its first record after it.
    void Begin(ReplyShape shape, std::int64_t nowMs, int bytesAfter, int chars);
    // When a record read now, `bytesAfter` characters before the end of its read, was whole.
    std::int64_t WholeAtMs(std::int64_t nowMs, int bytesAfter) const;
    // Nobody awaits the reply under way and a record of this shape may begin the reply of an
    // awaited line sent after it: true when that line takes the record; an own line hears of it.
    bool CutFor(ReplyShape shape);
    // A bare closing record closed a data reply before its end record, and a record of `shape`
    // follows sooner than any other awaited line could be answered: the close was a stray
    // inside the reply, which goes on.
    void Resume(ReplyShape shape, std::int64_t nowMs, int bytesAfter, int chars);
    // The reply under way ends: by its closing record, or cut off by the next reply.
    void Close(bool byRecord = false);
    ReplyPart PartNow(ReplyPart::Kind kind) const;
    // The reply under way was the posted unkey's, certainly: the radio is off.
    void ClosePostedUnkey();
    static bool Overlaps(const Reply& r, std::int64_t from, std::int64_t to);

    std::vector<Claim> claims_;
    Reply reply_;
    Pace pace_;
    std::optional<Judgement> judge_;
    // A data reply a bare closing record closed before its end record: should its data go on
    // right behind, the close was a stray inside it and the reply goes on.
    std::optional<Reply> resumable_;
    std::uint64_t replies_ = 0;
    std::uint64_t chunk_ = 0;
    bool reading_ = false;
    std::uint64_t keyGen_ = 0;
    int readDelayMs_ = 0;
    std::int64_t lastRecordMs_ = 0;  // the last record of any reply came then (the open reply's last)
    std::array<std::optional<ReplyPart>, kRxTableSlots> parts_{};
    ReplyPart scratch_;
    ReplyPart line_;
    std::shared_ptr<std::map<std::string, RadioKeying>> radios_ = std::make_shared<std::map<std::string, RadioKeying>>();
    std::string device_;
    std::vector<std::string> left_;
    std::uint64_t postedUnkeys_ = 0;
};

}  // namespace k45
