// Port statistics follow the traffic and the lines; the port test sets, pulses and toggles
// the lines on timers.
#include "tools/port_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/tools_rig.h"

namespace k45::test {
namespace {

// A form with no overrides. Registering it for raw data is all the statistics test needs from it.
struct Listener : CommForm {};

TEST_F(ToolsRig, PortStatisticsFollowTrafficAndLines) {
    // The secondary port, read before any registration, reports closed with zero counts. Counts
    // are returned as text.
    PortStatsSnapshot closed = ReadPortStats(*secondary, false);
    EXPECT_EQ(closed.caption, "Secondary Port - Com2");
    EXPECT_FALSE(closed.open);
    EXPECT_EQ(closed.bytesRxed, "0");

    Listener a, b;
    primary->RegisterForRawData(&a);
    secondary->RegisterForRawData(&b);
    // 100 buffered bytes, with 500 ms of virtual time for them to cross the cable.
    primary->SendString(std::string(100, 'x'), TxMode::Buffered);
    primary->SetRtsSignal(true);
    sched.advance(500);
    const PortStatsSnapshot p = ReadPortStats(*primary, true);
    const PortStatsSnapshot s = ReadPortStats(*secondary, false);
    EXPECT_EQ(p.caption, "Primary Port - Com1");
    EXPECT_TRUE(p.open);
    EXPECT_EQ(p.baudRate, "9600");
    EXPECT_EQ(p.bytesTxed, "100");
    EXPECT_EQ(s.bytesRxed, "100");
    EXPECT_TRUE(p.rts);
    // The null-modem cable carries the primary's RTS to the secondary's CTS.
    EXPECT_TRUE(s.cts);
    // DSR stays off because DTR was never raised.
    EXPECT_FALSE(s.dsr);
    // Clearing returns true and zeroes the received count.
    EXPECT_TRUE(secondary->ClearCommStats());
    EXPECT_EQ(ReadPortStats(*secondary, false).bytesRxed, "0");
    primary->DeRegisterForAll(&a);
    secondary->DeRegisterForAll(&b);
}

// Keeps the state of the four line boxes, both ports' mode indexes, every panel step, and the
// colour of each dot drawn.
struct RecordingPortTestView : PortTestView {
    std::vector<int> panel;
    bool boxes[4] = {false, false, false, false};
    int modes[2] = {-1, -1};
    std::vector<int> dotColors;
    void ShowLineBox(int line, bool on) override { boxes[line] = on; }
    void ShowModeIndex(bool primary, int index) override { modes[primary ? 0 : 1] = index; }
    void ShowPanel(int percent) override { panel.push_back(percent); }
    // Each dot's coordinates must lie in [0, 1) in both axes.
    void DrawDot(double x, double y, int color) override {
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
        EXPECT_GE(y, 0.0);
        EXPECT_LT(y, 1.0);
        dotColors.push_back(color);
    }
};

class PortTestRig : public ToolsRig {
protected:
    // Built on the rig's two ports, joined by the null-modem cable.
    PortTestEngine engine{Links()};
    RecordingPortTestView view;
};

TEST_F(PortTestRig, OpeningSwitchesTheLinesOffAndShowsTheModes) {
    CommSettings comm = primary->settings();
    // Mode value 3 maps to index 1 and 8 maps to index 3, as the table below also shows.
    comm.txModeValue = 3;
    primary->setSettings(comm);
    comm = secondary->settings();
    comm.txModeValue = 8;
    secondary->setSettings(comm);
    engine.Load(view);
    engine.Activate();
    EXPECT_EQ(view.modes[0], 1);
    EXPECT_EQ(view.modes[1], 3);
    // Showing index 1 leaves the primary working in BufferedKeyed.
    EXPECT_EQ(primary->GetWorkingTxMode(), TxMode::BufferedKeyed);
    // The DMP-mode port shows the nearest entry and keeps its mode until one is chosen.
    EXPECT_EQ(secondary->GetWorkingTxMode(), TxMode::Dmp);
    // Activate switches both RTS and DTR off on the port.
    EXPECT_FALSE(primary->GetRTS());
    EXPECT_FALSE(primary->GetDTR());
    // Choosing index 0 for the secondary port moves it from DMP to Buffered.
    engine.SelectMode(false, 0);
    EXPECT_EQ(secondary->GetWorkingTxMode(), TxMode::Buffered);

    struct Case {
        std::int32_t mode;
        int index;
    };
    // Mode values and the list index each shows: 0, 1, 9 and 12 give 0; 2 gives 1; 5 gives 2; 6, 7
    // and 8 give 3.
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{5, 2}, Case{6, 3}, Case{7, 3}, Case{8, 3}, Case{9, 0},
                         Case{12, 0}})
        EXPECT_EQ(PortTestModeIndex(c.mode), c.index) << c.mode;
}

