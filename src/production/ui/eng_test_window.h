/*
 * Declares formEngTest, the Engineer Test window over EngTestDialogue, whose panel controls and
 * their display methods come from PanelControls<TestPanelView>. It also takes port-swap notices,
 * which it passes to the dialogue. It serves privately as the view of its own EngRemoteControl,
 * which shows the link's destination, source and status.
 */
#pragma once
// The Engineer Test window (formEngTest): the engineer panel's controls around EngTestDialogue
// and its remote control over the program's local links.
#include <array>
#include <memory>

#include "production/eng_remote.h"
#include "production/eng_test.h"
#include "production/ui/panel_controls.h"
#include "production/ui/panel_window_support.h"
#include "ui/tool_window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace k45 {

class formEngTest : public ProductionWindow<EngTestDialogue, PanelControls<TestPanelView>>,
                    public PortSwapClient,
                    private EngRemoteView {
    Q_OBJECT
public:
    explicit formEngTest(AppContext& ctx, QWidget* parent = nullptr);
    ~formEngTest() override;

    void RestoreFormParameters(const std::string& fileName, const std::string& sectionName) override;
    void PortsSwapping() override { dialogue_->PortsSwapping(); }
    EngRemoteControl& remote() { return remote_; }

    // The control pointers stay null until the constructor creates the controls.
    QComboBox* comboRadioType = nullptr;
    QComboBox* comboRadioRange = nullptr;
    QCheckBox* checkTest = nullptr;
    QCheckBox* checkDdeEnable = nullptr;
    QLabel* labelDdeSrc = nullptr;
    QLabel* labelDdeDst = nullptr;
    QLabel* labelTest = nullptr;
    QPushButton* buttonClose = nullptr;

protected:
    void Form_Load() override;
    void Form_Unload() override;
    void SaveWindowSettings(const std::string& fileName, const std::string& sectionName) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // TestPanelView
    std::pair<std::optional<std::int32_t>, std::optional<std::int32_t>> SelectRadio(std::int32_t type,
                                                                                  std::int32_t range) override;
    void SetDestination(const std::string& text) override;
    void SetSource(const std::string& text) override;
    void SetLinkStatus(const std::string& text) override;
    void ClearDdeEnable() override;
    void SelectTransmitMode(TransmitMode mode) override;
    // Returns true when the key was used, so eventFilter stops it there.
    bool HandleKey(QKeyEvent* e);

    // Started by Form_Load and stopped by Form_Unload, and reachable by others through remote().
    EngRemoteControl remote_;
};

}  // namespace k45
