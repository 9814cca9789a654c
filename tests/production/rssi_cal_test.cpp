// The RSSI table calibration and the RSSI temperature compensation end to end in virtual
// time: the receive tune record, the "AT" polls, averaged points, the questions at the end and
// the tables written with the modem's parameters.
#include <gtest/gtest.h>

#include "base/converters.h"
#include "production/cal_views.h"
#include "production/panel_rig.h"
#include "production/rssi_cal.h"
#include "programming/radio_off.h"
#include "radio/cal_tables.h"

namespace k45::test {
namespace {

// Builds a diagnostic block with byte 2 set to 1, byte 6 the temperature and byte 7 the RSSI,
// every other byte zero; the default temperature 100 lets callers vary only the RSSI.
SimulatedModem::DiagBlock Reading(std::uint8_t rssi, std::uint8_t temperature = 100) {
    SimulatedModem::DiagBlock b{};
    b[2] = 1;
    b[6] = temperature;
    b[7] = rssi;
    return b;
}

// One fixture body serves both RssiCal and TempComp, because the two dialogues share Load,
// Activate, OK, sampleCount, levelIndex and the same view.
template <class Dialogue>
class RssiRig : public PanelRig {
protected:
    RssiRig() {
        // Routing the host's close to Unload makes a close the dialogue asks for end it the same
        // way the close box would, so loaded() turns false after the last question.
        host.onClose = [this] { dlg.Unload(); };
        // Polls answered before any TakePoint read 50, which is what the background test expects
        // to see shown.
        modem.diagBlock = Reading(50);
    }
    void Open() {
        dlg.Load();
        dlg.Activate();
        // Parameters taken and a first "T1" sent mark the point where OK and Clear start to act;
        // the wait runs in virtual time up to 20000 ms.
        ASSERT_TRUE(sched.advanceUntil([&] { return dlg.parametersTaken() && !Sent("T1").empty(); }, 20000));
    }
    // OK with the modem reading `rssi`, until the four readings are in.
    void TakePoint(std::uint8_t rssi) {
        // The reading is set before OK so that all four replies averaged into the point carry the
        // new value.
        modem.diagBlock = Reading(rssi);
        // The result is not asserted: OK is pressed after at most 2000 ms whether or not a poll
        // was still awaiting its reply.
        sched.advanceUntil([&] { return dlg.dialogState() == CalibrationState::Idle; }, 2000);
        dlg.OK();
        // OK resets the count to 0; it counts up to 4 as replies arrive.
        ASSERT_EQ(dlg.sampleCount(), 0);
        // The dialogue unloading also ends the wait, because the last point's replies lead
        // straight to the questions and the close.
        ASSERT_TRUE(sched.advanceUntil([&] { return dlg.sampleCount() == 4 || !dlg.loaded(); }, 10000));
    }
    ModemParameters Written() {
        // The write is finished once rdwr unloads; up to 60000 ms of virtual time is allowed.
        EXPECT_TRUE(sched.advanceUntil([&] { return !rdwr.loaded(); }, 60000));
        // Decoding on top of the modem's original record keeps any field the write did not carry
        // at its old value.
        ModemParameters w = modemRecord;
        EXPECT_TRUE(modem.decodeInto(ctx.state, w));
        return w;
    }
    RecordingRssiView view;
    // Declared after view so the view exists when the dialogue is constructed with a reference to
    // it.
    Dialogue dlg{Links(), view};
};

using RssiCal = RssiRig<RssiCalDialogue>;
using TempComp = RssiRig<TempCompDialogue>;

TEST_F(RssiCal, SixLevelsBuildTheRssiTableAndWriteItWithTheTemperatureTable) {
    // A table id and one cell are seeded so the test can check that the temperature table is
    // written through unchanged.
    ctx.state.testParameters.rssiTempComp.tableId = 8123;
    ctx.state.testParameters.rssiTempComp.compressedTable[3][4] = 77;
    // The offset is added to the receive frequency of the chosen spec, as the next expectation
    // checks.
    dlg.setSettings({.rxFreqOffset = 150000});
    Open();
    // The spec index is radioType + 3 * radioRange + 30; for example type 1 and range 2 give index
    // 37.
    const RadioSpec& mid = ctx.state.testParameters.radioSpecs[static_cast<std::size_t>(
        modemRecord.radioType + 3 * modemRecord.radioRange + 30)];
    EXPECT_EQ(dlg.tuneRecord().rxFrequency, mid.rxFrequency + 150000);
    EXPECT_EQ(dlg.tuneRecord().synthFrequency, dlg.tuneRecord().rxFrequency);
    // The tune record sent by this window is a receive record, so txSelected stays clear.
    EXPECT_FALSE(IsSet(dlg.tuneRecord().txSelected));
    EXPECT_EQ(view.prog, "Set Signal Generator to");
    EXPECT_EQ(view.freq, FormatMHzUnit(mid.rxFrequency + 150000, ctx.state.locale));
    EXPECT_EQ(view.level, FormatRssiDbm(ctx.state.testParameters.rssiPoints.levelCode[0]));

    const std::uint8_t readings[] = {87, 105, 100, 141, 176, 197};
    // Only five points are taken here, leaving the sixth, whose replies trigger the questions, for
    // after they are expected.
    for (int i = 0; i < 5; ++i) TakePoint(readings[i]);
    EXPECT_EQ(dlg.levelIndex(), 5);
    dialogs.expectBox("Do you want to Save RSSI Table?", MsgAnswer::Yes);
    dialogs.expectBox("Do you want to Save RSSI Temperature Compensation Table?", MsgAnswer::Yes);
    TakePoint(readings[5]);
    EXPECT_FALSE(dlg.loaded());
    const RssiCalPoints& points = ctx.state.testParameters.rssiPoints;
    // A reading is stored at least one above the level before it: 100 after 105 becomes 106, while
    // 87, 141, 176 and 197 stay as read.
    EXPECT_EQ(points.adReading, (std::array<std::int16_t, 6>{87, 105, 106, 141, 176, 197}));
    const ModemParameters w = Written();
    CalTables expected{};
    // The expected table comes from the same BuildRssiTable over the stored points, so this checks
    // what is written, not the table arithmetic.
    BuildRssiTable(ctx.state, ctx.state, ctx.state, expected, points, false);
    EXPECT_TRUE(IsSet(w.calTables.rssiTablePresent));
    EXPECT_EQ(w.calTables.rssiTable, expected.rssiTable);
    EXPECT_EQ(w.rssiCalAdj, 0);
    EXPECT_TRUE(IsSet(w.calTables.rssiTempTablePresent));
    EXPECT_EQ(w.calTables.rssiTempTableId, 8123);
    EXPECT_EQ(w.calTables.rssiTempTable[3][4], 77);
}

TEST_F(RssiCal, NoToBothQuestionsWritesNothingAndChangesNothing) {
    Open();
    const ProductionTestRecord testBefore = ctx.state.testParameters;
    const ModemParameters currentBefore = ctx.state.currentParameters;
    // Readings 60, 70, 80, 90 and 100 fill the first five levels.
    for (int i = 0; i < 5; ++i) TakePoint(static_cast<std::uint8_t>(60 + i * 10));
    dialogs.expectBox("Do you want to Save RSSI Table?", MsgAnswer::No);
    dialogs.expectBox("Do you want to Save RSSI Temperature Compensation Table?", MsgAnswer::No);
    TakePoint(200);
    EXPECT_FALSE(dlg.loaded());
    // Answering No to both questions leaves the modem unwritten and both records equal to the
    // snapshots.
    EXPECT_EQ(host.writes, 0);
    EXPECT_EQ(ctx.state.testParameters, testBefore);
    EXPECT_EQ(ctx.state.currentParameters, currentBefore);
}

TEST_F(RssiCal, OkTakesTheNextFourRepliesAndIsDisabledMeanwhile) {
    Open();
    sched.advance(3000);
    const std::size_t before = Sent("AT").size();
    // With a poll every 750 ms, 3000 ms gives at least three even if the first poll starts late.
    EXPECT_GE(before, 3u);  // the poll runs every 750 ms
    dlg.OK();
    EXPECT_FALSE(view.okEnabled);
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.sampleCount() == 4; }, 10000));
    // Exactly four more polls: the point is averaged from the next four replies and no extra poll
    // is sent for it.
    EXPECT_EQ(Sent("AT").size(), before + 4);
    EXPECT_TRUE(view.okEnabled);
    EXPECT_EQ(dlg.levelIndex(), 1);
}

