#include "programming/mem_read.h"

#include <algorithm>

#include "base/hex_text.h"
#include "platform/dialogs.h"
#include "platform/scheduler.h"
#include "programming/dialogue_support.h"
#include "serial/class_comm.h"
#include "serial/messages.h"
#include "serial/modem_commands.h"

namespace k45 {

namespace {

// The states one dump passes through.
struct DumpStates {
    MemReadState records, complete, ready;
};
constexpr DumpStates kEepromDump{MemReadState::EepromRecords, MemReadState::EepromComplete,
                                 MemReadState::AwaitingEepromReady};
constexpr DumpStates kRamDump{MemReadState::RamRecords, MemReadState::RamComplete, MemReadState::AwaitingRamReady};

// The RAM ("DA"): all of it is dumped, 48 blocks.
constexpr DumpedMemory kRam{MemReadDialogue::kRamBytes, false};

bool IsRamState(MemReadState s) {
    return s == MemReadState::RamRecords || s == MemReadState::RamComplete || s == MemReadState::AwaitingRamReady;
}

}  // namespace

MemReadDialogue::MemReadDialogue(DialogueLinks links, MemReadView& view)
    : links_(links),
      view_(view),
      // The time-out acts whether or not the window is active, and ends the dump: no resends.
      exchange_(links_.scheduler(), kResponseMs, PrimaryReplyHooks(links_, {}, [this] { TimerResponseTick(); })) {}

MemReadDialogue::~MemReadDialogue() {
    exchange_.Stop();
    DetachDialogue(links_, *this, {});
}

void MemReadDialogue::Load() {
    if (load_.loaded()) return;
    load_.Begin();
    readState_ = MemReadState::Idle;
    (void)RegisterWithPrimary(links_, *this, false, true);
    eepromImage_.fill(0);
    ramImage_.fill(0);
    view_.SetUpdateEnabled(true);
}

void MemReadDialogue::Activate() {
    if (classComm* port = links_.port()) ApplyProgrammingSettings(*port);
}

void MemReadDialogue::Update() {
    if (!load_.loaded() || readState_ != MemReadState::Idle) return;
    // A port that will not open has said why; Update stays available for the next try.
    if (!RegisterWithPrimary(links_, *this, false, true)) return;
    StartDump(false);
    view_.SetUpdateEnabled(false);
}

void MemReadDialogue::Unload() {
    if (!load_.loaded()) return;
    load_.End();
    readState_ = MemReadState::Idle;
    // A reply still to come answers nothing of the next load.
    exchange_.GiveUp();
    exchange_.Stop();
    DetachDialogue(links_, *this, {});
}

void MemReadDialogue::StartDump(bool ram) {
    dumpBytes_.fill(0);
    dump_.Start(ram ? kRam : kParameterEeprom);
    readState_ = ram ? MemReadState::RamRecords : MemReadState::EepromRecords;
    // A record beyond the memory is no part of its dump, and begins no reply.
    exchange_.Ask({.start =
                       [ram](ExchangeLine& line) {
                           line.Send(CommandLine(ram ? "DA" : "DE"), {.dataExtent = ram ? kRamBytes : kEepromBytes});
                       },
                   .supersedes = true});
}

void MemReadDialogue::KeepDump(bool ram) {
    if (ram) std::copy_n(dumpBytes_.begin(), kRamBytes, ramImage_.begin());
    else std::copy_n(dumpBytes_.begin(), kEepromBytes, eepromImage_.begin());
}

void MemReadDialogue::PortLost() { TimerResponseTick(); }

void MemReadDialogue::TimerResponseTick() {
    exchange_.Stop();
    if (!load_.loaded() || readState_ == MemReadState::Idle) return;
    // The dump ends before the box shows: a late record that arrives while it is open is not
    // taken, so no "DA" goes out behind the operator's back.
    readState_ = MemReadState::Idle;
    exchange_.GiveUp();
    const LoadToken::Value token = load_.Take();
    if (links_.dialogs())
        links_.dialogs()->messageBox("Unable to Complete Reading of Memory!", {}, MsgButtons::OK, MsgIcon::None);
    if (!load_.Still(token)) return;
    view_.SetUpdateEnabled(true);
}

void MemReadDialogue::RxSRecordData(std::int16_t rxSRecordIndex, const ReplyPart& part) {
    if (!load_.loaded() || readState_ == MemReadState::Idle) return;
    const std::optional<CommandReply> reply = exchange_.OwnReply(rxSRecordIndex, part);
    if (!reply || !reply->record) {
        // The modem answers in order: while it still answers an earlier line (a copy of this
        // one whose answer was skipped, or a line it answers twice), the answer to this dump
        // cannot have begun, and the one time-out the dump has does not run out.
        if (part.tag || part.kind != ReplyPart::Kind::Close) exchange_.Await();
        return;
    }
    const SRecordMessage& rec = *reply->record;
    // Both dumps take the same steps: records, the end record, the ready record.
    const bool ram = IsRamState(readState_);
    const DumpStates& dump = ram ? kRamDump : kEepromDump;
    switch (reply->kind) {
    case CommandReply::Kind::Data:
        if (readState_ != dump.records) return;
        // A record reaching beyond the memory is no part of its dump.
        if (!dump_.Take(rec, dumpBytes_)) return;
        exchange_.Stop();
        if (dump_.blocksComplete() >= dump_.blocksExpected()) readState_ = dump.complete;
        exchange_.Await();
        break;
    case CommandReply::Kind::End:
        // An end before every block is in closes a reply that lost records on the way: it
        // gives no image, and the time-out says so.
        if (readState_ != dump.complete) return;
        exchange_.Await();
        readState_ = dump.ready;
        break;
    case CommandReply::Kind::Acknowledged:
        if (readState_ != dump.ready) return;
        exchange_.Stop();
        KeepDump(ram);
        if (!ram) {
            StartDump(true);
        } else {
            readState_ = MemReadState::Idle;
            DisplayMemoryValue();
            view_.SetUpdateEnabled(true);
        }
        break;
    case CommandReply::Kind::Text:
    case CommandReply::Kind::Refused: break;
    }
}

void MemReadDialogue::DisplayMemoryValue() {
    std::int32_t a = HexToWord(view_.AddressText());
    const bool eeprom = view_.EepromSelected();
    const std::int32_t size = eeprom ? kEepromBytes : kRamBytes;
    if (a >= size) a = a > 32768 ? size - 1 : 0;
    if (a < 0) a = 0;
    const std::int16_t value = eeprom ? eepromImage_[static_cast<std::size_t>(a)] : ramImage_[static_cast<std::size_t>(a)];
    view_.SetValueText(ByteToHex2(value));
    view_.SetAddressText(WordToHex4(a));
}

void MemReadDialogue::StepAddress(int step) {
    const std::int32_t a = (HexToWord(view_.AddressText()) + step) & 0xFFFF;
    view_.SetAddressText(WordToHex4(a));
    DisplayMemoryValue();
}

}  // namespace k45
