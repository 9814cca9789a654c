// Which line a received reply answers: the modem's answer forms, data at any address in arrival
// order, lines the modem leaves unanswered, replies that come late, lost or garbled, what stays
// in doubt and when it lapses, and the keying of the radio on each device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "serial/modem_line.h"
#include "serial/srecord_codec.h"

namespace k45 {
namespace {

// Records as the decoder leaves them in the table.
SRecordMessage Record(int type, std::int32_t address, std::vector<std::uint8_t> data = {}) {
    SRecordMessage r;
    r.recType = 'R';
    r.recNum = static_cast<std::uint16_t>(type);
    r.address = address;
    r.dataCount = static_cast<std::int16_t>(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) r.data[i] = data[i];
    return r;
}
SRecordMessage Ack() { return Record(8, 0); }
SRecordMessage End() { return Record(9, 0); }
SRecordMessage Data(std::int32_t address, int count, std::uint8_t first = 0) {
    std::vector<std::uint8_t> d;
    for (int i = 0; i < count; ++i) d.push_back(static_cast<std::uint8_t>(first + i));
    return Record(1, address, d);
}
const std::vector<SRecordMessage> kBlock = {Data(4000, 16, 0), Data(4016, 14, 16), Data(6000, 12, 30)};

// A window's exchange as the radio windows send: 500 ms response time, so lines lapse after
// twice that.
constexpr int kLapse = 1000;
LineOptions Awaited(ReplyTrust trust = ReplyTrust::Own) { return {.awaited = true, .trust = trust, .lapseMs = kLapse}; }
LineOptions Keyed() { return {.awaited = true, .trust = ReplyTrust::Likely, .lapseMs = kLapse, .keys = true}; }
LineOptions Unkey() { return {.awaited = true, .trust = ReplyTrust::Own, .lapseMs = kLapse, .unkeys = true}; }
LineOptions Posted(bool keys = false) { return {.awaited = false, .lapseMs = kLapse, .keys = keys}; }

struct LineRig {
    ModemLine line;
    std::int64_t now = 0;
    int slot = 0;
    int a = 0, b = 0;  // two owners
    ReplyTag Tag(const int& owner, std::uint64_t command) const { return {&owner, command}; }
    void Send(const std::string& text, const ReplyTag& tag, const LineOptions& o) { line.Sent(text, tag, o, now); }
    ReplyPart Take(const SRecordMessage& r) {
        slot = (slot + 1) % kRxTableSlots;
        return line.Take(slot, r, now);
    }
    // The closing parts of a stream, in order.
    std::vector<ReplyPart> ClosesOf(const std::vector<SRecordMessage>& records) {
        std::vector<ReplyPart> parts;
        for (const auto& r : records)
            if (const ReplyPart p = Take(r); p.kind == ReplyPart::Kind::Close) parts.push_back(p);
        return parts;
    }
    std::vector<ReplyTag> Closes(const std::vector<SRecordMessage>& records) {
        std::vector<ReplyTag> tags;
        for (const ReplyPart& p : ClosesOf(records)) tags.push_back(p.tag);
        return tags;
    }
};

std::vector<SRecordMessage> Pair() { return {End(), Ack()}; }

TEST(ModemLine, ACommandIsAnsweredByItsClosingRecordInEitherForm) {
    struct Case {
        const char* form;
        std::vector<SRecordMessage> reply;
    };
    const Case cases[] = {{"end pair", {End(), Ack()}}, {"bare", {Ack()}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        LineRig r;
        r.Send("T1000\r", r.Tag(r.a, 1), Keyed());
        r.Send("T0\r", r.Tag(r.a, 2), Unkey());
        std::vector<SRecordMessage> both = c.reply;
        both.insert(both.end(), c.reply.begin(), c.reply.end());
        const auto parts = r.ClosesOf(both);
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(parts[0].tag, r.Tag(r.a, 1));
        EXPECT_EQ(parts[1].tag, r.Tag(r.a, 2));
        EXPECT_TRUE(parts[1].certain);
    }
}

TEST(ModemLine, DataIsTakenInArrivalOrderAtAnyAddressAndInAnySplit) {
    struct Case {
        const char* form;
        std::vector<SRecordMessage> data;
    };
    const Case cases[] = {
        {"memory addresses", kBlock},
        {"offsets from 0", {Data(0, 16, 0), Data(16, 16, 16), Data(32, 10, 32)}},
        {"one record", {Data(0, 42, 0)}},
        {"descending addresses", {Data(9000, 20, 0), Data(100, 22, 20)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        LineRig r;
        r.Send("AS\r", r.Tag(r.a, 1), Awaited());
        ReplyPart last;
        for (const auto& d : c.data) last = r.Take(d);
        ASSERT_EQ(last.byteCount, 42);
        for (int i = 0; i < 42; ++i) EXPECT_EQ(last.bytes[static_cast<std::size_t>(i)], i);
        EXPECT_EQ(last.tag, r.Tag(r.a, 1));
        EXPECT_EQ(r.Take(End()).tag, r.Tag(r.a, 1));
        EXPECT_EQ(r.Take(Ack()).kind, ReplyPart::Kind::Close);
    }
}

// The modem's table: the shapes each command's reply takes, and whether every modem answers.
TEST(ModemLine, TheModemsAnswerFormsByCommand) {
    struct Case {
        const char* line;
        std::uint8_t shapes;
        bool always;
    };
    constexpr auto A = static_cast<std::uint8_t>(ReplyShape::Ack);
    constexpr auto D = static_cast<std::uint8_t>(ReplyShape::Data);
    constexpr auto V = static_cast<std::uint8_t>(ReplyShape::Value);
    constexpr auto T = static_cast<std::uint8_t>(ReplyShape::Text);
    constexpr auto E = static_cast<std::uint8_t>(ReplyShape::EndPair);
    // "NS" is answered by data or by the end pair alone (no statistics), never by a bare close.
    const Case cases[] = {
        {"AS\r", D, true},               {"AT\r", D, true},            {"NS\r", D | E, true},
        {"DE\r", D, true},               {"REM0000ABCDNS\r", D | E, true}, {"DA\r", D, false},
        {"RSSI\r", D | V, false},        {"CSWITCH\r", V, false},      {"?\r", T | A, true},
        {"T0\r", A | E, true},           {"AR\r", A | E, true},        {"T1030000FC\r", A | E, true},
        {"S1130000FF\r\n", A | E, true}, {"S9030000FC\r", A | E, true}, {"CHANNEL03\r", A | E, true},
        {"BALANCE05\r", A | E, false},   {"PSUDO01\r", A | E, false},  {"POTGAIN10\r", A | E, false},
        {"POTDEV10\r", A | E, false},    {"XYZ\r", A | E, false},
    };
    for (const Case& c : cases) {
        const ReplyForm f = ReplyFormOf(c.line);
        EXPECT_EQ(f.shapes, c.shapes) << c.line;
        EXPECT_EQ(f.always, c.always) << c.line;
    }
}

// A command the modem may leave unanswered, then a keyed record: the record's acknowledgement
// is its own whether or not the modem answers the command too.
TEST(ModemLine, ALineTheModemMayNotAnswerDoesNotTakeTheNextRecordsAcknowledgement) {
    for (const char* pot : {"POTGAIN10\r", "POTDEV10\r", "BALANCE08\r"}) {
        SCOPED_TRACE(pot);
        LineRig silent;  // the modem does not answer it
        silent.Send(pot, silent.Tag(silent.b, 0), Posted());
        silent.now = 2;
        silent.Send("T1000\r", silent.Tag(silent.a, 1), Keyed());
        silent.now = 30;
        EXPECT_EQ(silent.Closes({End(), Ack()}), std::vector<ReplyTag>{silent.Tag(silent.a, 1)});

        LineRig answers;  // the modem acknowledges it as well, just after the record went out
        answers.Send(pot, answers.Tag(answers.b, 0), Posted());
        answers.now = 2;
        answers.Send("T1000\r", answers.Tag(answers.a, 1), Keyed());
        answers.now = 30;
        EXPECT_EQ(answers.Closes({End(), Ack()}), std::vector<ReplyTag>{answers.Tag(answers.a, 1)});
        // The second acknowledgement is not the next unkey's.
        answers.Send("T1000\r", answers.Tag(answers.a, 2), Unkey());
        const auto second = answers.ClosesOf({End(), Ack()});
        ASSERT_EQ(second.size(), 1u);
        EXPECT_NE(second[0].tag, answers.Tag(answers.a, 2));
        EXPECT_EQ(second[0].alsoFor, answers.Tag(answers.a, 2));
        const auto own = answers.ClosesOf({End(), Ack()});
        ASSERT_EQ(own.size(), 1u);
        EXPECT_EQ(own[0].tag, answers.Tag(answers.a, 2));
        EXPECT_TRUE(own[0].certain);
    }
}

// A keyed record given up at its time-out, then the unkey: a late acknowledgement of the record
// never confirms the unkey, and tells the unkey it may have been its own.
TEST(ModemLine, ALateAcknowledgementNeverConfirmsAnUnkey) {
    for (int lateMs : {30, 200, 400, 1500}) {
        SCOPED_TRACE(lateMs);
        LineRig r;
        r.Send("T1000\r", r.Tag(r.a, 1), Keyed());
        r.now = 500;
        r.line.GiveUp(r.Tag(r.a, 1), r.now);
        r.Send("T0\r", r.Tag(r.a, 2), Unkey());
        r.now = 500 + lateMs;
        const auto late = r.ClosesOf({End(), Ack()});
        ASSERT_EQ(late.size(), 1u);
        EXPECT_EQ(late[0].tag, r.Tag(r.a, 1));
        EXPECT_EQ(late[0].alsoFor, r.Tag(r.a, 2));
        r.now += 10;
        const auto own = r.ClosesOf({End(), Ack()});
        ASSERT_EQ(own.size(), 1u);
        EXPECT_EQ(own[0].tag, r.Tag(r.a, 2));
        EXPECT_TRUE(own[0].certain);
    }
}

// One fault, one resend: a lost reply, a lost first copy, a garbled acknowledgement. Afterwards
// the next keyed record takes its own acknowledgement at once, and an unkey a little later too.
TEST(ModemLine, OneLostOrGarbledReplyCostsAtMostOneResend) {
    struct Case {
        const char* what;
        std::vector<SRecordMessage> first;  // what came of the first copy
    };
    const Case cases[] = {
        {"the first copy lost", {}},
        {"a bare acknowledgement garbled", {}},
        {"the acknowledgement of the end pair garbled", {End()}},
        {"the first copy answered late, after the resend", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineRig r;
        r.Send("T1000\r", r.Tag(r.a, 1), Unkey());  // a receive record
        for (const auto& x : c.first) r.Take(x);
        r.now = 500;
        r.line.SkipUnderWay(r.Tag(r.a, 1));
        r.Send("T1000\r", r.Tag(r.a, 1), Unkey());  // the resend
        r.now = 520;
        const bool late = std::string(c.what).find("late") != std::string::npos;
        std::vector<SRecordMessage> replies = Pair();
        if (late) replies.insert(replies.end(), {End(), Ack()});
        const auto parts = r.ClosesOf(replies);
        ASSERT_FALSE(parts.empty());
        EXPECT_EQ(parts.front().tag, r.Tag(r.a, 1));
        r.line.Answered(r.Tag(r.a, 1), r.now);
        // The operator keys at once: the record's acknowledgement is its own.
        r.Send("T1000\r", r.Tag(r.a, 2), Keyed());
        r.now = 540;
        EXPECT_EQ(r.Closes(Pair()), std::vector<ReplyTag>{r.Tag(r.a, 2)});
        r.line.Answered(r.Tag(r.a, 2), r.now);
        // ...and unkeys a second later: certainly its own, answered as soon as before.
        r.now = 1540;
        r.Send("T1000\r", r.Tag(r.a, 3), Unkey());
        r.now += 20;
        const auto unkey = r.ClosesOf(Pair());
        ASSERT_EQ(unkey.size(), 1u);
        EXPECT_EQ(unkey[0].tag, r.Tag(r.a, 3));
        EXPECT_TRUE(unkey[0].certain);
    }
}

// A poll whose end pair was garbled: its data came, nothing closed it. The next record's end
// pair is the record's, not the poll's close.
TEST(ModemLine, APollsGarbledEndPairDoesNotTakeTheNextRecordsAcknowledgement) {
    LineRig r;
    r.Send("AS\r", r.Tag(r.a, 1), Awaited());
    for (const auto& d : kBlock) r.Take(d);
    r.now = 500;
    r.line.GiveUp(r.Tag(r.a, 1), r.now);
    r.now = 900;
    r.Send("T1000\r", r.Tag(r.a, 2), Keyed());
    r.now = 920;
    EXPECT_EQ(r.Closes(Pair()), std::vector<ReplyTag>{r.Tag(r.a, 2)});
    // An unkey instead: the old reply may still close; the unkey hears it may have been its own.
    LineRig u;
    u.Send("AS\r", u.Tag(u.a, 1), Awaited());
    for (const auto& d : kBlock) u.Take(d);
    u.now = 500;
    u.line.GiveUp(u.Tag(u.a, 1), u.now);
    u.Send("T0\r", u.Tag(u.a, 2), Unkey());
    u.now = 520;
    EXPECT_EQ(u.Take(End()).alsoFor, u.Tag(u.a, 2));
    EXPECT_NE(u.Take(Ack()).tag, u.Tag(u.a, 2));
    EXPECT_EQ(u.Closes(Pair()), std::vector<ReplyTag>{u.Tag(u.a, 2)});
}

// A type-8 record at another address answers nothing and closes nothing.
TEST(ModemLine, AStatusAtAnotherAddressIsNoPartOfAReply) {
    LineRig r;
    r.Send("AS\r", r.Tag(r.a, 1), Awaited());
    for (const auto& d : kBlock) r.Take(d);
    r.Take(End());
    const ReplyPart stray = r.Take(Record(8, 3));
    EXPECT_EQ(stray.tag, ReplyTag{});
    const ReplyPart close = r.Take(Ack());
    EXPECT_EQ(close.kind, ReplyPart::Kind::Close);
    EXPECT_EQ(close.tag, r.Tag(r.a, 1));
    // Nor does one with a value at another address (a modem answering "RSSI" there).
    r.Send("T1000\r", r.Tag(r.a, 2), Keyed());
    EXPECT_EQ(r.Take(Record(8, 128, {7})).tag, ReplyTag{});
    EXPECT_EQ(r.Closes(Pair()), std::vector<ReplyTag>{r.Tag(r.a, 2)});
}

// A reading comes from its own request's reply only: a late reply to a given-up request is not
// the next request's, however late within the doubt; a lost one costs the next request one
// reply, not more.
TEST(ModemLine, ALateDataReplyIsNotTheNextRequestsReading) {
    for (int lateMs : {600, 1100, 1900}) {
        SCOPED_TRACE(lateMs);
        LineRig r;
        r.Send("AT\r", r.Tag(r.a, 1), Awaited());
        r.now = 500;
        r.line.GiveUp(r.Tag(r.a, 1), r.now);
        r.now = 1500;
        r.Send("AT\r", r.Tag(r.a, 2), Awaited());
        r.now = std::max<std::int64_t>(r.now, lateMs) + 10;
        EXPECT_EQ(r.Take(kBlock[0]).tag, r.Tag(r.a, 1));
        for (std::size_t i = 1; i < kBlock.size(); ++i) r.Take(kBlock[i]);
        r.Closes(Pair());
        EXPECT_EQ(r.Take(kBlock[0]).tag, r.Tag(r.a, 2));
    }
    // With the whole reply lost, the next request's reply goes to the given-up one; the one
    // after is certainly its own.
    LineRig lost;
    lost.Send("AS\r", lost.Tag(lost.a, 1), Awaited());
    lost.now = 500;
    lost.line.GiveUp(lost.Tag(lost.a, 1), lost.now);
    lost.now = 1500;
    lost.Send("AS\r", lost.Tag(lost.a, 2), Awaited());
    EXPECT_EQ(lost.Take(kBlock[0]).tag, lost.Tag(lost.a, 1));
    lost.Closes({kBlock[1], kBlock[2], End(), Ack()});
    lost.now = 2000;
    lost.line.GiveUp(lost.Tag(lost.a, 2), lost.now);
    lost.now = 3000;
    lost.Send("AS\r", lost.Tag(lost.a, 3), Awaited());
    const ReplyPart p = lost.Take(kBlock[0]);
    EXPECT_EQ(p.tag, lost.Tag(lost.a, 3));
    EXPECT_TRUE(p.certain);
}

// A reply with data cannot answer a line whose reply carries none, and the reverse.
TEST(ModemLine, AReplyIsTakenOnlyByALineThatGetsItsShape) {
    LineRig r;
    r.Send("T1000\r", r.Tag(r.a, 1), Keyed());
    r.Send("AS\r", r.Tag(r.a, 2), Awaited());
    EXPECT_EQ(r.Take(Data(4000, 16)).tag, r.Tag(r.a, 2));  // the record went unanswered
    LineRig s;
    s.Send("T1000\r", s.Tag(s.a, 1), Keyed());
    EXPECT_EQ(s.Take(Data(4000, 16)).tag, ReplyTag{});  // nobody asked for it
    EXPECT_EQ(s.Closes({End(), Ack(), End(), Ack()}), (std::vector<ReplyTag>{ReplyTag{}, s.Tag(s.a, 1)}));
    LineRig v;
    v.Send("T1000\r", v.Tag(v.a, 1), Keyed());
    v.Send("CSWITCH\r", v.Tag(v.a, 2), Awaited());
    EXPECT_EQ(v.Take(Record(8, 0, {7})).tag, v.Tag(v.a, 2));
}

TEST(ModemLine, RepeatedDataOrDataAfterTheEndStartsTheNextReply) {
    struct Case {
        const char* what;
        std::vector<SRecordMessage> first;  // the first reply, its close lost
    };
    const Case cases[] = {
        {"a record repeated", {Data(4000, 16), Data(4016, 14)}},
        {"the end came, the close did not", {Data(4000, 16), Data(4016, 14), Data(6000, 12), End()}},
        {"the end came twice", {End()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineRig r;
        // An end record begins an acknowledgement; data a data reply.
        const bool ack = c.first.size() == 1;
        r.Send(ack ? "T0\r" : "AT\r", r.Tag(r.a, 1), Awaited());
        r.Send(ack ? "T0\r" : "AT\r", r.Tag(r.a, 2), Awaited());
        for (const auto& x : c.first) r.Take(x);
        const ReplyPart next = ack ? r.Take(End()) : r.Take(Data(4000, 16));
        EXPECT_EQ(next.tag, r.Tag(r.a, 2));
        EXPECT_LE(next.byteCount, 16);
    }
}

// An unkey is not held back by the doubt of an earlier unkey of the same radio; a keying line
// in between makes that doubt count.
TEST(ModemLine, AnEarlierUnkeysDoubtDoesNotHoldBackTheNextUnkey) {
    LineRig r;
    r.Send("T0\r", r.Tag(r.a, 1), Unkey());
    r.now = 2000;
    r.line.GiveUp(r.Tag(r.a, 1), r.now);
    r.now = 2100;
    r.Send("T0\r", r.Tag(r.a, 2), Unkey());
    const auto parts = r.ClosesOf(Pair());
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].tag, r.Tag(r.a, 2));

    LineRig k;
    k.Send("T0\r", k.Tag(k.a, 1), Unkey());
    k.now = 2000;
    k.line.GiveUp(k.Tag(k.a, 1), k.now);
    k.Send("BALANCE05\r", k.Tag(k.b, 0), Posted(true));
    k.now = 2100;
    k.Send("T0\r", k.Tag(k.a, 2), Unkey());
    EXPECT_NE(k.Closes(Pair()), std::vector<ReplyTag>{k.Tag(k.a, 2)});
}

// What is in doubt lapses on its own clock, not on the line's activity; an awaited line only
// when its sender neither resends nor keeps waiting.
TEST(ModemLine, DoubtLapsesOnTheLinesOwnClock) {
    struct Case {
        const char* what;
        LineOptions options;
        bool givenUp;
        int lapsesAtMs;  // after the line went out
    };
    const Case cases[] = {
        {"a line not every modem answers", Posted(), false, kLapse / 2},
        {"a posted line every modem answers", Posted(), false, kLapse},
        {"a given-up line", Awaited(), true, 2 * kLapse},
        {"an awaited line nobody keeps", Awaited(), false, 2 * kLapse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = std::string(c.what).find("not every") != std::string::npos ? "POTGAIN10\r" : "AR\r";
        for (int at : {c.lapsesAtMs - 1, c.lapsesAtMs}) {
            LineRig r;
            r.Send(text, r.Tag(r.b, 1), c.options);
            if (c.givenUp) r.line.GiveUp(r.Tag(r.b, 1), 0);
            // Records of other replies meanwhile keep nothing alive.
            r.now = at / 2;
            r.Take(Record(8, 5));
            r.now = at;
            r.Send("T0\r", r.Tag(r.a, 1), Unkey());
            const auto parts = r.ClosesOf(Pair());
            ASSERT_EQ(parts.size(), 1u);
            EXPECT_EQ(parts[0].tag == r.Tag(r.a, 1), at >= c.lapsesAtMs) << at;
        }
    }
    // A sender that keeps waiting keeps its line awaited; a reset ends everything.
    LineRig r;
    r.Send("AT\r", r.Tag(r.b, 2), Awaited());
    r.now = 1900;
    r.line.StillAwaited(r.Tag(r.b, 2), r.now);
    r.now = 3000;
    EXPECT_EQ(r.Take(kBlock[0]).tag, r.Tag(r.b, 2));
    r.Send("T0\r", r.Tag(r.a, 2), Unkey());
    r.line.Reset();
    EXPECT_EQ(r.Take(Ack()).tag, ReplyTag{});
    EXPECT_FALSE(r.line.Listening());
}

TEST(ModemLine, ASkippedReplyIsMarkedToItsEnd) {
    LineRig r;
    r.Send("AT\r", r.Tag(r.a, 1), Awaited());
    r.Take(Data(4000, 16));
    r.line.SkipUnderWay(r.Tag(r.a, 1));
    EXPECT_TRUE(r.Take(Data(4016, 14)).skipped);
    EXPECT_TRUE(r.Take(Ack()).skipped);
    r.Send("AT\r", r.Tag(r.a, 1), Awaited());
    EXPECT_FALSE(r.Take(Data(4000, 16)).skipped);
}

// A line at 9600 baud, 10 bits a character, and a modem that answers 5 ms after a line's end:
// the time each record of an answer is whole, as the line paces it.
struct PacedRig : LineRig {
    static constexpr double kMsPerChar = 1000.0 / 960;
    static constexpr int kTurnMs = 5;
    PacedRig() { line.SetCharTime(kMsPerChar); }
    // Sends and has the modem answer it at its pace with `reply`, read as it comes: the closes.
    std::vector<ReplyPart> Exchange(const std::string& text, const ReplyTag& tag, const LineOptions& o,
                                    const std::vector<SRecordMessage>& reply) {
        Send(text, tag, o);
        std::vector<ReplyPart> closes;
        for (const ReplyPart& p : Behind(reply, static_cast<double>(text.size()) * kMsPerChar + kTurnMs))
            if (p.kind == ReplyPart::Kind::Close) closes.push_back(p);
        return closes;
    }
    // The same records once more, right behind (as a line that repeats a reply delivers them).
    // Each is taken when whole, at its checksum; its line end follows.
    std::vector<ReplyPart> Behind(const std::vector<SRecordMessage>& reply, double gapMs) {
        double at = static_cast<double>(now) + gapMs;
        std::vector<ReplyPart> parts;
        for (const auto& r : reply) {
            at += (Chars(r) - 2) * kMsPerChar;
            now = static_cast<std::int64_t>(std::ceil(at));
            parts.push_back(Take(r));
            at += 2 * kMsPerChar;
        }
        return parts;
    }
    static int Chars(const SRecordMessage& r) { return (r.recNum == 8 ? 8 : 10) + 2 * r.dataCount + 2; }
    // Two exchanges show the line's pace and the modem's answer time.
    void ShowPace() {
        for (std::uint64_t i = 100; i < 102; ++i) {
            Exchange("AR\r", Tag(b, i), Awaited(), Pair());
            line.Answered(Tag(b, i), now);
            now += 100;
        }
    }
};

// A reply that comes again right behind itself, whole or its end pair or its close alone, comes
// sooner than the modem could have answered the line sent on its close: it answers nothing, and
// the line's own answer behind it is certainly its own.
TEST(ModemLine, AReplyThatComesAgainIsNeverTheNextLinesAnswer) {
    struct Case {
        const char* what;
        std::vector<SRecordMessage> first, again;
        const char* next;
        std::vector<SRecordMessage> own;
    };
    const std::vector<SRecordMessage> block = {Data(4000, 16), Data(4016, 14), Data(6000, 12), End(), Ack()};
    const Case cases[] = {
        {"a diagnostic reply again before the statistics", block, block, "NS\r", {Data(5000, 16), End(), Ack()}},
        {"its end pair again before the statistics", block, {End(), Ack()}, "NS\r", {Data(5000, 16), End(), Ack()}},
        {"an acknowledgement again before the end record", Pair(), Pair(), "S9030000FC\r", Pair()},
        {"a bare acknowledgement again before an unkey", {Ack()}, {Ack()}, "T0\r", {Ack()}},
        {"a dump again before the memory dump", {Data(0, 16), Data(16, 16), End(), Ack()},
         {Data(0, 16), Data(16, 16), End(), Ack()}, "DA\r", {Data(0, 16), End(), Ack()}},
    };
    for (const Case& c : cases) {
        for (int gapMs : {0, 1}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(gapMs) + " ms behind");
            PacedRig r;
            r.ShowPace();
            const bool data = c.first.front().recNum == 1;
            ASSERT_EQ(r.Exchange(data ? "AS\r" : "CHANNEL03\r", r.Tag(r.a, 1), Awaited(), c.first).back().tag,
                      r.Tag(r.a, 1));
            r.line.Answered(r.Tag(r.a, 1), r.now);
            r.Send(c.next, r.Tag(r.a, 2), Awaited());
            for (const ReplyPart& p : r.Behind(c.again, gapMs)) {
                EXPECT_NE(p.tag, r.Tag(r.a, 2));
                if (p.kind == ReplyPart::Kind::Data || p.kind == ReplyPart::Kind::End) {
                    EXPECT_EQ(p.alsoFor, r.Tag(r.a, 2));
                }
            }
            const auto own = r.Behind(c.own, 6);
            ASSERT_FALSE(own.empty());
            EXPECT_EQ(own.back().tag, r.Tag(r.a, 2));
            EXPECT_TRUE(own.back().certain);
            EXPECT_EQ(own.back().kind, ReplyPart::Kind::Close);
        }
    }
}

// A line without wire time bounds nothing: a modem behind a pseudo-terminal or a USB modem
// answers sooner than the wire time of 9600 baud allows, so its line is taken as unpaced, and
// from then on an answer is its line's however soon it comes, even after answers the host read
// late. (A copy of the last answer just after the next line went cannot be told from that
// line's own answer there.)
TEST(ModemLine, OnALineWithoutWireTimeAnAnswerAtOnceIsItsLinesOwn) {
    struct Case {
        const char* what;
        double msPerChar;                 // what the port says of the line
        std::vector<int> firstAnswersMs;  // the first answers, as the host read them
    };
    const Case cases[] = {
        {"a serial port whose modem answers sooner than the wire allows", 1000.0 / 960, {8, 8, 8}},
        {"a pseudo-terminal whose first answers were read late", 0, {60, 45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineRig r;
        r.line.SetCharTime(c.msPerChar);
        std::uint64_t n = 0;
        for (const int ms : c.firstAnswersMs) {
            const ReplyTag tag = r.Tag(r.a, ++n);
            r.Send("T0\r", tag, Awaited());
            r.now += ms;
            ASSERT_EQ(r.Closes(Pair()), std::vector<ReplyTag>{tag}) << n;
            r.line.Answered(tag, r.now);
        }
        for (const int ms : {7, 1, 0, 0}) {
            const ReplyTag tag = r.Tag(r.a, ++n);
            r.Send("AR\r", tag, Awaited());
            r.now += ms;
            const auto closes = r.ClosesOf(Pair());
            ASSERT_EQ(closes.size(), 1u);
            EXPECT_EQ(closes[0].tag, tag) << ms;
            EXPECT_TRUE(closes[0].certain) << ms;
            r.line.Answered(tag, r.now);
        }
    }
}

// A modem faster than it has ever been: its only answer, first taken as too soon, teaches the
// line; the line's resend is then answered as fast and taken.
TEST(ModemLine, AnAnswerTooSoonThatStaysTheOnlyOneTeachesTheLine) {
    PacedRig r;
    for (int i = 1; i <= 2; ++i) {
        r.Send("T0\r", r.Tag(r.a, static_cast<std::uint64_t>(i)), Awaited());
        r.now += 40;
        ASSERT_EQ(r.Closes(Pair()), std::vector<ReplyTag>{r.Tag(r.a, static_cast<std::uint64_t>(i))});
        r.line.Answered(r.Tag(r.a, static_cast<std::uint64_t>(i)), r.now);
    }
    r.Send("T0\r", r.Tag(r.a, 3), Awaited());
    r.now += 2;
    EXPECT_EQ(r.Closes(Pair()), std::vector<ReplyTag>{ReplyTag{}});
    r.now += 500;
    r.line.SkipUnderWay(r.Tag(r.a, 3));
    r.Send("T0\r", r.Tag(r.a, 3), Awaited());  // the resend at the time-out
    r.now += 2;
    EXPECT_EQ(r.Closes(Pair()), std::vector<ReplyTag>{r.Tag(r.a, 3)});
}

// "NS" is answered by its data, or by the end pair alone from a unit with no statistics; a bare
// closing record (one that came again, or a stray) is never its answer.
TEST(ModemLine, EmptyStatisticsComeOnlyFromTheEndPair) {
    LineRig r;
    r.Send("NS\r", r.Tag(r.a, 1), Awaited());
    EXPECT_EQ(r.Take(Ack()).tag, ReplyTag{});
    const ReplyPart end = r.Take(End());
    EXPECT_EQ(end.tag, r.Tag(r.a, 1));
    EXPECT_EQ(end.byteCount, 0);
    EXPECT_EQ(r.Take(Ack()).tag, r.Tag(r.a, 1));
    r.Send("REM00000065NS\r", r.Tag(r.a, 2), Awaited());
    EXPECT_EQ(r.Take(Ack()).tag, ReplyTag{});
    EXPECT_EQ(r.Take(Data(5000, 16)).tag, r.Tag(r.a, 2));
}

// A dump's line names the memory's size: a record reaching beyond it is no part of the reply and
// begins none, before the dump's own records or among them.
TEST(ModemLine, DataBeyondTheMemoryDumpedBeginsNoReply) {
    LineRig r;
    r.Send("DA\r", r.Tag(r.a, 1), {.awaited = true, .lapseMs = kLapse, .dataExtent = 768});
    EXPECT_EQ(r.Take(Data(760, 16)).tag, ReplyTag{});
    ReplyPart last;
    for (int a = 0; a < 768; a += 16) {
        last = r.Take(Data(a, 16));
        ASSERT_EQ(last.tag, r.Tag(r.a, 1)) << a;
        if (a == 752) {
            EXPECT_EQ(r.Take(Data(760, 16)).tag, ReplyTag{});
        }
    }
    EXPECT_EQ(last.byteCount, 768);
    EXPECT_EQ(r.Take(End()).tag, r.Tag(r.a, 1));
    const ReplyPart close = r.Take(Ack());
    EXPECT_EQ(close.tag, r.Tag(r.a, 1));
    EXPECT_TRUE(close.ended);
}

// A lone closing record inside a data reply, before its end record: the data that goes on right
// behind it belongs to the same reply, which ends with its own end pair. Had the line gone again
// meanwhile, the rest answers nothing.
TEST(ModemLine, AStrayCloseInsideADataReplyDoesNotEndIt) {
    for (bool resent : {false, true}) {
        SCOPED_TRACE(resent ? "the line went again at the close" : "the line waits");
        LineRig r;
        r.Send("DA\r", r.Tag(r.a, 1), {.awaited = true, .lapseMs = kLapse, .dataExtent = 768});
        r.Take(Data(0, 16));
        r.Take(Data(16, 16));
        const ReplyPart early = r.Take(Ack());
        EXPECT_EQ(early.kind, ReplyPart::Kind::Close);
        EXPECT_FALSE(early.ended);
        if (resent) {
            r.line.SkipUnderWay(r.Tag(r.a, 1));
            r.Send("DA\r", r.Tag(r.a, 1), {.awaited = true, .lapseMs = kLapse, .dataExtent = 768});
        }
        const ReplyPart more = r.Take(Data(32, 16));
        EXPECT_EQ(more.tag, r.Tag(r.a, 1));
        EXPECT_EQ(more.skipped, resent);
        EXPECT_EQ(more.byteCount, 48);
        r.Take(End());
        const ReplyPart close = r.Take(Ack());
        EXPECT_TRUE(close.ended);
        EXPECT_EQ(close.tag, r.Tag(r.a, 1));
        EXPECT_EQ(close.skipped, resent);
    }
}

// A record read in the same chunk as the one whose dispatch sent a line came before that line:
// it answers an earlier line, whatever the times say.
TEST(ModemLine, ARecordOfTheChunkBeingReadWhenALineWentIsNotItsAnswer) {
    LineRig r;
    r.Send("T0\r", r.Tag(r.a, 1), Awaited());
    r.now = 30;
    r.line.ReadingChunk(true);
    EXPECT_EQ(r.Closes(Pair()), std::vector<ReplyTag>{r.Tag(r.a, 1)});
    r.line.Answered(r.Tag(r.a, 1), r.now);
    r.Send("T0\r", r.Tag(r.a, 2), Awaited());  // sent on that close, while the chunk is read
    EXPECT_EQ(r.Closes(Pair()), std::vector<ReplyTag>{ReplyTag{}});
    r.line.ReadingChunk(false);
    r.line.ReadingChunk(true);
    r.now = 60;
    EXPECT_EQ(r.Closes(Pair()), std::vector<ReplyTag>{r.Tag(r.a, 2)});
    r.line.ReadingChunk(false);
}

// A posted line some modems never answer ("POTGAIN"), an unkey right behind it, and one
// acknowledgement: taken for the posted line, it may have been the unkey's. When nothing more
// has come by the time a modem that answers the posted line would have answered it, it was the
// unkey's, certainly: the unkey is confirmed without being sent again. A second acknowledgement
// within that time is the unkey's own.
TEST(ModemLine, AnAcknowledgementTakenForALineLeftUnansweredIsJudgedTheAwaitedLines) {
    for (bool answersPot : {false, true}) {
        SCOPED_TRACE(answersPot ? "the modem answers the posted line" : "the modem leaves it unanswered");
        LineRig r;  // an unpaced line: both lines reach the modem at once
        r.line.SetCharTime(1000.0 / 960);
        // Earlier exchanges showed the pace: answers about 6 ms after a line.
        for (int i = 1; i <= 3; ++i) {
            r.Send("AR\r", r.Tag(r.a, static_cast<std::uint64_t>(i)), Awaited());
            r.now += 6;
            ASSERT_EQ(r.Closes(Pair()).size(), 1u);
            r.line.Answered(r.Tag(r.a, static_cast<std::uint64_t>(i)), r.now);
            r.now += 100;
        }
        r.Send("POTGAIN81\r", r.Tag(r.b, 0), Posted());
        r.Send("T1000\r", r.Tag(r.a, 9), Unkey());
        r.now += 6;
        const auto first = r.ClosesOf(Pair());
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0].tag, r.Tag(r.b, 0));
        EXPECT_EQ(first[0].alsoFor, r.Tag(r.a, 9));
        const auto due = r.line.JudgeDueMs();
        ASSERT_TRUE(due.has_value());
        if (answersPot) {
            r.now += 2;
            const auto own = r.ClosesOf(Pair());
            ASSERT_EQ(own.size(), 1u);
            EXPECT_EQ(own[0].tag, r.Tag(r.a, 9));
            EXPECT_TRUE(own[0].certain);
            EXPECT_FALSE(r.line.JudgeDueMs().has_value());
        } else {
            EXPECT_FALSE(r.line.Judge(*due - 1).has_value());
            const auto slot = r.line.Judge(*due);
            ASSERT_TRUE(slot.has_value());
            const ReplyPart* judged = r.line.PartOf(*slot);
            ASSERT_NE(judged, nullptr);
            EXPECT_EQ(judged->tag, r.Tag(r.a, 9));
            EXPECT_TRUE(judged->certain);
            EXPECT_EQ(judged->kind, ReplyPart::Kind::Close);
            // Nothing is owed any more: the next unkey's acknowledgement is its own.
            r.now += 100;
            r.Send("T0\r", r.Tag(r.a, 10), Unkey());
            r.now += 6;
            EXPECT_EQ(r.Closes(Pair()), std::vector<ReplyTag>{r.Tag(r.a, 10)});
        }
    }
}

TEST(ModemLine, ARadioIsKeptWithItsDeviceAndToldOfOnceWhenLeftBehind) {
    ModemLine line;
    line.DeviceOpened("/dev/ttyUSB0");
    line.radio().mayTransmit = true;
    line.DeviceOpened("/dev/ttyUSB0");  // the same device again keeps its radio
    EXPECT_TRUE(line.radio().mayTransmit);
    EXPECT_FALSE(line.TakeLeftRadio());
    line.DeviceOpened("/dev/ttyUSB1");
    EXPECT_FALSE(line.radio().mayTransmit);
    EXPECT_EQ(line.TakeLeftRadio(), "/dev/ttyUSB0");
    EXPECT_FALSE(line.TakeLeftRadio());  // told once
    line.DeviceOpened("/dev/ttyUSB2");   // nothing keyed on the last one
    EXPECT_FALSE(line.TakeLeftRadio());

    // Away and straight back: nothing to tell, and the radio is as it was.
    ModemLine back;
    back.DeviceOpened("/dev/ttyUSB0");
    back.radio().mayTransmit = back.radio().unkeyOwed = true;
    back.DeviceOpened("/dev/ttyUSB1");
    back.DeviceOpened("/dev/ttyUSB0");
    EXPECT_FALSE(back.TakeLeftRadio());
    EXPECT_TRUE(back.radio().unkeyOwed);

    // A device that moves to the other port takes its radio along.
    ModemLine primary, secondary;
    primary.ShareRadios(secondary);
    primary.DeviceOpened("/dev/ttyUSB0");
    primary.radio().mayTransmit = true;
    secondary.DeviceOpened("/dev/ttyUSB0");
    EXPECT_TRUE(secondary.radio().mayTransmit);
}

// The unkey the port sends for a window that has gone: its own acknowledgement clears the
// radio's keying, another reply does not.
TEST(ModemLine, TheUnkeyThePortSendsClearsTheKeyingOnlyByItsOwnAcknowledgement) {
    LineRig r;
    r.line.DeviceOpened("/dev/ttyUSB0");
    r.line.radio().mayTransmit = r.line.radio().unkeyOwed = true;
    r.Send("T1000\r", r.Tag(r.a, 1), Keyed());
    r.line.GiveUp(r.Tag(r.a, 1), r.now);
    r.Send("T0\r", r.line.TakeOverUnkey(), Unkey());
    r.Closes(Pair());  // the late acknowledgement of the keyed record
    EXPECT_TRUE(r.line.radio().unkeyOwed);
    EXPECT_TRUE(r.line.Listening());
    r.Closes(Pair());
    EXPECT_FALSE(r.line.radio().unkeyOwed);
    EXPECT_FALSE(r.line.radio().mayTransmit);
}

}  // namespace
}  // namespace k45

namespace k45 {
namespace {

// One record or the version line of a modem's answer.
struct Answer {
    std::optional<SRecordMessage> record;
    std::string text;
};
std::vector<Answer> Records(const std::vector<SRecordMessage>& records) {
    std::vector<Answer> a;
    for (const auto& r : records) a.push_back({r, {}});
    return a;
}

// A write's exchange over the reader, as the programming window drives it: each command goes on
// the close of the one before (while that chunk is read), again at its time-out, up to three
// times more; every line that reaches the modem is answered `delayMs` after it is off the wire,
// on the wire each record read as a chunk of its own, without wire time the whole answer in one
// read. Records how often each command went.
struct ExchangeLoop {
    static constexpr int kResponseMs = 2000;
    ModemLine line;
    double msPerChar = 0;  // 0: the line takes no wire time
    std::int64_t now = 0;
    int owner = 0;
    std::uint64_t command = 0;
    int slot = 0;
    std::vector<int> sends;  // per command
    // Lines the modem never gets: (command, copy) pairs, counted from 1.
    std::vector<std::pair<std::uint64_t, int>> lostLines;

    ReplyTag Tag() const { return {&owner, command}; }
    double Wire(std::size_t chars) const { return static_cast<double>(chars) * msPerChar; }
    static std::size_t Chars(const Answer& a) {
        if (!a.record) return a.text.size() + 2;
        return static_cast<std::size_t>((a.record->recNum == 8 ? 8 : 10) + 2 * a.record->dataCount + 2);
    }

    // Sends the command until its own acknowledgement closes it; false when it was given up.
    bool Run(const std::string& text, const std::vector<Answer>& answer, int delayMs) {
        line.GiveUp(Tag(), now);  // the exchange gives the last command up as it sends the next
        ++command;
        sends.push_back(0);
        for (int copy = 1; copy <= 4; ++copy) {
            if (copy > 1) line.SkipUnderWay(Tag());
            const std::int64_t sentAt = now;
            line.Sent(text, Tag(), {.awaited = true, .lapseMs = 2 * kResponseMs}, now);
            line.ReadingChunk(false);
            ++sends.back();
            const bool lost =
                std::find(lostLines.begin(), lostLines.end(), std::make_pair(command, copy)) != lostLines.end();
            double at = static_cast<double>(sentAt) + Wire(text.size()) + delayMs;
            // Without wire time the whole answer comes in one read; on the wire, record by record.
            int after = 0;
            if (msPerChar == 0)
                for (const Answer& a : answer) after += static_cast<int>(Chars(a));
            for (std::size_t i = 0; !lost && i < answer.size(); ++i) {
                at += Wire(Chars(answer[i]));
                now = std::max(now, static_cast<std::int64_t>(std::ceil(at)));
                if (msPerChar == 0) after -= static_cast<int>(Chars(answer[i]));
                if (msPerChar > 0 || i == 0) line.ReadingChunk(true);
                const ReplyPart part = answer[i].record ? line.Take(slot = (slot + 1) % kRxTableSlots,
                                                                   *answer[i].record, now, after)
                                                        : line.TakeLine(answer[i].text, now, after);
                if (part.kind == ReplyPart::Kind::Close && part.tag == Tag() && !part.skipped) {
                    line.Answered(Tag(), now);
                    return true;  // the next command goes in this chunk
                }
                if (msPerChar > 0 || i + 1 == answer.size()) line.ReadingChunk(false);
            }
            now = sentAt + kResponseMs;  // the time-out
        }
        line.GiveUp(Tag(), now);
        return false;
    }
};

// A write against a modem that answered "?" in 48 ms and "DE" in 47 ms and then answers each
// block at once or a few milliseconds after it has it: every block goes once, on a line without
// wire time, at 9600 baud, and on a USB modem whose port says it runs at 9600 baud but takes no
// wire time.
TEST(ModemLine, AModemThatAnswersAtOnceHasEveryLineOnce) {
    std::vector<SRecordMessage> dump;
    for (int a = 0; a < 640; a += 16) dump.push_back(Data(a, 16));
    dump.push_back(End());
    dump.push_back(Ack());
    const std::vector<Answer> version = {{std::nullopt, "K45MR V6.02 Copyright (c) 2026 K45 Firmware"}, {Ack(), {}}};
    struct Line {
        const char* name;
        double wireMsPerChar;  // what the line takes
        double toldMsPerChar;  // what the port tells the reader
    };
    const Line lines[] = {{"no wire time", 0, 0},
                          {"paced", 1000.0 / 960, 1000.0 / 960},
                          {"a USB modem at 9600 baud", 0, 1000.0 / 960}};
    for (const Line& l : lines) {
        for (const int delayMs : {0, 1, 3, 5}) {
            SCOPED_TRACE(std::string(l.name) + ", answers after " + std::to_string(delayMs) + " ms");
            ExchangeLoop x;
            x.msPerChar = l.wireMsPerChar;
            x.line.SetCharTime(l.toldMsPerChar);
            ASSERT_TRUE(x.Run("?\r", version, 48));
            ASSERT_TRUE(x.Run("DE\r", Records(dump), 47));
            for (int block = 0; block < 6; ++block)
                ASSERT_TRUE(x.Run("S1130000000102030405060708090A0B0C0D0E0F10E0\r", Records(Pair()), delayMs)) << block;
            EXPECT_EQ(x.sends, std::vector<int>(8, 1));
        }
    }
}

// One lost line or reply costs one line more in all: the lines after it go once, on both
// kinds of line, against a modem that answers at once.
TEST(ModemLine, OneLostLineCostsOneLineOverTheWholeExchange) {
    for (const double msPerChar : {0.0, 1000.0 / 960}) {
        for (const int delayMs : {0, 1, 5}) {
            for (const int struck : {1, 3}) {
                SCOPED_TRACE(std::string(msPerChar > 0 ? "paced" : "no wire time") + ", answers after " +
                             std::to_string(delayMs) + " ms, block " + std::to_string(struck));
                ExchangeLoop x;
                x.msPerChar = msPerChar;
                x.line.SetCharTime(msPerChar);
                x.lostLines = {{static_cast<std::uint64_t>(struck), 1}};
                for (int block = 1; block <= 6; ++block)
                    ASSERT_TRUE(x.Run("S1130000000102030405060708090A0B0C0D0E0F10E0\r", Records(Pair()), delayMs))
                        << block;
                std::vector<int> expected(6, 1);
                expected[static_cast<std::size_t>(struck - 1)] = 2;
                EXPECT_EQ(x.sends, expected);
            }
        }
    }
}

}  // namespace
}  // namespace k45

namespace k45 {
namespace {

// A reading request given up after waiting four time-outs without an answer, and the next one:
// an answer as soon after the next as the modem answers is the next one's own; one that comes
// later may be the old one's, late, and goes to it.
TEST(ModemLine, ARequestGivenUpTakesNoAnswerThatCameAtOnceForTheNext) {
    for (const int answerMs : {0, 5, 300}) {
        SCOPED_TRACE(answerMs);
        LineRig r;
        for (std::uint64_t i = 1; i <= 2; ++i) {
            r.Send("AT\r", r.Tag(r.a, i), Awaited());
            r.now += 5;
            ASSERT_EQ(r.Take(kBlock[0]).tag, r.Tag(r.a, i));
            r.Closes({kBlock[1], kBlock[2], End(), Ack()});
            r.line.Answered(r.Tag(r.a, i), r.now);
            r.now += 100;
        }
        r.Send("AT\r", r.Tag(r.a, 3), Awaited());
        for (int t = 1; t <= 3; ++t) r.line.StillAwaited(r.Tag(r.a, 3), r.now += 500);
        r.line.GiveUp(r.Tag(r.a, 3), r.now += 500);
        r.Send("AT\r", r.Tag(r.a, 4), Awaited());
        r.now += answerMs;
        const ReplyPart first = r.Take(kBlock[0]);
        if (answerMs < 300) {
            EXPECT_EQ(first.tag, r.Tag(r.a, 4));
            EXPECT_TRUE(first.certain);
        } else {
            EXPECT_EQ(first.tag, r.Tag(r.a, 3));
            EXPECT_EQ(first.alsoFor, r.Tag(r.a, 4));
        }
    }
}

// A line some modems answer and a keyed record behind it, both answered at once, the posted
// line's acknowledgement garbled, and the records read late (held below a burst's threshold
// until the port's quiet check): the posted line is still owed then, so its end record is not
// taken for the keyed record's whole answer, and the keyed record's own closes it.
TEST(ModemLine, AnAnswerReadLateByThePortIsStillTheLineItAnswers) {
    LineRig r;
    r.line.SetReadDelay(11);
    for (std::uint64_t i = 1; i <= 2; ++i) {
        r.Send("AR\r", r.Tag(r.a, i), Awaited());
        ASSERT_EQ(r.Closes(Pair()), std::vector<ReplyTag>{r.Tag(r.a, i)});
        r.line.Answered(r.Tag(r.a, i), r.now);
        r.now += 100;
    }
    r.Send("POTGAIN81\r", r.Tag(r.b, 0), Posted());
    r.Send("T1000\r", r.Tag(r.a, 3), Keyed());
    r.now += 10;  // read on the quiet check: the posted line's end record, then the record's pair
    r.Take(End());
    const auto closes = r.ClosesOf(Pair());
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].tag, r.Tag(r.a, 3));
}

}  // namespace
}  // namespace k45
