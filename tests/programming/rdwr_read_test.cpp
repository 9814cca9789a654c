// The read of the read/write window, end to end in virtual time: dialogue, port object,
// null-modem cable and simulated modem.
#include <gtest/gtest.h>

#include "programming/rdwr_rig.h"
#include "serial/srecord_codec.h"
#include "version_info.h"

namespace k45::test {
namespace {

using ReadDialogue = ReadWriteRig;

// With Open's second argument true, the read starts without waiting for OK. The test follows one
// clean read from the first request to the window closing, then checks everything it changed in
// the shared state, the main frame, the editor and the registered client.
TEST_F(ReadDialogue, ToolbarReadTakesTheImageIntoMainParametersAndRenamesTheDataFile) {
    const ModemParameters before = ctx.state.mainParameters;
    const ModemParameters expected = ModemHolds(before);
    dlg.RegisterForParms(&client);
    Open(ParmsMode::ReadProgrammable, true);
    EXPECT_EQ(view.caption, "Read Programmable Parameters");

    // The time the dialogue reaches AwaitReadDelay is kept because the dump request is timed from
    // it, not from the opening.
    const std::int64_t readyAt = RunToState(ReadWriteState::AwaitReadDelay);
    ASSERT_TRUE(RunToClose());

    // A clean read writes exactly two lines: "?" 500 ms after opening, and "DE" 500 ms after the
    // ready point taken above.
    const auto writes = hostWrites();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].bytes, "?\r");
    EXPECT_EQ(writes[0].atMs, 500);
    EXPECT_EQ(writes[1].bytes, "DE\r");
    EXPECT_EQ(writes[1].atMs, readyAt + 500);

    // ModemHolds(before) is what the modem's image gives when read over the parameters held before
    // the read, so the whole struct must match, not only the fields checked next.
    EXPECT_EQ(ctx.state.mainParameters, expected);
    EXPECT_EQ(ctx.state.mainParameters.serialNumber, 305419896);
    EXPECT_EQ(ctx.state.mainParameters.comment, "Bench modem");
    // The data file name becomes upload.dat in the home folder, but the next check shows that no
    // file of that name is written.
    EXPECT_EQ(ctx.state.dataFileName, home.file("upload.dat"));
    EXPECT_FALSE(home.exists("upload.dat"));
    EXPECT_EQ(mainFrame.displayFilenamesCalls, 1);
    EXPECT_EQ(mainFrame.versionLabel, "K45MR V6.02");
    EXPECT_EQ(mainFrame.longId, 305419896);
    EXPECT_EQ(editor.updates, 1);
    EXPECT_TRUE(dialogs.boxes.empty());  // the tool bar's read shows no "Complete" box
    EXPECT_EQ(client.parms, std::vector<bool>{true});
    // The default layout takes 40 records, and the modem sent 40 lines containing "R1". The step
    // count matches the number of lines sent, with none missed or counted twice.
    EXPECT_EQ(dlg.stepCount(), 40);
    EXPECT_EQ(view.percents.back(), 100);
    EXPECT_EQ(view.labels.front(), (std::pair<std::string, std::string>("Reading ", "Programmable Parameters...")));
    // The counter stays empty because a clean read needs no resend and no restart.
    EXPECT_EQ(mainFrame.counterText, "");
    EXPECT_EQ(LinesOf(modem.sentBytes, "R1").size(), 40u);
}

