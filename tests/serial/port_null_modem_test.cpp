// Two port objects joined by the null-modem cable in virtual time: what one sends the other
// receives after the wire time, and the crossed control lines drive keying and the DCD hold.
#include <gtest/gtest.h>

#include "serial/port_fixture.h"
#include "support/null_modem.h"
#include "support/port_pair.h"

namespace k45::test {
namespace {

struct PortCable : ::testing::Test {
    VirtualScheduler sched;
    ScriptedDialogs dialogs;
    AppState app;
    // Members are built in declaration order, so the scheduler must come before the cable and the
    // app, dialogs and cable before the pair that takes them all.
    NullModemPair cable{sched};
    // The pair puts one port object on each end of the cable: primary on end a, secondary on end
    // b.
    PortPair pair{app, sched, dialogs, cable.a(), cable.b()};
    // These are references into the pair, so they always name the objects the pair currently
    // holds; host sits on end a and remote on end b.
    std::unique_ptr<classComm>& host = pair.primary;
    std::unique_ptr<classComm>& remote = pair.secondary;
    // The recording windows append entries of the form "who:kind text" here, in the order the
    // ports call them.
    std::vector<std::string> log;
    // The cable hands bytes over as they come off the wire, so raw data arrive in pieces: the
    // raw pieces of one window joined, and the other entries of the log without them.
    std::string raw(const std::string& who) const {
        std::string r;
        // rfind with position 0 only matches at the start, so this is a starts-with test. The
        // offset 5 is the length of ":raw ": for "host:raw R80", who.size() is 4, so substr(9)
        // gives "R80".
        for (const auto& e : log)
            if (e.rfind(who + ":raw ", 0) == 0) r += e.substr(who.size() + 5);
        return r;
    }
    std::vector<std::string> events() const {
        std::vector<std::string> r;
        for (const auto& e : log)
            if (e.find(":raw ") == std::string::npos) r.push_back(e);
        return r;
    }
    // Declared after log because both windows keep its address.
    RecordingForm hostWin{&log, "host"}, remoteWin{&log, "remote"};

    // The body runs only after every member, including the pair, has been constructed.
    PortCable() {
        app.scheduler = &sched;
        app.dialogs = &dialogs;
    }
    // Checks at teardown the boxes each test announced with expectBox.
    ~PortCable() override { dialogs.verify(); }
};

// Registering a window opens the cable end and removing the last one closes it, but a forced open
// stays open through a later register/deregister cycle.
TEST_F(PortCable, RegistrationOpensAndClosesTheCableEnd) {
    host->RegisterForRxCrLf(&hostWin);
    EXPECT_TRUE(cable.a().isOpen());
    host->DeRegisterForAll(&hostWin);
    EXPECT_FALSE(cable.a().isOpen());
    host->ForceCommPortOpen(TxMode::Programming, {.baudRate = 9600});
    EXPECT_TRUE(cable.a().isOpen());
    EXPECT_TRUE(cable.a().dtr());  // mode 7
    host->RegisterForRxCrLf(&hostWin);
    host->DeRegisterForAll(&hostWin);
    EXPECT_TRUE(cable.a().isOpen());
}

TEST_F(PortCable, AReplyArrivesAfterItsWireTime) {
    host->RegisterForRawData(&hostWin);
    host->RegisterForRxCrLf(&hostWin);
    host->RegisterForSRecord(&hostWin);
    remote->RegisterForRawData(&remoteWin);
    remote->SendString("R80200FD\r\n", TxMode::Programming);
    // At 9 ms fewer than the 10.4 ms the reply needs have passed, so not all bytes have arrived
    // and neither the line nor the S-record has completed.
    sched.advance(9);  // 10 bytes at 960 bytes/s take 10.4 ms
    EXPECT_LT(host->GetRxBytes(), 10);
    EXPECT_TRUE(events().empty());
    sched.advance(200);
    EXPECT_EQ(raw("host"), "R80200FD\r\n");
    // The S-record event comes before the line event for the same text.
    EXPECT_EQ(events(), (std::vector<std::string>{"host:srec 0", "host:line R80200FD"}));
    EXPECT_EQ(host->GetRxBytes(), 10);
    EXPECT_EQ(remote->GetTxBytes(), 10);
}

TEST_F(PortCable, ALongTextCrossesInChunksAndCompletesOnce) {
    host->RegisterForTxComplete(&hostWin);
    std::string got;
    struct Sink : CommForm {
        std::string* s;
        void RxRawData(const std::string& r) override { *s += r; }
    } sink;
    sink.s = &got;
    remote->RegisterForRawData(&sink);
    std::string text(20000, '\0');
    // Because 31 is odd, i*31+7 taken mod 256 runs through all 256 byte values, NUL included, so
    // the check shows binary bytes cross unchanged.
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 31 + 7);
    // The send returns the size of the first chunk it hands over, not the whole text.
    EXPECT_EQ(host->SendString(text, TxMode::Buffered), 8750);
    // Runs virtual time until the first log entry appears, giving up after 60 s; only hostWin
    // logs, so that entry is the completion.
    sched.advanceUntil([&] { return !log.empty(); }, 60000);
    const std::int64_t doneAt = sched.nowMs();
    sched.advance(200);  // the receiver's burst ends
    // The sink writes only to got, so a single entry here shows the completion fired exactly once.
    EXPECT_EQ(log, (std::vector<std::string>{"host:txcomplete"}));
    EXPECT_EQ(got.size(), text.size());
    EXPECT_TRUE(got == text);
    const auto& chunks = cable.wireLog(Direction::AtoB);
    // 20000 bytes in 8750-byte chunks gives 8750 + 8750 + 2500, so at least three chunks.
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].bytes.size(), 8750u);
    // At 960 bytes/s the 20000 bytes take 20000 / 0.96 ≈ 20833 ms; completion must land within 60
    // ms of that.
    EXPECT_NEAR(static_cast<double>(doneAt), 20000 / 0.96, 60);
}

