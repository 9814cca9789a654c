// One fault on one command at each step of the programming dialogues: the read, the write and
// the clone, the version request, the current-parameter reader and the memory read. The line to
// the modem loses the command or its reply, delivers the reply late (within the time-out, past
// it, or after the dialogue gave up), garbles a record of it, or the cable end is pulled. In
// every row a success is reported only for what the modem acknowledged, an image or a record
// comes from one reply of the right command, and the dialogue ends or recovers within its
// resends; after a failure the next attempt works and takes nothing of the replies still late.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "programming/dialogue_views.h"
#include "programming/mem_read.h"
#include "programming/parms_get_current.h"
#include "programming/rdwr_rig.h"
#include "programming/ver_reqst.h"

namespace k45::test {
namespace {

const char* const kNoMemoryText = "Unable to Complete Reading of Memory!";
const char* const kLostPortText = "Lost Com Port 1\r\nThe adapter was unplugged.";

// ---- the table

enum class Subject { Read, Write, Clone, Version, Current, Memory };

struct SubjectInfo {
    const char* name;
    int responseMs;
    int tries;     // sends of one command before the dialogue gives up on a silent modem
    int maxSends;  // sends of one command at most: the exchange sends a line once more when
                   // a reply that may have been its own went to an earlier line
};

SubjectInfo InfoOf(Subject s) {
    switch (s) {
    case Subject::Read: return {"read", ParmsRdWrDialogue::kResponseMs, 4, 4};
    case Subject::Write: return {"write", ParmsRdWrDialogue::kResponseMs, 4, 4};
    case Subject::Clone: return {"clone", ParmsRdWrDialogue::kResponseMs, 4, 4};
    case Subject::Version: return {"version", VerReqstDialogue::kResponseMs, 4, 4};
    case Subject::Current: return {"current", ParmsGetCurrentDialogue::kResponseMs, 4, 4};
    case Subject::Memory: return {"memory", MemReadDialogue::kResponseMs, 1, 2};
    }
    return {"", 0, 0, 0};
}

// One command of a dialogue: its step, how many lines of that step go before it, and the
// message the dialogue gives when the modem stops answering it.
struct Step {
    const char* name;
    ModemStep step;
    int after;
    const char* failText;
};

std::vector<Step> StepsOf(Subject s) {
    const Step version{"version", ModemStep::Version, 0, kNoVersionText};
    const Step dump{"dump", ModemStep::Dump, 0, kNoReadText};
    switch (s) {
    case Subject::Read:
    case Subject::Current: return {version, dump};
    case Subject::Write:
        return {version,
                dump,
                {"first_block", ModemStep::Program, 0, kNoProgramText},
                {"last_block", ModemStep::Program, 19, kNoProgramText},
                {"redirect", ModemStep::Channel, 0, kNoChannelText},
                {"end_record", ModemStep::End, 0, kNoProgramEndText}};
    case Subject::Clone:
        return {version,
                dump,
                {"first_block", ModemStep::Program, 0, kNoProgramText},
                {"last_block", ModemStep::Program, 13, kNoProgramText},
                {"end_record", ModemStep::End, 0, kNoProgramEndText}};
    case Subject::Version: return {version};
    case Subject::Memory:
        return {{"eeprom", ModemStep::Dump, 0, kNoMemoryText}, {"ram", ModemStep::DumpRam, 0, kNoMemoryText}};
    }
    return {};
}

// The start of the step's line on the wire.
std::string PrefixOf(ModemStep s) {
    switch (s) {
    case ModemStep::Version: return "?";
    case ModemStep::Dump: return "DE";
    case ModemStep::DumpRam: return "DA";
    case ModemStep::Program: return "S1";
    case ModemStep::Channel: return "CHANNEL";
    case ModemStep::End: return "S9";
    default: return "";
    }
}

bool CarriesData(ModemStep s) { return s == ModemStep::Dump || s == ModemStep::DumpRam; }

enum class Fault {
    LineLost,         // the command never reaches the modem
    ReplyLost,        // the modem's whole reply is lost
    LateWithin,       // the reply comes half a response time late
    LatePast,         // the reply comes one and a half response times late
    LateAfterGiveUp,  // every try but the last lost, the last answered after the give-up
    AckGarbled,       // the closing acknowledgement arrives with a bad checksum
    EndGarbled,       // the end record arrives with a bad checksum
    DataGarbled,      // the third data record arrives with a bad checksum
    StrayStatus,      // a type-8 record at address 3 just before the acknowledgement
    DeviceLost,       // the cable end is pulled as the command goes out
    // The repeat faults (RepeatFaults): the reply or a part of it again, a lone acknowledgement,
    // replies gathered into one read.
    AgainAtOnce,     // the whole reply again right behind it
    AgainBehind1,    // ... 1 ms behind
    AgainBehind10,   // ... 10 ms behind
    AgainLater700,   // ... 700 ms later
    EndPairAgain,    // its end record and acknowledgement again
    CloseAgain,      // its closing record alone again
    LoneAckInPause,  // a lone acknowledgement a quarter of a response time after it
    LoneAckInside,   // a lone acknowledgement between the reply's first and second records
    OneRead,         // everything the modem writes in half a response time after the line, in one read
};
constexpr Fault kFaults[] = {Fault::LineLost,        Fault::ReplyLost,     Fault::LateWithin,    Fault::LatePast,
                             Fault::LateAfterGiveUp, Fault::AckGarbled,    Fault::EndGarbled,    Fault::DataGarbled,
                             Fault::StrayStatus,     Fault::DeviceLost,    Fault::AgainAtOnce,   Fault::AgainBehind1,
                             Fault::AgainBehind10,   Fault::AgainLater700, Fault::EndPairAgain,  Fault::CloseAgain,
                             Fault::LoneAckInPause,  Fault::LoneAckInside, Fault::OneRead};

// Each repeat fault as the fakes list it: its kind and argument are taken from there.
struct Repeat {
    Fault fault;
    const char* listed;
};
constexpr Repeat kRepeats[] = {
    {Fault::AgainAtOnce, "whole reply again at once"},
    {Fault::AgainBehind1, "whole reply again 1 ms behind"},
    {Fault::AgainBehind10, "whole reply again 10 ms behind"},
    {Fault::AgainLater700, "whole reply again 700 ms later"},
    {Fault::EndPairAgain, "end pair again"},
    {Fault::CloseAgain, "closing record again"},
    {Fault::LoneAckInPause, "lone acknowledgement in a pause"},
    {Fault::LoneAckInside, "lone acknowledgement inside the reply"},
    {Fault::OneRead, "all replies in one read"},
};

// The listed repeat fault the row's fault is; nothing for the other faults.
std::optional<LineFault> RepeatOf(Fault f, int responseMs) {
    for (const Repeat& r : kRepeats) {
        if (r.fault != f) continue;
        for (const LineFault& l : RepeatFaults(responseMs))
            if (std::string(l.name) == r.listed) return l;
    }
    return std::nullopt;
}

const char* NameOf(Fault f) {
    switch (f) {
    case Fault::LineLost: return "line_lost";
    case Fault::ReplyLost: return "reply_lost";
    case Fault::LateWithin: return "late_within_the_time_out";
    case Fault::LatePast: return "late_past_the_time_out";
    case Fault::LateAfterGiveUp: return "late_after_the_give_up";
    case Fault::AckGarbled: return "acknowledgement_garbled";
    case Fault::EndGarbled: return "end_record_garbled";
    case Fault::DataGarbled: return "data_record_garbled";
    case Fault::StrayStatus: return "stray_status";
    case Fault::DeviceLost: return "device_lost";
    case Fault::AgainAtOnce: return "whole_reply_again_at_once";
    case Fault::AgainBehind1: return "whole_reply_again_1_ms_behind";
    case Fault::AgainBehind10: return "whole_reply_again_10_ms_behind";
    case Fault::AgainLater700: return "whole_reply_again_700_ms_later";
    case Fault::EndPairAgain: return "end_pair_again";
    case Fault::CloseAgain: return "closing_record_again";
    case Fault::LoneAckInPause: return "lone_acknowledgement_in_a_pause";
    case Fault::LoneAckInside: return "lone_acknowledgement_inside_the_reply";
    case Fault::OneRead: return "all_replies_in_one_read";
    }
    return "";
}

// The modems of the table: both answer every command of these dialogues, one acknowledging
// with the end pair as the K45 modem does, one with a bare acknowledgement.
struct Manner {
    const char* name;
    const ModemManner* manner;
};
const Manner kManners[] = {{"end_pair", &kLenientModem}, {"bare", &kTerseModem}};

struct Row {
    Manner manner;
    Subject subject;
    Step step;
    Fault fault;
    friend void PrintTo(const Row& r, std::ostream* os) {
        *os << r.manner.name << ", " << InfoOf(r.subject).name << ", " << r.step.name << ", " << NameOf(r.fault);
    }
};

// Whether the modem's answer to the step holds an end record before its acknowledgement, and
// so two records or more: a dump always does, a command only from a modem that acknowledges
// with the end pair, the version request never (its line is text, then the acknowledgement).
bool AnswerHasEndPair(const Manner& m, ModemStep s) {
    return CarriesData(s) || (s != ModemStep::Version && m.manner->ack == AckForm::EndPair);
}

// Whether the fault can strike the step: a garbled data record needs data, and a repeat of the
// end pair or an acknowledgement inside the reply needs an answer with an end record.
bool CanStrike(Fault f, const Manner& m, ModemStep s) {
    switch (f) {
    case Fault::DataGarbled: return CarriesData(s);
    case Fault::EndPairAgain:
    case Fault::LoneAckInside: return AnswerHasEndPair(m, s);
    default: return true;
    }
}

std::vector<Row> AllRows() {
    std::vector<Row> rows;
    for (const Manner& m : kManners)
        for (Subject s :
             {Subject::Read, Subject::Write, Subject::Clone, Subject::Version, Subject::Current, Subject::Memory})
            for (const Step& step : StepsOf(s))
                for (Fault f : kFaults)
                    if (CanStrike(f, m, step.step)) rows.push_back({m, s, step, f});
    return rows;
}

std::string RowName(const ::testing::TestParamInfo<Row>& info) {
    const Row& r = info.param;
    return std::string(r.manner.name) + "_" + InfoOf(r.subject).name + "_" + r.step.name + "_" + NameOf(r.fault);
}

// The faults on the modem that make the row's fault.
std::vector<ModemFault> ModemFaultsOf(const Row& r) {
    const SubjectInfo info = InfoOf(r.subject);
    const ModemStep s = r.step.step;
    const int after = r.step.after;
    const int late = info.responseMs + info.responseMs / 2;
    switch (r.fault) {
    case Fault::LineLost: return {{ModemFault::LineLost, s, 0, 1, after}};
    case Fault::ReplyLost: return {{ModemFault::Silence, s, 0, 1, after}};
    case Fault::LateWithin: return {{ModemFault::Late, s, info.responseMs / 2, 1, after}};
    case Fault::LatePast: return {{ModemFault::Late, s, late, 1, after}};
    case Fault::LateAfterGiveUp: {
        std::vector<ModemFault> f;
        if (info.tries > 1) f.push_back({ModemFault::Silence, s, 0, info.tries - 1, after});
        f.push_back({ModemFault::Late, s, late, 1, after + info.tries - 1});
        return f;
    }
    case Fault::AckGarbled: return {{ModemFault::GarbleAck, s, 0, 1, after}};
    case Fault::EndGarbled: return {{ModemFault::GarbleEnd, s, 0, 1, after}};
    case Fault::DataGarbled: return {{ModemFault::GarbleData, s, 2, 1, after}};
    case Fault::StrayStatus: return {{ModemFault::StrayStatus, s, 0, 1, after}};
    case Fault::DeviceLost: return {};
    default: break;
    }
    const std::optional<LineFault> repeat = RepeatOf(r.fault, info.responseMs);
    if (!repeat) {
        ADD_FAILURE() << NameOf(r.fault) << " is not among the listed repeat faults";
        return {};
    }
    return {{repeat->kind, s, repeat->arg, 1, after}};
}

bool IsRepeat(Fault f) {
    return std::any_of(std::begin(kRepeats), std::end(kRepeats), [f](const Repeat& r) { return r.fault == f; });
}

// Whether the dialogue gets over the row's fault: those with resends get over any single lost,
// late or garbled reply; the memory read, which never asks again, only over one that still
// brings everything in time. A reply again or a lone acknowledgement takes nothing from the one
// whole reply the memory read takes its dump from; but a dump gathered into one read reaches
// the host only once its last byte is off the wire, and at 9600 baud either memory's dump is
// longer on the wire than the memory read's one time-out: nothing of it has come when that
// runs out, as with a reply late past it.
bool Recovers(const Row& r) {
    if (r.fault == Fault::DeviceLost || r.fault == Fault::LateAfterGiveUp) return false;
    if (InfoOf(r.subject).tries > 1) return true;
    // A whole EEPROM dump again 10 ms behind comes later than a modem that answers at once
    // could answer "DA": taken for the RAM's answer, it is too short, and the dump fails.
    if (r.fault == Fault::AgainBehind10 && r.step.step == ModemStep::Dump) return false;
    if (IsRepeat(r.fault)) return r.fault != Fault::OneRead;
    return r.fault == Fault::LateWithin || r.fault == Fault::StrayStatus;
}

// ---- the rig

// Boxes of the dialogues, with the moment each showed and how many end records the modem had
// taken by then.
struct WatchedDialogs : ScriptedDialogs {
    struct Seen {
        std::string text;
        std::string title;
        std::int64_t atMs;
        int endRecords;
    };
    std::function<Seen(const std::string&, const std::string&)> snapshot;
    std::vector<Seen> seen;
    MsgAnswer messageBox(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon) override {
        if (snapshot) seen.push_back(snapshot(text, title));
        return ScriptedDialogs::messageBox(text, title, buttons, icon);
    }
};

class FaultRig : public ReadWriteRig {
protected:
    FaultRig() {
        ctx.state.dialogs = &boxes;
        boxes.answerAllBoxes(MsgAnswer::OK);
        dialogs.answerAllBoxes(MsgAnswer::OK);
        boxes.snapshot = [this](const std::string& text, const std::string& title) {
            return WatchedDialogs::Seen{text, title, sched.nowMs(), modem.endRecords};
        };
        hostRecord = ctx.state.mainParameters;
        hostRecord.comment = "Edited on the host";
        hostRecord.serialNumber = 777;
        hostRecord.channelOverride = 5;
        ctx.state.mainParameters = hostRecord;
        verView.onClose = [this] { ver.Unload(); };
        getView.onClose = [this] { reader.Unload(); };
        // The RAM differs from the EEPROM at every address, so a byte of one never passes for
        // the other's.
        for (std::size_t a = 0; a < modem.ram.size(); ++a)
            modem.ram[a] = static_cast<std::uint8_t>((a < 640 ? modem.image[a] : a) ^ 0x5A);
    }
    ~FaultRig() override { ctx.state.dialogs = &dialogs; }

