/*
 * Builds the Port Settings window: one tab per port, each with seven lists, an editable device box
 * and a status label, and an Advanced tab for the DCD, timeout, frame character and DMP baud
 * controls. Each list, box and field change goes straight to the dialogue object through dialogue_
 * or ToDialogue. The dialogue writes back through the Show methods, which block the widgets'
 * signals so a shown value is not reported back as an edit. Both port-number lists share one
 * two-column model whose second column names the device each number opens.
 */
#include "serial/ui/port_settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "base/hex_text.h"
#include "platform/qt/qt_text.h"
#include "ui/control_kit.h"
#include "ui/window_utils.h"
#include "wiring/app_context.h"
#include "wiring/main_frame.h"

namespace k45 {

namespace {

// A byte in two upper-case hex digits, as the system writes hex everywhere else.
class HexByteBox : public QSpinBox {
public:
    HexByteBox() {
        setRange(0, 255);
        setDisplayIntegerBase(16);
        // Two characters are enough for FF, the top of the range.
        lineEdit()->setMaxLength(2);
    }

protected:
    // Example: 10 shows as 0A, where the base alone would show a; typed text is still read in base
    // 16.
    QString textFromValue(int value) const override { return QText(ByteToHex2(value)); }
};

// The device box: takes any path and offers the devices present when its list opens.
class DeviceBox : public QComboBox {
public:
    std::function<void()> beforePopup;
    // The hook runs before the list opens, so the list shows the devices present at that moment.
    void showPopup() override {
        if (beforePopup) beforePopup();
        QComboBox::showPopup();
    }
};

// A list whose popup is a table: the first column is the entry, the second tells about it.
// The popup shows a screenful of rows and scrolls, instead of running past the window.
void UseTablePopup(QComboBox* combo, QAbstractItemModel* model) {
    auto* view = new QTableView;
    // Headers and grid are hidden, so the table reads as a list with a side column; row selection
    // picks the whole row.
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setShowGrid(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setWordWrap(false);
    combo->setModel(model);
    combo->setView(view);
    // Column 0 is the text the box shows and selects; column 1 appears only in the popup.
    combo->setModelColumn(0);
    combo->setMaxVisibleItems(12);
    // With combobox-popup 0 the style uses a scrolling list popup, so the limit of 12 visible rows
    // takes effect.
    combo->setStyleSheet("QComboBox { combobox-popup: 0; }");
}

// Widens the popup of a table list to show both columns whole.
void FitTablePopup(QComboBox* combo) {
    auto* view = qobject_cast<QTableView*>(combo->view());
    if (!view) return;
    // Columns are sized to their text first. The width then adds both frame sides, the scroll bar
    // and 4; for example, columns of 60 and 200, frame 1 and bar 15 give 60+200+2+15+4 = 281.
    view->resizeColumnsToContents();
    view->resizeRowsToContents();
    const int width = view->horizontalHeader()->length() + 2 * view->frameWidth() +
                      view->verticalScrollBar()->sizeHint().width() + 4;
    view->setMinimumWidth(width);
}

// Lets a long path wrap at its slashes (the texts shown hold slashes only in paths).
QString Breakable(const std::string& text) { return QText(text).replace("/", QString("/") + QChar(0x200B)); }

void Fill(QComboBox* combo, const std::vector<std::string>& entries) {
    // Appends after any entries already present; ShowMode clears its lists before refilling them.
    for (const std::string& e : entries) combo->addItem(QText(e));
}

}  // namespace

formPortSettings::formPortSettings(AppContext& ctx, QWidget* parent)
    : DialogueWindow(ctx, "formPortSettings", "Port Settings", Placement::Saved, parent,
                     PortSettingsLinks{ctx.state, ctx.state.places, ctx.state, ctx.ports.classCommPrimary,
                                       ctx.ports.classCommSecondary}) {
    // The two port pages are added first and Advanced third, so tab indexes 0, 1 and 2 in ShowMode
    // and EnableTabFrames depend on this order.
    tabPortSettings = new QTabWidget;
    // The runs of blanks in the primary text mark its line ends (see FillSide); the secondary text
    // has none and wraps in a narrow note.
    FillSide(0, "Primary Com Port:",
             "The Primary Port      (Host/Local Port)      is the Main Port      for the tools of      this App.");
    FillSide(1, "Secondary Com Port:",
             "The Secondary Port (Remote Port) is used only for those tools that require two Com Ports.");
    // FillSide adds each page with empty text, so the captions with their mnemonics are set here.
    tabPortSettings->setTabText(0, "&Primary");
    tabPortSettings->setTabText(1, "&Secondary");

    // Advanced tab.
    frameAdvancedSettings = new QGroupBox("Advanced Settings:");
    checkIgnoreDCD = new QCheckBox("&Ignore DCD Before Tx'ing:");
    // Right-to-left puts the tick box after its caption text.
    checkIgnoreDCD->setLayoutDirection(Qt::RightToLeft);
    auto timeoutBox = [](const char* name) {
        auto* b = new QDoubleSpinBox;
        b->setObjectName(name);
        b->setDecimals(2);
        b->setRange(AdvancedPortChoice::kTimeoutMin, AdvancedPortChoice::kTimeoutMax);
        b->setSingleStep(0.1);  // page keys step ten times this: 1
        return b;
    };
    auto hexBox = [](const char* name) {
        auto* b = new HexByteBox;
        b->setObjectName(name);
        b->setMaximumWidth(60);
        return b;
    };
    textDcdTimeout = timeoutBox("textDcdTimeout");
    textCtsTimeout = timeoutBox("textCtsTimeout");
    textSyncChar = hexBox("textSyncChar");
    textEscChar = hexBox("textEscChar");
    comboDmpBaudrate = new QComboBox;
    comboDmpBaudrate->setObjectName("comboDmpBaudrate");
    // Filled once: the dialogue selects by position (dmpBaudPosition), so positions follow the
    // order of DmpBaudEntries.
    Fill(comboDmpBaudrate, DmpBaudEntries());
    auto hexRow = [](QSpinBox* b) {
        auto* w = new QWidget;
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel("0x"));
        h->addWidget(b);
        h->addStretch();
        return w;
    };
    auto* ag = new QGridLayout(frameAdvancedSettings);
    ag->addWidget(checkIgnoreDCD, 0, 0, 1, 2, Qt::AlignLeft);
    ag->addWidget(BuddyCaption("&DCD   Timeout (S):", textDcdTimeout), 1, 0);
    ag->addWidget(textDcdTimeout, 1, 1);
    ag->addWidget(BuddyCaption("&CTS   Timeout (S):", textCtsTimeout), 2, 0);
    ag->addWidget(textCtsTimeout, 2, 1);
    ag->addWidget(BuddyCaption("S&YNC Character (in Hex):", textSyncChar), 3, 0);
    ag->addWidget(hexRow(textSyncChar), 3, 1);
    ag->addWidget(BuddyCaption("ESC   Character (in He&x):", textEscChar), 4, 0);
    ag->addWidget(hexRow(textEscChar), 4, 1);
    ag->addWidget(BuddyCaption("D&MP  Baudrate:", comboDmpBaudrate), 5, 0);
    ag->addWidget(comboDmpBaudrate, 5, 1);
    auto* advPage = new QWidget;
    auto* av = new QVBoxLayout(advPage);
    av->addWidget(frameAdvancedSettings);
    av->addStretch();
    tabPortSettings->addTab(advPage, "&Advanced");

