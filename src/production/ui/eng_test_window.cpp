/*
 * Builds the Engineer Test window and routes its controls to the engineer dialogue. The
 * constructor lays out two columns: the frequency boxes, the radio type and range lists, the
 * synthesizer, transmit mode and adjustments on the left, and diagnostics, the DDE checks and
 * labels, the key help and Close on the right. Each control's signal calls dialogue_, except DDE
 * enable, which goes to remote_. The dialogue answers through the TestPanelView overrides at the
 * end, which mostly set controls under QSignalBlocker so no handler fires back. Key presses in the
 * window's controls pass through eventFilter to HandleKey. Form_Load starts the remote link and
 * Form_Unload stops it.
 */
#include "production/ui/eng_test_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "wiring/app_context.h"
#include "base/ini_routines.h"
#include "model/app_state.h"
#include "platform/qt/qt_text.h"
#include "ui/key_stroke.h"
#include "ui/combo_fillers.h"
#include "ui/control_kit.h"
#include "ui/window_utils.h"

namespace k45 {

// remote_ is built after the base window, so dialogue() already exists, and this window serves as
// its EngRemoteView.
formEngTest::formEngTest(AppContext& ctx, QWidget* parent)
    : ProductionWindow(ctx, "formEngTest", "Engineer Test", Placement::Saved, parent),
      remote_(dialogue(), DialogueLinks::Of(ctx), *this) {
    auto [left, right] = PanelColumns(this);

    auto* g = new QGridLayout;
    BuildFrequencyBoxes(this, ctx.state.locale, true, true);
    comboRadioType = new QComboBox(this);
    comboRadioType->setObjectName("comboRadioType");
    // The item data is the type's place (0..2), not its number, so the dialogue picks types by
    // place.
    const char* types[3] = {"5716", "5726", "5796"};
    for (int t = 0; t < 3; ++t) comboRadioType->addItem(types[t], t);
    // No entry is selected, so SelectedData gives nothing until the dialogue chooses one through
    // SelectRadio.
    comboRadioType->setCurrentIndex(-1);
    comboRadioRange = new QComboBox(this);
    comboRadioRange->setObjectName("comboRadioRange");
    // Each range's item data equals its text, 0 through 9.
    for (int r = 0; r < 10; ++r) comboRadioRange->addItem(QString::number(r), r);
    comboRadioRange->setCurrentIndex(-1);
    g->addWidget(BuddyCaption("&Rx Freq:", textRxFreq), 0, 0);
    g->addWidget(textRxFreq, 0, 1);
    g->addWidget(BuddyCaption("&Tx Freq:", textTxFreq), 0, 2);
    g->addWidget(textTxFreq, 0, 3);
    g->addWidget(BuddyCaption("Ra&dio:", comboRadioType), 1, 0);
    g->addWidget(comboRadioType, 1, 1);
    g->addWidget(BuddyCaption("Ran&ge:", comboRadioRange), 1, 2);
    g->addWidget(comboRadioRange, 1, 3);
    left->addLayout(g);

    BuildSynthesizer(this);
    left->addWidget(frameSa702xSynth);

    auto* m = new QGridLayout;
    BuildTransmitMode(this, m, 0);
    left->addLayout(m);

    BuildAdjustments(this, ctx.state.locale,
                     "&Direct Adjust:", [this](AdjustValue a) { dialogue_->AdjustSelectChanged(a); });
    left->addWidget(frameAdjustments);

    // The diagnostics group here has the Diag En check but no level bar, so its level controls
    // stay null.
    diags = BuildDiagnosticsFrame(this, "&Select:", "Di&ag En:", "C&lear", false);
    right->addWidget(diags.frameDiags);
    auto* dde = new QGridLayout;
    checkTest = new QCheckBox("Test &1", this);
    checkTest->setObjectName("checkTest");
    checkTest->setChecked(true);
    checkDdeEnable = new QCheckBox("&DDE En:", this);
    checkDdeEnable->setObjectName("checkDdeEnable");
    labelDdeDst = kit::Label(this, "labelDdeDst", "Destination");
    labelDdeSrc = kit::Label(this, "labelDdeSrc", "Source");
    labelTest = kit::Label(this, "labelTest");
    dde->addWidget(checkTest, 0, 0);
    dde->addWidget(checkDdeEnable, 0, 1);
    dde->addWidget(labelDdeDst, 1, 0);
    dde->addWidget(labelDdeSrc, 1, 1);
    dde->addWidget(labelTest, 2, 0, 1, 2);
    right->addLayout(dde);
    auto* help = new QGridLayout;
    help->setVerticalSpacing(0);
    const char* helpTexts[] = {"Pg Up/Dn:", "Adj Up/Dn x 1", "Ctrl Pg Up/Dn:", "Adj Up/Dn x 10", "F5: Tx on Tx Freq",
                               "F6: Rx on Rx Freq"};
    // Row i / 2 and column i % 2 pair each key with its action, e.g. i = 3 puts "Adj Up/Dn x 10"
    // at row 1, column 1 beside "Ctrl Pg Up/Dn:".
    for (int i = 0; i < 6; ++i) help->addWidget(kit::Label(this, "labelHelp", helpTexts[i]), i / 2, i % 2);
    right->addLayout(help);
    buttonClose = kit::Button(this, "buttonClose", "&Close");
    right->addLayout(CentredButtons({buttonClose}));
    right->addStretch();

    // Both texts are sent whenever either box changes, so the dialogue always sees the pair.
    auto edited = [this] {
        dialogue_->FrequencyTextsEdited(textTxFreq->text().toStdString(), textRxFreq->text().toStdString());
    };
    // Typed, dropped or brought into range on leaving the box: the next send reads it.
    connect(textTxFreq, &QLineEdit::textChanged, this, edited);
    connect(textRxFreq, &QLineEdit::textChanged, this, edited);
    // activated fires only on the operator's choice, so selections made by SelectRadio are not
    // reported back.
    connect(comboRadioType, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { dialogue_->RadioTypeChosen(comboRadioType->currentData().toInt()); });
    connect(comboRadioRange, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { dialogue_->RadioRangeChosen(comboRadioRange->currentData().toInt()); });
    connect(optionSa7025Synth, &QRadioButton::clicked, this, [this] { dialogue_->Sa7025Clicked(); });
    connect(optionSa7026Synth, &QRadioButton::clicked, this, [this] { dialogue_->Sa7026Clicked(); });
    connect(comboTransmitMode, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { dialogue_->TransmitModeChanged(TransmitModeOf(i)); });
    connect(scrollTxTime, &QScrollBar::valueChanged, this, [this](int v) { dialogue_->TxTimeChanged(v); });
    connect(diags.comboDiagnosticSelect, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { dialogue_->DiagnosticSelectChanged(i); });
    connect(diags.checkDiagEn, &QCheckBox::toggled, this, [this](bool on) { dialogue_->DiagEnabledChanged(on); });
    connect(diags.buttonClearDiag, &QPushButton::clicked, this, [this] { dialogue_->ClearDiagnosticsButton(); });
    // Text that is not a number converts to 0 and is sent as 0.
    connect(buttonDirectDac, &QPushButton::clicked, this,
            [this] { dialogue_->DirectAdjust(textDirectDac->text().toInt()); });
    connect(checkTest, &QCheckBox::clicked, this, [this](bool on) { dialogue_->TestChecked(on); });
    connect(checkDdeEnable, &QCheckBox::clicked, this, [this](bool on) { remote_.DdeEnableClicked(on); });
    connect(buttonClose, &QPushButton::clicked, this, [this] { dialogue_->CloseButton(); });
    // Only the children that exist at this point are filtered, so later children would not reach
    // HandleKey.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    FocusedButtonsAnswerEnter(*this);
}

formEngTest::~formEngTest() = default;

// The frequencies are read into the shared engineer frequencies in the application state, not into
// the boxes.
void formEngTest::RestoreFormParameters(const std::string& fileName, const std::string& sectionName) {
    ToolWindowBase::RestoreFormParameters(fileName, sectionName);
    RadioSpec& f = ctx_.state.engineerFrequencies;
    ReadIniInto(ctx_.state.locale, fileName, sectionName, "Rx Freq", f.rxFrequency);
    ReadIniInto(ctx_.state.locale, fileName, sectionName, "Tx Freq", f.txFrequency);
}

// Writes the two frequencies from the shared state under the same keys that RestoreFormParameters
// reads.
void formEngTest::SaveWindowSettings(const std::string& fileName, const std::string& sectionName) {
    const RadioSpec& f = ctx_.state.engineerFrequencies;
    WriteWindowSetting(ctx_.state.locale, fileName, sectionName, "Rx Freq", f.rxFrequency);
    WriteWindowSetting(ctx_.state.locale, fileName, sectionName, "Tx Freq", f.txFrequency);
}

void formEngTest::Form_Load() {
    // Keys pressed while the parent has focus also reach HandleKey.
    if (parentWidget()) parentWidget()->installEventFilter(this);
    ProductionWindow::Form_Load();
    {
        // The blockers keep these starting values from reaching the dialogue as though the
        // operator had chosen them.
        const QSignalBlocker b1(comboTransmitMode), b2(scrollTxTime), b3(diags.comboDiagnosticSelect);
        comboTransmitMode->setCurrentIndex(0);
        scrollTxTime->setValue(6);
        diags.comboDiagnosticSelect->setCurrentIndex(0);
    }
    // The time label reads "0 S" and the scroll bar stays disabled until the dialogue sets the
    // transmit mode.
    SetTxTimeLabel("0 S", false);
    std::string error;
    // The error text is dropped, and a failed start leaves the window in local use.
    remote_.Start(&error);  // without the topic the panel still works locally
}

void formEngTest::Form_Unload() {
    // The DDE check is cleared under a blocker, so the next load starts with DDE off without
    // telling remote_.
    DialogueWindow::Form_Unload();
    remote_.Stop();
    const QSignalBlocker block(checkDdeEnable);
    checkDdeEnable->setChecked(false);
}

// Enter in the direct value box sends it as the Send button does. Any other key is offered to the
// dialogue, and the result tells whether the key was used.
bool formEngTest::HandleKey(QKeyEvent* e) {
    const KeyStroke key = KeyStrokeOf(*e);
    if (key.code == KeyCode::Enter && textDirectDac->hasFocus()) {
        dialogue_->DirectAdjust(textDirectDac->text().toInt());
        return true;
    }
    return dialogue_->KeyDown(key);
}

bool formEngTest::eventFilter(QObject* watched, QEvent* event) {
    // Keys that are used stop here, and the rest go on to the base window's filter.
    if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event))) return true;
    return ToolWindowBase::eventFilter(watched, event);
}

