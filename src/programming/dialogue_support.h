#pragma once
// What the modem dialogues of the programming windows share: the programming port settings,
// the version line, the progress figure, the tracking of an image dump, and the lists of
// windows waiting for a result.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wiring/dialogue_links.h"
#include "wiring/window_interfaces.h"
#include "platform/dialogs.h"
#include "programming/reply_exchange.h"

namespace k45 {

class classComm;
class CommForm;
class MainFrame;
class Scheduler;
class Timer;
struct SRecordMessage;

// Message texts of the dialogues.
inline constexpr const char* kNoVersionText = "Modem not responding to Version Request!";
inline constexpr const char* kNoReadText = "Unit not responding to Read!";
inline constexpr const char* kErrorTitle = "Error";

// A timer of the scheduler with its interval and handler; without a scheduler a timer that
// never fires (a context not yet wired still makes its windows safely).
std::unique_ptr<Timer> MakeDialogueTimer(Scheduler* scheduler, int intervalMs, std::function<void()> handler);

// Stops and starts a timer, so a full interval runs from now.
void RestartTimer(Timer& t);

// Stops a dialogue's timers and takes it off every list of the primary port: what ends a load
// of its window, and the dialogue itself.
void DetachDialogue(const DialogueLinks& links, CommForm& form, std::initializer_list<Timer*> timers);

// The primary port has closed (its device was lost): a resend could not reach the modem, so a
// dialogue gives up at once instead of resending into it.
bool PrimaryPortClosed(const DialogueLinks& links);
// Registers a dialogue for its lists on the primary port. A port that will not open has named
// the device and the reason in its own message: the remaining lists are not tried (one message,
// not one per list), and false tells the dialogue to end at once rather than wait for a modem
// it never reached. True without a port object (nothing to open).
[[nodiscard]] bool RegisterWithPrimary(const DialogueLinks& links, CommForm& form, bool crLf, bool sRecord);

// Counts one resend in the main window's status bar.
void CountResend(const DialogueLinks& links);
// An exchange on the primary port whose replies are read through the port's reader: each
// counted resend shown in the main window's status bar. `active` empty: the dialogue's time-out
// acts whether or not its window is active.
ReplyExchange::Hooks PrimaryReplyHooks(const DialogueLinks& links, std::function<bool()> active,
                                       std::function<void()> timedOut);

// Applies transmit mode 7 at 9600 8N1 on the port (every dialogue does this on activation).
void ApplyProgrammingSettings(classComm& port);

// The version text of a version line: the text before the blank in front of the first
// "Copyright" (case-sensitive), empty when the line starts with it or one character before it;
// nothing when the line does not hold the keyword.
std::optional<std::string> VersionOfLine(const std::string& line);
// The line from the keyword on, without its line end (CR and LF at the end).
std::string NoticeOfLine(const std::string& line);

// count / total x 100 as a whole number, halves to even, at most 100 (0 for a total of 0).
int ProgressPercent(std::int64_t count, std::int64_t total);

// A memory the modem dumps as 16-byte records.
struct DumpedMemory {
    int bytes = 0;
    // Its byte 0 is the layout version, which tells how much of it holds the parameter image.
    bool layoutInByte0 = false;
};
// The parameter EEPROM ("DE").
inline constexpr DumpedMemory kParameterEeprom{640, true};

// Which bytes of a memory dump have arrived. The dump counts as complete when every 16-byte
// block of its extent holds bytes: the whole memory, except that the parameter EEPROM holds 40
// blocks, or 29 when the layout version in byte 0 is 2. That extent is decided by the first
// record that brings byte 0. A block that arrives twice counts once.
class ImageDumpTracker {
public:
    static constexpr int kBlockBytes = 16;
    static constexpr int kImageBytes = kParameterEeprom.bytes;
    static constexpr int kFullBlocks = kImageBytes / kBlockBytes;
    static constexpr int kVersion2Blocks = 29;  // bytes 0..460 of layout 2, in whole blocks

    // The blocks that hold the image of the layout whose version is byte 0.
    static constexpr int BlocksForLayout(int byte0) { return byte0 == 2 ? kVersion2Blocks : kFullBlocks; }

