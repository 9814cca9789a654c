#pragma once
// The production parameter editor's window (formProdFreqs, "Edit Production Parameters"): its
// three tab pages of controls over ProdFreqsEditor, which holds the private copy of
// testParameters and decides what each selection stores and shows. Before each event the
// window hands the editor what the operator set in the controls; after it, it shows the
// editor's controls again (their handlers blocked).
#include <array>
#include <cstdint>

#include "model/records.h"
#include "tuning/prod_freqs_editor.h"
#include "ui/tool_window.h"
#include "wiring/window_interfaces.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;

namespace k45 {

class NumBox;

class formProdFreqs : public ToolWindowBase, public EditorPage {
public:
    explicit formProdFreqs(AppContext& ctx, QWidget* parent = nullptr);
    ~formProdFreqs() override;

    // EditorPage: the main window's test-file menus (only while the window is open).
    void UpdateChanges() override;
    bool SaveChanges() override;

    const ProductionTestRecord& editTestParameters() const { return editor_.record(); }

    QTabWidget* tabProductionFreqs = nullptr;
    QGroupBox* frameFrequencySettings = nullptr;
    QGroupBox* frameAdvancedSettings = nullptr;
    QGroupBox* frameRssi = nullptr;
    QComboBox* comboRadioType = nullptr;
    QComboBox* comboRadioRange = nullptr;
    QComboBox* comboRxOffset = nullptr;
    QComboBox* comboTxOffset = nullptr;
    QRadioButton* optionSa7025Synth = nullptr;
    QRadioButton* optionSa7026Synth = nullptr;
    std::array<NumBox*, 3> textRxFreq{};
    std::array<NumBox*, 3> textTxFreq{};
    std::array<QLabel*, 3> labelDefaultTune{};
    std::array<std::array<NumBox*, 3>, 3> textDefault{};  // [column][point]: textDefault_0.._2
    QScrollBar* scrollTuneParms = nullptr;
    NumBox* textGainAdj = nullptr;
    NumBox* textDevAdj = nullptr;
    NumBox* textRssiCalAdj = nullptr;
    NumBox* textPwrCalAdj = nullptr;
    NumBox* textRxGainVpp = nullptr;
    QScrollBar* scrollTxTime = nullptr;
    QLabel* labelTxTime = nullptr;
    QComboBox* comboRssiDbmPoint = nullptr;
    QComboBox* comboRssiTempPoint = nullptr;
    QScrollBar* scrollRssiDbmValue = nullptr;
    QLabel* labelRssiDbmValue = nullptr;
    NumBox* textRssiTemp = nullptr;
    NumBox* textRssiA2D = nullptr;
    QPushButton* buttonOK = nullptr;
    QPushButton* buttonCancel = nullptr;

protected:
    void Form_Load() override;

private:
    // What the operator set in the controls, into the editor.
    void Collect();
    // The editor's controls onto the window.
    void ShowControls();
    // An event of the editor, with the controls handed over first and shown after.
    template <class Event>
    void Edit(Event event);

    ProdFreqsEditor editor_;
};

}  // namespace k45
