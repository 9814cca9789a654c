#pragma once
// The dialogue the production, engineer and user test panels share: the current-parameter read
// on activation or after a port change, the "T1" tune records, the "AS" diagnostics poll and
// its reply, the transmit modes, the end test with "T0" and the response time-out (no resends).
// A plain class driven by the window's events, the port's records and its four timers; each
// panel derives from it and supplies its tune-record send. The replies, the radio's keying, the
// owed unkey, the sends that wait and the words for a lost port are the RadioExchange's; the
// panel says what to send and keeps its states and what each answer means to it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/app_state.h"
#include "model/records.h"
#include "params/diag_parsers.h"
#include "production/panel_support.h"
#include "programming/radio_exchange.h"
#include "serial/comm_form.h"
#include "wiring/dialogue_links.h"
#include "wiring/window_interfaces.h"

namespace k45 {

class classComm;
class Timer;

// What the panel dialogue shows in its window. Selections made here never run the window's
// own handlers.
class TestPanelView {
public:
    virtual ~TestPanelView() = default;
    virtual void SetXcvrStatus(const std::string& text) = 0;
    // textTxFreq / textRxFreq.
    virtual void SetFrequencyTexts(const std::string& tx, const std::string& rx) = 0;
    virtual void SetCnFcCaption(const std::string& caption) = 0;
    // The adjust value labels in AdjustValue order (CN/FC last).
    virtual void ShowTuneValues(const std::array<std::string, 8>& values) = 0;
    virtual void ShowDiagnostics(const DiagnosticsTexts& texts) = 0;
    // Selects the radio type and range entries (the first with that ItemData, else the last)
    // and returns the ItemData now selected in each list (nothing when a list selects none).
    virtual std::pair<std::optional<std::int32_t>, std::optional<std::int32_t>> SelectRadio(std::int32_t type,
                                                                                            std::int32_t range) = 0;
    virtual void SetSynthesizer(bool sa7026) = 0;
    virtual void DisableGainAndDeviation() = 0;
    virtual void SetCnFcEnabled(bool on) = 0;
    virtual void SelectAdjust(AdjustValue select) = 0;
    virtual void SetDirectText(const std::string& text) = 0;
    virtual void SetTxTimeLabel(const std::string& text, bool scrollEnabled) = 0;
};

// What a panel or calibration dialogue works with: the parts of the state it reads and writes
// (the locale, current and test parameters, radio tables, DAC values, the scheduler, dialogs and
// the primary port's slot, read at each use) and the windows around it (its own, the parameter
// reader and the read/write window).
struct PanelLinks : DialogueLinks {
    PanelHost& host;
};

// What a panel asks of its exchange. Asked while another exchange is open or behind the owed
// unkey, a send waits in the exchange; asked again, it replaces the one that waits; the sends that
// wait go in this order, one exchange at a time.
enum class PanelSend : int {
    SwitchReading,     // the user test's "CSWITCH"
    PotGain,           // the engineer panel's adjust sends, outside the panel's exchanges
    PotDeviation,
    AdjustedRecord,
    SetupRecord,       // the pair or frequency tune record
    ChannelRecord,     // the tune record of a modem channel
    ClearDiagnostics,  // "AR"
    Redirect,          // the user test's "CHANNEL"
    Status,            // the partner's status request
    EndTest,           // "T0" of Close
};

class TestPanelDialogue : public CommForm, public ParmsClient {
public:
    static constexpr int kResponseMs = 500;
    static constexpr int kDiagnosticsMs = 1500;
    static constexpr int kDelayCommunicationsMs = 500;
    static constexpr int kTxDisplayMs = 10000;

    TestPanelDialogue(PanelLinks links, TestPanelView& view);
    ~TestPanelDialogue() override;
    TestPanelDialogue(const TestPanelDialogue&) = delete;
    TestPanelDialogue& operator=(const TestPanelDialogue&) = delete;

    // ---- window events
    virtual void Load();
    void Activate();
    // Close button: the end test.
    void CloseButton() { EndTest(); }
    // The window goes away (close box, shutdown, after the end test): a radio still in a
    // test is sent "T0" first, without waiting for its answer; with the port lost and the
    // radio possibly transmitting, the operator hears that the unkey could not be sent.
    virtual void Unload();
    // Swap Comm Ports, before the ports change hands: a radio in a test is sent "T0" on the old
    // primary port (or the operator hears that it could not be), and nothing meant for it (a
    // delayed transmit-mode command, a keyed next record, a pending end test) reaches the radio
    // the port leads to next.
    void PortsSwapping();
    void ClearDiagnosticsButton();
    // comboDiagnosticSelect: 0 Current, 1 Low, 2 High.
    void DiagnosticSelectChanged(int index);
    void DiagEnabledChanged(bool on) { diagEnabled_ = on; }
    void TransmitModeChanged(TransmitMode mode);
    void TxTimeChanged(int seconds);
    void AdjustSelectChanged(AdjustValue select) { adjustSelect_ = select; }
    // The synthesizer options (the production and engineer panels): SA7025 has no CN/FC
    // adjust, so its selection moves to Rx gain.
    void Sa7025Clicked();
    void Sa7026Clicked();
    // Key-down; true when the key was consumed.
    virtual bool KeyDown(KeyStroke key);

