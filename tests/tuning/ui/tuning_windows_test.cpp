// The Tune Radio window and the production parameter editor on the offscreen platform,
// driven through their controls. Screenshots go to K45_SCREENSHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <cstdlib>

#include "programming/programming_rig.h"
#include "support/keyboard_reach.h"
#include "tuning/ui/prod_freqs_window.h"
#include "tuning/ui/tune_window.h"
#include "ui/num_box.h"

namespace k45::test {
namespace {

// Grabs the widget into a pixmap, so a window that cannot render fails the test. The file
// `<dir>/<name>.png` is written only when K45_SCREENSHOT_DIR is set, and a failed save is also a
// failure.
void Screenshot(QWidget& w, const char* name) {
    const QPixmap pm = w.grab();
    EXPECT_FALSE(pm.isNull()) << name;
    if (const char* dir = std::getenv("K45_SCREENSHOT_DIR")) {
        EXPECT_TRUE(pm.save(QString("%1/%2.png").arg(dir, name)));
    }
}

// Fixture for the Tune Radio window. `ini` is the path of K45MR.ini inside the rig's home
// directory, which every test both restores from and saves to.
class TuneWindowTest : public ProgrammingRig {
protected:
    TuneWindowTest() { ini = home.file("K45MR.ini"); }
    std::string ini;
};

TEST_F(TuneWindowTest, OpensOnTheStartScreenWithTheSelectionOfTheDataAndTheSavedTicks) {
    // The section sets three things with CRLF line endings: test 7 unticked, receive offset index
    // 1, and a Tx time of 60 s. Any test not named here, such as test 8, keeps its default tick.
    home.write("K45MR.ini", "[Tune Test Window]\r\nTest_07=0\r\nRx Freq Offset Index=1\r\nMod Balance Tx Time=60\r\n");
    ctx.state.mainParameters.radioType = 1;
    ctx.state.mainParameters.radioRange = 0;
    ctx.state.mainParameters.sa7026Synthesizer = kTrue;
    ctx.state.mainParameters.serialNumber = 1024;
    formTune win(ctx);
    mainFrame.active = &win;
    // Settings are restored before `show()`, so the first screen already carries the saved ticks
    // and indices checked below.
    win.RestoreFormParameters(ini, "Tune Test Window");
    win.show();
    ASSERT_TRUE(win.loaded());
    EXPECT_EQ(win.labelTestTitle->text(), "Connect Modem to Computer and Supply Power.");
    EXPECT_EQ(win.comboRadioType->currentText(), "5726");
    EXPECT_TRUE(win.optionSa7026Synth->isChecked());
    EXPECT_EQ(win.textShortId->text(), "+ 0");
    EXPECT_FALSE(win.checkTests[7]->isChecked());
    EXPECT_TRUE(win.checkTests[8]->isChecked());
    EXPECT_EQ(win.comboRxOffset->currentText(), "-75 kHz");
    // The restored combo index 1 reaches the dialogue's working copy in hertz: -75 kHz becomes
    // -75000.
    EXPECT_EQ(win.dialogue().work().rxOffsetHz, -75000);
    EXPECT_EQ(win.labelTxTime->text(), "60 S");
    // Outside production mode the radio cannot be changed, the synthesizer and tests can.
    EXPECT_FALSE(win.comboRadioType->isEnabled());
    EXPECT_TRUE(win.textLongId->locked());
    EXPECT_TRUE(win.optionSa7025Synth->isEnabled());
    EXPECT_FALSE(win.labelTestState->isVisibleTo(&win));

    // SA7025 disables the FC tests but keeps their ticks.
    win.optionSa7025Synth->setChecked(true);
    // Tests 5, 6, 9 and 10 are the FC tests. `checkTests` is indexed by `std::size_t`, hence the
    // casts.
    for (int t : {5, 6, 9, 10}) {
        EXPECT_FALSE(win.checkTests[static_cast<std::size_t>(t)]->isEnabled()) << t;
        EXPECT_TRUE(win.checkTests[static_cast<std::size_t>(t)]->isChecked()) << t;
    }
    win.optionSa7026Synth->setChecked(true);
    EXPECT_TRUE(win.checkTests[5]->isEnabled());
    // Transmit offset index 16 is stored as 600000 Hz in the working copy.
    win.comboTxOffset->setCurrentIndex(16);
    EXPECT_EQ(win.dialogue().work().txOffsetHz, 600000);
    // Moving the scroll bar to its maximum still reads "60 S", so the restored 60 s is already the
    // top of the range.
    win.scrollTxTime->setValue(win.scrollTxTime->maximum());
    EXPECT_EQ(win.labelTxTime->text(), "60 S");
    // A long ID of 1023 turns the short ID into "  1023" (padded), replacing the "+ 0" shown for
    // serial 1024.
    win.textLongId->setText("1023");
    EXPECT_EQ(win.textShortId->text(), "  1023");
    Screenshot(win, "tune_radio");

    // Closing unloads the window, yet the save that follows still writes its section and the new
    // offset index.
    win.close();
    EXPECT_FALSE(win.loaded());
    win.SaveFormParameters(ini, "Tune Test Window");
    const std::string text = home.read("K45MR.ini");
    EXPECT_NE(text.find("Test_07=0"), std::string::npos);
    EXPECT_NE(text.find("Tx Freq Offset Index=16"), std::string::npos);
    // tune.ini is written only in engineering mode, and this test runs outside it.
    EXPECT_FALSE(home.exists("tune.ini"));  // not in engineering mode
}

// Only a window loaded during the run writes its settings at shutdown: its section and, in
// engineering mode, tune.ini; once loaded it writes them also after it was closed.
TEST_F(TuneWindowTest, OnlyAWindowLoadedThisRunWritesItsSettings) {
    // Engineering mode is set, so a window that was loaded also writes tune.ini.
    ctx.state.engineerMode = true;
    home.write("K45MR.ini", "[Tune Test Window]\r\nLeft=300\r\nTest_03=0\r\n");
    const std::string before = home.read("K45MR.ini");
    formTune win(ctx);
    mainFrame.active = &win;
    win.RestoreFormParameters(ini, "Tune Test Window");
    // Saving a window that was never shown leaves K45MR.ini byte-for-byte unchanged and creates no
    // tune.ini.
    win.SaveFormParameters(ini, "Tune Test Window");
    EXPECT_EQ(home.read("K45MR.ini"), before);
    EXPECT_FALSE(home.exists("tune.ini"));
    win.show();
    win.close();
    // After one show and close, the save keeps the file's `Test_03=0`, writes the default tick of
    // test 14 as `Test_14=1`, and adds the Tx time key.
    win.SaveFormParameters(ini, "Tune Test Window");
    const std::string after = home.read("K45MR.ini");
    EXPECT_NE(after.find("Test_03=0\r\n"), std::string::npos);
    EXPECT_NE(after.find("Test_14=1\r\n"), std::string::npos);
    EXPECT_NE(after.find("Mod Balance Tx Time="), std::string::npos);
    EXPECT_TRUE(home.exists("tune.ini"));
}

// Production mode enables the radio type combo and unlocks the long ID, which the first test shows
// locked outside it.
TEST_F(TuneWindowTest, ProductionModeSelectsTheRadioAndShowsTheRxBandForTheFirstRange) {
    ctx.state.productionMode = true;
    ctx.state.mainParameters.radioType = 0;
    ctx.state.mainParameters.radioRange = 0;
    formTune win(ctx);
    mainFrame.active = &win;
    win.show();
    EXPECT_TRUE(win.comboRadioType->isEnabled());
    EXPECT_FALSE(win.textLongId->locked());
    EXPECT_TRUE(win.pictureRxHighLow->isVisibleTo(&win));
    // Range index 3 hides the receive band picture that range 0 shows.
    win.comboRadioRange->setCurrentIndex(3);
    EXPECT_FALSE(win.pictureRxHighLow->isVisibleTo(&win));
    // Changing to radio type 1 enables test 7.
    win.comboRadioType->setCurrentIndex(1);
    EXPECT_TRUE(win.checkTests[7]->isEnabled());
    win.close();
}

TEST_F(TuneWindowTest, PageKeysAnywhereInTheWindowReachTheAdjustValue) {
    formTune win(ctx);
    mainFrame.active = &win;
    win.show();
    TuneDialogue& d = win.dialogue();
    // `Stage` edits the dialogue's working state directly, putting the window on the Rx Gain step
    // with an adjust value of 250.
    d.Stage([&](TuneWork& w) {
        w.currentStep = TuneStep::RxGain;
        w.adjustIndex = AdjustValue::RxGain;
        w.tuneRecord.rxGainAdj = 250;
    });
    // Ctrl+PgUp is sent to the receive offset combo rather than to an adjust control. The window
    // still applies it to the current adjust value (250 becomes 4) and keeps the combo from
    // moving.
    QKeyEvent ctrlPgUp(QEvent::KeyPress, Qt::Key_PageUp, Qt::ControlModifier);
    QApplication::sendEvent(win.comboRxOffset, &ctrlPgUp);
    EXPECT_EQ(d.work().tuneRecord.rxGainAdj, 4);
    EXPECT_EQ(win.labelCurrentAdjValue->text(), "4");
    EXPECT_EQ(win.comboRxOffset->currentIndex(), 0);  // consumed: the list did not move
    // The adjustment went to the modem as a T1 tune record.
    ASSERT_FALSE(hostWrites("T1").empty());
    win.close();
    // After 100 ms on the scheduler, the close has sent T0.
    sched.advance(100);
    EXPECT_FALSE(hostWrites("T0").empty());  // the close box ends the test mode
}

// Every step screen shows its title, directions and description whole at the size the window
// opens at, and every control of the window can be reached with Tab.
TEST_F(TuneWindowTest, EveryStepScreenFitsTheWindowAndTabReachesEveryControl) {
    ctx.state.productionMode = true;
    formTune win(ctx);
    mainFrame.active = &win;
    win.show();
    // Pending layout events are processed first, so `opened` is the settled size that every step
    // screen is compared against.
    QApplication::processEvents();
    const QSize opened = win.size();
    // An empty list means every control of the window can be reached from the keyboard.
    EXPECT_EQ(ControlsOutOfKeyboardReach(win), std::vector<std::string>{});
    TuneDialogue& d = win.dialogue();
    // One test point, a radio type and filled calibration tables are staged, so the screens that
    // format these values show real text.
    d.Stage([&](TuneWork& w) {
        w.testPoints[1].rxFrequency = 451000000;
        w.testPoints[1].txFrequency = 456000000;
        w.currentPoint = 1;
        w.tuneRecord.radioType = 1;
        w.tuneRecord.channelBandwidth = 0;
        w.powerCalPoints.powerWatts = {0.5f, 1.0f, 2.0f, 3.0f, 5.0f};
        w.rssiCalPoints.levelCode = {10, 20, 40, 60, 80, 100};
    });
    // Each row of the step table is shown in turn; `SCOPED_TRACE` tags a failure with its step
    // number.
    for (const TuneStepRow& row : StepRows()) {
        SCOPED_TRACE(StepNumber(row.step));
        d.Stage([&](TuneWork& w) { w.currentStep = row.step; });
        d.ShowTuneStep();
        QApplication::processEvents();
        EXPECT_EQ(win.size(), opened);
        // A label at least as tall as its text needs at its current width shows that text without
        // clipping.
        for (QLabel* l : {win.labelTestTitle, win.labelTestDirections, win.labelTestDescription})
            EXPECT_GE(l->height(), l->heightForWidth(l->width())) << l->text().toStdString();
    }
    win.close();
}

// The production record starts from the defaults on type 0, range 0, with every type and range
// enabled so the combos can offer them all.
class ProdFreqsTest : public ProgrammingRig {
protected:
    ProdFreqsTest() {
        ctx.state.testParameters = ctx.state.testDefaults;
        ctx.state.testParameters.radioType = 0;
        ctx.state.testParameters.radioRange = 0;
        ctx.state.radioTypeEnabled = {true, true, true};
        for (auto& r : ctx.state.rangeEnabled) r.fill(true);
    }
    // Receive frequency of spec point 0 for the given type and range, in hertz.
    std::int32_t LowRx(const ProductionTestRecord& r, int type, int range) const {
        return r.radioSpecs[static_cast<std::size_t>(RadioSpecIndex(type, range, 0))].rxFrequency;
    }
};

// The block destroys the cancelled window before the second one is built; Cancel leaves the record
// equal to `before`.
TEST_F(ProdFreqsTest, EditsReachTheRecordOnlyThroughOkAndSurviveRangeSwitches) {
    const ProductionTestRecord before = ctx.state.testParameters;
    {
        formProdFreqs win(ctx);
        win.show();
        win.textRxFreq[0]->setText("406.000000");
        win.buttonCancel->click();
        EXPECT_EQ(ctx.state.testParameters, before);
    }
    formProdFreqs win(ctx);
    win.show();
    EXPECT_EQ(win.labelDefaultTune[0]->text(), "Pwr");
    win.textRxFreq[0]->setText("406.000000");
    // Switching to range 2 and back to range 0 keeps the unsaved text of range 0.
    win.comboRadioRange->setCurrentIndex(win.comboRadioRange->findData(2));
    win.comboRadioRange->setCurrentIndex(win.comboRadioRange->findData(0));
    EXPECT_EQ(win.textRxFreq[0]->text(), "406.000000");
    Screenshot(win, "prod_freqs");
    // OK stores the edits and unloads the window; "406.000000" is stored as 406000000 Hz.
    win.buttonOK->click();
    EXPECT_FALSE(win.loaded());
    EXPECT_EQ(LowRx(ctx.state.testParameters, 0, 0), 406000000);
    // After OK, the RSSI points and the RSSI temperature compensation hold the same level codes.
    EXPECT_EQ(ctx.state.testParameters.rssiPoints.levelCode, ctx.state.testParameters.rssiTempComp.levelCode);
}

TEST_F(ProdFreqsTest, TabReachesEveryControlOnEveryPage) {
    formProdFreqs win(ctx);
    win.show();
    EXPECT_EQ(ControlsOutOfKeyboardReach(win), std::vector<std::string>{});
    // Pressing Tab on each page comes round to every control of the page, OK and Cancel included.
    for (int page = 0; page < win.tabProductionFreqs->count(); ++page) {
        SCOPED_TRACE(page);
        win.tabProductionFreqs->setCurrentIndex(page);
        // Each page is checked separately, because Tab must come round to the controls of the page
        // being shown.
        EXPECT_EQ(ControlsTabNeverFocuses(win), std::vector<std::string>{});
        EXPECT_TRUE(win.buttonOK->isVisible() && win.buttonCancel->isVisible());
    }
    win.close();
}

TEST_F(ProdFreqsTest, TuneGridColumnsStoreIntoWhatTheyShowedBeforeTheMove) {
    formProdFreqs win(ctx);
    win.show();
    win.textDefault[0][1]->setText("42");  // Pwr, Mid
    // Scrolling to 4 relabels the columns, so column 0 shows RxFC5 and column 2 shows TxFC5. The
    // 42 typed before the move still belongs to Pwr, Mid.
    win.scrollTuneParms->setValue(4);
    EXPECT_EQ(win.labelDefaultTune[0]->text(), "RxFC5");
    EXPECT_EQ(win.labelDefaultTune[2]->text(), "TxFC5");
    win.textDefault[2][2]->setText("7");  // TxFC5, High
    EXPECT_TRUE(win.SaveChanges());
    EXPECT_EQ(ctx.state.testParameters.defaultDacValues.powerAdj[1], 42);
    EXPECT_EQ(ctx.state.testParameters.defaultDacValues.fcAdj.txFc5[2], 7);
    win.tabProductionFreqs->setCurrentIndex(2);
    // Page 2 disables the frequency settings and enables the RSSI frame.
    EXPECT_FALSE(win.frameFrequencySettings->isEnabled());
    EXPECT_TRUE(win.frameRssi->isEnabled());
    // Scroll value 0 shows -130 dBm.
    win.scrollRssiDbmValue->setValue(0);
    EXPECT_EQ(win.labelRssiDbmValue->text(), "-130 dBm");
    win.tabProductionFreqs->setCurrentIndex(1);
    win.scrollTxTime->setValue(1);
    EXPECT_EQ(win.labelTxTime->text(), "1 S");
    // A box emptied before the store leaves its record field as it was.
    win.textGainAdj->setText("");
    const std::int16_t gain = ctx.state.testParameters.defaultDacValues.rxGainAdj;
    win.SaveChanges();
    EXPECT_EQ(ctx.state.testParameters.defaultDacValues.rxGainAdj, gain);  // an emptied box keeps its field
    win.close();
}

// `UpdateChanges` refills the boxes from the record that was just replaced, dropping the unstored
// 407.000000.
TEST_F(ProdFreqsTest, ALoadedTestFileIsShownWithoutMixingInTheBoxesOfThePreviousRecord) {
    formProdFreqs win(ctx);
    win.show();
    win.textRxFreq[0]->setText("407.000000");  // not stored yet
    ProductionTestRecord loaded = ctx.state.testDefaults;
    loaded.radioType = 2;
    loaded.radioRange = 5;
    ctx.state.testParameters = loaded;
    win.UpdateChanges();
    // The edit copy equals the loaded record exactly, with nothing carried over from the earlier
    // boxes.
    EXPECT_EQ(win.editTestParameters(), loaded);
    EXPECT_EQ(win.comboRadioType->currentData().toInt(), 2);
    EXPECT_EQ(win.comboRadioRange->currentData().toInt(), 5);
    win.textRxFreq[0]->setText("408.000000");
    win.SaveChanges();
    EXPECT_EQ(LowRx(ctx.state.testParameters, 2, 5), 408000000);  // into the type and range shown
    // Type 0, range 0 keeps the loaded value, so the dropped 407.000000 was never stored.
    EXPECT_EQ(LowRx(ctx.state.testParameters, 0, 0), LowRx(loaded, 0, 0));
    win.close();
    // Once the window is closed, `UpdateChanges` changes nothing and `SaveChanges` returns false.
    win.UpdateChanges();  // closed: nothing
    EXPECT_FALSE(win.SaveChanges());
}

TEST_F(ProdFreqsTest, DroppingABoxCopiesItsTextAndTheRecordChangesAtTheNextStore) {
    formProdFreqs win(ctx);
    win.show();
    win.tabProductionFreqs->setCurrentIndex(1);
    win.textGainAdj->setText("99");
    // Dropping the gain box on the deviation box copies its text and leaves the source box as it
    // was. The record takes 99 only at the next `SaveChanges`.
    win.textDevAdj->DragDrop(*win.textGainAdj);
    EXPECT_EQ(win.textDevAdj->text(), "99");
    EXPECT_EQ(win.textGainAdj->text(), "99");
    EXPECT_NE(ctx.state.testParameters.defaultDacValues.txDeviationAdj, 99);
    win.SaveChanges();
    EXPECT_EQ(ctx.state.testParameters.defaultDacValues.txDeviationAdj, 99);
    win.close();
}

}  // namespace
}  // namespace k45::test
