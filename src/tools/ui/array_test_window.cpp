/*
 * Builds the Array Test window and ties its controls to an ArrayTestEngine, which Form_Load
 * creates and which the window reaches through dialogue_. Control signals go to the engine either
 * through ToDialogue or through lambdas that first check the engine exists. The settings_ copy is
 * filled by RestoreFormParameters and handed to the engine when it is made. Form_Load pushes the
 * engine's settings into the controls, Form_Unload writes the scrollbar positions back, and
 * SaveWindowSettings takes the engine's settings before writing the ini section. The engine
 * reports back through the Show* methods, SetRunning and PauseTicked.
 */
#include "tools/ui/array_test_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>

#include "wiring/app_context.h"
#include "base/converters.h"
#include "base/ini_routines.h"
#include "platform/qt/qt_text.h"
#include "tools/ui/terminal_window.h"  // ReadInt16
#include "tools/ui/tool_fields.h"
#include "ui/control_kit.h"
#include "ui/num_box.h"
#include "ui/window_utils.h"

namespace k45 {

// Only the controls, layout and signal wiring are set up here; no engine exists until Form_Load
// finds both port objects and the scheduler.
formTstArray::formTstArray(AppContext& ctx, QWidget* parent)
    : DialogueWindow(ctx, "formTstArray", "Array Test", Placement::Saved, parent, MadeByWindow{}) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    labelPacketsTxed = ValueLabel(this, "labelPacketsTxed");
    textNumOfPackets = PacketCountBox(ctx.state.locale, this, "textNumOfPackets");
    comboArrayType = new QComboBox(this);
    comboArrayType->setObjectName("comboArrayType");
    const char* types[] = {"ASCII Pattern", "ASCII Number Pattern", "Binary Pattern", "Random Binary Data"};
    // Each item carries its list position (0..3) as its data, so the index passed to SelectType
    // matches the order of the types array.
    for (int i = 0; i < 4; ++i) comboArrayType->addItem(types[i], i);
    labelPacketSize = ValueLabel(this, "labelPacketSize");
    labelPacketSize->setText("16");
    scrollNumPackets = kit::HScroll(this, "scrollNumPackets", 1, 256, 16);
    labelNumPackets = ValueLabel(this, "labelNumPackets");
    labelNumPackets->setText("1");
    scrollPacketDelay = kit::HScroll(this, "scrollPacketDelay", 0, 120, 10);
    labelPacketDelay = ValueLabel(this, "labelPacketDelay");
    labelPacketDelay->setText("0.00 S");
    checkTestDribbleBit = new QCheckBox("Dribble Bit Test", this);
    checkTestDribbleBit->setObjectName("checkTestDribbleBit");
    checkPause = new QCheckBox("P&ause", this);
    checkPause->setObjectName("checkPause");
    frameComPort = new QGroupBox("Co&m Port:", this);
    frameComPort->setObjectName("frameComPort");
    auto* ports = new QHBoxLayout(frameComPort);
    optionPrimaryCom = new QRadioButton("Primary", frameComPort);
    optionPrimaryCom->setObjectName("optionPrimaryCom");
    optionSecondaryCom = new QRadioButton("Secondary", frameComPort);
    optionSecondaryCom->setObjectName("optionSecondaryCom");
    optionPrimaryCom->setChecked(true);
    ports->addWidget(optionPrimaryCom);
    ports->addWidget(optionSecondaryCom);
    buttonStart = kit::Button(this, "buttonStart", "&Start");
    buttonStop = kit::Button(this, "buttonStop", "St&op");
    buttonClose = kit::Button(this, "buttonClose", "&Close");

