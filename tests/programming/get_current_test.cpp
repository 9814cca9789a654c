// The current-parameter reader with its client windows, end to end in virtual time.
#include <gtest/gtest.h>

#include "programming/dialogue_views.h"
#include "programming/parms_get_current.h"
#include "programming/programming_rig.h"

namespace k45::test {
namespace {

class CurrentReader : public ProgrammingRig {
protected:
    // Closing the view unloads the reader, so for these tests "closed" means the reader is no
    // longer loaded, which is what RunToClose waits for.
    CurrentReader() { view.onClose = [this] { reader.Unload(); }; }
    void Request(RecordingClient& c) { RequestCurrentParameters(reader, c); }
    // Advances virtual time until the reader unloads; false if it is still loaded after limit ms
    // (60 s by default).
    bool RunToClose(std::int64_t limit = 60000) {
        return sched.advanceUntil([this] { return !reader.loaded(); }, limit);
    }
    RecordingGetView view;
    // Declared after view, so view is already constructed when the reader binds to it; members are
    // built in declaration order.
    ParmsGetCurrentDialogue reader{DialogueLinks::Of(ctx), view};
    RecordingClient tune, prodTest;
};

// The expected parameters are the modem's image decoded over a copy of the current ones; the main
// parameters must stay as they were. The counter is set to "5" beforehand to show that the read
// clears it.
TEST_F(CurrentReader, ReadsIntoTheCurrentParametersAndTellsTheClients) {
    const ModemParameters mainBefore = ctx.state.mainParameters;
    ModemParameters expected = ctx.state.currentParameters;
    ASSERT_TRUE(modem.decodeInto(ctx.state, expected));
    mainFrame.counterText = "5";
    reader.RegisterForParms(&prodTest);
    Request(tune);
    ASSERT_TRUE(RunToClose());

    const auto w = hostWrites();
    // Exactly "?" and "DE" go out, with the "?" at 250 ms; after the run both clients are told
    // once and none stays registered.
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].bytes, "?\r");
    EXPECT_EQ(w[0].atMs, 250);
    EXPECT_EQ(w[1].bytes, "DE\r");
    EXPECT_EQ(ctx.state.currentParameters, expected);
    EXPECT_EQ(ctx.state.mainParameters, mainBefore);
    EXPECT_EQ(ctx.state.dataFileName, home.file("default.dat"));
    EXPECT_EQ(tune.parms, std::vector<bool>{true});
    EXPECT_EQ(prodTest.parms, std::vector<bool>{true});
    EXPECT_EQ(mainFrame.counterText, "");  // cleared when the read starts
    EXPECT_EQ(mainFrame.versionLabel, "K45MR V6.02");
    EXPECT_EQ(editor.updates, 0);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(view.percents.back(), 100);
    EXPECT_EQ(reader.clientCount(), 0u);
}

// The "DE" is timed from the moment the reader enters AwaitReadDelay. During that delay no
// text-line listener stays registered on the port.
TEST_F(CurrentReader, TheDumpCommandGoesOut250MsAfterTheReadyRecord) {
    Request(tune);
    ASSERT_TRUE(sched.advanceUntil([&] { return reader.dialogueState() == ReadWriteState::AwaitReadDelay; }, 5000));
    const std::int64_t ready = sched.nowMs();
    EXPECT_EQ(port->RegisteredCount(classComm::listCrLf), 0);  // no more text lines
    ASSERT_TRUE(sched.advanceUntil([&] { return hostWrites("DE").size() == 1; }, 1000));
    EXPECT_EQ(hostWrites("DE")[0].atMs, ready + 250);
}

// An early end at 12 in the dump costs one more "DE" and no "?"; the counter shows that one resend
// and the client still gets true.
TEST_F(CurrentReader, ATimeOutInTheDataPhaseResendsOnlyTheDumpCommand) {
    modem.addFault({ModemFault::EarlyEnd, ModemStep::Dump, 12});
    Request(tune);
    ASSERT_TRUE(RunToClose());
    EXPECT_EQ(hostWrites("?").size(), 1u);
    EXPECT_EQ(hostWrites("DE").size(), 2u);
    EXPECT_EQ(mainFrame.counterText, "1");
    EXPECT_EQ(tune.parms, std::vector<bool>{true});
}

// A dump that never completes sends "DE" four times (the first and three resends) before the
// failure box. The counter reads "3", the client gets false and the current parameters keep their
// old value.
TEST_F(CurrentReader, ADataPhaseThatNeverEndsGivesUpAfterThreeResends) {
    modem.addFault({ModemFault::StopAfter, ModemStep::Dump, 20, -1});
    const ModemParameters before = ctx.state.currentParameters;
    Request(tune);
    dialogs.expectBox(kNoReadText);
    ASSERT_TRUE(RunToClose());
    EXPECT_EQ(hostWrites("DE").size(), 4u);
    EXPECT_EQ(dialogs.boxes[0].title, "Error");
    EXPECT_EQ(dialogs.boxes[0].icon, MsgIcon::Critical);
    EXPECT_EQ(mainFrame.counterText, "3");
    EXPECT_EQ(tune.parms, std::vector<bool>{false});
    EXPECT_EQ(ctx.state.currentParameters, before);
}

