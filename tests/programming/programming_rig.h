#pragma once
// The rig of the dialogue tests: the program's state with its built-in tables, the primary
// port object on end A of the null-modem cable, the simulated modem on end B, all in virtual
// time; a main window and editor windows that record what the dialogues ask of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "wiring/app_context.h"
#include "wiring/main_frame.h"
#include "wiring/tool_window_ids.h"
#include "model/app_state.h"
#include "params/modem_defaults.h"
#include "params/parameter_image.h"
#include "params/start_up_state.h"
#include "params/startup_defaults.h"
#include "platform/places.h"
#include "programming/dialogue_views.h"
#include "programming/mem_read.h"
#include "radio/radio_defaults.h"
#include "serial/class_comm.h"
#include "serial/modem_commands.h"
#include "support/fake_window_services.h"
#include "support/null_modem.h"
#include "support/scripted_dialogs.h"
#include "support/simulated_modem.h"
#include "support/temp_home.h"
#include "support/virtual_scheduler.h"

namespace k45::test {

// 2026-01-15 10:00:00 on the local wall clock: the setup stamp the modem's image carries.
inline constexpr std::int64_t kModemStamp = 1768471200;

// The parameter editor as the read/write dialogue sees it.
struct RecordingEditor : ToolForm, EditorPage {
    bool isLoaded = false;
    bool saveResult = true;
    std::function<void()> onSave;  // runs inside SaveChanges
    int updates = 0;
    int saves = 0;
    std::vector<std::int16_t> selected;
    bool loaded() const override { return isLoaded; }
    void UpdateChanges() override { ++updates; }
    bool SaveChanges() override {
        ++saves;
        if (onSave) onSave();
        return saveResult;
    }
    void SelectFrequencyInError(std::int16_t freqIndex) override { selected.push_back(freqIndex); }
};

// A window waiting for a read or a write.
struct RecordingClient : ToolForm, ParmsClient, ProgCompleteClient {
    bool isLoaded = true;
    std::vector<bool> parms;
    std::vector<bool> completes;
    std::function<void()> onUpdateParms;
    bool loaded() const override { return isLoaded; }
    void UpdateParms(bool found) override {
        parms.push_back(found);
        if (onUpdateParms) onUpdateParms();
    }
    void ProgrammingComplete(bool done) override { completes.push_back(done); }
};

// Dialogs whose boxes let time pass while they are open, as a modal box does: whileShown runs
// before each box is answered.
struct BoxWithEvents : ScriptedDialogs {
    std::function<void()> whileShown;
    MsgAnswer messageBox(const std::string& text, const std::string& title, MsgButtons buttons,
                         MsgIcon icon) override {
        if (whileShown) whileShown();
        return ScriptedDialogs::messageBox(text, title, buttons, icon);
    }
};

// The lines of a text that start with prefix (a line ends at CR LF).
inline std::vector<std::string> LinesOf(const std::string& text, const std::string& prefix) {
    std::vector<std::string> r;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find("\r\n", from);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(from, end - from);
        if (line.rfind(prefix, 0) == 0) r.push_back(line);
        from = end + 2;
    }
    return r;
}

// The lines the fault tables run on: the paced cable with the modem as quick as the bench's, and
// at once; a line without wire time (a pseudo-terminal) with a modem that answers at once or
// within a millisecond.
struct LineCase {
    LineKindRow kind;
    int delayMs;  // the modem's answer delay
    std::string Name() const { return std::string(kind.name) + "_" + std::to_string(delayMs) + "ms"; }
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.Name(); }
};
inline const LineCase kLineCases[] = {{kLineKinds[0], 5}, {kLineKinds[0], 0}, {kLineKinds[1], 0}, {kLineKinds[1], 1}};
inline std::string LineCaseName(const ::testing::TestParamInfo<LineCase>& info) { return info.param.Name(); }

// One write of the host onto the line.
struct HostWrite {
    std::int64_t atMs;
    std::string bytes;
};

