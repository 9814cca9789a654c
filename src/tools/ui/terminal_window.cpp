/*
 * Builds the terminal window: two read-only fixed-font logs for received and sent data, an entry
 * line, switches and buttons along the bottom, and a hidden DMP column of station, device and
 * function fields. User actions go to the TerminalCore dialogue when one exists. The core calls
 * back through the TerminalView overrides at the end to append log text, read or rewrite the entry
 * line, read the DMP fields, show the DMP column and set switches with signals blocked. The window
 * filters events of all its controls so F12 works anywhere; on the entry line it also handles
 * focus selection, drops of numeric boxes, Return to send and hex-mode keystrokes. Load and unload
 * read and keep the size in twips, excluding the DMP column.
 */
#include "tools/ui/terminal_window.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMimeData>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>

#include "base/hex_text.h"
#include "base/ini_routines.h"
#include "platform/qt/qt_text.h"
#include "tools/ui/tool_fields.h"
#include "ui/twips.h"
#include "ui/control_kit.h"
#include "ui/num_box.h"
#include "ui/terminal_text.h"
#include "ui/window_utils.h"
#include "wiring/app_context.h"

namespace k45 {

namespace {

// The DMP column is 1260 twips wide.
constexpr int kDmpColumnTwips = 1260;
// Design size of a serial terminal: 6135 twips wide.
constexpr int kDesignWidthTwips = 6135;
// Together with the design width, this is the size taken when no size has been saved (stored as
// 0).
constexpr int kDesignHeightTwips = 5400;

// Undo is off so the ever-growing log keeps no undo history.
QPlainTextEdit* TerminalBox(QWidget* parent, const char* name, const char* tip) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setToolTip(tip);
    box->setReadOnly(true);
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    box->setProperty("tag", "RichTextBox");
    box->setUndoRedoEnabled(false);
    return box;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

}  // namespace

// Parses with strtod and truncates: "12.7" gives 12, and "12abc" gives 12 because parsing stops at
// the first bad character. Text with no leading number, or a value outside the 16-bit range such
// as "40000", returns current unchanged.
std::int16_t ReadInt16(const LocaleInfo& locale, const std::string& fileName, const std::string& sectionName,
                       const char* key, std::int16_t current) {
    const std::string text = ReadIniValue(locale, fileName, sectionName, key, current);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || v < -32768 || v > 32767) return current;
    return static_cast<std::int16_t>(v);
}