// Each fault of the modem once: a fault in the version step costs a "?", one in the data
// phase a "DE" only; a record that comes twice or out of order does not cost anything.
TEST_F(CurrentReader, EachFaultOnceCostsOneResendOfItsOwnStep) {
    // versionRequests and dumps are how many "?" and "DE" a case sends; counter is the counter
    // text at its end, "" when nothing was resent.
    struct Case {
        const char* name;
        std::vector<ModemFault> faults;
        std::size_t versionRequests;
        std::size_t dumps;
        const char* counter;
    };
    const Case cases[] = {
        {"silent version", {{ModemFault::Silence, ModemStep::Version}}, 2, 1, "1"},
        {"version without the keyword", {{ModemFault::NoKeyword, ModemStep::Version}}, 2, 1, "1"},
        {"refused version", {{ModemFault::Refuse, ModemStep::Version}}, 2, 1, "1"},
        {"silent dump", {{ModemFault::Silence, ModemStep::Dump}}, 1, 2, "1"},
        {"dump stops", {{ModemFault::StopAfter, ModemStep::Dump, 25}}, 1, 2, "1"},
        {"no final acknowledgement", {{ModemFault::NoAck, ModemStep::Dump}}, 1, 2, "1"},
        {"record past the image", {{ModemFault::BadAddress, ModemStep::Dump, 3}}, 1, 2, "1"},
        {"one record twice, another missing",
         {{ModemFault::DuplicateRecord, ModemStep::Dump, 5}, {ModemFault::MissingRecord, ModemStep::Dump, 7}},
         1, 2, "1"},
        {"first record last", {{ModemFault::FirstRecordNotAtZero, ModemStep::Dump}}, 1, 1, ""},
    };
    ModemParameters expected{};
    ASSERT_TRUE(modem.decodeInto(ctx.state, expected));
    // hostWrites accumulates over all cases, so each case counts its own "?" and "DE" as
    // differences from q0 and d0. Faults, parameters and the client's record are reset first so
    // one case cannot pass on the previous one's result. For example, "silent dump" must add 1 "?"
    // and 2 "DE" and end with counter "1".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modem.clearFaults();
        for (const ModemFault& f : c.faults) modem.addFault(f);
        ctx.state.currentParameters = ModemParameters{};
        tune.parms.clear();
        const std::size_t q0 = hostWrites("?").size(), d0 = hostWrites("DE").size();
        Request(tune);
        ASSERT_TRUE(RunToClose());
        EXPECT_EQ(tune.parms, std::vector<bool>{true});
        EXPECT_EQ(hostWrites("?").size() - q0, c.versionRequests);
        EXPECT_EQ(hostWrites("DE").size() - d0, c.dumps);
        EXPECT_EQ(mainFrame.counterText, c.counter);
        EXPECT_EQ(ctx.state.currentParameters, expected);
    }
}

TEST_F(CurrentReader, ARecordSentTwiceInARowCostsNothing) {
    ModemParameters expected{};
    ASSERT_TRUE(modem.decodeInto(ctx.state, expected));
    // The duplicate is at record 0: one "DE", an empty counter, and the same decoded parameters as
    // a clean read.
    modem.addFault({ModemFault::DuplicateRecord, ModemStep::Dump, 0});
    Request(tune);
    ASSERT_TRUE(RunToClose());
    EXPECT_EQ(tune.parms, std::vector<bool>{true});
    EXPECT_EQ(hostWrites("DE").size(), 1u);
    EXPECT_EQ(mainFrame.counterText, "");
    EXPECT_EQ(ctx.state.currentParameters, expected);
}

// While the failure box is open, the modem side sends an acknowledgement record and time runs on
// for 500 ms. The reader must ignore it: one box only, a false to the client, parmsFound() false
// and the parameters unchanged.
TEST_F(CurrentReader, AFinalAcknowledgementWhileTheFailureBoxIsOpenIsNotTaken) {
    BoxWithEvents box;
    ctx.state.dialogs = &box;
    modem.addFault({ModemFault::NoAck, ModemStep::Dump, 0, -1});
    const ModemParameters before = ctx.state.currentParameters;
    box.expectBox(kNoReadText);
    box.whileShown = [&] {
        cable.b().send(AckRecord() + "\r\n");
        sched.wait(500, true);
    };
    Request(tune);
    ASSERT_TRUE(RunToClose());
    EXPECT_EQ(box.boxes.size(), 1u);
    EXPECT_EQ(tune.parms, std::vector<bool>{false});
    EXPECT_FALSE(reader.parmsFound());
    EXPECT_EQ(ctx.state.currentParameters, before);
    box.verify();
    // box is a local that dies with the test, so the fixture's dialogs are put back.
    ctx.state.dialogs = &dialogs;
}

