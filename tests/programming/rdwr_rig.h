#pragma once
// The read/write dialogue on its rig, with a window that records what it is told.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "programming/dialogue_views.h"
#include "programming/parms_rd_wr.h"
#include "programming/programming_rig.h"
#include "serial/srecord_codec.h"

namespace k45::test {

class ReadWriteRig : public ProgrammingRig {
protected:
    explicit ReadWriteRig(LineKind line = LineKind::Paced) : ProgrammingRig(line) {
        view.onClose = [this] { dlg.Unload(); };
    }

    // As the openers do: autoStart, then the mode, then the window loads and is activated.
    void Open(ParmsMode mode, bool autoStart) {
        dlg.setSettings({.autoStart = autoStart, .parmsMode = mode});
        dlg.Load();
        if (dlg.loaded()) dlg.Activate();
    }
    // Runs until the window has closed (or limitMs of virtual time passed).
    bool RunToClose(std::int64_t limitMs = 60000) {
        return sched.advanceUntil([this] { return !dlg.loaded(); }, limitMs);
    }
    // Runs until the dialogue is in state s; the time it got there.
    std::int64_t RunToState(ReadWriteState s, std::int64_t limitMs = 20000) {
        EXPECT_TRUE(sched.advanceUntil([&] { return dlg.dialogueState() == s; }, limitMs))
            << "state " << static_cast<int>(s);
        return sched.nowMs();
    }
    // The "S1" line (without its line end) of the write's block n, as the image it packed holds it.
    std::string BlockLine(std::int32_t n) const {
        const std::int32_t from = n * ParmsRdWrDialogue::kBlockBytes;
        std::vector<std::int16_t> data;
        for (std::int32_t a = from; a <= dlg.endAddress() && a < from + ParmsRdWrDialogue::kBlockBytes; ++a)
            data.push_back(dlg.transferImage()[static_cast<std::size_t>(a)]);
        const std::optional<std::string> body = MessSRecord(from, std::span<const std::int16_t>(data));
        EXPECT_TRUE(body.has_value()) << n;
        return "S1" + body.value_or("");
    }
    // The write's blocks: those that cover bytes 0..endAddress.
    std::int32_t Blocks() const {
        return (dlg.endAddress() + ParmsRdWrDialogue::kBlockBytes) / ParmsRdWrDialogue::kBlockBytes;
    }

    RecordingRdWrView view;
    ParmsRdWrDialogue dlg{DialogueLinks::Of(ctx), view};
    RecordingClient client;
};

}  // namespace k45::test