    // A row++ inside the second addWidget of a pair puts both cells on one row. A caption spanning
    // two columns takes its own row, with the bar or list below it.
    int row = 0;
    grid->addWidget(new QLabel("Packets Tx'ed:", this), row, 0);
    grid->addWidget(labelPacketsTxed, row++, 1);
    grid->addWidget(BuddyCaption("# of Pac&kets to Send:", textNumOfPackets), row, 0);
    grid->addWidget(textNumOfPackets, row++, 1);
    grid->addWidget(BuddyCaption("&Type of Data:", comboArrayType), row++, 0, 1, 2);
    grid->addWidget(comboArrayType, row++, 0, 1, 2);
    grid->addWidget(new QLabel("Packet Size (Bytes):", this), row, 0);
    grid->addWidget(labelPacketSize, row++, 1);
    grid->addWidget(BuddyCaption("# of P&ackets:", scrollNumPackets), row++, 0, 1, 2);
    grid->addWidget(scrollNumPackets, row, 0);
    grid->addWidget(labelNumPackets, row++, 1);
    grid->addWidget(BuddyCaption("Packet &Delay (s):", scrollPacketDelay), row++, 0, 1, 2);
    grid->addWidget(scrollPacketDelay, row, 0);
    grid->addWidget(labelPacketDelay, row++, 1);
    grid->addWidget(checkTestDribbleBit, row, 0);
    grid->addWidget(checkPause, row++, 1);
    grid->addWidget(frameComPort, row++, 0, 1, 2);
    grid->addLayout(CentredButtons({buttonStart, buttonStop, buttonClose}), row, 0, 1, 2);

    connect(comboArrayType, &QComboBox::currentIndexChanged, this, ToDialogue(&ArrayTestEngine::SelectType));
    connect(scrollNumPackets, &QScrollBar::valueChanged, this, ToDialogue(&ArrayTestEngine::SetPacketsPerArrayScroll));
    // The delay label follows the bar even when no engine exists; only the engine call waits for
    // dialogue_.
    connect(scrollPacketDelay, &QScrollBar::valueChanged, this, [this](int v) {
        labelPacketDelay->setText(QText(QuarterSecondsText(v)));
        if (dialogue_) dialogue_->SetDelayScroll(v);
    });
    // Every edit re-reads the whole box through BoxNumber and passes the result on, so partial
    // typing reaches the engine too.
    connect(textNumOfPackets, &QLineEdit::textChanged, this, [this] {
        if (dialogue_) dialogue_->SetNumberBox(BoxNumber(*textNumOfPackets));
    });
    connect(checkTestDribbleBit, &QCheckBox::toggled, this, ToDialogue(&ArrayTestEngine::SetDribbleBitTest));
    connect(optionSecondaryCom, &QRadioButton::toggled, this, ToDialogue(&ArrayTestEngine::SelectSecondaryPort));
    connect(buttonStart, &QPushButton::clicked, this, ToDialogue(&ArrayTestEngine::Start));
    connect(buttonStop, &QPushButton::clicked, this, ToDialogue(&ArrayTestEngine::Stop));
    connect(buttonClose, &QPushButton::clicked, this, [this] { CloseForm(); });
}

formTstArray::~formTstArray() = default;

// The base class restores its own values first. Each key below keeps the current settings_ value
// as its default, so a missing key changes nothing.
void formTstArray::RestoreFormParameters(const std::string& fileName, const std::string& sectionName) {
    ToolWindowBase::RestoreFormParameters(fileName, sectionName);
    const auto& locale = ctx_.state.locale;
    settings_.dataTypeIndex = ReadInt16(locale, fileName, sectionName, "Data Type", settings_.dataTypeIndex);
    const std::string packets = ReadIniValue(locale, fileName, sectionName, "Packets", settings_.packetsToSend);
    char* end = nullptr;
    // Packets is parsed as text, so a fractional value is truncated: "1500.7" gives 1500. A
    // negative value, one above 2147483647, or text with no leading number keeps the previous
    // count, while "12abc" gives 12.
    const double v = std::strtod(packets.c_str(), &end);
    if (end != packets.c_str() && v >= 0 && v <= 2147483647.0) settings_.packetsToSend = static_cast<std::int32_t>(v);
    settings_.savedPacketsPerArray =
        ReadInt16(locale, fileName, sectionName, "Number of Packets", settings_.savedPacketsPerArray);
    settings_.savedPacketDelay = ReadInt16(locale, fileName, sectionName, "Packet Delay", settings_.savedPacketDelay);
    // Only the exact text "True" selects the secondary port; any other stored text selects the
    // primary.
    settings_.useSecondaryPort =
        ReadIniValue(locale, fileName, sectionName, "Secondary Port", settings_.useSecondaryPort) == "True";
}

