#pragma once
// A K45 modem in setup mode for dialogue tests, on end B of the null-modem pair or on the
// master of a pseudo-terminal pair (the program's real serial device opens the slave).
//
// It holds a 640-byte parameter image (seeded from a packed record) and 768 bytes of RAM, and
// answers the text dialogue line by line (a line ends at CR or LF):
//   "?"          the version line (version text, a blank, "Copyright" and the notice), then
//                the acknowledgement record R8 at 0
//   "DE"         40 data records R1 of 16 bytes (29 when image byte 0 is 2), the end record R9,
//                then R8 at 0
//   "DA"         48 data records of RAM, R9, R8 at 0 (not every modem: see ModemManner)
//   "S1..."      a program record: patches the image and acknowledges (a record with a bad
//                checksum or outside the image is refused with status 01)
//   "CHANNELnn"  notes the channel-8 redirect and acknowledges
//   "S9..."      notes the end of programming and acknowledges
// A command is acknowledged as the K45 modem does it, with the end pair R9 at 0 then R8
// at 0 (ackForm EndPair), or with the bare R8 (Bare). A diagnostic block goes in data records at
// the modem's memory addresses 4000 (16 bytes), 4016 (14) and 6000 (12) (dataForm
// MemoryAddresses), or from address 0 up (BlockOffsets: one record of 42 bytes unless a split is
// asked for); a split asked for puts its records at consecutive addresses from 4000 or 0.
// and, for the radio tuning window (handleTuningLine):
//   "T1..."      a tune record: acknowledged
//   "AS", "AT"   a 42-byte diagnostic block (diagBlock; "AT" takes the next of `samples` first)
//                in one data record, in three (16 + 16 + 10, splitDiagBlocks) or as
//                diagRecordSizes gives, R9, R8 at 0; after diagDelayMs (or the next of
//                diagDelaysMs), its data records
//                diagRecordGapMs apart
//   "AR", "NR"   clear the diagnostics, the network statistics: acknowledged
//   "BALANCEnn"  the Mod Balance square wave for nn (hex) seconds: acknowledged
//   "T0"         ends the test mode: acknowledged
// and, for the test panels and calibration windows (handlePanelLine):
//   "RSSI"       as "AS"
//   "CSWITCH"    R8 at 0 with one data byte, the channel switch setting
//   "PSUDOnn", "POTGAINnn", "POTDEVnn"   acknowledged
// That is the lenient modem. Which of these a modem leaves unanswered, and in which form it
// answers the test modes and values, is its manner (ModemManner): the K45 modem's own command
// responder leaves "POTGAIN", "POTDEV" and "DA" unanswered, answers "PSUDO" with a bare R8 and
// text lines, and "RSSI" and "CSWITCH" with one closing record carrying the value (as the
// program's own diagnostics simulator answers them).
// Faults are switched on per step and per occurrence (ModemFault): the line lost on its way, the
// reply lost, late, garbled or preceded by a stray status, the reply or a part of it again, a lone
// acknowledgement, replies gathered into one read. Replies leave after replyDelayMs and then take
// their wire time on the cable; the modem writes them in order, and a fault's repeat is written
// after the answer it repeats (before the answers to later lines).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/app_state.h"
#include "params/parameter_image.h"
#include "model/records.h"
#include "support/null_modem.h"
#include "support/pty_pair.h"
#include "support/virtual_scheduler.h"