    // The dialogue starts as its opener starts it.
    void Start(Subject s) {
        mark_ = hostWrites().size();
        endRecordsAtStart_ = modem.endRecords;
        startMs_ = sched.nowMs();
        switch (s) {
        case Subject::Read:
        case Subject::Write:
        case Subject::Clone:
            dlg.RegisterForParms(&client);
            dlg.RegisterForProgComplete(&client);
            Open(s == Subject::Read    ? ParmsMode::ReadProgrammable
                 : s == Subject::Write ? ParmsMode::WriteAll
                                       : ParmsMode::CloneProgrammable,
                 false);
            dlg.OK();
            break;
        case Subject::Version:
            ver.setSettings({.autoStart = true});
            ver.Load();
            ver.Activate();
            break;
        case Subject::Current: RequestCurrentParameters(reader, client); break;
        case Subject::Memory:
            if (!mem.loaded()) {
                mem.Load();
                mem.Activate();
            }
            mem.Update();
            break;
        }
    }
    // The dialogue has ended: its window closed, or its request answered.
    bool Ended(Subject s) const {
        switch (s) {
        case Subject::Read:
        case Subject::Write:
        case Subject::Clone: return !dlg.loaded();
        case Subject::Version:
            return !ver.loaded() || (ver.requestState() == VerRequestState::Idle && hostWrites().size() > mark_);
        case Subject::Current: return !reader.loaded();
        case Subject::Memory: return mem.readState() == MemReadState::Idle;
        }
        return true;
    }
    [[nodiscard]] bool RunToEnd(Subject s) {
        return sched.advanceUntil([&] { return Ended(s); }, 120000);
    }

