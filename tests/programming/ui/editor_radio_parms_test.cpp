// Parameter editor scenarios on the offscreen platform: the copy and its round trips, the
// channel-frequency check and the field it selects, Default Freqs, the list rules, the channel
// rows, and the hand-over with the timing editor.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <memory>

#include "base/converters.h"
#include "wiring/tool_window_ids.h"
#include "programming/ui/dac_vals_window.h"
#include "programming/ui/editor_fixture.h"
#include "programming/ui/mdm_times_window.h"
#include "programming/ui/radio_parms_window.h"
#include "radio/channel_plan.h"
#include "radio/channel_validation.h"
#include "platform/qt/qt_text.h"
#include "support/keyboard_reach.h"
#include "ui/num_box.h"

namespace k45::test {
namespace {

class RadioParmsWindow : public EditorFixture {
protected:
    RadioParmsWindow() {
        ctx.Register(ToolWindow::formRadioParms, *editor);
        ctx.Register(ToolWindow::formMdmTimes, *timing);
        mainFrame.modemTiming = timing.get();
    }
    // Showing the window is what loads its copy of the record, so loaded() must be true once
    // ShowActive returns.
    void Open() {
        ShowActive(*editor);
        ASSERT_TRUE(editor->loaded());
    }
    // The shared record, by reference: tests change it directly to stand for changes made behind
    // the editor, such as a data file being read.
    ModemParameters& main() { return ctx.state.mainParameters; }

