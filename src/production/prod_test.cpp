/*
 * The production test panel's dialogue. On a parameter read it sets the tune record's frequencies
 * from the test record's radio spec for the chosen pair point, shifted by the Rx and Tx offsets.
 * It sends pair or channel tune records through the shared panel exchange. Adjust keys and typed
 * values change the current pair point's values and resend the pair record at once. F10 folds the
 * working values back into the current parameters and starts a write. sendEnabled_ drops sends
 * while Load and TakeParameters rebuild state.
 */
#include "production/prod_test.h"

#include "model/app_state.h"
#include "params/tune_record.h"
#include "platform/dialogs.h"
#include "platform/scheduler.h"
#include "programming/dialogue_support.h"
#include "programming/parms_rd_wr.h"
#include "radio/radio_codes.h"
#include "radio/synthesizer.h"
#include "radio/tune_math.h"

namespace k45 {

namespace {

// The test point's radio spec entry; nothing for a type, range or point outside the table.
const RadioSpec* SpecOf(const ProductionTestRecord& test, std::int32_t type, std::int32_t range, int point) {
    // The specs are laid out with type fastest, then range in steps of 3, then point in steps of
    // 30. For example, type 2, range 1, point 1 is entry 2+3+30 = 35.
    if (!RadioTypeValid(type) || !RadioRangeValid(range) || point < 0 || point > 2) return nullptr;
    return &test.radioSpecs[static_cast<std::size_t>(type + 3 * range + 30 * point)];
}

}  // namespace

// Maps the frequency-pair list index to the spec point: 1..3 give points 0..2. Any other index
// gives 255, which the callers' 0..2 checks and SpecOf reject.
std::int16_t FreqPairPoint(int index) {
    switch (index) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    default: return 255;
    }
}

// Index 0 or an index out of range gives no offset. Odd indices are negative and even ones
// positive, each pair one 75 kHz step further out: 1 gives -75000, 2 gives +75000, 3 gives -150000
// and 16 gives +600000.
std::int32_t OffsetOfIndex(int index) {
    if (index <= 0 || index > 16) return 0;
    const int j = (index + 1) / 2;
    return (index % 2 == 1 ? -75000 : 75000) * j;
}

ProdTestDialogue::ProdTestDialogue(PanelLinks links, ProdTestView& view) : TestPanelDialogue(links, view), prodView_(view) {}

void ProdTestDialogue::Load() {
    if (load_.loaded()) return;
    // SendVariant ignores requests until the end of Load, so nothing is sent from half-reset
    // fields.
    sendEnabled_ = false;
    TestPanelDialogue::Load();
    const ProductionTestRecord& test = links_.records.testParameters;
    diagGroup_ = DiagGroup::Current;
    // Pair index 2 is spec point 1, which matches the currentPoint_ set next.
    freqPairIndex_ = 2;
    currentPoint_ = 1;
    channelIndex_ = 0;
    // The Tx time is clamped to 1..60 s, and offset indices outside 0..16 fall back to 0, meaning
    // no offset.
    txTime_ = test.txTime < 1 ? 1 : (test.txTime > 60 ? 60 : test.txTime);
    rxOffsetIndex_ = test.rxOffsetIndex >= 0 && test.rxOffsetIndex <= 16 ? test.rxOffsetIndex : 0;
    txOffsetIndex_ = test.txOffsetIndex >= 0 && test.txOffsetIndex <= 16 ? test.txOffsetIndex : 0;
    rxOffsetHz_ = OffsetOfIndex(rxOffsetIndex_);
    txOffsetHz_ = OffsetOfIndex(txOffsetIndex_);
    sa7026_ = IsSet(test.sa7026Synthesizer);
    // Without the SA7026 synthesizer flag, a CN/FC adjust selection is replaced with Rx gain.
    if (!sa7026_ && adjustSelect_ == AdjustValue::CnFc) adjustSelect_ = AdjustValue::RxGain;
    transmitMode_ = TransmitMode::Tone;
    selectedType_.reset();
    selectedRange_.reset();
    sendEnabled_ = true;
}

