/*
 * Shows the online diagnostics grid with its ID filter, display mode, pause, clear and save
 * controls, and passes each operator action to the dialogue object. The table model reads the
 * dialogue's grid rows only when the view asks and formats each cell. When the dialogue reports a
 * new grid, GridChanged resets the model, reapplies the column widths and scrolls to the grid's
 * top row, while showingGrid_ keeps that scroll from going back to the dialogue as the operator's.
 * A resize watcher on the viewport tells the dialogue how many whole rows fit. Filter and display
 * choices go from the ini file into the dialogue's settings (RestoreFormParameters), into the
 * radio buttons (Form_Load), back from the buttons (Form_Unload) and out to the file
 * (SaveWindowSettings).
 */
#include "diagnostics/ui/online_window.h"

#include <QAbstractTableModel>
#include <algorithm>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <QEvent>
#include <functional>

#include "wiring/app_context.h"
#include "base/ini_routines.h"
#include "platform/qt/qt_text.h"
#include "ui/control_kit.h"
#include "ui/twips.h"
#include "ui/window_utils.h"

namespace k45 {

// The grid's cells, formatted from the dialogue's rows when the view asks for them.
class OnlineGridModel : public QAbstractTableModel {
public:
    // Keeps references, not copies, so the grid, flags and locale must outlive the model;
    // engineerMode is read again on each columnCount call.
    OnlineGridModel(const OnlineGrid& grid, const ModeFlags& modes, const LocaleInfo& locale, QObject* parent)
        : QAbstractTableModel(parent), grid_(grid), modes_(modes), locale_(locale) {}
    int rowCount(const QModelIndex& = {}) const override { return grid_.rowCount(); }
    // In engineer mode the last column, index 13 (the one with the 1150-twip width), is added;
    // otherwise it is left out.
    int columnCount(const QModelIndex& = {}) const override { return modes_.engineerMode ? 14 : 13; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        // The view may have more rows than the dialogue has filled: with rowCount 17 and rowsUsed
        // 5, rows 5 to 16 come back empty and show blank.
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= grid_.rowsUsed()) return {};
        return QText(OnlineCellText(grid_.row(index.row()), index.column(), locale_));
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        // The empty headings belong to the narrow 160-twip columns between the value columns, and
        // to column 0.
        static const char* kHeads[] = {"",     "Short ID", "RSSI\n(dBm)", "", "Temp\n(C)", "", "Batt\n(V)",
                                       "",     "FwdP\n(W)", "",           "RevP\n(W)", "", "Time", ""};
        // The bound of 0 to 13 matches the 14 headings, so the extra column's heading exists
        // whether or not it is shown.
        if (role != Qt::DisplayRole || o != Qt::Horizontal || section < 0 || section > 13) return {};
        return QString(kHeads[section]);
    }
    // The model holds no rows of its own. An empty reset makes the view ask again for the counts
    // and every cell after the dialogue's grid changes.
    void Reset() {
        beginResetModel();
        endResetModel();
    }

private:
    const OnlineGrid& grid_;
    const ModeFlags& modes_;  // the engineer's extra column
    const LocaleInfo& locale_;
};

namespace {
// Runs the action when the watched widget has been resized.
class ResizeWatch : public QObject {
public:
    // Parented to the watched widget, so it is deleted with that widget and needs no owner of its
    // own.
    ResizeWatch(QWidget* watched, std::function<void()> action) : QObject(watched), action_(std::move(action)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) action_();
        // Returning false lets the resize still reach the viewport.
        return false;
    }

private:
    std::function<void()> action_;
};

// Column widths in twips.
constexpr int kWidths[14] = {200, 525, 590, 160, 580, 160, 510, 160, 550, 160, 550, 160, 2000, 1150};
}  // namespace

