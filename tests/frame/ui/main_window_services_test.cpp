// What the main window does for the dialogues and windows that ask it: telling the windows that
// take the DAC values of new ones, and opening a calibration window on the panel's offsets.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <string>
#include <vector>

#include "main_window_harness.h"
#include "production/ui/power_cal_window.h"
#include "wiring/tool_window_ids.h"
#include "wiring/window_interfaces.h"

namespace k45::test {
namespace {

using ServicesTest = MainWindowTest;

// Stands in for the production test panel and the tuning window.
struct DacClient : ToolForm, DacValuesClient {
    DacClient(std::string n, std::vector<std::string>& log) : name(std::move(n)), calls(log) {}
    bool loaded() const override { return isLoaded; }
    void UpdateDacValues() override { calls.push_back(name); }
    std::string name;
    std::vector<std::string>& calls;
    bool isLoaded = true;
};

TEST_F(ServicesTest, NewDacValuesReachTheProductionPanelThenTheTuningWindowWhileLoaded) {
    Start();
    std::vector<std::string> calls;
    DacClient prodTest{"formProdTest", calls};
    DacClient tune{"formTune", calls};
    // Without either window nobody is told.
    win->DacValuesChanged();
    EXPECT_TRUE(calls.empty());

    ctx.Register(ToolWindow::formProdTest, prodTest);
    ctx.Register(ToolWindow::formTune, tune);
    struct Case {
        bool prodLoaded, tuneLoaded;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {true, true, {"formProdTest", "formTune"}},
        {false, true, {"formTune"}},
        {true, false, {"formProdTest"}},
        {false, false, {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        prodTest.isLoaded = c.prodLoaded;
        tune.isLoaded = c.tuneLoaded;
        win->DacValuesChanged();
        EXPECT_EQ(calls, c.told) << c.prodLoaded << c.tuneLoaded;
    }
}

// A calibration window opens on the offsets it is handed; one already open starts again on new
// ones.
TEST_F(ServicesTest, ACalibrationWindowOpensOnTheOffsetsItIsHanded) {
    Start();
    auto* power = new formProgPwr(ctx, win.get());  // the main window owns it, as its other windows
    ctx.Register(ToolWindow::formProgPwr, *power);
    win->OpenCalibration(WindowServices::Calibration::Power, 150000, -75000);
    ASSERT_TRUE(power->loaded());
    EXPECT_EQ(power->dialogue().settings().rxFreqOffset, 150000);
    EXPECT_EQ(power->dialogue().settings().txFreqOffset, -75000);
    win->OpenCalibration(WindowServices::Calibration::Power, 5, 6);
    ASSERT_TRUE(power->loaded());
    EXPECT_EQ(power->dialogue().settings().rxFreqOffset, 5);
    EXPECT_EQ(power->dialogue().settings().txFreqOffset, 6);
    // Without its window nothing opens: no RSSI window comes into being, none is shown, and the
    // power window stands as it was.
    const QList<QMdiSubWindow*> before = win->mdiArea()->subWindowList();
    win->OpenCalibration(WindowServices::Calibration::Rssi, 1, 2);
    EXPECT_EQ(ctx.form(ToolWindow::formProgRssi), nullptr);
    EXPECT_EQ(win->mdiArea()->subWindowList(), before);
    EXPECT_TRUE(power->loaded());
    EXPECT_EQ(power->dialogue().settings().rxFreqOffset, 5);
}

}  // namespace
}  // namespace k45::test