namespace k45::test {

enum class ModemStep {
    Version, Dump, DumpRam, Program, Channel, End,
    // radio tuning
    Tune, Diagnostics, Sample, Clear, Balance, EndTest, ClearStats,
    // test panels and calibration (simulated_modem_panel.cpp)
    Switch, Psudo, Pot, Rssi,
};

struct ModemFault {
    enum Kind {
        Silence,               // no answer at all
        Refuse,                // R8 with status 01 instead of the acknowledgement
        NoAck,                 // the answer without its final acknowledgement
        EarlyEnd,              // dump: R9 and R8 after `arg` data records
        StopAfter,             // dump: nothing more after `arg` data records
        MissingRecord,         // dump: data record `arg` left out
        DuplicateRecord,       // dump: data record `arg` sent twice in a row
        FirstRecordNotAtZero,  // dump: the record at address 0 sent last
        NoKeyword,             // version: the line without "Copyright"
        BadAddress,            // dump: data record `arg` moved to address 632 with 16 bytes (beyond 640)
        Twice,                 // the whole answer again, `arg` ms after it has left the wire (its last
                               // byte reached the host; on a pseudo-terminal, after it was written)
        Reset,                 // the modem restarts on this line: from now on it answers every line
                               // as it answers "?" and takes nothing (until `restarted` is cleared)
        LineLost,              // the line never reached the modem: not taken, not answered
        Late,                  // the answer leaves `arg` ms later than it would
        GarbleAck,             // the closing R8 arrives with a bad checksum
        GarbleEnd,             // the end record R9 arrives with a bad checksum
        GarbleData,            // data record `arg` (from 0) arrives with a bad checksum
        StrayStatus,           // a type-8 record at address 3 comes just before the closing R8
        EndPairAgain,          // the answer's end record and closing record again, `arg` ms after it has
                               // left (strikes only an answer that has both)
        CloseAgain,            // the answer's closing record (type 8 at 0: an acknowledgement or a value)
                               // alone again, `arg` ms after it has left
        LoneAck,               // a lone R8 at 0 `arg` ms after the answer has left; on a line left
                               // unanswered, `arg` ms after the line came
        LoneAckInside,         // a lone R8 at 0 between the answer's first and second records (strikes
                               // only an answer of two records or more)
        OneRead,               // what is written from the line's arrival until `arg` ms later reaches the
                               // host in one read (held on the cable until its last byte is off the wire)
    };
    Kind kind;
    ModemStep step;
    int arg = 0;
    int times = 1;  // occurrences of the step it applies to; -1: all
    int after = 0;  // occurrences of the step that pass untouched first
};

// How the modem acknowledges a command.
enum class AckForm {
    EndPair,  // "R9030000FC" then "R80200FD", as the K45 modem answers
    Bare,     // "R80200FD" alone
};

// Where the modem puts the 42 bytes of a diagnostic block.
enum class DataForm {
    MemoryAddresses,  // 4000, 4016 and 6000, as the K45 modem sends them
    BlockOffsets,     // from address 0 up, as offsets into the block
};

// Which commands a modem answers, and how. The lenient modem answers every command the
// program sends; the K45 modem's command responder, and other firmware, leave some unanswered.
struct ModemManner {
    const char* name;
    AckForm ack;
    bool answersPots;       // "POTGAIN", "POTDEV" acknowledged
    bool answersTestModes;  // "BALANCE", "PSUDO" acknowledged
    bool patternText;       // "PSUDOnn": a bare R8, the pattern's header and nn numbered text lines
    bool answersRam;        // "DA" answered
    bool rssiValue;         // "RSSI": one R8 at 0 carrying the RSSI value (else a diagnostic block)
    friend void PrintTo(const ModemManner& m, std::ostream* os) { *os << m.name; }
};
// clang-format off
inline const ModemManner kLenientModem = {"lenient: acknowledges every line", AckForm::EndPair, true, true, false, true, false};
inline const ModemManner kK45Responder = {"the K45 command responder", AckForm::EndPair, false, true, true, false, true};
inline const ModemManner kTerseModem = {"bare acknowledgements, test modes and pots unanswered", AckForm::Bare, false, false, false, true, false};
inline const ModemManner kModemManners[] = {kK45Responder, kTerseModem, kLenientModem};
// clang-format on

// One fault on one line, as a bench sees them: the line or its reply lost, the reply late by
// less or more than the dialogue's response time, a record of it garbled, a stray status.
struct LineFault {
    const char* name;
    ModemFault::Kind kind;
    int arg = 0;
    friend void PrintTo(const LineFault& f, std::ostream* os) { *os << f.name; }
};
inline std::vector<LineFault> LineFaults(int responseMs) {
    return {
        {"line lost", ModemFault::LineLost},
        {"reply lost", ModemFault::Silence},
        {"acknowledgement garbled", ModemFault::GarbleAck},
        {"end record garbled", ModemFault::GarbleEnd},
        {"late within the time-out", ModemFault::Late, responseMs / 2},
        {"late past the time-out", ModemFault::Late, responseMs + responseMs / 2},
        {"stray status before the acknowledgement", ModemFault::StrayStatus},
    };
}

// The same answer, or a part of it, coming again, a lone acknowledgement, replies run together in
// one read: what a modem that repeats itself or a line that gathers bytes gives the reader. A lone
// acknowledgement the instant the line came is none of them: no reader could tell it from the
// modem's own quick answer to that line.
inline std::vector<LineFault> RepeatFaults(int responseMs) {
    return {
        {"whole reply again at once", ModemFault::Twice, 0},
        {"whole reply again 1 ms behind", ModemFault::Twice, 1},
        {"whole reply again 10 ms behind", ModemFault::Twice, 10},
        {"whole reply again 700 ms later", ModemFault::Twice, 700},
        {"end pair again", ModemFault::EndPairAgain, 1},
        {"closing record again", ModemFault::CloseAgain, 20},
        {"lone acknowledgement in a pause", ModemFault::LoneAck, responseMs / 4},
        {"lone acknowledgement inside the reply", ModemFault::LoneAckInside, 0},
        {"all replies in one read", ModemFault::OneRead, responseMs / 2},
    };
}

// The kinds RepeatFaults lists: they add to an answer or gather it, and strike a line only when
// that changed what went on the wire.
inline bool IsRepeatFault(ModemFault::Kind kind) {
    switch (kind) {
    case ModemFault::Twice:
    case ModemFault::EndPairAgain:
    case ModemFault::CloseAgain:
    case ModemFault::LoneAck:
    case ModemFault::LoneAckInside:
    case ModemFault::OneRead: return true;
    default: return false;
    }
}

// Words, such as a fault's name, as a part of a test's name: each word capitalised, blanks and
// signs left out ("end pair again": "EndPairAgain").
std::string CamelCase(const std::string& words);

// One way of answering: the acknowledgement, where the block's data stands and its records by size
// (empty: the form's own split).
struct AnswerForm {
    const char* name;
    AckForm ack;
    DataForm data;
    std::vector<int> split;
    friend void PrintTo(const AnswerForm& f, std::ostream* os) { *os << f.name; }
};
// Every form a dialogue reads: the K45 modem's own first, then the simpler forms and other splits.
// clang-format off
inline const AnswerForm kAnswerForms[] = {
    {"end pair, data at 4000, 4016 and 6000", AckForm::EndPair, DataForm::MemoryAddresses, {}},
    {"end pair, data from 0", AckForm::EndPair, DataForm::BlockOffsets, {}},
    {"bare, data at 4000, 4016 and 6000", AckForm::Bare, DataForm::MemoryAddresses, {}},
    {"bare, data from 0", AckForm::Bare, DataForm::BlockOffsets, {}},
    {"end pair, data from 4000 in one record", AckForm::EndPair, DataForm::MemoryAddresses, {42}},
    {"end pair, data from 4000 as 4 + 38 bytes", AckForm::EndPair, DataForm::MemoryAddresses, {4, 38}},
    {"end pair, data from 4000 as 1 + 40 + 1 bytes", AckForm::EndPair, DataForm::MemoryAddresses, {1, 40, 1}},
    {"end pair, data from 0 as 16 + 16 + 10 bytes", AckForm::EndPair, DataForm::BlockOffsets, {16, 16, 10}},
    {"bare, data from 4000 as seven records of 6", AckForm::Bare, DataForm::MemoryAddresses, {6, 6, 6, 6, 6, 6, 6}},
    {"bare, data from 0 as 16 + 16 + 10 bytes", AckForm::Bare, DataForm::BlockOffsets, {16, 16, 10}},
};
// clang-format on

// How soon a modem answers a line once it has it: at once (a fast simulator, a USB modem), in a
// millisecond, or a few.
inline constexpr int kAnswerDelaysMs[] = {0, 1, 3, 5};

// How the bytes of one answer are handed to the line.
enum class ModemChunking {
    PerLine,   // one write per line or record
    OneChunk,  // the whole answer in one write, delivered to the host as one chunk
    Split,     // each line in two writes, splitPauseMs apart, so it reaches the host in pieces
};

struct ReceivedLine {
    std::string text;       // without the line end
    std::int64_t atMs;      // virtual time its end arrived
    bool reached = true;    // false: lost on its way (LineLost)
    bool answered = false;  // the modem wrote an answer to it
};

struct ProgramRecord {
    std::int32_t address;
    std::vector<std::uint8_t> data;
    std::int64_t atMs;
};

class SimulatedModem {
public:
    explicit SimulatedModem(VirtualScheduler& scheduler);
    ~SimulatedModem();
    SimulatedModem(const SimulatedModem&) = delete;
    SimulatedModem& operator=(const SimulatedModem&) = delete;