// Reads opened from the menu (second argument false) wait for OK and end with a "Complete" box
// whose text depends on the mode.
TEST_F(ReadDialogue, MenuReadsShowTheirCompletionBox) {
    struct Case { ParmsMode mode; const char* caption; const char* label; const char* box; };
    const Case cases[] = {
        {ParmsMode::ReadProgrammable, "Read Programmable Parameters", "Programmable Parameters...", "Reading Parameters Complete."},
        {ParmsMode::ReadAll, "Read All Parameters", "All Parameters...", "Reading All Parameters Complete."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // The fixture lives through both cases, so the labels and boxes are cleared and the number
        // of writes so far becomes the baseline.
        view.labels.clear();
        dialogs.boxes.clear();
        const std::size_t written = hostWrites().size();
        Open(c.mode, false);
        EXPECT_EQ(view.caption, c.caption);
        EXPECT_TRUE(view.okEnabled);
        // Five seconds pass without OK to show that nothing is sent until OK is pressed.
        sched.advance(5000);
        EXPECT_EQ(hostWrites().size(), written);  // nothing goes out before OK
        dialogs.expectBox(c.box);
        dlg.OK();
        // OK disables itself as soon as the read starts.
        EXPECT_FALSE(view.okEnabled);
        ASSERT_TRUE(RunToClose());
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].title, "Complete");
        EXPECT_EQ(dialogs.boxes[0].icon, MsgIcon::Information);
        EXPECT_EQ(view.labels.front().second, c.label);
        EXPECT_TRUE(dlg.parmsWereFound());
    }
}

// EEPROM version 2 with familyRNet loads a modem whose image starts with byte 2. The read treats
// that as the layout that takes 29 records, not 40, and still needs only one dump.
TEST_F(ReadDialogue, ALayoutTwoModemCompletesAfter29Records) {
    modemRecord.eepromVersion = 2;
    modemRecord.model = familyRNet;
    ASSERT_TRUE(modem.loadRecord(ctx.state, modemRecord, kModemStamp));
    ASSERT_EQ(modem.image[0], 2);
    Open(ParmsMode::ReadProgrammable, true);
    ASSERT_TRUE(RunToClose());
    EXPECT_EQ(dlg.stepTotal(), 29);
    EXPECT_EQ(dlg.stepCount(), 29);
    EXPECT_TRUE(dlg.parmsWereFound());
    EXPECT_EQ(ctx.state.mainParameters.eepromVersion, 2);
    EXPECT_EQ(ctx.state.mainParameters.model, familyRNet);
    EXPECT_EQ(ctx.state.mainParameters.comment, "Bench modem");
    EXPECT_EQ(hostWrites("DE").size(), 1u);
}

// The fault keeps the modem silent on every version request (count -1). With a 2000 ms time-out,
// "?" goes out at 500, 2500, 4500 and 6500. The read gives up at 8500, after three resends, and
// never sends "DE".
TEST_F(ReadDialogue, NoAnswerSendsTheVersionRequestFourTimesThenGivesUp) {
    modem.addFault({ModemFault::Silence, ModemStep::Version, 0, -1});
    dlg.RegisterForParms(&client);
    dialogs.expectBox(kNoVersionText);
    Open(ParmsMode::ReadProgrammable, true);
    ASSERT_TRUE(RunToClose());
    const auto q = hostWrites("?");
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0].atMs, 500);
    EXPECT_EQ(q[1].atMs, 2500);
    EXPECT_EQ(q[2].atMs, 4500);
    EXPECT_EQ(q[3].atMs, 6500);
    EXPECT_EQ(sched.nowMs(), 8500);
    EXPECT_EQ(mainFrame.counterText, "3");
    // The box passes no title of its own, so it shows the program title.
    EXPECT_EQ(dialogs.boxes[0].title, version::programTitle);  // no title of its own
    EXPECT_EQ(dialogs.boxes[0].icon, MsgIcon::None);
    EXPECT_EQ(client.parms, std::vector<bool>{false});
    EXPECT_TRUE(hostWrites("DE").empty());
}