// Rebuilds the tune record from the freshly read current parameters. Type and range come from the
// radio, and the frequencies from the current pair point's spec plus the offsets; if no spec entry
// matches, they are left as they were.
void ProdTestDialogue::TakeParameters() {
    sendEnabled_ = false;
    const int point = FreqPairPoint(freqPairIndex_);
    panelParameters_ = links_.records.currentParameters;
    tuneRecord_.radioType = panelParameters_.radioType;
    tuneRecord_.radioRange = panelParameters_.radioRange;
    if (const RadioSpec* spec = SpecOf(links_.records.testParameters, tuneRecord_.radioType, tuneRecord_.radioRange, point)) {
        tuneRecord_.txFrequency = spec->txFrequency + txOffsetHz_;
        tuneRecord_.rxFrequency = spec->rxFrequency + rxOffsetHz_;
    }
    BuildTuneRecord(links_.records, tuneRecord_, panelParameters_);
    TakeSynthesizer();
    // Only model 6 keeps the gain and deviation controls enabled.
    if (panelParameters_.model != 6) view_.DisableGainAndDeviation();
    DisplayTuneValues();
    sendEnabled_ = true;
}

void ProdTestDialogue::SendTuneSetup() {
    // Channel index 0 means the pair point; indices 1..8 select the radio's channel table.
    if (channelIndex_ == 0) SendPairTuneRecord();
    else SendChannelTuneRecord();
}

void ProdTestDialogue::SendVariant(bool pair) {
    // A request made while sends are disabled is dropped, not queued.
    if (!sendEnabled_) return;
    AskSend(pair ? PanelSend::SetupRecord : PanelSend::ChannelRecord,
            [this, pair](RadioExchange::Line& line) { SendVariantNow(line, pair); });
}

void ProdTestDialogue::SendVariantNow(RadioExchange::Line& line, bool pair) {
    // A type or range chosen in the lists overrides the radio's own and is written into the
    // record.
    const std::int32_t type = selectedType_.value_or(tuneRecord_.radioType);
    const std::int32_t range = selectedRange_.value_or(tuneRecord_.radioRange);
    const int point = FreqPairPoint(freqPairIndex_);
    // Channel list indices 1..8 map to table entries 0..7.
    const int channel = channelIndex_ - 1;
    TuneRecord& t = tuneRecord_;
    t.radioType = type;
    t.radioRange = range;
    if (pair) {
        if (const RadioSpec* spec = SpecOf(links_.records.testParameters, type, range, point)) {
            t.txFrequency = spec->txFrequency + txOffsetHz_;
            t.rxFrequency = spec->rxFrequency + rxOffsetHz_;
        }
        // A pair send loads the point's stored adjust values into the working values. This is how
        // a stepped table entry reaches the record.
        if (point >= 0 && point <= 2) {
            const auto p = static_cast<std::size_t>(point);
            t.frontEndValue = t.frontEndAdj[p];
            t.modValue = t.modAdj[p];
            t.powerValue = t.powerAdj[p];
        }
        t.sa7026Synthesizer = ToFlag(sa7026_);
    } else {
        // A channel outside the table leaves the frequencies unchanged. The working values are
        // interpolated for the chosen type and range instead.
        if (channel >= 0 && channel <= 7) {
            const ChannelFrequency& c = panelParameters_.channels[static_cast<std::size_t>(channel)];
            t.txFrequency = c.txFrequency + txOffsetHz_;
            t.rxFrequency = c.rxFrequency + rxOffsetHz_;
        }
        InterpolateCurrentValues(type, range);
    }
    view_.SetFrequencyTexts(FormatHz(t.txFrequency), FormatHz(t.rxFrequency));
    SetDirection();
    std::string caption;
    SelectCnFcAdjust(links_.records, t, &caption, true, true, pair, pair ? point : 0);
    view_.SetCnFcCaption(caption);
    SendTuneAwaiting(line, TestPanelState::AwaitingAck);
    DisplayTuneValues();
    StartTxMode();
}

// Picks the Tx or Rx FC table by the transmit selection, then the modulus-8 table. Any other
// modulus uses the 5 table. The point must be 0..2.
std::int16_t& ProdTestDialogue::FcEntry(int point) {
    TuneRecord& t = tuneRecord_;
    const auto p = static_cast<std::size_t>(point);
    if (transmitSelected_) return t.txFcModulus == 8 ? t.fcAdj.txFc8[p] : t.fcAdj.txFc5[p];
    return t.rxFcModulus == 8 ? t.fcAdj.rxFc8[p] : t.fcAdj.rxFc5[p];
}