    // The modem changes what it holds: a reply built before the change shows as stale. Its
    // record and version change; for the memory read every byte of both memories but the
    // layout version (the RAM still differs from the EEPROM everywhere).
    void ChangeModem(Subject s) {
        if (s == Subject::Memory) {
            for (std::size_t a = 1; a < 640; ++a) modem.image[a] ^= 0xA5;
            for (std::uint8_t& b : modem.ram) b ^= 0x33;
            return;
        }
        modemRecord.serialNumber += 1;
        modemRecord.comment = "Changed " + std::to_string(modemRecord.serialNumber);
        EXPECT_TRUE(modem.loadRecord(ctx.state, modemRecord, kModemStamp));
        modem.versionText = "K45MR V6." + std::to_string(modemRecord.serialNumber % 100);
    }

    // What the host holds now of the modem: the records and images the dialogues keep.
    struct Held {
        ModemParameters mainParameters, currentParameters;
        std::array<std::int16_t, MemReadDialogue::kEepromBytes + 1> eeprom{};
        std::array<std::int16_t, MemReadDialogue::kRamBytes + 1> ram{};
    };
    Held HeldNow() const {
        return {ctx.state.mainParameters, ctx.state.currentParameters, mem.eepromImage(), mem.ramImage()};
    }

    // ---- the checks of every row