TEST_F(ReadDialogue, VersionTextIsTheTextBeforeTheBlankInFrontOfTheKeyword) {
    struct Case { const char* line; std::optional<std::string> version; };
    const Case cases[] = {
        {"K45 V6.02 Copyright (c) 2026\r\n", "K45 V6.02"},
        {"Copyright (c) 2026\r\n", ""},
        {"X Copyright\r\n", "X"},
        {"XCopyright\r\n", ""},
        {"K45 V6.02 copyright (c) 2026\r\n", std::nullopt},
        {"a Copyright b Copyright\r\n", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(VersionOfLine(c.line), c.version);
    }
    // NoticeOfLine returns the line from the keyword on, without the CR LF ending.
    EXPECT_EQ(NoticeOfLine("K45 V6.02 Copyright (c) 2026\r\n"), "Copyright (c) 2026");
}

// The version line arrives without the keyword, so the dialogue keeps waiting. The 2000 ms
// time-out then counts as one resend, and the version is taken only once, from the second answer.
TEST_F(ReadDialogue, AVersionLineWithoutTheKeywordIsNotAnAnswer) {
    modem.addFault({ModemFault::NoKeyword, ModemStep::Version});
    Open(ParmsMode::ReadProgrammable, true);
    ASSERT_TRUE(RunToClose());
    const auto q = hostWrites("?");
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[1].atMs, 2500);  // the first answer was ignored: the time-out resent "?"
    EXPECT_TRUE(dlg.parmsWereFound());
    EXPECT_EQ(mainFrame.counterText, "1");
    EXPECT_EQ(mainFrame.versionCalls, 1);
}

// The modem is silent for one version request only. While the view is inactive, ten seconds pass
// with no resend and nothing counted. Once the view is active again, the pending time-out resends
// "?" and is counted as one.
TEST_F(ReadDialogue, ATimeOutBehindAnotherWindowWaitsAndIsNotCounted) {
    modem.addFault({ModemFault::Silence, ModemStep::Version, 0, 1});
    Open(ParmsMode::ReadProgrammable, true);
    sched.advance(600);
    ASSERT_EQ(hostWrites("?").size(), 1u);
    view.active = false;
    sched.advance(10000);
    EXPECT_EQ(hostWrites("?").size(), 1u);
    EXPECT_EQ(mainFrame.counterText, "");
    view.active = true;
    ASSERT_TRUE(RunToClose());
    EXPECT_EQ(hostWrites("?").size(), 2u);
    EXPECT_EQ(mainFrame.counterText, "1");
    EXPECT_TRUE(dlg.parmsWereFound());
}

// The start delay only runs out while the view is active. Three inactive seconds send nothing, and
// "?" goes out 500 ms after the view becomes active, at 3500.
TEST_F(ReadDialogue, TheDelayedStartWaitsForTheWindowToBeActive) {
    view.active = false;
    Open(ParmsMode::ReadProgrammable, true);
    sched.advance(3000);
    EXPECT_TRUE(hostWrites().empty());
    view.active = true;
    sched.advance(500);
    ASSERT_EQ(hostWrites("?").size(), 1u);
    EXPECT_EQ(hostWrites("?")[0].atMs, 3500);
}

// The modem sends its end record after only 30 records. The end record is not taken as the end of
// the dump, so the 2000 ms response time-out restarts the read from the version request.
TEST_F(ReadDialogue, AnEarlyEndRecordIsIgnoredAndTheReadStartsAgain) {
    modem.addFault({ModemFault::EarlyEnd, ModemStep::Dump, 30});
    Open(ParmsMode::ReadProgrammable, true);
    RunToState(ReadWriteState::AwaitData);
    // This is the moment the thirtieth record was counted, which the restart time is measured
    // against.
    sched.advanceUntil([&] { return dlg.stepCount() == 30; }, 10000);
    const std::int64_t lastRecord = sched.nowMs();
    ASSERT_TRUE(sched.advanceUntil([&] { return hostWrites("?").size() == 2; }, 5000));
    const std::int64_t restart = hostWrites("?")[1].atMs;
    // The end record did not stop the response timer: 2000 ms after the last record.
    EXPECT_GE(restart, lastRecord + 1900);
    EXPECT_LE(restart, lastRecord + 2000);
    ASSERT_TRUE(RunToClose());
    // The restart repeats the whole exchange: a second "DE", one restart counted, and a second
    // version line handed to the main frame.
    EXPECT_EQ(hostWrites("DE").size(), 2u);
    EXPECT_EQ(mainFrame.counterText, "1");
    EXPECT_TRUE(dlg.parmsWereFound());
    EXPECT_EQ(mainFrame.versionCalls, 2);  // the version line is taken again after the restart
}