TEST_F(RssiCal, AnUnansweredTuneRecordIsRepeatedEvery4000MsAndNothingPollsMeanwhile) {
    modem.addFault({ModemFault::Silence, ModemStep::Tune, 0, -1});
    dlg.Load();
    dlg.Activate();
    ASSERT_TRUE(sched.advanceUntil([&] { return !Sent("T1").empty(); }, 20000));
    // 8100 ms after the first record leaves room for repeats at 4000 and 8000 ms, three records in
    // all.
    sched.advance(8100);
    const auto times = SentTimes("T1");
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times[1] - times[0], 4000);
    EXPECT_EQ(times[2] - times[1], 4000);
    EXPECT_TRUE(Sent("AT").empty());
}

TEST_F(RssiCal, InTheBackgroundNothingIsSentButAReplyIsStillTaken) {
    Open();
    // The window is switched to the background while a poll is still waiting for its reply.
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == CalibrationState::AwaitingSample; }, 3000));
    host.active = false;
    // Clearing the shown value proves that the reply arriving after the switch is still shown.
    view.rssi.clear();
    const std::size_t polls = Sent("AT").size();
    sched.advance(3000);
    EXPECT_EQ(Sent("AT").size(), polls);
    EXPECT_EQ(view.rssi, "50");  // the reply to the poll sent before
    modem.diagBlock = Reading(99);
    host.active = true;
    // 1600 ms covers more than two 750 ms poll periods once the window is active again.
    sched.advance(1600);
    EXPECT_GT(Sent("AT").size(), polls);
    EXPECT_EQ(view.rssi, "99");
}

