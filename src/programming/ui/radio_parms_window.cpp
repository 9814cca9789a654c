/*
 * Edits a working copy of the shared modem parameters on three tabs (Modem, Radio, Frequencies)
 * and writes it back when OK is pressed. Form_Load resets the channel scroll bar, applies the
 * production-mode locks and fills the radio type list, then UpdateChanges copies the shared record
 * into editParameters_, shows it and refits the rate lists. StoreParameters reads the controls
 * back into the copy, and SaveChanges checks the channel frequencies before replacing the shared
 * record. A fixed set of channel rows shows a window of channels starting at a top index.
 * displayTopChannel_ and storeTopChannel_ keep reads and writes of those rows on the same
 * channels, and rateListsEnabled_ stops the rate lists being refitted while the code itself is
 * changing them.
 */
#include "programming/ui/radio_parms_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "wiring/app_context.h"
#include "base/converters.h"
#include "wiring/main_frame.h"
#include "wiring/tool_window_ids.h"
#include "base/utilities.h"
#include "platform/dialogs.h"
#include "platform/qt/qt_text.h"
#include "programming/editor_modem_times.h"
#include "programming/editor_rate_lists.h"
#include "programming/editor_values.h"
#include "programming/ui/dac_vals_window.h"
#include "ui/window_utils.h"
#include "programming/ui/mdm_times_window.h"
#include "programming/ui/rad_specs_window.h"
#include "radio/channel_plan.h"
#include "radio/channel_validation.h"
#include "ui/combo_fillers.h"
#include "ui/control_kit.h"
#include "ui/num_box.h"

