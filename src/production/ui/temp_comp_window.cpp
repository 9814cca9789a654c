/*
 * Builds the RSSI temperature compensation window: a prompt with two level labels, reading rows
 * for the RSSI A/D value, the temperature and the saved A/D value, and two rows of buttons with
 * help texts. Each button passes its click to the dialogue. OK, Cancel and Skip form the first
 * row, with Skip named as its default; Clear and Skip to End form the second row, which has no
 * default.
 */
#include "production/ui/temp_comp_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "wiring/app_context.h"

namespace k45 {

formTempComp::formTempComp(AppContext& ctx, QWidget* parent)
    : ProductionWindow(ctx, "formTempComp", "RSSI Temp Comp", Placement::Saved, parent) {
    QGridLayout* g = PromptAndReadings(this, labelProg, labelFreq, labelLevel, "Getting Current Settings...",
                                       "labelFreqLevel", "labelTempLevel", "");
    labelRssiA2D = ReadingValue(this, "labelRssiA2D", "0");
    labelTemp = ReadingValue(this, "labelTemperature", "0 C");
    labelSavedA2D = ReadingValue(this, "labelSavedA2D", "0");
    ReadingRow(g, 0, kit::Label(this, "labelDiagnostics_0", "RSSI A/D Value:"), labelRssiA2D);
    ReadingRow(g, 1, kit::Label(this, "labelDiagnostics_1", "Temperature:"), labelTemp);
    ReadingRow(g, 2, kit::Label(this, "labelDiagnostics_2", "Saved A/D:"), labelSavedA2D);
    // The cast relies on the window's layout, made before this line, being a QVBoxLayout.
    auto* top = static_cast<QVBoxLayout*>(layout());
    top->addLayout(FootRow(
        {{&buttonOK, "buttonOK", "&OK", "Tells Unit to sample the RSSI A/D for the given RSSI / Temperature Point."},
         {&buttonCancel, "buttonCancel", "&Cancel", "Closes this Utility."},
         {&buttonSkip, "buttonSkip", "S&kip", "Skips to next RSSI and/or Temperature Point."}},
        {.defaultName = "buttonSkip"}));
    top->addLayout(FootRow(
        {{&buttonClear, "buttonClear", "C&lear", "Clears the Current Temperature Table in the Unit."},
         {&buttonSkipToEnd, "buttonSkipToEnd", "&Skip to End",
          "Skips to End to Build and/or Program Temperature Table."}},
        {.defaultName = nullptr}));
    connect(buttonOK, &QPushButton::clicked, this, [this] { dialogue_->OK(); });
    connect(buttonCancel, &QPushButton::clicked, this, [this] { dialogue_->CancelButton(); });
    connect(buttonSkip, &QPushButton::clicked, this, [this] { dialogue_->Skip(); });
    connect(buttonClear, &QPushButton::clicked, this, [this] { dialogue_->Clear(); });
    connect(buttonSkipToEnd, &QPushButton::clicked, this, [this] { dialogue_->SkipToEnd(); });
    // Clear and both Skip buttons are held as the action buttons; OK and Cancel are left out.
    actionButtons_ = {buttonClear, buttonSkip, buttonSkipToEnd};
    FocusedButtonsAnswerEnter(*this);
}

formTempComp::~formTempComp() = default;

void formTempComp::Form_Load() {
    // Puts the prompt back to the constructor's text, with the same empty last argument, then
    // enables OK before the base load.
    ResetPrompt(labelProg, labelFreq, labelLevel, "Getting Current Settings...", "");
    SetOkEnabled(true);
    ProductionWindow::Form_Load();
}

}  // namespace k45