// Both lists are set without running their handlers. The result reports what ended selected, so a
// type with no entry, e.g. 7, comes back as nothing.
std::pair<std::optional<std::int32_t>, std::optional<std::int32_t>> formEngTest::SelectRadio(std::int32_t type,
                                                                                           std::int32_t range) {
    SelectEntryByData(comboRadioType, type);
    SelectEntryByData(comboRadioRange, range);
    return {SelectedData(comboRadioType), SelectedData(comboRadioRange)};
}

void formEngTest::SetDestination(const std::string& text) { labelDdeDst->setText(QText(text)); }
void formEngTest::SetSource(const std::string& text) { labelDdeSrc->setText(QText(text)); }
void formEngTest::SetLinkStatus(const std::string& text) { labelTest->setText(QText(text)); }

void formEngTest::ClearDdeEnable() {
    const QSignalBlocker block(checkDdeEnable);
    checkDdeEnable->setChecked(false);
}

// ValueOf(mode) can serve as the index because kTransmitModes is checked to list the modes in
// TransmitMode order. The time scroll bar is enabled only for timed modes.
void formEngTest::SelectTransmitMode(TransmitMode mode) {
    const QSignalBlocker block(comboTransmitMode);
    comboTransmitMode->setCurrentIndex(ValueOf(mode));
    scrollTxTime->setEnabled(IsTimedTransmitMode(mode));
}

}  // namespace k45