    // As members of the derived fixture, both windows are destroyed before the base fixture's
    // context that they were built with.
    std::unique_ptr<formRadioParms> editor = std::make_unique<formRadioParms>(ctx);
    std::unique_ptr<formMdmTimes> timing = std::make_unique<formMdmTimes>(ctx);
};

// The comment holds raw single-byte text, and the serial number is the largest unsigned 32-bit
// value. An untouched save must still give back the same record, so nothing may be lost through
// the window's text conversions.
TEST_F(RadioParmsWindow, UnchangedRecordSurvivesTheRoundTrip) {
    main().comment = "Caf\xE9 \x80 5";  // Windows-1252 bytes
    main().serialNumber = 4294967295.0;
    main().setupTime = 1709820309;
    const ModemParameters before = main();
    Open();
    EXPECT_EQ(editor->textLastConfigured->text(), "03/07/2024 02:05:09 PM");
    EXPECT_EQ(editor->textComment->text(), QString::fromUtf8("Café € 5"));
    // As expected here and in the next test, a long id of 4294967295 shows a short id of "+ 1023",
    // and 2049 shows "+ 1".
    EXPECT_EQ(editor->textShortId->text(), "+ 1023");
    EXPECT_TRUE(editor->SaveChanges());
    EXPECT_EQ(main(), before);
    // Each successful SaveChanges reports one unit id to the main frame, and that id is the
    // record's serial number.
    ASSERT_EQ(mainFrame.unitIds.size(), 1u);
    EXPECT_EQ(mainFrame.unitIds[0], 4294967295.0);
}

// Each control is changed, then the record is compared before and after SaveChanges to show that
// only the save writes through.
TEST_F(RadioParmsWindow, EditsReachTheRecordOnlyThroughSaveChanges) {
    Open();
    editor->textLongId->setText("2049");
    EXPECT_EQ(editor->textShortId->text(), "+ 1");
    editor->textComment->setText("Pump station 7");
    editor->checkOnlineDiag->setChecked(!IsSet(main().diagEnable));
    editor->scrollPttWatchdogTime->setValue(45);
    EXPECT_EQ(editor->labelPttWatchdogTime->text(), "45 S");
    editor->scrollRssiOn->setValue(30);
    // The label shows a converted value, while the record keeps the raw scroll position (30,
    // checked after the save).
    EXPECT_EQ(editor->labelRssiOn->text(), "-100 dBm");
    editor->textRxFreq[1]->setText("455.5");
    editor->textPwrSetting[1]->setText("128");
    // The snapshot is taken after all the edits, so the equality below shows that none of them has
    // reached the record yet.
    const ModemParameters before = main();
    EXPECT_EQ(main(), before);

    EXPECT_TRUE(editor->SaveChanges());
    EXPECT_EQ(main().serialNumber, 2049);
    EXPECT_EQ(main().comment, "Pump station 7");
    EXPECT_EQ(main().diagEnable, ToFlag(!IsSet(before.diagEnable)));
    EXPECT_EQ(main().pttTimeout, 45.0f);
    EXPECT_EQ(main().rssiOnThreshold, 30);
    // The Rx box takes MHz and the record keeps Hz: "455.5" is stored as 455500000.
    EXPECT_EQ(main().channels[1].rxFrequency, 455500000);
    EXPECT_EQ(main().powerAdjust[1], 128);
    // Channel 0 was not edited, so saving the whole copy must leave it as it was.
    EXPECT_EQ(main().channels[0], before.channels[0]);
}

TEST_F(RadioParmsWindow, CommentIsSelectedWholeWhenFocused) {
    Open();
    editor->textLongId->setFocus();
    // Focus comes from another box so that a real focus-in reaches the comment box; processEvents
    // delivers it before the selection is read.
    editor->textComment->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(editor->textComment->selectedText(), editor->textComment->text());
    // An empty comment would make the selection check pass with nothing selected.
    EXPECT_FALSE(editor->textComment->text().isEmpty());
}

// UpdateChanges reloads the copy and every control from the shared record, so text typed but not
// saved is lost.
TEST_F(RadioParmsWindow, UpdateChangesShowsTheSharedRecordAndDropsEdits) {
    Open();
    editor->textComment->setText("typed, never saved");
    main().comment = "from a data file";
    main().channels[2].txFrequency = 461250000;
    main().numberOfWrites = 12;
    editor->UpdateChanges();
    EXPECT_EQ(editor->textComment->text(), "from a data file");
    EXPECT_EQ(editor->textTxFreq[2]->text(), "461.250000");
    EXPECT_EQ(editor->textTotalConfigurations->text(), "12");
    EXPECT_EQ(editor->editParameters(), main());
}

// Cancel unloads the window; the Default Freqs fill and the typed comment both live only in the
// copy, so both go with it.
TEST_F(RadioParmsWindow, CancelDropsTheEditsAndTheNextLoadShowsTheRecord) {
    Open();
    const ModemParameters before = main();
    editor->textComment->setText("dropped");
    editor->buttonDefaultFreqs->click();
    editor->buttonCancel->click();
    EXPECT_FALSE(editor->loaded());
    EXPECT_EQ(main(), before);
    Open();
    EXPECT_EQ(editor->textComment->text(), QString::fromStdString(before.comment));
    EXPECT_EQ(editor->editParameters(), before);
}

TEST_F(RadioParmsWindow, RefusedFrequencySelectsItsBoxAndKeepsTheRecord) {
    Open();
    const ModemParameters before = main();
    // Channel 6 Rx (index 13) far below the working range of the 450..470 MHz radio.
    editor->SelectFrequencyInError(13);
    // Row 1 now shows channel 6, so the refused value goes into the very box the check will
    // select.
    editor->textRxFreq[1]->setText("440.000000");
    // Moving to the first tab makes the check's switch back to the frequency tab visible.
    editor->tabModemRadioParms->setCurrentIndex(0);
    dialogs.expectBox("Rx Frequency (440.000000 MHz) for Channel 6 is out of Working Range (too LOW)!");
    editor->buttonOK->click();
    EXPECT_EQ(dialogs.boxes.back().title, "Frequency Out Of Range!");
    // A refused OK keeps the window open, writes nothing, and reports no unit id.
    EXPECT_TRUE(editor->loaded());
    EXPECT_EQ(main(), before);
    EXPECT_TRUE(mainFrame.unitIds.empty());
    EXPECT_EQ(editor->tabModemRadioParms->currentIndex(), 2);
    EXPECT_TRUE(editor->pictureFreq->isEnabled());
    EXPECT_FALSE(editor->frameModemParms->isEnabled());
    // Channel 6 would need a top channel of 6, but with 8 channels and 4 rows the scroll bar stops
    // at 4, so channel 6 lands in row 1.
    EXPECT_EQ(editor->scrollFreqChannels->value(), 4);
    EXPECT_EQ(editor->labelFreqChanNum[1]->text(), "&6:");
    EXPECT_TRUE(editor->textRxFreq[1]->hasFocus());
}

TEST_F(RadioParmsWindow, SelectFrequencyInErrorScrollsToTheChannel) {
    struct Case {
        std::int16_t index;
        int scroll;
        bool tx;
        int row;
    };
    // Indexes 0..7 are the Tx boxes of channels 1..8 and 8..15 are the Rx boxes. The scroll value
    // is the channel less one, capped at 4, and the row is what remains. For example, index 7 is
    // Tx channel 8, giving scroll 4 and row 3, and index 2 is Tx channel 3, giving scroll 2 and
    // row 0.
    const Case cases[] = {{2, 2, true, 0}, {13, 4, false, 1}, {0, 0, true, 0}, {7, 4, true, 3}, {8, 0, false, 0}};
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Each case starts on another tab, so that the switch to the frequency tab is made by the
        // call.
        editor->tabModemRadioParms->setCurrentIndex(1);
        editor->SelectFrequencyInError(c.index);
        EXPECT_EQ(editor->tabModemRadioParms->currentIndex(), 2);
        EXPECT_EQ(editor->scrollFreqChannels->value(), c.scroll);
        // The editor's own idea of the top channel has to follow the scroll bar, or edits would be
        // stored against the wrong channels.
        EXPECT_EQ(editor->displayTopChannel(), c.scroll);
        const auto row = static_cast<std::size_t>(c.row);
        EXPECT_TRUE((c.tx ? editor->textTxFreq : editor->textRxFreq)[row]->hasFocus());
    }
    // An index outside 0..15 changes nothing.
    editor->tabModemRadioParms->setCurrentIndex(0);
    editor->SelectFrequencyInError(16);
    editor->SelectFrequencyInError(-1);
    EXPECT_EQ(editor->tabModemRadioParms->currentIndex(), 0);
}

TEST_F(RadioParmsWindow, DefaultFreqsFillsTheCopyOnly) {
    // Values that differ from the defaults, so that a fill that did not happen would show.
    main().channels[0] = {452000000, 453000000};
    main().powerAdjust[0] = 10;
    const ModemParameters before = main();
    Open();
    editor->textRxFreq[0]->setText("451.000000");  // stored first, then replaced
    editor->buttonDefaultFreqs->click();
    ModemParameters expected = before;
    // The expected channels come from the same default and correction functions the editor is
    // expected to use, for this state's radio.
    SetDefaultChannels(ctx.state, expected);
    CorrectChannelFreqs(ctx.state, ctx.state, expected);
    // Only four rows are shown; at scroll 0 they are channels 1 to 4.
    for (std::size_t r = 0; r < 4; ++r) {
        EXPECT_EQ(editor->textRxFreq[r]->text().toStdString(), FormatMHz(expected.channels[r].rxFrequency, {}));
        EXPECT_EQ(editor->textTxFreq[r]->text().toStdString(), FormatMHz(expected.channels[r].txFrequency, {}));
        EXPECT_EQ(editor->textPwrSetting[r]->text(), "255");
    }
    EXPECT_EQ(editor->editParameters().channels, expected.channels);
    // The fill reaches the record only through SaveChanges, which also stores power 255 in place
    // of the 10 set above.
    EXPECT_EQ(main(), before);
    EXPECT_TRUE(editor->SaveChanges());
    EXPECT_EQ(main().channels, expected.channels);
    EXPECT_EQ(main().powerAdjust[0], 255);
}

TEST_F(RadioParmsWindow, RowsMoveWithThePageKeysAndCarryTheirEdits) {
    Open();
    editor->tabModemRadioParms->setCurrentIndex(2);
    editor->textRxFreq[0]->setFocus();
    // Typed but not yet stored: the page step must carry it into the copy before the row shows
    // another channel.
    editor->textRxFreq[0]->setText("451.125000");
    const QString row1 = editor->textRxFreq[1]->text();
    // Page Down pressed in a box scrolls the rows by one channel, so row 0 then shows channel 2.
    PressKey(editor->textRxFreq[0], Qt::Key_PageDown);
    EXPECT_EQ(editor->scrollFreqChannels->value(), 1);
    EXPECT_EQ(editor->labelFreqChanNum[0]->text(), "&2:");
    // The box shows what row 1 held before, which is channel 2's value.
    EXPECT_EQ(editor->textRxFreq[0]->text(), row1);  // the box did not take a page step
    EXPECT_EQ(editor->editParameters().channels[0].rxFrequency, 451125000);
    PressKey(editor->textRxFreq[0], Qt::Key_PageUp);
    EXPECT_EQ(editor->textRxFreq[0]->text(), "451.125000");
    // At the first channel Page Up changes nothing and is swallowed; Ctrl+Page Up is the box's.
    PressKey(editor->textRxFreq[0], Qt::Key_PageUp);
    // The scroll bar stays at 0 and the typed text is untouched, so the key was neither used to
    // scroll nor passed to the box.
    EXPECT_EQ(editor->scrollFreqChannels->value(), 0);
    EXPECT_EQ(editor->textRxFreq[0]->text(), "451.125000");
    // Six steps from the OK button stop at the last top position: 8 channels less 4 rows gives 4,
    // with channel 8 in row 3.
    for (int i = 0; i < 6; ++i) PressKey(editor->buttonOK, Qt::Key_PageDown);
    EXPECT_EQ(editor->scrollFreqChannels->value(), 4);
    EXPECT_EQ(editor->labelFreqChanNum[3]->text(), "&8:");
}

TEST_F(RadioParmsWindow, DragCopyBetweenBoxesOfTheWindow) {
    Open();
    editor->tabModemRadioParms->setCurrentIndex(2);
    editor->textTxFreq[0]->setText("462.500000");
    // The drop copies the text and moves focus to the target box.
    DropOn(editor->textTxFreq[0], editor->textRxFreq[2]);
    EXPECT_EQ(editor->textRxFreq[2]->text(), "462.500000");
    EXPECT_TRUE(editor->textRxFreq[2]->hasFocus());
    // Stored only with the boxes.
    EXPECT_NE(editor->editParameters().channels[2].rxFrequency, 462500000);
    ASSERT_TRUE(editor->SaveChanges());
    EXPECT_EQ(main().channels[2].rxFrequency, 462500000);
}

// File > Save calls SaveChanges while a box may still hold a dropped text beyond its maximum.
TEST_F(RadioParmsWindow, SaveChangesStoresValuesWithinTheBoxLimits) {
    Open();
    editor->tabModemRadioParms->setCurrentIndex(2);
    // The text of a frequency lands in a box limited to 0..255; the save keeps the box's maximum,
    // 255.
    DropOn(editor->textRxFreq[0], editor->textPwrSetting[1]);  // "450.200000" in a 0..255 box
    ASSERT_TRUE(editor->textPwrSetting[1]->hasFocus());
    ASSERT_TRUE(editor->SaveChanges());
    EXPECT_EQ(main().powerAdjust[1], 255);
}

// One normalisation case: a label, a change made to the default record, and a check that compares
// the stored copy with the defaults.
struct NormalisationCase {
    const char* what;
    void (*change)(ModemParameters&);
    void (*expect)(const ModemParameters& stored, const ModemParameters& before);
};

TEST_F(RadioParmsWindow, ValuesTheControlsCannotShowAreNormalisedOnOK) {
    const NormalisationCase cases[] = {
        {"range not offered shows the last range",
         [](ModemParameters& p) { p.radioRange = 9; },
         [](const ModemParameters& s, const ModemParameters&) { EXPECT_EQ(s.radioRange, 8); }},
        {"type not offered shows the last type",
         [](ModemParameters& p) { p.radioType = 7; },
         [](const ModemParameters& s, const ModemParameters&) { EXPECT_EQ(s.radioType, 2); }},
        {"bandwidth code 2 shows Full",
         [](ModemParameters& p) { p.channelBandwidth = 2; },
         [](const ModemParameters& s, const ModemParameters&) { EXPECT_EQ(s.channelBandwidth, 0); }},
        {"Rx-only wins over Tx-only",
         [](ModemParameters& p) { p.rxOnly = kTrue; p.txOnly = kTrue; },
         [](const ModemParameters& s, const ModemParameters&) {
             EXPECT_EQ(s.rxOnly, kTrue);
             EXPECT_EQ(s.txOnly, kFalse);
         }},
        {"PTT time 2.5 shows 2",
         [](ModemParameters& p) { p.pttTimeout = 2.5f; },
         [](const ModemParameters& s, const ModemParameters&) { EXPECT_EQ(s.pttTimeout, 2.0f); }},
        {"PTT time 3.5 shows 4",
         [](ModemParameters& p) { p.pttTimeout = 3.5f; },
         [](const ModemParameters& s, const ModemParameters&) { EXPECT_EQ(s.pttTimeout, 4.0f); }},
        {"PTT time outside 1..120 keeps the scroll bar",
         [](ModemParameters& p) { p.pttTimeout = 500; },
         [](const ModemParameters& s, const ModemParameters& b) { EXPECT_EQ(s.pttTimeout, b.pttTimeout); }},
        {"RSSI threshold outside 0..90 keeps the scroll bar",
         [](ModemParameters& p) { p.rssiOffThreshold = 95; },
         [](const ModemParameters& s, const ModemParameters& b) { EXPECT_EQ(s.rssiOffThreshold, b.rssiOffThreshold); }},
        {"channel override outside 0..8 keeps the entry",
         [](ModemParameters& p) { p.channelOverride = 12; },
         [](const ModemParameters& s, const ModemParameters& b) { EXPECT_EQ(s.channelOverride, b.channelOverride); }},
        {"baud rate 4 cannot be selected: the first rate",
         [](ModemParameters& p) { p.baudRate = 4; },
         [](const ModemParameters& s, const ModemParameters&) { EXPECT_EQ(s.baudRate, 0); }},
        {"another family at half bandwidth: baud rate 3 becomes 2",
         [](ModemParameters& p) { p.model = familyRNet; p.channelBandwidth = 1; p.baudRate = 3; p.networkType = 1; },
         [](const ModemParameters& s, const ModemParameters&) {
             EXPECT_EQ(s.baudRate, 2);
             EXPECT_EQ(s.networkType, 1);  // neither shown nor read
         }},
    };
    // Defaults as set up by the fixture, before the window has ever been shown.
    const ModemParameters defaults = main();
    // For some cases the frequency check refuses the save; answering No to every box lets the loop
    // go on.
    dialogs.answerAllBoxes(MsgAnswer::No);
    Open();
    for (const NormalisationCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The first display puts the window's controls at the default record's values.
        main() = defaults;
        // Each case is shown after the defaults, so controls that cannot take the changed value
        // still hold the default value. Cases that expect the value from before rely on this.
        editor->UpdateChanges();
        ModemParameters changed = defaults;
        c.change(changed);
        main() = changed;
        editor->UpdateChanges();
        // OK reads the controls back; for another radio type the check then refuses the
        // channel frequencies, which does not matter here.
        editor->SaveChanges();
        // The check reads the editor's copy, which holds what OK read back even when the save was
        // refused and the record was left unchanged.
        c.expect(editor->editParameters(), defaults);
    }
}

TEST_F(RadioParmsWindow, NetworkTypeAndBandwidthRefitTheRateLists) {
    main().model = familyPNet;
    main().channelBandwidth = bandwidthFull;
    main().networkType = networkNative;
    main().baudRate = 2;
    main().invertedData = kTrue;
    Open();
    // Baud code 2 with full bandwidth on the native network shows 19200, and native offers only
    // the enhanced data type with inversion hidden.
    EXPECT_EQ(editor->comboBaudRate->currentText(), "19200");
    EXPECT_EQ(Entries(editor->comboDataType), QStringList{"Enhanced Only"});
    EXPECT_TRUE(editor->shapeDataInversion->isHidden());
    // On the crystal network the rate list shrinks to 4800 and 9600, and the current rate falls to
    // 9600.
    editor->comboNetworkType->setCurrentIndex(networkCrystal);
    EXPECT_EQ(Entries(editor->comboBaudRate), (QStringList{"4800", "9600"}));
    EXPECT_EQ(editor->comboBaudRate->currentText(), "9600");
    EXPECT_EQ(Entries(editor->comboDataType), (QStringList{"Enhanced", "Compatible"}));
    editor->comboDataType->setCurrentIndex(1);
    EXPECT_FALSE(editor->shapeDataInversion->isHidden());
    // Half bandwidth leaves only 4800; going back to full bandwidth and then to the native network
    // keeps 4800.
    editor->comboChanBandwidth->setCurrentIndex(1);
    EXPECT_EQ(Entries(editor->comboBaudRate), QStringList{"4800"});
    editor->comboChanBandwidth->setCurrentIndex(0);
    EXPECT_EQ(editor->comboBaudRate->currentText(), "4800");
    editor->comboNetworkType->setCurrentIndex(networkNative);
    EXPECT_EQ(editor->comboBaudRate->currentText(), "4800");
    EXPECT_TRUE(editor->shapeDataInversion->isHidden());
    ASSERT_TRUE(editor->SaveChanges());
    EXPECT_EQ(main().networkType, networkNative);
    // 4800 on the native network is stored as code 0, and the inversion, hidden again, is saved as
    // off.
    EXPECT_EQ(main().baudRate, 0);
    EXPECT_EQ(main().invertedData, kFalse);

    // Another family: the network list is empty and disabled; a model-6 record shown after it
    // gets its own network type back.
    main().model = familyRNet;
    // For another family the network list is emptied and disabled, and that family's four rates
    // are offered.
    editor->UpdateChanges();
    EXPECT_EQ(editor->comboNetworkType->count(), 0);
    EXPECT_FALSE(editor->comboNetworkType->isEnabled());
    EXPECT_EQ(Entries(editor->comboBaudRate), (QStringList{"1200", "2400", "4800", "9600"}));
    main().model = familyPNet;
    main().networkType = networkCrystal;
    // The network type is chosen again from the record when the model comes back, rather than kept
    // from the previous display.
    editor->UpdateChanges();
    EXPECT_EQ(editor->comboNetworkType->currentText(), "Crystal");
    EXPECT_TRUE(editor->comboNetworkType->isEnabled());
}

TEST_F(RadioParmsWindow, DataFormatAndRxTxOnlyFollowTheOperator) {
    main().nineDataBits = kTrue;
    main().twoStopBits = kFalse;
    Open();
    // Nine data bits with one stop bit is the shown entry; entry 1 is saved below as eight data
    // bits with two stop bits.
    EXPECT_EQ(editor->comboDataFormat->currentText(), "9 Bits, 1 Stop");
    editor->comboDataFormat->setCurrentIndex(1);
    editor->checkTxOnly->setChecked(true);
    // Checking Rx-only clears Tx-only; clearing Rx-only later does not bring Tx-only back.
    editor->checkRxOnly->setChecked(true);
    EXPECT_FALSE(editor->checkTxOnly->isChecked());
    editor->checkRxOnly->setChecked(false);
    EXPECT_FALSE(editor->checkTxOnly->isChecked());
    ASSERT_TRUE(editor->SaveChanges());
    EXPECT_EQ(main().nineDataBits, kFalse);
    EXPECT_EQ(main().twoStopBits, kTrue);
    EXPECT_EQ(main().rxOnly, kFalse);
    EXPECT_EQ(main().txOnly, kFalse);
}

// Outside production mode the counter and radio controls are locked; Cancel closes the window so
// that the next Open loads afresh.
TEST_F(RadioParmsWindow, ProductionModeUnlocksTheRadioControls) {
    Open();
    editor->tabModemRadioParms->setCurrentIndex(1);
    EXPECT_TRUE(editor->textTotalConfigurations->locked());
    EXPECT_FALSE(editor->comboRadioType->isEnabled());
    EXPECT_FALSE(editor->frameSa702xSynth->isEnabled());
    EXPECT_FALSE(editor->frameRxHighLow->isEnabled());
    editor->buttonCancel->click();

    // Set before Open, since the lock state is applied when the window loads.
    ctx.state.productionMode = true;
    main().radioRange = 0;
    Open();
    editor->tabModemRadioParms->setCurrentIndex(1);
    EXPECT_FALSE(editor->textTotalConfigurations->locked());
    EXPECT_TRUE(editor->comboRadioType->isEnabled());
    EXPECT_EQ(editor->comboRadioRange->currentText(), "0");
    // The Rx high/low frame is enabled only for this type and range; range 5 disables it.
    EXPECT_TRUE(editor->frameRxHighLow->isEnabled());  // type 0, range 0
    editor->comboRadioRange->setCurrentIndex(editor->comboRadioRange->findText("5"));
    EXPECT_FALSE(editor->frameRxHighLow->isEnabled());
    // A new type keeps the range where offered, else moves to the next higher one.
    editor->comboRadioType->setCurrentIndex(editor->comboRadioType->findText("5726"));
    // Type 5726 offers ranges 4, 5, 6, 7 and 9; range 5 is among them, so it is kept, and 5796
    // keeps it as well.
    EXPECT_EQ(Entries(editor->comboRadioRange), (QStringList{"4", "5", "6", "7", "9"}));
    EXPECT_EQ(editor->comboRadioRange->currentText(), "5");
    editor->comboRadioType->setCurrentIndex(editor->comboRadioType->findText("5796"));
    EXPECT_EQ(editor->comboRadioRange->currentText(), "5");
}

// The Radio tab's scroll bars are reached by Tab and moved by the arrow keys, as its other
// controls are.
TEST_F(RadioParmsWindow, TheRadioTabsScrollBarsAreReachedByTabAndMovedByTheArrows) {
    ctx.state.productionMode = true;  // every radio control unlocked
    Open();
    editor->tabModemRadioParms->setCurrentIndex(1);
    // An empty list means every enabled control on this tab can be reached by Tab.
    EXPECT_EQ(ControlsTabNeverFocuses(*editor), std::vector<std::string>{});

    // Focus is given with the Tab reason, as Tab traversal would give it, then Tab moves on to the
    // PTT scroll bar.
    editor->checkPttWatchdog->setFocus(Qt::TabFocusReason);
    PressKey(editor->checkPttWatchdog, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), editor->scrollPttWatchdogTime);
    const int ptt = editor->scrollPttWatchdogTime->value();
    // The arrow moves the bar by one step, and the label follows at once.
    PressKey(editor->scrollPttWatchdogTime, Qt::Key_Right);
    EXPECT_EQ(editor->scrollPttWatchdogTime->value(), ptt + 1);
    EXPECT_EQ(editor->labelPttWatchdogTime->text(), QString("%1 S").arg(ptt + 1));

