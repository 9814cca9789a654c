/*
 * Builds the Tune Radio window, wires each control either to TuneDialogue (dialogue_) or to local
 * visibility and availability updates, and carries out the TuneView callbacks through which the
 * dialogue reads the selection and paints the step screen. Settings pass through
 * dialogue_->settings() in a fixed order: RestoreFormParameters reads them from file, Form_Load
 * copies them onto the test boxes, offsets and Tx time, Form_Unload writes the window position and
 * offset indices back, and SaveWindowSettings writes them to file. Key presses anywhere in the
 * window go to the dialogue once the window is loaded. AddTuningWindows creates and registers both
 * tuning windows.
 */
#include "tuning/ui/tune_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "wiring/app_context.h"
#include "wiring/tool_window_ids.h"
#include "platform/dialogs.h"
#include "platform/qt/qt_text.h"
#include "radio/tune_math.h"
#include "serial/class_comm.h"
#include "tuning/tune_selection.h"
#include "tuning/ui/captioned_grid.h"
#include "tuning/ui/prod_freqs_window.h"
#include "ui/key_stroke.h"
#include "ui/control_kit.h"
#include "ui/num_box.h"
#include "ui/window_utils.h"

namespace k45 {

// Both windows are created on the heap with `owner` as their Qt parent, so owner's destruction
// deletes them; the registry is given references, not ownership.
void AddTuningWindows(AppContext& ctx, QWidget& owner) {
    ctx.Register(ToolWindow::formTune, *new formTune(ctx, &owner));
    ctx.Register(ToolWindow::formProdFreqs, *new formProdFreqs(ctx, &owner));
}

namespace {

// Turns each CRLF pair into a single newline so a label shows one line break per pair; a lone CR
// or LF is left unchanged.
QString Lines(const std::string& text) {
    QString s = QText(text);
    s.replace("\r\n", "\n");
    return s;
}

// Selects the item whose data equals value; if none matches, the last item is chosen when
// lastWhenMissing is set, otherwise the first. Example: a range of 12 in a 0..9 list selects index
// 9. On an empty combo the fallback index is -1, which selects nothing.
void SelectByData(QComboBox* combo, int value, bool lastWhenMissing) {
    int index = combo->findData(value);
    if (index < 0) index = lastWhenMissing ? combo->count() - 1 : 0;
    combo->setCurrentIndex(index);
}

}  // namespace

// Builds the controls, lays them out, connects them, and finally calls RadioTypeChanged so the
// band picture and test availability match the default selection.
formTune::formTune(AppContext& ctx, QWidget* parent)
    : DialogueWindow(ctx, "formTune", "Tune Radio", Placement::Saved, parent, DialogueLinks::Of(ctx)) {
    // ---- radio selection
    comboRadioType = new QComboBox;
    comboRadioType->setObjectName("comboRadioType");
    const char* const types[3] = {"5716", "5726", "5796"};
    // Item data equals the index, so type 0 is the "5716" entry; RadioTypeChanged and the range
    // handler test for type 0.
    for (int t = 0; t < 3; ++t) comboRadioType->addItem(types[t], t);
    comboRadioRange = new QComboBox;
    comboRadioRange->setObjectName("comboRadioRange");
    // Ranges 0 through 9, with data equal to the shown number.
    for (int r = 0; r <= 9; ++r) comboRadioRange->addItem(QString::number(r), r);
    comboChanBandwidth = new QComboBox;
    comboChanBandwidth->setObjectName("comboChanBandwidth");
    // Bandwidth data: 0 is 25.0 kHz, 1 is 12.5 kHz; ShowSelection falls back to the first entry
    // for an unknown value.
    comboChanBandwidth->addItem("25.0 kHz", 0);
    comboChanBandwidth->addItem("12.5 kHz", 1);
    textLongId = new NumBox(ctx_.state.locale);
    textLongId->setObjectName("textLongId");
    textLongId->setNumType(NumBox::numUnsigned);
    // 4294967295 is the largest 32-bit unsigned value; it has 10 digits, which matches the maximum
    // length.
    textLongId->setNumMax(4294967295.0);
    textLongId->setNumMaxLength(10);
    textLongId->setSteps(1, 10);
    textLongId->setDragGroup(this);
    // Read-only and never edited by hand; the textLongId textChanged handler fills it in.
    textShortId = new QLineEdit("  0");
    textShortId->setObjectName("textShortId");
    textShortId->setReadOnly(true);
    textShortId->setMaxLength(6);
    textShortId->setProperty("locked", true);
    textShortId->setMaximumWidth(70);
    comboRxOffset = new QComboBox;
    comboRxOffset->setObjectName("comboRxOffset");
    comboTxOffset = new QComboBox;
    comboTxOffset->setObjectName("comboTxOffset");
    // Both lists are built from the same entries, and each item's data is OffsetEntryHz(i). The
    // list index is what Form_Unload stores and what the dialogue receives.
    for (int i = 0; i < kOffsetEntryCount; ++i) {
        comboRxOffset->addItem(QText(OffsetEntryText(i)), OffsetEntryHz(i));
        comboTxOffset->addItem(QText(OffsetEntryText(i)), OffsetEntryHz(i));
    }
    pictureSa702xSynth = new QWidget;
    optionSa7025Synth = new QRadioButton("SA7025");
    optionSa7025Synth->setObjectName("optionSa7025Synth");
    optionSa7026Synth = new QRadioButton("SA7026 SA8026");
    optionSa7026Synth->setObjectName("optionSa7026Synth");
    optionSa7025Synth->setChecked(true);
    auto* synthLayout = new QHBoxLayout(pictureSa702xSynth);
    synthLayout->setContentsMargins(0, 0, 0, 0);
    synthLayout->addWidget(optionSa7025Synth);
    synthLayout->addWidget(optionSa7026Synth);
    pictureRxHighLow = new QWidget;
    optionLoRxBand = new QRadioButton("Low Rx");
    optionLoRxBand->setObjectName("optionLoRxBand");
    optionHiRxBand = new QRadioButton("High Rx");
    optionHiRxBand->setObjectName("optionHiRxBand");
    optionLoRxBand->setChecked(true);
    auto* bandLayout = new QHBoxLayout(pictureRxHighLow);
    bandLayout->setContentsMargins(0, 0, 0, 0);
    bandLayout->addWidget(optionLoRxBand);
    bandLayout->addWidget(optionHiRxBand);
    scrollTxTime = kit::HScroll(nullptr, "scrollTxTime", 1, 60, 5);
    scrollTxTime->setValue(5);
    // The starting text must match scrollTxTime's starting value of 5, because the valueChanged
    // handler only rewrites it when the value changes.
    labelTxTime = new QLabel("5 S");

    auto* sel = new QGridLayout;
    sel->setVerticalSpacing(2);
    AddCaptioned(*sel, 0, 0, "Ra&dio:", comboRadioType);
    AddCaptioned(*sel, 0, 2, "Ran&ge:", comboRadioRange);
    AddCaptioned(*sel, 0, 4, "Ch&annel:", comboChanBandwidth);
    sel->addWidget(pictureRxHighLow, 0, 6, 1, 2);
    AddCaptioned(*sel, 1, 0, "&ID Number:", textLongId);
    sel->addWidget(new QLabel("Short ID:"), 1, 2);
    sel->addWidget(textShortId, 1, 3);
    AddCaptioned(*sel, 1, 4, "&Rx Offset:", comboRxOffset);
    AddCaptioned(*sel, 1, 6, "&Tx Offset:", comboTxOffset);
    sel->addWidget(pictureSa702xSynth, 2, 0, 1, 4);
    auto* txTime = new QHBoxLayout;
    txTime->addWidget(scrollTxTime, 1);
    txTime->addWidget(labelTxTime);
    sel->addWidget(BuddyCaption("Mod Balance T&x Time:", scrollTxTime), 2, 4);
    sel->addLayout(txTime, 2, 5, 1, 3);

    // ---- test boxes
    frameTxTuneTests = new QGroupBox("Tx Tuning:");
    frameRxTuneTests = new QGroupBox("Rx Tuning:");
    frameVerifyTuneTests = new QGroupBox("Verification Tests:");
    auto* txL = new QVBoxLayout(frameTxTuneTests);
    auto* rxL = new QVBoxLayout(frameRxTuneTests);
    auto* vL = new QVBoxLayout(frameVerifyTuneTests);
    // Each test's box is stored at its plan index t and named checkTests<t>. It goes to the Tx or
    // Rx frame according to its group; every other group goes to the verification frame.
    for (int t = 0; t < kTuneTestCount; ++t) {
        const TunePlanEntry& test = kTunePlan[static_cast<std::size_t>(t)];
        auto* c = new QCheckBox(test.caption);
        c->setObjectName(QString("checkTests%1").arg(t));
        checkTests[static_cast<std::size_t>(t)] = c;
        // Room for the bold caption of the test in progress: the window keeps its size.
        const QFont plain = c->font();
        QFont bold = plain;
        bold.setBold(true);
        bold.setUnderline(true);
        c->setFont(bold);
        // The box is measured in bold-underline and then set back to the plain font, so its
        // minimum width already covers the highlighted look that ShowScreen applies.
        c->setMinimumWidth(c->sizeHint().width());
        c->setFont(plain);
        (test.group == TuneGroup::Tx ? txL : test.group == TuneGroup::Rx ? rxL : vL)->addWidget(c);
    }
    // No spacing and a trailing stretch keep each group's boxes packed at the top of their frame.
    for (auto* l : {txL, rxL, vL}) {
        l->setSpacing(0);
        l->setContentsMargins(4, 2, 4, 2);
        l->addStretch();
    }

    // ---- step screen and live values
    labelTestTitle = new QLabel("Test ");
    QFont bold = labelTestTitle->font();
    bold.setBold(true);
    labelTestTitle->setFont(bold);
    labelTestDirections = new QLabel("Directions ");
    labelTestDescription = new QLabel("Descriptions");
    for (QLabel* l : {labelTestTitle, labelTestDirections, labelTestDescription}) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    labelTestDirections->setMinimumHeight(30);
    labelTestDescription->setMinimumHeight(58);
    frameDiags = new QGroupBox("Diagnostics:");
    labelCurrentAdj = new QLabel("xxxx Adj:");
    labelCurrentAdjValue = new QLabel("0");
    labelCurrentDiag = new QLabel("xxxx:");
    labelCurrentDiagValue = new QLabel("0");
    labelTemperature = new QLabel("0 C");
    labelBatteryVoltage = new QLabel("0.0 V");
    labelTestState = new QLabel("0");
    labelTestIndex = new QLabel("0");
    // Wide enough for the caption of every step: the window keeps its size from step to step.
    int captionWidth = 0;
    for (const std::string& c : StepCaptions()) {
        labelCurrentAdj->setText(QText(c));
        captionWidth = std::max(captionWidth, labelCurrentAdj->sizeHint().width());
    }
    // Puts back the placeholder caption once the widest step caption has been measured.
    labelCurrentAdj->setText("xxxx Adj:");
    labelCurrentAdj->setMinimumWidth(captionWidth);
    labelCurrentDiag->setMinimumWidth(captionWidth);
    auto* dg = new QGridLayout(frameDiags);
    dg->setContentsMargins(4, 2, 4, 2);
    dg->setVerticalSpacing(2);
    dg->addWidget(labelCurrentAdj, 0, 0);
    dg->addWidget(labelCurrentAdjValue, 0, 1);
    dg->addWidget(labelCurrentDiag, 0, 2);
    dg->addWidget(labelCurrentDiagValue, 0, 3);
    dg->addWidget(new QLabel("Temperature:"), 1, 0);
    dg->addWidget(labelTemperature, 1, 1);
    dg->addWidget(new QLabel("Battery Voltage:"), 1, 2);
    dg->addWidget(labelBatteryVoltage, 1, 3);
    // The state and index labels sit in a fifth column; Form_Load shows them only in engineer
    // mode.
    dg->addWidget(labelTestState, 0, 4);
    dg->addWidget(labelTestIndex, 1, 4);

    auto* groups = new QHBoxLayout;
    groups->addWidget(frameTxTuneTests);
    groups->addWidget(frameRxTuneTests);
    auto* third = new QVBoxLayout;
    third->addWidget(frameVerifyTuneTests);
    third->addWidget(frameDiags);
    // The verification and diagnostics column takes the spare horizontal space.
    groups->addLayout(third, 1);
    // The buttons share the row; none is the default.
    QHBoxLayout* buttons = FootRow({{&buttonStart, "buttonStart", "&Start"},
                                    {&buttonOK, "buttonOK", "&OK"},
                                    {&buttonNext, "buttonNext", "Ne&xt Test"},
                                    {&buttonPrevious, "buttonPrevious", "Pre&v Test"},
                                    {&buttonClose, "buttonClose", "&Close"}},
                                   {.defaultName = nullptr, .align = FootOptions::Align::Left});
    auto* top = new QVBoxLayout(this);
    top->setSpacing(4);
    top->setContentsMargins(6, 6, 6, 6);
    top->addLayout(sel);
    top->addLayout(groups);
    top->addWidget(labelTestTitle);
    top->addWidget(labelTestDirections);
    // The description label takes the spare vertical space, above the button row.
    top->addWidget(labelTestDescription, 1);
    top->addLayout(buttons);

    // ---- wiring
    connect(comboRadioType, &QComboBox::currentIndexChanged, this, [this] { RadioTypeChanged(); });
    // Changing the range only affects the Low/High Rx picture, which is shown only for radio type
    // 0 with range 0; test availability depends on the type and is not recomputed here.
    connect(comboRadioRange, &QComboBox::currentIndexChanged, this, [this] {
        const int type = comboRadioType->currentData().toInt(), range = comboRadioRange->currentData().toInt();
        pictureRxHighLow->setVisible(type == 0 && range == 0);
    });
    // Both synth options share a parent, so checking either one toggles SA7025 and this handler
    // covers both choices.
    connect(optionSa7025Synth, &QRadioButton::toggled, this, [this] { UpdateAvailability(); });
    // The raw list index goes to the dialogue, including -1 when Form_Load finds a saved index
    // outside the list.
    connect(comboRxOffset, &QComboBox::currentIndexChanged, this, [this](int i) { dialogue_->SelectRxOffset(i); });
    connect(comboTxOffset, &QComboBox::currentIndexChanged, this, [this](int i) { dialogue_->SelectTxOffset(i); });
    connect(scrollTxTime, &QScrollBar::valueChanged, this, [this](int v) { labelTxTime->setText(QString("%1 S").arg(v)); });
    // The short ID is recomputed from the long ID's text on every edit, using the application's
    // locale.
    connect(textLongId, &QLineEdit::textChanged, this, [this](const QString& t) {
        textShortId->setText(QText(TuneShortIdText(t.toStdString(), ctx_.state.locale)));
    });
    connect(buttonStart, &QPushButton::clicked, this, [this] { dialogue_->Start(); });
    connect(buttonOK, &QPushButton::clicked, this, [this] { dialogue_->OK(); });
    connect(buttonNext, &QPushButton::clicked, this, [this] { dialogue_->Next(); });
    connect(buttonPrevious, &QPushButton::clicked, this, [this] { dialogue_->Previous(); });
    connect(buttonClose, &QPushButton::clicked, this, [this] { dialogue_->Close(); });
    FocusedButtonsAnswerEnter(*this);
    // The adjust keys and F7 act wherever the focus is in the window.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    installEventFilter(this);
    RadioTypeChanged();
}

formTune::~formTune() = default;

// The base restore runs first so savedLeft and savedTop hold the restored position before they are
// copied into the tune settings handed to the dialogue.
void formTune::RestoreFormParameters(const std::string& fileName, const std::string& sectionName) {
    ToolWindowBase::RestoreFormParameters(fileName, sectionName);
    TuneWindowSettings s = dialogue_->settings();
    s.windowLeft = savedLeft;
    s.windowTop = savedTop;
    RestoreTuneSettings(s, ctx_.state.locale, fileName, sectionName, TuneIniPath(ctx_.state.places.programFolder));
    dialogue_->setSettings(s);
}

// A failed save shows a message only when a dialog service is available; the error text follows a
// CRLF.
void formTune::SaveWindowSettings(const std::string& fileName, const std::string& sectionName) {
    TuneWindowSettings s = dialogue_->settings();
    s.windowLeft = savedLeft;
    s.windowTop = savedTop;
    std::string error;
    if (!SaveTuneSettings(s, ctx_.state.locale, fileName, sectionName, TuneIniPath(ctx_.state.places.programFolder),
                          ctx_.state.engineerMode, &error) &&
        ctx_.dialogs())
        ctx_.dialogs()->messageBox("The tuning settings could not be saved.\r\n" + error, {}, MsgButtons::OK,
                                   MsgIcon::Exclamation);
}

// Only a stored value of exactly 1 ticks a box; any other value leaves it unticked. The boxes are
// set before the base load runs.
void formTune::Form_Load() {
    const TuneWindowSettings settings = dialogue_->settings();
    for (int i = 0; i < kTuneTestCount; ++i)
        checkTests[static_cast<std::size_t>(i)]->setChecked(settings.testSelection[static_cast<std::size_t>(i)] == 1);
    DialogueWindow::Form_Load();
    labelTestState->setVisible(ctx_.state.engineerMode);
    labelTestIndex->setVisible(ctx_.state.engineerMode);
    const bool production = ctx_.state.productionMode;
    // Outside production mode the long ID is locked and the radio, range, bandwidth and band
    // controls are disabled.
    textLongId->setLocked(!production);
    for (QWidget* w : std::initializer_list<QWidget*>{comboRadioType, comboRadioRange, comboChanBandwidth,
                                                      optionLoRxBand, optionHiRxBand})
        w->setEnabled(production);
    // A saved index outside the lists selects nothing (the offset keeps its value).
    const auto entry = [](std::int16_t index) { return index >= 0 && index < kOffsetEntryCount ? index : -1; };
    comboRxOffset->setCurrentIndex(entry(settings.rxOffsetListIndex));
    comboTxOffset->setCurrentIndex(entry(settings.txOffsetListIndex));
    // The scroll bar keeps the value inside its range, so the label reads the bar back rather than
    // the setting. Writing it here also covers a value equal to the current one, where
    // valueChanged does not fire.
    scrollTxTime->setValue(settings.modBalanceTxTime);
    labelTxTime->setText(QString("%1 S").arg(scrollTxTime->value()));
}

// After the base unload, the position and both offset list indices (-1 when nothing is selected)
// are written into the dialogue's settings.
void formTune::Form_Unload() {
    DialogueWindow::Form_Unload();
    TuneWindowSettings s = dialogue_->settings();
    s.windowLeft = savedLeft;
    s.windowTop = savedTop;
    s.rxOffsetListIndex = static_cast<std::int16_t>(comboRxOffset->currentIndex());
    s.txOffsetListIndex = static_cast<std::int16_t>(comboTxOffset->currentIndex());
    dialogue_->setSettings(s);
}

// Before Form_Load completes, keys pass straight through. After it, a key the dialogue handles is
// consumed. The KeyPress type check is what makes the cast to QKeyEvent valid.
bool formTune::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && loaded() &&
        dialogue_->KeyDown(KeyStrokeOf(*static_cast<QKeyEvent*>(event))))
        return true;
    return ToolWindowBase::eventFilter(watched, event);
}