TEST_F(PortCable, KeyedSendWaitsForTheFarEndToAnswerRts) {
    CommSettings comm = host->settings();
    // In the mode table, mode 3 is keyed with handshaking 0.
    comm.txModeValue = 3;
    host->setSettings(comm);
    host->RegisterForTxComplete(&hostWin);
    struct Answer : RecordingForm {
        classComm* port = nullptr;
        using RecordingForm::RecordingForm;
        // The cable crosses RTS to the far end's CTS, so echoing CTS back as RTS gives the host
        // the CTS answer it waits for before sending, and drops it again when the host releases
        // RTS.
        void RxCtsChange(bool on) override {
            RecordingForm::RxCtsChange(on);
            port->SetRtsSignal(on);
        }
    } modem(&log, "modem");
    modem.port = remote.get();
    remote->RegisterForCtsChange(&modem);
    remote->RegisterForRawData(&modem);
    host->SendString("KEYED", TxMode::BufferedKeyed);
    EXPECT_TRUE(cable.a().rts());
    sched.advance(500);
    // Keying happens first, then the data and completion, and the host's RTS drop is seen last.
    EXPECT_EQ(events(), (std::vector<std::string>{"modem:cts on", "host:txcomplete", "modem:cts off"}));
    EXPECT_EQ(raw("modem"), "KEYED");
    EXPECT_FALSE(cable.a().rts());
    EXPECT_EQ(cable.a().handshaking(), 0);
}

TEST_F(PortCable, KeyedSendWithoutAnAnswerTimesOut) {
    CommSettings comm = host->settings();
    comm.txModeValue = 3;
    host->setSettings(comm);
    host->RegisterForCtsTimeout(&hostWin);
    remote->RegisterForRawData(&remoteWin);
    host->SendString("KEYED", TxMode::BufferedKeyed);
    dialogs.expectBox("CTS Timeout.  Make sure RTS and CTS are connected.");
    // 1100 ms runs past the default CTS timeout of 1.0 s seen in the settings-file cases, so the
    // timeout fires with the RTS answer never given.
    sched.advance(1100);
    EXPECT_EQ(log, (std::vector<std::string>{"host:ctstimeout"}));
    EXPECT_FALSE(cable.a().rts());
    // Nothing is sent when the timeout fires; the host drops RTS and the data never reaches the
    // wire.
    EXPECT_EQ(cable.wireBytes(Direction::AtoB), "");
}

TEST_F(PortCable, TextWaitsWhileTheFarEndHoldsDcd) {
    CommSettings comm = host->settings();
    // In the mode table, mode 0 with ignoreDCD off does not ignore DCD, so the held carrier blocks
    // sending.
    comm.ignoreDCD = false;
    comm.txModeValue = 0;
    host->setSettings(comm);
    host->RegisterForRawData(&hostWin);
    remote->RegisterForRawData(&remoteWin);
    remote->SetDtrSignal(true);  // the far end's DTR is this end's CD
    // This lets the line change cross the cable before the host sends.
    sched.advance(100);
    host->SendString("first ", TxMode::Buffered);
    host->SendString("second", TxMode::Buffered);
    sched.advance(1000);
    // Both texts are held, not dropped, while DCD stays up; they then go out together in send
    // order.
    EXPECT_TRUE(log.empty());
    remote->SetDtrSignal(false);
    sched.advance(200);
    EXPECT_EQ(raw("remote"), "first second");

    remote->SetDtrSignal(true);
    sched.advance(100);
    host->SendString("lost", TxMode::Buffered);
    dialogs.expectBox("DCD Timeout.");
    // 1600 ms is longer than the default DCD timeout of 1.5 s, so the box appears and "lost" is
    // discarded; it is not sent once DCD falls.
    sched.advance(1600);
    remote->SetDtrSignal(false);
    sched.advance(200);
    EXPECT_EQ(cable.wireBytes(Direction::AtoB), "first second");
}

}  // namespace
}  // namespace k45::test