    // ---- callbacks
    void UpdateParms(bool parmsWereFound) override;
    void RxSRecordData(std::int16_t rxSRecordIndex, const ReplyPart& part) override;
    void RxReplyJudged(std::int16_t rxSRecordIndex, const ReplyPart& part) override {
        RxSRecordData(rxSRecordIndex, part);
    }
    // The loss is told at once (a "T0" of the end test that was awaited as such).
    void PortLost() override;

    // ---- state for the window and tests
    bool loaded() const { return load_.loaded(); }
    TestPanelState dialogState() const { return dialogState_; }
    bool transmitSelected() const { return transmitSelected_; }
    bool parametersTaken() const { return parametersTaken_; }
    // Close waits behind the open exchange.
    bool endTestPending() const { return SendWaits(PanelSend::EndTest); }
    const TuneRecord& tuneRecord() const { return tuneRecord_; }
    const DiagnosticsRecord& diagnostics() const { return diagnostics_; }
    TransmitMode transmitMode() const { return transmitMode_; }
    int txTime() const { return txTime_; }
    AdjustValue adjustSelect() const { return adjustSelect_; }
    bool sa7026Selected() const { return sa7026_; }
    // Resends of the exchange open now.
    std::int16_t resendCount() const { return exchange_.resends(); }
    const Timer& timerDiagnostics() const { return *timerDiagnostics_; }
    // The end of a timed transmit mode as shown: the modem ends the mode itself, so the panel
    // only shows the radio receiving again (the "BALANCE" and "PSUDO" lines are the exchange's
    // delayed keying).
    const Timer& timerTxDisplay() const { return *timerTxDisplay_; }

protected:
    // The panel's tune-record send (the pair/channel or frequency send).
    virtual void SendTuneSetup() = 0;
    // Takes the parameters into the panel; the state is AwaitingParameters and the read found
    // them. Ends in ParametersReady (the base then activates when active).
    virtual void TakeParameters() = 0;
    // Whether the diagnostics poll may run (the check box, or the user test's flag).
    virtual bool PollEnabled() const { return diagEnabled_; }
    // Activation once the parameters were requested on this port.
    virtual void ActivateReady();
    // Records of the reply to the panel's command in the panel's own states.
    virtual void TakeOwnReply(const RadioReply& reply) { (void)reply; }
    // Time-outs of the panel's own states.
    virtual void OwnTimeout() {}
    // States of the panel's own (their records and time-outs go to TakeOwnRecord and
    // OwnTimeout only).
    virtual bool OwnsState(TestPanelState state) const {
        (void)state;
        return false;
    }
    // Whether a diagnostics display applies (the production panel also fills its level bar).
    virtual bool ShowsDiagnostics() const { return parametersRequested_; }