void formTstArray::SaveWindowSettings(const std::string& fileName, const std::string& sectionName) {
    // The live engine's settings replace the window's copy. Without an engine, the values last
    // restored or set at unload are written.
    if (dialogue_) settings_ = dialogue_->settings();
    const auto& locale = ctx_.state.locale;
    WriteWindowSetting(locale, fileName, sectionName, "Data Type", settings_.dataTypeIndex);
    WriteWindowSetting(locale, fileName, sectionName, "Packets", settings_.packetsToSend);
    WriteWindowSetting(locale, fileName, sectionName, "Number of Packets", settings_.savedPacketsPerArray);
    WriteWindowSetting(locale, fileName, sectionName, "Packet Delay", settings_.savedPacketDelay);
    WriteWindowSetting(locale, fileName, sectionName, "Secondary Port", settings_.useSecondaryPort);
}

void formTstArray::Form_Load() {
    // The engine is made at most once. If a port object or the scheduler is missing, the window
    // returns early and skips the base Form_Load, so no engine calls happen.
    if (!dialogue_ && ctx_.ports.classCommPrimary && ctx_.ports.classCommSecondary && ctx_.scheduler())
        MakeDialogue(DialogueLinks::Of(ctx_)).setSettings(settings_);
    if (!dialogue_) return;
    // The dribble-bit switch is shown and usable only in engineer mode.
    checkTestDribbleBit->setVisible(ctx_.state.engineerMode);
    checkTestDribbleBit->setEnabled(ctx_.state.engineerMode);
    DialogueWindow::Form_Load();
    // While the blockers live, setting the controls fires none of the handlers above. That is why
    // the two scroll values are passed to the engine explicitly below, and why the packet box and
    // port buttons, whose values the engine already holds in its settings, are only displayed.
    const QSignalBlocker b1(comboArrayType), b2(scrollNumPackets), b3(scrollPacketDelay), b4(textNumOfPackets),
        b5(optionSecondaryCom), b6(optionPrimaryCom);
    comboArrayType->setCurrentIndex(dialogue_->dataType());
    // A saved value outside the bar's range is pulled in first: 300 shows as 256, and 0 as 1.
    scrollNumPackets->setValue(std::clamp<int>(dialogue_->settings().savedPacketsPerArray, 1, 256));
    scrollPacketDelay->setValue(std::clamp<int>(dialogue_->settings().savedPacketDelay, 0, 120));
    labelPacketDelay->setText(QText(QuarterSecondsText(scrollPacketDelay->value())));
    dialogue_->SetPacketsPerArrayScroll(scrollNumPackets->value());
    dialogue_->SetDelayScroll(scrollPacketDelay->value());
    ShowBoxNumber(*textNumOfPackets, dialogue_->settings().packetsToSend);
    (dialogue_->settings().useSecondaryPort ? optionSecondaryCom : optionPrimaryCom)->setChecked(true);
}

void formTstArray::Form_Unload() {
    if (!dialogue_) return;
    // The bar positions become the saved values, so the next Form_Load restores them even if the
    // engine was never told of a change.
    ArrayTestSettings s = dialogue_->settings();
    s.savedPacketsPerArray = static_cast<std::int16_t>(scrollNumPackets->value());
    s.savedPacketDelay = static_cast<std::int16_t>(scrollPacketDelay->value());
    dialogue_->setSettings(s);
    DialogueWindow::Form_Unload();
}

bool formTstArray::PauseTicked() const { return checkPause->isChecked(); }
void formTstArray::ShowPacketsTxed(std::int32_t count) { labelPacketsTxed->setText(QString::number(count)); }
void formTstArray::ShowPacketSize(int size) { labelPacketSize->setText(QString::number(size)); }
void formTstArray::ShowPacketsPerArray(int count) { labelNumPackets->setText(QString::number(count)); }

// While a run is going, Start and the setup controls are disabled and Stop is enabled; the reverse
// holds when it stops.
void formTstArray::SetRunning(bool running) {
    buttonStart->setEnabled(!running);
    buttonStop->setEnabled(running);
    for (QWidget* w : {static_cast<QWidget*>(scrollNumPackets), static_cast<QWidget*>(scrollPacketDelay),
                       static_cast<QWidget*>(textNumOfPackets), static_cast<QWidget*>(frameComPort),
                       static_cast<QWidget*>(comboArrayType)})
        w->setEnabled(!running);
    // Outside engineer mode the dribble box stays hidden and disabled, so it is never re-enabled
    // when a run ends.
    if (ctx_.state.engineerMode) checkTestDribbleBit->setEnabled(!running);
    (running ? buttonStop : buttonStart)->setFocus();
}

}  // namespace k45