    // A success the modem's answers bear out: each kind of result exactly what the modem holds.
    void ExpectSuccess(Subject s) {
        switch (s) {
        case Subject::Read:
            ASSERT_EQ(boxes.seen.size(), 1u);
            EXPECT_EQ(boxes.seen[0].text, "Reading Parameters Complete.");
            EXPECT_TRUE(dlg.parmsWereFound());
            EXPECT_EQ(ctx.state.mainParameters, ModemHolds(ctx.state.mainParameters));
            EXPECT_EQ(ctx.state.mainParameters.serialNumber, modemRecord.serialNumber);
            break;
        case Subject::Write:
        case Subject::Clone: {
            ASSERT_EQ(boxes.seen.size(), 1u);
            const WatchedDialogs::Seen& done = boxes.seen[0];
            EXPECT_EQ(done.text, "Programming Complete!");
            // The modem had taken the end record, and had time to answer it, before the box.
            EXPECT_GT(done.endRecords, endRecordsAtStart_);
            const auto s9 = modem.linesStartingWith("S9");
            ASSERT_FALSE(s9.empty());
            const auto first = std::find_if(s9.begin(), s9.end(), [&](const auto& l) { return l.atMs >= startMs_; });
            ASSERT_NE(first, s9.end());
            EXPECT_GE(done.atMs, first->atMs + modem.replyDelayMs);
            // And its answer had reached the host: an acknowledgement that came before it (a copy
            // of the redirect's or the last block's, a lone one) is not the end record's.
            const std::optional<std::int64_t> answered = AnswerArrivedUs(first->atMs);
            ASSERT_TRUE(answered.has_value()) << "no answer to the end record";
            EXPECT_GE(done.atMs * 1000, *answered)
                << "the end record's answer was off the wire at " << *answered << " us";
            EXPECT_TRUE(dlg.programCompleted());
            EXPECT_EQ(client.completes, std::vector<bool>{true});
            for (std::int32_t a = 0; a <= dlg.endAddress(); ++a)
                ASSERT_EQ(modem.image[static_cast<std::size_t>(a)],
                          dlg.transferImage()[static_cast<std::size_t>(a)] & 0xFF)
                    << "byte " << a;
            break;
        }
        case Subject::Version:
            EXPECT_TRUE(boxes.seen.empty());
            EXPECT_TRUE(ver.loaded());
            EXPECT_EQ(verView.upper, modem.versionText);
            EXPECT_EQ(verView.lower, modem.notice);
            // Nothing but the answer to this request was ever shown.
            for (const std::string& u : verView.shown)
                EXPECT_TRUE(u == "Reading Modem's Version" || u == modem.versionText) << u;
            break;
        case Subject::Current:
            EXPECT_TRUE(boxes.seen.empty());
            EXPECT_EQ(client.parms, std::vector<bool>{true});
            EXPECT_EQ(ctx.state.currentParameters, ModemHolds(ctx.state.currentParameters));
            EXPECT_EQ(ctx.state.currentParameters.serialNumber, modemRecord.serialNumber);
            break;
        case Subject::Memory:
            EXPECT_TRUE(boxes.seen.empty());
            for (std::size_t a = 0; a < 640; ++a) ASSERT_EQ(mem.eepromImage()[a], modem.image[a]) << "EEPROM " << a;
            for (std::size_t a = 0; a < 768; ++a) ASSERT_EQ(mem.ramImage()[a], modem.ram[a]) << "RAM " << a;
            break;
        }
    }

