// The Diagnostic IDs, Alarms and Filters editor: the list box, the working limits, applying,
// and the file buttons.
#include <gtest/gtest.h>

#include "diagnostics/diag_filt_editor.h"
#include "support/scripted_dialogs.h"
#include "support/temp_home.h"

namespace k45::test {
namespace {

// The editor is built on `settings`, and Settled reads that same object, so a test sees what
// applying, closing or opening stored there.
class DiagFilt : public ::testing::Test {
protected:
    // Members are built before this body runs, so the editor exists before these limits are set;
    // each test calls Load to take the settings in.
    DiagFilt() {
        settings.alarmLimits = DefaultAlarmLimits();
        settings.filterLimits = DefaultFilterLimits();
    }
    ~DiagFilt() override { dialogs.verify(); }
    // Writes the IDs in order from slot 0 and sets the count to how many were given; the editor
    // sees them only after Load.
    void SetIds(std::initializer_list<std::uint32_t> ids) {
        int i = 0;
        for (std::uint32_t id : ids) settings.filterIds[static_cast<std::size_t>(i++)] = id;
        settings.filterIdCount = static_cast<std::int16_t>(i);
    }
    void Add(const std::string& text) {
        editor.SetIdEntryText(text);
        editor.AddId();
    }
    std::vector<std::uint32_t> Settled() const {
        return {settings.filterIds.begin(), settings.filterIds.begin() + settings.filterIdCount};
    }

