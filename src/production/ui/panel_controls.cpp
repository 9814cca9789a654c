/*
 * Builds the controls shared by the test panels, inside a window given by the caller. PanelColumns
 * splits the window into two columns, and each PanelControlSet Build method creates one group of
 * controls and fills the pointers that PanelControls later writes the dialogue's values into. Two
 * constexpr tables drive the adjustment options and the transmit mode list. Static asserts keep
 * the tables in the order of their enums, so a place in the list can stand for a value and back.
 */
#include "production/ui/panel_controls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

#include "ui/control_kit.h"
#include "ui/window_utils.h"

namespace k45 {

namespace {

// The adjust options and their value labels, one row per adjust value in the order of
// AdjustValue (the option's index is the value's place).
struct AdjustRow {
    AdjustValue value;
    const char* caption;  // CN/FC's follows the synthesizer and the direction
    const char* labelName;
};
// The table's order is checked at compile time below.
constexpr AdjustRow kAdjustRows[] = {
    {AdjustValue::RxGain, "Rx Gain Ad&j:", "labelGainAdj"},
    {AdjustValue::TxDeviation, "Tx Deviation Ad&j:", "labelDevAdj"},
    {AdjustValue::FrontEnd, "Front-End Ad&j:", "labelFrontEndAdj"},
    {AdjustValue::ModFlatness, "Mod Flatness Ad&j:", "labelModAdj"},
    {AdjustValue::Power, "Power Ad&j:", "labelPwrAdj"},
    {AdjustValue::RssiCal, "RSSI Cal Ad&j:", "labelRssiCalAdj"},
    {AdjustValue::PowerCal, "Power Cal Ad&j:", "labelPwrCalAdj"},
    {AdjustValue::CnFc, "Rx CN Ad&j:", "labelCnFcAdj"},
};
// Fails when the count differs or any row is out of place, e.g. swapping the first two rows puts
// TxDeviation at place 0 and stops the build.
constexpr bool AdjustRowsInOrder() {
    if (std::size(kAdjustRows) != static_cast<std::size_t>(kAdjustValueCount)) return false;
    for (std::size_t i = 0; i < std::size(kAdjustRows); ++i)
        if (static_cast<std::size_t>(kAdjustRows[i].value) != i) return false;
    return true;
}
static_assert(AdjustRowsInOrder(), "kAdjustRows must list every adjust value in the order of AdjustValue");

// The entries of comboTransmitMode: each one's item data is its mode, its place in the list.
struct TransmitModeRow {
    TransmitMode mode;
    const char* name;
};
constexpr TransmitModeRow kTransmitModes[] = {
    {TransmitMode::Tone, "Tone"},
    {TransmitMode::ModBalance, "Mod Balance"},
    {TransmitMode::RandomData, "Random Data"},
    {TransmitMode::NoModulation, "No Modulation"},
};
constexpr bool TransmitModesInOrder() {
    for (std::size_t i = 0; i < std::size(kTransmitModes); ++i)
        if (static_cast<std::size_t>(kTransmitModes[i].mode) != i) return false;
    // The count check assumes NoModulation is the last mode, which gives four modes.
    return std::size(kTransmitModes) == static_cast<std::size_t>(TransmitMode::NoModulation) + 1;
}
static_assert(TransmitModesInOrder(), "kTransmitModes must list the modes in the order of TransmitMode");

// A value shown without a frame, wide enough for its widest text.
QLabel* PlainValue(QWidget* parent, const char* name, const char* text, const char* widest) {
    // The width is the advance of the widest text plus 4 pixels, e.g. "-128" for the adjust
    // values, so no later value is cut off.
    return kit::Value(parent, name, text, parent->fontMetrics().horizontalAdvance(widest) + 4,
                      Qt::AlignLeft | Qt::AlignVCenter, QFrame::NoFrame | QFrame::Plain);
}

// A box that is not editable is locked, and the window as drag group keeps drags among the boxes
// of this one window.
NumBox* FrequencyBox(QWidget* window, const LocaleInfo& locale, const char* name, bool editable, bool takesDrops) {
    auto* box = new NumBox(locale, window);
    box->setObjectName(name);
    box->setNumType(NumBox::numDecimal);
    box->setNumFormat("0.000000");
    box->setNumMin(100);
    box->setNumMax(999);
    box->setNumMaxLength(10);
    box->setSteps(0.01, 0.1);
    box->setCtrlSteps(1, 10);
    box->setLocked(!editable);
    box->setDragGroup(window);
    box->setAcceptDrops(takesDrops);
    box->setText("0.000000");
    box->setMaximumWidth(110);
    return box;
}

}  // namespace

// The row layout becomes the window's layout, and the two columns belong to it, left added first.
std::pair<QVBoxLayout*, QVBoxLayout*> PanelColumns(QWidget* window) {
    auto* top = new QHBoxLayout(window);
    top->setContentsMargins(6, 6, 6, 6);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    top->addLayout(left);
    top->addLayout(right);
    return {left, right};
}

void PanelControlSet::BuildFrequencyBoxes(QWidget* window, const LocaleInfo& locale, bool editable, bool takesDrops) {
    textRxFreq = FrequencyBox(window, locale, "textRxFreq", editable, takesDrops);
    textTxFreq = FrequencyBox(window, locale, "textTxFreq", editable, takesDrops);
}

void PanelControlSet::BuildTransmitMode(QWidget* window, QGridLayout* grid, int row) {
    comboTransmitMode = new QComboBox(window);
    comboTransmitMode->setObjectName("comboTransmitMode");
    // Each item's data equals its place in the list, as the static assert above requires.
    for (const TransmitModeRow& m : kTransmitModes) comboTransmitMode->addItem(m.name, static_cast<int>(m.mode));
    comboTransmitMode->setMaximumWidth(110);
    // The scroll bar is a control of its own: Tab and its caption's key reach it.
    scrollTxTime = kit::HScroll(window, "scrollTxTime", 1, 60, 5, 80);
    // The label is sized for "60 S", the widest time at the scroll bar's maximum of 60.
    labelTxTime = PlainValue(window, "labelTxTime", "1 S", "60 S");
    grid->addWidget(BuddyCaption("Tx Mo&de:", comboTransmitMode), row, 0);
    grid->addWidget(comboTransmitMode, row, 1);
    grid->addWidget(BuddyCaption("T&x Time:", scrollTxTime), row, 2);
    grid->addWidget(scrollTxTime, row, 3);
    grid->addWidget(labelTxTime, row, 4);
}

void PanelControlSet::BuildSynthesizer(QWidget* window) {
    frameSa702xSynth = new QGroupBox("Synthesi&zer", window);
    frameSa702xSynth->setObjectName("frameSa702xSynth");
    auto* sl = new QHBoxLayout(frameSa702xSynth);
    optionSa7025Synth = new QRadioButton("SA7025", frameSa702xSynth);
    optionSa7025Synth->setObjectName("optionSa7025Synth");
    // SA7025 starts checked, so one option of the pair is always shown as chosen.
    optionSa7025Synth->setChecked(true);
    optionSa7026Synth = new QRadioButton("SA7026 SA8026", frameSa702xSynth);
    optionSa7026Synth->setObjectName("optionSa7026Synth");
    sl->addWidget(optionSa7025Synth);
    sl->addWidget(optionSa7026Synth);
}

void PanelControlSet::BuildAdjustments(QWidget* window, const LocaleInfo& locale, const char* directCaption,
                                       std::function<void(AdjustValue)> selected) {
    frameAdjustments = new QGroupBox("Adjustments:", window);
    frameAdjustments->setObjectName("frameAdjustments");
    auto* al = new QGridLayout(frameAdjustments);
    al->setVerticalSpacing(2);
    // Rows i % 4 and column pairs (i / 4) * 2 give two columns of four, e.g. i = 5 (RssiCal) goes
    // to row 1, columns 2 and 3.
    for (int i = 0; i < kAdjustValueCount; ++i) {
        const AdjustRow& row = kAdjustRows[i];
        const AdjustValue adjust = row.value;
        auto* option = new QRadioButton(row.caption, frameAdjustments);
        // CN/FC has no place in the seven optionAdjSelect slots and starts disabled until
        // SetCnFcEnabled turns it on.
        if (adjust != AdjustValue::CnFc) {
            optionAdjSelect[static_cast<std::size_t>(i)] = option;
            option->setObjectName(QString("optionAdjSelect_%1").arg(i));
        } else {
            optionCnFcAdjSelect = option;
            option->setObjectName("optionCnFcAdjSelect");
            option->setEnabled(false);
        }
        QLabel* value = adjustLabels[static_cast<std::size_t>(i)] =
            PlainValue(frameAdjustments, row.labelName, "0", "-128");
        al->addWidget(option, i % 4, (i / 4) * 2);
        al->addWidget(value, i % 4, (i / 4) * 2 + 1);
        // toggled fires for the option turned off as well as the one turned on, so only the "on"
        // call is passed, giving one report per choice.
        QObject::connect(option, &QRadioButton::toggled, window, [selected, adjust](bool on) {
            if (on) selected(adjust);
        });
    }
    // The handlers are already connected, so checking Power here calls `selected` with Power
    // during construction.
    optionAdjSelect[static_cast<std::size_t>(AdjustValue::Power)]->setChecked(true);
    // The signed type with -128..255 covers both signed and unsigned adjust ranges.
    textDirectDac = new NumBox(locale, frameAdjustments);
    textDirectDac->setObjectName("textDirectDac");
    textDirectDac->setNumType(NumBox::numSigned);
    textDirectDac->setNumMin(-128);
    textDirectDac->setNumMax(255);
    textDirectDac->setNumMaxLength(4);
    // The panel limits the value to the selected adjust's own range when it is sent.
    textDirectDac->setTypedPastLimits(true);
    textDirectDac->setSteps(1, 10);
    textDirectDac->setDragGroup(window);
    textDirectDac->setMaximumWidth(70);
    buttonDirectDac = kit::Button(frameAdjustments, "buttonDirectDac", "&Send");
    // Row 4 lies below the four rows of options.
    al->addWidget(BuddyCaption(directCaption, textDirectDac), 4, 0);
    al->addWidget(textDirectDac, 4, 1);
    al->addWidget(buttonDirectDac, 4, 2);
}

}  // namespace k45