    // A failure told in the step's own words, with nothing claimed and nothing kept of it.
    void ExpectFailure(const Row& r, const Held& before) {
        ASSERT_FALSE(boxes.seen.empty());
        EXPECT_EQ(boxes.seen.back().text, r.step.failText);
        for (const auto& b : boxes.seen) EXPECT_NE(b.title, "Complete") << b.text;
        switch (r.subject) {
        case Subject::Read:
        case Subject::Write:
        case Subject::Clone:
            EXPECT_FALSE(dlg.loaded());
            EXPECT_FALSE(dlg.parmsWereFound());
            EXPECT_FALSE(dlg.programCompleted());
            EXPECT_EQ(client.parms, std::vector<bool>{false});
            EXPECT_EQ(client.completes, std::vector<bool>{false});
            EXPECT_EQ(ctx.state.mainParameters, before.mainParameters);
            break;
        case Subject::Version:
            EXPECT_FALSE(ver.loaded());
            for (const std::string& u : verView.shown) EXPECT_EQ(u, "Reading Modem's Version");
            break;
        case Subject::Current:
            EXPECT_EQ(client.parms, std::vector<bool>{false});
            EXPECT_EQ(ctx.state.currentParameters, before.currentParameters);
            break;
        case Subject::Memory:
            // An image is the last whole dump of its memory: nothing of a failed one is mixed
            // into it. The EEPROM dumped whole before a failed RAM dump is the modem's (its copy
            // again 10 ms behind fails the RAM's).
            if (r.step.step == ModemStep::DumpRam || r.fault == Fault::AgainBehind10) {
                for (std::size_t a = 0; a < 640; ++a) ASSERT_EQ(mem.eepromImage()[a], modem.image[a]) << a;
            } else {
                EXPECT_EQ(mem.eepromImage(), before.eeprom);
            }
            EXPECT_EQ(mem.ramImage(), before.ram);
            break;
        }
    }

