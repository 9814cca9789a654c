/*
 * Builds the alarms-and-filters window: ten limit boxes, the ID entry and list, the file name and
 * five buttons, all driven by editor_ over the shared settings. Each handler that edits first
 * copies the boxes into the editor (ReadBoxes), calls one editor action, and then Refresh writes
 * the editor's boxes, IDs, short ID and file name back to the controls. The editor therefore holds
 * the state, and the controls only show it. At start-up RestoreFormParameters reads the file name
 * and loads that file into the shared settings; at exit SaveWindowSettings writes the name and
 * saves to that file.
 */
#include "diagnostics/ui/diag_filt_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/ini_routines.h"
#include "platform/qt/qt_text.h"
#include "ui/control_kit.h"
#include "ui/num_box.h"
#include "ui/window_utils.h"
#include "wiring/app_context.h"

namespace k45 {

namespace {

// Describes how one limit box is built: its object name, caption, number type, range, format
// (empty keeps the box's own), length in characters, and small and page steps.
struct BoxSpec {
    const char* name;
    const char* caption;
    int numType;
    double minimum, maximum;
    const char* format;
    int maxLength;
    double step, pageStep;
};
// Entries come in low/high pairs, one pair per quantity, and the loop below puts each pair on one
// grid row.
constexpr BoxSpec kBoxes[10] = {
    {"textLoRssi", "&Low RSSI:", NumBox::numSigned, -140, -30, "", 4, 1, 10},
    {"textHiRssi", "&High RSSI:", NumBox::numSigned, -140, -30, "", 4, 1, 10},
    {"textLoTemp", "&Low Temp:", NumBox::numSigned, -80, 180, "", 3, 1, 10},
    {"textHiTemp", "&High Temp:", NumBox::numSigned, -80, 180, "", 3, 1, 10},
    {"textLoBatt", "&Low Batt:", NumBox::numDecimal, 0, 24, "00.0", 4, 0.1, 1},
    {"textHiBatt", "&High Batt:", NumBox::numDecimal, 0, 24, "00.0", 4, 0.1, 1},
    {"textLoFwdP", "&Low Fwd Pwr:", NumBox::numDecimal, 0, 8, "0.0", 3, 0.1, 1},
    {"textHiFwdP", "&High Fwd Pwr:", NumBox::numDecimal, 0, 8, "0.0", 3, 0.1, 1},
    {"textLoRevP", "&Low Rev Pwr:", NumBox::numDecimal, 0, 8, "0.0", 3, 0.1, 1},
    {"textHiRevP", "&High Rev Pwr:", NumBox::numDecimal, 0, 8, "0.0", 3, 0.1, 1},
};

}  // namespace

formDiagFilt::formDiagFilt(AppContext& ctx, SharedDiagSettings settings, QWidget* parent)
    : ToolWindowBase(ctx, "formDiagFilt", kDiagFiltCaption, Placement::Saved, parent),
      settings_(std::move(settings)),
      editor_(*settings_, *ctx.state.dialogs, ctx.state.locale) {
    auto* limits = new QGroupBox("Alarms and Filters", this);
    auto* ll = new QGridLayout(limits);
    optionAlarmSelect = new QRadioButton("Ala&rms", limits);
    optionAlarmSelect->setObjectName("optionAlarmSelect");
    optionAlarmSelect->setChecked(true);
    optionFilterSelect = new QRadioButton("Filters", limits);
    optionFilterSelect->setObjectName("optionFilterSelect");
    ll->addWidget(optionAlarmSelect, 0, 0);
    ll->addWidget(optionFilterSelect, 0, 2);
    for (int i = 0; i < 10; ++i) {
        const BoxSpec& b = kBoxes[i];
        auto* box = new NumBox(ctx.state.locale, limits);
        box->setObjectName(b.name);
        box->setNumType(b.numType);
        box->setNumMin(b.minimum);
        box->setNumMax(b.maximum);
        // An empty format string leaves the box's format as it is.
        if (*b.format) box->setNumFormat(b.format);
        box->setNumMaxLength(b.maxLength);
        box->setSteps(b.step, b.pageStep);
        box->setDragGroup(this);
        box->setAlignment(Qt::AlignRight);
        box->setMaximumWidth(70);
        limitBoxes[static_cast<std::size_t>(i)] = box;
        // Pair i/2 goes on row 1 + i/2, with the low box in columns 0-1 and the high box in
        // columns 2-3. For example, textHiBatt (i = 5) has its caption in column 2 and its box in
        // column 3 of row 3.
        ll->addWidget(BuddyCaption(b.caption, box), 1 + i / 2, (i % 2) * 2);
        ll->addWidget(box, 1 + i / 2, (i % 2) * 2 + 1);
    }

    auto* ids = new QGroupBox("ID Entry and List", this);
    ids->setObjectName("frameIdEntryAndList");
    auto* il = new QGridLayout(ids);
    // Takes up to 10 digits, up to the largest 32-bit unsigned value.
    textFilterID = NumberBox(ctx.state.locale, this, ids, "textFilterID", 10, 4294967295.0);
    textFilterID->setToolTip("Enter ID to be Added to List");
    comboFilterIDs = new QComboBox(ids);
    comboFilterIDs->setObjectName("comboFilterIDs");
    comboFilterIDs->setToolTip("Select ID from List to be Deleted");
    comboFilterIDs->setMinimumWidth(110);
    textShortId = new QLineEdit(ids);
    textShortId->setObjectName("textShortId");
    textShortId->setReadOnly(true);
    textShortId->setToolTip("Short ID of the ID from the List");
    buttonAddID = kit::Button(ids, "buttonAddID", "&Add ID");
    buttonDeleteID = kit::Button(ids, "buttonDeleteID", "&Delete ID");
    il->addWidget(BuddyCaption("ID En&try:", textFilterID), 0, 0);
    il->addWidget(textFilterID, 0, 1);
    il->addWidget(buttonAddID, 0, 2);
    il->addWidget(BuddyCaption("&ID List:", comboFilterIDs), 1, 0);
    il->addWidget(comboFilterIDs, 1, 1);
    il->addWidget(buttonDeleteID, 1, 2);
    il->addWidget(new QLabel("Short ID:", ids), 2, 0);
    il->addWidget(textShortId, 2, 1);

    labelFilename = kit::Label(this, "labelFilename");
    labelFilename->setWordWrap(true);

    auto* file = new QHBoxLayout;
    file->addWidget(new QLabel("File:", this));
    file->addWidget(labelFilename, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(limits);
    layout->addWidget(ids);
    layout->addLayout(file);
    // No default button: Enter presses the focused one, as in the rest of the window.
    layout->addLayout(FootRow({{&buttonOpen, "buttonOpen", "O&pen"},
                               {&buttonSave, "buttonSave", "&Save"},
                               {&buttonSaveAs, "buttonSaveAs", "Sa&ve As"},
                               {&buttonOK, "buttonOK", "&OK"},
                               {&buttonCancel, "buttonCancel", "&Cancel"}},
                              {.defaultName = nullptr}));
    FocusedButtonsAnswerEnter(*this);

    // The boxes are read before the switch, so edits made to the alarm limits are kept when the
    // filter limits are shown.
    connect(optionAlarmSelect, &QRadioButton::clicked, this, [this] {
        ReadBoxes();
        editor_.ShowAlarms();
        Refresh();
    });
    connect(optionFilterSelect, &QRadioButton::clicked, this, [this] {
        ReadBoxes();
        editor_.ShowFilters();
        Refresh();
    });
    // The list handlers refresh every box: what the limit boxes hold is taken first, not lost.
    auto add = [this] {
        ReadBoxes();
        editor_.SetIdEntryText(textFilterID->text().toStdString());
        editor_.AddId();
        Refresh();
        textFilterID->setFocus();
    };
    connect(buttonAddID, &QPushButton::clicked, this, add);
    // Pressing Enter in the entry box adds the ID, as the button does.
    connect(textFilterID, &QLineEdit::returnPressed, this, add);
    connect(buttonDeleteID, &QPushButton::clicked, this, [this] {
        ReadBoxes();
        editor_.DeleteId();
        Refresh();
        comboFilterIDs->setFocus();
    });
    // QComboBox emits activated only for the operator's choice, not for the index Refresh sets.
    connect(comboFilterIDs, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
        ReadBoxes();
        editor_.SelectId(i);
        Refresh();
    });
    // Open does not take the boxes first, so after it Refresh shows what the editor holds.
    connect(buttonOpen, &QPushButton::clicked, this, [this] {
        editor_.OpenClicked(ctx_.state.places.programFolder);
        Refresh();
    });
    connect(buttonSave, &QPushButton::clicked, this, [this] {
        ReadBoxes();
        editor_.SaveClicked(ctx_.state.places.programFolder);
        Refresh();
    });
    connect(buttonSaveAs, &QPushButton::clicked, this, [this] {
        ReadBoxes();
        editor_.SaveAsClicked(ctx_.state.places.programFolder);
        Refresh();
    });
    // OK applies the edits before closing. Cancel below closes without calling ApplyChanges.
    connect(buttonOK, &QPushButton::clicked, this, [this] {
        ReadBoxes();
        editor_.ApplyChanges();
        editor_.CloseFromCode();
        CloseForm();
    });
    connect(buttonCancel, &QPushButton::clicked, this, [this] {
        ReadBoxes();
        editor_.CloseFromCode();
        CloseForm();
    });
}

formDiagFilt::~formDiagFilt() = default;

void formDiagFilt::RestoreFormParameters(const std::string& fileName, const std::string& sectionName) {
    ToolWindowBase::RestoreFormParameters(fileName, sectionName);
    // filter.dia in the program folder is used when the settings file names no file.
    DiagFiltSettings s{.diaFileName = ProgramFile(ctx_, "filter.dia")};
    ReadIniInto(ctx_.state.locale, fileName, sectionName, "Alarm/Filter Filename", s.diaFileName);
    editor_.setSettings(s);
    // The named file is loaded into the shared settings that editor_ edits.
    LoadDiaFile(*settings_, ctx_.state.locale, s.diaFileName);
}

void formDiagFilt::SaveWindowSettings(const std::string& fileName, const std::string& sectionName) {
    const DiagFiltSettings s = editor_.settings();
    WriteWindowSetting(ctx_.state.locale, fileName, sectionName, "Alarm/Filter Filename", s.diaFileName);
    // The name is written before the editor saves the settings to that file.
    editor_.SaveTo(s.diaFileName);
}

void formDiagFilt::Form_Load() {
    // Each load starts on the alarms view.
    optionAlarmSelect->setChecked(true);
    editor_.Load();
    Refresh();
}

void formDiagFilt::ReadBoxes() {
    // As each box would leave it: a dropped text beyond the box's limits is brought within them.
    for (int i = 0; i < 10; ++i)
        editor_.SetBox(i, limitBoxes[static_cast<std::size_t>(i)]->limitedText().toStdString());
}

void formDiagFilt::Refresh() {
    for (int i = 0; i < 10; ++i)
        limitBoxes[static_cast<std::size_t>(i)]->setText(QText(editor_.boxes()[static_cast<std::size_t>(i)]));
    // Signals are blocked so that clearing, adding and setting the index reach no handler of the
    // combo.
    comboFilterIDs->blockSignals(true);
    comboFilterIDs->clear();
    for (const auto& id : editor_.ids()) comboFilterIDs->addItem(QText(id));
    comboFilterIDs->setCurrentIndex(editor_.selected());
    comboFilterIDs->blockSignals(false);
    textShortId->setText(QText(editor_.shortIdText()));
    // The entry is filled only when it is empty, so an ID being typed is not replaced.
    if (textFilterID->text().isEmpty()) textFilterID->setText(QText(editor_.idEntryText()));
    // The name as it is: in other letters it would name another file.
    labelFilename->setText(QText(editor_.settings().diaFileName));
}

}  // namespace k45