TEST_F(RssiCal, ClearAsksAndWritesTheTableErased) {
    modemRecord.calTables.rssiTablePresent = kTrue;
    modemRecord.calTables.rssiTable.fill(100);
    // The modem holds a filled table, so the clear has something to erase.
    modem.loadRecord(ctx.state, modemRecord, kModemStamp);
    Open();
    dialogs.expectBox("Do you want to Clear (use default) RSSI Curve Settings?", MsgAnswer::Yes);
    dlg.Clear();
    EXPECT_FALSE(dlg.loaded());
    const ModemParameters w = Written();
    EXPECT_FALSE(IsSet(w.calTables.rssiTablePresent));
    // An erased table is written with its entries zeroed as well as its present flag cleared.
    EXPECT_EQ(w.calTables.rssiTable[10], 0);
}

TEST_F(RssiCal, BeforeTheParametersArriveOkAndClearDoNothing) {
    dlg.Load();
    dlg.Activate();
    dlg.OK();
    dlg.Clear();
    // sampleCount stays 4 because OK, which would reset it to 0, did nothing.
    EXPECT_EQ(dlg.sampleCount(), 4);
    EXPECT_EQ(host.writes, 0);
}

// Another window on the port gave its keyed radio up: the poll does not go before the radio's
// unkey (this window's receive record), and the operator hears once the modem acknowledged it.
TEST_F(RssiCal, AnUnkeyOwedOnThePortGoesInsteadOfThePoll) {
    Open();
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == CalibrationState::Idle; }, 3000));
    RadioKeying& radio = port->modemLine().radio();
    // These four flags set together describe a radio keyed by another window whose unkey is still
    // owed.
    radio.mayTransmit = radio.lastKeyed = radio.unkeyOwed = radio.toldMayTransmit = true;
    const std::size_t lines = modem.received.size();
    dialogs.expectBox(kTxOffLaterText);
    ASSERT_TRUE(sched.advanceUntil([&] { return !dialogs.boxes.empty(); }, 3000));
    ASSERT_GT(modem.received.size(), lines);
    // The first line sent after the flags were set is this window's receive record, not an "AT"
    // poll.
    EXPECT_EQ(modem.received[lines].text, TuneLine(dlg.tuneRecord()));
    EXPECT_FALSE(IsSet(dlg.tuneRecord().txSelected));
    EXPECT_FALSE(radio.mayTransmit);
    // The modem's acknowledgement clears both the transmit permission and the owed unkey.
    EXPECT_FALSE(radio.unkeyOwed);
    // The poll goes on.
    const std::size_t polls = Sent("AT").size();
    sched.advance(1600);
    EXPECT_GT(Sent("AT").size(), polls);
}

