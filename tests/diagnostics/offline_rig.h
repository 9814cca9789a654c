#pragma once
// The Offline Diagnostics dialogue on the diagnostics rig: the real current-parameter reader
// and the dialogue on the primary port, the simulator answering on the secondary port behind
// the far end's faulty line, in virtual time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "diagnostics/diag_rig.h"
#include "diagnostics/offline_diag.h"

namespace k45::test {

// A line as the host sends it to a unit (0: the local unit), without its CR.
inline std::string LineTo(std::uint32_t unit, const std::string& word) {
    if (unit == 0) return word;
    char id[9];
    std::snprintf(id, sizeof id, "%08X", unit);
    return "REM" + std::string(id) + word;
}

// The command word of a line, without a "REM" and unit ID.
inline std::string WordOf(const std::string& line) {
    return line.rfind("REM", 0) == 0 && line.size() >= 11 ? line.substr(11) : line;
}

struct OffView : OfflineDiagView {
    bool active = true;
    int closes = 0;
    int redraws = 0;
    std::function<void()> changed;  // runs at every redraw
    std::function<void()> onClose;  // runs as the window closes (a rig unloads the dialogue there)
    bool IsActiveChild() const override { return active; }
    void CloseWindow() override {
        ++closes;
        if (onClose) onClose();
    }
    void DisplayChanged() override {
        ++redraws;
        if (changed) changed();
    }
};

class OfflineRig : public DiagReaderRig {
protected:
    explicit OfflineRig(LineKind kind = LineKind::Paced) : DiagReaderRig(kind) {}
    ~OfflineRig() override {
        offline.Unload();
        if (reader.loaded()) reader.Unload();
    }
    // The simulator in an offline test: constant values, remote IDs from startId to endId.
    SimSettings OfflineSim(std::uint32_t masterId, std::uint32_t startId = 1000, std::uint32_t endId = 1014) const {
        SimSettings s = Settings(false);
        s.masterId = masterId;
        s.startId = startId;
        s.endId = endId;
        s.starts = {85, 25, 120, 50, 5};
        s.ends = {85, 25, 120, 50, 5};
        return s;
    }
    // Loads and activates the window; the reader runs.
    void Load(const SimSettings& s) {
        sim.Start(s);
        offline.Load();
        offline.Activate();
    }
    // Opens the window with the simulator in an offline test and waits for the idle state.
    void Open(std::uint32_t masterId = 305) { OpenWith(OfflineSim(masterId)); }
    void OpenWith(const SimSettings& s) {
        Load(s);
        ASSERT_TRUE(sched.advanceUntil([&] { return !reader.loaded(); }, 20000));
        ASSERT_TRUE(sched.advanceUntil([&] { return offline.replyState() == OfflineReplyState::Idle; }, 5000));
    }
    // The host's command lines (without CR) from a given point of the wire on.
    std::vector<std::string> Commands(std::size_t from = 0) const { return SplitLines(fromHost().substr(from)); }
    std::vector<std::string> CommandsExceptRssi(std::size_t from = 0) const {
        std::vector<std::string> r;
        for (const auto& c : Commands(from))
            if (c != "RSSI") r.push_back(c);
        return r;
    }
    // Until nothing is open, no sequence runs and no command waits (for the open one or for a
    // quiet line).
    bool RunIdle(std::int64_t limit = 30000) {
        return sched.advanceUntil(
            [&] {
                return offline.replyState() == OfflineReplyState::Idle &&
                       offline.sequenceMode() == OfflineSequence::None && !offline.requestsWaiting();
            },
            limit);
    }

    OffView view;
    OfflineDiagDialogue offline{DialogueLinks::Of(ctx), settings, view};
};

}  // namespace k45::test
