/*
 * Engineer test window built on TestPanelDialogue. Frequency texts are loaded from the engineer
 * frequencies and written back on unload. Before each send they are parsed into the tune record.
 * Keys, direct entry and remote commands adjust single tune values. Each change goes to the radio
 * through the shared exchange as a pot command or as a full record. A partner's status request can
 * cut into an open exchange but yields to an owed unkey.
 */
#include "production/eng_test.h"

#include "base/converters.h"
#include "model/app_state.h"
#include "params/tune_record.h"
#include "platform/scheduler.h"
#include "programming/dialogue_support.h"
#include "radio/synthesizer.h"
#include "radio/tune_math.h"
#include "serial/class_comm.h"
#include "serial/modem_commands.h"

namespace k45 {

EngTestDialogue::EngTestDialogue(PanelLinks links, TestPanelView& view) : TestPanelDialogue(links, view) {}

void EngTestDialogue::Load() {
    // A second Load while loaded is ignored, so the texts typed by the operator are not
    // overwritten.
    if (load_.loaded()) return;
    TestPanelDialogue::Load();
    txText_ = FormatHz(links_.records.engineerFrequencies.txFrequency);
    rxText_ = FormatHz(links_.records.engineerFrequencies.rxFrequency);
    view_.SetFrequencyTexts(txText_, rxText_);
    diagGroup_ = DiagGroup::Current;
    txTime_ = 6;
    transmitMode_ = TransmitMode::Tone;
}

void EngTestDialogue::Unload() {
    if (!load_.loaded()) return;
    // A text that does not parse leaves the stored frequency as it was.
    if (const auto rx = MHzTextToHz(rxText_, links_.files.locale)) links_.records.engineerFrequencies.rxFrequency = *rx;
    if (const auto tx = MHzTextToHz(txText_, links_.files.locale)) links_.records.engineerFrequencies.txFrequency = *tx;
    TestPanelDialogue::Unload();
}

void EngTestDialogue::ReadFrequencyTexts() {
    if (const auto tx = MHzTextToHz(txText_, links_.files.locale)) tuneRecord_.txFrequency = *tx;
    if (const auto rx = MHzTextToHz(rxText_, links_.files.locale)) tuneRecord_.rxFrequency = *rx;
}

void EngTestDialogue::TakeParameters() {
    const ModemParameters& p = links_.records.currentParameters;
    // For models other than 6 the gain and deviation controls are disabled.
    if (p.model != 6) view_.DisableGainAndDeviation();
    ReadFrequencyTexts();
    // The frequencies are read from the texts first, so BuildTuneRecord works on what the operator
    // typed.
    BuildTuneRecord(links_.records, tuneRecord_, p);
    TakeSynthesizer();
    DisplayTuneValues();
}

void EngTestDialogue::SendFrequencyTuneRecord() {
    AskSend(PanelSend::SetupRecord, [this](RadioExchange::Line& line) { SendFrequencyTuneRecordNow(line); });
}

void EngTestDialogue::SendFrequencyTuneRecordNow(RadioExchange::Line& line) {
    // With no type or range selected, 0 is used for each.
    const std::int32_t type = selectedType_.value_or(0);
    const std::int32_t range = selectedRange_.value_or(0);
    TuneRecord& t = tuneRecord_;
    t.radioType = type;
    t.radioRange = range;
    ReadFrequencyTexts();
    // The texts are rewritten from the parsed record, so the view shows the frequencies actually
    // sent; an unparsable text shows the record's previous value.
    txText_ = FormatHz(t.txFrequency);
    rxText_ = FormatHz(t.rxFrequency);
    view_.SetFrequencyTexts(txText_, rxText_);
    InterpolateCurrentValues(type, range);
    t.sa7026Synthesizer = ToFlag(sa7026_);
    SetDirection();
    std::string caption;
    SelectCnFcAdjust(links_.records, t, &caption, true, false, false, 0);
    view_.SetCnFcCaption(caption);
    // The record is sent and the reply awaited before the display is refreshed and the transmit
    // mode starts.
    SendTuneAwaiting(line, TestPanelState::AwaitingAck);
    DisplayTuneValues();
    StartTxMode();
}

void EngTestDialogue::SendAdjustedRecord() {
    AskPost(PanelSend::AdjustedRecord, [this](RadioExchange::Line& line) { PostTune(line); });
}

void EngTestDialogue::SendPot(bool gain) {
    AskPost(gain ? PanelSend::PotGain : PanelSend::PotDeviation, [this, gain](RadioExchange::Line& out) {
        const TuneRecord& t = tuneRecord_;
        const std::string line =
            gain ? CommandAndByteLine("POTGAIN", t.rxGainAdj) : CommandAndByteLine("POTDEV", t.masterDeviation);
        // A line that cannot be posted is reported to the operator as a closed port.
        if (!out.Post(line)) exchange_.TellPortClosed();
    });
}

void EngTestDialogue::Adjust(int step) {
    TuneRecord& t = tuneRecord_;
    // Gain and deviation each have their own pot command; every other value goes out in the full
    // adjusted record.
    switch (adjustSelect_) {
    case AdjustValue::RxGain:
        t.rxGainAdj = AdjustUnsigned(t.rxGainAdj, step);
        SendPot(true);
        break;
    case AdjustValue::TxDeviation:
        t.masterDeviation = AdjustUnsigned(t.masterDeviation, step);
        SendPot(false);
        break;
    case AdjustValue::FrontEnd: t.frontEndValue = AdjustUnsigned(t.frontEndValue, step); SendAdjustedRecord(); break;
    case AdjustValue::ModFlatness: t.modValue = AdjustUnsigned(t.modValue, step); SendAdjustedRecord(); break;
    case AdjustValue::Power: t.powerValue = AdjustUnsigned(t.powerValue, step); SendAdjustedRecord(); break;
    // RSSI calibration is the one signed value, so it uses AdjustSigned.
    case AdjustValue::RssiCal: t.rssiCalAdj = AdjustSigned(t.rssiCalAdj, step); SendAdjustedRecord(); break;
    case AdjustValue::PowerCal: t.powerCalAdj = AdjustUnsigned(t.powerCalAdj, step); SendAdjustedRecord(); break;
    case AdjustValue::CnFc: t.fcOverride = AdjustUnsigned(t.fcOverride, step); SendAdjustedRecord(); break;
    }
    DisplayTuneValues();
}

bool EngTestDialogue::KeyDown(KeyStroke key) {
    if (const auto step = AdjustStep(key)) {
        // Nothing is sent for parameters this load has not read.
        if (parametersTaken_) Adjust(*step);
        return true;
    }
    // Only plain keys are handled below; keys with modifiers are passed on.
    if (!key.plain()) return false;
    switch (key.code) {
    case KeyCode::F5:
    case KeyCode::F6:
    case KeyCode::F9:
        return TestPanelDialogue::KeyDown(key);
    case KeyCode::F7:
        SetTransmit(true);
        // With the port closed, or an unkey owed that goes first, no balance keys the radio.
        if (!LineUp() || exchange_.unkeyFirst()) return true;
        // The BALANCE line is sent after kTxModeDelayMs.
        exchange_.DelayKeying({{kTxModeDelayMs, CommandAndByteLine("BALANCE", 8)}});
        transmitSelected_ = false;
        return true;
    case KeyCode::F8:
        if (!(controllerF8 && controllerF8())) SendFrequencyTuneRecord();
        return true;
    default:
        return false;
    }
}

void EngTestDialogue::DirectAdjust(std::int32_t value) {
    if (!parametersTaken_) return;
    TuneRecord& t = tuneRecord_;
    const std::int16_t v = ClampDirectValue(adjustSelect_, value);
    switch (adjustSelect_) {
    case AdjustValue::RxGain: t.rxGainAdj = v; break;
    // Direct entry sets the deviation's two fields together.
    case AdjustValue::TxDeviation: t.txDeviationAdj = t.masterDeviation = v; break;
    case AdjustValue::FrontEnd: t.frontEndValue = v; break;
    case AdjustValue::ModFlatness: t.modValue = v; break;
    case AdjustValue::Power: t.powerValue = v; break;
    case AdjustValue::RssiCal: t.rssiCalAdj = v; break;
    case AdjustValue::PowerCal: t.powerCalAdj = v; break;
    case AdjustValue::CnFc: t.fcOverride = v; break;
    }
    // Unlike step adjustment, a direct gain or deviation goes out in the full frequency tune
    // record rather than as a pot command.
    if (adjustSelect_ == AdjustValue::RxGain || adjustSelect_ == AdjustValue::TxDeviation) SendFrequencyTuneRecord();
    else SendAdjustedRecord();
    view_.SetDirectText(std::to_string(v));
    DisplayTuneValues();
}

void EngTestDialogue::TestChecked(bool on) {
    if (links_.port()) links_.port()->SetDtrSignal(on);
}

void EngTestDialogue::SetBothFrequencies(std::int32_t hz) {
    txText_ = rxText_ = FormatHz(hz);
    view_.SetFrequencyTexts(txText_, rxText_);
}

bool EngTestDialogue::RemoteAdjust(AdjustValue which, std::int32_t v) {
    if (!parametersTaken_ || !load_.loaded()) return false;
    TuneRecord& t = tuneRecord_;
    // Only the low byte is kept: 300 becomes 44 and -1 becomes 255.
    const auto low = static_cast<std::int16_t>(v & 255);
    switch (which) {
    case AdjustValue::RxGain: t.rxGainAdj = low; SendFrequencyTuneRecord(); break;
    case AdjustValue::TxDeviation: t.txDeviationAdj = t.masterDeviation = low; SendFrequencyTuneRecord(); break;
    case AdjustValue::FrontEnd: t.frontEndValue = low; SendAdjustedRecord(); break;
    case AdjustValue::ModFlatness: t.modValue = low; SendAdjustedRecord(); break;
    case AdjustValue::Power: t.powerValue = low; SendAdjustedRecord(); break;
    case AdjustValue::RssiCal: {
        std::int32_t r = v;
        // One wrap of 256: 200 becomes -56, 300 becomes 44, while 400 only reaches 144 and is
        // refused.
        if (r < -128) r += 256;
        else if (r > 127) r -= 256;
        // A value one wrap cannot bring into a signed byte is refused.
        if (r < -128 || r > 127) return false;
        t.rssiCalAdj = static_cast<std::int16_t>(r);
        SendAdjustedRecord();
        break;
    }
    case AdjustValue::PowerCal: t.powerCalAdj = low; SendAdjustedRecord(); break;
    // CnFc is not changed remotely, though true is still returned.
    case AdjustValue::CnFc: break;
    }
    return true;
}

void EngTestDialogue::RequestStatus(const std::string& command) {
    // Only the latest status request is kept waiting.
    exchange_.Drop(static_cast<int>(PanelSend::Status));
    // The owed unkey is not given up: it goes first, and the request is answered after it.
    if (exchange_.unkeyFirst()) {
        // evenInactive lets the request run after the unkey even if the window is no longer
        // active.
        exchange_.Ask({.kind = static_cast<int>(PanelSend::Status),
                       .start = [this, command](RadioExchange::Line& line) { SendStatusNow(line, command); },
                       .evenInactive = true});
        return;
    }
    // The partner's request cuts off what is open.
    exchange_.Ask({.kind = static_cast<int>(PanelSend::Status),
                   .start = [this, command](RadioExchange::Line& line) { SendStatusNow(line, command); },
                   .supersedes = true});
}

void EngTestDialogue::SendStatusNow(RadioExchange::Line& line, const std::string& command) {
    // A status exchange is not a tune exchange, so its reply is not handled as one.
    if (OpenExchange(line, CommandLine(command), TestPanelState::AwaitingDiagnostics)) tuneExchange_ = false;
}

void EngTestDialogue::SetPollInterval(int ms) {
    // The timer is stopped before its interval changes and restarted only while the window is
    // loaded.
    timerDiagnostics_->setEnabled(false);
    timerDiagnostics_->setInterval(ms);
    if (load_.loaded()) timerDiagnostics_->setEnabled(true);
}

}  // namespace k45
