/*
 * Declares formDiagTst, a DialogueWindow over DiagSimulator and DiagSimulatorView whose controls
 * are held as public pointers that stay null until they are built. The window loads and stores its
 * parameters through file-and-section overrides and hooks Form_Load and Form_Unload. Three private
 * overrides of base virtuals cover the pause box, a packet count and a stopped test. Private
 * helpers lock controls by run state, show fields, gather the boxes into one SimSettings value and
 * switch the port.
 */
#pragma once
// The Online/Offline Diagnostics Test window (formDiagTst): the operator's panel of the modem
// simulator (DiagSimulator) on the primary or the secondary port.
#include <array>
#include <string>

#include "diagnostics/diag_simulator.h"
#include "ui/dialogue_window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace k45 {

// NumBox is only forward-declared, so this header needs no include for it.
class NumBox;

class formDiagTst : public DialogueWindow<DiagSimulator, DiagSimulatorView> {
    Q_OBJECT
public:
    explicit formDiagTst(AppContext& ctx, QWidget* parent = nullptr);
    ~formDiagTst() override;

    void RestoreFormParameters(const std::string& fileName, const std::string& sectionName) override;

    QRadioButton* optionOnline = nullptr;
    QRadioButton* optionOffline = nullptr;
    QRadioButton* optionPrimaryComm = nullptr;
    QRadioButton* optionSecondaryComm = nullptr;
    QCheckBox* checkPause = nullptr;
    QComboBox* comboPacketDelay = nullptr;
    // Held as a NumBox rather than a QLineEdit, unlike the short-ID boxes.
    NumBox* textNumOfPackets = nullptr;
    std::array<NumBox*, 3> idBoxes{};          // textMasterID, textStartRemoteID, textEndRemoteID
    std::array<QLineEdit*, 3> shortIdBoxes{};  // textShortMasterID, ...
    std::array<NumBox*, 10> valueBoxes{};      // textStartRssi, textEndRssi, ... textEndRevP
    QLabel* labelPacketsTxed = nullptr;
    QPushButton* buttonStart = nullptr;
    QPushButton* buttonStop = nullptr;
    QPushButton* buttonClear = nullptr;
    QPushButton* buttonClose = nullptr;

protected:
    void SaveWindowSettings(const std::string& fileName, const std::string& sectionName) override;
    void Form_Load() override;
    void Form_Unload() override;

private:
    bool PauseTicked() const override;
    // The count arrives as a double, so it is not limited to int range.
    void ShowPacketsSent(double count) override;
    void TestStopped() override;
    // Takes whether a test is running.
    void Lock(bool running);
    void ShowFields();
    // Const: reads the boxes into a SimSettings value without changing the window.
    SimSettings ReadBoxes() const;
    // The flag picks the secondary port when true and the primary port when false.
    void SelectPort(bool secondary);
};

}  // namespace k45