// ---- temperature compensation

TEST_F(TempComp, PointsAreVisitedLevelFirstAndTheChamberPromptChangesWithTheTemperature) {
    const RssiTempComp& plan = ctx.state.testParameters.rssiTempComp;
    Open();
    EXPECT_EQ(view.level, "Set Temperature Chamber to " + std::to_string(plan.temperature[0]) + " C.");
    // Five skips walk levels 0 to 4 at the first temperature, landing on level 5.
    for (int i = 0; i < 5; ++i) dlg.Skip();
    EXPECT_EQ(dlg.levelIndex(), 5);
    EXPECT_EQ(dlg.tempIndex(), 0);
    EXPECT_EQ(view.freq, FormatMHzUnit(dlg.tuneRecord().rxFrequency, ctx.state.locale) + " " +
                             FormatRssiDbm(plan.levelCode[5]));
    // A sixth skip wraps to level 0 at the next temperature: all six levels are visited before the
    // temperature changes.
    dlg.Skip();
    EXPECT_EQ(dlg.levelIndex(), 0);
    EXPECT_EQ(dlg.tempIndex(), 1);
    EXPECT_EQ(view.level, "Set Temperature Chamber to " + std::to_string(plan.temperature[1]) + " C.");
}

TEST_F(TempComp, ReadingsRiseWithinATemperatureOnly) {
    // adReading is indexed by level, then temperature.
    ctx.state.testParameters.rssiTempComp.adReading[2][2] = 150;
    ctx.state.testParameters.rssiTempComp.adReading[5][2] = 200;
    Open();
    // 6 * 2 + 3 = 15 skips pass two whole temperatures of six levels and three more levels.
    for (int i = 0; i < 6 * 2 + 3; ++i) dlg.Skip();  // to level 3 at temperature 2
    ASSERT_EQ(dlg.levelIndex(), 3);
    TakePoint(140);
    // 140 read after the seeded 150 at level 2 is stored as 151.
    EXPECT_EQ(dlg.rssiTempComp().adReading[3][2], 151);
    dlg.Skip();
    dlg.Skip();  // to level 0 at temperature 3
    TakePoint(20);
    // Level 0 at a new temperature keeps 20 as read; the higher readings of temperature 2 do not
    // raise it.
    EXPECT_EQ(dlg.rssiTempComp().adReading[0][3], 20);
    // After a point, the view shows the stored reading of the next point.
    EXPECT_EQ(view.saved, std::to_string(dlg.rssiTempComp().adReading[1][3]));
}

TEST_F(TempComp, SkipToEndBuildsFromTheTestRecordsReadingsWithTodaysIdAndProgramsTheTable) {
    ctx.state.testParameters.rssiTempComp.tableId = 1;
    Open();
    ProductionTestRecord expected = ctx.state.testParameters;
    // The expected record is built with today's stamp as its table id, replacing the seeded 1.
    expected.rssiTempComp.tableId = CalDateStampToday(ctx.state);
    CalTables tables = dlg.panelParameters().calTables;
    // Points are prepared and the table built with the same functions, on the panel's tables, to
    // give the expected compressed table.
    PrepareTempCompPoints(ctx.state, ctx.state, ctx.state, tables, expected, false);
    BuildTempCompTable(ctx.state, ctx.state, tables, expected, false);
    dialogs.expectBox("with the Current Data Points taken", MsgAnswer::Yes);
    dialogs.expectBox("Do you want to Program the RSSI Temperature Compensation Table?", MsgAnswer::Yes);
    dlg.SkipToEnd();
    EXPECT_FALSE(dlg.loaded());
    EXPECT_EQ(ctx.state.testParameters.rssiTempComp, expected.rssiTempComp);
    const ModemParameters w = Written();
    EXPECT_TRUE(IsSet(w.calTables.rssiTempTablePresent));
    EXPECT_EQ(w.calTables.rssiTempTableId, expected.rssiTempComp.tableId);
    EXPECT_EQ(w.calTables.rssiTempTable, expected.rssiTempComp.compressedTable);
}