namespace k45 {

namespace {

// A list wide enough for its longest possible entry, whatever it holds at the moment.
QComboBox* List(const char* name, int longestEntry = 0) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    // With a positive length the width comes from that many characters rather than from the
    // current items, so refilling the list does not resize the layout.
    if (longestEntry > 0) {
        c->setMinimumContentsLength(longestEntry);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    } else {
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
    return c;
}

QCheckBox* Check(const char* name, const char* caption) {
    auto* c = new QCheckBox(caption);
    c->setObjectName(name);
    return c;
}

// The horizontal scroll bars' least width.
constexpr int kScrollWidth = 140;

// Non-finite values are ignored. A rounded value outside the bar's range also leaves the bar where
// it was. For example, a stored 150 on a bar whose maximum is 120 keeps the previous position.
void SetScrollIfInRange(QScrollBar* s, double value) {
    if (!std::isfinite(value)) return;
    const double r = RoundHalfEven(value);
    if (r >= s->minimum() && r <= s->maximum()) s->setValue(static_cast<int>(r));
}
}  // namespace

formRadioParms::formRadioParms(AppContext& ctx, QWidget* parent)
    : ToolWindowBase(ctx, "formRadioParms", "Setup Modem/Radio Parameters", Placement::Saved, parent) {
    // The tab order fixes the indices 0, 1 and 2 that EnableTabFrames and SelectFrequencyInError
    // test. BuildFrequencyTab must run after BuildModemTab because it uses textLongId and
    // textTotalConfigurations.
    tabModemRadioParms = new QTabWidget;
    tabModemRadioParms->setObjectName("tabModemRadioParms");
    tabModemRadioParms->addTab(BuildModemTab(), "&Modem");
    tabModemRadioParms->addTab(BuildRadioTab(), "Rad&io");
    tabModemRadioParms->addTab(BuildFrequencyTab(), "Fre&quencies");

    auto* top = new QVBoxLayout(this);
    top->addWidget(tabModemRadioParms);
    top->addLayout(FootRow({{&buttonOK, "buttonOK", "&OK"}, {&buttonCancel, "buttonCancel", "&Cancel"}},
                           {.defaultName = nullptr, .align = FootOptions::Align::Right}));

    // The signals are wired only after every tab is built, because the handlers reach across all
    // three tabs.
    Connect();
    // Page Up and Page Down move the channel rows whichever control has the focus.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    FocusedButtonsAnswerEnter(*this);
    // The main window opens a child at the child's own size.
    resize(sizeHint());
}

QWidget* formRadioParms::BuildModemTab() {
    const LocaleInfo& loc = ctx_.state.locale;
    frameModemParms = new QGroupBox("Modem Parameters:");
    frameModemParms->setObjectName("frameModemParms");
    textLongId = new NumBox(loc);
    textLongId->setObjectName("textLongId");
    textLongId->setNumType(NumBox::numUnsigned6);
    // 4294967295 is the largest 32-bit unsigned value, which takes 10 digits. StoreParameters
    // checks the same bound before it casts to std::uint32_t.
    textLongId->setNumMax(4294967295.0);
    textLongId->setNumMaxLength(10);
    textLongId->setSteps(1, 10);
    textShortId = new QLineEdit;
    textShortId->setObjectName("textShortId");
    textShortId->setReadOnly(true);
    textShortId->setMaximumWidth(80);
    textComment = new QLineEdit;
    textComment->setObjectName("textComment");
    textLastConfigured = new QLineEdit;
    textLastConfigured->setObjectName("textLastConfigured");
    textLastConfigured->setReadOnly(true);
    // The width fits a sample date and time string plus a margin, so a real timestamp is not
    // clipped.
    textLastConfigured->setMinimumWidth(textLastConfigured->fontMetrics().horizontalAdvance("00/00/0000 00:00:00 PM") + 16);
    textTotalConfigurations = new NumBox(loc);
    textTotalConfigurations->setObjectName("textTotalConfigurations");
    textTotalConfigurations->setNumType(NumBox::numUnsigned3);
    // 65535 is the largest 16-bit unsigned value, which takes five digits.
    textTotalConfigurations->setNumMax(65535);
    textTotalConfigurations->setNumMaxLength(5);
    textTotalConfigurations->setSteps(1, 10);
    textTotalConfigurations->setMaximumWidth(80);
    checkExtendedT1 = Check("checkExtendedT1", "Repeater Mode (Extended T&1 RTS-CTS)");
    checkExtendedT2 = Check("checkExtendedT2", "Extended Turnoff (T&2)");
    checkOnlineDiag = Check("checkOnlineDiag", "On&line Diagnostics");
    checkRawDiag = Check("checkRawDiag", "Output &Raw Diagnostic Data Only");
    checkQMastOption = Check("checkQMastOption", "Q-Ma&st Option");

    auto* g = new QGridLayout(frameModemParms);
    g->addWidget(BuddyCaption("Long I&D:", textLongId), 0, 0);
    g->addWidget(textLongId, 0, 1);
    g->addWidget(new QLabel("Short ID:"), 0, 2, Qt::AlignRight);
    g->addWidget(textShortId, 0, 3);
    g->addWidget(BuddyCaption("Commen&t:", textComment), 1, 0);
    g->addWidget(textComment, 1, 1, 1, 3);
    g->addWidget(new QLabel("Date Last Configured:"), 2, 0);
    g->addWidget(textLastConfigured, 2, 1);
    g->addWidget(BuddyCaption("Total Confi&gurations:", textTotalConfigurations), 3, 0);
    g->addWidget(textTotalConfigurations, 3, 1, Qt::AlignLeft);
    g->addWidget(checkExtendedT1, 4, 0, 1, 4);
    g->addWidget(checkExtendedT2, 5, 0, 1, 4);
    g->addWidget(checkOnlineDiag, 6, 0, 1, 2);
    g->addWidget(checkRawDiag, 6, 2, 1, 2);
    g->addWidget(checkQMastOption, 7, 0, 1, 4);
    g->setColumnStretch(1, 1);

    frameCommunicationParms = new QGroupBox("Communication Parameters:");
    frameCommunicationParms->setObjectName("frameCommunicationParms");
    comboBaudRate = List("comboBaudRate", 5);
    comboDataFormat = List("comboDataFormat", 14);
    for (const char* e : kDataFormatEntries) comboDataFormat->addItem(e);
    // No format is selected until DisplayParameters picks the stored one.
    comboDataFormat->setCurrentIndex(-1);
    comboNetworkType = List("comboNetworkType", 13);
    comboDataType = List("comboDataType", 13);
    pictureDataType = new DataSignalPicture;
    // The inversion shape is kept apart from the picture so the data type handler can show or hide
    // it directly.
    shapeDataInversion = pictureDataType->shapeDataInversion;
    // These are the controls that ShowWidestRateLists and RefitRateLists act on together, so the
    // order must match what those functions expect.
    lists_ = {comboBaudRate, comboDataFormat, comboNetworkType, comboDataType, pictureDataType};
    auto* c = new QGridLayout(frameCommunicationParms);
    c->addWidget(BuddyCaption("&Baud Rate:", comboBaudRate), 0, 0);
    c->addWidget(comboBaudRate, 0, 1);
    c->addWidget(BuddyCaption("D&ata Format:", comboDataFormat), 1, 0);
    c->addWidget(comboDataFormat, 1, 1);
    c->addWidget(BuddyCaption("Networ&k Type:", comboNetworkType), 0, 2);
    c->addWidget(comboNetworkType, 0, 3);
    c->addWidget(BuddyCaption("Data T&ype:", comboDataType), 1, 2);
    c->addWidget(comboDataType, 1, 3);
    c->addWidget(pictureDataType, 2, 3, Qt::AlignLeft);
    c->setColumnStretch(4, 1);

    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(frameModemParms);
    v->addWidget(frameCommunicationParms);
    v->addStretch();
    return page;
}

QWidget* formRadioParms::BuildRadioTab() {
    frameRadioParms = new QGroupBox("Radio Parameters:");
    frameRadioParms->setObjectName("frameRadioParms");
    comboRadioType = List("comboRadioType");
    comboRadioRange = List("comboRadioRange");
    // Until the first refill the range list holds every range.
    FillRadioRangeCombo(*comboRadioRange, 0, kAllRadioRanges);
    comboChanBandwidth = List("comboChanBandwidth", 16);
    // Item data 0 and 1 are the stored bandwidth codes. SelectedItemData reads them back, and
    // DisplayParameters matches against them.
    comboChanBandwidth->addItem(kBandwidthEntries[0], 0);
    comboChanBandwidth->addItem(kBandwidthEntries[1], 1);
    comboChanBandwidth->setCurrentIndex(-1);

    frameSa702xSynth = new QGroupBox("Synthesi&zer");
    frameSa702xSynth->setObjectName("frameSa702xSynth");
    optionSa7025Synth = new QRadioButton("SA7025");
    optionSa7025Synth->setObjectName("optionSa7025Synth");
    optionSa7026Synth = new QRadioButton("SA7026 SA8026");
    optionSa7026Synth->setObjectName("optionSa7026Synth");
    auto* sv = new QVBoxLayout(frameSa702xSynth);
    sv->addWidget(optionSa7025Synth);
    sv->addWidget(optionSa7026Synth);

    frameRxHighLow = new QGroupBox("Tune Range");
    frameRxHighLow->setObjectName("frameRxHighLow");
    optionHiRxBand = new QRadioButton("High Rx");
    optionHiRxBand->setObjectName("optionHiRxBand");
    optionLoRxBand = new QRadioButton("Low Rx");
    optionLoRxBand->setObjectName("optionLoRxBand");
    auto* hv = new QVBoxLayout(frameRxHighLow);
    hv->addWidget(optionHiRxBand);
    hv->addWidget(optionLoRxBand);

    comboChannelOverride = List("comboChannelOverride");
    comboChannelOverride->addItem("Disabled");
    // The position is the stored value. Position 0 is Disabled, and position n redirects to
    // channel n, so a channelOverride of 3 selects "3".
    for (int n = 1; n <= 8; ++n) comboChannelOverride->addItem(QString::number(n));
    comboChannelOverride->setCurrentIndex(-1);

    checkPttWatchdog = Check("checkPttWatchdog", "PTT W&atchdog");
    scrollPttWatchdogTime = kit::HScroll(nullptr, "scrollPttWatchdogTime", 1, 120, 10, kScrollWidth);
    labelPttWatchdogTime = kit::Label(nullptr, "labelPttWatchdogTime");
    labelPttWatchdogTime->setMinimumWidth(50);
    // The label is set by hand here because the valueChanged connection is only made later, in
    // Connect.
    labelPttWatchdogTime->setText(QString("%1 S").arg(scrollPttWatchdogTime->value()));
    checkRxOnly = Check("checkRxOnly", "&Rx-Only Radio:");
    checkTxOnly = Check("checkTxOnly", "&Tx-Only Radio:");

    auto* g = new QGridLayout(frameRadioParms);
    g->addWidget(BuddyCaption("Ra&dio:", comboRadioType), 0, 0);
    g->addWidget(comboRadioType, 0, 1);
    g->addWidget(BuddyCaption("Ran&ge:", comboRadioRange), 1, 0);
    g->addWidget(comboRadioRange, 1, 1);
    g->addWidget(BuddyCaption("Channe&l:", comboChanBandwidth), 2, 0);
    g->addWidget(comboChanBandwidth, 2, 1);
    g->addWidget(frameSa702xSynth, 0, 2, 2, 1);
    g->addWidget(frameRxHighLow, 0, 3, 2, 1);
    g->addWidget(BuddyCaption("Redirect Channel &8 to Channel:", comboChannelOverride), 3, 0, 1, 2);
    g->addWidget(comboChannelOverride, 3, 2, Qt::AlignLeft);
    auto* ptt = new QHBoxLayout;
    ptt->addWidget(checkPttWatchdog);
    ptt->addWidget(scrollPttWatchdogTime, 1);
    ptt->addWidget(labelPttWatchdogTime);
    g->addLayout(ptt, 4, 0, 1, 4);
    g->addWidget(checkRxOnly, 5, 0, 1, 2);
    g->addWidget(checkTxOnly, 5, 2, 1, 2);
    g->setColumnStretch(4, 1);

    frameCarrierDetect = new QGroupBox("Carrier Detect Thresholds:");
    frameCarrierDetect->setObjectName("frameCarrierDetect");
    scrollRssiOn = kit::HScroll(nullptr, "scrollRssiOn", 0, 90, 10, kScrollWidth);
    scrollRssiOff = kit::HScroll(nullptr, "scrollRssiOff", 0, 90, 10, kScrollWidth);
    labelRssiOn = kit::Label(nullptr, "labelRssiOn", QText(FormatRssiDbm(0)));
    labelRssiOff = kit::Label(nullptr, "labelRssiOff", QText(FormatRssiDbm(0)));
    for (QLabel* l : {labelRssiOn, labelRssiOff}) l->setMinimumWidth(70);
    checkDynamicCarrier = Check("checkDynamicCarrier", "D&ynamic Carrier Detect Off Threshold");
    auto* cd = new QGridLayout(frameCarrierDetect);
    cd->addWidget(new QLabel("On:"), 0, 0);
    cd->addWidget(scrollRssiOn, 0, 1);
    cd->addWidget(labelRssiOn, 0, 2);
    cd->addWidget(new QLabel("Off:"), 1, 0);
    cd->addWidget(scrollRssiOff, 1, 1);
    cd->addWidget(labelRssiOff, 1, 2);
    cd->addWidget(checkDynamicCarrier, 2, 0, 1, 3);
    cd->setColumnStretch(1, 1);

    labelWarning = kit::Label(nullptr, "labelWarning", "Be careful with unlocking controls and aligning.");

    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(frameRadioParms);
    v->addWidget(frameCarrierDetect);
    v->addWidget(labelWarning);
    v->addStretch();
    return page;
}

QWidget* formRadioParms::BuildFrequencyTab() {
    const LocaleInfo& loc = ctx_.state.locale;
    pictureFreq = new QWidget;
    pictureFreq->setObjectName("pictureFreq");
    scrollFreqChannels = new QScrollBar(Qt::Vertical);
    scrollFreqChannels->setObjectName("scrollFreqChannels");
    // An empty range keeps the rows from scrolling before Form_Load sets the real range.
    scrollFreqChannels->setRange(0, 0);

    auto* g = new QGridLayout(pictureFreq);
    g->addWidget(new QLabel("Chan:"), 0, 0);
    g->addWidget(new QLabel("Rx Frequency:"), 0, 1);
    g->addWidget(new QLabel("Tx Frequency:"), 0, 2);
    g->addWidget(new QLabel("Tx Power:"), 0, 3);
    // Frequencies are limited to 100 to 999 MHz. Six decimals give a resolution of 0.000001 MHz,
    // which is 1 Hz.
    auto freqBox = [&](const QString& name) {
        auto* b = new NumBox(loc);
        b->setObjectName(name);
        b->setNumType(NumBox::numDecimal);
        b->setNumMin(100);
        b->setNumMax(999);
        b->setNumFormat("0.000000");
        b->setNumMaxLength(10);
        b->setSteps(0.1, 1);
        b->setDragGroup(this);
        return b;
    };
    // Each row's caption starts as its row number. DisplayParameters later rewrites it to the
    // channel number the row shows.
    for (int r = 0; r < kChannelRows; ++r) {
        const auto i = static_cast<std::size_t>(r);
        textRxFreq[i] = freqBox(QString("textRxFreq%1").arg(r));
        textTxFreq[i] = freqBox(QString("textTxFreq%1").arg(r));
        textPwrSetting[i] = new NumBox(loc);
        textPwrSetting[i]->setObjectName(QString("textPwrSetting%1").arg(r));
        textPwrSetting[i]->setNumType(NumBox::numUnsigned);
        textPwrSetting[i]->setNumMax(255);
        textPwrSetting[i]->setNumMaxLength(3);
        textPwrSetting[i]->setSteps(1, 10);
        textPwrSetting[i]->setMaximumWidth(60);
        textPwrSetting[i]->setDragGroup(this);
        // The caption's accelerator moves the focus to the row's Rx frequency box.
        labelFreqChanNum[i] = BuddyCaption(QString("&%1:").arg(r + 1), textRxFreq[i]);
        labelFreqChanNum[i]->setObjectName(QString("labelFreqChanNum%1").arg(r));
        g->addWidget(labelFreqChanNum[i], r + 1, 0);
        g->addWidget(textRxFreq[i], r + 1, 1);
        g->addWidget(textTxFreq[i], r + 1, 2);
        g->addWidget(textPwrSetting[i], r + 1, 3);
    }
    g->addWidget(scrollFreqChannels, 1, 4, kChannelRows, 1);
    auto* note1 = new QLabel("Frequencies are in MHz.");
    auto* note2 = new QLabel(
        "Tx Power (0 - 255) is a ratio of Full Power.  Where 255 is Full Power and 128 is less than Half Power.");
    note2->setWordWrap(true);
    g->addWidget(new QLabel("Note:"), kChannelRows + 1, 0, Qt::AlignTop);
    g->addWidget(note1, kChannelRows + 1, 1, 1, 4);
    g->addWidget(new QLabel("Note:"), kChannelRows + 2, 0, Qt::AlignTop);
    g->addWidget(note2, kChannelRows + 2, 1, 1, 4);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);

