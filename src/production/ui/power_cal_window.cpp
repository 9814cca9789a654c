/*
 * Builds the power table calibration window: a prompt with frequency and level labels, decimal and
 * hex rows for the power adjust and the power A/D reading, and OK, Cancel and Clear buttons tied
 * to its dialogue. The dialogue writes to the window through the setters, and key presses on the
 * window or its children reach the dialogue first. OK depends on two flags kept apart, the
 * dialogue's readiness and its wish for OK, which ShowButtonsEnabled combines.
 */
#include "production/ui/power_cal_window.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "platform/qt/qt_text.h"
#include "production/ui/calibration_window_support.h"
#include "ui/key_stroke.h"
#include "wiring/app_context.h"

namespace k45 {

formProgPwr::formProgPwr(AppContext& ctx, QWidget* parent)
    : ProductionWindow(ctx, "formProgPwr", "Calibrate Power Table", Placement::Saved, parent) {
    QGridLayout* g = PromptAndReadings(this, labelProg, labelFreq, labelLevel, "Getting Modem Settings...", "labelFreq",
                                       "labelLevel", kCalibrationDots);
    labelPwrAdj = ReadingValue(this, "labelPwrAdj", "0");
    labelPwrAdjHex = ReadingValue(this, "labelPwrAdjHex", "0x00");
    labelPwrA2D = ReadingValue(this, "labelPwrA2D", "0");
    labelPwrA2DHex = ReadingValue(this, "labelPwrA2DHex", "0x00");
    ReadingRow(g, 0, kit::Label(this, "labelDiagnostics_1", "Power Adjust:"), labelPwrAdj, labelPwrAdjHex);
    ReadingRow(g, 1, kit::Label(this, "labelDiagnostics_0", "Power A/D Value:"), labelPwrA2D, labelPwrA2DHex);
    OkCancelClear(this, dialogue(), buttonOK, buttonCancel, buttonClear);
    // Every child present at this point filters its keys through this window, so the dialogue sees
    // them whichever control has focus.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    installEventFilter(this);
    FocusedButtonsAnswerEnter(*this);
}

formProgPwr::~formProgPwr() = default;

void formProgPwr::Form_Load() {
    // Puts the prompt back to the constructor's starting text, then enables OK before the base
    // load.
    ResetPrompt(labelProg, labelFreq, labelLevel, "Getting Modem Settings...", kCalibrationDots);
    SetOkEnabled(true);
    ProductionWindow::Form_Load();
}

bool formProgPwr::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // A key the dialogue takes is consumed; any other goes on to the base filter.
        if (dialogue_->KeyDown(KeyStrokeOf(*static_cast<QKeyEvent*>(event)))) return true;
    }
    return ToolWindowBase::eventFilter(watched, event);
}

void formProgPwr::SetProg(const std::string& t) { labelProg->setText(QText(t)); }
void formProgPwr::SetFreq(const std::string& t) { labelFreq->setText(QText(t)); }
void formProgPwr::SetLevel(const std::string& t) { labelLevel->setText(QText(t)); }
void formProgPwr::SetPowerAdjust(const std::string& dec, const std::string& hex) {
    labelPwrAdj->setText(QText(dec));
    labelPwrAdjHex->setText(QText(hex));
}
void formProgPwr::SetPowerReading(const std::string& dec, const std::string& hex) {
    labelPwrA2D->setText(QText(dec));
    labelPwrA2DHex->setText(QText(hex));
}
void formProgPwr::SetOkEnabled(bool on) {
    okWanted_ = on;
    ShowButtonsEnabled();
}
void formProgPwr::SetActionsEnabled(bool on) {
    ready_ = on;
    ShowButtonsEnabled();
}
void formProgPwr::ShowButtonsEnabled() {
    // Example: ready_ true and okWanted_ false enable Clear but keep OK disabled; ready_ false
    // disables both.
    buttonOK->setEnabled(ready_ && okWanted_);
    buttonClear->setEnabled(ready_);
}
void formProgPwr::FocusOk() { buttonOK->setFocus(); }

}  // namespace k45