TEST_F(TempComp, NoToBothBuildsAndYesToProgramSendsTheTestRecordsTableUnchanged) {
    ctx.state.testParameters.rssiTempComp.tableId = 7777;
    ctx.state.testParameters.rssiTempComp.compressedTable[0][0] = 12;
    const RssiTempComp before = ctx.state.testParameters.rssiTempComp;
    Open();
    dialogs.expectBox("with the Current Data Points taken", MsgAnswer::No);
    dialogs.expectBox("with the Current Test File?", MsgAnswer::No);
    dialogs.expectBox("Do you want to Program", MsgAnswer::Yes);
    dlg.SkipToEnd();
    // Answering No to both build questions leaves the test record's table and id as they were, and
    // that table is what gets programmed.
    EXPECT_EQ(ctx.state.testParameters.rssiTempComp, before);
    const ModemParameters w = Written();
    EXPECT_EQ(w.calTables.rssiTempTableId, 7777);
    EXPECT_EQ(w.calTables.rssiTempTable, before.compressedTable);
}

TEST_F(TempComp, SkipAtTheLastPointLeadsToTheQuestions) {
    Open();
    // 35 skips reach point 35, still loaded; the skip after it leads to the three questions.
    for (int i = 0; i < 35; ++i) dlg.Skip();
    EXPECT_TRUE(dlg.loaded());
    dialogs.expectBox("with the Current Data Points taken", MsgAnswer::No);
    dialogs.expectBox("with the Current Test File?", MsgAnswer::No);
    dialogs.expectBox("Do you want to Program", MsgAnswer::No);
    dlg.Skip();
    EXPECT_FALSE(dlg.loaded());
    EXPECT_EQ(host.writes, 0);
}

TEST_F(TempComp, CancelAsksOnlyOnceAPointWasPassedAndSkipDropsReadingsInProgress) {
    Open();
    dlg.OK();
    // Skipping while readings are in progress drops them and enables OK again.
    dlg.Skip();
    EXPECT_EQ(dlg.sampleCount(), 4);  // the readings of the passed point are not taken
    EXPECT_TRUE(view.okEnabled);
    dialogs.expectBox("Do you want to Cancel and lose the Data Points taken?", MsgAnswer::No);
    dlg.CancelButton();
    // Cancel asks because a point was passed; No keeps the dialogue open.
    EXPECT_TRUE(dlg.loaded());
}

// Readings that would come from the radio the port leads to next are not averaged in.
TEST_F(TempComp, ASwapEndsTheTestAndDropsTheReadingsInProgress) {
    Open();
    dlg.OK();
    // One sample is in when the swap starts, so there is a reading in progress to drop.
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.sampleCount() == 1; }, 3000));
    dlg.PortsSwapping();
    EXPECT_EQ(dlg.sampleCount(), 4);
    EXPECT_TRUE(view.okEnabled);
    EXPECT_EQ(dlg.levelIndex(), 0);
    sched.advance(100);
    EXPECT_EQ(LastRadioCommand(), "T0");
    dlg.OK();  // nothing acts before this port's parameters are read
    EXPECT_TRUE(view.okEnabled);
}

TEST_F(TempComp, CancelAtTheFirstPointClosesWithoutAQuestion) {
    Open();
    dlg.OK();
    // Cancel with no point passed closes without any question being expected.
    dlg.CancelButton();
    EXPECT_FALSE(dlg.loaded());
}