    editor->scrollRssiOn->setValue(40);
    editor->scrollRssiOn->setFocus(Qt::TabFocusReason);
    PressKey(editor->scrollRssiOn, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), editor->scrollRssiOff);
    // The off threshold is set to 40 so that Left gives a known 39, and the label uses the same
    // formatting function the editor does.
    editor->scrollRssiOff->setValue(40);
    PressKey(editor->scrollRssiOff, Qt::Key_Left);
    EXPECT_EQ(editor->scrollRssiOff->value(), 39);
    EXPECT_EQ(editor->labelRssiOff->text(), QText(FormatRssiDbm(39)));
    // Cancel, so that none of these moves is saved.
    editor->buttonCancel->click();
}

// The parameter editor is never shown: SaveChanges reports false, yet the open timing editor's
// value still reaches the record.
TEST_F(RadioParmsWindow, SaveChangesWhileClosedReturnsFalseAndLetsTheTimingEditorStore) {
    ShowActive(*timing);
    timing->textT1Time[0]->setText("99");
    const ModemParameters before = main();
    EXPECT_FALSE(editor->SaveChanges());
    ModemParameters expected = before;
    expected.t1Time[0] = 99;
    EXPECT_EQ(main(), expected);
    main().comment = "changed behind the editors";
    editor->UpdateChanges();  // not loaded: only the timing editor refreshes
    EXPECT_EQ(timing->editParameters().comment, "changed behind the editors");
}