    // When the modem's answer to a line it received at lineMs was whole at the host (its last bit
    // off the wire), in microseconds. The modem answers replyDelayMs after the line (later only
    // when the row makes it late), all of the answer at once; whatever it wrote before then (a
    // lone acknowledgement, a copy of an earlier answer) is no answer to that line, and a copy of
    // an earlier answer written in the same millisecond was planned earlier and goes first.
    std::optional<std::int64_t> AnswerArrivedUs(std::int64_t lineMs) const {
        const auto& log = cable.wireLog(Direction::BtoA);
        std::optional<std::int64_t> writtenMs, endUs;
        for (const WireChunk& c : log) {
            if (c.injected || c.writtenAtMs < lineMs + modem.replyDelayMs) continue;
            if (!writtenMs) writtenMs = c.writtenAtMs;
            if (c.writtenAtMs != *writtenMs) break;
            if (c.endUs < 0) return std::nullopt;
            endUs = std::max(endUs.value_or(0), c.endUs);
        }
        return endUs;
    }

    // No command went out more often than its tries allow.
    void ExpectWithinResends(Subject s) const {
        std::map<std::string, int> sent;
        const auto w = hostWrites();
        for (std::size_t i = mark_; i < w.size(); ++i) ++sent[w[i].bytes];
        for (const auto& [line, n] : sent) EXPECT_LE(n, InfoOf(s).maxSends) << line;
    }

