/*
 * Builds the User Test window: a channel 8 redirect combo and button with its warning and switch
 * setting labels, the frequency boxes, transmit mode and Tx time, the diagnostics group, and key
 * help with Close. Each control passes operator actions to UserTestDialogue. The dialogue writes
 * back through SetChannelWarning, SetSwitchSetting and SelectChannelOverride. Form_Load returns
 * the controls to their starting values with their signals blocked. Key presses from the window,
 * its children and its frame all go to the dialogue's KeyDown.
 */
#include "production/ui/user_test_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "wiring/app_context.h"
#include "wiring/main_frame.h"
#include "platform/qt/qt_text.h"
#include "ui/key_stroke.h"
#include "ui/control_kit.h"
#include "ui/window_utils.h"

namespace k45 {

formUserTest::formUserTest(AppContext& ctx, QWidget* parent)
    : ProductionWindow(ctx, "formUserTest", "User Test", Placement::Saved, parent) {
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(6, 6, 6, 6);
    auto* g = new QGridLayout;
    comboChannelOverride = new QComboBox(this);
    comboChannelOverride->setObjectName("comboChannelOverride");
    comboChannelOverride->addItem("Disabled", 0);
    // Index 0, "Disabled", has data 0 and index c has data c, so the index passed to
    // ChannelOverrideSelected is the channel number itself.
    for (int c = 1; c <= 8; ++c) comboChannelOverride->addItem(QString::number(c), c);
    buttonChannelChange = kit::Button(this, "buttonChannelChange", "Chan&ge Channel 8");
    g->addWidget(BuddyCaption("Ch&annel:", comboChannelOverride), 0, 0);
    g->addWidget(comboChannelOverride, 0, 1);
    g->addWidget(buttonChannelChange, 0, 2, 1, 2);
    labelChannelWarning = kit::Label(this, "labelChannelWarning");
    labelSwitchSetting =
        kit::Label(this, "labelSwitchSetting", "DIP Switches (or CS0, CS1 and CS2) are set to Channel 8");
    g->addWidget(labelChannelWarning, 1, 0, 1, 4);
    g->addWidget(labelSwitchSetting, 2, 0, 1, 4);
    // Display only: they can be dragged, nothing here takes a drop.
    BuildFrequencyBoxes(this, ctx.state.locale, false, false);
    g->addWidget(new QLabel("Tx Frequency:", this), 3, 0);
    g->addWidget(textTxFreq, 3, 1);
    g->addWidget(new QLabel("Rx Frequency:", this), 3, 2);
    g->addWidget(textRxFreq, 3, 3);
    BuildTransmitMode(this, g, 4);
    top->addLayout(g);
    // No enable caption is given, and no enable handler is connected below.
    diags = BuildDiagnosticsFrame(this, "&Select:", nullptr, "C&lear", true);
    top->addWidget(diags.frameDiags);
    auto* help = new QHBoxLayout;
    for (const char* t : {"F5: Goto Tx", "F6: Goto Rx"}) help->addWidget(kit::Label(this, "labelHelp", t));
    buttonClose = kit::Button(this, "buttonClose", "&Close");
    help->addStretch();
    help->addWidget(buttonClose);
    top->addLayout(help);

    connect(comboChannelOverride, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { dialogue_->ChannelOverrideSelected(i); });
    connect(buttonChannelChange, &QPushButton::clicked, this, [this] { dialogue_->ChannelChangeButton(); });
    // Here the mode comes from the combo's index, whereas the production test window uses the
    // entry's data.
    connect(comboTransmitMode, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { dialogue_->TransmitModeChanged(TransmitModeOf(i)); });
    connect(scrollTxTime, &QScrollBar::valueChanged, this, [this](int v) { dialogue_->TxTimeChanged(v); });
    connect(diags.comboDiagnosticSelect, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { dialogue_->DiagnosticSelectChanged(i); });
    connect(diags.buttonClearDiag, &QPushButton::clicked, this, [this] { dialogue_->ClearButton(); });
    connect(buttonClose, &QPushButton::clicked, this, [this] { dialogue_->CloseButton(); });
    // Every child present at this point filters its keys through this window; StrongFocus lets the
    // window itself take keys too.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    FocusedButtonsAnswerEnter(*this);
}

formUserTest::~formUserTest() = default;

void formUserTest::Form_Load() {
    // Keys reach the panel before its controls, also when its frame holds the focus.
    if (parentWidget()) parentWidget()->installEventFilter(this);
    ProductionWindow::Form_Load();
    // Blocked so resetting the controls reports nothing to the dialogue.
    const QSignalBlocker b1(comboTransmitMode), b2(scrollTxTime), b3(comboChannelOverride),
        b4(diags.comboDiagnosticSelect);
    scrollTxTime->setValue(dialogue_->txTime());
    // Only the Tx time comes from the dialogue; the transmit mode, channel override and
    // diagnostics selection all restart at index 0.
    comboTransmitMode->setCurrentIndex(0);
    SetTxTimeLabel("0 S", false);
    comboChannelOverride->setCurrentIndex(0);
    diags.comboDiagnosticSelect->setCurrentIndex(0);
}

// Every key, Enter included, goes to the dialogue; this window has no direct DAC box.
bool formUserTest::HandleKey(QKeyEvent* e) { return dialogue_->KeyDown(KeyStrokeOf(*e)); }

bool formUserTest::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event))) return true;
    return ToolWindowBase::eventFilter(watched, event);
}

void formUserTest::keyPressEvent(QKeyEvent* e) {
    if (HandleKey(e)) e->accept();
    else ToolWindowBase::keyPressEvent(e);
}

void formUserTest::SetChannelWarning(const std::string& text) { labelChannelWarning->setText(QText(text)); }
void formUserTest::SetSwitchSetting(const std::string& text) { labelSwitchSetting->setText(QText(text)); }

void formUserTest::SelectChannelOverride(int index) {
    // Blocked so the dialogue's own choice is not reported back as a selection.
    const QSignalBlocker block(comboChannelOverride);
    comboChannelOverride->setCurrentIndex(index);
}

}  // namespace k45
