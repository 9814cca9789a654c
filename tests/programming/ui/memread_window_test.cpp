// The memory read window on the offscreen platform against the simulated modem.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>

#include "base/hex_text.h"
#include "programming/ui/mem_read_window.h"
#include "programming/window_rig.h"
#include "ui/num_box.h"

namespace k45::test {
namespace {

// Fixture whose window is active, shown and activated before each test, so every test starts with
// the window loaded and the EEPROM chosen.
class MemReadWindow : public ProgrammingRig {
protected:
    MemReadWindow() {
        mainFrame.active = &win;
        win.show();
        win.Form_Activate();
    }
    ~MemReadWindow() override { win.close(); }
    // Starts a dump and waits up to 20000 virtual ms for the read state to return to Idle. It
    // returns false on time-out so that callers can assert on it.
    bool Dump() {
        win.buttonUpdate->click();
        return sched.advanceUntil([&] { return win.dialogue().readState() == MemReadState::Idle; }, 20000);
    }
    // Formats a byte the way the value box shows it, so expected texts follow the modem's data
    // rather than fixed strings.
    QString Hex2(int v) const { return QString::fromStdString(ByteToHex2(v)); }
    formMemRead win{ctx};
};

TEST_F(MemReadWindow, UpdateDumpsBothMemoriesAndShowsTheFirstByte) {
    EXPECT_EQ(win.windowTitle(), "Memory Read");
    EXPECT_TRUE(win.optionEeprom->isChecked());
    EXPECT_TRUE(win.textValue->isReadOnly());
    win.buttonUpdate->click();
    // Update stays disabled while the dump runs and is enabled again once the read state is Idle.
    EXPECT_FALSE(win.buttonUpdate->isEnabled());
    ASSERT_TRUE(sched.advanceUntil([&] { return win.dialogue().readState() == MemReadState::Idle; }, 20000));
    EXPECT_TRUE(win.buttonUpdate->isEnabled());
    EXPECT_EQ(win.textAddress->text(), "0000");
    EXPECT_EQ(win.textValue->text(), Hex2(modem.image[0]));
    // A single Update sends one DE and one DA request, which covers both memories.
    EXPECT_EQ(hostWrites("DE").size(), 1u);
    EXPECT_EQ(hostWrites("DA").size(), 1u);
}

TEST_F(MemReadWindow, SteppingKeysInTheAddressBoxFollowTheValue) {
    ASSERT_TRUE(Dump());
    win.textAddress->setFocus();
    // Down from 0000 wraps to 027F, which is 639, the last EEPROM address. Up from there wraps
    // back to 0000, and PageUp steps by 16 (0x10).
    PressKey(win.textAddress, Qt::Key_Down);
    EXPECT_EQ(win.textAddress->text(), "027F");
    EXPECT_EQ(win.textValue->text(), Hex2(modem.image[639]));
    PressKey(win.textAddress, Qt::Key_Up);
    EXPECT_EQ(win.textAddress->text(), "0000");
    PressKey(win.textAddress, Qt::Key_PageUp);
    EXPECT_EQ(win.textAddress->text(), "0010");
    EXPECT_EQ(win.textValue->text(), Hex2(modem.image[16]));
    // With Ctrl the box steps by itself (256) and the value stays as it was.
    PressKey(win.textAddress, Qt::Key_Up, Qt::ControlModifier);
    // 0x0010 plus 0x100 gives 0x110, which the box writes without the four-digit padding the
    // window uses.
    EXPECT_EQ(win.textAddress->text(), "110");
    EXPECT_EQ(win.textValue->text(), Hex2(modem.image[16]));
    Screenshot(win, "mem_read");
}

TEST_F(MemReadWindow, ChoosingTheRamShowsItsByte) {
    ASSERT_TRUE(Dump());
    // 02FF (767) is kept on switching to RAM. The address 1234 is not carried back: on the EEPROM
    // the box shows 0000.
    win.textAddress->setText("02FF");
    win.optionRam->click();
    EXPECT_EQ(win.textAddress->text(), "02FF");
    EXPECT_EQ(win.textValue->text(), Hex2(modem.ram[767]));
    win.textAddress->setText("1234");
    win.optionEeprom->click();
    EXPECT_EQ(win.textAddress->text(), "0000");
    EXPECT_EQ(win.textValue->text(), Hex2(modem.image[0]));
}

TEST_F(MemReadWindow, OpenedAgainItShowsTheEepromAtAddressZero) {
    ASSERT_TRUE(Dump());
    win.optionRam->click();
    win.textAddress->setText("02FE");
    win.optionRam->click();
    // The byte at 02FE must be non-zero, so that the 00 seen after reopening proves the dump was
    // dropped rather than matching by chance.
    ASSERT_NE(win.textValue->text(), "00");
    win.buttonClose->click();
    ASSERT_FALSE(win.loaded());
    win.show();
    EXPECT_TRUE(win.loaded());
    EXPECT_TRUE(win.optionEeprom->isChecked());
    EXPECT_EQ(win.textAddress->text(), "0000");
    EXPECT_EQ(win.textValue->text(), "00");
    EXPECT_EQ(win.dialogue().eepromImage()[0], 0);  // the dumped bytes went with the close
}

TEST_F(MemReadWindow, EnterOnTheFocusedCloseButtonCloses) {
    QApplication::setActiveWindow(&win);
    win.buttonClose->setFocus();
    // Return on the focused Close button closes the window instead of starting a dump. No DE
    // request follows within 2000 ms.
    PressKey(win.buttonClose, Qt::Key_Return);
    EXPECT_FALSE(win.loaded());
    sched.advance(2000);
    EXPECT_TRUE(hostWrites("DE").empty());
}

TEST_F(MemReadWindow, EnterPressesUpdateOnlyWhenNoDumpRuns) {
    PressKey(&win, Qt::Key_Return);
    EXPECT_EQ(hostWrites("DE").size(), 1u);
    sched.advance(200);
    // A second Return 200 ms into the dump does not start another one, so the DE count stays at 1.
    PressKey(&win, Qt::Key_Return);
    ASSERT_TRUE(sched.advanceUntil([&] { return win.dialogue().readState() == MemReadState::Idle; }, 20000));
    EXPECT_EQ(hostWrites("DE").size(), 1u);
    PressKey(&win, Qt::Key_Escape);
    EXPECT_FALSE(win.loaded());
}

}  // namespace
}  // namespace k45::test
