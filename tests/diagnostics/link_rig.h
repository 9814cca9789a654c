#pragma once
// The rig of the link test: the engine on the primary port, the real current-parameter reader
// before it, and the diagnostics simulator answering on the far end (local unit 305, remote 77).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "diagnostics/diag_rig.h"
#include "diagnostics/link_test.h"

namespace k45::test {

struct HostWriteAt {
    std::int64_t atMs;
    std::string bytes;
};

struct LinkView : LinkTestView {
    bool active = true;
    std::function<void()> changed;  // runs at every redraw
    bool IsActiveChild() const override { return active; }
    void DisplayChanged() override {
        ++redraws;
        if (changed) changed();
    }
    void FocusStart() override { focus = "Start"; }
    void FocusPause() override { focus = "Pause"; }
    int redraws = 0;
    std::string focus;
};

class LinkTest : public DiagReaderRig {
protected:
    explicit LinkTest(LineKind kind = LineKind::Paced) : DiagReaderRig(kind) {
        SetFilterIds(settings, {77});
        SimSettings s = Settings(false);
        s.masterId = 305;
        sim.Start(s);
    }
    ~LinkTest() override {
        link.Unload();
        if (reader.loaded()) reader.Unload();
    }
    void Open(double blocks, std::int16_t delay, std::int16_t size) {
        link.setSettings({blocks, delay, size});
        link.Load();
        link.Activate();
        ASSERT_TRUE(sched.advanceUntil([&] { return link.linkState() == LinkState::Idle; }, 20000));
    }
    std::vector<HostWriteAt> Requests() const {
        std::vector<HostWriteAt> r;
        for (const auto& c : cable.wireLog(Direction::AtoB))
            if (c.bytes.find("PSUDO") != std::string::npos) r.push_back({c.writtenAtMs, c.bytes});
        return r;
    }
    // Start, and run until the test has ended (at most limitMs): the lines counted in each
    // transmission, from its request to the next one. The engine redraws as each request goes,
    // before anything of its answer can come: a whole transmission may come within one
    // millisecond on a line without wire time.
    std::vector<double> RunCounting(std::int64_t limitMs = 120000) {
        std::vector<double> marks;  // the lines counted when each request went
        double tx = link.blocksTxed();
        view.changed = [&] {
            if (link.blocksTxed() == tx) return;
            tx = link.blocksTxed();
            marks.push_back(link.blocksRxed());
        };
        link.StartClicked();
        EXPECT_TRUE(sched.advanceUntil([&] { return link.linkState() == LinkState::Idle; }, limitMs));
        view.changed = nullptr;
        std::vector<double> per;
        for (std::size_t i = 0; i < marks.size(); ++i)
            per.push_back((i + 1 < marks.size() ? marks[i + 1] : link.blocksRxed()) - marks[i]);
        return per;
    }

    LinkView view;
    LinkTestEngine link{DialogueLinks::Of(ctx), settings, view};
};

}  // namespace k45::test