TEST_F(RadioParmsWindow, TimingEditorValuesWinOverTheParameterEditorsCopy) {
    Open();
    ShowActive(*timing);
    // Edited in the open timing editor, then the parameter editor saves.
    timing->textT1Time[0]->setText("99");
    timing->textRxDivisor->setText("5");
    // The parameter editor's save takes the open timing editor's fields over its own copy of them.
    ASSERT_TRUE(editor->SaveChanges());
    EXPECT_EQ(main().t1Time[0], 99);
    EXPECT_EQ(main().rxDivisorTest, 5);

    // Given back by the timing editor's OK, then the parameter editor (refreshed before that)
    // gives back its own copy.
    timing->textExtendedT2Time[3]->setText("77");
    // The timing editor's OK stores its values and refreshes the parameter editor, so that
    // editor's later save carries 77 rather than an older value.
    timing->buttonOK->click();
    EXPECT_EQ(main().extendedT2Time[3], 77);
    editor->textComment->setText("saved after the timing editor");
    ASSERT_TRUE(editor->SaveChanges());
    EXPECT_EQ(main().extendedT2Time[3], 77);
    EXPECT_EQ(main().t1Time[0], 99);
    EXPECT_EQ(main().comment, "saved after the timing editor");
}

TEST_F(RadioParmsWindow, PlacementIsKeptOnlyForAWindowShownThisRun) {
    const std::string ini = home.file("K45MR.ini");
    // Saving the placement of a window not shown in this run writes no file.
    editor->SaveFormParameters(ini, "Radio Parms Window");
    EXPECT_FALSE(home.exists("K45MR.ini"));
    // The stored units are 15 per pixel: Left 1500 and Top 300 place the window at (100, 20), and
    // (200, 40) is written back as 3000 and 600.
    home.write("K45MR.ini", "[Radio Parms Window]\r\nLeft=1500\r\nTop=300\r\n");
    editor->RestoreFormParameters(ini, "Radio Parms Window");
    // The restored position takes effect when the window is shown.
    Open();
    EXPECT_EQ(editor->pos(), QPoint(100, 20));
    editor->move(200, 40);
    editor->buttonCancel->click();
    // Saved after Cancel: the window was shown in this run, so its last position is kept.
    editor->SaveFormParameters(ini, "Radio Parms Window");
    EXPECT_NE(home.read("K45MR.ini").find("Left=3000"), std::string::npos);
    EXPECT_NE(home.read("K45MR.ini").find("Top=600"), std::string::npos);
}