formHexText::formHexText(AppContext& ctx, TerminalCounters& counters, std::int32_t kind, QWidget* parent)
    : DialogueWindow(ctx, "formHexText", TerminalKindEntry(kind).caption, Placement::Saved, parent, MadeByWindow{}),
      counters_(counters),
      kind_(kind) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(5);

    auto* labelRxData = kit::Label(this, "labelRxData", "Rx Data:");
    textRxedData = TerminalBox(this, "textRxedData", "Data that has been received");
    auto* labelTxData = kit::Label(this, "labelTxData", "Tx Data:");
    textTxedData = TerminalBox(this, "textTxedData", "Data that has been transmitted");
    textTxData = new QLineEdit(this);
    textTxData->setObjectName("textTxData");
    textTxData->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The entry line's own events go through eventFilter, which handles Return, hex keys, focus
    // and drops.
    textTxData->installEventFilter(this);
    // The window given the keyboard from code (opened again from the menu) passes it to the
    // entry line.
    setFocusProxy(textTxData);

    auto* text = new QVBoxLayout;
    text->addWidget(labelRxData);
    text->addWidget(textRxedData, 3);
    text->addWidget(labelTxData);
    text->addWidget(textTxedData, 2);
    text->addWidget(textTxData);
    grid->addLayout(text, 0, 0);

    // The DMP column, right of the texts.
    dmpColumn_ = new QWidget(this);
    auto* dmp = new QVBoxLayout(dmpColumn_);
    dmp->setContentsMargins(0, 0, 0, 0);
    labelDmpID = kit::Label(dmpColumn_, "labelDmpID", "Station:");
    textDmpID = new QLineEdit("P", dmpColumn_);
    textDmpID->setObjectName("textDmpID");
    textDmpID->setMaxLength(8);
    // Only the letters A to P, in either case, up to eight of them; DmpStation passes the text to
    // NibblesToLong.
    textDmpID->setValidator(new QRegularExpressionValidator(QRegularExpression("[A-Pa-p]{0,8}"), textDmpID));
    labelDmpPort = kit::Label(dmpColumn_, "labelDmpPort", "Device:");
    // Although it is created with the window as parent, adding it to the column's layout below
    // moves it into dmpColumn_, so it hides and shows with the column.
    textDmpPort = DigitBox(ctx.state.locale, this, "textDmpPort");
    labelDmpFunc = kit::Label(dmpColumn_, "labelDmpFunc", "Function:");
    textDmpFunc = new QLineEdit("s", dmpColumn_);
    textDmpFunc->setObjectName("textDmpFunc");
    textDmpFunc->setMaxLength(1);
    // At most one lowercase letter; an empty box reads as 's' in DmpFunction.
    textDmpFunc->setValidator(new QRegularExpressionValidator(QRegularExpression("[a-z]?"), textDmpFunc));
    for (QWidget* w : {static_cast<QWidget*>(labelDmpID), static_cast<QWidget*>(textDmpID),
                       static_cast<QWidget*>(labelDmpPort), static_cast<QWidget*>(textDmpPort),
                       static_cast<QWidget*>(labelDmpFunc), static_cast<QWidget*>(textDmpFunc)})
        dmp->addWidget(w);
    dmp->addStretch(1);
    // The column is 5 pixels narrower than 1260 twips, while ShowDmpColumn grows or shrinks the
    // window by the full 1260 twips.
    dmpColumn_->setFixedWidth(TwipsToPixels(kDmpColumnTwips) - 5);
    grid->addWidget(dmpColumn_, 0, 1);
    // Starts hidden; only ShowDmpColumn shows it, and Form_Load hides it again.
    dmpColumn_->hide();

    // The buttons and switches along the bottom.
    buttonSend = kit::Button(this, "buttonSend", "&Send", "Send the Data from the Above Line");
    buttonClearRx = kit::Button(this, "buttonClearRx", "Clear &Rx", "Clear the Rx Data");
    buttonClearTx = kit::Button(this, "buttonClearTx", "Clear &Tx", "Clear the Tx Data");
    buttonClose = kit::Button(this, "buttonClose", "&Close", "Close the Window");
    checkPause = Check(this, "checkPause", "P&ause");
    checkPause->setToolTip("Pause the Incoming Rx Data");
    checkPacketNumbers = Check(this, "checkPacketNumbers", "Packet #'s");
    checkDmpTest = Check(this, "checkDmpTest", "DMP Test");
    checkSRecordTest = Check(this, "checkSRecordTest", "S-Record Test");
    checkDdeEnable = Check(this, "checkDdeEnable", "&DDE");
    // The switches on a row of their own above the buttons, so neither is cut off at the
    // design width.
    auto* switches = new QGridLayout;
    switches->addWidget(checkPause, 0, 0);
    switches->addWidget(checkPacketNumbers, 0, 1);
    switches->addWidget(checkDdeEnable, 0, 2);
    switches->addWidget(checkDmpTest, 1, 0);
    switches->addWidget(checkSRecordTest, 1, 1);
    switches->setColumnStretch(3, 1);
    grid->addLayout(switches, 1, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(buttonSend), static_cast<QWidget*>(buttonClearRx),
                       static_cast<QWidget*>(buttonClearTx)})
        buttons->addWidget(w);
    buttons->addStretch(1);
    buttons->addWidget(buttonClose);
    grid->addLayout(buttons, 2, 0, 1, 2);

    connect(buttonSend, &QPushButton::clicked, this, [this] {
        if (dialogue_) dialogue_->SendTxData();
    });
    // The log box is cleared here and the core is told separately, so the two stay in step even
    // without a dialogue.
    connect(buttonClearRx, &QPushButton::clicked, this, [this] {
        textRxedData->clear();
        if (dialogue_) dialogue_->ClearRx();
    });
    connect(buttonClearTx, &QPushButton::clicked, this, [this] {
        textTxedData->clear();
        if (dialogue_) dialogue_->ClearTx();
    });
    connect(buttonClose, &QPushButton::clicked, this, [this] { CloseForm(); });
    connect(checkPause, &QCheckBox::toggled, this, [this](bool on) {
        if (dialogue_) dialogue_->SetPause(on);
    });
    connect(checkPacketNumbers, &QCheckBox::toggled, this, [this](bool on) {
        if (dialogue_) dialogue_->SetPacketNumbers(on);
    });
    // The core may refuse the change; the state it returns is written back with signals blocked.
    // For example, ticking the box when the core returns false leaves the box unticked and sends
    // no second toggled.
    connect(checkDmpTest, &QCheckBox::toggled, this, [this](bool on) {
        if (!dialogue_) return;
        const bool now = dialogue_->DmpTestClicked(on);
        if (now != on) SetDmpTestChecked(now);
    });
    connect(checkSRecordTest, &QCheckBox::toggled, this, [this](bool on) {
        if (!dialogue_) return;
        const bool now = dialogue_->SRecordTestClicked(on);
        if (now != on) SetSRecordTestChecked(now);
    });
    connect(checkDdeEnable, &QCheckBox::toggled, this, [this](bool on) {
        if (dialogue_) dialogue_->DdeClicked(on);
    });
    connect(textTxData, &QLineEdit::textChanged, this, [this] { HexTextChanged(); });
    // The window sees every key first, so F12 works whichever control has the focus.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    resize(TwipsToPixels(kDesignWidthTwips), TwipsToPixels(kDesignHeightTwips));
}

