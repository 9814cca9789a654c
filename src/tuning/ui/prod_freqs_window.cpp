/*
 * Edits the production test parameters on three tabs: frequencies and default tune values,
 * advanced adjustments, and RSSI temperature compensation. The controls mirror the editor's
 * ProdFreqsControls. Every user event runs through Edit: Collect copies the control texts into the
 * editor, the event acts on the editor, and ShowControls writes the editor's state back with
 * signals blocked. Form_Load fills the editor from the app state's testParameters, and
 * UpdateChanges merges that record in again. SaveChanges writes editor_.Save() back into the
 * state; OK saves and then closes, and Cancel closes without writing anything.
 */
#include "tuning/ui/prod_freqs_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <optional>

#include "base/converters.h"
#include "platform/qt/qt_text.h"
#include "tuning/tune_selection.h"
#include "tuning/ui/captioned_grid.h"
#include "ui/combo_fillers.h"
#include "ui/control_kit.h"
#include "ui/num_box.h"
#include "ui/window_utils.h"
#include "wiring/app_context.h"

namespace k45 {
namespace {

QString Num(int v) { return QString::number(v); }

// An empty optional clears the selection with index -1. A value that no item carries as data also
// gives -1, because findData returns -1 for it.
void SelectData(QComboBox& combo, const std::optional<std::int32_t>& data) {
    combo.setCurrentIndex(data ? combo.findData(*data) : -1);
}

}  // namespace

formProdFreqs::formProdFreqs(AppContext& ctx, QWidget* parent)
    : ToolWindowBase(ctx, "formProdFreqs", "Edit Production Parameters", Placement::Saved, parent),
      editor_(ctx.state, ctx.state.locale) {
    const LocaleInfo& loc = ctx_.state.locale;
    // Shared NumBox setup for every numeric box. The whole-number steps of 1 and 10 are replaced
    // on the frequency and Vpp boxes after creation.
    auto box = [&](const char* name, int type, double min, double max, int length) {
        auto* b = new NumBox(loc);
        b->setObjectName(name);
        b->setNumType(type);
        b->setNumMin(min);
        b->setNumMax(max);
        b->setNumMaxLength(length);
        b->setSteps(1, 10);
        b->setDragGroup(this);
        b->setMaximumWidth(90);
        b->setAlignment(Qt::AlignRight);
        return b;
    };

    // ---- tab 0
    frameFrequencySettings = new QGroupBox("Frequency Settings:");
    comboRadioType = new QComboBox;
    comboRadioType->setObjectName("comboRadioType");
    comboRadioRange = new QComboBox;
    comboRadioRange->setObjectName("comboRadioRange");
    // Each item's data equals its number. The range is chosen through SelectData and itemData, not
    // through the item's index.
    for (int r = 0; r <= 9; ++r) comboRadioRange->addItem(Num(r), r);
    comboRxOffset = new QComboBox;
    comboRxOffset->setObjectName("comboRxOffset");
    comboTxOffset = new QComboBox;
    comboTxOffset->setObjectName("comboTxOffset");
    // Both offset lists get the same entries, with no item data. Collect and ShowControls use the
    // raw index as rxOffset and txOffset.
    for (int i = 0; i < kOffsetEntryCount; ++i) {
        comboRxOffset->addItem(QText(OffsetEntryText(i)));
        comboTxOffset->addItem(QText(OffsetEntryText(i)));
    }
    auto* synth = new QGroupBox("Synthesi&zer");
    optionSa7025Synth = new QRadioButton("SA7025");
    optionSa7026Synth = new QRadioButton("SA7026 SA8026");
    optionSa7025Synth->setObjectName("optionSa7025Synth");
    optionSa7026Synth->setObjectName("optionSa7026Synth");
    // This is only the initial choice; ShowControls checks one of the two buttons from c.sa7026
    // each time it runs.
    optionSa7025Synth->setChecked(true);
    auto* sl = new QVBoxLayout(synth);
    sl->addWidget(optionSa7025Synth);
    sl->addWidget(optionSa7026Synth);
    auto* top = new QGridLayout;
    AddCaptioned(*top, 0, 0, "Ra&dio:", comboRadioType);
    AddCaptioned(*top, 1, 0, "Ran&ge:", comboRadioRange);
    AddCaptioned(*top, 0, 2, "&Rx Offset:", comboRxOffset);
    AddCaptioned(*top, 1, 2, "&Tx Offset:", comboTxOffset);
    top->addWidget(synth, 0, 4, 2, 1);

    auto* freqs = new QGridLayout;
    freqs->addWidget(new QLabel("Test Frequencies"), 0, 0, 1, 3);
    freqs->addWidget(new QLabel("Chan"), 1, 0);
    freqs->addWidget(new QLabel("Rx Frequency"), 1, 1);
    freqs->addWidget(new QLabel("Tx Frequency:"), 1, 2);
    const char* const rows[3] = {"&Low:", "&Mid:", "&High:"};
    for (int p = 0; p < 3; ++p) {
        const auto i = static_cast<std::size_t>(p);
        // Frequencies are decimal values from 100 to 999 with six decimals shown. Plain steps are
        // 0.01 and 0.1, and Ctrl steps are 1 and 10.
        textRxFreq[i] = box(("textRxFreq" + std::to_string(p)).c_str(), NumBox::numDecimal, 100, 999, 10);
        textTxFreq[i] = box(("textTxFreq" + std::to_string(p)).c_str(), NumBox::numDecimal, 100, 999, 10);
        for (NumBox* b : {textRxFreq[i], textTxFreq[i]}) {
            b->setNumFormat("0.000000");
            b->setSteps(0.01, 0.1);
            b->setCtrlSteps(1, 10);
        }
        AddCaptioned(*freqs, p + 2, 0, rows[p], textRxFreq[i]);
        freqs->addWidget(textTxFreq[i], p + 2, 2);
    }
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Default Tune Values"), 0, 0, 1, 3);
    // A 3×3 grid where column c is a tune parameter and row p is a test point. The captions set
    // here are replaced in ShowControls by the parameters starting at c.firstTuneParm.
    for (int c = 0; c < 3; ++c) {
        const auto ci = static_cast<std::size_t>(c);
        labelDefaultTune[ci] = new QLabel(ProdTuneParmCaption(c));
        grid->addWidget(labelDefaultTune[ci], 1, c, Qt::AlignHCenter);
        for (int p = 0; p < 3; ++p) {
            textDefault[ci][static_cast<std::size_t>(p)] =
                box(("textDefault_" + std::to_string(c) + "_" + std::to_string(p)).c_str(), NumBox::numUnsigned, 0, 255, 3);
            grid->addWidget(textDefault[ci][static_cast<std::size_t>(p)], p + 2, c);
        }
    }
    // Its value is passed to editor_.MoveTuneGrid as the first tune parameter shown, which shifts
    // the grid's columns.
    scrollTuneParms = kit::HScroll(nullptr, "scrollTuneParms", 0, 4, 2);
    grid->addWidget(scrollTuneParms, 5, 0, 1, 3);
    auto* lower = new QHBoxLayout;
    lower->addLayout(freqs);
    lower->addSpacing(16);
    lower->addLayout(grid);
    auto* f0 = new QVBoxLayout(frameFrequencySettings);
    f0->addLayout(top);
    f0->addLayout(lower);
    f0->addStretch();

    // ---- tab 1
    frameAdvancedSettings = new QGroupBox("Advanced Settings:");
    textGainAdj = box("textGainAdj", NumBox::numUnsigned, 0, 255, 3);
    textDevAdj = box("textDevAdj", NumBox::numUnsigned, 0, 255, 3);
    // Signed from -128 to 127, so the length of 4 leaves room for the minus sign, as in "-128".
    textRssiCalAdj = box("textRssiCalAdj", NumBox::numSigned, -128, 127, 4);
    textPwrCalAdj = box("textPwrCalAdj", NumBox::numUnsigned, 0, 255, 3);
    textRxGainVpp = box("textRxGainVpp", NumBox::numDecimal, 0, 5, 3);
    textRxGainVpp->setNumFormat("0.0");
    textRxGainVpp->setSteps(0.1, 1.0);
    scrollTxTime = kit::HScroll(nullptr, "scrollTxTime", 1, 60, 5);
    labelTxTime = new QLabel("1 S");
    auto* a = new QGridLayout(frameAdvancedSettings);
    AddCaptioned(*a, 0, 0, "&Rx Gain:", textGainAdj);
    AddCaptioned(*a, 0, 2, "RSSI C&al Adj:", textRssiCalAdj);
    AddCaptioned(*a, 1, 0, "&Tx Deviation:", textDevAdj);
    AddCaptioned(*a, 1, 2, "Power Ca&l Adj:", textPwrCalAdj);
    AddCaptioned(*a, 2, 0, "R&x Gain Vpp:", textRxGainVpp);
    a->addWidget(BuddyCaption("Tx Ti&me:", scrollTxTime), 3, 0);
    a->addWidget(scrollTxTime, 3, 1, 1, 2);
    a->addWidget(labelTxTime, 3, 3);
    a->setRowStretch(4, 1);

    // ---- tab 2
    frameRssi = new QGroupBox("RSSI Temperature Compensation:");
    comboRssiDbmPoint = new QComboBox;
    comboRssiDbmPoint->setObjectName("comboRssiDbmPoint");
    comboRssiTempPoint = new QComboBox;
    comboRssiTempPoint->setObjectName("comboRssiTempPoint");
    // The bar holds a raw position; the label beside it shows FormatRssiDbm of that position, not
    // the position itself.
    scrollRssiDbmValue = kit::HScroll(nullptr, "scrollRssiDbmValue", 0, 90, 10, 160);
    labelRssiDbmValue = new QLabel("-130 dBm");
    textRssiTemp = box("textRssiTemp", NumBox::numSigned, -80, 200, 3);
    textRssiA2D = box("textRssiA2D", NumBox::numUnsigned, 0, 255, 3);
    auto* r = new QGridLayout(frameRssi);
    AddCaptioned(*r, 0, 0, "R&SSI Test Point:", comboRssiDbmPoint);
    AddCaptioned(*r, 1, 0, "RSSI (d&Bm) Value:", scrollRssiDbmValue);
    r->addWidget(labelRssiDbmValue, 1, 2);
    AddCaptioned(*r, 2, 0, "&Temp Test Point:", comboRssiTempPoint);
    AddCaptioned(*r, 2, 2, "Te&mperature (C):", textRssiTemp);
    r->addWidget(new QLabel("C"), 2, 4);
    AddCaptioned(*r, 3, 0, "RSSI &A/D Value:", textRssiA2D);
    r->setRowStretch(4, 1);

    tabProductionFreqs = new QTabWidget;
    tabProductionFreqs->setObjectName("tabProductionFreqs");
    tabProductionFreqs->addTab(frameFrequencySettings, "Fre&quencies");
    tabProductionFreqs->addTab(frameAdvancedSettings, "Ad&vanced");
    tabProductionFreqs->addTab(frameRssi, "RSS&I Info");
    auto* v = new QVBoxLayout(this);
    v->addWidget(tabProductionFreqs);
    v->addLayout(FootRow({{&buttonOK, "buttonOK", "&OK"}, {&buttonCancel, "buttonCancel", "&Cancel"}}));

    // Items are added after the combos are built. Each index is 0-based and goes straight to
    // SelectRssiPoint or SelectTempPoint.
    for (int i = 0; i < kProdRssiPoints; ++i) {
        comboRssiDbmPoint->addItem("Point " + Num(i + 1));
        comboRssiTempPoint->addItem("Point " + Num(i + 1));
    }

    // Index -1 means no selection and is ignored. The editor receives the item's data, which is
    // the type or range number, not the list index.
    connect(comboRadioType, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) Edit([&] { editor_.SelectType(comboRadioType->itemData(i).toInt()); });
    });
    connect(comboRadioRange, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) Edit([&] { editor_.SelectRange(comboRadioRange->itemData(i).toInt()); });
    });
    connect(comboRssiDbmPoint, &QComboBox::currentIndexChanged, this,
            [this](int p) { Edit([&] { editor_.SelectRssiPoint(p); }); });
    connect(comboRssiTempPoint, &QComboBox::currentIndexChanged, this,
            [this](int t) { Edit([&] { editor_.SelectTempPoint(t); }); });
    connect(scrollTuneParms, &QScrollBar::valueChanged, this,
            [this](int first) { Edit([&] { editor_.MoveTuneGrid(first); }); });
    connect(tabProductionFreqs, &QTabWidget::currentChanged, this,
            [this](int tab) { Edit([&] { editor_.SelectTab(tab); }); });
    // These two bars bypass Edit and only refresh their label. Their values reach the editor at
    // the next Collect.
    connect(scrollTxTime, &QScrollBar::valueChanged, this, [this](int p) { labelTxTime->setText(Num(p) + " S"); });
    connect(scrollRssiDbmValue, &QScrollBar::valueChanged, this,
            [this](int p) { labelRssiDbmValue->setText(QText(FormatRssiDbm(static_cast<std::int16_t>(p)))); });
    // SaveChanges returns false before the form is loaded, but the form closes in either case.
    connect(buttonOK, &QPushButton::clicked, this, [this] {
        SaveChanges();
        CloseForm();
    });
    connect(buttonCancel, &QPushButton::clicked, this, [this] { CloseForm(); });
    FocusedButtonsAnswerEnter(*this);
}