    // These boxes were created on the Modem tab, which is built before this one, so they exist by
    // now.
    textLongId->setDragGroup(this);
    textTotalConfigurations->setDragGroup(this);

    buttonDefaultFreqs = kit::Button(nullptr, "buttonDefaultFreqs", "Default Fre&qs");
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(pictureFreq);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(buttonDefaultFreqs);
    v->addLayout(b);
    v->addStretch();
    return page;
}

void formRadioParms::Connect() {
    connect(buttonOK, &QPushButton::clicked, this, [this] { buttonOK_Click(); });
    connect(buttonCancel, &QPushButton::clicked, this, [this] { buttonCancel_Click(); });
    connect(buttonDefaultFreqs, &QPushButton::clicked, this, [this] { buttonDefaultFreqs_Click(); });
    connect(tabModemRadioParms, &QTabWidget::currentChanged, this, [this] { EnableTabFrames(); });
    // The short ID follows each edit of the long ID. When ShortIdOfText gives nothing, the short
    // ID keeps its last text.
    connect(textLongId, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (auto s = ShortIdOfText(t.toStdString(), ctx_.state.locale)) textShortId->setText(QText(*s));
    });
    connect(comboDataType, &QComboBox::currentIndexChanged, this,
            [this](int i) { shapeDataInversion->setVisible(i != 0); });
    // A change of network type or bandwidth refits the rate lists. RebuildRateLists ignores these
    // changes while rateListsEnabled_ is false.
    connect(comboNetworkType, &QComboBox::currentIndexChanged, this, [this] { RebuildRateLists(); });
    connect(comboChanBandwidth, &QComboBox::currentIndexChanged, this, [this] { RebuildRateLists(); });
    connect(comboRadioType, &QComboBox::currentIndexChanged, this, [this] { comboRadioType_Click(); });
    connect(comboRadioRange, &QComboBox::currentIndexChanged, this, [this] { comboRadioRange_Click(); });
    // Rx-only and Tx-only exclude each other. Checking one clears the other, but unchecking one
    // leaves the other alone.
    connect(checkRxOnly, &QCheckBox::toggled, this, [this](bool on) {
        if (on) checkTxOnly->setChecked(false);
    });
    connect(checkTxOnly, &QCheckBox::toggled, this, [this](bool on) {
        if (on) checkRxOnly->setChecked(false);
    });
    connect(scrollPttWatchdogTime, &QScrollBar::valueChanged, this,
            [this](int v) { labelPttWatchdogTime->setText(QString("%1 S").arg(v)); });
    connect(scrollRssiOn, &QScrollBar::valueChanged, this,
            [this](int v) { labelRssiOn->setText(QText(FormatRssiDbm(static_cast<std::int16_t>(v)))); });
    connect(scrollRssiOff, &QScrollBar::valueChanged, this,
            [this](int v) { labelRssiOff->setText(QText(FormatRssiDbm(static_cast<std::int16_t>(v)))); });
    connect(scrollFreqChannels, &QScrollBar::valueChanged, this, [this](int v) { scrollFreqChannels_Change(v); });
}

