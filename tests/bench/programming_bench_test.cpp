// Reading, writing and cloning a unit from the menus, as a technician does at the bench.
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "bench/bench_session.h"
#include "frame/ui/mdi_main.h"

namespace k45::test {
namespace {

class ProgrammingOnTheBench : public BenchTest {
protected:
    void SetUp() override {
        BenchTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Prepare({}));
        ASSERT_NO_FATAL_FAILURE(LoadUnit(com1(), 123456, "Bench unit"));
    }
    void PressOK(const std::string& window) {
        Click([=, this]() -> QWidget* { return ToolChild<QAbstractButton>(window, "buttonOK"); });
    }
    std::string StatusPanel(int i) {
        return Gui([=, this] { return MainWindow()->panelText(i).toStdString(); });
    }

    // Edit > Read Programmable Parameters, to its box.
    void ReadUnit() {
        Keys("alt+e r");
        WaitFor("the read/write window", [&] { return ActiveChild() == "formParmsRdWr"; });
        PressOK("formParmsRdWr");
        EXPECT_EQ(WaitBox(), "Reading Parameters Complete.");
        AnswerBox("OK");
        WaitFor("the read/write window to close", [&] { return !Shown("formParmsRdWr"); });
    }
    // Edit > Write (keys "alt+e w") or Clone ("alt+e l") to "Programming Complete!", and the lines
    // the modem took for it, counted.
    std::map<std::string, int> WriteFromTheEditMenu(const std::string& keys) {
        const std::size_t before = com1().lines().size();
        Keys(keys);
        WaitFor("the read/write window", [&] { return ActiveChild() == "formParmsRdWr"; });
        PressOK("formParmsRdWr");
        EXPECT_EQ(WaitBox(60000), "Programming Complete!");
        AnswerBox("OK");
        WaitFor("the read/write window to close", [&] { return !Shown("formParmsRdWr"); });
        return LineCounts(com1().lines(), before);
    }
    // What a programmable write of bytes 0..lastAddress sends, each line once: the version asked,
    // the modem's memory read to merge into, every block with what the modem holds there now,
    // and the end record. It redirects no channel: the merge keeps the one the file has.
    std::map<std::string, int> ProgrammableWrite(int lastAddress) {
        ParameterImage image{};
        com1().withModem([&](SimulatedModem& m) { image = m.image; });
        std::map<std::string, int> lines = {{"?", 1}, {"DE", 1}, {"S9030000FC", 1}};
        for (const std::string& block : ProgramLines(image, lastAddress)) ++lines[block];
        return lines;
    }
};

TEST_F(ProgrammingOnTheBench, ReadThenWriteFromTheEditMenu) {
    Run([&] {
        // Edit > Read Programmable Parameters: the window asks for OK.
        Keys("alt+e r");
        WaitFor("the read/write window", [&] { return ActiveChild() == "formParmsRdWr"; });
        PressOK("formParmsRdWr");
        const std::size_t dump = WaitLine(com1(), "DE");
        EXPECT_GE(dump, 1u);
        EXPECT_EQ(com1().lines().front(), "?");
        EXPECT_EQ(WaitBox(), "Reading Parameters Complete.");
        AnswerBox("OK");
        WaitFor("upload.dat in the status bar", [&] {
            return MainWindow()->panelText(3).contains("upload.dat");
        });

        // Edit > Write Programmable Parameters puts the same parameters back.
        const std::size_t before = com1().lines().size();
        Keys("alt+e w");
        WaitFor("the read/write window for the write", [&] { return ActiveChild() == "formParmsRdWr"; });
        PressOK("formParmsRdWr");
        WaitLine(com1(), "S9", before, 60000);
        EXPECT_EQ(WaitBox(60000), "Programming Complete!");
        AnswerBox("OK");
        EXPECT_EQ(LineCounts(com1().lines(), before), ProgrammableWrite(428));
        ExitProgram({"No"});
    });
}

TEST_F(ProgrammingOnTheBench, CloneCarriesTheFirstUnitsParametersToTheNext) {
    Run([&] {
        Keys("alt+e r");
        WaitFor("the read/write window", [&] { return ActiveChild() == "formParmsRdWr"; });
        PressOK("formParmsRdWr");
        EXPECT_EQ(WaitBox(), "Reading Parameters Complete.");
        AnswerBox("OK");

        const ModemParameters first = UnitIn(com1());
        // The technician connects the next unit to the same cable: another serial number and
        // comment, its channel 1 elsewhere.
        LoadUnit(com1(), 654321, "Next unit", [](ModemParameters& u) { u.channels[0].txFrequency += 125000; });

        const std::size_t before = com1().lines().size();
        Keys("alt+e l");
        WaitFor("the clone window", [&] { return ActiveChild() == "formParmsRdWr"; });
        PressOK("formParmsRdWr");
        WaitLine(com1(), "S9", before, 60000);
        EXPECT_EQ(WaitBox(60000), "Programming Complete!");
        AnswerBox("OK");
        EXPECT_EQ(LineCounts(com1().lines(), before), ProgrammableWrite(428));
        const ModemParameters next = UnitIn(com1());
        // The channels come from the first unit; what identifies the unit stays its own.
        EXPECT_EQ(next.channels[0].txFrequency, first.channels[0].txFrequency);
        EXPECT_EQ(next.serialNumber, 654321);
        EXPECT_EQ(next.comment, "Next unit");
        ExitProgram({"No"});
    });
}

TEST_F(ProgrammingOnTheBench, AnAdapterPulledMidReadIsReportedAndTheNextReadWorks) {
    com1().withModem([](SimulatedModem& m) {
        // Records at a modem's pace, so the pull lands mid-transfer.
        m.chunking = ModemChunking::Split;
        m.splitPauseMs = 40;
    });
    Run([&] {
        Keys("alt+e r");
        WaitFor("the read/write window", [&] { return ActiveChild() == "formParmsRdWr"; });
        PressOK("formParmsRdWr");
        WaitLine(com1(), "DE");
        // Some records are through, not all.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Scaled(20000));
        std::size_t records = 0;
        while (records < 8) {
            com1().withModem([&](SimulatedModem& m) {
                records = 0;
                for (std::size_t at = 0; (at = m.sentBytes.find("\nR1", at)) != std::string::npos; at += 2) ++records;
            });
            if (std::chrono::steady_clock::now() > until) throw BenchFailure("the dump did not start");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        com1().unplug();

        // The loss is reported; the read gives up with its own message.
        std::vector<std::string> boxes;
        while (Gui([&] { return Shown("formParmsRdWr"); }) || Gui([&] { return ModalBox() != nullptr; })) {
            if (Gui([&] { return qobject_cast<QMessageBox*>(ModalBox()) != nullptr; })) {
                boxes.push_back(WaitBox());
                AnswerBox("OK");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.front().rfind("Lost Com Port 1", 0), 0u) << boxes.front();

        // A unit on the adapter again: the next read works without a restart.
        Replug(1, BenchEnd::Kind::Modem);
        LoadUnit(com1(), 777, "Plugged in again");
        Keys("alt+e r");
        WaitFor("the read/write window again", [&] { return ActiveChild() == "formParmsRdWr"; });
        PressOK("formParmsRdWr");
        EXPECT_EQ(WaitBox(), "Reading Parameters Complete.");
        AnswerBox("OK");
        EXPECT_EQ(com1().lines().front(), "?");
        ExitProgram({"No"});
    });
}

// ---- against a modem that answers each line at once

struct UnitCase {
    const char* name;
    std::int16_t eepromVersion;
    std::int16_t model;
    int lastAddress;   // the programmable part's last byte: 14 blocks, or 15 for layout 2's comment
    int readsLaterMs;  // the version and the dumps begin this much later than the acknowledgements
    friend void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }
};

class WriteAtOnce : public ProgrammingOnTheBench, public ::testing::WithParamInterface<UnitCase> {
protected:
    void SetUp() override {
        BenchTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Prepare({}));
        ASSERT_NO_FATAL_FAILURE(LoadUnit(com1(), 123456, "Bench unit", Layout()));
        com1().answerAfter(0);
        com1().readsLater(GetParam().readsLaterMs);
    }
    std::function<void(ModemParameters&)> Layout() const {
        return [c = GetParam()](ModemParameters& u) {
            u.eepromVersion = c.eepromVersion;
            u.model = c.model;
        };
    }
};

// A modem that acknowledges as soon as it has a line (a fast simulator on a pseudo-terminal) gets
// each block of the write once, the end record once and no redirect, and the box says the
// write is complete; then the same for a clone of that unit to the next one. Acknowledgements
// at once after a version and a dump that took longer must not be taken for too soon either.
TEST_P(WriteAtOnce, WriteAndCloneSendEachBlockOnce) {
    const UnitCase& c = GetParam();
    Run([&] {
        ReadUnit();
        const std::map<std::string, int> written = WriteFromTheEditMenu("alt+e w");
        EXPECT_EQ(written, ProgrammableWrite(c.lastAddress));
        const ModemParameters first = UnitIn(com1());
        EXPECT_EQ(first.serialNumber, 123456);
        EXPECT_EQ(first.comment, "Bench unit");

        LoadUnit(com1(), 654321, "Next unit", [&](ModemParameters& u) {
            Layout()(u);
            u.channels[0].txFrequency += 125000;
        });
        const std::map<std::string, int> cloned = WriteFromTheEditMenu("alt+e l");
        EXPECT_EQ(cloned, ProgrammableWrite(c.lastAddress));
        const ModemParameters next = UnitIn(com1());
        EXPECT_EQ(next.channels[0].txFrequency, first.channels[0].txFrequency);
        EXPECT_EQ(next.serialNumber, 654321);
        EXPECT_EQ(next.comment, "Next unit");
        ExitProgram({"No"});
    });
}

const UnitCase kUnits[] = {
    {"PNetV06", 6, familyPNet, 428, 0},
    {"RNetV03", 3, familyRNet, 428, 0},
    {"RNetV02", 2, familyRNet, 460, 0},
    {"PNetV06AfterSlowerReads", 6, familyPNet, 428, 8},
};

INSTANTIATE_TEST_SUITE_P(Units, WriteAtOnce, ::testing::ValuesIn(kUnits),
                         [](const ::testing::TestParamInfo<UnitCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace k45::test