    TempHome home;
    ScriptedDialogs dialogs;
    DiagSettings settings;
    DiagFiltEditor editor{settings, dialogs, LocaleInfo{".", "-"}};
};

TEST_F(DiagFilt, AddingAndDeletingIdsInTheListBox) {
    SetIds({5, 12});
    editor.Load();
    // 0 is refused and 12, already listed, is selected instead of added, so the box keeps its two
    // loaded IDs with index 1 selected.
    Add("0");
    Add("12");
    EXPECT_EQ(editor.ids(), (std::vector<std::string>{"5", "12"}));
    EXPECT_EQ(editor.selected(), 1);
    Add("5000");
    EXPECT_EQ(editor.ids().back(), "5000");
    EXPECT_EQ(editor.shortIdText(), "+ 904");
    editor.SelectId(0);
    EXPECT_EQ(editor.shortIdText(), "  5");
    // Text that is not a number and a negative number are both refused, leaving three entries.
    Add("abc");
    Add("-3");
    EXPECT_EQ(editor.ids().size(), 3u);
    editor.SelectId(2);
    // Deleting the last entry moves the selection to the entry now last; deleting the only one
    // leaves -1.
    editor.DeleteId();
    EXPECT_EQ(editor.selected(), 1);  // the new last entry
    editor.DeleteId();
    editor.DeleteId();
    EXPECT_EQ(editor.selected(), -1);
    editor.DeleteId();  // nothing selected: nothing removed
    EXPECT_TRUE(editor.ids().empty());
}

TEST_F(DiagFilt, ApplySortsTheSettingsButNotTheListBoxAndDropsRepeats) {
    SetIds({40, 0, 7, 7});
    // Loading leaves out the 0 and the second 7 and keeps the rest in stored order.
    editor.Load();
    EXPECT_EQ(editor.ids(), (std::vector<std::string>{"40", "7"}));
    Add("3");
    // Applying stores the IDs ascending, 3, 7, 40, while the box keeps the order they were entered
    // in, 40, 7, 3.
    editor.ApplyChanges();
    EXPECT_EQ(Settled(), (std::vector<std::uint32_t>{3, 7, 40}));
    EXPECT_EQ(editor.ids(), (std::vector<std::string>{"40", "7", "3"}));
}

TEST_F(DiagFilt, AFullListRefusesAnotherId) {
    // Fills every slot with 1 up to kMaxFilterIds, so no slot is free.
    for (int i = 0; i < kMaxFilterIds; ++i) settings.filterIds[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i + 1);
    settings.filterIdCount = kMaxFilterIds;
    editor.Load();
    // Only the new ID 99999 raises this box; 17 already stands at index 16, so it is just
    // selected.
    dialogs.expectBox("2048 IDs");
    Add("99999");
    Add("17");  // already listed: selected, no message
    EXPECT_EQ(editor.ids().size(), static_cast<std::size_t>(kMaxFilterIds));
    EXPECT_EQ(editor.ids()[static_cast<std::size_t>(editor.selected())], "17");
}

TEST_F(DiagFilt, SwitchingSetsClampsTheWorkingCopy) {
    editor.Load();
    ASSERT_TRUE(editor.alarmsShown());
    EXPECT_EQ(editor.boxes()[0], "-130");
    // Switching sets clamps the working copy: the -30 typed for the alarm high RSSI settles at
    // -31, and the filters' box 2 shows -70 for -80.
    editor.SetBox(1, "-30");  // the filter high RSSI is -30
    editor.ShowFilters();
    EXPECT_EQ(editor.editAlarm().highRssi, -31);
    EXPECT_EQ(editor.boxes()[1], "-30");
    EXPECT_EQ(editor.boxes()[2], "-70");  // the filter's -80 clamped to the range
    // Unreadable text leaves the filter low RSSI at -140 once the alarms are shown again.
    editor.SetBox(0, "junk");
    editor.ShowAlarms();
    EXPECT_EQ(editor.editFilter().lowRssi, -140);
}

TEST_F(DiagFilt, ClosingFromCodeAppliesOnlyOnYes) {
    editor.Load();
    Add("9");
    // No leaves the stored count at 0 while the 9 stays in the editor, so the second close asks
    // again and Yes stores it.
    dialogs.expectBox("Save Data before closing?", MsgAnswer::No);
    editor.CloseFromCode();
    EXPECT_EQ(settings.filterIdCount, 0);
    dialogs.expectBox("Save Data before closing?", MsgAnswer::Yes);
    editor.CloseFromCode();
    EXPECT_EQ(Settled(), std::vector<std::uint32_t>{9});
    EXPECT_EQ(dialogs.boxes.back().title, kDiagFiltCaption);
}

TEST_F(DiagFilt, SaveWritesTheFileAndAMissingFileGoesToSaveAs) {
    editor.Load();
    Add("1500");
    Add("4");
    // Naming a file that does not exist sends Save to the save-as dialog, whose chosen path
    // becomes the editor's file name.
    editor.setSettings({.diaFileName = home.file("gone.dia")});
    dialogs.expectSaveFile(home.file("new.dia"));
    editor.SaveClicked(home.path());
    EXPECT_EQ(editor.settings().diaFileName, home.file("new.dia"));
    EXPECT_EQ(dialogs.fileRequests.back().title, "Save Alarm/Filter File");
    DiagSettings back;
    // Reading the written file back shows the IDs stored ascending, 4 then 1500.
    LoadDiaFile(back, LocaleInfo{".", "-"}, home.file("new.dia"));
    EXPECT_EQ(back.filterIdCount, 2);
    EXPECT_EQ(back.filterIds[0], 4u);
    EXPECT_EQ(back.filterIds[1], 1500u);

    // Open replaces the settings at once.
    home.write("other.dia", "[Filters]\r\nFilter IDs 00=77\r\n");
    dialogs.expectOpenFile(home.file("other.dia"));
    editor.OpenClicked(home.path());
    EXPECT_EQ(Settled(), std::vector<std::uint32_t>{77});
    EXPECT_EQ(editor.ids(), std::vector<std::string>{"77"});
    // A cancelled open dialog changes nothing: the file name stays the one last opened.
    dialogs.expectOpenFile(std::nullopt);
    editor.OpenClicked(home.path());
    EXPECT_EQ(editor.settings().diaFileName, home.file("other.dia"));
}

}  // namespace
}  // namespace k45::test