// ---------------------------------------------------------------------------------------------
// Settings, load and unload

EditorPage* formRadioParms::TimingEditor() const { return ctx_.mainFrame ? ctx_.mainFrame->ModemTimingEditor() : nullptr; }

void formRadioParms::Form_Load() {
    // The guard is off so that the list fills and selections made during loading do not refit the
    // rate lists before the copy has been read.
    rateListsEnabled_ = false;
    {
        // A new load starts with the first channel rows.
        const QSignalBlocker block(scrollFreqChannels);
        // The signal blocker keeps the reset from calling scrollFreqChannels_Change. That call
        // would store rows from a stale copy.
        scrollFreqChannels->setRange(0, kTopChannelMax);
        scrollFreqChannels->setPageStep(3);
        scrollFreqChannels->setValue(0);
    }
    // Both tops start equal, so the first store reads the rows for the same channels they show.
    displayTopChannel_ = scrollFreqChannels->value();
    storeTopChannel_ = displayTopChannel_;
    const bool production = ctx_.state.productionMode;
    // Outside production mode, the configuration count, radio type, range, bandwidth, tune range
    // and synthesizer controls cannot be changed.
    textTotalConfigurations->setLocked(!production);
    for (QWidget* w : std::initializer_list<QWidget*>{comboRadioType, comboRadioRange, comboChanBandwidth, frameRxHighLow,
                                                      frameSa702xSynth, optionSa7025Synth, optionSa7026Synth})
        w->setEnabled(production);
    tabModemRadioParms->setCurrentIndex(0);
    // The type list is filled first so that DisplayParameters can select the stored type. The
    // range list is then refilled for whichever type ends up selected.
    FillRadioTypeCombo(*comboRadioType, ctx_.state);
    UpdateChanges();
    FillRadioRangeCombo(*comboRadioRange, ctx_.state, SelectedItemData(*comboRadioType).value_or(-1));
}