// The dialogue is told to Abandon only when the primary port object is already gone.
formHexText::~formHexText() {
    // At program exit the port objects go before the windows.
    if (dialogue_ && !ctx_.ports.classCommPrimary) dialogue_->Abandon();
}

// The kind is not changed while the dialogue is loaded. Otherwise the dialogue is dropped, so the
// next Form_Load builds one for the new kind.
void formHexText::setThisFormType(std::int32_t kind) {
    if (dialogue_ && dialogue_->loaded()) return;
    kind_ = kind;
    dialogue_.reset();
    setWindowTitle(TerminalKindEntry(kind).caption);
}

void formHexText::RestoreFormParameters(const std::string& fileName, const std::string& sectionName) {
    // The base restores its own parameters first; width and height keep their current values when
    // missing or unusable.
    ToolWindowBase::RestoreFormParameters(fileName, sectionName);
    const auto& locale = ctx_.state.locale;
    settings_.width = ReadInt16(locale, fileName, sectionName, "Width", settings_.width);
    settings_.height = ReadInt16(locale, fileName, sectionName, "Height", settings_.height);
}

void formHexText::SaveWindowSettings(const std::string& fileName, const std::string& sectionName) {
    // Without a dialogue, nothing is written, so the values already in the file stay.
    if (!dialogue_) return;  // not shown since its kind was last set
    WriteWindowSetting(ctx_.state.locale, fileName, sectionName, "Width", settings_.width);
    WriteWindowSetting(ctx_.state.locale, fileName, sectionName, "Height", settings_.height);
}

void formHexText::Form_Load() {
    // The kind's table entry picks which port this terminal serves; with no such port or no
    // dialogs service, the load does nothing.
    const classComm* port =
        TerminalKindEntry(kind_).primaryPort ? ctx_.ports.classCommPrimary : ctx_.ports.classCommSecondary;
    if (!port || !ctx_.dialogs()) return;
    if (!dialogue_) MakeDialogue(DialogueLinks::Of(ctx_), kind_, counters_);
    // A size never saved (0) takes the design size.
    const int w = settings_.width > 0 ? settings_.width : kDesignWidthTwips;
    const int h = settings_.height > 0 ? settings_.height : kDesignHeightTwips;
    child_window::Placed(this)->resize(TwipsToPixels(w), TwipsToPixels(h));
    // The blockers live to the end of the function, so the switches stay blocked through the base
    // Form_Load too, and clearing them does not reach the core.
    const QSignalBlocker b1(checkPause), b2(checkPacketNumbers), b3(checkDmpTest), b4(checkSRecordTest),
        b5(checkDdeEnable);
    for (QCheckBox* c : {checkPause, checkPacketNumbers, checkDmpTest, checkSRecordTest, checkDdeEnable})
        c->setChecked(false);
    textRxedData->clear();
    textTxedData->clear();
    textTxData->clear();
    // The core sets how long the entry line may be, so ASCII and hex terminals can differ.
    textTxData->setMaxLength(dialogue_->maxEntryLength());
    // Which switches show depends on what the core offers for this terminal kind.
    checkDmpTest->setVisible(dialogue_->offersDmpAndSRecord());
    checkSRecordTest->setVisible(dialogue_->offersDmpAndSRecord());
    checkPacketNumbers->setVisible(dialogue_->offersPacketNumbers());
    checkDdeEnable->setVisible(dialogue_->offersDde());
    dmpColumn_->hide();
    DialogueWindow::Form_Load();
}

