// What the Offline Diagnostics dialogue takes from a reply to its own command: the diagnostics
// block ("AS"), the statistics entries ("NS"), the acknowledgements that end a command, and the
// switch setting ("CSWITCH") and level ("RSSI") carried by a closing record. A reading comes only
// from a whole reply; one that lost a record sends the command again (offline_diag.cpp).
#include <algorithm>
#include <span>

#include "base/converters.h"
#include "diagnostics/offline_diag.h"
#include "serial/messages.h"

namespace k45 {

void OfflineDiagDialogue::RxSRecordData(std::int16_t rxSRecordIndex, const ReplyPart& part) {
    if (!load_.loaded() || !port_) return;
    const std::optional<CommandReply> got = exchange_.OwnReply(rxSRecordIndex, part);
    if (!got || !got->record || !got->part) return;
    switch (got->kind) {
    case CommandReply::Kind::Data: TakeData(*got); break;
    case CommandReply::Kind::End: TakeEnd(*got->part); break;
    case CommandReply::Kind::Acknowledged: TakeClose(*got->record, *got->part); break;
    case CommandReply::Kind::Text:
    case CommandReply::Kind::Refused: break;
    }
}

void OfflineDiagDialogue::TakeData(const CommandReply& got) {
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

}  // namespace k45