// ---------------------------------------------------------------------------------------------
// The copy and the controls

void formRadioParms::UpdateChanges() {
    // The timing editor is refreshed even when this window is not loaded.
    if (EditorPage* timing = TimingEditor()) timing->UpdateChanges();
    if (!loaded()) return;
    // Each refresh throws away unsaved edits in the copy and starts again from the shared record.
    editParameters_ = ctx_.state.mainParameters;
    // The rate lists are reset before DisplayParameters selects positions in them. They are
    // refitted to the model and bandwidth only afterwards.
    ShowWidestRateLists(lists_);
    // The guard is off while the controls are filled, so that the many selection changes cause one
    // refit at the end instead of one each.
    rateListsEnabled_ = false;
    DisplayParameters();
    rateListsEnabled_ = true;
    RebuildRateLists();
    EnableTabFrames();
}

bool formRadioParms::SaveChanges() {
    // The timing editor saves first, whatever happens here. Its fields are then carried into this
    // copy below.
    if (EditorPage* timing = TimingEditor()) timing->SaveChanges();
    if (!loaded()) return false;
    // The controls are stored before the check, so a failed save still keeps the edits in the
    // copy, while the shared record stays untouched.
    StoreParameters();
    const std::int16_t index =
        CheckChannelFreqs(ctx_.state, ctx_.state, ctx_.state, editParameters_).Show(MessageShower(ctx_.dialogs()));
    if (index != -1) {
        // The user is taken to the bad box and the window stays open, because buttonOK_Click
        // closes only on true.
        SelectFrequencyInError(index);
        return false;
    }
    // The timing fields are not shown here: those of the shared record (the timing editor's
    // latest) stay.
    CopyTimingFields(ctx_.state.mainParameters, editParameters_);
    ctx_.state.mainParameters = editParameters_;
    // The main window's unit ID labels follow the saved long ID.
    if (ctx_.mainFrame) ctx_.mainFrame->SetUnitIdLabels(editParameters_.serialNumber);
    return true;
}

