/*
 * Declares formLinkTst, a DialogueWindow over LinkTestEngine and LinkTestView. It holds the ID
 * fields, the block controls, the counters and the buttons as public pointers that stay null until
 * the constructor builds them. The window reacts to the engine through private overrides for a
 * changed display and for focusing Start or Pause.
 */
#pragma once
// The Offline Link Test window (formLinkTst): the remote unit, the block settings, the counters
// and the link quality. The engine is LinkTestEngine.
#include <string>

#include "diagnostics/link_test.h"
#include "diagnostics/ui/diag_window_support.h"
#include "ui/dialogue_window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace k45 {

// The base template receives the engine type and its view interface.
class formLinkTst : public DialogueWindow<LinkTestEngine, LinkTestView> {
    Q_OBJECT
public:
    formLinkTst(AppContext& ctx, SharedDiagSettings settings, QWidget* parent = nullptr);
    ~formLinkTst() override;

    void RestoreFormParameters(const std::string& fileName, const std::string& sectionName) override;

    QLineEdit* textLocalId = nullptr;
    QLineEdit* textLocalShortId = nullptr;
    QComboBox* comboFilterIDs = nullptr;
    QLineEdit* textRemoteShortId = nullptr;
    NumBox* textNumOfBlocks = nullptr;
    QScrollBar* scrollBlockSize = nullptr;
    QLabel* labelBlockSize = nullptr;
    QScrollBar* scrollBlockDelay = nullptr;
    QLabel* labelBlockDelay = nullptr;
    QLabel* labelBlocksTxed = nullptr;
    QLabel* labelBlocksRxed = nullptr;
    QLabel* labelLinkQuality = nullptr;
    QPushButton* buttonStart = nullptr;
    QPushButton* buttonPause = nullptr;
    QPushButton* buttonClear = nullptr;
    QPushButton* buttonClose = nullptr;

protected:
    void SaveWindowSettings(const std::string& fileName, const std::string& sectionName) override;
    void Form_Load() override;

private:
    // Rereads the engine's display into every widget.
    void DisplayChanged() override;
    void FocusStart() override;
    void FocusPause() override;

    // Keeps the shared settings passed to the constructor alive for as long as the window exists.
    SharedDiagSettings settings_;
};

}  // namespace k45
