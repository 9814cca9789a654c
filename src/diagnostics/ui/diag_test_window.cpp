/*
 * Builds the window of the diagnostics packet test: online or offline, primary or secondary port,
 * a pause tick, the packet delay and count, three IDs and five start/end value pairs. The dialogue
 * runs the test. The window hands it a SimSettings read from the boxes at Start and at unload,
 * shows the dialogue's settings at load, and keeps them in the settings file. Lock greys the
 * inputs while a test runs, and TestStopped frees them again. The port radios and the Stop and
 * Clear buttons pass straight to the dialogue.
 */
#include "diagnostics/ui/diag_test_window.h"

#include "platform/qt/qt_text.h"
#include "serial/class_comm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

#include "diagnostics/ui/diag_window_support.h"
#include "wiring/app_context.h"
#include "base/converters.h"
#include "base/ini_routines.h"
#include "ui/control_kit.h"
#include "ui/num_box.h"
#include "ui/window_utils.h"

namespace k45 {

namespace {

// The four ID arrays share one index: 0 is the master, 1 the start remote and 2 the end remote.
constexpr const char* kIdNames[3] = {"textMasterID", "textStartRemoteID", "textEndRemoteID"};
constexpr const char* kIdCaptions[3] = {"Master I&D:", "Start Remote I&D:", "End Remote I&D:"};
constexpr const char* kShortNames[3] = {"textShortMasterID", "textShortStartRemoteID", "textShortEndRemoteID"};
constexpr const char* kIdKeys[3] = {"Master ID", "Start ID", "End ID"};
// The value arrays share one index: even entries are starts and odd entries are ends, and pair c =
// i/2 covers five quantities.
constexpr const char* kValueNames[10] = {"textStartRssi", "textEndRssi",  "textStartTemp", "textEndTemp",
                                         "textStartBatt", "textEndBatt",  "textStartFwdP", "textEndFwdP",
                                         "textStartRevP", "textEndRevP"};
constexpr const char* kValueCaptions[10] = {"Start RSSI:", "End RSSI:",     "Start Temp:",    "End Temp:",
                                            "Start Batt:", "End Batt:",     "Start Fwd Pwr:", "End Fwd Pwr:",
                                            "Start Rev Pwr:", "End Rev Pwr:"};
constexpr const char* kValueKeys[10] = {"Start RSSI", "End RSSI",      "Start Temp",    "End Temp",
                                        "Start Batt", "End Batt",      "Start Fwd Pwr", "End Fwd Pwr",
                                        "Start Rev Pwr", "End Rev Pwr"};

QString ShortOf(const QString& text) {
    std::uint32_t id = 0;
    // Text that does not parse shows the short ID of 0.
    if (!ParseUnitIdItem(text.toStdString(), id)) id = 0;
    return QText(ShortIdText(id));
}

// An ID key is read as any number is; only a whole number in the ID range is taken.
void ReadIdInto(const LocaleInfo& l, const std::string& fileName, const std::string& sectionName, const char* key,
                std::uint32_t& id) {
    // The read starts from the current ID, so a missing key, or a value such as 12.5 or -1, leaves
    // the ID unchanged.
    double v = id;
    if (ReadIniInto(l, fileName, sectionName, key, v) && v >= 0 && v <= kMaxUnitId && v == std::floor(v))
        id = static_cast<std::uint32_t>(v);
}

}  // namespace

formDiagTst::formDiagTst(AppContext& ctx, QWidget* parent)
    : DialogueWindow(ctx, "formDiagTst", "Online/Offline Diagnostics Test", Placement::Saved, parent,
                     DialogueLinks::Of(ctx), *ctx.state.scheduler) {
    auto* test = new QGroupBox("&Test:", this);
    test->setObjectName("frameTestSelect");
    auto* tl = new QVBoxLayout(test);
    optionOnline = new QRadioButton("Online", test);
    optionOnline->setObjectName("optionOnline");
    optionOnline->setChecked(true);
    optionOffline = new QRadioButton("Offline", test);
    optionOffline->setObjectName("optionOffline");
    tl->addWidget(optionOnline);
    tl->addWidget(optionOffline);
    auto* port = new QGroupBox("Co&m Port:", this);
    port->setObjectName("frameComPort");
    auto* pl = new QVBoxLayout(port);
    optionPrimaryComm = new QRadioButton("Primary", port);
    optionPrimaryComm->setObjectName("optionPrimaryComm");
    optionPrimaryComm->setChecked(true);
    optionSecondaryComm = new QRadioButton("Secondary", port);
    optionSecondaryComm->setObjectName("optionSecondaryComm");
    pl->addWidget(optionPrimaryComm);
    pl->addWidget(optionSecondaryComm);
    checkPause = new QCheckBox("P&ause", this);
    checkPause->setObjectName("checkPause");
    auto* frames = new QHBoxLayout;
    frames->addWidget(test);
    frames->addWidget(port);
    frames->addWidget(checkPause);

    auto* grid = new QGridLayout;
    comboPacketDelay = new QComboBox(this);
    comboPacketDelay->setObjectName("comboPacketDelay");
    for (int k = 0; k < kSimDelayEntries; ++k) {
        char text[16];
        // Entry k shows k delay steps in seconds, to three places, and entry 0 reads 0.000. The
        // combo index is therefore the delay index.
        std::snprintf(text, sizeof text, "%.3f", k * kSimDelayStepMs / 1000.0);
        comboPacketDelay->addItem(text);
    }
    // Takes up to 10 digits, up to the largest 32-bit signed value, which matches the int32
    // packetsToSend.
    textNumOfPackets = NumberBox(ctx.state.locale, this, this, "textNumOfPackets", 10, 2147483647.0);
    grid->addWidget(BuddyCaption("Diag &Delay (s):", comboPacketDelay), 0, 0);
    grid->addWidget(comboPacketDelay, 0, 1);
    grid->addWidget(BuddyCaption("Pac&kets to Send:", textNumOfPackets), 0, 2);
    grid->addWidget(textNumOfPackets, 0, 3);
    for (int i = 0; i < 3; ++i) {
        // IDs take up to 10 digits, up to the largest 32-bit unsigned value.
        idBoxes[static_cast<std::size_t>(i)] = NumberBox(ctx.state.locale, this, this, kIdNames[i], 10, 4294967295.0);
        shortIdBoxes[static_cast<std::size_t>(i)] = new QLineEdit(this);
        shortIdBoxes[static_cast<std::size_t>(i)]->setObjectName(kShortNames[i]);
        shortIdBoxes[static_cast<std::size_t>(i)]->setReadOnly(true);
        shortIdBoxes[static_cast<std::size_t>(i)]->setMaximumWidth(60);
        grid->addWidget(BuddyCaption(kIdCaptions[i], idBoxes[static_cast<std::size_t>(i)]), 1 + i, 0);
        grid->addWidget(idBoxes[static_cast<std::size_t>(i)], 1 + i, 1);
        grid->addWidget(shortIdBoxes[static_cast<std::size_t>(i)], 1 + i, 2);
        QLineEdit* shortBox = shortIdBoxes[static_cast<std::size_t>(i)];
        // Each ID box refreshes its own short-ID box on every text change, including the texts
        // that ShowFields sets.
        connect(idBoxes[static_cast<std::size_t>(i)], &QLineEdit::textChanged, this,
                [shortBox](const QString& t) { shortBox->setText(ShortOf(t)); });
    }
    for (int i = 0; i < 10; ++i) {
        // Value boxes hold 0 to 255 in up to 3 digits.
        auto* box = NumberBox(ctx.state.locale, this, this, kValueNames[i], 3, 255.0);
        box->setMaximumWidth(60);
        valueBoxes[static_cast<std::size_t>(i)] = box;
        // Pair i/2 goes on row 4 + i/2. For example, textEndFwdP (i = 7) sits on row 7, with its
        // caption in column 2 and its box in column 3.
        grid->addWidget(new QLabel(kValueCaptions[i], this), 4 + i / 2, (i % 2) * 2);
        grid->addWidget(box, 4 + i / 2, (i % 2) * 2 + 1);
    }
    labelPacketsTxed = kit::Label(this, "labelPacketsTxed", "0");
    grid->addWidget(new QLabel("Packets Tx'ed:", this), 9, 0);
    grid->addWidget(labelPacketsTxed, 9, 1);

    buttonStart = kit::Button(this, "buttonStart", "&Start");
    buttonStop = kit::Button(this, "buttonStop", "St&op");
    buttonClear = kit::Button(this, "buttonClear", "C&lear");
    buttonClose = kit::Button(this, "buttonClose", "&Close");

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addLayout(grid);
    layout->addLayout(CentredButtons({buttonStart, buttonStop, buttonClear, buttonClose}));
    FocusedButtonsAnswerEnter(*this);

    connect(optionPrimaryComm, &QRadioButton::clicked, this, [this] { SelectPort(false); });
    connect(optionSecondaryComm, &QRadioButton::clicked, this, [this] { SelectPort(true); });
    connect(buttonStart, &QPushButton::clicked, this, [this] {
        // A second Start while a test is running is ignored.
        if (dialogue().state().testState != SimTestState::Idle) return;
        dialogue().Start(ReadBoxes());
        // The dialogue may stay Idle after Start; the controls are then left unlocked.
        if (dialogue().state().testState != SimTestState::Idle) {
            Lock(true);
            buttonStop->setFocus();
        }
    });
    // Stop does not unlock the controls; that is left to TestStopped.
    connect(buttonStop, &QPushButton::clicked, this, [this] { dialogue().Stop(); });
    connect(buttonClear, &QPushButton::clicked, this, [this] { dialogue().Clear(); });
    connect(buttonClose, &QPushButton::clicked, this, [this] { CloseForm(); });
}

formDiagTst::~formDiagTst() {
    // The ports the program has now: ones it has replaced since are gone with their lists.
    dialogue().DeRegisterAll();
}

void formDiagTst::SelectPort(bool secondary) { dialogue().SelectPort(secondary); }

bool formDiagTst::PauseTicked() const { return checkPause->isChecked(); }

// The count comes in as a double and is shown as a whole number.
void formDiagTst::ShowPacketsSent(double count) { labelPacketsTxed->setText(QText(WholeText(count))); }

void formDiagTst::TestStopped() {
    Lock(false);
    buttonStart->setFocus();
}

// Every input follows the running state except Pause, Clear and Close, which stay usable during a
// test.
void formDiagTst::Lock(bool running) {
    buttonStart->setEnabled(!running);
    buttonStop->setEnabled(running);
    comboPacketDelay->setEnabled(!running);
    textNumOfPackets->setEnabled(!running);
    for (auto* b : idBoxes) b->setEnabled(!running);
    for (auto* b : valueBoxes) b->setEnabled(!running);
    for (auto* o : {optionOnline, optionOffline, optionPrimaryComm, optionSecondaryComm}) o->setEnabled(!running);
}

SimSettings formDiagTst::ReadBoxes() const {
    // A box that does not hold a number keeps the setting's value.
    SimSettings s = dialogue().settings();
    s.online = optionOnline->isChecked();
    s.secondaryPort = optionSecondaryComm->isChecked();
    s.packetDelayIndex = static_cast<std::int16_t>(comboPacketDelay->currentIndex());
    std::uint32_t v = 0;
    // A count above the largest 32-bit signed value also keeps the setting's count.
    if (ParseUnitIdItem(textNumOfPackets->text().toStdString(), v) && v <= 2147483647U)
        s.packetsToSend = static_cast<std::int32_t>(v);
    std::uint32_t* ids[3] = {&s.masterId, &s.startId, &s.endId};
    for (std::size_t i = 0; i < 3; ++i)
        if (ParseUnitIdItem(idBoxes[i]->text().toStdString(), v)) *ids[i] = v;
    // A value box is read as it leaves itself: a dropped ID beyond 255 is brought within the box.
    for (std::size_t c = 0; c < 5; ++c) {
        if (ParseUnitIdItem(valueBoxes[2 * c]->limitedText().toStdString(), v))
            s.starts[c] = static_cast<std::int16_t>(v);
        if (ParseUnitIdItem(valueBoxes[2 * c + 1]->limitedText().toStdString(), v))
            s.ends[c] = static_cast<std::int16_t>(v);
    }
    return s;
}

void formDiagTst::ShowFields() {
    const SimSettings s = dialogue().settings();
    const bool listed = s.packetDelayIndex >= 0 && s.packetDelayIndex < kSimDelayEntries;
    // A stored index outside the list shows no selection (-1) rather than some other delay.
    comboPacketDelay->setCurrentIndex(listed ? s.packetDelayIndex : -1);
    textNumOfPackets->setText(QString::number(s.packetsToSend));
    const std::uint32_t ids[3] = {s.masterId, s.startId, s.endId};
    for (std::size_t i = 0; i < 3; ++i) idBoxes[i]->setText(QString::number(ids[i]));
    for (std::size_t c = 0; c < 5; ++c) {
        valueBoxes[2 * c]->setText(QString::number(s.starts[c]));
        valueBoxes[2 * c + 1]->setText(QString::number(s.ends[c]));
    }
}

void formDiagTst::RestoreFormParameters(const std::string& fileName, const std::string& sectionName) {
    ToolWindowBase::RestoreFormParameters(fileName, sectionName);
    const LocaleInfo& l = ctx_.state.locale;
    // Because it starts from the current settings, any key absent from the file keeps its value.
    SimSettings s = dialogue().settings();
    // The file keeps the inverse, Offline Test, so online is read through it.
    bool offline = !s.online;
    ReadIniInto(l, fileName, sectionName, "Packet Delay", s.packetDelayIndex);
    ReadIniInto(l, fileName, sectionName, "Packets", s.packetsToSend);
    ReadIniInto(l, fileName, sectionName, "Secondary Port", s.secondaryPort);
    ReadIniInto(l, fileName, sectionName, "Offline Test", offline);
    s.online = !offline;
    std::uint32_t* ids[3] = {&s.masterId, &s.startId, &s.endId};
    for (int i = 0; i < 3; ++i) ReadIdInto(l, fileName, sectionName, kIdKeys[i], *ids[i]);
    for (std::size_t c = 0; c < 5; ++c) {
        ReadIniInto(l, fileName, sectionName, kValueKeys[2 * c], s.starts[c]);
        ReadIniInto(l, fileName, sectionName, kValueKeys[2 * c + 1], s.ends[c]);
    }
    dialogue().setSettings(s);
}

void formDiagTst::SaveWindowSettings(const std::string& fileName, const std::string& sectionName) {
    const LocaleInfo& l = ctx_.state.locale;
    const SimSettings s = dialogue().settings();
    WriteWindowSetting(l, fileName, sectionName, "Packet Delay", s.packetDelayIndex);
    WriteWindowSetting(l, fileName, sectionName, "Packets", s.packetsToSend);
    WriteWindowSetting(l, fileName, sectionName, "Secondary Port", s.secondaryPort);
    WriteWindowSetting(l, fileName, sectionName, "Offline Test", !s.online);
    const std::uint32_t ids[3] = {s.masterId, s.startId, s.endId};
    // IDs are written as decimal text, which ReadIdInto reads back as a number.
    for (int i = 0; i < 3; ++i) WriteWindowSetting(l, fileName, sectionName, kIdKeys[i], std::to_string(ids[i]));
    for (std::size_t c = 0; c < 5; ++c) {
        WriteWindowSetting(l, fileName, sectionName, kValueKeys[2 * c], s.starts[c]);
        WriteWindowSetting(l, fileName, sectionName, kValueKeys[2 * c + 1], s.ends[c]);
    }
}

void formDiagTst::Form_Load() {
    DialogueWindow::Form_Load();
    Lock(false);
    // The primary port is selected first, then the secondary only when the settings ask for it.
    SelectPort(false);
    labelPacketsTxed->setText("0");
    // ShowFields sets the box texts, and that also fills the short-ID boxes through their
    // textChanged handlers.
    ShowFields();
    const SimSettings s = dialogue().settings();
    optionSecondaryComm->setChecked(s.secondaryPort);
    optionPrimaryComm->setChecked(!s.secondaryPort);
    if (s.secondaryPort) SelectPort(true);
    optionOffline->setChecked(!s.online);
    optionOnline->setChecked(s.online);
}

void formDiagTst::Form_Unload() {
    // The boxes are read into the settings before the base unload, so the settings hold what the
    // boxes last showed.
    dialogue().setSettings(ReadBoxes());
    DialogueWindow::Form_Unload();
}

}  // namespace k45