// A radio another window keyed may still be transmitting when the port is lost: the RSSI
// windows' close box, Cancel and Swap Comm Ports cannot send it its unkey, and say so.
enum class Way { CloseBox, Cancel, Swap };
struct LeaveCase {
    const char* name;
    // Selects TempCompDialogue when true and RssiCalDialogue otherwise.
    bool tempComp;
    Way way;
    friend void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }
};

class RssiLeaving : public PanelRig, public ::testing::WithParamInterface<LeaveCase> {
protected:
    RssiLeaving() {
        host.onClose = [this] { Dialogue().Unload(); };
    }
    RssiSampleDialogue& Dialogue() {
        // Both dialogues are cast to their common base so the test can drive either through one
        // reference.
        return GetParam().tempComp ? static_cast<RssiSampleDialogue&>(comp) : static_cast<RssiSampleDialogue&>(cal);
    }
    RecordingRssiView view;
    RssiCalDialogue cal{Links(), view};
    // Both dialogues are constructed, but only the one the parameter selects is loaded.
    TempCompDialogue comp{Links(), view};
};

TEST_P(RssiLeaving, WithThePortLostAKeyedRadioIsToldOf) {
    const LeaveCase& c = GetParam();
    RssiSampleDialogue& dlg = Dialogue();
    dlg.Load();
    dlg.Activate();
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.parametersTaken() && dlg.dialogState() == CalibrationState::Idle; },
                                   20000));
    // The production panel, still open, keyed the radio again.
    port->modemLine().radio().mayTransmit = true;
    dialogs.expectBox("Lost Com Port 1");
    // The window tells at once what the loss means for the radio.
    dialogs.expectBox(PortClosedText(1, true));
    // Unplugging side a of the cable makes the window lose port 1.
    cable.a().unplug();
    sched.advance(100);
    const std::size_t before = dialogs.boxes.size();
    const std::size_t written = hostWrites().size();
    dialogs.expectBox(PortClosedAtCloseText(1, true));
    switch (c.way) {
    case Way::CloseBox: dlg.Unload(); break;
    case Way::Cancel:
        // The temperature compensation's cancel is CancelButton, the RSSI calibration's is Cancel.
        if (c.tempComp) comp.CancelButton();
        else cal.Cancel();
        break;
    case Way::Swap: dlg.PortsSwapping(); break;
    }
    // Each way of leaving shows exactly one box, the port-closed-at-close text.
    ASSERT_EQ(dialogs.boxes.size(), before + 1);
    EXPECT_EQ(dialogs.boxes.back().text, PortClosedAtCloseText(1, true));
    // Only the swap leaves the dialogue loaded.
    EXPECT_EQ(dlg.loaded(), c.way == Way::Swap);
    // The device keeps the unkey owed for the next window on it.
    EXPECT_TRUE(port->modemLine().radio().unkeyOwed);
    // Nothing reaches the host line after the loss, so the unkey stays owed.
    EXPECT_EQ(hostWrites().size(), written);
    dlg.Unload();
    // Unloading the swap case afterwards shows no second box.
    EXPECT_EQ(dialogs.boxes.size(), before + 1);
}

// The six cases cover each dialogue with each way of leaving.
const LeaveCase kLeaveCases[] = {
    {"RSSI cal, close box", false, Way::CloseBox}, {"RSSI cal, Cancel", false, Way::Cancel},
    {"RSSI cal, swap", false, Way::Swap},          {"temp comp, close box", true, Way::CloseBox},
    {"temp comp, Cancel", true, Way::Cancel},      {"temp comp, swap", true, Way::Swap},
};
// Tests are named by index because googletest parameter names may hold only letters, digits and
// underscores, and the case names have spaces and commas.
INSTANTIATE_TEST_SUITE_P(Ways, RssiLeaving, ::testing::ValuesIn(kLeaveCases),
                         [](const ::testing::TestParamInfo<LeaveCase>& i) { return std::to_string(i.index); });

}  // namespace
}  // namespace k45::test