// Shows the band picture only for type 0 with range 0, then recomputes which tests can be chosen.
void formTune::RadioTypeChanged() {
    const int type = comboRadioType->currentData().toInt(), range = comboRadioRange->currentData().toInt();
    pictureRxHighLow->setVisible(type == 0 && range == 0);
    UpdateAvailability();
}

// Availability depends on the radio type and the synth choice. Disabling a box leaves its tick
// unchanged, so Selection still reports it.
void formTune::UpdateAvailability() {
    const auto a = TestsAvailable(comboRadioType->currentData().toInt(), optionSa7026Synth->isChecked());
    for (int t = 0; t < kTuneTestCount; ++t) checkTests[static_cast<std::size_t>(t)]->setEnabled(a[static_cast<std::size_t>(t)]);
}

// A combo with nothing selected reports 0, an empty or invalid long ID gives 0, and the Tx time is
// narrowed to 16 bits.
TuneSelection formTune::Selection() const {
    TuneSelection s;
    s.radioType = comboRadioType->currentIndex() >= 0 ? comboRadioType->currentData().toInt() : 0;
    s.radioRange = comboRadioRange->currentIndex() >= 0 ? comboRadioRange->currentData().toInt() : 0;
    s.channelBandwidth = comboChanBandwidth->currentIndex() >= 0 ? comboChanBandwidth->currentData().toInt() : 0;
    s.highRxBand = optionHiRxBand->isChecked();
    s.sa7026 = optionSa7026Synth->isChecked();
    s.longId = textLongId->value().value_or(0);
    s.txTime = static_cast<std::int16_t>(scrollTxTime->value());
    for (int t = 0; t < kTuneTestCount; ++t) s.ticked[static_cast<std::size_t>(t)] = checkTests[static_cast<std::size_t>(t)]->isChecked();
    return s;
}

