#include "diagnostics/offline_diag.h"

#include <algorithm>
#include <fstream>
#include <utility>

#include "diagnostics/diag_save.h"
#include "diagnostics/online_stream.h"
#include "base/converters.h"
#include "base/utilities.h"
#include "model/app_state.h"
#include "platform/dialogs.h"
#include "platform/scheduler.h"
#include "programming/dialogue_support.h"
#include "serial/class_comm.h"
#include "serial/modem_commands.h"

namespace k45 {

namespace {

constexpr const char* kRemoteIdMessage = "The Remote ID must be a whole number from 0 to 4294967295.";

const LocaleInfo& DotLocale() {
    static const LocaleInfo dot{".", "-"};
    return dot;
}

}  // namespace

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
    return hooks;
}

OfflineDiagDialogue::~OfflineDiagDialogue() {
    if (load_.loaded() && port_) primary_().DeRegisterForAll(this);
}

void OfflineDiagDialogue::Changed() { view_.DisplayChanged(); }

// ---- life cycle ----

void OfflineDiagDialogue::Load() {
    if (!port_) return;  // no port object yet: nothing to listen to
    load_.Begin();
    parmsRequested_ = false;
    localToneOn_ = false;
    exchange_.DropWaiting();
    exchange_.Free();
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

// ---- targets and sends ----

std::optional<std::uint32_t> OfflineDiagDialogue::LocalId() const {
    std::uint32_t id = 0;
    if (ParseUnitIdItem(d_.localId, id)) return id;
    return std::nullopt;
}

std::optional<std::uint32_t> OfflineDiagDialogue::RemoteTargetId(bool quiet) {
    std::uint32_t id = 0;
    if (ParseUnitIdItem(d_.remoteText, id)) return id;
    // Never sent to unit 0 or to the previous remote: the operator must give a real ID.
    if (!quiet) services_.dialogs->messageBox(kRemoteIdMessage, std::string(), MsgButtons::OK, MsgIcon::Exclamation);
    return std::nullopt;
}

int OfflineDiagDialogue::StationOfRemote(std::uint32_t id) {
    if (d_.remoteSelected >= 0 && d_.remoteSelected < remoteCount()) return d_.remoteSelected + 1;
    for (int i = 0; i < remoteCount(); ++i) {
        std::uint32_t listed = 0;
        if (ParseUnitIdItem(d_.remoteIds[static_cast<std::size_t>(i)], listed) && listed == id) return i + 1;
    }
    // A typed ID that is not listed keeps a station of its own after the listed ones.
    for (std::size_t i = 0; i < extraIds_.size(); ++i)
        if (extraIds_[i] == id) return remoteCount() + 1 + static_cast<int>(i);
    extraIds_.push_back(id);
    stations_.emplace_back();
    return static_cast<int>(stations_.size()) - 1;
}

void OfflineDiagDialogue::AskPress(Request press, std::function<void()> start) {
    exchange_.Ask({.kind = static_cast<int>(press),
                   .start = [start = std::move(start)](ExchangeLine&) { start(); },
                   .operatorAction = true,
                   .evenInactive = true});
}

void OfflineDiagDialogue::SetProgressWords() {
    const double denom = static_cast<double>(std::max(stationsExpected_, 1)) * kStationProgressWords;
    d_.progress = static_cast<int>(std::min(100.0, RoundHalfEven(progressWords_ / denom * 100.0)));
}

// ---- sequences ----

void OfflineDiagDialogue::StartDiagnostics() {
    std::optional<std::uint32_t> remote;
    if (!d_.optionLocal) {
        if (!d_.optionRemoteList) {
            remote = RemoteTargetId();
            if (!remote) return;
        }
    }
    ClearDiagnosticsDisplay();
    ClearStatsDisplay();
    d_.progress = 0;
    savedRemoteIndex_ = d_.remoteSelected;
    savedRemoteText_ = d_.remoteText;
    progressWords_ = 0;
    if (d_.optionLocal || d_.optionRemoteList) {
        stationIndex_ = 0;
        stations_[0].stationId = LocalId().value_or(0);
        Issue(true, 0, "AS");
        scanList_ = !d_.optionLocal;
        stationsExpected_ = scanList_ ? remoteCount() + 1 : 1;
    } else {
        stationIndex_ = StationOfRemote(*remote);
        stations_[static_cast<std::size_t>(stationIndex_)].stationId = *remote;
        Issue(false, *remote, "AS");
        scanList_ = false;
        stationsExpected_ = 1;
    }
    wordCount_ = 0;
    replyState_ = OfflineReplyState::AwaitingDiagnostics;
    sequenceMode_ = OfflineSequence::Diagnostics;
    stations_[static_cast<std::size_t>(stationIndex_)].diagValid = false;
    Changed();
}

void OfflineDiagDialogue::RequestNetworkStats() {
    StationEntry& st = stations_[static_cast<std::size_t>(stationIndex_)];
    if (!st.diagValid) {
        if (scanList_) NextListStation();
        else sequenceMode_ = OfflineSequence::None;
        return;
    }
    st.statsValid = false;
    Issue(stationIndex_ == 0, st.stationId, "NS");
    sequenceMode_ = OfflineSequence::Statistics;
    wordCount_ = 0;
    statsBytes_ = 0;
    statsGap_ = false;
    replyState_ = OfflineReplyState::AwaitingStatistics;
}

void OfflineDiagDialogue::NextListStation() {
    StationEntry& done = stations_[static_cast<std::size_t>(stationIndex_)];
    if (done.statsValid) {
        const std::int64_t local = LocalId().value_or(0);
        done.masterRssi = -1;
        for (int i = 0; i < done.statsCount; ++i)
            if (done.stats[static_cast<std::size_t>(i)].remoteId == local) {
                done.masterRssi = done.stats[static_cast<std::size_t>(i)].rssi;
                break;
            }
    }
    progressWords_ = static_cast<double>(stationIndex_ + 1) * kStationProgressWords;
    SetProgressWords();
    if (stationIndex_ >= remoteCount()) {
        sequenceMode_ = OfflineSequence::None;
        d_.progress = 0;
        RestoreStartSelection();
        return;
    }
    selectEventsOn_ = false;
    d_.remoteSelected = stationIndex_;
    d_.remoteText = d_.remoteIds[static_cast<std::size_t>(stationIndex_)];
    selectEventsOn_ = true;
    ++stationIndex_;
    ClearDiagnosticsDisplay();
    ClearStatsDisplay();
    StationEntry& st = stations_[static_cast<std::size_t>(stationIndex_)];
    std::uint32_t id = 0;
    // The listed remote IDs are ones the parser took.
    (void)ParseUnitIdItem(d_.remoteIds[static_cast<std::size_t>(stationIndex_ - 1)], id);
    st.stationId = id;
    st.diagValid = false;
    Issue(false, id, "AS");
    sequenceMode_ = OfflineSequence::ListDiagnostics;
    wordCount_ = 0;
    replyState_ = OfflineReplyState::AwaitingDiagnostics;
    Changed();
}

void OfflineDiagDialogue::EndCommand() {
    replyState_ = OfflineReplyState::Idle;
    if (stopRequested_) EndSequence();
    // The sequence's next step goes before the presses that wait; all go in turn once the line
    // lets them.
    else if (sequenceMode_ != OfflineSequence::None)
        exchange_.Ask(
            {.kind = static_cast<int>(Request::NextStep), .start = [this](ExchangeLine&) { SequenceStep(); }, .evenInactive = true});
    exchange_.Done();
    Changed();
}

void OfflineDiagDialogue::SequenceStep() {
    if (sequenceMode_ == OfflineSequence::Diagnostics || sequenceMode_ == OfflineSequence::ListDiagnostics) {
        RequestNetworkStats();
    } else if (sequenceMode_ == OfflineSequence::Statistics) {
        if (scanList_) NextListStation();
        else sequenceMode_ = OfflineSequence::None;
    }
    Changed();
}

void OfflineDiagDialogue::EndSequence() {
    exchange_.Drop(static_cast<int>(Request::NextStep));
    stopRequested_ = false;
    sequenceMode_ = OfflineSequence::None;
    d_.progress = 0;
    RestoreStartSelection();
}

void OfflineDiagDialogue::RestoreStartSelection() {
    if (savedRemoteIndex_ >= 0 && savedRemoteIndex_ < remoteCount()) {
        d_.remoteSelected = savedRemoteIndex_;
        d_.remoteText = d_.remoteIds[static_cast<std::size_t>(savedRemoteIndex_)];
    } else {
        d_.remoteSelected = -1;
        d_.remoteText = savedRemoteText_;
    }
    // As the operator's selection would: the displays show that unit's results, not the last
    // unit scanned.
    ShowSelectedStation();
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
        const MsgAnswer a = services_.dialogs->messageBox(
            "Do you want to Re-Direct Channel 8 to Channel " + std::to_string(channel), std::string(), MsgButtons::OKCancel);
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

// ---- replies ----

void OfflineDiagDialogue::RxSRecordData(std::int16_t rxSRecordIndex, const ReplyPart& part) {
    if (!load_.loaded() || !port_) return;
    const std::optional<ExchangeReply> got = exchange_.Take(rxSRecordIndex, part);
    if (!got || !got->record || !got->part) return;
    switch (got->kind) {
    case ExchangeReply::Kind::Data: TakeData(*got); break;
    case ExchangeReply::Kind::End: TakeEnd(*got->part); break;
    case ExchangeReply::Kind::Acknowledged: TakeClose(*got->record, *got->part); break;
    case ExchangeReply::Kind::Text:
    case ExchangeReply::Kind::Refused: break;
    }
}

void OfflineDiagDialogue::TakeData(const ExchangeReply& got) {
    const SRecordMessage& rec = *got.record;
    const int count = std::clamp<int>(rec.dataCount, 0, kSRecordDataSlots);
    if (replyState_ != OfflineReplyState::AwaitingDiagnostics && replyState_ != OfflineReplyState::AwaitingStatistics)
        return;
    progressWords_ += count;
    SetProgressWords();
    RestartResponse();
    if (replyState_ == OfflineReplyState::AwaitingStatistics) {
        AppendStats(rec, *got.part);
    } else if (const auto block = got.CompletedBlock()) {
        // The block, all of it from this one reply.
        replyState_ = OfflineReplyState::AwaitingDiagnosticsEnd;
        ParseDiagnosticBlock(diagRecord_, *block);
        StationEntry& st = stations_[static_cast<std::size_t>(stationIndex_)];
        st.diagnostics = diagRecord_;
        st.diagValid = true;
        ShowDiagnostics(diagRecord_);
    }
    Changed();
}

void OfflineDiagDialogue::TakeEnd(const ReplyPart& part) {
    switch (replyState_) {
    case OfflineReplyState::AwaitingDiagnostics: ResendIncomplete(); break;
    case OfflineReplyState::AwaitingDiagnosticsEnd:
        RestartResponse();
        replyState_ = OfflineReplyState::AwaitingReplyAck;
        break;
    case OfflineReplyState::AwaitingStatistics:
        if (!StoreWholeStats(part)) break;
        RestartResponse();
        replyState_ = OfflineReplyState::AwaitingReplyAck;
        break;
    default: break;
    }
    Changed();
}

void OfflineDiagDialogue::TakeClose(const SRecordMessage& rec, const ReplyPart& part) {
    // A value travels in the closing record itself, never in one that closes a data reply.
    const bool value = rec.dataCount > 0 && part.byteCount == 0;
    switch (replyState_) {
    case OfflineReplyState::AwaitingDiagnostics:
        // Closed without the whole block: a record of it was lost.
        ResendIncomplete();
        break;
    case OfflineReplyState::AwaitingStatistics:
        // Closed without its end record, which was lost on the way: the entries may be whole.
        if (!StoreWholeStats(part)) break;
        [[fallthrough]];
    case OfflineReplyState::AwaitingDiagnosticsEnd:
    case OfflineReplyState::AwaitingReplyAck:
    case OfflineReplyState::AwaitingClearDiagsAck:
    case OfflineReplyState::AwaitingClearStatsAck:
    case OfflineReplyState::AwaitingToneAck:
    case OfflineReplyState::AwaitingChannelAck: FinishCommand(true); break;
    case OfflineReplyState::AwaitingSwitch:
        // No value, no setting: the time-out asks again.
        if (!value) break;
        d_.switchSetting = "DIP Switches (or CS0, CS1 and CS2) are set to Channel " + std::to_string(rec.data[0] + 1);
        FinishCommand(true);
        break;
    case OfflineReplyState::AwaitingRssi:
        if (value) {
            d_.currentLevel = FormatNegativeDbm(rec.data[0]);
            d_.levelPercent = RssiToPercent(rec.data[0]);
        }
        FinishCommand(true);
        break;
    case OfflineReplyState::AwaitingEndTestAck:
        StopResponse();
        replyState_ = OfflineReplyState::Idle;
        view_.CloseWindow();
        return;
    default: return;
    }
    Changed();
}

void OfflineDiagDialogue::AppendStats(const SRecordMessage& rec, const ReplyPart& part) {
    const int count = std::clamp<int>(rec.dataCount, 0, kSRecordDataSlots);
    // The first record of a reply starts it afresh (a reply cut off before it is no part of it).
    if (part.byteCount == count) {
        wordCount_ = 0;
        statsBytes_ = 0;
        statsGap_ = false;
    }
    // The records of a statistics reply follow on one another: a gap is a record lost.
    if (statsBytes_ > 0 && rec.address != statsNextAddress_) statsGap_ = true;
    statsNextAddress_ = std::int64_t{rec.address} + count;
    for (int i = 0; i < count; ++i)
        if (wordCount_ < kOfflineRxWords) rxWords_[static_cast<std::size_t>(wordCount_++)] = rec.data[static_cast<std::size_t>(i)];
    statsBytes_ += count;
}

bool OfflineDiagDialogue::StoreWholeStats(const ReplyPart& part) {
    if (statsGap_ || statsBytes_ != part.byteCount || statsBytes_ % kRemoteStatsEntrySize != 0) {
        ResendIncomplete();
        return false;
    }
    StationEntry& st = stations_[static_cast<std::size_t>(stationIndex_)];
    st.statsValid = true;
    st.statsCount = static_cast<std::int16_t>(std::min(wordCount_ / kRemoteStatsEntrySize, kMaxStatsEntries));
    ParseOfflineRecords(st.stats, std::span<const std::int16_t>(rxWords_.data(), static_cast<std::size_t>(wordCount_)),
                        st.statsCount);
    FillStatsList(stationIndex_);
    return true;
}

// ---- displays ----

void OfflineDiagDialogue::RebuildRemoteIdList() {
    const std::uint32_t local = LocalId().value_or(0);
    std::vector<std::string> ids;
    for (int i = 0; i < diagSettings_.filterIdCount && i < kMaxFilterIds; ++i) {
        const std::uint32_t id = diagSettings_.filterIds[static_cast<std::size_t>(i)];
        if (id == local || id == 0) continue;
        const std::string text = std::to_string(id);
        if (std::find(ids.begin(), ids.end(), text) == ids.end()) ids.push_back(text);
    }
    if (local == lastLocalId_ && !d_.remoteIds.empty() && ids == d_.remoteIds) return;
    lastLocalId_ = local;
    const int remembered = d_.remoteSelected;
    ClearDiagnosticsDisplay();
    ClearStatsDisplay();
    d_.remoteIds = ids;
    // The box is emptied with its list: nothing is sent to an ID that is no longer listed.
    d_.remoteText.clear();
    int sel = remembered < 0 ? 0 : remembered;
    if (sel >= static_cast<int>(ids.size())) sel = static_cast<int>(ids.size()) - 1;
    stations_.assign(ids.size() + 1, StationEntry{});
    extraIds_.clear();
    if (sel >= 0) {
        d_.remoteSelected = sel;
        d_.remoteText = ids[static_cast<std::size_t>(sel)];
        ShowSelectedStation();
    } else {
        d_.remoteSelected = -1;
    }
}

void OfflineDiagDialogue::ShowSelectedStation() {
    if (!selectEventsOn_) return;
    int k = -1;
    if (d_.optionLocal) {
        k = 0;
    } else if (d_.remoteSelected >= 0) {
        k = d_.remoteSelected + 1;
    } else {
        std::uint32_t id = 0;
        if (ParseUnitIdItem(d_.remoteText, id))
            for (std::size_t i = 0; i < extraIds_.size(); ++i)
                if (extraIds_[i] == id) k = remoteCount() + 1 + static_cast<int>(i);
    }
    if (k < 0 || k >= static_cast<int>(stations_.size())) {
        ClearDiagnosticsDisplay();
        ClearStatsDisplay();
    } else {
        const StationEntry& st = stations_[static_cast<std::size_t>(k)];
        if (st.diagValid) ShowDiagnostics(st.diagnostics);
        else ClearDiagnosticsDisplay();
        if (st.statsValid) FillStatsList(k);
        else ClearStatsDisplay();
    }
    Changed();
}

void OfflineDiagDialogue::ShowDiagnostics(const DiagnosticsRecord& r) {
    const int s = std::clamp(d_.diagSelect, 0, 2);
    if (!parmsRequested_) return;
    const DiagValueSet& v = r.set(static_cast<DiagGroup>(s));
    const bool allZero = v.battery() == 0 && v.analogVcc() == 0 && v.temperature() == 0 && v.rssi() == 0 &&
                         v.forwardPower() == 0 && v.reversePower() == 0 &&
                         static_cast<std::int64_t>(r.goodCount) == 0 && static_cast<std::int64_t>(r.totalCount) == 0 &&
                         static_cast<std::int64_t>(r.dcdCount) == 0;
    if (allZero) {
        ClearDiagnosticsDisplay();
        return;
    }
    const LocaleInfo& loc = files_.locale;
    d_.battery = FormatBatteryVolts(v.battery(), loc);
    d_.analogVcc = FormatAnalogVccVolts(v.analogVcc(), loc);
    d_.temperature = FormatTemperatureC(v.temperature());
    d_.rssiLevel = FormatNegativeDbm(v.rssi());
    d_.fwdPwr = FormatTenthsWatts(v.forwardPower(), loc);
    d_.revPwr = FormatTenthsWatts(v.reversePower(), loc);
    d_.preambleGood = WholeText(r.goodCount);
    d_.preambleTotal = WholeText(r.totalCount);
    d_.preambleDcd = WholeText(r.dcdCount);
}

void OfflineDiagDialogue::ClearDiagnosticsDisplay() {
    d_.battery = d_.analogVcc = "---- V";
    d_.temperature = "---- C";
    d_.rssiLevel = "---- dBm";
    d_.fwdPwr = d_.revPwr = "---- W";
    d_.preambleGood = d_.preambleTotal = d_.preambleDcd = "----";
}

void OfflineDiagDialogue::FillStatsList(int k) {
    const StationEntry& st = stations_[static_cast<std::size_t>(k)];
    const int remembered = d_.statsSelected;
    d_.statsList.clear();
    for (int i = 0; i < st.statsCount; ++i) {
        const RemoteStatsEntry& e = st.stats[static_cast<std::size_t>(i)];
        if (e.remoteId == -1) continue;
        d_.statsList.emplace_back(MarkedShortIdText(e.idTruncated != 0, e.remoteId), i);
    }
    const int n = static_cast<int>(d_.statsList.size());
    int sel = 0;
    if (n > 0) {
        sel = (remembered >= 0 && remembered < n) ? remembered : 0;
    } else {
        d_.statsList.emplace_back("----", 0);
    }
    const int e = d_.statsList[static_cast<std::size_t>(sel)].second;
    if (e >= 0) ShowRemoteStats(st.stats[static_cast<std::size_t>(e)]);
    selectEventsOn_ = false;
    d_.statsSelected = sel;
    selectEventsOn_ = true;
}

void OfflineDiagDialogue::ShowRemoteStats(const RemoteStatsEntry& e) {
    if (e.idTruncated == 0 && e.rssi == 0 && e.temperature == 0 && e.battery == 0 && e.forwardPower == 0 &&
        e.reversePower == 0) {
        ClearStatsLabels();  // the list just filled stays
        return;
    }
    const LocaleInfo& loc = files_.locale;
    d_.idTruncated = e.idTruncated == -1 ? "----" : e.idTruncated != 0 ? "Yes" : "No";
    d_.statsRssi = e.rssi == -1 ? "---- dBm" : FormatNegativeDbm(e.rssi);
    d_.statsTemp = e.temperature == -1 ? "---- C" : FormatTemperatureC(e.temperature);
    d_.statsBatt = e.battery == -1 ? "---- V" : FormatBatteryVolts(e.battery, loc);
    d_.statsFwdPwr = e.forwardPower == -1 ? "---- W" : FormatTenthsWatts(e.forwardPower, loc);
    d_.statsRevPwr = e.reversePower == -1 ? "---- W" : FormatTenthsWatts(e.reversePower, loc);
}

void OfflineDiagDialogue::ClearStatsLabels() {
    d_.idTruncated = "----";
    d_.statsRssi = "---- dBm";
    d_.statsTemp = "---- C";
    d_.statsBatt = "---- V";
    d_.statsFwdPwr = d_.statsRevPwr = "---- W";
}

void OfflineDiagDialogue::ClearStatsDisplay() {
    d_.statsList.clear();
    d_.statsSelected = -1;
    ClearStatsLabels();
}

// ---- small controls ----

void OfflineDiagDialogue::SetLocal(bool local) {
    d_.optionLocal = local;
    ShowSelectedStation();
}

void OfflineDiagDialogue::SetRemoteList(bool list) {
    d_.optionRemoteList = list;
    Changed();
}

void OfflineDiagDialogue::SelectRemote(int index) {
    if (index < 0 || index >= remoteCount()) return;
    d_.remoteSelected = index;
    d_.remoteText = d_.remoteIds[static_cast<std::size_t>(index)];
    ShowSelectedStation();
}

void OfflineDiagDialogue::TypeRemote(const std::string& text) {
    d_.remoteText = text;
    d_.remoteSelected = -1;
    for (int i = 0; i < remoteCount(); ++i)
        if (d_.remoteIds[static_cast<std::size_t>(i)] == text) d_.remoteSelected = i;
}

void OfflineDiagDialogue::SelectDiagSet(int index) {
    d_.diagSelect = std::clamp(index, 0, 2);
    ShowSelectedStation();
}

void OfflineDiagDialogue::SelectStatsEntry(int index) {
    if (index < 0 || index >= static_cast<int>(d_.statsList.size())) return;
    d_.statsSelected = index;
    ShowSelectedStation();
}

void OfflineDiagDialogue::SelectChannel(int index) { d_.channelIndex = std::clamp(index, 0, 7); }

void OfflineDiagDialogue::SetTxTime(int seconds) { d_.txTime = std::clamp(seconds, 1, 60); }

// ---- save file ----

std::string OfflineDiagDialogue::SaveHeader() {
    return "        ID  Mast RSSI  Batt V  Ana V  Temp C   Loc RSSI  Fwd W  Rev W   GoodCount  TotalCount    DCDCount";
}

std::string OfflineDiagDialogue::FormatStationLine(int k) const {
    const StationEntry& st = stations_[static_cast<std::size_t>(k)];
    const DiagValueSet& v = st.diagnostics.current();
    const LocaleInfo& dot = DotLocale();
    const std::string fields[11] = {
        std::to_string(st.stationId),
        st.masterRssi < 30 ? "---- dBm" : FormatNegativeDbm(st.masterRssi),
        FormatBatteryVolts(v.battery(), dot),
        v.analogVcc() == -1 ? "----" : FormatAnalogVccVolts(v.analogVcc(), dot),
        FormatTemperatureC(v.temperature()),
        FormatNegativeDbm(v.rssi()),
        FormatTenthsWatts(v.forwardPower(), dot),
        FormatTenthsWatts(v.reversePower(), dot),
        WholeText(st.diagnostics.goodCount),
        WholeText(st.diagnostics.totalCount),
        WholeText(st.diagnostics.dcdCount),
    };
    static constexpr std::size_t kWidths[11] = {10, 10, 9, 7, 8, 10, 8, 7, 12, 12, 12};
    std::string line;
    for (int i = 0; i < 11; ++i) line += RightAligned(fields[i], kWidths[i]);
    return line;
}

void OfflineDiagDialogue::SaveClicked() {
    Dialogs& dialogs = *services_.dialogs;
    const auto chosen = ChooseDiagnosticsFile(dialogs, settings_.offlineDiagsFile, files_.places.programFolder);
    const bool any = std::any_of(stations_.begin(), stations_.end(), [](const StationEntry& s) { return s.diagValid; });
    if (chosen && !any) dialogs.messageBox("There is no List of Offline Diagnostics to save yet!");
    if (chosen && any) {
        if (const auto mode = AskSaveMode(dialogs, *chosen, OfflineExistsQuestion(*chosen))) {
            std::ofstream out(*chosen, std::ios::binary | (*mode == SaveMode::Append ? std::ios::app : std::ios::trunc));
            out << OnlineTimeText(services_.scheduler->wallClockSeconds()) << "\r\n" << SaveHeader() << "\r\n";
            const int n = static_cast<int>(stations_.size());
            for (int k = 0; k < n; ++k) {
                if (!stations_[static_cast<std::size_t>(k)].diagValid) continue;
                out << FormatStationLine(k) << "\r\n";
                if (n > 1) d_.progress = 100 * k / (n - 1);
            }
            out << "\r\n";
            out.close();
            if (!out)
                dialogs.messageBox("Could not write " + *chosen, kSaveDiagsTitle, MsgButtons::OK, MsgIcon::Exclamation);
        }
    }
    d_.progress = 0;
    Changed();
}

}  // namespace k45
