// The Tune Radio procedure: what Start, OK, Next Test, Prev Test and the adjust keys do on each
// step (by the step's row), the moves between the tests of the plan, the parameter hand-over,
// what a measurement does with its reading, and the result save. What goes to the radio for
// it, and its answers, are the modem dialogue's (tune_dialogue.cpp).
#include <algorithm>
#include <filesystem>
#include <span>

#include "params/data_file.h"
#include "params/modem_defaults.h"
#include "params/test_file.h"
#include "params/tune_record.h"
#include "platform/dialogs.h"
#include "radio/tune_math.h"
#include "tuning/tune_dialogue.h"

namespace k45 {
namespace {

// Runs the Tune Radio procedure on the TuneDialogue state in w_, which holds the current step,
// test, point and calibration index and the tune record whose adjust values go out with each
// point. Start either reads the radio's parameters or, after a Yes in production mode, writes
// defaults first. ProgrammingComplete and UpdateParms then move dialogState_ from WritingDefaults
// through AwaitingParameters to ParametersReady and fill w_ from the shared records. OK, Next and
// Prev look up the current step's row and act on it, moving through the plan by SelectTest and
// redrawing with ShowTuneStep. Readings are stored as rising tables, Finish follows the last one,
// and SaveResults runs the store function of each test marked done before writing the parameters
// back.
bool ValidPoint(int p) { return p >= 0 && p <= 2; }

// Stores the reading of point `index`, raised above the previous point's so the table built
// from the readings rises, and moves the index on; false for an index outside the table.
bool StoreRisingReading(std::span<std::int16_t> readings, std::int16_t& index, std::int16_t value) {
    // The index is copied to int so that a negative value fails the bounds check below instead of
    // wrapping as a size_t.
    const int i = index;
    if (i < 0 || i >= static_cast<int>(readings.size())) return false;
    // Point 0 has no previous reading, so MonotonicReading gets nullopt and its own value stands.
    const std::optional<std::int16_t> previous =
        i > 0 ? std::optional<std::int16_t>(readings[static_cast<std::size_t>(i - 1)]) : std::nullopt;
    readings[static_cast<std::size_t>(i)] = MonotonicReading(value, previous);
    // The index moves past the last slot after the final point; callers compare it with the table
    // size to know the table is full.
    index = static_cast<std::int16_t>(i + 1);
    return true;
}

}  // namespace

void TuneDialogue::ShowTuneStep() {
    // If the render returns a description it replaces description_, and a later render that
    // returns none keeps the one already held.
    const TuneScreen screen = RenderTuneStep(links_.modes, links_.files.locale, w_, settings_.levels, description_);
    if (screen.description) description_ = *screen.description;
    view_.ShowScreen(screen);
}

// ---- Start and the parameters

void TuneDialogue::Start() {
    // Clears every done mark, so SaveResults stores only tests finished since this Start.
    w_.testDone.fill(false);
    view_.FocusOk();
    // A count of 4 makes RecordRssiRead ignore readings until TakeRssiReads sets it back to 0.
    rssiReadCount_ = 4;
    if (!links_.modes.productionMode) {
        ReadCurrentParameters();
        return;
    }
    // The token is taken before the modal box; if load_ no longer holds it when the box returns,
    // the answer is dropped and nothing else is done.
    const LoadToken::Value token = load_.Take();
    const MsgAnswer a = Boxes().messageBox(kOverwriteDefaultsQuestion, "", MsgButtons::YesNo);
    if (!load_.Still(token)) return;
    if (a != MsgAnswer::Yes) {
        ReadCurrentParameters();
        return;
    }
    const TuneSelection sel = view_.Selection();
    SharedRecords& records = links_.records;
    ModemParameters& m = records.mainParameters;
    m.radioType = sel.radioType;
    m.radioRange = sel.radioRange;
    // m is records.mainParameters, so the defaults are written straight into the main record.
    SetDefaultModemParameters(records, links_.services, m);
    LoadProductionDefaults(sel);
    // LoadDataFile writes records.mainParameters, which is m, so the operator's selection is
    // applied again after the production files are loaded.
    m.radioType = sel.radioType;
    m.radioRange = sel.radioRange;
    m.channelBandwidth = sel.channelBandwidth;
    m.sa7026Synthesizer = ToFlag(sel.sa7026);
    m.highBand = ToFlag(sel.highRxBand);
    m.serialNumber = sel.longId;
    // Uses the DAC values of the test file that may have just been loaded.
    StoreDacValues(m, records.testParameters.defaultDacValues);
    records.currentParameters = m;
    // WritingDefaults makes ProgrammingComplete read the parameters back once the write succeeds.
    dialogState_ = TuneDialogState::WritingDefaults;
    exchange_.Hold();
    links_.windows().RestartParmsReadWrite(ParmsMode::WriteDefault, this);
}

void TuneDialogue::LoadProductionDefaults(const TuneSelection& sel) {
    // Passed to FindProductionDefault as its test for whether a candidate file is present.
    auto exists = [](const std::string& name) {
        // The error_code overload returns false for a missing or unreadable path instead of
        // throwing.
        std::error_code ec;
        return std::filesystem::is_regular_file(name, ec);
    };
    FilePlaces& files = links_.files;
    SharedRecords& records = links_.records;
    const std::string& folder = files.places.programFolder;
    const std::string testName = FindProductionDefault(true, files.testFileName, folder, sel.radioType, sel.radioRange,
                                                       sel.channelBandwidth, sel.highRxBand, exists);
    // A file name is remembered and displayed only when its load succeeds; after a failed load the
    // previous names stay.
    if (LoadTestFile(files, records.testParameters, testName)) {
        files.testFileName = testName;
        links_.windows().DisplayFilenames();
    }
    const std::string dataName = FindProductionDefault(false, files.dataFileName, folder, sel.radioType, sel.radioRange,
                                                       sel.channelBandwidth, sel.highRxBand, exists);
    if (LoadDataFile(files, records, records.mainParameters, dataName)) {
        files.dataFileName = dataName;
        links_.windows().DisplayFilenames();
    }
}

void TuneDialogue::ReadCurrentParameters() {
    // UpdateParms accepts parameters only in this state.
    dialogState_ = TuneDialogState::AwaitingParameters;
    exchange_.Hold();
    w_.currentStep = TuneStep::ReadingParameters;
    links_.windows().ReadCurrentParameters(*this);
}

void TuneDialogue::ProgrammingComplete(bool programCompleted) {
    // Only a successful defaults write leads on to a read; a failed write, or the end of a results
    // write, completes the exchange.
    if (programCompleted && dialogState_ == TuneDialogState::WritingDefaults) ReadCurrentParameters();
    else CompleteExchange();
}

void TuneDialogue::UpdateParms(bool parmsWereFound) {
    // Not-found parameters, or parameters arriving in any other state, end the exchange without
    // touching w_.
    if (!parmsWereFound || dialogState_ != TuneDialogState::AwaitingParameters) {
        CompleteExchange();
        return;
    }
    const SharedRecords& records = links_.records;
    w_.tuneParameters = records.currentParameters;
    BuildTuneRecord(records, w_.tuneRecord, w_.tuneParameters);
    const TuneLevels& lv = settings_.levels;
    // A bandwidth of 0 selects the wide deviation levels; any other value selects the narrow ones.
    if (w_.tuneParameters.channelBandwidth == 0) {
        w_.txDeviationTarget = lv.deviationWide;
        w_.txDeviationTolerance = lv.deviationWideTolerance;
        w_.rxGainSigGenDeviation = lv.rxGainSigGenWide;
    } else {
        w_.txDeviationTarget = lv.deviationNarrow;
        w_.txDeviationTolerance = lv.deviationNarrowTolerance;
        w_.rxGainSigGenDeviation = lv.rxGainSigGenNarrow;
    }
    // Production mode takes its calibration points and test frequencies from the loaded test file;
    // otherwise it uses testDefaults.
    const ProductionTestRecord& src = links_.modes.productionMode ? records.testParameters : records.testDefaults;
    w_.powerCalPoints = src.powerPoints;
    w_.rssiCalPoints = src.rssiPoints;
    // Each test works on three points, 0 to 2, which is the range ValidPoint accepts.
    for (int p = 0; p < 3; ++p) {
        // A radio type or range from the modem outside the table gives no test frequencies.
        const bool ok = RadioSpecIndexValid(w_.tuneRecord.radioType, w_.tuneRecord.radioRange, p);
        w_.testPoints[static_cast<std::size_t>(p)] = ok ? src.radioSpecs[static_cast<std::size_t>(RadioSpecIndex(
                                                              w_.tuneRecord.radioType, w_.tuneRecord.radioRange, p))]
                                                        : RadioSpec{};
    }
    view_.ShowSelection(SelectionFromParameters(w_.tuneParameters, view_.Selection()));
    dialogState_ = TuneDialogState::ParametersReady;
    // The selection and state are updated in any case, but Activate runs only while the dialogue
    // is active.
    if (Active()) Activate();
}

void TuneDialogue::UpdateDacValues() {
    // Tests flagged setByDacValues are marked done, so SaveResults stores their values without the
    // operator running them.
    TakeDacValues(w_.tuneRecord, links_.records.dacValues);
    for (const TunePlanEntry& e : kTunePlan)
        if (e.setByDacValues) w_.MarkDone(e.test);
}

// ---- moving through the plan

TuneTest TuneDialogue::SelectTest(TuneTest test) {
    const TunePlanEntry* e = PlanEntry(test);
    // No plan entry, including TuneTest::None, resets to the Start step with point 2 and returns
    // None.
    if (!e) {
        w_.currentStep = TuneStep::Start;
        w_.currentPoint = 2;
        return TuneTest::None;
    }
    w_.currentStep = e->firstStep;
    w_.currentPoint = e->startPoint;
    // Every test starts with no calibration point taken, which is what RestartOrPreviousTest
    // checks.
    w_.calPointIndex = 0;
    return test;
}

void TuneDialogue::GoToFirstTest() {
    const TuneSelection sel = view_.Selection();
    TuneTest first = TuneTest::None;
    // Finds the first ticked test in plan order; the loop stops as soon as one is found.
    for (int t = 0; t < kTuneTestCount && first == TuneTest::None; ++t)
        if (TestTakesPart(sel, t)) first = TestAt(t);
    w_.currentStep = IntroStep(GroupOf(first));
    // With nothing ticked the exchange is completed, but the step is still set and shown.
    if (first == TuneTest::None) CompleteExchange();
    ShowTuneStep();
}

void TuneDialogue::GoToNextTest(TuneTest from) {
    const TuneTest oldTest = w_.currentTest;
    const TuneSelection sel = view_.Selection();
    TuneTest t = TuneTest::None;
    // The search includes `from` itself, and a negative test number starts at 0; Skip passes
    // NextInPlan of the current test so the current one is not picked again.
    for (int i = std::max(TestNumber(from), 0); i < kTuneTestCount && t == TuneTest::None; ++i)
        if (TestTakesPart(sel, i)) t = TestAt(i);
    w_.currentTest = SelectTest(t);
    // Entering a later group shows its introduction first.
    const TuneGroup group = GroupOf(w_.currentTest);
    if (group == TuneGroup::None) {
        w_.currentStep = TuneStep::Start;
        w_.currentTest = TuneTest::None;
    } else if (GroupOf(oldTest) < group) {
        w_.currentStep = IntroStep(group);
    }
    ShowTuneStep();
    // Leaving the last tuning test, whether by Finish or Skip, stops transmission if it was on and
    // offers to save the results.
    if (IsTuningTest(oldTest) && !IsTuningTest(w_.currentTest)) {
        // The tuning tests are over.
        if (transmitSelected_) Receive();
        const LoadToken::Value token = load_.Take();
        const MsgAnswer a = Boxes().messageBox(kTuningCompleteQuestion, "", MsgButtons::YesNo);
        if (!load_.Still(token)) return;
        if (a == MsgAnswer::Yes) SaveResults();
    } else if (links_.modes.productionMode && w_.currentStep == TuneStep::Start && w_.currentTest == TuneTest::None &&
               oldTest != TuneTest::None) {
        // The procedure ended after a verification test.
        links_.windows().OpenPacketTest();
    }
}

void TuneDialogue::GoToPreviousTest(TuneTest from) {
    const TuneTest oldTest = w_.currentTest;
    bool found = false;
    TuneTest t = from;
    const TuneSelection sel = view_.Selection();
    // The search starts one test below `from`, with the test number capped at kTuneTestCount. If
    // none is ticked, t stays `from` and found stays false.
    for (int i = std::min(TestNumber(from), kTuneTestCount) - 1; i >= 0 && !found; --i)
        if (TestTakesPart(sel, i)) {
            t = TestAt(i);
            found = true;
        }
    w_.currentTest = SelectTest(t);
    // Going back across a group boundary first shows the introduction of the group being left
    // (the earlier test already current: a second Prev enters it); Prev on the first ticked test
    // of a group shows that group's introduction.
    const TuneGroup left = std::min(GroupOf(oldTest), TuneGroup::Verify);
    if (GroupOf(w_.currentTest) < left || !found) w_.currentStep = IntroStep(left);
    ShowTuneStep();
}

void TuneDialogue::SaveResults() {
    // The parameters collect every stored result and are written to the radio as the current
    // parameters.
    ModemParameters& p = w_.tuneParameters;
    // The type and range come from the tune record, so the store functions see the values the
    // tuning used.
    p.radioType = w_.tuneRecord.radioType;
    p.radioRange = w_.tuneRecord.radioRange;
    const ResultSave save{links_.modes, links_.files, links_.services, links_.records.testParameters, w_, p};
    for (const TunePlanEntry& e : kTunePlan)
        if (e.store && w_.Done(e.test)) e.store(save);
    links_.records.currentParameters = p;
    dialogState_ = TuneDialogState::WritingResults;
    // WritingResults makes ProgrammingComplete complete the exchange, not read again.
    exchange_.Hold();
    links_.windows().RestartParmsReadWrite(ParmsMode::WriteCurrent, this);
}

void TuneDialogue::Finish() {
    // The done mark is what lets SaveResults store this test.
    w_.MarkDone(w_.currentTest);
    Skip();
}

void TuneDialogue::Skip() {
    // Receive runs after the move, so it unkeys and sends the new test's point.
    GoToNextTest(NextInPlan(w_.currentTest));
    Receive();
}

void TuneDialogue::Receive() {
    transmitSelected_ = false;
    SendTunePoint(w_.currentPoint);
}

void TuneDialogue::NextPoint(bool keyed) {
    // Example: from point 2 the index becomes 3, reaches the limit and the test finishes.
    w_.currentPoint = static_cast<std::int16_t>(w_.currentPoint + 1);
    if (w_.currentPoint >= 3) {
        Finish();
        return;
    }
    ShowAndSendPoint(keyed);
}

void TuneDialogue::ShowAndSendPoint(bool keyed) {
    ShowTuneStep();
    // transmitSelected_ is set before the send, so the point goes out keyed or receiving as asked.
    transmitSelected_ = keyed;
    SendTunePoint(w_.currentPoint);
}

void TuneDialogue::RestartTest() {
    // The test is the one named by the current step's row; a step with no plan entry leaves
    // everything as it is.
    const TuneTest test = StepRow(w_.currentStep).test;
    const TunePlanEntry* e = PlanEntry(test);
    if (!e) return;
    w_.currentStep = e->firstStep;
    w_.currentTest = test;
    w_.calPointIndex = 0;
    w_.currentPoint = e->startPoint;
}

// ---- the buttons and keys

void TuneDialogue::OK() {
    // Each action comes from the step's row, so what OK does depends on the step alone.
    const TuneStepRow& row = StepRow(w_.currentStep);
    // A step whose exchange cannot run is not taken: nothing moves on, nothing counts as done.
    if (row.waitsForUnkey && !MayAct()) return;
    switch (row.ok) {
    case OkAction::Nothing: break;
    case OkAction::Start: Start(); break;
    case OkAction::EnterGroup: GoToNextTest(FirstTestOf(row.intro)); break;
    case OkAction::EnterGroupReceiving:
        GoToNextTest(FirstTestOf(row.intro));
        Receive();
        break;
    case OkAction::KeyOn:
        // The record first: the keyed screen shows the values it was sent with.
        transmitSelected_ = true;
        w_.currentStep = row.then;
        SendTunePoint(w_.currentPoint);
        ShowTuneStep();
        break;
    case OkAction::KeyAtLowPower:
        w_.currentStep = row.then;
        ShowTuneStep();
        transmitSelected_ = true;
        // A point retaken after a give-up keeps the value the operator had set.
        if (ValidPoint(w_.currentPoint) && w_.calPointIndex == 0)
            w_.tuneRecord.powerAdj[static_cast<std::size_t>(w_.currentPoint)] = 32;
        SendTunePoint(w_.currentPoint);
        break;
    case OkAction::KeyShown:
        w_.currentStep = row.then;
        ShowAndSendPoint(true);
        break;
    case OkAction::Finish: Finish(); break;
    case OkAction::NextPointKeyed: NextPoint(true); break;
    case OkAction::NextPointReceiving: NextPoint(false); break;
    case OkAction::MeasurePowerPoint: MeasurePowerPoint(); break;
    case OkAction::StartModBalance:
        // Mod Balance starts before the step changes, so the shown step follows the start.
        StartModBalance(w_.currentPoint);
        w_.currentStep = row.then;
        ShowTuneStep();
        break;
    case OkAction::RepeatModBalance:
        StartModBalance(w_.currentPoint);
        ShowTuneStep();
        break;
    case OkAction::TakeRssiReads:
        // One dot now, one per data record of the reads.
        rssiReadCount_ = 0;
        description_.assign(1, '.');
        view_.SetDescription(description_);
        break;
    case OkAction::NextRssiPass:
        // Example: after the third pass the index reaches 3 and the test finishes; otherwise the
        // next level is shown and the radio is put back to receive.
        w_.calPointIndex = static_cast<std::int16_t>(w_.calPointIndex + 1);
        if (w_.calPointIndex >= 3) {
            Finish();
            break;
        }
        ShowTuneStep();
        Receive();
        break;
    case OkAction::ReadForwardPower: ClearDiagnostics(TuneDialogState::PowerVerifyClearing); break;
    }
}

void TuneDialogue::Next() {
    const TuneStepRow& row = StepRow(w_.currentStep);
    // Any row with a Next action leaves transmission before the MayAct check, even when that check
    // then stops the action.
    if (row.next != NextAction::Nothing) LeaveTransmission();
    if (row.waitsForUnkey && !MayAct()) return;
    switch (row.next) {
    case NextAction::Nothing: break;
    case NextAction::EnterGroup:
        w_.currentTest = FirstTestOf(row.intro);
        GoToNextTest(w_.currentTest);
        break;
    case NextAction::Skip: Skip(); break;
    }
}

void TuneDialogue::Previous() {
    const TuneStepRow& row = StepRow(w_.currentStep);
    // Prev always leaves transmission first. After any action the step is redrawn and the radio
    // put to receive.
    LeaveTransmission();
    if (row.waitsForUnkey && !MayAct()) return;
    switch (row.prev) {
    case PrevAction::Nothing: break;
    case PrevAction::BeforeGroup: GoToPreviousTest(FirstTestOf(row.intro)); break;
    case PrevAction::PreviousTest: GoToPreviousTest(w_.currentTest); break;
    case PrevAction::Restart: RestartTest(); break;
    case PrevAction::RestartOrPreviousTest:
        // A nonzero calibration index means points of this test have been taken, so Prev starts
        // the test again instead of leaving it.
        if (w_.calPointIndex != 0) RestartTest();
        else GoToPreviousTest(w_.currentTest);
        break;
    }
    ShowTuneStep();
    Receive();
}

void TuneDialogue::Close() {
    // Transmission is stopped before the test ends.
    LeaveTransmission();
    EndTest();
}

bool TuneDialogue::KeyDown(KeyStroke key) {
    if (key.code == KeyCode::F7) {
        // Returns false so that F7 is never treated as handled here; only a plain F7 in engineer
        // mode toggles polling.
        if (key.plain() && links_.modes.engineerMode) pollDiagnostics_ = !pollDiagnostics_;
        return false;
    }
    const auto step = AdjustStep(key);
    // A key that is not an adjust key is not handled; from here on the key is always reported as
    // handled.
    if (!step) return false;
    // A step that names no adjust value changes nothing (its value would reach the save).
    if (!StepNamesAdjustValue(w_.currentStep)) return true;
    if (!MayAct()) return true;
    TuneRecord& t = w_.tuneRecord;
    const int p = w_.currentPoint;
    const bool pointOk = ValidPoint(p);
    // Index 0 is used only as a placeholder; each per-point case returns before using it when the
    // point is invalid.
    const auto at = static_cast<std::size_t>(pointOk ? p : 0);
    bool send = true;
    switch (w_.adjustIndex) {
    case AdjustValue::RxGain: t.rxGainAdj = AdjustUnsigned(t.rxGainAdj, *step); break;
    case AdjustValue::TxDeviation: t.masterDeviation = AdjustUnsigned(t.masterDeviation, *step); break;
    case AdjustValue::FrontEnd:
        if (!pointOk) return true;
        t.frontEndAdj[at] = AdjustUnsigned(t.frontEndAdj[at], *step);
        break;
    case AdjustValue::ModFlatness:
        if (!pointOk) return true;
        t.modAdj[at] = AdjustUnsigned(t.modAdj[at], *step);
        t.modValue = t.modAdj[at];
        send = false;  // the next Mod Balance start carries it
        break;
    case AdjustValue::Power:
        if (!pointOk) return true;
        t.powerAdj[at] = AdjustUnsigned(t.powerAdj[at], *step);
        break;
    case AdjustValue::RssiCal: t.rssiCalAdj = AdjustSigned(t.rssiCalAdj, *step); break;
    case AdjustValue::PowerCal: t.powerCalAdj = AdjustUnsigned(t.powerCalAdj, *step); break;
    case AdjustValue::CnFc:
        t.fcOverride = AdjustUnsigned(t.fcOverride, *step);
        // With an SA7026 the override is the stored FC value of the point and direction.
        if (IsSet(t.sa7026Synthesizer) && pointOk) {
            // The column is picked by direction and modulus: modulus 8 uses the Fc8 column, any
            // other value the Fc5 column.
            auto& col = transmitSelected_ ? (t.txFcModulus == 8 ? t.fcAdj.txFc8 : t.fcAdj.txFc5)
                                          : (t.rxFcModulus == 8 ? t.fcAdj.rxFc8 : t.fcAdj.rxFc5);
            col[at] = t.fcOverride;
        }
        break;
    default: return true;
    }
    // Each change except Mod Flatness goes to the radio at once, then the new value is shown.
    if (send) SendTunePoint(w_.currentPoint);
    ShowAdjustValue();
    return true;
}

void TuneDialogue::ShowAdjustValue() {
    const TuneRecord& t = w_.tuneRecord;
    std::int16_t v;
    // Shows the field that belongs to adjustIndex; an unknown index leaves the shown value
    // unchanged.
    switch (w_.adjustIndex) {
    case AdjustValue::RxGain: v = t.rxGainAdj; break;
    case AdjustValue::TxDeviation: v = t.txDeviationAdj; break;
    case AdjustValue::FrontEnd: v = t.frontEndValue; break;
    case AdjustValue::ModFlatness: v = t.modValue; break;
    case AdjustValue::Power: v = t.powerValue; break;
    case AdjustValue::RssiCal: v = t.rssiCalAdj; break;
    case AdjustValue::PowerCal: v = t.powerCalAdj; break;
    case AdjustValue::CnFc: v = t.fcOverride; break;
    default: return;
    }
    view_.SetAdjValue(std::to_string(v));
}

// ---- what the readings do

void TuneDialogue::RecordPowerPoint(std::int16_t reading) {
    std::span<std::int16_t> readings = w_.powerCalPoints.adReading;
    // Negative readings are stored as 0; an index already past the table stores nothing and does
    // nothing more.
    if (!StoreRisingReading(readings, w_.calPointIndex, std::max<std::int16_t>(reading, 0))) return;
    // The index equals the table size after the last point, which ends the test.
    if (w_.calPointIndex >= static_cast<int>(readings.size())) {
        Finish();
        return;
    }
    // The next target power, keyed again; a point taken while another window is in front keys
    // nothing: the step that keys waits for the operator's OK.
    if (!Active()) {
        BackToKeyStep();
        return;
    }
    ShowAndSendPoint(true);
}

void TuneDialogue::RecordRssiRead() {
    // A count of 4 or more means no set of reads is being collected.
    if (rssiReadCount_ >= 4) return;
    rssiReads_[static_cast<std::size_t>(rssiReadCount_)] = std::max<std::int16_t>(diagnostics_.current().rssi(), 0);
    ++rssiReadCount_;
    // Nothing is stored until all four reads are in; their average becomes one table point.
    if (rssiReadCount_ < 4) return;
    std::span<std::int16_t> readings = w_.rssiCalPoints.adReading;
    if (!StoreRisingReading(readings, w_.calPointIndex, AverageOfFour(rssiReads_))) return;
    // After the last level the test finishes; otherwise the next level is shown.
    if (w_.calPointIndex >= static_cast<int>(readings.size())) Finish();
    else ShowTuneStep();  // the next level
}

void TuneDialogue::ReAdjustQuestion() {
    // The Yes/No answer is dropped if load_ no longer holds the token taken before the box.
    const LoadToken::Value token = load_.Take();
    const MsgAnswer a = Boxes().messageBox(kReAdjustQuestion, "", MsgButtons::YesNo);
    if (!load_.Still(token)) return;
    if (a == MsgAnswer::Yes) {
        w_.currentStep = TuneStep::ModBalanceReady;  // adjust again, transmit again
        ShowTuneStep();
        return;
    }
    // Point 2 is the last of the 1, 0, 2 order, so No there finishes the test.
    if (w_.currentPoint >= 2) {
        Finish();
        return;
    }
    // The points are taken in the order 1, 0, 2.
    w_.currentPoint = w_.currentPoint == 1 ? 0 : 2;
    // The new point's stored value becomes modValue, so the next Mod Balance start carries it.
    w_.tuneRecord.modValue = w_.tuneRecord.modAdj[static_cast<std::size_t>(w_.currentPoint)];
    w_.currentStep = TuneStep::ModBalanceReady;
    ShowTuneStep();
}

}  // namespace k45