TEST_F(PortTestRig, ContinuousTogglingAlternatesTheLineAndStepsThePanel) {
    engine.Load(view);
    engine.Activate();
    // A quarter-second toggle interval.
    engine.SetToggleDelay(0.25);
    engine.SetContinuous(true);
    // With continuous on, ticking the box starts toggling that line and leaves the box ticked.
    engine.LineBoxClicked(primaryRts, true);
    EXPECT_TRUE(view.boxes[primaryRts]);
    EXPECT_TRUE(engine.toggling(primaryRts));
    std::vector<bool> cts;
    // CTS at end B is sampled after each 250 ms. It follows the primary's RTS: on, off, on, off.
    for (int i = 0; i < 4; ++i) {
        sched.advance(250);
        cts.push_back(secondary->GetCommPortOpen() ? cable.b().cts() : cable.b().cts());
    }
    EXPECT_EQ(cts, (std::vector<bool>{true, false, true, false}));
    // The panel moves one step per toggle.
    EXPECT_EQ(view.panel, (std::vector<int>{0, 1, 2, 3}));
    // A second line doubles the panel's speed.
    engine.ToggleClicked(secondaryDtr);
    sched.advance(1000);
    // Two lines toggling over 1000 ms give 8 more panel steps instead of 4.
    EXPECT_EQ(view.panel.size(), 4u + 8u);

    // Turning continuous off stops every toggling line, unticks its box and leaves the line off.
    engine.SetContinuous(false);
    EXPECT_FALSE(engine.toggling(primaryRts));
    EXPECT_FALSE(engine.toggling(secondaryDtr));
    EXPECT_FALSE(view.boxes[primaryRts]);
    EXPECT_FALSE(view.boxes[secondaryDtr]);
    EXPECT_FALSE(primary->GetRTS());
    EXPECT_FALSE(secondary->GetDTR());
}

TEST_F(PortTestRig, ASinglePulseInvertsTheLineForTheDelayOnATimer) {
    engine.Load(view);
    engine.Activate();
    // DTR is ticked on first, so the pulse below goes negative.
    engine.LineBoxClicked(primaryDtr, true);
    ASSERT_TRUE(primary->GetDTR());
    engine.SetToggleDelay(0.1);
    engine.ToggleClicked(primaryDtr);  // returns at once: nothing waits
    EXPECT_FALSE(primary->GetDTR());
    // A 0.1 s pulse: still inverted at 99 ms, back on at 100 ms.
    sched.advance(99);
    EXPECT_FALSE(primary->GetDTR());
    sched.advance(1);
    EXPECT_TRUE(primary->GetDTR());
    // With the line off the pulse is positive.
    engine.ToggleClicked(secondaryRts);
    EXPECT_TRUE(secondary->GetRTS());
    sched.advance(100);
    EXPECT_FALSE(secondary->GetRTS());
}

// Toggle delays are clamped to between 1 ms and 5000 ms: 0.001 s gives 1 and 6 s gives 5000.
TEST_F(PortTestRig, DelayLimitsAndTheDotDrawingOnATimer) {
    engine.Load(view);
    engine.SetToggleDelay(0.001);
    EXPECT_EQ(engine.toggleIntervalMs(), 1);
    engine.SetToggleDelay(5);
    EXPECT_EQ(engine.toggleIntervalMs(), 5000);
    engine.SetToggleDelay(6);
    EXPECT_EQ(engine.toggleIntervalMs(), 5000);

    // The first Test click starts drawing dots in colour 1. The second click switches new dots to
    // colour 2.
    engine.TestClicked();
    sched.advance(10);
    ASSERT_FALSE(view.dotColors.empty());
    EXPECT_EQ(view.dotColors.front(), 1);
    engine.TestClicked();
    sched.advance(10);
    EXPECT_EQ(view.dotColors.back(), 2);
    // Unload stops the drawing timer: no new dots in the next 100 ms.
    engine.Unload();
    const std::size_t drawn = view.dotColors.size();
    sched.advance(100);
    EXPECT_EQ(view.dotColors.size(), drawn);
    // Spot checks of single channels of three palette entries.
    EXPECT_EQ(PaletteColor(1).b, 128);
    EXPECT_EQ(PaletteColor(7).r, 192);
    EXPECT_EQ(PaletteColor(14).g, 255);
}

}  // namespace
}  // namespace k45::test