// The width saved excludes the DMP column. Example: a window 7395 twips wide with the DMP test on
// stores 6135. A minimized window keeps the previously saved size.
void formHexText::Form_Unload() {
    if (!dialogue_) return;
    QWidget* placed = child_window::Placed(this);
    if (!placed->isMinimized()) {
        settings_.height = static_cast<std::int16_t>(PixelsToTwips(placed->height()));
        int width = static_cast<int>(PixelsToTwips(placed->width()));
        if (dialogue_->dmpTest()) width -= kDmpColumnTwips;
        settings_.width = static_cast<std::int16_t>(width);
    }
    DialogueWindow::Form_Unload();
}

void formHexText::Form_Activate() {
    DialogueWindow::Form_Activate();
    // The operator types as soon as the terminal is in front, without a click or Tab first.
    textTxData->setFocus(Qt::ActiveWindowFocusReason);
}

void formHexText::RxSpecial(const std::string& text) {
    // Marker text is passed on only while the dialogue is loaded.
    if (dialogue_ && dialogue_->loaded()) dialogue_->RxSpecial(text);
}

// Only an unmodified F12 counts. The core's F12 text is appended to the entry line; when that text
// is empty, the key is not consumed and goes on as usual.
bool formHexText::F12Key(const QKeyEvent& key) {
    if (!dialogue_ || key.key() != Qt::Key_F12 || key.modifiers() != Qt::NoModifier) return false;
    const std::string pattern = dialogue_->F12Text();
    if (pattern.empty()) return false;
    textTxData->setText(textTxData->text() + Cp1252Text(pattern));
    textTxData->setFocus();
    return true;
}

void formHexText::keyPressEvent(QKeyEvent* event) {
    // This covers F12 when the window itself, rather than one of its controls, has the focus.
    if (F12Key(*event)) event->accept();
    else ToolWindowBase::keyPressEvent(event);
}

// The drag's data holds a box's address as a number. It is accepted only if it equals the address
// of a NumBox inside this window, so any other number, including a box outside this window, gives
// nullptr.
NumBox* formHexText::DraggedBox(const QMimeData* mime) const {
    if (!mime || !mime->hasFormat(NumBox::kMimeType)) return nullptr;
    bool ok = false;
    const quintptr id = mime->data(NumBox::kMimeType).toULongLong(&ok);
    if (!ok) return nullptr;
    for (NumBox* box : findChildren<NumBox*>())
        if (reinterpret_cast<quintptr>(box) == id) return box;
    return nullptr;
}

bool formHexText::EntryLineEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusIn:
            // The whole line is selected, also after the click that gave the focus has placed
            // the caret.
            textTxData->selectAll();
            QTimer::singleShot(0, textTxData, [box = textTxData] {
                if (box->hasFocus()) box->selectAll();
            });
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            // Only drags of this window's numeric boxes are accepted, and always as a copy.
            if (!DraggedBox(drag->mimeData())) return false;
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            NumBox* source = DraggedBox(drop->mimeData());
            if (!source) return false;
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // The dropped number replaces the whole entry; in hex mode, textChanged then runs
            // HexTextChanged on it.
            textTxData->setText(source->text());
            textTxData->setFocus(Qt::OtherFocusReason);
            return true;
        }
        default:
            return false;
    }
}

bool formHexText::eventFilter(QObject* watched, QEvent* event) {
    // Order matters: F12 is checked for every watched control first, then the entry line's focus
    // and drop events, and only key presses on the entry line with a dialogue get past the next
    // test.
    if (event->type() == QEvent::KeyPress && F12Key(*static_cast<QKeyEvent*>(event))) return true;
    if (watched == textTxData && EntryLineEvent(event)) return true;
    if (watched != textTxData || event->type() != QEvent::KeyPress || !dialogue_)
        return ToolWindowBase::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        dialogue_->SendTxData();
        return true;
    }
    // In ASCII mode, keys reach the line edit unchanged.
    if (dialogue_->isAscii()) return false;
    // Ctrl and Alt combinations pass through, so the line edit's own shortcuts keep working in hex
    // mode.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    const QString t = key->text();
    char c = 0;
    // Backspace and Delete become the kKey codes and printable ASCII becomes its character. Any
    // other key with one character of text goes in as 0, and keys without text, such as the
    // arrows, are left to the line edit.
    if (key->key() == Qt::Key_Backspace) c = kKeyBackspace;
    else if (key->key() == Qt::Key_Delete) c = kKeyDelete;
    else if (t.size() == 1 && t[0].unicode() < 128) c = static_cast<char>(t[0].unicode());
    else if (t.isEmpty()) return false;  // navigation keys move the caret
    // With no selection, both start and length are 0.
    const int selStart = textTxData->hasSelectedText() ? textTxData->selectionStart() : 0;
    const int selLength = textTxData->hasSelectedText() ? static_cast<int>(textTxData->selectedText().size()) : 0;
    // HexEntryKey decides from the text, caret, key and selection: swallow the key, rewrite the
    // whole line with a new caret, or pass on a key.
    const HexKeyResult r =
        HexEntryKey(Cp1252Bytes(textTxData->text()), textTxData->cursorPosition(), c, selStart, selLength);
    if (r.action == HexKeyResult::swallow) return true;
    if (r.action == HexKeyResult::rewrite) {
        textTxData->setText(Cp1252Text(r.text));
        textTxData->setCursorPosition(r.caret);
        return true;
    }
    // The line edit performs Backspace and Delete itself. Any other passed key is inserted as the
    // key HexEntryKey returned, replacing any selected text.
    if (r.key == kKeyBackspace || r.key == kKeyDelete) return false;
    textTxData->insert(QString(QChar(r.key)));
    return true;
}