    ImageDumpTracker() { Start(kParameterEeprom); }
    // Forgets what arrived; expects the whole memory until a layout in byte 0 says otherwise.
    void Start(DumpedMemory memory);
    // Stores the data of an accepted record into image (elements 0 .. the memory's size - 1)
    // and notes the bytes. False (nothing stored) when the record reaches outside the memory.
    [[nodiscard]] bool Take(const SRecordMessage& record, std::span<std::uint8_t> image);
    int blocksExpected() const { return expected_; }
    int blocksComplete() const;

private:
    DumpedMemory memory_;
    std::vector<bool> arrived_;
    int expected_ = 0;
    bool decided_ = false;
};

// Steps of a parameter image read and of the programming that may follow it, named by what
// each waits for.
enum class ReadWriteState : std::int32_t {
    Idle = 0,
    AwaitVersion = 1,      // the version line, after "?"
    AwaitReady = 2,        // the ready record
    AwaitReadDelay = 3,    // the delay timer, then "DE"
    AwaitData = 4,         // the image records
    AwaitEnd = 5,          // the end record
    AwaitFinalAck = 6,     // the acknowledgement that ends the read
    AwaitBlockAck = 7,     // the acknowledgement of an "S1" block
    AwaitBlockDelay = 10,  // the delay timer, then the next block
    AwaitChannelAck = 12,  // the acknowledgement of "CHANNEL"
    AwaitEndAck = 13,      // the acknowledgement of "S9"
};

// The steps of a parameter image read, as the read/write window and the current-parameter
// reader both take them: "?", the version line and the ready record, then "DE", the image
// records, the end record and the final acknowledgement. Every reply is taken through the
// exchange, so only the reply to the command now awaited moves the read on: a late answer to an
// earlier "?" or "DE", or to another window's line, never stands in for it. The owner keeps the
// state, counters, delay timer, exchange and image, and decides what a time-out in the data
// phase does.
class ImageReadSteps {
public:
    struct Owner {
        DialogueLinks links;
        CommForm& form;  // no longer hears lines once the modem is ready
        Timer& timerDelay;
        ReplyExchange& exchange;
        ReadWriteState& state;
        std::int16_t& stepTotal;
        std::int32_t& stepCount;
        std::span<std::uint8_t> image;
        std::function<void(int)> showPercent;
        // A time-out in the data phase, the port open: asks for the image again; false when the
        // read may not go again.
        std::function<bool()> retryData;
        // Ends the read with the message (text, title, icon).
        std::function<void(const char*, const char*, MsgIcon)> fail;
    };

    explicit ImageReadSteps(Owner owner) : o_(std::move(owner)) {}

    // A data phase begins: progress 0, nothing taken, the whole image expected.
    void StartData();
    // "?" as a new command: the version line is awaited.
    void RequestVersion();
    // "DE" as a new command. The caller starts the data phase (StartData) first: nothing of an
    // earlier reply counts towards this one.
    void RequestDump();
    // The text line the port just handed over, in AwaitVersion: the version line that answers
    // the "?" puts its version on the main window and moves on to AwaitReady. True when taken.
    bool TakeLine(const std::string& line);
    // The record in the slot, in AwaitReady .. AwaitFinalAck. True when the final
    // acknowledgement has ended the transfer with every block of the image in (the response
    // timer is stopped; the image is in place).
    [[nodiscard]] bool TakeRecord(std::int16_t slot, const ReplyPart& part);
    // The response timer ran out (the exchange stopped). In AwaitVersion or AwaitReady "?" goes
    // again, counted, while the exchange may resend; in the data phase the owner's retryData
    // asks again. What may not go again, or meets a closed port, fails the read with its
    // message. False in a state that is not the read's.
    bool TimedOut();

private:
    Owner o_;
    ImageDumpTracker dump_;
};

// The windows registered for a callback, in registration order, each once.
template <class Client>
class ClientList {
public:
    // True when the list is not empty afterwards.
    bool Register(Client* c) {
        if (!c) return !list_.empty();
        if (std::find(list_.begin(), list_.end(), c) == list_.end()) list_.push_back(c);
        return !list_.empty();
    }
    // True when the window was listed.
    bool DeRegister(Client* c) {
        auto it = std::find(list_.begin(), list_.end(), c);
        if (it == list_.end()) return false;
        list_.erase(it);
        return true;
    }
    // Hands the list over (emptied): callbacks may register again meanwhile.
    std::vector<Client*> Take() {
        std::vector<Client*> l;
        l.swap(list_);
        return l;
    }
    const std::vector<Client*>& items() const { return list_; }
    bool empty() const { return list_.empty(); }

private:
    std::vector<Client*> list_;
};

// False for a client that is a window and not loaded (a window closed meanwhile); other
// clients count as open.
template <class Client>
bool ClientIsOpen(Client* c) {
    const auto* f = dynamic_cast<const ToolForm*>(c);
    return !f || f->loaded();
}

}  // namespace k45