// The dump stops after 10 records on every try. The read gives up after the first dump and three
// restarts, shows a critical "Error" box, counts 3, leaves the parameters as they were, and
// reports false to the client.
TEST_F(ReadDialogue, ATransferThatKeepsBreakingOffEndsAfterThreeRestarts) {
    // The modem answers the version request each time but never finishes the dump.
    modem.addFault({ModemFault::StopAfter, ModemStep::Dump, 10, -1});
    const ModemParameters before = ctx.state.mainParameters;
    dlg.RegisterForParms(&client);
    dialogs.expectBox(kNoReadText);
    Open(ParmsMode::ReadProgrammable, true);
    // The run is given 120 seconds because four partial dumps with their time-outs take longer
    // than RunToClose's default allows.
    ASSERT_TRUE(RunToClose(120000));
    EXPECT_EQ(hostWrites("DE").size(), 4u);  // the first dump and three restarts
    EXPECT_EQ(hostWrites("?").size(), 4u);
    EXPECT_EQ(dialogs.boxes[0].title, "Error");
    EXPECT_EQ(dialogs.boxes[0].icon, MsgIcon::Critical);
    EXPECT_EQ(mainFrame.counterText, "3");
    EXPECT_EQ(ctx.state.mainParameters, before);
    EXPECT_EQ(client.parms, std::vector<bool>{false});
}

TEST_F(ReadDialogue, ARestartedReadCarriesItsTimeOutIntoTheVersionStep) {
    // The dump breaks off once; after that the modem no longer answers the version request.
    // The restart itself is the first of the three resends, so "?" goes out only twice more.
    modem.addFault({ModemFault::StopAfter, ModemStep::Dump, 10});
    modem.addFault({ModemFault::Silence, ModemStep::Version, 0, -1, 1});
    dlg.RegisterForParms(&client);
    dialogs.expectBox(kNoVersionText);
    Open(ParmsMode::ReadProgrammable, true);
    RunToState(ReadWriteState::AwaitData);
    ASSERT_TRUE(sched.advanceUntil([&] { return hostWrites("?").size() == 2; }, 10000));
    // After the single restart, the resend count already stands at 1.
    EXPECT_EQ(dlg.resendCount(), 1);
    const std::int64_t restart = hostWrites("?")[1].atMs;
    ASSERT_TRUE(RunToClose());
    const auto q = hostWrites("?");
    ASSERT_EQ(q.size(), 4u);
    // The two remaining version requests follow the restart at 2000 ms spacing, and the read gives
    // up 2000 ms after the last one. That makes three counted, as in the silent-version case, but
    // with only one dump.
    EXPECT_EQ(q[2].atMs, restart + 2000);
    EXPECT_EQ(q[3].atMs, restart + 4000);
    EXPECT_EQ(sched.nowMs(), restart + 6000);
    EXPECT_EQ(hostWrites("DE").size(), 1u);
    EXPECT_EQ(mainFrame.counterText, "3");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, kNoVersionText);
    EXPECT_EQ(client.parms, std::vector<bool>{false});
}

// The duplicate still leaves 39 steps after 2500 ms, so a record seen twice counts once. The
// missing record leaves a hole in the image, so the read restarts and needs a second dump.
TEST_F(ReadDialogue, ARecordThatArrivesTwiceCountsOnce) {
    // 40 records arrive, but one of them twice and another not at all: the image has a hole,
    // so the read is not complete and starts again.
    modem.addFault({ModemFault::DuplicateRecord, ModemStep::Dump, 5});
    modem.addFault({ModemFault::MissingRecord, ModemStep::Dump, 7});
    const ModemParameters expected = ModemHolds(ctx.state.mainParameters);
    Open(ParmsMode::ReadProgrammable, true);
    RunToState(ReadWriteState::AwaitData);
    sched.advance(2500);
    EXPECT_EQ(dlg.stepCount(), 39);
    ASSERT_TRUE(RunToClose());
    EXPECT_EQ(hostWrites("DE").size(), 2u);
    EXPECT_EQ(ctx.state.mainParameters, expected);
}