    // On end B of the cable (the host's port object drives end A).
    void attach(NullModemPair& cable);
    // On the master of a pseudo-terminal: call servicePty() to take what the host wrote.
    void attach(PtyPair& pty);
    // Reads the master and answers; returns the bytes taken.
    std::size_t servicePty();

    // The image packed from a record with the layout its eepromVersion and model select;
    // setupTime is stamped with nowLocal. False when no layout matches.
    bool loadRecord(const AppState& app, const ModemParameters& record, std::int64_t nowLocal);
    void loadImage(const ParameterImage& image);
    // The image as a record (the program's own decoder).
    bool decodeInto(const AppState& app, ModemParameters& record) const;

    void addFault(const ModemFault& fault) { faults_.push_back({fault, 0, 0, std::make_shared<bool>(false)}); }
    void clearFaults();
    // Faults handed to it (cleared ones too) that never met a line they were to strike (the
    // repeating kinds and OneRead: never changed what went on the wire).
    int unmetFaults() const;

    // ---- settings
    std::string versionText = "K45MR V6.02";
    std::string notice = "Copyright (c) 2026 K45 Firmware";
    int replyDelayMs = 5;
    ModemManner manner = kLenientModem;
    AckForm ackForm = AckForm::EndPair;
    // Answers as `m` from now on (its acknowledgement form too).
    void answerAs(const ModemManner& m) {
        manner = m;
        ackForm = m.ack;
    }
    DataForm dataForm = DataForm::MemoryAddresses;
    ModemChunking chunking = ModemChunking::PerLine;
    int splitPauseMs = 30;
    // Answers in `form` from now on.
    void answerIn(const AnswerForm& form) {
        ackForm = form.ack;
        dataForm = form.data;
        diagRecordSizes = form.split;
    }