class ProgrammingRig : public ::testing::Test {
protected:
    // The cable is of the given kind before the port opens: the port learns its pace at the open.
    explicit ProgrammingRig(LineKind line = LineKind::Paced) {
        cable.setLineKind(line);
        AppState& st = ctx.state;
        SetUpStartUpState(st, sched, dialogs, home.path());
        BuildRssiCurve5716(st.rssiCurve5716);
        BuildRssiCurve5726(st.rssiCurve5726);
        BuildRssiCurve5796(st.rssiCurve5796);
        st.dataFileName = home.file("default.dat");
        ctx.mainFrame = &mainFrame;
        mainFrame.radioParms = &editor;

        port = std::make_unique<classComm>(st, st.locale, sched, dialogs, *tables);
        port->InitCommCtrl(&cable.a(), 0, 1, portTimer.get());
        port->ForceCommPortOpen(TxMode::Programming, {.baudRate = 9600});
        ctx.ports.classCommPrimary = port.get();

        modemRecord = st.mainParameters;
        modemRecord.serialNumber = 305419896;
        modemRecord.comment = "Bench modem";
        modemRecord.numberOfWrites = 41;
        modemRecord.channelOverride = 3;
        modem.attach(cable);
        EXPECT_TRUE(modem.loadRecord(st, modemRecord, kModemStamp));
    }
    ~ProgrammingRig() override { dialogs.verify(); }

    // Every write of the host, in order.
    std::vector<HostWrite> hostWrites() const {
        std::vector<HostWrite> w;
        for (const auto& c : cable.wireLog(Direction::AtoB))
            if (!c.injected) w.push_back({c.writtenAtMs, c.bytes});
        return w;
    }
    // Each line the host wrote from its mark'th write on, up to its to'th (without its line end),
    // and how often.
    std::map<std::string, int> LineCounts(std::size_t mark, std::size_t to = SIZE_MAX) const {
        std::string all;
        const auto w = hostWrites();
        for (std::size_t i = mark; i < to && i < w.size(); ++i) all += w[i].bytes;
        std::map<std::string, int> sent;
        std::string line;
        for (char c : all) {
            if (c != '\r' && c != '\n') {
                line += c;
            } else if (!line.empty()) {
                ++sent[line];
                line.clear();
            }
        }
        if (!line.empty()) ++sent[line];
        return sent;
    }
    // Those lines, each counted once more for every copy listed in `again`.
    std::map<std::string, int> EachOnce(std::size_t mark, const std::map<std::string, int>& again = {}) const {
        std::map<std::string, int> want = LineCounts(mark);
        for (auto& [line, n] : want) n = 1;
        for (const auto& [line, n] : again) want[line] += n;
        return want;
    }
    // The host's writes that start with prefix.
    std::vector<HostWrite> hostWrites(const std::string& prefix) const {
        std::vector<HostWrite> r;
        for (const auto& w : hostWrites())
            if (w.bytes.rfind(prefix, 0) == 0) r.push_back(w);
        return r;
    }
    // The tune record line (with its CR) that keys the test radio or sets it to receive.
    std::string RadioLine(bool keyed) const {
        TuneRecord t{};
        t.radioType = ctx.state.testDefaults.radioType;
        t.radioRange = ctx.state.testDefaults.radioRange;
        t.txSelected = keyed ? kTrue : kFalse;
        return TuneRecordLine(ctx.state, ctx.state, t);
    }
    // The record the modem's present image decodes to, over a copy of `base`.
    ModemParameters ModemHolds(ModemParameters base) const {
        EXPECT_TRUE(modem.decodeInto(ctx.state, base));
        return base;
    }
    // The image a record packs to (as the modem would hold it).
    ParameterImage Packed(ModemParameters r, std::int64_t now = kModemStamp) {
        ParameterImage image{};
        EXPECT_TRUE(EncodeParameterImage(ctx.state, ctx.state, image, r, now).ok());
        return image;
    }

    TempHome home;
    VirtualScheduler sched;
    ScriptedDialogs dialogs;
    AppContext ctx;
    FakeMainFrame mainFrame;
    RecordingEditor editor;
    std::unique_ptr<RxMessageTables> tables = std::make_unique<RxMessageTables>();
    NullModemPair cable{sched};
    std::unique_ptr<Timer> portTimer = sched.createTimer();
    std::unique_ptr<classComm> port;
    SimulatedModem modem{sched};
    ModemParameters modemRecord;
};

}  // namespace k45::test