void formHexText::HexTextChanged() {
    // rewriting_ stops the setText below, and SetTxEntryText, from starting another reformat.
    if (rewriting_ || !dialogue_ || dialogue_->isAscii() || textTxData->text().isEmpty()) return;
    const HexLayout l = HexEntryLayout(Cp1252Bytes(textTxData->text()), textTxData->cursorPosition());
    const QString shown = Cp1252Text(l.text);
    // When the layout already matches, nothing is set, which also ends the textChanged chain.
    if (shown == textTxData->text()) return;
    rewriting_ = true;
    textTxData->setText(shown);
    textTxData->setCursorPosition(l.caret);
    rewriting_ = false;
}

// ---- TerminalView ----

void formHexText::AppendRx(const RxText& text) {
    const QString shown = Cp1252Text(text.text);
    switch (text.kind) {
        case RxAppendKind::hex: {
            // One short row per append to lay out, not one paragraph that grows without end.
            const int column = static_cast<int>(textRxedData->document()->lastBlock().length()) - 1;
            AppendHexText(*textRxedData, Cp1252Text(HexDumpRows(text.text, column)), true);
            break;
        }
        case RxAppendKind::normalizedText: AppendText(*textRxedData, shown, true, true); break;
        case RxAppendKind::text: AppendText(*textRxedData, shown, false, true); break;
    }
}

void formHexText::AppendTx(const std::string& text, bool hex) {
    const QString shown = Cp1252Text(text);
    if (hex) AppendHexText(*textTxedData, shown, true);
    else AppendText(*textTxedData, shown, false, true);
}

// The entry text is returned as CP1252 bytes, the form the core works with.
std::string formHexText::TxEntryText() const { return Cp1252Bytes(textTxData->text()); }

void formHexText::SetTxEntryText(const std::string& text) {
    // The flag makes HexTextChanged leave the core's text exactly as given.
    rewriting_ = true;
    textTxData->setText(Cp1252Text(text));
    rewriting_ = false;
}

std::uint32_t formHexText::DmpStation() const { return NibblesToLong(textDmpID->text().toStdString()); }

int formHexText::DmpDevice() const { return static_cast<int>(BoxNumber(*textDmpPort)); }

int formHexText::DmpFunction() const {
    const QString f = textDmpFunc->text();
    // The function is the first letter lowered, or 's' when the box is empty.
    return f.isEmpty() ? 's' : f[0].toLower().unicode();
}

void formHexText::ShowDmpColumn(bool shown) {
    // Nothing happens when the column is already in the asked state, so the window never grows or
    // shrinks twice for one change.
    if (dmpColumn_->isVisible() == shown) return;
    QWidget* placed = child_window::Placed(this);
    const int delta = TwipsToPixels(kDmpColumnTwips);
    dmpColumn_->setVisible(shown);
    // The outer window changes width by the column's full width and keeps its height.
    placed->resize(placed->width() + (shown ? delta : -delta), placed->height());
}

void formHexText::SetDmpTestChecked(bool on) {
    // Blocked so the core's own change does not come back as a toggled signal.
    const QSignalBlocker block(checkDmpTest);
    checkDmpTest->setChecked(on);
}

void formHexText::SetSRecordTestChecked(bool on) {
    const QSignalBlocker block(checkSRecordTest);
    checkSRecordTest->setChecked(on);
}

void formHexText::SetDdeChecked(bool on) {
    const QSignalBlocker block(checkDdeEnable);
    checkDdeEnable->setChecked(on);
}

}  // namespace k45
