#pragma once
// The read/write dialogue on its rig, with a window that records what it is told.
#include <string>
#include <vector>

#include "programming/parms_rd_wr.h"
#include "programming/dialogue_views.h"
#include "programming/programming_rig.h"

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
    RecordingRdWrView view;
    ParmsRdWrDialogue dlg{DialogueLinks::Of(ctx), view};
    RecordingClient client;
};

}  // namespace k45::test
