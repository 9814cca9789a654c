/*
 * Builds the Diagnostics group and fills its readings. BuildDiagnosticsFrame creates the controls
 * under a parent and returns their pointers in a DiagnosticsFrame that the caller keeps.
 * ShowDiagnosticsTexts later writes a set of texts into those labels. The Diag En check and the
 * level bar are built only on request and stay null otherwise, and the level pair is skipped when
 * filling.
 */
#include "production/ui/panel_window_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "platform/qt/qt_text.h"
#include "ui/control_kit.h"
#include "ui/window_utils.h"

namespace k45 {

DiagnosticsFrame BuildDiagnosticsFrame(QWidget* parent, const char* selectCaption, const char* diagEnCaption,
                                       const char* clearCaption, bool levelBar) {
    DiagnosticsFrame f;
    f.frameDiags = new QGroupBox("Diagnostics:", parent);
    f.frameDiags->setObjectName("frameDiags");
    auto* g = new QGridLayout(f.frameDiags);
    f.comboDiagnosticSelect = new QComboBox(f.frameDiags);
    f.comboDiagnosticSelect->setObjectName("comboDiagnosticSelect");
    g->setVerticalSpacing(2);
    // The entries Current, Low and High carry data 0, 1 and 2.
    for (int i = 0; i < 3; ++i) f.comboDiagnosticSelect->addItem(i == 0 ? "Current" : i == 1 ? "Low" : "High", i);
    g->addWidget(BuddyCaption(selectCaption, f.comboDiagnosticSelect), 0, 0);
    g->addWidget(f.comboDiagnosticSelect, 0, 1);
    // With a null caption no check is made and checkDiagEn stays null.
    if (diagEnCaption) {
        f.checkDiagEn = new QCheckBox(diagEnCaption, f.frameDiags);
        f.checkDiagEn->setObjectName("checkDiagEn");
        f.checkDiagEn->setChecked(true);
        g->addWidget(f.checkDiagEn, 0, 2);
    }
    f.buttonClearDiag = kit::Button(f.frameDiags, "buttonClearDiag", clearCaption);
    g->addWidget(f.buttonClearDiag, 0, 3);
    f.buttonClearDiag->setMaximumWidth(70);
    // Each row fills the frame pointer its target names, so the table and the frame stay matched.
    struct Row { QLabel** target; const char* name; const char* caption; const char* text; };
    const Row rows[] = {
        {&f.labelRssiLevel, "labelRssiLevel", "RSSI Level:", "-130 dBm"},
        {&f.labelFwdPwr, "labelFwdPwr", "Forward Power:", "0.0 W"},
        {&f.labelBatteryVoltage, "labelBatteryVoltage", "Battery Voltage:", "0.0 V"},
        {&f.labelRevPwr, "labelRevPwr", "Reverse Power:", "0.0 W"},
        {&f.labelTemperature, "labelTemperature", "Temperature:", "0 C"},
        {&f.labelAnalogVcc, "labelAnalogVcc", "Analog Vcc:", "0.0 V"},
        {&f.labelPreambleGood, "labelPreambleGood", "Preamble Good:", "0"},
        {&f.labelPreambleTotal, "labelPreambleTotal", "Preamble Total:", "0"},
        {&f.labelPreambleDCD, "labelPreambleDCD", "Preamble DCD:", "0"},
        {&f.labelXcvrStatus, "labelXcvrStatus", "XCVR Status:", "Rx'ing"},
    };
    int i = 0;
    // Two readings share each grid row, starting at row 1, e.g. i = 9 (XCVR Status) goes to row 5,
    // columns 2 and 3.
    for (const Row& r : rows) {
        *r.target = kit::Value(f.frameDiags, r.name, r.text, 58);
        g->addWidget(new QLabel(r.caption, f.frameDiags), 1 + i / 2, (i % 2) * 2);
        g->addWidget(*r.target, 1 + i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    // The level pair goes on row 7, below the readings' rows 1 to 5, with the bar's range 0 to
    // 100.
    if (levelBar) {
        f.labelCurrentLevel = kit::Value(f.frameDiags, "labelCurrentLevel", "---- dBm", 58);
        f.panelCurrentLevel = new QProgressBar(f.frameDiags);
        f.panelCurrentLevel->setObjectName("panelCurrentLevel");
        f.panelCurrentLevel->setRange(0, 100);
        f.panelCurrentLevel->setValue(0);
        g->addWidget(kit::Label(f.frameDiags, "labelTitleLevel", "RSSI"), 7, 0);
        g->addWidget(f.labelCurrentLevel, 7, 1);
        g->addWidget(f.panelCurrentLevel, 7, 2, 1, 2);
    }
    return f;
}

// The XCVR status label is not set here, and the level pair is set only when the frame was built
// with it.
void ShowDiagnosticsTexts(const DiagnosticsFrame& f, const DiagnosticsTexts& t) {
    f.labelBatteryVoltage->setText(QText(t.batteryVoltage));
    f.labelAnalogVcc->setText(QText(t.analogVcc));
    f.labelTemperature->setText(QText(t.temperature));
    f.labelRssiLevel->setText(QText(t.rssiLevel));
    f.labelFwdPwr->setText(QText(t.fwdPwr));
    f.labelRevPwr->setText(QText(t.revPwr));
    f.labelPreambleGood->setText(QText(t.preambleGood));
    f.labelPreambleTotal->setText(QText(t.preambleTotal));
    f.labelPreambleDCD->setText(QText(t.preambleDcd));
    if (f.labelCurrentLevel) f.labelCurrentLevel->setText(QText(t.currentLevel));
    if (f.panelCurrentLevel) f.panelCurrentLevel->setValue(t.currentPercent);
}

}  // namespace k45
