#pragma once
// The programming dialogues side by side on one rig, as the fault tables and the line count run
// them: the read/write window (the read, the write, the clone), the version request, the
// current-parameter reader and the memory read, each started as its opener starts it and run to
// its end, with the checks of a success the modem's answers bear out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

inline const char* const kNoMemoryText = "Unable to Complete Reading of Memory!";
inline const char* const kLostPortText = "Lost Com Port 1\r\nThe adapter was unplugged.";

enum class Subject { Read, Write, Clone, Version, Current, Memory };

// The box that ends a read or a write of the read/write window in this mode.
inline const char* DoneTextOf(ParmsMode mode) {
    switch (mode) {
    case ParmsMode::ReadProgrammable: return "Reading Parameters Complete.";
    case ParmsMode::ReadAll: return "Reading All Parameters Complete.";
    default: return "Programming Complete!";
    }
}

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

class DialoguesRig : public ReadWriteRig {
protected:
    explicit DialoguesRig(LineKind line = LineKind::Paced) : ReadWriteRig(line) {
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
    ~DialoguesRig() override { ctx.state.dialogs = &dialogs; }

    // The dialogue starts as its opener starts it.
    void Start(Subject s) {
        mark_ = hostWrites().size();
        takenMark_ = modem.taken.size();
        endRecordsAtStart_ = modem.endRecords;
        startMs_ = sched.nowMs();
        switch (s) {
        case Subject::Read:
        case Subject::Write:
        case Subject::Clone:
            dlg.RegisterForParms(&client);
            dlg.RegisterForProgComplete(&client);
            Open(s == Subject::Read ? readMode : s == Subject::Write ? writeMode : ParmsMode::CloneProgrammable, false);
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
    // endAnswerShown: the write's box came on the end record's own answer (false only where no
    // reader can tell another acknowledgement from it).
    void ExpectSuccess(Subject s, bool endAnswerShown = true) {
        switch (s) {
        case Subject::Read:
            ASSERT_EQ(boxes.seen.size(), 1u);
            EXPECT_EQ(boxes.seen[0].text, DoneTextOf(readMode));
            EXPECT_TRUE(dlg.parmsWereFound());
            EXPECT_EQ(ctx.state.mainParameters, ModemHolds(ctx.state.mainParameters));
            EXPECT_EQ(ctx.state.mainParameters.serialNumber, modemRecord.serialNumber);
            break;
        case Subject::Write:
        case Subject::Clone: {
            ASSERT_EQ(boxes.seen.size(), 1u);
            const WatchedDialogs::Seen& done = boxes.seen[0];
            EXPECT_EQ(done.text, "Programming Complete!");
            EXPECT_TRUE(dlg.programCompleted());
            EXPECT_EQ(client.completes, std::vector<bool>{true});
            for (std::int32_t a = 0; a <= dlg.endAddress(); ++a)
                ASSERT_EQ(modem.image[static_cast<std::size_t>(a)],
                          dlg.transferImage()[static_cast<std::size_t>(a)] & 0xFF)
                    << "byte " << a;
            EXPECT_GT(modem.endRecords, endRecordsAtStart_);  // the modem took the end record
            if (!endAnswerShown) break;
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

    // A failure told in the step's own words, with nothing claimed and nothing kept of it. For
    // the memory read, eepromDumped: the EEPROM's dump came whole before the failure.
    void ExpectFailure(Subject s, const char* failText, const Held& before, bool eepromDumped = false) {
        ASSERT_FALSE(boxes.seen.empty());
        EXPECT_EQ(boxes.seen.back().text, failText);
        for (const auto& b : boxes.seen) EXPECT_NE(b.title, "Complete") << b.text;
        switch (s) {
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
            // into it. The EEPROM dumped whole before a failed RAM dump is the modem's.
            if (eepromDumped) {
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

    // Each line the host sent since the dialogue started (without its line end), and how often.
    std::map<std::string, int> LinesSinceStart() const { return LineCounts(mark_); }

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
    ParmsMode readMode = ParmsMode::ReadProgrammable;  // the read's mode, and the write's
    ParmsMode writeMode = ParmsMode::WriteAll;
    std::size_t mark_ = 0;
    std::size_t takenMark_ = 0;  // the lines the modem had taken (lost ones too) at the start
    int endRecordsAtStart_ = 0;
    std::int64_t startMs_ = 0;
};

}  // namespace k45::test
