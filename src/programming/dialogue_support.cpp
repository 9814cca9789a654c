/*
 * Shared helpers for the programming dialogues: their timers, attaching to and detaching from the
 * primary port, reply hooks, version-line parsing, the progress figure, dump tracking, and the
 * step machine of a parameter image read. ImageReadSteps drives the read. The port hands the
 * version line to TakeLine and reply records to TakeRecord. TakeRecord feeds each data record to
 * an ImageDumpTracker and reports progress through the owner's counters. TimedOut decides whether
 * to resend "?", let the owner retry the data phase, or fail. All state, the exchange and the
 * image belong to the Owner; the steps only move them.
 */
#include "programming/dialogue_support.h"

#include "wiring/main_frame.h"
#include "base/utilities.h"
#include "platform/scheduler.h"
#include "serial/class_comm.h"
#include "serial/messages.h"
#include "serial/modem_commands.h"
#include "serial/tx_modes.h"

namespace k45 {

namespace {

// Keeps its interval and enabled flag but drops the handler, so enabling it never runs anything.
class IdleTimer : public Timer {
public:
    void setInterval(int ms) override { interval_ = ms; }
    int interval() const override { return interval_; }
    void setEnabled(bool on) override { enabled_ = on; }
    bool enabled() const override { return enabled_; }
    void setHandler(std::function<void()>) override {}

private:
    int interval_ = 0;
    bool enabled_ = false;
};

}  // namespace

std::unique_ptr<Timer> MakeDialogueTimer(Scheduler* scheduler, int intervalMs, std::function<void()> handler) {
    std::unique_ptr<Timer> t = scheduler ? scheduler->createTimer() : std::make_unique<IdleTimer>();
    t->setInterval(intervalMs);
    t->setHandler(std::move(handler));
    return t;
}

void RestartTimer(Timer& t) {
    t.setEnabled(false);
    t.setEnabled(true);
}

// Null entries in the list are skipped; the timers stop before the form leaves the port's lists.
void DetachDialogue(const DialogueLinks& links, CommForm& form, std::initializer_list<Timer*> timers) {
    for (Timer* t : timers)
        if (t) t->setEnabled(false);
    if (classComm* port = links.port()) port->DeRegisterForAll(&form);
}

// False without a port object, so such a dialogue is never treated as cut off.
bool PrimaryPortClosed(const DialogueLinks& links) { return links.port() && !links.port()->GetCommPortOpen(); }

bool RegisterWithPrimary(const DialogueLinks& links, CommForm& form, bool crLf, bool sRecord) {
    classComm* port = links.port();
    if (!port) return true;
    // The first list opens the port; the next only when that worked.
    if (crLf) port->RegisterForRxCrLf(&form);
    // With crLf false and sRecord true, the S-record list is registered unconditionally, and that
    // registration is what opens the port.
    if (sRecord && (!crLf || port->GetCommPortOpen())) port->RegisterForSRecord(&form);
    return port->GetCommPortOpen();
}

void CountResend(const DialogueLinks& links) { links.windows().IncrementTestNumber(true); }

ReplyExchange::Hooks PrimaryReplyHooks(const DialogueLinks& links, std::function<bool()> active,
                                       std::function<void()> timedOut) {
    // Each lambda captures links by value; the gate and its wake-ups are left empty.
    return {.port = [links] { return links.port(); },
            .active = std::move(active),
            .timedOut = std::move(timedOut),
            .countResend = [links] { CountResend(links); },
            .gate = {},
            .gateWakes = {}};
}

void ApplyProgrammingSettings(classComm& port) {
    // A refusal has shown its message; the dialogue then finds no modem and ends on its time-out.
    (void)port.OverrideHandshaking(TxMode::Programming, false, 0);
    (void)port.OverrideSettings(kProgrammingPortSettings);
}

std::optional<std::string> VersionOfLine(const std::string& line) {
    const auto p = line.find(kVersionKeyword);
    if (p == std::string::npos) return std::nullopt;
    // The blank in front of the keyword is not part of the version.
    return line.substr(0, p >= 1 ? p - 1 : 0);
}

std::string NoticeOfLine(const std::string& line) {
    const auto p = line.find(kVersionKeyword);
    // Without the keyword the whole line is kept; only trailing CR and LF characters are stripped,
    // never inner ones.
    std::string notice = p == std::string::npos ? line : line.substr(p);
    while (!notice.empty() && (notice.back() == '\r' || notice.back() == '\n')) notice.pop_back();
    return notice;
}

int ProgressPercent(std::int64_t count, std::int64_t total) {
    if (total <= 0 || count <= 0) return 0;
    // Divided first, as the windows always have: 23 of 40 gives 57.49999... and so 57.
    const double v = RoundHalfEven(static_cast<double>(count) / static_cast<double>(total) * 100.0);
    // A count above the total is capped: 41 of 40 gives 102.5, rounded to 102 and returned as 100.
    return v >= 100 ? 100 : static_cast<int>(v);
}

void ImageDumpTracker::Start(DumpedMemory memory) {
    memory_ = memory;
    // A negative size leaves no flags at all; 640 bytes give 40 expected blocks and 768 give 48.
    arrived_.assign(static_cast<std::size_t>(std::max(memory.bytes, 0)), false);
    expected_ = memory.bytes / kBlockBytes;
    decided_ = false;
}

bool ImageDumpTracker::Take(const SRecordMessage& record, std::span<std::uint8_t> image) {
    const std::int64_t first = record.address;
    const std::int64_t count = record.dataCount;
    // The range check uses the full data count. Example: address 624 with 16 bytes ends at 640 and
    // is accepted; address 632 ends at 648 and is rejected. At most kSRecordDataSlots bytes are
    // copied.
    if (first < 0 || first + std::max<std::int64_t>(count, 0) > memory_.bytes) return false;
    if (image.size() < arrived_.size()) return false;
    for (std::int64_t i = 0; i < count && i < kSRecordDataSlots; ++i) {
        const auto at = static_cast<std::size_t>(first + i);
        image[at] = record.data[static_cast<std::size_t>(i)];
        arrived_[at] = true;
    }
    // Only the first record that brings byte 0 decides the extent; a later byte 0 with value 2
    // changes nothing. A value of 2 means 29 blocks, any other value 40.
    if (memory_.layoutInByte0 && !decided_ && arrived_[0]) {
        decided_ = true;
        expected_ = BlocksForLayout(image[0]);
    }
    return true;
}

int ImageDumpTracker::blocksComplete() const {
    int done = 0;
    // Only blocks below the expected extent are counted. A block counts only when all 16 of its
    // flags are set, so a repeated record cannot count twice.
    for (int b = 0; b < expected_; ++b) {
        bool whole = true;
        for (int i = 0; i < kBlockBytes && whole; ++i) whole = arrived_[static_cast<std::size_t>(b * kBlockBytes + i)];
        if (whole) ++done;
    }
    return done;
}

void ImageReadSteps::StartData() {
    if (o_.showPercent) o_.showPercent(0);
    o_.stepCount = 0;
    // Total starts at 40 before byte 0 is known; TakeRecord narrows it from the tracker.
    o_.stepTotal = ImageDumpTracker::kFullBlocks;
    dump_.Start(kParameterEeprom);
}

void ImageReadSteps::RequestVersion() {
    o_.exchange.Ask({.start = [](ExchangeLine& line) { line.Send(CommandLine("?")); }, .supersedes = true});
    o_.state = ReadWriteState::AwaitVersion;
}

void ImageReadSteps::RequestDump() {
    o_.exchange.Ask({.start =
                         [](ExchangeLine& line) {
                             line.Send(CommandLine("DE"), {.dataExtent = ImageDumpTracker::kImageBytes});
                         },
                     .supersedes = true});
    o_.state = ReadWriteState::AwaitData;
}

bool ImageReadSteps::TakeLine(const std::string& line) {
    // Returns false outside AwaitVersion, so the caller can still handle the line some other way.
    if (o_.state != ReadWriteState::AwaitVersion) return false;
    // The port read the line for the modem's replies just before it handed it over.
    if (!o_.exchange.OwnLine()) return false;
    const std::optional<std::string> version = VersionOfLine(line);
    if (!version) return false;
    o_.exchange.Stop();
    o_.links.windows().SetFirmwareVersionLabel(*version);
    o_.state = ReadWriteState::AwaitReady;
    o_.exchange.Await();
    return true;
}

bool ImageReadSteps::TakeRecord(std::int16_t slot, const ReplyPart& part) {
    const std::optional<CommandReply> reply = o_.exchange.OwnReply(slot, part);
    if (!reply || !reply->record) return false;
    const SRecordMessage& rec = *reply->record;
    switch (o_.state) {
    case ReadWriteState::AwaitReady:
        // The ready acknowledgement stops listening for text lines and starts the delay timer
        // before "DE". It returns false because the read is not over yet.
        if (reply->kind == CommandReply::Kind::Acknowledged) {
            o_.exchange.Stop();
            if (classComm* port = o_.links.port()) port->DeRegisterForRxCrLf(&o_.form);
            o_.state = ReadWriteState::AwaitReadDelay;
            RestartTimer(o_.timerDelay);
        }
        return false;
    case ReadWriteState::AwaitData:
        if (reply->kind == CommandReply::Kind::Data) {
            // A record outside the image is not part of the dump: it neither counts nor keeps
            // the read waiting.
            if (!dump_.Take(rec, o_.image)) return false;
            o_.exchange.Stop();
            // The total is refreshed on every record because byte 0 may have just shrunk it from
            // 40 to 29.
            o_.stepTotal = static_cast<std::int16_t>(dump_.blocksExpected());
            o_.stepCount = dump_.blocksComplete();
            if (o_.showPercent) o_.showPercent(ProgressPercent(o_.stepCount, o_.stepTotal));
            // Example: with layout 2, the 29th complete block moves the read on to AwaitEnd.
            if (o_.stepCount >= o_.stepTotal) o_.state = ReadWriteState::AwaitEnd;
            o_.exchange.Await();
        } else if (reply->kind == CommandReply::Kind::End && o_.stepCount >= o_.stepTotal) {
            // An end before every block is in closes a reply that lost records: no image
            // comes of it, and the time-out asks again.
            o_.exchange.Await();
            o_.state = ReadWriteState::AwaitFinalAck;
        }
        return false;
    case ReadWriteState::AwaitEnd:
        if (reply->kind == CommandReply::Kind::End) {
            o_.exchange.Await();
            o_.state = ReadWriteState::AwaitFinalAck;
        }
        return false;
    case ReadWriteState::AwaitFinalAck:
        // Only here does TakeRecord return true, telling the owner the image is in place.
        if (reply->kind != CommandReply::Kind::Acknowledged) return false;
        o_.exchange.Stop();
        return true;
    default: return false;
    }
}

bool ImageReadSteps::TimedOut() {
    const bool portClosed = PrimaryPortClosed(o_.links);
    switch (o_.state) {
    case ReadWriteState::AwaitVersion:
    case ReadWriteState::AwaitReady:
        // A time-out in AwaitReady also goes back to AwaitVersion, so the whole read restarts from
        // "?".
        if (!portClosed && o_.exchange.Resend()) o_.state = ReadWriteState::AwaitVersion;
        else o_.fail(kNoVersionText, "", MsgIcon::None);
        return true;
    case ReadWriteState::AwaitData:
    case ReadWriteState::AwaitEnd:
    case ReadWriteState::AwaitFinalAck:
        if (portClosed || !o_.retryData()) o_.fail(kNoReadText, kErrorTitle, MsgIcon::Critical);
        return true;
    default: return false;
    }
}

}  // namespace k45