    // ---- state and logs
    ParameterImage image{};
    std::array<std::uint8_t, 768> ram{};
    std::vector<ReceivedLine> received;
    std::vector<ReceivedLine> lost;         // lines that never reached it (LineLost)
    std::vector<ReceivedLine> taken;        // every line that came, lost ones too, in order
    std::vector<ProgramRecord> programmed;  // accepted "S1" records, in order
    std::vector<int> channelCommands;       // values of the "CHANNEL" commands
    int endRecords = 0;                     // "S9" records received
    bool restarted = false;                 // a Reset fault has struck; answers every line as "?"
    std::string sentBytes;                  // everything the modem wrote

    // Lines received that start with prefix.
    std::vector<ReceivedLine> linesStartingWith(const std::string& prefix) const;
    // The step a line is, as the modem counts its faults' occurrences; nothing for a line it
    // does not know (and leaves unanswered).
    static std::optional<ModemStep> StepOf(const std::string& line);

    // ---- radio tuning
    using DiagBlock = std::array<std::uint8_t, 42>;
    DiagBlock diagBlock{};              // the answer to "AS" (and to "AT" when samples is empty)
    std::vector<DiagBlock> samples;     // the answers to the next "AT"s, taken from the front
    bool splitDiagBlocks = false;       // a block in three data records (16 + 16 + 10)
    std::vector<int> diagRecordSizes;   // else the block's data records, by size (empty: the form's)
    int diagDelayMs = -1;               // a diagnostic answer leaves after this (-1: replyDelayMs)
    std::vector<int> diagDelaysMs;      // the next diagnostic answers' delays, taken from the front
    int diagRecordGapMs = 0;            // and its data records this far apart (one write per line)
    std::vector<int> balanceCommands;   // seconds of the "BALANCE" commands
    int endTests = 0;                   // "T0" lines answered

    // ---- test panels and calibration: "RSSI" answers as "AS"; "CSWITCH" with R8 at 0 carrying
    // switchSetting as its one data byte; "PSUDOnn", "POTGAINnn", "POTDEVnn" acknowledged (as
    // the manner has it).
    int switchSetting = 0;
    int rssiLevel = 0;                  // the value "RSSI" gets from a modem that answers with one
    std::vector<int> pseudoCommands;    // counts of the "PSUDO" commands taken
    std::vector<int> potCommands;       // values of the "POTGAIN" and "POTDEV" commands taken

private:
    struct ActiveFault {
        ModemFault fault;
        int seen;
        int applied;
        std::shared_ptr<bool> met;  // it struck a line (changed what went on the wire)
    };
    void take(const std::string& bytes);
    void handleLine(const std::string& line);
    // The answer to a line that reached the modem (handleLine's, after the faults are chosen).
    void respond(const std::string& line, bool known, ModemStep step, bool wasRestarted);
    // The faults on the line now being answered.
    const ModemFault* now(ModemFault::Kind kind) const;
    // The line's faults of this kind have changed what went on the wire.
    void strike(ModemFault::Kind kind);
    // The pieces of an answer with this line's faults applied (garbled records, a stray status).
    std::vector<std::string> faulted(std::vector<std::string> pieces) const;
    void handleTuningLine(const std::string& line, ModemStep step);
    std::vector<std::string> diagAnswer(const DiagBlock& block);
    // The acknowledgement of a command in the modem's form; without its final R8 for NoAck.
    std::vector<std::string> commandAck(bool noAck) const;
    void handlePanelLine(const std::string& line, ModemStep step);
    // The delay of the next diagnostic answer: diagDelaysMs' front, else diagDelayMs.
    int nextDiagDelay();
    std::vector<ModemFault> faultsFor(ModemStep step);
    // delayMs -1: replyDelayMs; gapMs: data records that far apart (one write per line only).
    void answer(std::vector<std::string> pieces, int delayMs = -1, int gapMs = 0);
    struct Written {
        std::int64_t lastWriteMs;  // the last of its writes
        std::int64_t offMs;        // its last byte reaches the host
    };
    // Writes pieces from startMs on in the modem's chunking.
    Written writeFrom(const std::vector<std::string>& pieces, std::int64_t startMs, int gapMs = 0);
    // A write at atMs, noted on the modem's account of its output.
    void writeAt(std::int64_t atMs, const std::string& bytes);
    // When the last byte of everything written up to atMs (planned writes too) reaches the host.
    std::int64_t offWireMs(std::int64_t atMs);
    // Holds what reaches the host until untilMs (and while later holds last), then hands it over at once.
    void holdDelivery(std::int64_t untilMs);
    void releaseDelivery();
    void send(const std::string& bytes);
    std::vector<std::string> dump(const std::uint8_t* memory, int blocks);
    // The "PSUDO" pattern's header and numbered lines, each after the one before has left;
    // answers to later lines do not wait for them.
    void sendPattern(int lines);