TEST_F(CurrentReader, NoVersionLineGivesUpAfterThreeResends) {
    // Four "?" are the first request and three resends.
    modem.addFault({ModemFault::NoAck, ModemStep::Version, 0, -1});  // the line, never the ready record
    Request(tune);
    dialogs.expectBox(kNoVersionText);
    ASSERT_TRUE(RunToClose());
    EXPECT_EQ(hostWrites("?").size(), 4u);
    EXPECT_EQ(tune.parms, std::vector<bool>{false});
}

TEST_F(CurrentReader, CancelAnswersOnlyTheClientsStillOpen) {
    reader.RegisterForParms(&prodTest);
    Request(tune);
    ASSERT_TRUE(sched.advanceUntil([&] { return reader.dialogueState() == ReadWriteState::AwaitData; }, 5000));
    // prodTest reports itself closed, so Cancel answers only tune, with false, and leaves prodTest
    // without any answer.
    prodTest.isLoaded = false;  // closed meanwhile
    reader.Cancel();
    EXPECT_FALSE(reader.loaded());
    EXPECT_EQ(tune.parms, std::vector<bool>{false});
    EXPECT_TRUE(prodTest.parms.empty());
}

TEST_F(CurrentReader, AWindowThatRegistersTwiceIsToldOnce) {
    // tune is registered here and again by Request; it is kept once and told once.
    reader.RegisterForParms(&tune);
    Request(tune);
    EXPECT_EQ(reader.clientCount(), 1u);
    ASSERT_TRUE(RunToClose());
    EXPECT_EQ(tune.parms, std::vector<bool>{true});
}

TEST_F(CurrentReader, ANewRequestDuringARunningReadAnswersTheEarlierClientsFirst) {
    Request(tune);
    ASSERT_TRUE(sched.advanceUntil([&] { return reader.dialogueState() == ReadWriteState::AwaitData; }, 5000));
    // The new request first answers tune with false, resets the reader to Idle and keeps only
    // prodTest. The read then starts over, which is the second "?".
    Request(prodTest);
    EXPECT_EQ(tune.parms, std::vector<bool>{false});
    EXPECT_EQ(reader.dialogueState(), ReadWriteState::Idle);
    EXPECT_EQ(reader.clientCount(), 1u);
    ASSERT_TRUE(RunToClose());
    EXPECT_EQ(prodTest.parms, std::vector<bool>{true});
    EXPECT_EQ(tune.parms, std::vector<bool>{false});
    EXPECT_EQ(hostWrites("?").size(), 2u);
}

TEST_F(CurrentReader, AClientMayAskAgainFromItsCallback) {
    int asked = 0;
    // Re-registering from inside the callback keeps tune for the next read. asked limits this to
    // the first call, so the second read tells tune once more and then drops it.
    tune.onUpdateParms = [&] {
        if (++asked == 1) reader.RegisterForParms(&tune);
    };
    Request(tune);
    ASSERT_TRUE(RunToClose());
    EXPECT_EQ(reader.clientCount(), 1u);  // kept for the next read
    reader.Load();
    ASSERT_TRUE(RunToClose());
    EXPECT_EQ(tune.parms, (std::vector<bool>{true, true}));
}

TEST_F(CurrentReader, ALayoutTwoModemSends29Records) {
    // A layout 2 image on an RNet model gives 29 "R1" records, and both the reader's step count
    // and its total come to 29.
    modemRecord.eepromVersion = 2;
    modemRecord.model = familyRNet;
    ASSERT_TRUE(modem.loadRecord(ctx.state, modemRecord, kModemStamp));
    Request(tune);
    ASSERT_TRUE(RunToClose());
    EXPECT_EQ(LinesOf(modem.sentBytes, "R1").size(), 29u);
    EXPECT_EQ(reader.stepCount(), 29);
    EXPECT_EQ(reader.stepTotal(), 29);
    EXPECT_EQ(ctx.state.currentParameters.eepromVersion, 2);
    EXPECT_EQ(tune.parms, std::vector<bool>{true});
}

TEST_F(CurrentReader, AnImageOfNoKnownLayoutIsNotFound) {
    // Byte 0 holds the layout version; 1 makes the reader show the modem-type box, answer false
    // and leave the parameters alone.
    modem.image[0] = 1;
    const ModemParameters before = ctx.state.currentParameters;
    Request(tune);
    dialogs.expectBox("Modem Type is not correct!");
    ASSERT_TRUE(RunToClose());
    EXPECT_EQ(tune.parms, std::vector<bool>{false});
    EXPECT_EQ(ctx.state.currentParameters, before);
}

TEST_F(CurrentReader, TheReadWaitsBehindAnotherWindow) {
    // With the view inactive, 5 s pass with nothing written; the read only starts once the view is
    // active again.
    view.active = false;
    Request(tune);
    sched.advance(5000);
    EXPECT_TRUE(hostWrites().empty());
    view.active = true;
    ASSERT_TRUE(RunToClose());
    EXPECT_EQ(tune.parms, std::vector<bool>{true});
}

}  // namespace
}  // namespace k45::test