void formRadioParms::DisplayParameters() {
    const ModemParameters& p = editParameters_;
    const LocaleInfo& loc = ctx_.state.locale;
    textLongId->setText(QText(LongIdText(p.serialNumber, loc)));
    textComment->setText(Cp1252Text(p.comment));
    textLastConfigured->setText(QText(SetupTimeText(p.setupTime)));
    textTotalConfigurations->setText(QString::number(p.numberOfWrites));
    checkOnlineDiag->setChecked(IsSet(p.diagEnable));
    checkQMastOption->setChecked(IsSet(p.qMastOption));
    checkExtendedT1->setChecked(IsSet(p.repeaterMode));
    checkExtendedT2->setChecked(IsSet(p.earlyDcd));
    checkRawDiag->setChecked(IsSet(p.diagGateMode));
    SelectListPosition(*comboBaudRate, p.baudRate);
    SelectListPosition(*comboDataFormat, DataFormatPosition(p.nineDataBits, p.twoStopBits));
    // Network type is shown only for the PNet family. For any other model the list keeps whatever
    // it shows.
    if (p.model == familyPNet) SelectListPosition(*comboNetworkType, p.networkType);
    SelectListPosition(*comboDataType, DataTypePosition(p.invertedData));
    SelectListPosition(*comboRadioType, PositionOfItemDataOrLast(*comboRadioType, p.radioType));
    SelectListPosition(*comboRadioRange, PositionOfItemDataOrLast(*comboRadioRange, p.radioRange));
    {
        int bw = PositionOfItemDataOrLast(*comboChanBandwidth, p.channelBandwidth);
        // Whatever position the lookup returns, the first entry is used if that entry's data
        // differs from the stored bandwidth. For example, a stored 5 matches neither 0 nor 1, so
        // entry 0 is chosen.
        if (comboChanBandwidth->itemData(bw).toInt() != p.channelBandwidth) bw = 0;
        SelectListPosition(*comboChanBandwidth, bw);
    }
    SelectListPosition(*comboChannelOverride, p.channelOverride);
    checkPttWatchdog->setChecked(IsSet(p.pttWatchdog));
    // A timeout outside the bar's range leaves the bar, and so the saved value, at its previous
    // setting.
    SetScrollIfInRange(scrollPttWatchdogTime, p.pttTimeout);
    checkTxOnly->setChecked(IsSet(p.txOnly));
    checkRxOnly->setChecked(IsSet(p.rxOnly));
    (IsSet(p.highBand) ? optionHiRxBand : optionLoRxBand)->setChecked(true);
    (IsSet(p.sa7026Synthesizer) ? optionSa7026Synth : optionSa7025Synth)->setChecked(true);
    checkDynamicCarrier->setChecked(IsSet(p.dynamicRssi));
    SetScrollIfInRange(scrollRssiOn, p.rssiOnThreshold);
    SetScrollIfInRange(scrollRssiOff, p.rssiOffThreshold);
    // Row r shows channel displayTopChannel_ + r. With a top of 2, row 0 shows channel index 2
    // with the caption "&3:". Rows past the end of the channel list keep their old text.
    for (int r = 0; r < kChannelRows; ++r) {
        const auto i = static_cast<std::size_t>(r);
        const int c = displayTopChannel_ + r;
        if (c < 0 || c >= static_cast<int>(p.channels.size())) continue;
        const auto ci = static_cast<std::size_t>(c);
        labelFreqChanNum[i]->setText(QString("&%1:").arg(c + 1));
        textRxFreq[i]->setText(QText(FormatMHz(p.channels[ci].rxFrequency, loc)));
        textTxFreq[i]->setText(QText(FormatMHz(p.channels[ci].txFrequency, loc)));
        textPwrSetting[i]->setText(QString::number(p.powerAdjust[ci]));
    }
}