formProdFreqs::~formProdFreqs() = default;

// Loads before showing, so the first ShowControls draws the record rather than the editor's
// defaults.
void formProdFreqs::Form_Load() {
    editor_.Load(ctx_.state.testParameters);
    ShowControls();
}

void formProdFreqs::UpdateChanges() {
    if (!loaded()) return;
    // A list a record value does not fit keeps what it holds.
    Collect();
    // Collect runs first, so text the user has typed but not yet saved goes into the merge instead
    // of being overwritten.
    editor_.Update(ctx_.state.testParameters);
    ShowControls();
}

bool formProdFreqs::SaveChanges() {
    if (!loaded()) return false;
    Collect();
    // Collect runs before Save so the saved record includes the current box texts, not only the
    // values from the last event.
    ctx_.state.testParameters = editor_.Save();
    ShowControls();
    return true;
}

template <class Event>
void formProdFreqs::Edit(Event event) {
    Collect();
    event();
    ShowControls();
}

// Only free-entry values are read here. Type, range, the RSSI and temperature points, the tune
// grid offset and the tab reach the editor through their event handlers instead.
void formProdFreqs::Collect() {
    ProdFreqsControls& c = editor_.controls();
    c.rxOffset = comboRxOffset->currentIndex();
    c.txOffset = comboTxOffset->currentIndex();
    c.sa7026 = optionSa7026Synth->isChecked();
    // limitedText is taken as the box's value, and the editor parses it later.
    const auto text = [](const NumBox* b) { return b->limitedText().toStdString(); };
    for (std::size_t p = 0; p < 3; ++p) {
        c.rxFreq[p] = text(textRxFreq[p]);
        c.txFreq[p] = text(textTxFreq[p]);
        for (std::size_t col = 0; col < 3; ++col) c.tuneGrid[col][p] = text(textDefault[col][p]);
    }
    c.gainAdj = text(textGainAdj);
    c.devAdj = text(textDevAdj);
    c.rssiCalAdj = text(textRssiCalAdj);
    c.pwrCalAdj = text(textPwrCalAdj);
    c.rxGainVpp = text(textRxGainVpp);
    c.txTime = scrollTxTime->value();
    c.rssiDbm = scrollRssiDbmValue->value();
    c.rssiTemp = text(textRssiTemp);
    c.rssiA2D = text(textRssiA2D);
}

