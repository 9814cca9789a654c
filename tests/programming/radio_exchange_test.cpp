// The exchange every radio-test window shares, on the port object over the null-modem cable
// with the simulated modem in each of its answer forms: acknowledgements and diagnostic blocks,
// the owed unkey and its words, a lost port, two windows on one port and a radio left behind
// on another device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programming/programming_rig.h"
#include "programming/radio_exchange.h"
#include "programming/radio_sends.h"
#include "programming/radio_off.h"
#include "serial/modem_commands.h"

namespace k45::test {
namespace {


// A window's side of the exchange: what it was handed and what it did.
struct Window : CommForm {
    Window(Scheduler& sched, classComm*& port)
        : ex(&sched, 500, load,
             {[&port] { return port; },
              [this] { return active; },
              [this] {
                  ++timeOuts;
                  ex.Stop();
              },
              [] { return std::string("T0\r"); },
              [this] { ++unkeyAcks; },
              [this] {
                  ++unkeyGivenUps;
                  return false;
              },
              {},
              {},
              [this](const std::string& t) { told.push_back(t); }}) {
        load.Begin();
        ex.Begin();
        port->RegisterForSRecord(this, false);
    }
    ~Window() override { ex.End(); }
    void RxSRecordData(std::int16_t slot, const ReplyPart& part) override {
        if (const auto r = ex.OwnReply(slot, part)) {
            kinds.push_back(r->kind);
            if (r->blockComplete) block.assign(r->block.begin(), r->block.end());
            if (r->kind == RadioReply::Kind::Acknowledged) ex.Stop();
        }
    }
    // An acknowledgement first taken for an earlier line, judged this window's own.
    void RxReplyJudged(std::int16_t slot, const ReplyPart& part) override { RxSRecordData(slot, part); }
    int Acks() const { return static_cast<int>(std::count(kinds.begin(), kinds.end(), RadioReply::Kind::Acknowledged)); }