// A duplicate of the very first record is not counted toward the total, so the dump runs to its 40
// records with one "DE" only.
TEST_F(ReadDialogue, ADuplicatedRecordDoesNotEndTheTransferEarly) {
    modem.addFault({ModemFault::DuplicateRecord, ModemStep::Dump, 0});
    const ModemParameters expected = ModemHolds(ctx.state.mainParameters);
    Open(ParmsMode::ReadProgrammable, true);
    ASSERT_TRUE(RunToClose());
    EXPECT_EQ(hostWrites("DE").size(), 1u);
    EXPECT_EQ(dlg.stepCount(), 40);
    EXPECT_EQ(ctx.state.mainParameters, expected);
}

// The first record to arrive is not the one at address 0. Each layout must still end up with the
// right total, 40 or 29, and need only one dump. The total is therefore set when address 0
// arrives, not by whichever record comes first.
TEST_F(ReadDialogue, TheRecordCountIsDecidedWhenTheRecordAtAddressZeroArrives) {
    struct Case { std::int16_t eeprom; std::int16_t model; int blocks; };
    const Case cases[] = {{6, familyPNet, 40}, {2, familyRNet, 29}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocks);
        modem.clearFaults();
        modem.addFault({ModemFault::FirstRecordNotAtZero, ModemStep::Dump});
        modemRecord.eepromVersion = c.eeprom;
        modemRecord.model = c.model;
        ASSERT_TRUE(modem.loadRecord(ctx.state, modemRecord, kModemStamp));
        const ModemParameters expected = ModemHolds(ctx.state.mainParameters);
        const std::size_t dumps = hostWrites("DE").size();
        Open(ParmsMode::ReadProgrammable, true);
        ASSERT_TRUE(RunToClose());
        EXPECT_EQ(hostWrites("DE").size(), dumps + 1);
        EXPECT_EQ(dlg.stepTotal(), c.blocks);
        EXPECT_EQ(ctx.state.mainParameters, expected);
    }
}

// The 29-record layout is loaded. Two records are then injected from the modem's side before its
// own reply arrives: one of fill bytes at 624 and one of different bytes at 632.
TEST_F(ReadDialogue, ARecordReachingPastTheImageIsIgnored) {
    modemRecord.eepromVersion = 2;
    modemRecord.model = familyRNet;
    ASSERT_TRUE(modem.loadRecord(ctx.state, modemRecord, kModemStamp));
    // The modem begins its answer with the two records: they come once "DE" has reached it, and
    // before the rest of the dump.
    modem.replyDelayMs = 100;
    Open(ParmsMode::ReadProgrammable, true);
    RunToState(ReadWriteState::AwaitData);
    sched.advance(60);
    const std::uint8_t fill[16] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA,
                                   0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    const std::uint8_t bad[16] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                                  0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    cable.inject(Direction::BtoA, DataRecord(624, fill, 16) + "\r\n");
    sched.advance(50);
    // This record covers 632 to 647. Bytes 632 to 639 still read 0xAA afterwards, so none of it
    // was written, not even the part that lay inside the image.
    cable.inject(Direction::BtoA, DataRecord(632, bad, 16) + "\r\n");
    ASSERT_TRUE(RunToClose());
    EXPECT_TRUE(dlg.parmsWereFound());
    for (int a = 624; a < 640; ++a) EXPECT_EQ(dlg.transferImage()[static_cast<std::size_t>(a)], 0xAA) << a;
}