bool ProdTestDialogue::KeyDown(KeyStroke key) {
    if (const auto step = AdjustStep(key)) {
        const int point = FreqPairPoint(freqPairIndex_);
        // Adjust keys are swallowed but change nothing in channel mode or without a valid pair
        // point.
        if (channelIndex_ != 0 || point < 0 || point > 2) return true;
        TuneRecord& t = tuneRecord_;
        const auto p = static_cast<std::size_t>(point);
        switch (adjustSelect_) {
        case AdjustValue::RxGain: t.rxGainAdj = AdjustUnsigned(t.rxGainAdj, *step); break;
        case AdjustValue::TxDeviation: t.masterDeviation = AdjustUnsigned(t.masterDeviation, *step); break;
        // A point value steps from the working value and lands in the point's table entry. The
        // pair resend then copies it back.
        case AdjustValue::FrontEnd: t.frontEndAdj[p] = AdjustUnsigned(t.frontEndValue, *step); break;
        case AdjustValue::ModFlatness: t.modAdj[p] = AdjustUnsigned(t.modValue, *step); break;
        case AdjustValue::Power: t.powerAdj[p] = AdjustUnsigned(t.powerValue, *step); break;
        case AdjustValue::RssiCal: t.rssiCalAdj = AdjustSigned(t.rssiCalAdj, *step); break;
        case AdjustValue::PowerCal: t.powerCalAdj = AdjustUnsigned(t.powerCalAdj, *step); break;
        case AdjustValue::CnFc: FcEntry(point) = AdjustUnsigned(t.fcOverride, *step); break;
        }
        SendPairTuneRecord();
        return true;
    }
    // Function keys act only without modifiers; other keys fall to the shared panel handling.
    if (!key.plain()) return false;
    switch (key.code) {
    case KeyCode::F2:
        HandOffDacValues();
        return true;
    case KeyCode::F3:
        // The calibration windows get this panel's current offsets.
        links_.windows().OpenCalibration(WindowServices::Calibration::Power, rxOffsetHz_, txOffsetHz_);
        return true;
    case KeyCode::F4:
        links_.windows().OpenCalibration(WindowServices::Calibration::Rssi, rxOffsetHz_, txOffsetHz_);
        return true;
    case KeyCode::F10:
        Save();
        return true;
    default:
        return TestPanelDialogue::KeyDown(key);
    }
}

void ProdTestDialogue::DirectValue(std::int32_t value) {
    const int point = FreqPairPoint(freqPairIndex_);
    if (channelIndex_ != 0 || point < 0 || point > 2) return;
    TuneRecord& t = tuneRecord_;
    const auto p = static_cast<std::size_t>(point);
    // The value is clamped first, so the box shows what was applied: typing 300 for Power stores
    // and shows 255.
    const std::int16_t v = ClampDirectValue(adjustSelect_, value);
    switch (adjustSelect_) {
    case AdjustValue::RxGain: t.rxGainAdj = v; break;
    // A typed deviation sets both the transmitted and the master deviation.
    case AdjustValue::TxDeviation: t.txDeviationAdj = t.masterDeviation = v; break;
    case AdjustValue::FrontEnd: t.frontEndAdj[p] = v; break;
    case AdjustValue::ModFlatness: t.modAdj[p] = v; break;
    case AdjustValue::Power: t.powerAdj[p] = v; break;
    case AdjustValue::RssiCal: t.rssiCalAdj = v; break;
    case AdjustValue::PowerCal: t.powerCalAdj = v; break;
    case AdjustValue::CnFc: FcEntry(point) = v; break;
    }
    SendPairTuneRecord();
    view_.SetDirectText(std::to_string(v));
}

void ProdTestDialogue::HandOffDacValues() {
    // The DAC editor works on a snapshot of the tune record; UpdateDacValues takes its values
    // back.
    links_.records.dacValues = DacValuesFromTuneRecord(tuneRecord_);
    links_.windows().OpenDacValuesEditor();
}

void ProdTestDialogue::UpdateDacValues() { TakeDacValues(tuneRecord_, links_.records.dacValues); }