void formRadioParms::StoreParameters() {
    // Each field is overwritten only when its control holds a usable value. Blank or unparsable
    // text, or a list with no selection, leaves the copy's value as it was.
    ModemParameters& p = editParameters_;
    const LocaleInfo& loc = ctx_.state.locale;
    auto text = [](const NumBox* e) { return e->limitedText().toStdString(); };
    // Long IDs outside the 32-bit unsigned range are dropped rather than wrapped by the cast.
    if (auto v = TextToDouble(text(textLongId), loc); v && *v >= 0 && *v <= 4294967295.0)
        p.serialNumber = static_cast<std::uint32_t>(RoundHalfEven(*v));
    p.comment = Cp1252Bytes(textComment->text());
    if (auto v = TextToInt32(text(textTotalConfigurations), loc)) p.numberOfWrites = *v;
    p.diagEnable = ToFlag(checkOnlineDiag->isChecked());
    p.qMastOption = ToFlag(checkQMastOption->isChecked());
    p.repeaterMode = ToFlag(checkExtendedT1->isChecked());
    p.earlyDcd = ToFlag(checkExtendedT2->isChecked());
    p.diagGateMode = ToFlag(checkRawDiag->isChecked());
    // Baud rate is stored as the list position itself, not as the item's data.
    if (comboBaudRate->currentIndex() >= 0) p.baudRate = static_cast<std::int16_t>(comboBaudRate->currentIndex());
    if (comboDataFormat->currentIndex() >= 0)
        ReadDataFormatPosition(comboDataFormat->currentIndex(), p.nineDataBits, p.twoStopBits);
    if (p.model == familyPNet && comboNetworkType->currentIndex() >= 0)
        p.networkType = static_cast<std::int16_t>(comboNetworkType->currentIndex());
    if (comboDataType->currentIndex() >= 0) p.invertedData = InvertedDataOfPosition(comboDataType->currentIndex());
    if (auto v = SelectedItemData(*comboRadioType)) p.radioType = *v;
    if (auto v = SelectedItemData(*comboRadioRange)) p.radioRange = *v;
    if (auto v = SelectedItemData(*comboChanBandwidth)) p.channelBandwidth = *v;
    if (comboChannelOverride->currentIndex() >= 0)
        p.channelOverride = static_cast<std::int16_t>(comboChannelOverride->currentIndex());
    p.pttWatchdog = ToFlag(checkPttWatchdog->isChecked());
    // The scroll bar holds whole seconds, and these are stored as a float.
    p.pttTimeout = static_cast<float>(scrollPttWatchdogTime->value());
    p.txOnly = ToFlag(checkTxOnly->isChecked());
    p.rxOnly = ToFlag(checkRxOnly->isChecked());
    p.highBand = ToFlag(optionHiRxBand->isChecked());
    p.sa7026Synthesizer = ToFlag(optionSa7026Synth->isChecked());
    p.dynamicRssi = ToFlag(checkDynamicCarrier->isChecked());
    p.rssiOnThreshold = static_cast<std::int16_t>(scrollRssiOn->value());
    p.rssiOffThreshold = static_cast<std::int16_t>(scrollRssiOff->value());
    // storeTopChannel_ is the top the rows were last displayed for, not the new scroll value. This
    // sends each row's edits back to the channel it was showing.
    for (int r = 0; r < kChannelRows; ++r) {
        const auto i = static_cast<std::size_t>(r);
        const int c = storeTopChannel_ + r;
        if (c < 0 || c >= static_cast<int>(p.channels.size())) continue;
        const auto ci = static_cast<std::size_t>(c);
        // Frequencies are typed in MHz but kept in the copy as Hz.
        if (auto hz = MHzTextToHz(text(textRxFreq[i]), loc)) p.channels[ci].rxFrequency = *hz;
        if (auto hz = MHzTextToHz(text(textTxFreq[i]), loc)) p.channels[ci].txFrequency = *hz;
        if (auto v = TextToInt16(text(textPwrSetting[i]), loc)) p.powerAdjust[ci] = *v;
    }
}

// Only the frames on the current tab are enabled. The tab indices follow the order in the
// constructor.
void formRadioParms::EnableTabFrames() {
    const int tab = tabModemRadioParms->currentIndex();
    frameModemParms->setEnabled(tab == 0);
    frameCommunicationParms->setEnabled(tab == 0);
    frameRadioParms->setEnabled(tab == 1);
    frameCarrierDetect->setEnabled(tab == 1);
    pictureFreq->setEnabled(tab == 2);
}

void formRadioParms::RebuildRateLists() {
    if (!rateListsEnabled_) return;
    // RefitRateLists changes lists whose signals call back here. With the guard off, those nested
    // calls return at once instead of recursing.
    rateListsEnabled_ = false;
    RefitRateLists(lists_, editParameters_.model, SelectedItemData(*comboChanBandwidth).value_or(-1));
    rateListsEnabled_ = true;
}

void formRadioParms::comboRadioType_Click() {
    // While the range list has no selection there is nothing to refit, so the change of type is
    // ignored.
    if (comboRadioRange->currentIndex() < 0) return;
    FillRadioRangeCombo(*comboRadioRange, ctx_.state, SelectedItemData(*comboRadioType).value_or(-1));
    ApplyTuneRangeRule();
}

void formRadioParms::comboRadioRange_Click() {
    if (comboRadioType->currentIndex() < 0) return;
    ApplyTuneRangeRule();
}

void formRadioParms::ApplyTuneRangeRule() {
    // The tune range frame is enabled only when both the radio type and the range have item data 0
    // and production mode is on. Otherwise High Rx and Low Rx cannot be changed.
    const bool on = SelectedItemData(*comboRadioType) == 0 && SelectedItemData(*comboRadioRange) == 0 && ctx_.state.productionMode;
    frameRxHighLow->setEnabled(on);
}

