// Both ports take new settings at once: what closes, when the settings and the device map are
// applied, which ports open again, and which port a told loss follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/app_state.h"
#include "serial/class_comm.h"
#include "serial/reassign_ports.h"
#include "support/null_modem.h"
#include "support/port_pair.h"
#include "support/scripted_dialogs.h"
#include "support/virtual_scheduler.h"

namespace k45::test {
namespace {

struct Rig {
    Rig() {
        app.scheduler = &sched;
        app.dialogs = &dialogs;
    }
    ~Rig() { dialogs.verify(); }
    void Number(classComm& port, int n) {
        CommSettings s = port.settings();
        s.portNumber = static_cast<std::int16_t>(n);
        port.setSettings(s);
    }
    // The primary's adapter pulled (the loss told) and plugged back in, the port left closed.
    void LosePrimaryAndPlugBack() {
        dialogs.expectBox("Lost Com Port 1\r\nThe adapter was unplugged.");
        line.a().unplug();
        sched.advance(100);
        ASSERT_FALSE(primary.GetCommPortOpen());
        ASSERT_TRUE(primary.LossTold());
        line.a().plugIn();
    }
    VirtualScheduler sched;
    ScriptedDialogs dialogs;
    AppState app;
    NullModemPair line{sched};
    PortPair pair{app, sched, dialogs, line.a(), line.b()};
    classComm& primary = *pair.primary;
    classComm& secondary = *pair.secondary;
};

// The settings and the map go on while both are closed; a port reopens only if it should be
// open, also one whose device was lost meanwhile.
TEST(ReassignPorts, SettingsGoOnWhileBothAreClosedAndOnlyThePortsThatShouldBeOpenReopen) {
    struct Case {
        const char* what;
        bool primaryLost;
        bool secondaryForced;
    };
    const Case cases[] = {
        {"primary open, secondary closed", false, false},
        {"primary lost, secondary open", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        classComm &primary = rig.primary, &secondary = rig.secondary;
        primary.ForceCommPortOpen(TxMode::Programming, {.baudRate = 9600});
        if (c.secondaryForced) secondary.ForceCommPortOpen(TxMode::Programming, {.baudRate = 9600});
        if (c.primaryLost) {
            rig.LosePrimaryAndPlugBack();
            if (::testing::Test::HasFatalFailure()) return;
        }
        std::vector<std::string> steps;
        ReassignPorts(
            primary, secondary,
            [&] {
                steps.push_back(primary.GetCommPortOpen() || secondary.GetCommPortOpen() ? "apply, a port open"
                                                                                          : "apply, both closed");
            },
            [&] {
                steps.push_back(primary.GetCommPortOpen() || secondary.GetCommPortOpen() ? "map, a port open"
                                                                                          : "map, both closed");
            });
        EXPECT_EQ(steps, (std::vector<std::string>{"apply, both closed", "map, both closed"}));
        EXPECT_TRUE(primary.GetCommPortOpen());
        EXPECT_EQ(secondary.GetCommPortOpen(), c.secondaryForced);
    }
}

// A told loss belongs to its device: it goes with the port number to the port that takes it, and
// stays where it is when the numbers stay.
TEST(ReassignPorts, AToldLossFollowsItsNumberToThePortThatTakesIt) {
    struct Case {
        const char* what;
        int primaryNumber, secondaryNumber;
        bool primaryTold, secondaryTold;
    };
    const Case cases[] = {
        {"the numbers swap", 2, 1, false, true},
        {"the numbers stay", 1, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        classComm &primary = rig.primary, &secondary = rig.secondary;
        primary.ForceCommPortOpen(TxMode::Programming, {.baudRate = 9600});
        rig.LosePrimaryAndPlugBack();
        if (::testing::Test::HasFatalFailure()) return;
        ReassignPorts(primary, secondary, [&] {
            rig.Number(primary, c.primaryNumber);
            rig.Number(secondary, c.secondaryNumber);
        });
        EXPECT_EQ(primary.LossTold(), c.primaryTold);
        EXPECT_EQ(secondary.LossTold(), c.secondaryTold);
    }
}

}  // namespace
}  // namespace k45::test