// Setting the first two image bytes to 9 matches no layout. The read fails with a "Modem Type" box
// instead of "Complete", leaves the parameters and file name unchanged, reports false, and makes
// no main-frame updates.
TEST_F(ReadDialogue, AnImageOfNoKnownLayoutIsAFailedRead) {
    modem.image[0] = 9;
    modem.image[1] = 9;
    const ModemParameters before = ctx.state.mainParameters;
    const std::string fileBefore = ctx.state.dataFileName;
    dlg.RegisterForParms(&client);
    dialogs.expectBox("Modem Type is not correct!");
    Open(ParmsMode::ReadProgrammable, false);
    dlg.OK();
    ASSERT_TRUE(RunToClose());
    EXPECT_EQ(dialogs.boxes.size(), 1u);  // no "Complete" box
    EXPECT_EQ(ctx.state.mainParameters, before);
    EXPECT_EQ(ctx.state.dataFileName, fileBefore);
    EXPECT_FALSE(dlg.parmsWereFound());
    EXPECT_EQ(client.parms, std::vector<bool>{false});
    EXPECT_EQ(mainFrame.unitIdCalls, 0);
    EXPECT_EQ(mainFrame.displayFilenamesCalls, 0);
}

// Whether the modem sends its whole reply in one piece or split into pieces, the read needs one
// version request and gives the same parameters.
TEST_F(ReadDialogue, RepliesInOneChunkOrInPiecesReadTheSame) {
    const ModemChunking kinds[] = {ModemChunking::OneChunk, ModemChunking::Split};
    for (ModemChunking k : kinds) {
        SCOPED_TRACE(static_cast<int>(k));
        modem.chunking = k;
        // The parameters are reset so that each case's expected value starts from the defaults,
        // not from the previous case's result.
        ctx.state.mainParameters = ModemParameters{};
        const ModemParameters expected = ModemHolds(ctx.state.mainParameters);
        const std::size_t asked = hostWrites("?").size();
        Open(ParmsMode::ReadProgrammable, true);
        ASSERT_TRUE(RunToClose());
        EXPECT_TRUE(dlg.parmsWereFound());
        EXPECT_EQ(hostWrites("?").size(), asked + 1);
        EXPECT_EQ(ctx.state.mainParameters, expected);
    }
}

// Closing the window after at least 10 records unloads it at once. Five more seconds change no
// state, both registered callbacks get false, and nothing goes out beyond the "?" and "DE" already
// sent.
TEST_F(ReadDialogue, CancelDuringTheTransferChangesNothing) {
    const ModemParameters before = ctx.state.mainParameters;
    const std::string fileBefore = ctx.state.dataFileName;
    dlg.RegisterForParms(&client);
    dlg.RegisterForProgComplete(&client);
    Open(ParmsMode::ReadProgrammable, true);
    RunToState(ReadWriteState::AwaitData);
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.stepCount() >= 10; }, 5000));
    view.CloseWindow();  // Cancel
    EXPECT_FALSE(dlg.loaded());
    sched.advance(5000);
    EXPECT_EQ(ctx.state.mainParameters, before);
    EXPECT_EQ(ctx.state.dataFileName, fileBefore);
    EXPECT_EQ(client.parms, std::vector<bool>{false});
    EXPECT_EQ(client.completes, std::vector<bool>{false});
    EXPECT_EQ(hostWrites().size(), 2u);
}

// A second OK during the transfer is ignored: one "?" and one "DE" in all.
TEST_F(ReadDialogue, OkDoesNotRestartARunningRead) {
    Open(ParmsMode::ReadProgrammable, false);
    dialogs.expectBox("Reading Parameters Complete.");
    dlg.OK();
    RunToState(ReadWriteState::AwaitData);
    EXPECT_FALSE(view.okEnabled);
    dlg.OK();
    ASSERT_TRUE(RunToClose());
    EXPECT_EQ(hostWrites("?").size(), 1u);
    EXPECT_EQ(hostWrites("DE").size(), 1u);
}