// ---------------------------------------------------------------------------------------------
// Channel rows

void formRadioParms::scrollFreqChannels_Change(int value) {
    // The order matters. The store uses the old top to save the rows as they were shown, the
    // display fills them from the new top, and only then does the store top catch up. For example,
    // scrolling from 0 to 1 saves the rows into channels 0 and up, then shows channels from 1.
    displayTopChannel_ = value;
    StoreParameters();
    DisplayParameters();
    EnableTabFrames();
    storeTopChannel_ = displayTopChannel_;
}

bool formRadioParms::PageKey(QKeyEvent* e) {
    // Page Up and Page Down scroll one channel at a time, not by the page step of 3. Any modifier
    // key lets the key through to normal handling.
    if (e->key() != Qt::Key_PageUp && e->key() != Qt::Key_PageDown) return false;
    if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return false;
    const int v = scrollFreqChannels->value();
    if (e->key() == Qt::Key_PageUp && v > 0) scrollFreqChannels->setValue(v - 1);
    if (e->key() == Qt::Key_PageDown && v < scrollFreqChannels->maximum()) scrollFreqChannels->setValue(v + 1);
    // The key is consumed even at either end of the range, so it never reaches the focused
    // control.
    e->accept();
    return true;
}

void formRadioParms::keyPressEvent(QKeyEvent* e) {
    if (!PageKey(e)) QWidget::keyPressEvent(e);
}

bool formRadioParms::eventFilter(QObject* watched, QEvent* e) {
    // Every child's key presses pass through here first, so a paging key is handled whichever
    // control has the focus.
    if (e->type() == QEvent::KeyPress && PageKey(static_cast<QKeyEvent*>(e))) return true;
    if (watched == textComment && e->type() == QEvent::FocusIn)
        QTimer::singleShot(0, textComment, [box = textComment] { box->selectAll(); });
    return QWidget::eventFilter(watched, e);
}

void formRadioParms::SelectFrequencyInError(std::int16_t freqIndex) {
    // Indices 0 to 7 are the Tx frequencies of channels 0 to 7, and 8 to 15 are their Rx
    // frequencies. Any other index is ignored.
    if (freqIndex < 0 || freqIndex > 15) return;
    // Switching tabs runs EnableTabFrames, so the frequency rows become editable before one of
    // them takes the focus.
    tabModemRadioParms->setCurrentIndex(2);
    const bool tx = freqIndex < 8;
    const int k = tx ? freqIndex : freqIndex - 8;
    int row = 0;
    // The rows scroll to put channel k on top when they can. Otherwise they scroll to the end and
    // use a lower row. For example, with a maximum of 4, index 14 gives Rx channel 6, top 4 and
    // row 2. Setting the value runs scrollFreqChannels_Change, which stores and redisplays the
    // rows.
    if (k <= scrollFreqChannels->maximum()) {
        scrollFreqChannels->setValue(k);
    } else {
        scrollFreqChannels->setValue(scrollFreqChannels->maximum());
        row = k - scrollFreqChannels->maximum();
    }
    // A channel that would fall below the last row gets no focus.
    if (row < 0 || row >= kChannelRows) return;
    NumBox* box = (tx ? textTxFreq : textRxFreq)[static_cast<std::size_t>(row)];
    box->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------------
// Buttons

void formRadioParms::buttonOK_Click() {
    // The focus moves off any box being edited before SaveChanges reads the controls.
    buttonOK->setFocus(Qt::OtherFocusReason);
    // The window closes only after a successful save. A failed check leaves it open with the bad
    // frequency focused.
    if (SaveChanges()) CloseForm();
}

// Cancel closes without storing, so edits in the copy are dropped, and the next UpdateChanges
// starts again from the shared record.
void formRadioParms::buttonCancel_Click() { CloseForm(); }

void formRadioParms::buttonDefaultFreqs_Click() {
    // The other edits are stored first, because DisplayParameters rewrites every control from the
    // copy. Without this step, unsaved changes on all three tabs would be lost.
    StoreParameters();
    SetDefaultChannels(ctx_.state, editParameters_);
    // The defaults go into the copy only. The shared record changes only if OK is pressed and the
    // check passes.
    CorrectChannelFreqs(ctx_.state, ctx_.state, editParameters_);
    DisplayParameters();
}

// ---------------------------------------------------------------------------------------------

void AddEditorWindows(AppContext& ctx, QWidget& owner) {
    // Each window is created with owner as its parent and registered under its tool window ID.
    ctx.Register(ToolWindow::formMdmTimes, *new formMdmTimes(ctx, &owner));
    ctx.Register(ToolWindow::formRadioParms, *new formRadioParms(ctx, &owner));
    ctx.Register(ToolWindow::formDacVals, *new formDacVals(ctx, &owner));
    // The callback holds ctx by reference, so ctx must outlive every use of showRadSpecs.
    ctx.showRadSpecs = [&ctx] { ShowRadSpecsEditor(ctx); };
}

}  // namespace k45