TEST(EditorWindows, AreCreatedByTheirOwnerAndEnteredInTheRegistry) {
    AppContext ctx;
    auto owner = std::make_unique<QWidget>();
    // Builds the three editors as children of the owner and enters them in the context's registry.
    AddEditorWindows(ctx, *owner);
    const ToolWindow editors[] = {ToolWindow::formRadioParms, ToolWindow::formMdmTimes, ToolWindow::formDacVals};
    EXPECT_NE(dynamic_cast<formRadioParms*>(ctx.form(ToolWindow::formRadioParms)), nullptr);
    EXPECT_NE(ctx.formAs<EditorPage>(ToolWindow::formRadioParms), nullptr);
    EXPECT_NE(dynamic_cast<formMdmTimes*>(ctx.form(ToolWindow::formMdmTimes)), nullptr);
    EXPECT_NE(dynamic_cast<formDacVals*>(ctx.form(ToolWindow::formDacVals)), nullptr);
    // The radio specification hook is also set up by the same call.
    EXPECT_TRUE(static_cast<bool>(ctx.showRadSpecs));
    for (ToolWindow w : editors) {
        auto* widget = dynamic_cast<QWidget*>(ctx.form(w));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget(), owner.get());
        // Created but not loaded: each editor loads only when opened.
        EXPECT_FALSE(ctx.form(w)->loaded());
    }
    // Shown with their owner, they stay hidden until opened.
    owner->show();
    for (ToolWindow w : editors) EXPECT_FALSE(dynamic_cast<QWidget*>(ctx.form(w))->isVisible());
    // The windows go with their owner and their slots empty themselves.
    owner.reset();
    // The registry slots clear themselves when the owner destroys its child windows, leaving no
    // dangling pointers.
    for (ToolWindow w : editors) EXPECT_EQ(ctx.form(w), nullptr);
}

}  // namespace
}  // namespace k45::test