void ProdTestDialogue::Save() {
    std::string caption;
    // Saving is refused while the read/write window is loaded. No message appears when there is no
    // dialogs service.
    if (links_.windows().ReadWriteLoaded(&caption)) {
        if (links_.services.dialogs)
            links_.services.dialogs->messageBox("Must close " + caption + " before performing this operation.", "",
                                           MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    // Only parameters this load has read are written back.
    if (!parametersTaken_) return;
    const int point = FreqPairPoint(freqPairIndex_);
    TuneRecord& t = tuneRecord_;
    // The working values are folded into the current point's entries. With the SA7026 flag set,
    // the FC override goes to the table chosen by the record's own txSelected flag and modulus.
    if (point >= 0 && point <= 2) {
        const auto p = static_cast<std::size_t>(point);
        t.frontEndAdj[p] = t.frontEndValue;
        t.modAdj[p] = t.modValue;
        t.powerAdj[p] = t.powerValue;
        if (IsSet(t.sa7026Synthesizer)) {
            std::int16_t& fc = IsSet(t.txSelected) ? (t.txFcModulus == 8 ? t.fcAdj.txFc8[p] : t.fcAdj.txFc5[p])
                                                   : (t.rxFcModulus == 8 ? t.fcAdj.rxFc8[p] : t.fcAdj.rxFc5[p]);
            fc = t.fcOverride;
        }
    }
    // The tuned deviation goes back, not the 0 of a No Modulation transmission.
    TuneRecord written = t;
    written.txDeviationAdj = t.masterDeviation;
    // The parameters are updated in memory first; the restarted read/write window then writes the
    // current parameters.
    ApplyTuneRecord(panelParameters_, written);
    links_.records.currentParameters = panelParameters_;
    links_.windows().RestartParmsReadWrite(ParmsMode::WriteCurrent, nullptr);
}

void ProdTestDialogue::RadioTypeSelected(std::int32_t type) {
    selectedType_ = type;
    // The type is kept both as the list choice and in the record, so later channel sends use it
    // too.
    tuneRecord_.radioType = type;
    SendPairTuneRecord();
}

void ProdTestDialogue::RadioRangeSelected(std::int32_t range) {
    selectedRange_ = range;
    tuneRecord_.radioRange = range;
    SendPairTuneRecord();
}

// An Rx offset resends only while receiving, and a Tx offset only while transmitting.
void ProdTestDialogue::RxOffsetSelected(int index) {
    rxOffsetIndex_ = index;
    rxOffsetHz_ = OffsetOfIndex(index);
    if (!transmitSelected_) SendTuneSetup();
}

void ProdTestDialogue::TxOffsetSelected(int index) {
    txOffsetIndex_ = index;
    txOffsetHz_ = OffsetOfIndex(index);
    if (transmitSelected_) SendTuneSetup();
}

void ProdTestDialogue::ChannelSelected(int index) {
    // Out-of-range indices fall back to 0, the pair mode.
    channelIndex_ = index < 0 || index > 8 ? 0 : index;
    // The response timer keeps running: an open exchange still ends at its time-out.
    SendTuneSetup();
}

void ProdTestDialogue::FreqPairSelected(int index) {
    // Indices 0 and 4 wrap to 3 and 1, so stepping past either end cycles through the three pairs.
    // The view is moved to match, and the call repeats with the wrapped index.
    if (index == 0) {
        prodView_.SelectFreqPair(3);
        FreqPairSelected(3);
        return;
    }
    if (index == 4) {
        prodView_.SelectFreqPair(1);
        FreqPairSelected(1);
        return;
    }
    if (index < 1 || index > 3) return;
    TuneRecord& t = tuneRecord_;
    // The outgoing point's working values are stored in its entries before switching, so its
    // adjustments survive the switch.
    if (currentPoint_ >= 0 && currentPoint_ <= 2) {
        const auto p = static_cast<std::size_t>(currentPoint_);
        t.frontEndAdj[p] = t.frontEndValue;
        t.modAdj[p] = t.modValue;
        t.powerAdj[p] = t.powerValue;
    }
    freqPairIndex_ = index;
    currentPoint_ = FreqPairPoint(index);
    SendPairTuneRecord();
}

}  // namespace k45