    void ReadCurrentParameters();
    void EndTest();
    void StartTxMode();
    void DisplayDiagnostics();
    bool Active() const { return links_.host.IsActiveChild(); }
    // A command as the panel's exchange, awaited in `state` a response time from now. False
    // (nothing sent, the operator told once) with the port closed.
    bool OpenExchange(RadioExchange::Line& line, const std::string& text, TestPanelState state,
                      RadioExchange::Keying keying = RadioExchange::Keying::None);
    // The tune record's "T1" line, and how it bears on the transmitter.
    std::string TuneLine() const;
    RadioExchange::Keying TuneKeying() const;
    // Sends the tune record as an exchange: the response time-out counts from the send and the
    // dialogue waits in `state` for the acknowledgement.
    void SendTuneAwaiting(RadioExchange::Line& line, TestPanelState state);
    // The tune record at once, outside the panel's exchanges (the engineer panel's adjust sends):
    // its acknowledgement ends nothing the panel waits for.
    void PostTune(RadioExchange::Line& line);
    // The current front-end, modulation and power values interpolated at the record's
    // frequencies for the type and range.
    void InterpolateCurrentValues(std::int32_t type, std::int32_t range);
    // Transmit or receive in the record: the synthesizer's frequency and the Tx deviation (0 for
    // a transmission without modulation).
    void SetDirection();
    // The synthesizer of the parameters just taken, shown with its CN/FC option.
    void TakeSynthesizer();
    // The record's type and range selected in the lists and its adjust values shown.
    void DisplayTuneValues();
    // The end test: the state awaiting the "T0" acknowledgement.
    virtual TestPanelState EndTestAckState() const { return TestPanelState::AwaitingEndTestAck; }
    // The "T0" acknowledgement came (`offAfterWarning`: it confirms the radio off after the
    // operator heard it may still transmit): the window closes. It did not: the operator is
    // told, then the window closes.
    void EndTestAnswered(bool offAfterWarning);
    void EndTestUnanswered();
    // The port was lost while "T0" awaited its acknowledgement: the test is not taken as ended
    // and the window stays; a radio that may transmit is owed its unkey.
    void EndTestPortLost();
    // The tune-record exchange's time-out: given up with the owed unkey when the radio may
    // transmit, else silently.
    void TuneTimedOut();
    // A send that opens one of the panel's exchanges, asked of the exchange: it goes now, or waits
    // behind the open exchange or the owed unkey. While the parameters are read it is dropped:
    // their arrival sets the radio up anyway. From a window that is not active nothing goes and
    // nothing waits, unless it goes even so (`evenInactive`) or is a tune record that unkeys a
    // radio that may transmit.
    void AskSend(PanelSend kind, std::function<void(RadioExchange::Line&)> send, bool evenInactive = false,
                 bool tallied = false);
    // A line outside the panel's exchanges (the engineer panel's adjust sends, the diagnostics
    // clear): it goes at once, in any state and whether or not the window is active, and waits
    // only behind the owed unkey.
    void AskPost(PanelSend kind, std::function<void(RadioExchange::Line&)> post);
    bool SendWaits(PanelSend kind) const { return exchange_.waiting(static_cast<int>(kind)); }
    // A send waits behind the owed unkey: the radio is shown receiving, and what waits goes
    // after the unkey unkeyed, with no transmit-mode command.
    void WaitBehindUnkey();
    // The exchange open is over and what waited goes, in the order of its kinds.
    void CompleteExchange();
    // The line to the modem is up.
    bool LineUp() const { return exchange_.lineUp(); }
    // A message about the radio or the port.
    void Tell(const std::string& text);
    // The transmit/receive keys.
    void SetTransmit(bool on);
    std::string FormatHz(std::int32_t hz) const;

    PanelLinks links_;
    TestPanelView& view_;
    LoadToken load_;
    RadioExchange exchange_;  // replies, the response time-out, resends and the radio's keying
    std::unique_ptr<Timer> timerDiagnostics_;
    std::unique_ptr<Timer> timerTxDisplay_;

    TestPanelState dialogState_ = TestPanelState::AwaitingParameters;
    bool parametersRequested_ = false;
    bool parametersTaken_ = false;  // this load's read succeeded
    bool transmitSelected_ = false;
    bool endTestSent_ = false;    // "T0" went out; its answer closes the window
    bool tuneExchange_ = false;   // the open exchange is a tune record's
    std::int16_t lastPortNumber_ = 0;
    TuneRecord tuneRecord_{};
    DiagnosticsRecord diagnostics_{};

    // Control values the dialogue reads.
    TransmitMode transmitMode_ = TransmitMode::Tone;
    int txTime_ = 1;
    int txTimeMaximum_ = 60;
    AdjustValue adjustSelect_ = AdjustValue::Power;
    bool sa7026_ = false;
    // The radio type and range the lists show (nothing selected: the record's own).
    std::optional<std::int32_t> selectedType_, selectedRange_;
    bool diagEnabled_ = true;
    DiagGroup diagGroup_ = DiagGroup::Current;

private:
    // The parameter read is under way or its result waits for the window's activation.
    bool ReadingParameters() const {
        return dialogState_ == TestPanelState::AwaitingParameters || dialogState_ == TestPanelState::ParametersReady;
    }
    // The operator's request, asked of the exchange; one that follows the owed unkey shows the
    // radio receiving (WaitBehindUnkey).
    void AskForOperator(RadioExchange::Request request);
    // An exchange given up while the radio may transmit: receive shown, the unkey owed and sent.
    void GiveUpTransmitting();
    // The end test's "T0", with nothing open and the radio letting it go.
    void SendEndTest(RadioExchange::Line& line);
    // A Close that waited goes on; false when none waits.
    bool EndWaitingTest();
    // Nothing the panel asked waits any more, and no exchange of the panel's is open.
    void ForgetSends();
    // The owed unkey was acknowledged: receive shown, what waited behind it goes on.
    void UnkeyAcknowledged();
    void TimerResponseTick();
    void TimerDiagnosticsTick();
    void TimerTxDisplayTick();
};

}  // namespace k45
