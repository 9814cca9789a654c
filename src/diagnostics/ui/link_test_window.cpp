/*
 * Builds the Offline Link Test window and keeps it in step with its LinkTestEngine, held as
 * dialogue_. Edits to the remote ID, the block count, the block size and the block delay are
 * forwarded to the engine as they happen. DisplayChanged then pulls the engine's whole display
 * back into the widgets. RestoreFormParameters and SaveWindowSettings move the engine's block
 * settings to and from the INI file under fixed keys. Form_Load seeds the controls from the
 * display once the base has loaded.
 */
#include "diagnostics/ui/link_test_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "wiring/app_context.h"
#include "base/converters.h"
#include "base/ini_routines.h"
#include "platform/qt/qt_text.h"
#include "ui/control_kit.h"
#include "ui/num_box.h"
#include "ui/window_utils.h"

namespace k45 {

namespace {

// Returns an empty string when ParseUnitIdItem rejects the text, so a short-ID box goes blank for
// an ID that does not parse. Otherwise it returns ShortIdText of the parsed 32-bit value.
QString ShortIdOf(const QString& idText) {
    std::uint32_t id = 0;
    if (!ParseUnitIdItem(idText.toStdString(), id)) return QString();
    return QText(ShortIdText(id));
}

}  // namespace

// The base is built before settings_, so *settings is read for the base before std::move empties
// the shared pointer into the member.
formLinkTst::formLinkTst(AppContext& ctx, SharedDiagSettings settings, QWidget* parent)
    : DialogueWindow(ctx, "formLinkTst", "Offline Link Test", Placement::Saved, parent, DialogueLinks::Of(ctx),
                     *settings),
      settings_(std::move(settings)) {
    auto* remote = new QGroupBox("Remote Select:", this);
    remote->setObjectName("frameRadioModemSource");
    auto* rl = new QGridLayout(remote);
    textLocalId = new QLineEdit("0", remote);
    textLocalId->setObjectName("textLocalId");
    textLocalId->setReadOnly(true);
    // Ten characters are enough for any 32-bit unsigned value; the largest, 4294967295, has ten
    // digits.
    textLocalId->setMaxLength(10);
    textLocalShortId = new QLineEdit(remote);
    textLocalShortId->setObjectName("textLocalShortId");
    textLocalShortId->setReadOnly(true);
    // Set by hand because the textChanged connection below does not exist yet, so the initial "0"
    // would not reach it.
    textLocalShortId->setText(ShortIdOf("0"));
    comboFilterIDs = new QComboBox(remote);
    comboFilterIDs->setObjectName("comboFilterIDs");
    comboFilterIDs->setEditable(true);
    // NoInsert keeps typed IDs out of the item list; the typed text reaches the engine only
    // through editTextChanged.
    comboFilterIDs->setInsertPolicy(QComboBox::NoInsert);
    comboFilterIDs->setMinimumWidth(100);
    textRemoteShortId = new QLineEdit(remote);
    textRemoteShortId->setObjectName("textRemoteShortId");
    textRemoteShortId->setReadOnly(true);
    rl->addWidget(BuddyCaption("&Local ID:", textLocalId), 0, 0);
    rl->addWidget(textLocalId, 0, 1);
    rl->addWidget(new QLabel("Short ID:", remote), 0, 2);
    rl->addWidget(textLocalShortId, 0, 3);
    rl->addWidget(BuddyCaption("&Remote ID:", comboFilterIDs), 1, 0);
    rl->addWidget(comboFilterIDs, 1, 1);
    rl->addWidget(new QLabel("Short ID:", remote), 1, 2);
    rl->addWidget(textRemoteShortId, 1, 3);

    auto* grid = new QGridLayout;
    // 4294967295 is 2^32 − 1, the largest 32-bit unsigned value.
    textNumOfBlocks = NumberBox(ctx.state.locale, this, this, "textNumOfBlocks", 10, 4294967295.0);
    textNumOfBlocks->setCtrlSteps(100, 1000);
    textNumOfBlocks->setText("0");
    scrollBlockSize = kit::HScroll(this, "scrollBlockSize", 1, 200, 10, 150);
    // The block-size label starts at "10" to match this value, because the valueChanged connection
    // is made later.
    scrollBlockSize->setValue(10);
    labelBlockSize = kit::Label(this, "labelBlockSize", "10");
    scrollBlockDelay = kit::HScroll(this, "scrollBlockDelay", 0, 240, 10);
    labelBlockDelay = kit::Label(this, "labelBlockDelay", "0.00 S");
    labelBlocksTxed = kit::Label(this, "labelBlocksTxed", "0");
    labelBlocksRxed = kit::Label(this, "labelBlocksRxed", "0");
    labelLinkQuality = kit::Label(this, "labelLinkQuality", "100.000 %");
    grid->addWidget(BuddyCaption("# of Bloc&ks to Send:", textNumOfBlocks), 0, 0);
    grid->addWidget(textNumOfBlocks, 0, 1);
    grid->addWidget(BuddyCaption("&Blocks Per Transmission:", scrollBlockSize), 1, 0);
    grid->addWidget(scrollBlockSize, 1, 1);
    grid->addWidget(labelBlockSize, 1, 2);
    grid->addWidget(BuddyCaption("Block &Delay (s):", scrollBlockDelay), 2, 0);
    grid->addWidget(scrollBlockDelay, 2, 1);
    grid->addWidget(labelBlockDelay, 2, 2);
    grid->addWidget(new QLabel("Blocks Tx'ed to Remote:", this), 3, 0);
    grid->addWidget(labelBlocksTxed, 3, 1);
    grid->addWidget(new QLabel("Blocks Rx'ed from Remote:", this), 4, 0);
    grid->addWidget(labelBlocksRxed, 4, 1);
    grid->addWidget(new QLabel("Link Quality:", this), 5, 0);
    grid->addWidget(labelLinkQuality, 5, 1);

    buttonStart = kit::Button(this, "buttonStart", "&Start");
    buttonPause = kit::Button(this, "buttonPause", "P&ause");
    buttonClear = kit::Button(this, "buttonClear", "C&lear");
    buttonClose = kit::Button(this, "buttonClose", "&Close");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(remote);
    layout->addLayout(grid);
    layout->addLayout(CentredButtons({buttonStart, buttonPause, buttonClear, buttonClose}));
    FocusedButtonsAnswerEnter(*this);

    // The box is read-only, so this runs only when DisplayChanged sets the local ID.
    connect(textLocalId, &QLineEdit::textChanged, this, [this](const QString& t) { textLocalShortId->setText(ShortIdOf(t)); });
    // Each change to the remote text goes to the engine and refreshes the short ID. DisplayChanged
    // blocks this combo's signals while it repopulates it, so its own edits do not come back here.
    connect(comboFilterIDs, &QComboBox::editTextChanged, this, [this](const QString& t) {
        dialogue_->TypeRemote(t.toStdString());
        textRemoteShortId->setText(ShortIdOf(t));
    });
    connect(textNumOfBlocks, &QLineEdit::textChanged, this,
            [this](const QString& t) { dialogue_->SetNumOfBlocks(t.toStdString()); });
    connect(scrollBlockSize, &QScrollBar::valueChanged, this, [this](int v) {
        dialogue_->SetBlockSize(v);
        labelBlockSize->setText(QString::number(v));
    });
    // The scroll value counts half-seconds; for example, 7 is shown as 3.5 seconds, formatted to
    // one decimal in the user's locale.
    connect(scrollBlockDelay, &QScrollBar::valueChanged, this, [this](int v) {
        dialogue_->SetBlockDelay(v);
        labelBlockDelay->setText(QText(FormatFixed(v * 0.5, 1, ctx_.state.locale)) + " S");
    });
    connect(buttonStart, &QPushButton::clicked, this, [this] { dialogue_->StartClicked(); });
    connect(buttonPause, &QPushButton::clicked, this, [this] { dialogue_->PauseClicked(); });
    connect(buttonClear, &QPushButton::clicked, this, [this] { dialogue_->ClearClicked(); });
    // Close goes to the window itself, not to the engine.
    connect(buttonClose, &QPushButton::clicked, this, [this] { CloseForm(); });
}

formLinkTst::~formLinkTst() = default;

// Calls ToolWindowBase directly, skipping any DialogueWindow override, and then starts from the
// engine's current settings. The block delay and block size are reset to LinkTestSettings defaults
// before they are read, so whatever ReadIniInto leaves unread stays at the default rather than the
// current value. The number of blocks keeps its current value in that case.
void formLinkTst::RestoreFormParameters(const std::string& fileName, const std::string& sectionName) {
    ToolWindowBase::RestoreFormParameters(fileName, sectionName);
    const LocaleInfo& l = ctx_.state.locale;
    LinkTestSettings s = dialogue_->settings();
    ReadIniInto(l, fileName, sectionName, "Blocks", s.numberOfBlocks);
    s.blockDelay = LinkTestSettings{}.blockDelay;
    ReadIniInto(l, fileName, sectionName, "Block Delay", s.blockDelay);
    s.blockSize = LinkTestSettings{}.blockSize;
    ReadIniInto(l, fileName, sectionName, "Block Size", s.blockSize);
    dialogue_->setSettings(s);
}

// Writes under the same three keys that RestoreFormParameters reads.
void formLinkTst::SaveWindowSettings(const std::string& fileName, const std::string& sectionName) {
    const LocaleInfo& l = ctx_.state.locale;
    const LinkTestSettings s = dialogue_->settings();
    WriteWindowSetting(l, fileName, sectionName, "Blocks", s.numberOfBlocks);
    WriteWindowSetting(l, fileName, sectionName, "Block Delay", s.blockDelay);
    WriteWindowSetting(l, fileName, sectionName, "Block Size", s.blockSize);
}

// The setText and setValue calls here are not signal-blocked, so their change signals push the
// same values back into the engine. The labels are set explicitly because a scroll bar emits no
// valueChanged when its value is already equal to the new one.
void formLinkTst::Form_Load() {
    DialogueWindow::Form_Load();
    const LinkTestDisplay& d = dialogue_->display();
    textNumOfBlocks->setText(QText(d.numOfBlocks));
    scrollBlockDelay->setValue(d.blockDelay);
    scrollBlockSize->setValue(d.blockSize);
    labelBlockDelay->setText(QText(FormatFixed(d.blockDelay * 0.5, 1, ctx_.state.locale)) + " S");
    labelBlockSize->setText(QString::number(d.blockSize));
    DisplayChanged();
}

// Rebuilds every widget from the engine's display. The remote combo is refilled with its signals
// blocked, so clear and setEditText do not call TypeRemote; the remote short ID is therefore set
// directly afterwards.
void formLinkTst::DisplayChanged() {
    const LinkTestDisplay& d = dialogue_->display();
    textLocalId->setText(QText(d.localId));
    comboFilterIDs->blockSignals(true);
    comboFilterIDs->clear();
    for (const auto& id : d.remoteIds) comboFilterIDs->addItem(QText(id));
    comboFilterIDs->setCurrentIndex(d.remoteSelected);
    // The edit text is applied after the index, so remoteText is what shows even when it differs
    // from the selected item.
    comboFilterIDs->setEditText(QText(d.remoteText));
    comboFilterIDs->blockSignals(false);
    textRemoteShortId->setText(ShortIdOf(QText(d.remoteText)));
    labelBlocksTxed->setText(QText(d.blocksTxed));
    labelBlocksRxed->setText(QText(d.blocksRxed));
    labelLinkQuality->setText(QText(d.linkQuality));
    // Start depends on the engine's startAvailable, while Pause and the three settings controls
    // follow flags in the display.
    buttonStart->setEnabled(dialogue_->startAvailable());
    buttonPause->setEnabled(d.pauseEnabled);
    textNumOfBlocks->setEnabled(d.settingsEnabled);
    scrollBlockSize->setEnabled(d.settingsEnabled);
    scrollBlockDelay->setEnabled(d.settingsEnabled);
}

// Overrides of base focus hooks; each only moves keyboard focus.
void formLinkTst::FocusStart() { buttonStart->setFocus(); }
void formLinkTst::FocusPause() { buttonPause->setFocus(); }

}  // namespace k45