    // The host's writes since the dialogue started that begin with prefix.
    int WritesSinceStart(const std::string& prefix) const {
        const auto w = hostWrites();
        int n = 0;
        for (std::size_t i = mark_; i < w.size(); ++i) n += w[i].bytes.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    void ClearRecords() {
        boxes.seen.clear();
        boxes.boxes.clear();
        dialogs.boxes.clear();
        client.parms.clear();
        client.completes.clear();
        verView.shown.clear();
    }

    WatchedDialogs boxes;
    ModemParameters hostRecord;
    RecordingVerView verView;
    VerReqstDialogue ver{DialogueLinks::Of(ctx), verView};
    RecordingGetView getView;
    ParmsGetCurrentDialogue reader{DialogueLinks::Of(ctx), getView};
    RecordingMemView memView;
    MemReadDialogue mem{DialogueLinks::Of(ctx), memView};
    std::size_t mark_ = 0;
    int endRecordsAtStart_ = 0;
    std::int64_t startMs_ = 0;
};

class DialogueFaults : public FaultRig, public ::testing::WithParamInterface<Row> {};

TEST_P(DialogueFaults, AreToldTrulyAndEndWithinTheResends) {
    const Row& r = GetParam();
    const Subject s = r.subject;
    modem.answerAs(*r.manner.manner);
    if (s == Subject::Memory) {
        // A whole dump first, then the modem's memory changes: a failed dump must leave the
        // first one as it was.
        Start(s);
        ASSERT_TRUE(RunToEnd(s));
        ExpectSuccess(s);
        ChangeModem(s);
    }
    ClearRecords();
    const Held before = HeldNow();
    for (const ModemFault& f : ModemFaultsOf(r)) modem.addFault(f);

    Start(s);
    std::size_t writesAtLoss = 0;
    std::optional<std::pair<std::int64_t, std::int64_t>> heldAnswer;  // the line's time, the box's
    if (r.fault == Fault::DeviceLost) {
        const std::string prefix = PrefixOf(r.step.step);
        ASSERT_TRUE(sched.advanceUntil([&] { return WritesSinceStart(prefix) > r.step.after; }, 60000));
        cable.a().unplug();
        writesAtLoss = hostWrites().size();
    }
    ASSERT_TRUE(RunToEnd(s));
    ExpectWithinResends(s);
    EXPECT_EQ(modem.unmetFaults(), 0) << "the fault never struck";
    if (Recovers(r)) {
        ExpectSuccess(s);
    } else {
        ExpectFailure(r, before);
        if (r.fault == Fault::OneRead) {
            // The failure is the time-out's: the struck line's answer was still held back then.
            const auto lines = modem.linesStartingWith(PrefixOf(r.step.step));
            const auto struck =
                std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.atMs >= startMs_; });
            ASSERT_NE(struck, lines.end());
            heldAnswer = {struck->atMs, boxes.seen.back().atMs};
        }
        if (r.fault == Fault::DeviceLost) {
            ASSERT_EQ(dialogs.boxes.size(), 1u);
            EXPECT_EQ(dialogs.boxes[0].text, kLostPortText);
            EXPECT_EQ(hostWrites().size(), writesAtLoss);  // nothing sent into the closed port
            cable.a().plugIn();
            if (s == Subject::Memory) {
                // The port opens again when the window registers again.
                mem.Unload();
                mem.Load();
                mem.Activate();
            }
        }
        // The next attempt, at once: the replies still late take no part in it.
        modem.clearFaults();
        ChangeModem(s);
        ClearRecords();
        Start(s);
        ASSERT_TRUE(RunToEnd(s));
        ExpectWithinResends(s);
        ExpectSuccess(s);
    }
    // Whatever was still on its way changes nothing, and nothing more goes out.
    const std::size_t writes = hostWrites().size();
    const Held after = HeldNow();
    const std::size_t shown = boxes.seen.size();
    sched.advance(15000);
    EXPECT_EQ(hostWrites().size(), writes);
    EXPECT_EQ(boxes.seen.size(), shown);
    EXPECT_EQ(ctx.state.mainParameters, after.mainParameters);
    EXPECT_EQ(ctx.state.currentParameters, after.currentParameters);
    EXPECT_EQ(mem.eepromImage(), after.eeprom);
    EXPECT_EQ(mem.ramImage(), after.ram);
    if (s == Subject::Version) {
        EXPECT_EQ(verView.upper, modem.versionText);
    }
    if (heldAnswer) {
        const std::optional<std::int64_t> arrived = AnswerArrivedUs(heldAnswer->first);
        ASSERT_TRUE(arrived.has_value());
        EXPECT_LT(heldAnswer->second * 1000, *arrived) << "the answer had come before the failure was told";
    }
}

INSTANTIATE_TEST_SUITE_P(OneFaultOnOneCommand, DialogueFaults, ::testing::ValuesIn(AllRows()), RowName);

TEST(DialogueFaultTable, HasEveryRepeatFaultTheFakesList) {
    for (const LineFault& l : RepeatFaults(1000))
        EXPECT_TRUE(std::any_of(std::begin(kRepeats), std::end(kRepeats), [&](const Repeat& r) {
            return std::string(r.listed) == l.name;
        })) << l.name;
    for (const Repeat& r : kRepeats) EXPECT_TRUE(RepeatOf(r.fault, 1000).has_value()) << r.listed;
}

// ---- the faults the dialogues had, each in its own scenario

using DialogueFaultCases = FaultRig;

TEST_F(DialogueFaultCases, AWriteIsCompleteOnlyOnceTheModemAcknowledgedTheEndRecordItself) {
    // The redirect is answered after its time-out, when it has gone again: the answer to the
    // second copy comes while the end record is on its way and must not pass for its answer.
    modem.addFault({ModemFault::Late, ModemStep::Channel, 3000});
    Start(Subject::Write);
    ASSERT_TRUE(RunToEnd(Subject::Write));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, "Programming Complete!");
    EXPECT_EQ(boxes.seen[0].endRecords, 1);
    ASSERT_EQ(modem.linesStartingWith("S9").size(), 1u);
    EXPECT_GT(boxes.seen[0].atMs, modem.linesStartingWith("S9")[0].atMs);
    EXPECT_EQ(hostWrites("CHANNEL").size(), 2u);
    EXPECT_EQ(hostWrites("S9").size(), 1u);  // its own acknowledgement came: no resend
    EXPECT_TRUE(dlg.programCompleted());
}