// An invalid mode shows a critical box titled "Parameters Read/Write" and unloads the window
// before any timer runs, so nothing is ever sent.
TEST_F(ReadDialogue, AnInvalidModeClosesTheWindowAtOnce) {
    dialogs.expectBox("Invalid Read/Write Mode!!!");
    Open(ParmsMode::Invalid, true);
    EXPECT_FALSE(dlg.loaded());
    EXPECT_EQ(dialogs.boxes[0].title, "Parameters Read/Write");
    EXPECT_EQ(dialogs.boxes[0].icon, MsgIcon::Critical);
    sched.advance(3000);
    EXPECT_TRUE(hostWrites().empty());
}

// ProgressPercent rounds exact halves to the even neighbour: 2.5 gives 2, 7.5 gives 8, 12.5 gives
// 12.
TEST_F(ReadDialogue, ProgressRoundsHalvesToEven) {
    EXPECT_EQ(ProgressPercent(1, 40), 2);  // 2.5
    EXPECT_EQ(ProgressPercent(3, 40), 8);  // 7.5
    EXPECT_EQ(ProgressPercent(1, 8), 12);  // 12.5
    EXPECT_EQ(ProgressPercent(23, 40), 57);  // 23 / 40 x 100 is 57.49999... in binary
    EXPECT_EQ(ProgressPercent(29, 29), 100);
    // A count past the total is capped at 100, and a zero total gives 0 instead of dividing by
    // zero.
    EXPECT_EQ(ProgressPercent(41, 40), 100);
    EXPECT_EQ(ProgressPercent(1, 0), 0);
}

}  // namespace
}  // namespace k45::test

namespace k45::test {
namespace {

// Each fault of the modem once: the read gets over it by a resend or a restart, and the
// status bar counts what it took.
TEST_F(ReadDialogue, EachFaultOnceIsOvercomeByAResendOrARestart) {
    // Each case lists the number of "?" and "DE" lines the read should send, and the counter text
    // it should leave.
    struct Case {
        const char* name;
        ModemFault fault;
        std::size_t versionRequests;
        std::size_t dumps;
        const char* counter;
    };
    // A single fault in the version step costs one extra "?" but still only one dump. A fault in
    // the dump step costs a full restart: a second "?" and a second "DE". Either way, the counter
    // reads 1.
    const Case cases[] = {
        {"silent version", {ModemFault::Silence, ModemStep::Version}, 2, 1, "1"},
        {"refused version", {ModemFault::Refuse, ModemStep::Version}, 2, 1, "1"},
        {"no ready record", {ModemFault::NoAck, ModemStep::Version}, 2, 1, "1"},
        {"silent dump", {ModemFault::Silence, ModemStep::Dump}, 2, 2, "1"},
        {"refused dump", {ModemFault::Refuse, ModemStep::Dump}, 2, 2, "1"},
        {"dump stops", {ModemFault::StopAfter, ModemStep::Dump, 25}, 2, 2, "1"},
        {"no final acknowledgement", {ModemFault::NoAck, ModemStep::Dump}, 2, 2, "1"},
        {"missing record", {ModemFault::MissingRecord, ModemStep::Dump, 39}, 2, 2, "1"},
        {"record past the image", {ModemFault::BadAddress, ModemStep::Dump, 0}, 2, 2, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modem.clearFaults();
        modem.addFault(c.fault);
        mainFrame.counterText.clear();
        // The counter and parameters are reset so each case is judged from defaults, while the
        // write counts are taken as offsets from what earlier cases sent.
        ctx.state.mainParameters = ModemParameters{};
        const std::size_t q0 = hostWrites("?").size(), d0 = hostWrites("DE").size();
        Open(ParmsMode::ReadProgrammable, true);
        ASSERT_TRUE(RunToClose());
        EXPECT_TRUE(dlg.parmsWereFound());
        EXPECT_EQ(hostWrites("?").size() - q0, c.versionRequests);
        EXPECT_EQ(hostWrites("DE").size() - d0, c.dumps);
        EXPECT_EQ(mainFrame.counterText, c.counter);
        EXPECT_EQ(ctx.state.mainParameters, ModemHolds(ModemParameters{}));
    }
}

}  // namespace
}  // namespace k45::test