formOnLine::formOnLine(AppContext& ctx, SharedDiagSettings settings, QWidget* parent)
    : DialogueWindow(ctx, "formOnLine", "Online Diagnostics", Placement::Saved, parent, DialogueLinks::Of(ctx),
                     *settings),
      settings_(std::move(settings)) {
    auto* top = new QHBoxLayout;
    auto* filter = new QGroupBox("Filter:", this);
    auto* fl = new QVBoxLayout(filter);
    optionIdOff = new QRadioButton("Off (All IDs)", filter);
    optionIdOff->setObjectName("optionIdOff");
    optionIdList = new QRadioButton("Short ID List", filter);
    optionIdList->setObjectName("optionIdList");
    optionIdSelected = new QRadioButton("Selected ID", filter);
    optionIdSelected->setObjectName("optionIdSelected");
    optionIdOff->setChecked(true);
    fl->addWidget(optionIdOff);
    fl->addWidget(optionIdList);
    fl->addWidget(optionIdSelected);
    top->addWidget(filter);

    auto* mid = new QVBoxLayout;
    comboFilterIDs = new QComboBox(this);
    comboFilterIDs->setObjectName("comboFilterIDs");
    comboFilterIDs->setMinimumWidth(90);
    SelectAllOnFocus(comboFilterIDs);
    mid->addWidget(BuddyCaption("&Short ID Filter List:", comboFilterIDs));
    mid->addWidget(comboFilterIDs);
    auto* display = new QGroupBox("Displa&y:", this);
    auto* dl = new QVBoxLayout(display);
    optionDisplayScroll = new QRadioButton("Scroll (by Time)", display);
    optionDisplayScroll->setObjectName("optionDisplayScroll");
    optionDisplaySlot = new QRadioButton("Slotted (by ID)", display);
    optionDisplaySlot->setObjectName("optionDisplaySlot");
    optionDisplayScroll->setChecked(true);
    dl->addWidget(optionDisplayScroll);
    dl->addWidget(optionDisplaySlot);
    mid->addWidget(display);
    top->addLayout(mid);

    auto* right = new QGridLayout;
    checkPause = new QCheckBox("P&ause", this);
    checkPause->setObjectName("checkPause");
    labelTestCount = kit::Label(this, "labelTestCount", "0");
    panelProgress = new QProgressBar(this);
    panelProgress->setObjectName("panelProgress");
    panelProgress->setRange(0, 100);
    panelProgress->setValue(0);
    right->addWidget(checkPause, 0, 0);
    right->addWidget(labelTestCount, 0, 1);
    right->addWidget(new QLabel("Progress:", this), 1, 0);
    right->addWidget(panelProgress, 1, 1);
    buttonClear = kit::Button(this, "buttonClear", "C&lear");
    buttonSave = kit::Button(this, "buttonSave", "Sa&ve");
    buttonClose = kit::Button(this, "buttonClose", "&Close");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(buttonClear);
    buttons->addWidget(buttonSave);
    buttons->addWidget(buttonClose);
    right->addLayout(buttons, 2, 0, 1, 2);
    top->addLayout(right);

    // dialogue_ is already set up by the DialogueWindow base at this point, because the model
    // takes its grid by reference.
    model_ = new OnlineGridModel(dialogue_->grid(), ctx.state, ctx.state.locale, this);
    gridRxData = new QTableView(this);
    gridRxData->setObjectName("gridRxData");
    gridRxData->setModel(model_);
    gridRxData->verticalHeader()->hide();
    // This 16-pixel row height is also the fallback row height in FollowGridHeight and the unit of
    // the minimum height below.
    gridRxData->verticalHeader()->setDefaultSectionSize(16);
    // With per-item scrolling, the scroll bar's value is a row index. That is why it can be passed
    // to GridScrolled as the top row and set back from topRow().
    gridRxData->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    gridRxData->setSelectionMode(QAbstractItemView::NoSelection);
    gridRxData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Twips widths, widened where the header text needs more; a model reset sets them again.
    for (int c = 0; c < 14; ++c)
        columnWidths_[static_cast<std::size_t>(c)] =
            std::max(TwipsToPixels(kWidths[c]) + 8, gridRxData->horizontalHeader()->sectionSizeHint(c));
    // Sets all 14 columns even in 13-column mode, so the extra column already has its width when
    // engineer mode shows it.
    ApplyColumnWidths();
    FitGridWidth();
    // Twelve 16-pixel rows (192 pixels), plus the header and the frame on both sides.
    gridRxData->setMinimumHeight(16 * 12 + gridRxData->horizontalHeader()->sizeHint().height() +
                                 2 * gridRxData->frameWidth());
    gridRxData->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // Where the operator scrolls is the grid's top row; slotted mode keeps it while units report.
    connect(gridRxData->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int top) {
        // Only scrolls the operator makes reach the dialogue. Moves made by GridChanged are
        // skipped while showingGrid_ is set.
        if (!showingGrid_) dialogue_->GridScrolled(top);
    });
    // The rows that scroll into view are the ones the grid has room for, at any size.
    new ResizeWatch(gridRxData->viewport(), [this] { FollowGridHeight(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(gridRxData, 1);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(4);
    FocusedButtonsAnswerEnter(*this);

    // The three buttons are exclusive, so at most one check is true; List is tested first and Off
    // is the fallback.
    auto mode = [this] {
        dialogue_->SetFilterMode(optionIdList->isChecked()       ? IdFilterMode::List
                                 : optionIdSelected->isChecked() ? IdFilterMode::Selected
                                                                 : IdFilterMode::Off);
    };
    // Connected to clicked, which only operator clicks emit, not setChecked from code.
    for (QRadioButton* b : {optionIdOff, optionIdList, optionIdSelected})
        connect(b, &QRadioButton::clicked, this, mode);
    connect(optionDisplayScroll, &QRadioButton::clicked, this, [this] { dialogue_->SetSlotted(false); });
    connect(optionDisplaySlot, &QRadioButton::clicked, this, [this] { dialogue_->SetSlotted(true); });
    // activated fires only for an operator's choice, so ShowFilterEntries refilling the list does
    // not select an entry.
    connect(comboFilterIDs, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { dialogue_->SelectFilterEntry(i); });
    connect(checkPause, &QCheckBox::clicked, this, [this](bool on) { dialogue_->SetPause(on); });
    connect(buttonClear, &QPushButton::clicked, this, [this] { dialogue_->Clear(); });
    connect(buttonSave, &QPushButton::clicked, this, [this] { dialogue_->SaveClicked(); });
    connect(buttonClose, &QPushButton::clicked, this, [this] { CloseForm(); });
}

formOnLine::~formOnLine() = default;

void formOnLine::RestoreFormParameters(const std::string& fileName, const std::string& sectionName) {
    ToolWindowBase::RestoreFormParameters(fileName, sectionName);
    const LocaleInfo& l = ctx_.state.locale;
    OnlineDiagSettings s = dialogue_->settings();
    ReadIniInto(l, fileName, sectionName, "ID List", s.idList);
    ReadIniInto(l, fileName, sectionName, "ID Selected", s.idSelected);
    ReadIniInto(l, fileName, sectionName, "Slotted Display", s.slotted);
    // The default is placed in the program's folder first; the ini read that follows may replace
    // it.
    s.saveFile = ProgramFile(ctx_, "ondiags.txt");
    ReadIniInto(l, fileName, sectionName, "Online Diagnostics File", s.saveFile);
    dialogue_->setSettings(s);
}

// Writes the dialogue's settings, so the button states saved are the ones last copied in by
// Form_Unload or read by RestoreFormParameters.
void formOnLine::SaveWindowSettings(const std::string& fileName, const std::string& sectionName) {
    const LocaleInfo& l = ctx_.state.locale;
    const OnlineDiagSettings s = dialogue_->settings();
    WriteWindowSetting(l, fileName, sectionName, "ID List", s.idList);
    WriteWindowSetting(l, fileName, sectionName, "ID Selected", s.idSelected);
    WriteWindowSetting(l, fileName, sectionName, "Slotted Display", s.slotted);
    WriteWindowSetting(l, fileName, sectionName, "Online Diagnostics File", s.saveFile);
}

void formOnLine::Form_Load() {
    const OnlineDiagSettings o = dialogue_->settings();
    checkPause->setChecked(false);
    // Signals are held while the buttons are set from the settings, so these programmatic changes
    // emit nothing.
    for (QRadioButton* b : {optionIdOff, optionIdList, optionIdSelected, optionDisplayScroll, optionDisplaySlot})
        b->blockSignals(true);
    // Off and Scroll are checked first as defaults, then the stored choices override them. If both
    // idSelected and idList are set, List is checked last and wins.
    optionIdOff->setChecked(true);
    optionDisplayScroll->setChecked(true);
    if (o.idSelected) optionIdSelected->setChecked(true);
    if (o.idList) optionIdList->setChecked(true);
    if (o.slotted) optionDisplaySlot->setChecked(true);
    for (QRadioButton* b : {optionIdOff, optionIdList, optionIdSelected, optionDisplayScroll, optionDisplaySlot})
        b->blockSignals(false);
    // The column count may have changed with engineer mode since construction, so the minimum
    // width is worked out again.
    FitGridWidth();
    // The mode's column may make the window wider than when the main window sized it.
    layout()->activate();
    // Example: a minimum hint of 900 pixels with a width of 860 gives a grow of 40, and the outer
    // window from child_window::Placed is widened by 40.
    if (const int grow = minimumSizeHint().width() - width(); grow > 0) {
        QWidget* outer = child_window::Placed(this);
        outer->resize(outer->width() + grow, outer->height());
    }
    // The base load runs last, after the controls show the stored settings.
    DialogueWindow::Form_Load();
}

void formOnLine::Form_Unload() {
    OnlineDiagSettings s = dialogue_->settings();
    // Copies the operator's final choices into the settings, which SaveWindowSettings later
    // writes.
    s.idList = optionIdList->isChecked();
    s.idSelected = optionIdSelected->isChecked();
    s.slotted = optionDisplaySlot->isChecked();
    dialogue_->setSettings(s);
    DialogueWindow::Form_Unload();
}

void formOnLine::ShowTestCount(const std::string& text) { labelTestCount->setText(QText(text)); }

// Signals are held so that clearing and refilling the list sends nothing. A selected value of -1
// leaves no entry current.
void formOnLine::ShowFilterEntries(const std::vector<std::string>& entries, int selected) {
    comboFilterIDs->blockSignals(true);
    comboFilterIDs->clear();
    for (const auto& e : entries) comboFilterIDs->addItem(QText(e));
    comboFilterIDs->setCurrentIndex(selected);
    comboFilterIDs->blockSignals(false);
}

void formOnLine::FitGridWidth() {
    // Room for every column (the sequence column only in engineering mode); the grid's 17 rows
    // scroll inside a window that fits the main window's area at its first-run size.
    int width = 2 * gridRxData->frameWidth() + gridRxData->verticalScrollBar()->sizeHint().width() + 16;
    // Sums only the shown columns (13 or 14), on top of the frame, the scroll bar's width and 16
    // pixels of slack.
    for (int c = 0; c < model_->columnCount(); ++c) width += columnWidths_[static_cast<std::size_t>(c)];
    gridRxData->setMinimumWidth(width);
}

void formOnLine::FollowGridHeight() {
    // With no rows, the default section size (16) stands in for a row's height.
    const int rowHeight = model_->rowCount() > 0 ? gridRxData->rowHeight(0) : gridRxData->verticalHeader()->defaultSectionSize();
    // Integer division counts only whole rows: a 200-pixel viewport with 16-pixel rows gives 12,
    // and the partial row is left out.
    if (rowHeight > 0) dialogue_->SetGridVisibleRows(gridRxData->viewport()->height() / rowHeight);
}

void formOnLine::ApplyColumnWidths() {
    for (int c = 0; c < 14; ++c) gridRxData->setColumnWidth(c, columnWidths_[static_cast<std::size_t>(c)]);
}

void formOnLine::GridChanged() {
    // Set before the reset, since the reset and the scroll below can both move the scroll bar.
    showingGrid_ = true;
    model_->Reset();
    // Needed after every reset, as the existing comment in the constructor notes.
    ApplyColumnWidths();
    // The scroll range follows the new rows now, not at the next layout pass, or the top row
    // would be limited by the old range.
    gridRxData->doItemsLayout();
    // The value is limited to the scroll bar's range, which the layout above has just brought up
    // to date.
    gridRxData->verticalScrollBar()->setValue(dialogue_->grid().topRow());
    showingGrid_ = false;
}

// The bar's range is 0 to 100, set in the constructor.
void formOnLine::SetProgress(int percent) { panelProgress->setValue(percent); }

}  // namespace k45