void formProdFreqs::ShowControls() {
    const ProdFreqsControls& c = editor_.controls();
    // Shown from the editor: no handler runs.
    const QSignalBlocker blocks[] = {QSignalBlocker(comboRadioType),    QSignalBlocker(comboRadioRange),
                                     QSignalBlocker(comboRssiDbmPoint), QSignalBlocker(comboRssiTempPoint),
                                     QSignalBlocker(scrollTuneParms),   QSignalBlocker(tabProductionFreqs)};
    tabProductionFreqs->setCurrentIndex(c.tab);
    // The lists offer what the editor offers: the types and ranges the radio model enables.
    FillRadioTypeCombo(*comboRadioType, ctx_.state);
    SelectData(*comboRadioType, c.type);
    FillRadioRangeCombo(*comboRadioRange, ctx_.state, c.type.value_or(-1));
    SelectData(*comboRadioRange, c.range);
    comboRxOffset->setCurrentIndex(c.rxOffset);
    comboTxOffset->setCurrentIndex(c.txOffset);
    (c.sa7026 ? optionSa7026Synth : optionSa7025Synth)->setChecked(true);
    for (std::size_t p = 0; p < 3; ++p) {
        textRxFreq[p]->setText(QText(c.rxFreq[p]));
        textTxFreq[p]->setText(QText(c.txFreq[p]));
    }
    // The grid shows parameters firstTuneParm to firstTuneParm+2; for example, a value of 2
    // captions the columns with parameters 2, 3 and 4.
    scrollTuneParms->setValue(c.firstTuneParm);
    for (std::size_t col = 0; col < 3; ++col) {
        labelDefaultTune[col]->setText(ProdTuneParmCaption(c.firstTuneParm + static_cast<int>(col)));
        for (std::size_t p = 0; p < 3; ++p) textDefault[col][p]->setText(QText(c.tuneGrid[col][p]));
    }
    textGainAdj->setText(QText(c.gainAdj));
    textDevAdj->setText(QText(c.devAdj));
    textRssiCalAdj->setText(QText(c.rssiCalAdj));
    textPwrCalAdj->setText(QText(c.pwrCalAdj));
    textRxGainVpp->setText(QText(c.rxGainVpp));
    scrollTxTime->setValue(c.txTime);
    // The label reads the bar's value back, so it matches what the bar holds after setValue clamps
    // the value to the bar's range.
    labelTxTime->setText(Num(scrollTxTime->value()) + " S");
    comboRssiDbmPoint->setCurrentIndex(c.rssiPoint);
    comboRssiTempPoint->setCurrentIndex(c.tempPoint);
    scrollRssiDbmValue->setValue(c.rssiDbm);
    // Reads the bar back for the same reason as the Tx time label, so the dBm text matches the
    // position actually held.
    labelRssiDbmValue->setText(QText(FormatRssiDbm(static_cast<std::int16_t>(scrollRssiDbmValue->value()))));
    textRssiTemp->setText(QText(c.rssiTemp));
    textRssiA2D->setText(QText(c.rssiA2D));
    // Only the current page's frame is enabled.
    frameFrequencySettings->setEnabled(c.tab == 0);
    frameAdvancedSettings->setEnabled(c.tab == 1);
    frameRssi->setEnabled(c.tab == 2);
}

}  // namespace k45
