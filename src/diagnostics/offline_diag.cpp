// The Offline Diagnostics dialogue's life cycle, its exchange and its buttons: the load and the
// opening's reads (current parameters, then the switch query), the timers (the response time-out,
// the level poll, the local tone), the commands sent and resent through the one exchange, and
// the presses with the single commands they start (Clear Diags / Stats, Tx Tone, Change Channel,
// End Test). The scan of Get Diags / Stats is in offline_sequence.cpp, what a reply means in
// offline_replies.cpp, what is shown in offline_display.cpp and the save file in offline_save.cpp.
#include "diagnostics/offline_diag.h"

#include <algorithm>
#include <utility>

#include "model/app_state.h"
#include "platform/dialogs.h"
#include "platform/scheduler.h"
#include "programming/dialogue_support.h"
#include "serial/class_comm.h"
#include "serial/modem_commands.h"

namespace k45 {

OfflineDiagDialogue::OfflineDiagDialogue(DialogueLinks links, const DiagSettings& diagSettings, OfflineDiagView& view)
    : files_(links.files),
      current_(links.records.currentParameters),
      services_(links.services),
      links_(links),
      port_(links.ports.classCommPrimary),
      diagSettings_(diagSettings),
      view_(view),
      exchange_(links.services.scheduler, kResponseMs, ExchangeHooks(links)),
      timerDiagnostics_(links.services.scheduler->createTimer()),
      timerTxDisplay_(links.services.scheduler->createTimer()) {
    timerDiagnostics_->setInterval(kPollMs);
    timerDiagnostics_->setHandler([this] { TimerDiagnosticsTick(); });
    timerTxDisplay_->setInterval(10000);
    timerTxDisplay_->setHandler([this] { TimerTxDisplayTick(); });
    // After a command given up or answered only after a resend, the next waits until the
    // replies still owed to it are over and the line has been quiet a response time.
    exchange_.WaitForQuietLine(kResponseMs);
    stations_.resize(1);
}

ReplyExchange::Hooks OfflineDiagDialogue::ExchangeHooks(const DialogueLinks& links) {
    ReplyExchange::Hooks hooks =
        PrimaryReplyHooks(links, [this] { return view_.IsActiveChild(); }, [this] { TimerResponseTick(); });
    // Until the opening's reads are done, every press waits (the switch query, which is one of
    // those reads, goes first of all).
    hooks.gate = [this](bool operatorAction, bool) {
        const bool opening =
            replyState_ == OfflineReplyState::AwaitingParameters || replyState_ == OfflineReplyState::SwitchQueryDue;
        return opening && operatorAction ? Gate::Wait : Gate::Go;
    };
    // The presses wait for the reader's callback, then for the switch query, which goes at once
    // or at the window's next activation.
    hooks.gateWakes = [this] {
        return replyState_ == OfflineReplyState::AwaitingParameters || replyState_ == OfflineReplyState::SwitchQueryDue;
    };
    return hooks;
}

OfflineDiagDialogue::~OfflineDiagDialogue() {
    if (load_.loaded() && port_) primary_().DeRegisterForAll(this);
}

// ---- life cycle ----

void OfflineDiagDialogue::Load() {
    if (!port_) return;  // no port object yet: nothing to listen to
    load_.Begin();
    parmsRequested_ = false;
    localToneOn_ = false;
    exchange_.Clear();
    stopRequested_ = false;
    primary_().RegisterForSRecord(this);
    replyState_ = OfflineReplyState::AwaitingParameters;
    sequenceMode_ = OfflineSequence::None;
    // The window's controls start as designed: nothing of an earlier visit is shown.
    d_ = OfflineDisplay{};
    selectEventsOn_ = false;
    d_.diagSelect = 2;
    selectEventsOn_ = true;
    // A stored time the bar cannot take leaves it at 1 s.
    d_.txTime = (settings_.txToneTime >= 1 && settings_.txToneTime <= 60) ? settings_.txToneTime : 1;
    wordCount_ = 0;
    ClearDiagnosticsDisplay();
    ClearStatsDisplay();
    timerDiagnostics_->setEnabled(true);
    Changed();
}

void OfflineDiagDialogue::Activate() {
    if (!load_.loaded() || !port_) return;
    ApplyProgrammingSettings(primary_());
    if (primary_().settings().portNumber != lastPortNumber_) {
        lastPortNumber_ = primary_().settings().portNumber;
        parmsRequested_ = false;
    }
    if (!parmsRequested_) {
        replyState_ = OfflineReplyState::AwaitingParameters;
        parmsRequested_ = true;
        links_.windows().ReadCurrentParameters(*this);
    } else if (replyState_ == OfflineReplyState::SwitchQueryDue) {
        AskSwitchQuery();
    }
    selectEventsOn_ = false;
    RebuildRemoteIdList();
    d_.progress = 0;
    selectEventsOn_ = true;
    Changed();
}

void OfflineDiagDialogue::Deactivate() {
    if (sequenceMode_ == OfflineSequence::None) return;
    // The sequence is dropped; what its open command may still bring is owed to nobody.
    sequenceMode_ = OfflineSequence::None;
    exchange_.Drop(static_cast<int>(Request::NextStep));
    if (replyState_ != OfflineReplyState::Idle) FinishCommand(false);
}

void OfflineDiagDialogue::Unload() {
    if (!load_.loaded()) return;
    load_.End();
    settings_.txToneTime = static_cast<std::int16_t>(d_.txTime);
    exchange_.Stop();
    exchange_.GiveUp();
    exchange_.DropWaiting();
    timerDiagnostics_->setEnabled(false);
    timerTxDisplay_->setEnabled(false);
    if (port_) primary_().DeRegisterForAll(this);
    // The stations and the reply words go with the window; its remote list goes with its box,
    // so the next visit builds both anew.
    stations_.assign(1, StationEntry{});
    extraIds_.clear();
    rxWords_.fill(0);
    wordCount_ = 0;
    d_.remoteIds.clear();
    d_.remoteSelected = -1;
    d_.remoteText.clear();
}

void OfflineDiagDialogue::UpdateParms(bool parmsWereFound) {
    if (!load_.loaded()) return;
    if (parmsWereFound && replyState_ == OfflineReplyState::AwaitingParameters) {
        const ModemParameters& p = current_;
        d_.localId = std::to_string(p.serialNumber);
        if (p.channelOverride != 0) {
            d_.channelIndex = std::clamp<int>(p.channelOverride - 1, 0, 7);
            d_.channelWarning = "Note: Channel 8 is redirected to Channel " + std::to_string(p.channelOverride);
        } else {
            d_.channelIndex = 7;
            d_.channelWarning = "Note: Channel 8 is Not redirected to any Channel.";
        }
        replyState_ = OfflineReplyState::SwitchQueryDue;
        Changed();
        if (view_.IsActiveChild()) Activate();
    } else {
        EndCommand();
    }
}

// ---- timers ----

void OfflineDiagDialogue::RestartResponse() { exchange_.Await(); }

void OfflineDiagDialogue::StopResponse() { exchange_.Stop(); }

void OfflineDiagDialogue::TimerDiagnosticsTick() {
    if (!view_.IsActiveChild() || replyState_ != OfflineReplyState::Idle || localToneOn_ || exchange_.anyWaiting())
        return;
    exchange_.Ask({.kind = static_cast<int>(Request::Poll), .start = [this](ExchangeLine&) {
                       // Something else may have started while the poll waited for a quiet line.
                       if (replyState_ != OfflineReplyState::Idle || localToneOn_) return;
                       Issue(true, 0, "RSSI");
                       replyState_ = OfflineReplyState::AwaitingRssi;
                   }});
}

void OfflineDiagDialogue::TimerTxDisplayTick() {
    // The tone is over; the exchange that is open now ends by its own reply or time-out.
    timerTxDisplay_->setEnabled(false);
    localToneOn_ = false;
}

void OfflineDiagDialogue::TimerResponseTick() {
    if (!view_.IsActiveChild()) return;
    StopResponse();
    bool resend = false;
    switch (replyState_) {
    case OfflineReplyState::AwaitingDiagnostics:
        resend = !stopRequested_ && (sequenceMode_ == OfflineSequence::Diagnostics ||
                                     sequenceMode_ == OfflineSequence::ListDiagnostics);
        break;
    case OfflineReplyState::AwaitingClearDiagsAck:
    case OfflineReplyState::AwaitingClearStatsAck: resend = !stopRequested_; break;
    case OfflineReplyState::AwaitingStatistics:
        resend = !stopRequested_ && sequenceMode_ == OfflineSequence::Statistics;
        break;
    case OfflineReplyState::AwaitingSwitch: resend = true; break;
    case OfflineReplyState::AwaitingToneAck:
    case OfflineReplyState::AwaitingEndTestAck:
        resend = true;
        break;
    case OfflineReplyState::AwaitingChannelAck:
        resend = !localToneOn_;
        break;
    case OfflineReplyState::AwaitingRssi:
    case OfflineReplyState::AwaitingDiagnosticsEnd:
    case OfflineReplyState::AwaitingReplyAck: break;
    default: return;
    }
    if (resend && ResendCommand()) return;
    if (replyState_ == OfflineReplyState::AwaitingEndTestAck) EndTestUnanswered();
    else FinishCommand(false);
}

void OfflineDiagDialogue::EndTestUnanswered() {
    StopResponse();
    exchange_.GiveUp();
    const LoadToken::Value token = load_.Take();
    services_.dialogs->messageBox("Unit Not Responding to End Test!");
    if (!load_.Still(token)) return;
    replyState_ = OfflineReplyState::Idle;
    view_.CloseWindow();
}

void OfflineDiagDialogue::PortLost() {
    if (!load_.loaded()) return;
    switch (replyState_) {
    case OfflineReplyState::Idle:
        // A sequence whose next step waits ends as a Stop would.
        if (sequenceMode_ != OfflineSequence::None) EndSequence();
        return;
    case OfflineReplyState::AwaitingParameters:
    case OfflineReplyState::SwitchQueryDue: return;
    case OfflineReplyState::AwaitingEndTestAck: EndTestUnanswered(); return;
    default: break;
    }
    // Nothing more comes of the open command, nor of a sequence's next: it ends as a Stop would.
    if (sequenceMode_ != OfflineSequence::None) stopRequested_ = true;
    FinishCommand(false);
}

// ---- the exchange ----

void OfflineDiagDialogue::Issue(bool local, std::uint32_t id, const std::string& command) {
    IssueLine(local ? CommandLine(command) : RemoteCommandLine(id, command), command);
}

void OfflineDiagDialogue::IssueByte(bool local, std::uint32_t id, const std::string& command, std::int16_t value) {
    IssueLine(local ? CommandAndByteLine(command, value) : RemoteCommandAndByteLine(id, command, value), command);
}

void OfflineDiagDialogue::IssueLine(const std::string& line, const std::string& command) {
    // The sequence's next command goes at once. The resends of the tone, the channel and the end
    // test show in the status bar; the readings' go unseen.
    const bool tallied = command == "TONE" || command == "CHANNEL" || command == "T0";
    exchange_.Ask({.start = [&line](ExchangeLine& l) { (void)l.Send(line); }, .supersedes = true, .tallied = tallied});
}

bool OfflineDiagDialogue::ResendCommand() {
    if (!exchange_.Resend()) return false;
    // A fresh reply: nothing of the one before counts.
    wordCount_ = 0;
    statsBytes_ = 0;
    statsGap_ = false;
    if (replyState_ == OfflineReplyState::AwaitingDiagnostics && sequenceMode_ == OfflineSequence::Diagnostics) {
        progressWords_ = 0;
        SetProgressWords();
    }
    if (replyState_ == OfflineReplyState::AwaitingToneAck && toneMs_ > 0) {
        // The unit starts its tone again: so does the time the poll waits for it.
        localToneOn_ = true;
        RestartTimer(*timerTxDisplay_);
    }
    return true;
}

void OfflineDiagDialogue::ResendIncomplete() {
    if (stopRequested_ || !ResendCommand()) FinishCommand(false);
}

void OfflineDiagDialogue::FinishCommand(bool answered) {
    StopResponse();
    if (!answered) exchange_.GiveUp();
    EndCommand();
    if (answered && sequenceMode_ == OfflineSequence::None) d_.progress = 0;
}

void OfflineDiagDialogue::AskPress(Request press, std::function<void()> start) {
    exchange_.Ask({.kind = static_cast<int>(press),
                   .start = [start = std::move(start)](ExchangeLine&) { start(); },
                   .operatorAction = true,
                   .evenInactive = true});
}

void OfflineDiagDialogue::AskSwitchQuery() {
    exchange_.Ask({.kind = static_cast<int>(Request::SwitchQuery), .start = [this](ExchangeLine&) {
                       if (replyState_ != OfflineReplyState::SwitchQueryDue) return;
                       Issue(true, 0, "CSWITCH");
                       AwaitReply(OfflineReplyState::AwaitingSwitch);
                   }});
}

// ---- buttons ----

void OfflineDiagDialogue::GetDiagsStats() {
    AskPress(Request::GetDiags, [this] { StartDiagnostics(); });
}

void OfflineDiagDialogue::Stop() {
    stopRequested_ = sequenceMode_ != OfflineSequence::None;
    // With no command open the sequence only waits for its next step: it ends now.
    if (stopRequested_ && replyState_ == OfflineReplyState::Idle) {
        EndSequence();
        Changed();
    }
}

bool OfflineDiagDialogue::BeginUnitCommand() {
    std::optional<std::uint32_t> remote;
    if (!d_.optionLocal && !(remote = RemoteTargetId())) return false;
    targetLocal_ = d_.optionLocal;
    targetId_ = remote.value_or(0);
    return true;
}

void OfflineDiagDialogue::AwaitReply(OfflineReplyState awaited) {
    sequenceMode_ = OfflineSequence::None;
    replyState_ = awaited;
}

void OfflineDiagDialogue::ClearDiags() {
    AskPress(Request::ClearDiags, [this] { StartClearDiags(); });
}

void OfflineDiagDialogue::ClearStats() {
    AskPress(Request::ClearStats, [this] { StartClearStats(); });
}

void OfflineDiagDialogue::TxTone() {
    AskPress(Request::TxTone, [this] { StartTxTone(); });
}

void OfflineDiagDialogue::ChangeChannel() {
    // With nothing open or waiting the question comes at once, outside the exchange's turn, so
    // the level poll may go while it is open; else it comes when the press's turn comes.
    if (replyState_ == OfflineReplyState::Idle && !exchange_.busy() && !exchange_.anyWaiting())
        StartChangeChannel(0);
    else
        AskPress(Request::ChangeChannel, [this] { StartChangeChannel(0); });
}

void OfflineDiagDialogue::EndTest() {
    if (replyState_ == OfflineReplyState::AwaitingParameters || replyState_ == OfflineReplyState::SwitchQueryDue) {
        view_.CloseWindow();
        return;
    }
    AskPress(Request::EndTest, [this] { StartEndTest(); });
}

void OfflineDiagDialogue::StartClearDiags() {
    if (!BeginUnitCommand()) return;
    ClearDiagnosticsDisplay();
    Issue(targetLocal_, targetId_, "AR");
    AwaitReply(OfflineReplyState::AwaitingClearDiagsAck);
    Changed();
}

void OfflineDiagDialogue::StartClearStats() {
    if (!BeginUnitCommand()) return;
    ClearStatsDisplay();
    Issue(targetLocal_, targetId_, "NR");
    AwaitReply(OfflineReplyState::AwaitingClearStatsAck);
    Changed();
}

void OfflineDiagDialogue::StartTxTone() {
    if (!BeginUnitCommand()) return;
    const auto tone = static_cast<std::int16_t>(std::clamp(d_.txTime, 1, 60));
    localToneOn_ = targetLocal_;
    IssueByte(targetLocal_, targetId_, "TONE", tone);
    timerTxDisplay_->setEnabled(false);
    toneMs_ = targetLocal_ ? tone * kToneMsPerSecond : 0;
    if (targetLocal_) {
        timerTxDisplay_->setInterval(toneMs_);
        timerTxDisplay_->setEnabled(true);
    }
    AwaitReply(OfflineReplyState::AwaitingToneAck);
}

void OfflineDiagDialogue::StartChangeChannel(std::int16_t confirmed) {
    // Refused for want of a remote ID: a channel confirmed earlier goes with it.
    if (!BeginUnitCommand()) return;
    std::int16_t channel = confirmed;
    if (channel == 0) {
        if (d_.channelIndex < 0 || d_.channelIndex > 7) d_.channelIndex = 7;
        channel = static_cast<std::int16_t>(d_.channelIndex + 1);
        const LoadToken::Value token = load_.Take();
        MsgAnswer a = MsgAnswer::Cancel;
        exchange_.BoxUp([&] {
            a = services_.dialogs->messageBox(
                "Do you want to Re-Direct Channel 8 to Channel " + std::to_string(channel), std::string(),
                MsgButtons::OKCancel);
        });
        if (a != MsgAnswer::OK || !load_.Still(token)) return;
        // Events ran while the question was open: the channel confirmed goes as a request of
        // its own, after an exchange started meanwhile, without a second question.
        AskPress(Request::ChangeChannel, [this, channel] { StartChangeChannel(channel); });
        return;
    }
    IssueByte(targetLocal_, targetId_, "CHANNEL", channel);
    AwaitReply(OfflineReplyState::AwaitingChannelAck);
}

void OfflineDiagDialogue::StartEndTest() {
    Issue(true, 0, "T0");
    replyState_ = OfflineReplyState::AwaitingEndTestAck;
}
}  // namespace k45