    VirtualScheduler& sched_;
    NullModemPair* cable_ = nullptr;
    PtyPair* pty_ = nullptr;
    std::string lineBuf_;
    std::vector<ActiveFault> faults_;
    std::vector<std::shared_ptr<bool>> cleared_;  // whether each cleared fault struck
    std::vector<ModemFault> now_;   // faults on the line being answered
    std::vector<std::shared_ptr<bool>> nowMet_;  // and whether each struck
    std::int64_t busyUntilMs_ = 0;  // answers leave in order
    // The output as the modem accounts for it, so that an answer's end on the wire is known when
    // it is planned: writes not yet folded (by time, ties in order), then the run of back-to-back
    // bytes they folded into, as the cable times it.
    std::multimap<std::int64_t, std::size_t> planned_;
    std::int64_t runStartUs_ = 0;
    std::int64_t runBytes_ = 0;
    std::int64_t freeUs_ = 0;  // the last byte planned so far leaves the wire
    bool holding_ = false;     // the cable to the host is stalled by the modem
    std::int64_t holdUntilMs_ = 0;
    std::int64_t oneReadUntilMs_ = -1;  // writes until then join one read (OneRead)
    std::shared_ptr<bool> oneReadMet_;
    std::string ptyHeld_;  // on a pseudo-terminal, what one read gathers
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// What ends every line and record the modem writes.
inline constexpr const char* kCrLf = "\r\n";
// Reply records as the modem writes them (without the line end).
std::string AckRecord();                   // "R80200FD"
std::string StatusRecord(int status);      // R8 with that status byte
std::string EndRecord();                   // "R9030000FC"
std::string DataRecord(std::int32_t address, const std::uint8_t* data, int count);
std::string ValueRecord(int value);        // R8 at 0 carrying one data byte
std::string StrayStatusRecord();           // R8 at address 3
// The record with its checksum spoilt.
std::string Garbled(const std::string& record);
// A record's bytes after its letter and type digit (count, address, data, checksum), when its
// count and checksum hold; nothing when they do not.
std::optional<std::vector<int>> IntactRecord(const std::string& record);
// A type-8 record at address 0, whatever its byte count: the record that closes a reply (an
// acknowledgement, or a value the modem answers with). A status at another address closes none.
bool ClosesReply(const std::string& record);

// The record faults of one answer (GarbleAck, GarbleEnd, GarbleData, StrayStatus), applied
// record by record as the answer goes out; the simulated modem and the faulty line both use it.
class RecordFaults {
public:
    // Arms `kind` for this answer (a kind that is no record fault is ignored); `arg` is
    // GarbleData's record number (from 0).
    void add(ModemFault::Kind kind, int arg = 0);
    // One whole record (its line end included, if any): what goes out in its place, in order.
    std::vector<std::string> apply(const std::string& record);
    // A byte of the answer was changed or added.
    bool spoilt() const { return spoilt_; }

private:
    bool ack_ = false, end_ = false, stray_ = false;
    int data_ = -1;
    int dataSeen_ = 0;
    bool spoilt_ = false;
};

}  // namespace k45::test