    LoadToken load;
    RadioExchange ex;
    std::vector<RadioReply::Kind> kinds;
    std::vector<std::int16_t> block;
    std::vector<std::string> told;
    int timeOuts = 0, unkeyAcks = 0, unkeyGivenUps = 0;
    bool active = true;
};

class RadioExchangeTest : public ProgrammingRig {
protected:
    classComm* primary = port.get();
    int Sent(const std::string& prefix) { return static_cast<int>(modem.linesStartingWith(prefix).size()); }
    // The port closes, leads to Com n's device from now on, and opens again.
    void MovePortTo(int n) {
        primary->CloseCommPort();
        CommSettings s = primary->settings();
        s.portNumber = static_cast<std::int16_t>(n);
        primary->setSettings(s);
        cable.a().setPortNumber(n);
        ASSERT_TRUE(primary->OpenCommPort());
    }
};

TEST_F(RadioExchangeTest, ACommandIsAcknowledgedAndABlockReadInEveryForm) {
    SimulatedModem::DiagBlock block{};
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(100 + i);
    modem.diagBlock = block;
    for (const AnswerForm& f : kAnswerForms) {
        SCOPED_TRACE(f.name);
        modem.answerIn(f);
        Window w{sched, primary};
        ASSERT_TRUE(Send(w.ex, RadioLine(true), RadioExchange::Keying::Keys));
        sched.advance(400);
        EXPECT_EQ(w.Acks(), 1);
        EXPECT_EQ(w.timeOuts, 0);
        EXPECT_TRUE(w.ex.mayTransmit());
        ASSERT_TRUE(Send(w.ex, RadioLine(false), RadioExchange::Keying::Unkeys));
        sched.advance(400);
        EXPECT_FALSE(w.ex.mayTransmit());  // the receive record was acknowledged
        ASSERT_TRUE(Send(w.ex, CommandLine("AS")));
        sched.advance(400);
        ASSERT_EQ(w.block.size(), 42u);
        EXPECT_EQ(w.block[0], 100);
        EXPECT_EQ(w.block[41], 141);
        EXPECT_EQ(w.Acks(), 3);

        port->DeRegisterForAll(&w);
    }
}

TEST_F(RadioExchangeTest, ALateReplyToAResendNeverAcknowledgesTheNextCommand) {
    for (const AnswerForm& f : kAnswerForms) {
        SCOPED_TRACE(f.name);
        modem.answerIn(f);
        modem.clearFaults();
        Window w{sched, primary};
        // The first answer just after the time-out, the resend's right behind it.
        modem.replyDelayMs = 520;
        ASSERT_TRUE(Send(w.ex, RadioLine(false), RadioExchange::Keying::Unkeys));
        sched.advance(500);
        ASSERT_EQ(w.timeOuts, 1);
        ASSERT_TRUE(w.ex.Resend());
        sched.advance(100);
        ASSERT_EQ(w.Acks(), 1);
        // "T0" goes unanswered: the resend's second answer is not its acknowledgement.
        modem.replyDelayMs = 5;
        modem.addFault({ModemFault::Silence, ModemStep::EndTest, 0, -1});
        ASSERT_TRUE(Send(w.ex, CommandLine("T0"), RadioExchange::Keying::Unkeys));
        sched.advance(2000);
        EXPECT_EQ(w.Acks(), 1);
        port->DeRegisterForAll(&w);
        sched.advance(3000);
    }
}

// A pot value posted (the K45 command responder never answers it, the lenient modem does) and
// the unkey right behind it: either way the unkey goes once, is confirmed by its own
// acknowledgement, within its response time, and nothing times out.
TEST_F(RadioExchangeTest, AnUnkeyBehindAPostedPotValueGoesOnceInEitherManner) {
    for (const ModemManner* m : {&kK45Responder, &kLenientModem, &kTerseModem}) {
        SCOPED_TRACE(m->name);
        modem.answerAs(*m);
        Window w{sched, primary};
        for (int i = 0; i < 2; ++i) {  // the line shows its pace
            ASSERT_TRUE(Send(w.ex, CommandLine("AR")));
            sched.advance(200);
        }
        ASSERT_TRUE(Send(w.ex, RadioLine(true), RadioExchange::Keying::Keys));
        sched.advance(300);
        ASSERT_TRUE(w.ex.mayTransmit());
        const int unkeys = Sent("T0"), acks = w.Acks();
        ASSERT_TRUE(Post(w.ex, CommandAndByteLine("POTDEV", 0x10)));
        ASSERT_TRUE(Send(w.ex, CommandLine("T0"), RadioExchange::Keying::Unkeys));
        sched.advance(450);
        EXPECT_FALSE(w.ex.mayTransmit());
        EXPECT_EQ(w.Acks(), acks + 1);
        sched.advance(2000);
        EXPECT_EQ(Sent("T0"), unkeys + 1);
        EXPECT_EQ(w.timeOuts, 0);
        port->DeRegisterForAll(&w);
        sched.advance(3000);
    }
}

TEST_F(RadioExchangeTest, AnUnkeyOwedGoesFirstAndOnlyItsAcknowledgementSaysTheRadioIsOff) {
    Window w{sched, primary};
    modem.addFault({ModemFault::Silence, ModemStep::Tune, 0, -1});
    ASSERT_TRUE(Send(w.ex, RadioLine(true), RadioExchange::Keying::Keys));
    sched.advance(600);
    // The window gives its keyed record up: the unkey goes, and goes unanswered.
    modem.addFault({ModemFault::Silence, ModemStep::EndTest, 0, 4});
    w.ex.GiveUp(false);
    EXPECT_TRUE(w.ex.unkeyUnderWay());
    sched.advance(2100);
    EXPECT_EQ(Sent("T0"), 4);
    EXPECT_EQ(w.told, std::vector<std::string>{kMayTransmitText});
    EXPECT_EQ(w.unkeyGivenUps, 1);
    EXPECT_TRUE(w.ex.unkeyOwed());
    // Every start waits behind the unkey, which goes first; the modem answers it now.
    EXPECT_EQ(w.ex.Ready(false), RadioExchange::Gate::Wait);
    EXPECT_FALSE(w.ex.PollReady());
    sched.advance(100);
    EXPECT_EQ(Sent("T0"), 5);
    EXPECT_EQ(w.unkeyAcks, 1);
    EXPECT_EQ(w.told.back(), kTxOffLaterText);
    EXPECT_FALSE(w.ex.mayTransmit());
    EXPECT_EQ(w.ex.Ready(true), RadioExchange::Gate::Go);
    EXPECT_TRUE(w.ex.PollReady());
    port->DeRegisterForAll(&w);
}

// The radio may transmit from a keyed record until the modem acknowledges an unkeyed one: an
// unkeyed record the modem does not answer is not known to have arrived, and a keyed record's
// acknowledgement unkeys nothing.
TEST_F(RadioExchangeTest, TheRadioMayTransmitUntilAnUnkeyingLineIsAcknowledged) {
    Window w{sched, primary};
    EXPECT_FALSE(w.ex.mayTransmit());
    ASSERT_TRUE(Send(w.ex, RadioLine(true), RadioExchange::Keying::Keys));
    sched.advance(400);
    EXPECT_TRUE(w.ex.mayTransmit());
    modem.addFault({ModemFault::Silence, ModemStep::Tune, 0, 1});
    ASSERT_TRUE(Send(w.ex, RadioLine(false), RadioExchange::Keying::Unkeys));
    sched.advance(400);
    EXPECT_TRUE(w.ex.mayTransmit()) << "an unkeyed record is not known to have arrived";
    // "T0", acknowledged at once. That first acknowledgement may be the lost record's, late: the
    // unkey goes once more, and its own acknowledgement says the radio is off.
    w.ex.GiveUp(false);
    sched.advance(400);
    EXPECT_TRUE(w.ex.mayTransmit());
    sched.advance(400);
    EXPECT_EQ(modem.linesStartingWith("T0").size(), 2u);
    EXPECT_FALSE(w.ex.mayTransmit());
    EXPECT_EQ(w.told, std::vector<std::string>{kTxOffText});
    ASSERT_TRUE(Send(w.ex, RadioLine(true), RadioExchange::Keying::Keys));
    sched.advance(400);
    w.ex.GiveUp(false);
    EXPECT_TRUE(w.ex.unkeyUnderWay());
    ASSERT_TRUE(Send(w.ex, RadioLine(true), RadioExchange::Keying::Keys));  // the window's own command
    sched.advance(400);
    EXPECT_TRUE(w.ex.unkeyOwed()) << "a keyed record's acknowledgement unkeys nothing";
    port->DeRegisterForAll(&w);
}

// An unkey left unanswered is told once; again only when an operator's action waited behind it.
// A radio that had acknowledged its receive set-up is said to be off every time.
TEST_F(RadioExchangeTest, AnUnansweredUnkeyIsToldOnceUnlessAnActionWaitsBehindIt) {
    Window w{sched, primary};
    modem.addFault({ModemFault::Silence, ModemStep::EndTest, 0, -1});
    w.ex.GiveUp(true);  // a point given up on a radio that is not keyed
    sched.advance(2100);
    EXPECT_EQ(w.told, std::vector<std::string>{kPointLostText});
    ASSERT_TRUE(Send(w.ex, RadioLine(true), RadioExchange::Keying::Keys));
    sched.advance(400);
    w.ex.GiveUp(false);
    sched.advance(2100);
    EXPECT_EQ(w.told.back(), kMayTransmitText);
    EXPECT_EQ(w.ex.Ready(false), RadioExchange::Gate::Wait);  // the poll or the program's own send
    sched.advance(2100);
    EXPECT_EQ(w.told.size(), 2u);
    EXPECT_EQ(w.ex.Ready(true), RadioExchange::Gate::Wait);  // an operator's action waits behind it
    sched.advance(2100);
    EXPECT_EQ(w.told.size(), 3u);
    EXPECT_EQ(w.told.back(), kMayTransmitText);
    EXPECT_EQ(w.unkeyGivenUps, 4);
    port->DeRegisterForAll(&w);
}

// A lost port is told once per loss, and a radio that may transmit is then owed its unkey and
// counts as told; Close on the lost port tells a keyed radio again, since the window takes the
// promised unkey with it, and says nothing more of an unkeyed one.
TEST_F(RadioExchangeTest, ALostPortIsToldOncePerLossAndAgainAtCloseWhileKeyed) {
    struct Case {
        const char* what;
        bool keyed;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"unkeyed", false, {PortClosedText(1, false)}},
        {"keyed", true, {PortClosedText(1, true), PortClosedAtCloseText(1, true)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w{sched, primary};
        ASSERT_TRUE(Send(w.ex, RadioLine(c.keyed), c.keyed ? RadioExchange::Keying::Keys : RadioExchange::Keying::Unkeys));
        sched.advance(400);
        dialogs.expectBox("Lost Com Port 1\r\nThe adapter was unplugged.");
        cable.a().unplug();
        sched.advance(200);
        w.ex.TellPortClosed();
        w.ex.TellPortClosed();
        EXPECT_FALSE(w.ex.LineBack());
        w.ex.TellClosedAtClose();
        EXPECT_EQ(w.told, c.told);
        // The window promises nothing, but the device keeps the unkey owed for the next window.
        EXPECT_EQ(w.ex.unkeyOwed(), c.keyed);
        port->DeRegisterForAll(&w);
        cable.a().plugIn();
        ASSERT_TRUE(primary->OpenCommPort());
    }
}

TEST_F(RadioExchangeTest, ALostPortIsToldOnceAndAClosedPortGetsNothingWritten) {
    Window w{sched, primary};
    ASSERT_TRUE(Send(w.ex, RadioLine(true), RadioExchange::Keying::Keys));
    sched.advance(400);
    dialogs.expectBox("Lost Com Port 1\r\nThe adapter was unplugged.");
    cable.a().unplug();
    sched.advance(200);
    ASSERT_FALSE(primary->GetCommPortOpen());
    const std::size_t before = cable.wireLog(Direction::AtoB).size();
    EXPECT_EQ(w.ex.Ready(true), RadioExchange::Gate::Refused);
    EXPECT_EQ(w.ex.Ready(true), RadioExchange::Gate::Refused);
    EXPECT_FALSE(w.ex.PollReady());
    EXPECT_FALSE(Send(w.ex, CommandLine("AS")));
    EXPECT_EQ(w.told, std::vector<std::string>{PortClosedText(1, true)});
    EXPECT_TRUE(w.ex.unkeyOwed());
    EXPECT_EQ(cable.wireLog(Direction::AtoB).size(), before);
    // Leaving now: the operator hears that the unkey could not be sent, once.
    w.ex.Leave(true);
    w.ex.Leave(true);
    EXPECT_EQ(w.told.back(), PortClosedAtCloseText(1, true));
    EXPECT_EQ(std::count(w.told.begin(), w.told.end(), PortClosedAtCloseText(1, true)), 1);
    port->DeRegisterForAll(&w);
    // The device keeps the unkey owed: the next window on it sends it before anything else.
    EXPECT_TRUE(w.ex.unkeyOwed());
    cable.a().plugIn();
    ASSERT_TRUE(primary->OpenCommPort());
    Window next{sched, primary};
    EXPECT_EQ(next.ex.Ready(true), RadioExchange::Gate::Wait);
    sched.advance(400);
    EXPECT_EQ(modem.received.back().text, "T0");
    EXPECT_FALSE(next.ex.unkeyOwed());
    EXPECT_EQ(next.told, std::vector<std::string>{kTxOffLaterText});
    port->DeRegisterForAll(&next);
}

TEST_F(RadioExchangeTest, TwoWindowsOnOnePortTakeOnlyTheirOwnRepliesAndShareTheRadio) {
    Window a{sched, primary}, b{sched, primary};
    ASSERT_TRUE(Send(a.ex, RadioLine(true), RadioExchange::Keying::Keys));
    ASSERT_TRUE(Send(b.ex, CommandLine("AR")));
    sched.advance(400);
    EXPECT_EQ(a.Acks(), 1);
    EXPECT_EQ(b.Acks(), 1);
    // A gives up on a keyed record: B may not key the radio before the unkey is acknowledged.
    modem.addFault({ModemFault::Silence, ModemStep::EndTest, 0, 1});
    ASSERT_TRUE(Send(a.ex, RadioLine(true), RadioExchange::Keying::Keys));
    sched.advance(100);
    a.ex.GiveUp(false);
    EXPECT_TRUE(b.ex.unkeyOwed());
    EXPECT_EQ(b.ex.Ready(true), RadioExchange::Gate::Wait);  // A's unkey is on its way
    sched.advance(50);
    EXPECT_EQ(Sent("T0"), 1);
    sched.advance(600);  // A's resend is answered
    EXPECT_EQ(a.unkeyAcks, 1);
    EXPECT_EQ(b.unkeyAcks, 0);
    EXPECT_EQ(b.Acks(), 1);
    EXPECT_EQ(b.ex.Ready(true), RadioExchange::Gate::Go);
    port->DeRegisterForAll(&a);
    port->DeRegisterForAll(&b);
}

TEST_F(RadioExchangeTest, AnUnkeyOwedToARadioOnAnotherDeviceIsToldAndNotSentToTheNewOne) {
    Window w{sched, primary};
    modem.addFault({ModemFault::Silence, ModemStep::Tune, 0, -1});
    ASSERT_TRUE(Send(w.ex, RadioLine(true), RadioExchange::Keying::Keys));
    sched.advance(600);
    w.ex.Stop();
    // The port now leads to Com 3's device.
    ASSERT_NO_FATAL_FAILURE(MovePortTo(3));
    EXPECT_FALSE(w.ex.unkeyOwed());
    EXPECT_EQ(w.ex.Ready(true), RadioExchange::Gate::Go);
    EXPECT_EQ(w.told, std::vector<std::string>{LeftRadioText(3, "Com1")});
    EXPECT_EQ(Sent("T0"), 0);
    port->DeRegisterForAll(&w);
}

// The port leads to another device and straight back: the radio there is the radio it left,
// still owed its unkey, and nobody is told that it was left behind.
TEST_F(RadioExchangeTest, AKeyedRadioStaysWithItsDeviceWhenThePortLeavesAndComesBack) {
    Window w{sched, primary};
    modem.addFault({ModemFault::Silence, ModemStep::Tune, 0, -1});
    modem.addFault({ModemFault::Silence, ModemStep::EndTest, 0, 4});
    ASSERT_TRUE(Send(w.ex, RadioLine(true), RadioExchange::Keying::Keys));
    sched.advance(600);
    w.ex.GiveUp(false);
    sched.advance(2100);
    ASSERT_EQ(w.told, std::vector<std::string>{kMayTransmitText});
    ASSERT_NO_FATAL_FAILURE(MovePortTo(3));
    ASSERT_NO_FATAL_FAILURE(MovePortTo(1));
    EXPECT_TRUE(w.ex.unkeyOwed());
    EXPECT_EQ(w.ex.Ready(true), RadioExchange::Gate::Wait);
    sched.advance(100);
    EXPECT_EQ(modem.received.back().text, "T0");
    EXPECT_EQ(w.told, (std::vector<std::string>{kMayTransmitText, kTxOffLaterText}));
    EXPECT_FALSE(w.ex.mayTransmit());
    port->DeRegisterForAll(&w);
}

// An unkey on its way goes on when its window is no longer the active one: its resend is not
// held back, and the other window's sends are free once it is acknowledged.
TEST_F(RadioExchangeTest, AnUnkeyOnItsWayIsResentWhileItsWindowIsInactive) {
    Window a{sched, primary}, b{sched, primary};
    modem.addFault({ModemFault::Silence, ModemStep::Tune, 0, 1});
    ASSERT_TRUE(Send(a.ex, RadioLine(true), RadioExchange::Keying::Keys));
    sched.advance(600);
    modem.addFault({ModemFault::LineLost, ModemStep::EndTest, 0, 1});
    a.ex.GiveUp(false);
    a.active = false;  // the operator clicks window B
    EXPECT_EQ(b.ex.Ready(true), RadioExchange::Gate::Wait);
    sched.advance(1100);
    EXPECT_EQ(modem.lost.size(), 1u);
    EXPECT_GE(modem.linesStartingWith("T0").size(), 1u);
    EXPECT_EQ(a.unkeyAcks, 1);
    EXPECT_EQ(a.told, std::vector<std::string>{kTxOffText});
    EXPECT_EQ(b.ex.Ready(true), RadioExchange::Gate::Go);
    port->DeRegisterForAll(&a);
    port->DeRegisterForAll(&b);
}

// A window that leaves a radio whose unkey it promised (the modem still silent) sends the unkey
// once more and leaves it owed to the device: the next window sends it first and tells the
// operator when the modem acknowledges it. If the modem acknowledges the one sent on leaving,
// nothing is owed any more.
TEST_F(RadioExchangeTest, AnUnkeyPromisedStaysOwedWhenItsWindowLeaves) {
    for (const bool answeredOnLeaving : {true, false}) {
        SCOPED_TRACE(answeredOnLeaving ? "the modem answers the unkey sent on leaving" : "the modem still silent");
        modem.clearFaults();
        auto w = std::make_unique<Window>(sched, primary);
        modem.addFault({ModemFault::Silence, ModemStep::Tune, 0, -1});
        modem.addFault({ModemFault::Silence, ModemStep::EndTest, 0, answeredOnLeaving ? 4 : 5});
        ASSERT_TRUE(Send(w->ex, RadioLine(true), RadioExchange::Keying::Keys));
        sched.advance(600);
        w->ex.GiveUp(false);
        sched.advance(2100);
        ASSERT_EQ(w->told, std::vector<std::string>{kMayTransmitText});
        const std::size_t t0 = modem.linesStartingWith("T0").size() + modem.lost.size();
        w->ex.Leave(true);
        port->DeRegisterForAll(w.get());
        w.reset();
        sched.advance(600);
        EXPECT_EQ(modem.linesStartingWith("T0").size(), t0 + 1) << "the unkey goes once more on leaving";
        modem.clearFaults();
        Window next{sched, primary};
        EXPECT_EQ(next.ex.unkeyOwed(), !answeredOnLeaving);
        EXPECT_EQ(next.ex.Ready(true), answeredOnLeaving ? RadioExchange::Gate::Go : RadioExchange::Gate::Wait);
        sched.advance(100);
        EXPECT_EQ(next.told, answeredOnLeaving ? std::vector<std::string>{} : std::vector<std::string>{kTxOffLaterText});
        EXPECT_FALSE(next.ex.mayTransmit());
        port->DeRegisterForAll(&next);
        sched.advance(3000);
    }
}

// The unkey a leaving window sends is read with no window registered for records any more: its
// acknowledgement still reaches the reader and clears the radio's keying.
TEST_F(RadioExchangeTest, TheLeavingUnkeysAcknowledgementIsReadWithNoWindowListening) {
    auto w = std::make_unique<Window>(sched, primary);
    ASSERT_TRUE(Send(w->ex, RadioLine(true), RadioExchange::Keying::Keys));
    sched.advance(400);
    modem.addFault({ModemFault::Silence, ModemStep::EndTest, 0, 1});
    w->ex.GiveUp(false);
    sched.advance(2100);
    w->ex.Leave(true);
    port->DeRegisterForAll(w.get());
    w.reset();
    sched.advance(400);
    Window next{sched, primary};
    EXPECT_FALSE(next.ex.unkeyOwed());
    EXPECT_FALSE(next.ex.mayTransmit());
    EXPECT_EQ(next.ex.Ready(true), RadioExchange::Gate::Go);
    port->DeRegisterForAll(&next);
}

// Requests wait in the exchange: one goes at once when nothing is open; while an exchange is
// open they wait and go in the order of their kinds, one exchange at a time; asked again, a
// request replaces the one that waits; an inactive window's request is dropped unless it goes
// even so; an unkey drops the keying requests that wait.
TEST_F(RadioExchangeTest, RequestsWaitInTheExchangeAndGoOneExchangeAtATime) {
    Window w{sched, primary};
    std::vector<std::pair<std::string, std::int64_t>> ran;
    const auto request = [&](int kind, const std::string& line, bool keys = false) {
        return RadioExchange::Request{.kind = kind,
                                      .start =
                                          [&, line, keys](RadioExchange::Line& l) {
                                              ran.emplace_back(line, sched.nowMs());
                                              ASSERT_TRUE(l.Send(line, keys ? RadioExchange::Keying::Keys
                                                                            : RadioExchange::Keying::None));
                                          },
                                      .keys = keys};
    };
    const auto lines = [&] {
        std::vector<std::string> r;
        for (const auto& [line, at] : ran) r.push_back(line);
        return r;
    };
    // The window takes each acknowledgement as the end of its exchange (it stops waiting): what
    // waits goes then, in the order of its kinds, one exchange at a time, without a word more.
    w.ex.Ask(request(2, "AR\r"));
    EXPECT_EQ(lines(), std::vector<std::string>{"AR\r"});
    EXPECT_TRUE(w.ex.busy());
    w.ex.Ask(request(3, "AS\r"));
    w.ex.Ask(request(1, "AT\r"));
    w.ex.Ask(request(3, "AR\r"));  // replaces the waiting "AS"
    EXPECT_EQ(ran.size(), 1u);
    sched.advance(400);
    EXPECT_EQ(lines(), (std::vector<std::string>{"AR\r", "AT\r", "AR\r"}));
    EXPECT_EQ(w.Acks(), 3);
    EXPECT_EQ(w.timeOuts, 0);
    // Each went at the acknowledgement of the one before, well within a response time.
    for (std::size_t i = 1; i < ran.size(); ++i) EXPECT_LT(ran[i].second - ran[i - 1].second, 250) << ran[i].first;
    EXPECT_FALSE(w.ex.anyWaiting());
    EXPECT_FALSE(w.ex.busy());

    // The window ends its exchange without an answer (Done): the next goes at once. Stopped
    // without Done, the exchange ends with the event that stopped it: a request asked in that
    // event still waits, and goes right after it.
    modem.addFault({ModemFault::Silence, ModemStep::Clear, 0, 2});
    w.ex.Ask(request(1, "AR\r"));
    w.ex.Ask(request(2, "AS\r"));
    sched.advance(100);
    w.ex.Done();
    EXPECT_EQ(lines().back(), "AS\r");
    sched.advance(200);
    w.ex.Ask(request(1, "AR\r"));
    sched.advance(100);
    w.ex.Stop();
    w.ex.Ask(request(2, "AS\r"));
    EXPECT_EQ(lines().back(), "AR\r");
    EXPECT_TRUE(w.ex.busy());
    sched.advance(0);
    EXPECT_EQ(lines().back(), "AS\r");
    sched.advance(200);

    // An unkey drops what would key the radio after it; the rest still goes.
    w.ex.Ask(request(1, "AR\r"));
    w.ex.Ask(request(2, RadioLine(true), true));
    w.ex.Ask(request(3, "AS\r"));
    ASSERT_TRUE(Send(w.ex, RadioLine(false), RadioExchange::Keying::Unkeys));
    EXPECT_FALSE(w.ex.waiting(2));
    sched.advance(400);
    const std::vector<std::string> all = lines();
    EXPECT_EQ(std::vector<std::string>(all.end() - 2, all.end()), (std::vector<std::string>{"AR\r", "AS\r"}));
    EXPECT_FALSE(w.ex.anyWaiting());

    // An inactive window: its request is dropped, unless it goes even so.
    w.active = false;
    const std::size_t before = ran.size();
    w.ex.Ask(request(1, "AR\r"));
    EXPECT_EQ(ran.size(), before);
    EXPECT_FALSE(w.ex.anyWaiting());
    RadioExchange::Request close = request(4, "T0\r");
    close.evenInactive = true;
    w.ex.Ask(close);
    EXPECT_EQ(lines().back(), "T0\r");
    port->DeRegisterForAll(&w);
}

// With an unkey owed, a request waits behind it; the unkey goes first, and the request follows
// its acknowledgement. With the port closed a request is dropped (the loss told once).
TEST_F(RadioExchangeTest, ARequestWaitsBehindTheOwedUnkeyAndIsDroppedOnAClosedPort) {
    Window w{sched, primary};
    std::vector<std::string> ran;
    const auto request = [&](int kind, const std::string& line) {
        return RadioExchange::Request{.kind = kind, .start = [&, line](RadioExchange::Line& l) {
                                          ran.push_back(line);
                                          (void)l.Send(line);
                                      }};
    };
    modem.addFault({ModemFault::Silence, ModemStep::Tune, 0, 1});
    modem.addFault({ModemFault::Silence, ModemStep::EndTest, 0, 4});
    ASSERT_TRUE(Send(w.ex, RadioLine(true), RadioExchange::Keying::Keys));
    sched.advance(600);
    w.ex.GiveUp(false);
    sched.advance(2100);
    ASSERT_TRUE(w.ex.unkeyOwed());
    ASSERT_FALSE(w.ex.busy());
    w.ex.Ask(request(1, "AR\r"));
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(w.ex.waiting(1));
    sched.advance(100);  // the unkey went again and was acknowledged
    EXPECT_FALSE(w.ex.unkeyOwed());
    EXPECT_EQ(ran, std::vector<std::string>{"AR\r"});
    sched.advance(200);
    w.ex.Done();

    dialogs.expectBox("Lost Com Port 1\r\nThe adapter was unplugged.");
    cable.a().unplug();
    sched.advance(200);
    w.ex.Ask(request(1, "AS\r"));
    EXPECT_EQ(ran.size(), 1u);
    EXPECT_FALSE(w.ex.anyWaiting());
    EXPECT_EQ(w.told.back(), PortClosedText(1, false));
    port->DeRegisterForAll(&w);
}

}  // namespace
}  // namespace k45::test