// An unknown type or range selects the last list entry, and an unknown bandwidth selects the
// first. The long ID is written with no decimals.
void formTune::ShowSelection(const TuneSelection& s) {
    SelectByData(comboRadioType, s.radioType, true);
    SelectByData(comboRadioRange, s.radioRange, true);
    SelectByData(comboChanBandwidth, s.channelBandwidth, false);
    (s.sa7026 ? optionSa7026Synth : optionSa7025Synth)->setChecked(true);
    (s.highRxBand ? optionHiRxBand : optionLoRxBand)->setChecked(true);
    textLongId->setText(QString::number(s.longId, 'f', 0));
    // Called directly because setCurrentIndex emits nothing when the index is unchanged, which
    // would leave visibility and availability stale.
    RadioTypeChanged();
}

// The current group's frame title is underlined, and the current test's box is bold and
// underlined. The step labels change only when the screen is rendered, and an absent optional
// value keeps the label's previous text; the state and index labels are always updated.
void formTune::ShowScreen(const TuneScreen& screen) {
    auto setFont = [](QWidget* w, bool underline, bool boldFace) {
        QFont f = w->font();
        f.setUnderline(underline);
        f.setBold(boldFace);
        w->setFont(f);
    };
    const std::pair<QGroupBox*, TuneGroup> frames[3] = {{frameTxTuneTests, TuneGroup::Tx},
                                                        {frameRxTuneTests, TuneGroup::Rx},
                                                        {frameVerifyTuneTests, TuneGroup::Verify}};
    for (const auto& [frame, group] : frames) {
        // The frame's title only: its boxes set their own fonts below.
        QFont f = frame->font();
        f.setUnderline(screen.highlightGroup == group);
        frame->setFont(f);
    }
    for (int t = 0; t < kTuneTestCount; ++t) {
        // TestAt maps the box index to the test that is compared with the highlighted one.
        const bool current = screen.highlightTest == TestAt(t);
        setFont(checkTests[static_cast<std::size_t>(t)], current, current);
    }
    if (screen.rendered) {
        labelCurrentAdj->setText(QText(screen.adjCaption));
        if (screen.adjValue) labelCurrentAdjValue->setText(QText(*screen.adjValue));
        labelCurrentDiag->setText(QText(screen.diagCaption));
        if (screen.diagValue) labelCurrentDiagValue->setText(QText(*screen.diagValue));
        labelTestTitle->setText(QText(screen.title));
        if (screen.directions) labelTestDirections->setText(Lines(*screen.directions));
        if (screen.description) labelTestDescription->setText(Lines(*screen.description));
    }
    labelTestState->setText(QText(screen.testState));
    labelTestIndex->setText(QText(screen.testIndex));
}

// Live updates from the dialogue during a step; each replaces only its own label, and the
// description gets the same CRLF handling as the step screen.
void formTune::SetDescription(const std::string& text) { labelTestDescription->setText(Lines(text)); }
void formTune::SetAdjValue(const std::string& text) { labelCurrentAdjValue->setText(QText(text)); }
void formTune::SetDiagValue(const std::string& text) { labelCurrentDiagValue->setText(QText(text)); }
void formTune::SetTemperature(const std::string& text) { labelTemperature->setText(QText(text)); }
void formTune::SetBatteryVoltage(const std::string& text) { labelBatteryVoltage->setText(QText(text)); }
// Lets the dialogue move keyboard focus to OK.
void formTune::FocusOk() { buttonOK->setFocus(); }

}  // namespace k45