TEST_F(DialogueFaultCases, AGarbledEepromRecordFailsTheDumpAndLeavesTheEarlierImageWhole) {
    Start(Subject::Memory);
    ASSERT_TRUE(RunToEnd(Subject::Memory));
    const auto earlier = mem.eepromImage();
    ChangeModem(Subject::Memory);
    ASSERT_NE(modem.image[32], earlier[32]);
    modem.addFault({ModemFault::GarbleData, ModemStep::Dump, 2});  // the record at address 32
    const std::size_t mark = hostWrites().size();
    Start(Subject::Memory);
    ASSERT_TRUE(RunToEnd(Subject::Memory));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, kNoMemoryText);
    EXPECT_EQ(hostWrites().size() - mark, 1u);  // no "DA" after a broken EEPROM dump
    EXPECT_EQ(mem.eepromImage(), earlier);
    EXPECT_TRUE(memView.updateEnabled);
}

TEST_F(DialogueFaultCases, ALateRamReplyIsNeverTakenAsTheEepromOfTheNextUpdate) {
    modem.addFault({ModemFault::Late, ModemStep::DumpRam, 2250});
    Start(Subject::Memory);
    ASSERT_TRUE(RunToEnd(Subject::Memory));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, kNoMemoryText);
    // The operator presses Update again at once; the RAM's answer comes during the new dump.
    boxes.seen.clear();
    Start(Subject::Memory);
    ASSERT_TRUE(RunToEnd(Subject::Memory));
    EXPECT_TRUE(boxes.seen.empty());
    ASSERT_NE(modem.image[0], modem.ram[0]);
    EXPECT_EQ(mem.eepromImage()[0], modem.image[0]);
    for (std::size_t a = 0; a < 640; ++a) ASSERT_EQ(mem.eepromImage()[a], modem.image[a]) << a;
    for (std::size_t a = 0; a < 768; ++a) ASSERT_EQ(mem.ramImage()[a], modem.ram[a]) << a;
}

TEST_F(DialogueFaultCases, TheVersionWindowOpenedAgainShowsOnlyTheAnswerToItsOwnRequest) {
    // The first window's last "?" is answered after it gave up; the second window's first "?"
    // never reaches the modem.
    modem.addFault({ModemFault::Silence, ModemStep::Version, 0, 3});
    modem.addFault({ModemFault::Late, ModemStep::Version, 2250, 1, 3});
    modem.addFault({ModemFault::LineLost, ModemStep::Version, 0, 1, 4});
    const std::string earlier = modem.versionText;
    Start(Subject::Version);
    ASSERT_TRUE(RunToEnd(Subject::Version));
    EXPECT_FALSE(ver.loaded());
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, kNoVersionText);
    modem.versionText = "K45MR V7.00";
    verView.shown.clear();
    Start(Subject::Version);
    ASSERT_TRUE(sched.advanceUntil([&] { return modem.sentBytes.find(earlier) != std::string::npos; }, 5000));
    sched.advance(200);  // the late answer has arrived
    EXPECT_EQ(verView.upper, "Reading Modem's Version");
    ASSERT_TRUE(RunToEnd(Subject::Version));
    EXPECT_EQ(verView.upper, "K45MR V7.00");
    EXPECT_EQ(std::count(verView.shown.begin(), verView.shown.end(), earlier), 0);
    EXPECT_EQ(hostWrites("?").size(), 4u + 2u);  // the second window asked once more
}

}  // namespace
}  // namespace k45::test