    QHBoxLayout* buttons = FootRow({{&buttonOK, "buttonOK", "&OK"},
                                    {&buttonCancel, "buttonCancel", "&Cancel"},
                                    kFootGap,
                                    {&buttonSwap, "buttonSwap", "Swap Com Po&rts"}},
                                   {.defaultName = nullptr, .align = FootOptions::Align::Left});
    // Selectable, so a shown path can be copied.
    labelDeviceMap = kit::Label(this, "labelDeviceMap");
    labelDeviceMap->setWordWrap(true);
    labelDeviceMap->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* top = new QVBoxLayout(this);
    top->addWidget(tabPortSettings);
    top->addWidget(labelDeviceMap);
    top->addLayout(buttons);
    // FillPresentDevices reads the device list through this member and lists nothing when it is
    // empty.
    listDevices = [] { return QtSerialDevice::PresentDevices(); };

    connect(buttonOK, &QPushButton::clicked, this, [this] { buttonOK_Click(); });
    connect(buttonCancel, &QPushButton::clicked, this, [this] { buttonCancel_Click(); });
    connect(buttonSwap, &QPushButton::clicked, this, [this] { buttonSwap_Click(); });
    // Each advanced control forwards its new value to the matching dialogue setter. ShowChoice
    // blocks these signals while it loads values.
    connect(checkIgnoreDCD, &QCheckBox::toggled, this, ToDialogue(&PortSettingsDialogue::IgnoreDcdTicked));
    connect(textDcdTimeout, &QDoubleSpinBox::valueChanged, this, ToDialogue(&PortSettingsDialogue::SetDcdTimeout));
    connect(textCtsTimeout, &QDoubleSpinBox::valueChanged, this, ToDialogue(&PortSettingsDialogue::SetCtsTimeout));
    connect(textSyncChar, &QSpinBox::valueChanged, this, ToDialogue(&PortSettingsDialogue::SetSyncChar));
    connect(textEscChar, &QSpinBox::valueChanged, this, ToDialogue(&PortSettingsDialogue::SetEscChar));
    connect(comboDmpBaudrate, &QComboBox::currentIndexChanged, this, ToDialogue(&PortSettingsDialogue::SelectDmpBaud));
    // Switching tabs enables only the current tab's frame and changes the Swap button's state.
    connect(tabPortSettings, &QTabWidget::currentChanged, this, [this] { EnableTabFrames(); });
    // Opens at the size its controls need, not a default window size with its buttons out of
    // sight below the main window's area.
    resize(sizeHint());
}

void formPortSettings::FillSide(int index, const char* frameCaption, const char* explanation) {
    // index must be 0 or 1: it picks the side, the object names and the side number passed to the
    // dialogue.
    Side& s = side[static_cast<size_t>(index)];
    const char* prefix = index == 0 ? "comboPrimary" : "comboSecondary";
    auto combo = [&](const char* role) {
        auto* c = new QComboBox;
        c->setObjectName(QString(prefix) + role);
        return c;
    };
    s.frame = new QGroupBox(frameCaption);
    s.frame->setObjectName(index == 0 ? "framePrimaryComPort" : "frameSecondaryComPort");
    s.comboPortNum = combo("PortNum");
    // Built on the first call only and shared by both sides' port lists, so one ShowDeviceColumn
    // call updates both popups; the form owns it as parent.
    if (!portNumbers_) {
        const std::vector<std::string> numbers = PortListEntries(PortList::PortNum, false);
        portNumbers_ = new QStandardItemModel(static_cast<int>(numbers.size()), 2, this);
        for (int row = 0; row < static_cast<int>(numbers.size()); ++row) {
            portNumbers_->setItem(row, 0, new QStandardItem(QText(numbers[static_cast<size_t>(row)])));
            auto* device = new QStandardItem;
            // Enabled and selectable but not editable; the placeholder colour sets the device
            // apart from the number.
            device->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            device->setForeground(palette().brush(QPalette::PlaceholderText));
            portNumbers_->setItem(row, 1, device);
        }
    }
    UseTablePopup(s.comboPortNum, portNumbers_);
    // Baud rate and data bits start empty; ShowMode fills them from its arguments.
    s.comboBaudRate = combo("BaudRate");
    s.comboDataBits = combo("DataBits");
    s.comboParity = combo("Parity");
    Fill(s.comboParity, PortListEntries(PortList::Parity, false));
    s.comboStopBits = combo("StopBits");
    Fill(s.comboStopBits, PortListEntries(PortList::StopBits, false));
    s.comboDtrEnable = combo("DtrEnable");
    Fill(s.comboDtrEnable, PortListEntries(PortList::DtrEnable, false));
    s.comboTxMode = combo("TxMode");
    Fill(s.comboTxMode, PortListEntries(PortList::TxMode, false));

    auto* g = new QGridLayout(s.frame);
    // Captions and wiring follow the order of s.lists(), so position i is the PortList value i
    // passed to Select.
    const char* const captions[kPortListCount] = {"Co&m Port:",  "&Baud Rate:",   "Da&ta Bits:", "Parit&y:",
                                                  "Stop B&its:", "DTR Enab&le:", "Mo&de:"};
    const auto lists = s.lists();
    int r = 0;
    for (size_t i = 0; i < kPortListCount; ++i) {
        g->addWidget(BuddyCaption(captions[i], lists[i]), r, 0);
        g->addWidget(lists[i], r, 1);
        ++r;
        // The side and list are captured by value; the dialogue gets the list's new position.
        connect(lists[i], &QComboBox::currentIndexChanged, this, [this, index, i](int position) {
            dialogue_->Select(index, static_cast<PortList>(i), position);
        });
    }
    auto* deviceBox = new DeviceBox;
    s.comboDevice = deviceBox;
    s.comboDevice->setObjectName(index == 0 ? "comboPrimaryDevice" : "comboSecondaryDevice");
    // Editable so any path can be typed; NoInsert keeps typed text out of the list, which holds
    // only present devices.
    s.comboDevice->setEditable(true);
    s.comboDevice->setInsertPolicy(QComboBox::NoInsert);
    s.comboDevice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    s.comboDevice->setMinimumContentsLength(14);
    s.comboDevice->setToolTip("The device file this port number opens: a device of the list or any path "
                              "(a pseudo-terminal, a link)");
    // Two columns, path and description, owned by the box and empty until FillPresentDevices runs.
    UseTablePopup(s.comboDevice, new QStandardItemModel(0, 2, s.comboDevice));
    deviceBox->beforePopup = [this, deviceBox] { FillPresentDevices(deviceBox); };
    g->addWidget(BuddyCaption("De&vice:", s.comboDevice), r, 0);
    g->addWidget(s.comboDevice, r++, 1, 1, 2);
    s.labelDevice = kit::Label(nullptr, index == 0 ? "labelPrimaryDevice" : "labelSecondaryDevice");
    s.labelDevice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    s.labelDevice->setWordWrap(true);
    // Room for the longest status (a refused device beside the one open now): the window does
    // not grow when the text does.
    s.labelDevice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Three lines at the font's line spacing.
    s.labelDevice->setMinimumHeight(3 * s.labelDevice->fontMetrics().lineSpacing());
    g->addWidget(s.labelDevice, r++, 0, 1, 3);
    // Each keystroke reaches the dialogue; ShowDevice and FillPresentDevices block the signals
    // when they set the text themselves.
    connect(s.comboDevice, &QComboBox::editTextChanged, this,
            [this, index](const QString& t) { dialogue_->DeviceEdited(index, t.toStdString()); });
    auto* note = new QLabel(explanation);
    note->setWordWrap(true);
    // Runs of blanks in the text end its lines: the label is as wide as the longest piece.
    const QStringList pieces = QString(explanation).split(QRegularExpression(" {2,}"));
    if (pieces.size() > 1) {
        int widest = 0;
        for (const QString& piece : pieces) widest = std::max(widest, note->fontMetrics().horizontalAdvance(piece));
        note->setFixedWidth(widest + 2);
    } else {
        note->setMaximumWidth(150);
    }
    // The note spans all seven list rows in column 2, beside the lists.
    g->addWidget(note, 0, 2, static_cast<int>(kPortListCount), 1, Qt::AlignTop);
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(s.frame);
    // Added with empty text; the constructor sets the tab captions.
    tabPortSettings->addTab(page, QString());
}

// ---------------------------------------------------------------------------------------

void formPortSettings::ShowMode(const std::vector<std::string>& baudRates, const std::vector<std::string>& dataBits,
                                bool engineering) {
    // Re-enabled on each call, so an earlier non-engineering call does not leave it off; it is
    // disabled again below only when engineering is false.
    tabPortSettings->setTabEnabled(2, true);
    tabPortSettings->setCurrentIndex(0);
    for (Side& s : side) {
        FillPresentDevices(s.comboDevice);
        // Blocked so that clearing and refilling, including the -1 from clear(), are not reported
        // to the dialogue as selections.
        const QSignalBlocker quietBaud(s.comboBaudRate), quietBits(s.comboDataBits);
        s.comboBaudRate->clear();
        Fill(s.comboBaudRate, baudRates);
        s.comboDataBits->clear();
        Fill(s.comboDataBits, dataBits);
        for (QComboBox* c : s.lists()) c->setEnabled(true);
    }
    // textDcdTimeout is left out: its state is set only through EnableDcdTimeout.
    for (QWidget* w : std::initializer_list<QWidget*>{checkIgnoreDCD, textSyncChar, textEscChar, textCtsTimeout,
                                                      comboDmpBaudrate})
        w->setEnabled(engineering);
    if (!engineering) tabPortSettings->setTabEnabled(2, false);
    // Runs last, so the frames match the tab chosen above.
    EnableTabFrames();
}

void formPortSettings::ShowChoice(const PortSettingsChoice& choice) {
    for (size_t k = 0; k < 2; ++k) {
        const auto lists = side[k].lists();
        for (size_t i = 0; i < kPortListCount; ++i) {
            // Blocked while set, so showing a choice is not reported back as a selection.
            const QSignalBlocker quiet(lists[i]);
            lists[i]->setCurrentIndex(choice.side[k].position[i]);
        }
    }
    const AdvancedPortChoice& a = choice.advanced;
    // All six advanced controls stay blocked until the end of this method.
    const QSignalBlocker q1(checkIgnoreDCD), q2(textDcdTimeout), q3(textCtsTimeout), q4(textSyncChar),
        q5(textEscChar), q6(comboDmpBaudrate);
    checkIgnoreDCD->setChecked(a.ignoreDCD);
    textDcdTimeout->setValue(a.dcdTimeoutTime);
    textCtsTimeout->setValue(a.ctsTimeoutTime);
    textSyncChar->setValue(a.syncChar);
    textEscChar->setValue(a.escChar);
    comboDmpBaudrate->setCurrentIndex(a.dmpBaudPosition);
}

void formPortSettings::EnableDcdTimeout(bool on) { textDcdTimeout->setEnabled(on); }

void formPortSettings::ShowDevice(int sideIndex, const std::string& device, bool available) {
    QComboBox* box = side[static_cast<size_t>(sideIndex)].comboDevice;
    const QSignalBlocker quiet(box);
    box->setEditText(QText(device));
    // An unavailable device is still shown, only in a disabled box.
    box->setEnabled(available);
}

void formPortSettings::ShowDeviceStatus(int sideIndex, const std::string& status) {
    side[static_cast<size_t>(sideIndex)].labelDevice->setText(Breakable(status));
}

void formPortSettings::ShowDeviceColumn(const std::vector<std::string>& texts) {
    // Only rows held by both the model and texts change; for example, 3 texts for 10 numbers
    // update rows 0 to 2, and the other rows keep their old text.
    for (int row = 0; row < portNumbers_->rowCount() && row < static_cast<int>(texts.size()); ++row)
        portNumbers_->item(row, 1)->setText(QText(texts[static_cast<size_t>(row)]));
    // Refitted because the new texts may widen the device column.
    for (Side& s : side) FitTablePopup(s.comboPortNum);
}

void formPortSettings::ShowDeviceMapNote(const std::string& text) { labelDeviceMap->setText(Breakable(text)); }

void formPortSettings::FillPresentDevices(QComboBox* box) {
    // Only device boxes come here, and FillSide gave each one a QStandardItemModel.
    auto* model = static_cast<QStandardItemModel*>(box->model());
    // Saved first, because removing rows and setting index -1 would otherwise change the shown
    // text.
    const QString typed = box->currentText();
    const QSignalBlocker quiet(box);
    model->removeRows(0, model->rowCount());
    auto add = [&](const std::string& path, const std::string& about) {
        auto* aboutItem = new QStandardItem(QText(about));
        aboutItem->setForeground(palette().brush(QPalette::PlaceholderText));
        model->appendRow({new QStandardItem(QText(path)), aboutItem});
    };
    for (const PresentSerialDevice& d : listDevices ? listDevices() : std::vector<PresentSerialDevice>{}) {
        std::string about;
        // Example: description "USB Serial", no manufacturer and serial "A1" give "USB Serial,
        // serial A1".
        for (const std::string& part : {d.description, d.manufacturer,
                                        d.serialNumber.empty() ? std::string() : "serial " + d.serialNumber})
            if (!part.empty()) about += (about.empty() ? "" : ", ") + part;
        if (about.empty()) about = "serial device";
        // A device with a stable link gets two rows: the link first, then its system location.
        if (!d.stableLink.empty()) add(d.stableLink, "stable name of " + d.systemLocation + ": " + about);
        add(d.systemLocation, about);
    }
    // Index -1 selects no present device; the saved text is then put back while signals stay
    // blocked, so the dialogue sees no edit.
    box->setCurrentIndex(-1);
    box->setEditText(typed);
    FitTablePopup(box);
}

void formPortSettings::UpdateChanges() {
    if (loaded()) dialogue_->UpdateChanges();
}

void formPortSettings::Form_Unload() {
    DialogueWindow::Form_Unload();
    // After the base unload, the main frame, if there is one, redisplays the com ports.
    if (ctx_.mainFrame) ctx_.mainFrame->DisplayComPorts();
}

void formPortSettings::EnableTabFrames() {
    const int tab = tabPortSettings->currentIndex();
    side[0].frame->setEnabled(tab == 0);
    side[1].frame->setEnabled(tab == 1);
    frameAdvancedSettings->setEnabled(tab == 2);
    // Swap is hidden and disabled on Advanced, so neither a click nor its mnemonic can press it
    // there.
    buttonSwap->setVisible(tab != 2);
    buttonSwap->setEnabled(tab != 2);
}

void formPortSettings::keyPressEvent(QKeyEvent* e) {
    // Only Shift, Ctrl and Alt count, so Escape with another flag still cancels; Escape with any
    // of these three goes to the base.
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::NoModifier && e->key() == Qt::Key_Escape) {
        // Clicking Cancel makes Escape take the same path as a click.
        buttonCancel->click();
        return;
    }
    DialogueWindow::keyPressEvent(e);
}

}  // namespace k45
