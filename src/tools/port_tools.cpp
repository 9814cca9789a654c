#include "tools/port_tools.h"

#include <algorithm>
#include <cmath>

#include "base/converters.h"
#include "platform/scheduler.h"
#include "serial/class_comm.h"

namespace k45 {

// A closed port yields only the caption and open set to false; the other fields keep their
// defaults.
PortStatsSnapshot ReadPortStats(const classComm& port, bool primary) {
    PortStatsSnapshot s;
    s.caption = std::string(primary ? "Primary Port - " : "Secondary Port - ") + "Com" +
                std::to_string(port.settings().portNumber);
    s.open = port.GetCommPortOpen();
    if (!s.open) return s;
    s.baudRate = std::to_string(port.GetWorkingBaudRate());
    s.rts = port.GetRTS();
    s.dtr = port.GetDTR();
    s.cts = port.GetCTS();
    s.dsr = port.GetDSR();
    s.dcd = port.GetDCD();
    s.bytesTxed = WholeText(port.GetTxBytes());
    s.bytesRxed = WholeText(port.GetRxBytes());
    s.framingErrors = WholeText(port.GetFramingErrors());
    s.dribbleBytes = WholeText(port.GetDribbleBytes());
    return s;
}

// DMP maps to entry 3 and values outside 0 to DMP map to entry 0. Any other value is halved with
// integer division, so an odd value shares the entry of the even value just below it.
int PortTestModeIndex(std::int32_t txMode) {
    if (TxModeOf(txMode) == TxMode::Dmp) return 3;
    if (txMode < 0 || txMode > ValueOf(TxMode::Dmp)) return 0;
    return txMode / 2;
}

Rgb PaletteColor(int index) {
    static const Rgb palette[16] = {
        {0, 0, 0},       {0, 0, 128},     {0, 128, 0},     {0, 128, 128},   {128, 0, 0},     {128, 0, 128},
        {128, 128, 0},   {192, 192, 192}, {128, 128, 128}, {0, 0, 255},     {0, 255, 0},     {0, 255, 255},
        {255, 0, 0},     {255, 0, 255},   {255, 255, 0},   {255, 255, 255}};
    // Out-of-range indexes are clamped rather than rejected, so -3 gives entry 0 and 20 gives
    // entry 15.
    return palette[std::clamp(index, 0, 15)];
}

PortTestEngine::PortTestEngine(DialogueLinks links)
    : links_(links),
      primary_(*links.ports.classCommPrimary),
      secondary_(*links.ports.classCommSecondary),
      scheduler_(*links.services.scheduler) {
    // The pulse timers get no handler here; ToggleClicked gives them one each time a pulse starts.
    for (int line = 0; line < 4; ++line) {
        toggleTimers_[static_cast<std::size_t>(line)] = scheduler_.createTimer();
        toggleTimers_[static_cast<std::size_t>(line)]->setEnabled(false);
        toggleTimers_[static_cast<std::size_t>(line)]->setHandler([this, line] {
            if (Present()) ToggleTick(line);
        });
        pulseTimers_[static_cast<std::size_t>(line)] = scheduler_.createTimer();
        pulseTimers_[static_cast<std::size_t>(line)]->setEnabled(false);
    }
    dotTimer_ = scheduler_.createTimer();
    dotTimer_->setEnabled(false);
    dotTimer_->setInterval(1);
    // Each tick draws one dot at random fractional coordinates between 0 and 1, in the colour
    // TestClicked last chose.
    dotTimer_->setHandler([this] {
        if (!view_) return;
        std::uniform_real_distribution<double> where(0.0, 1.0);
        const double x = where(random_);
        const double y = where(random_);
        view_->DrawDot(x, y, dotColorIndex_);
    });
}

PortTestEngine::~PortTestEngine() {
    // With the ports gone, Abandon stops the timers without deregistering from port objects that
    // no longer exist.
    if (Present()) Unload();
    else Abandon();
}

void PortTestEngine::Abandon() {
    for (auto& t : toggleTimers_) t->setEnabled(false);
    for (auto& t : pulseTimers_) t->setEnabled(false);
    dotTimer_->setEnabled(false);
    view_ = nullptr;
}

int PortTestEngine::toggleIntervalMs() const {
    // The delay is rounded to whole milliseconds and kept within 1 to 5000, so 0.0004 s gives 1 ms
    // and 0.25 s gives 250 ms.
    return std::clamp(static_cast<int>(std::lround(delaySeconds_ * 1000.0)), 1, 5000);
}

bool PortTestEngine::toggling(int line) const { return toggleTimers_[static_cast<std::size_t>(line)]->enabled(); }

void PortTestEngine::Load(PortTestView& view) {
    view_ = &view;
    boxes_ = {};
    for (int p = 0; p < 2; ++p) {
        classComm& port = p == 0 ? primary_ : secondary_;
        modeIndex_[static_cast<std::size_t>(p)] = PortTestModeIndex(port.settings().txModeValue);
        // A port in DMP mode shows the nearest entry and keeps its mode until one is chosen.
        modeUntouched_[static_cast<std::size_t>(p)] = TxModeOf(port.settings().txModeValue) == TxMode::Dmp;
        view_->ShowModeIndex(p == 0, modeIndex_[static_cast<std::size_t>(p)]);
    }
    // The boxes were just cleared, so this first pass drives DTR low, and RTS low unless the mode
    // is buffered flow control.
    ApplyPortTestSettings(false);
    bool any = false;
    for (int line = 0; line < 4; ++line) {
        if (LineLevel(line)) {
            boxes_[static_cast<std::size_t>(line)] = true;
            view_->ShowLineBox(line, true);
            any = true;
        }
    }
    // If any line read high, its box is now ticked, and the settings are applied again with RTS
    // forced in every mode.
    if (any) ApplyPortTestSettings(true);
    drawingStarted_ = false;
    primary_.RegisterForRawData(this);
    secondary_.RegisterForRawData(this);
}

void PortTestEngine::Unload() {
    if (!view_) return;
    for (auto& t : toggleTimers_) t->setEnabled(false);
    for (auto& t : pulseTimers_) t->setEnabled(false);
    dotTimer_->setEnabled(false);
    drawingStarted_ = false;
    primary_.DeRegisterForAll(this);
    secondary_.DeRegisterForAll(this);
    view_ = nullptr;
}

bool PortTestEngine::LineLevel(int line) const {
    const classComm& port = line < 2 ? primary_ : secondary_;
    return (line % 2 == 0) ? port.GetDTR() : port.GetRTS();
}

void PortTestEngine::SetLine(int line, bool on) {
    classComm& port = PortOf(line);
    if (line % 2 == 0) port.SetDtrSignal(on);
    else port.SetRtsSignal(on);
}

void PortTestEngine::ApplyPort(classComm& port, int which, bool forceRts) {
    const TxMode mode = kPortTestModes[static_cast<std::size_t>(modeIndex_[static_cast<std::size_t>(which)])].txMode;
    // A refused setting has shown its own box; the exchange goes on regardless.
    if (!modeUntouched_[static_cast<std::size_t>(which)]) (void)port.OverrideHandshaking(mode);
    const int dtr = which == 0 ? primaryDtr : secondaryDtr;
    const int rts = which == 0 ? primaryRts : secondaryRts;
    // In buffered flow control RTS is left alone unless the caller forces it.
    if (forceRts || mode != TxMode::BufferedFlowControl) port.SetRtsSignal(boxes_[static_cast<std::size_t>(rts)]);
    port.SetDtrSignal(boxes_[static_cast<std::size_t>(dtr)]);
}

void PortTestEngine::ApplyPortTestSettings(bool forceRts) {
    if (!view_) return;
    ApplyPort(primary_, 0, forceRts);
    ApplyPort(secondary_, 1, forceRts);
}

void PortTestEngine::SelectMode(bool primary, int index) {
    const std::size_t which = primary ? 0 : 1;
    // Any later choice, even of entry 3, clears the untouched flag, so the override then applies.
    modeIndex_[which] = std::clamp(index, 0, 3);
    modeUntouched_[which] = false;
    ApplyPortTestSettings(false);
}

void PortTestEngine::LineBoxClicked(int line, bool on) {
    // In continuous mode a click starts or stops that line's toggling instead of setting it.
    if (continuous_) {
        ToggleClicked(line);
        return;
    }
    boxes_[static_cast<std::size_t>(line)] = on;
    ApplyPortTestSettings(true);
}

void PortTestEngine::ToggleClicked(int line) {
    if (!view_) return;
    const std::size_t i = static_cast<std::size_t>(line);
    if (!continuous_) {
        // A single pulse: the line inverted for the delay, then back, on a timer.
        Timer& pulse = *pulseTimers_[i];
        // A click during a running pulse is ignored, so the level captured below is always the
        // line's resting level.
        if (pulse.enabled()) return;
        const bool level = LineLevel(line);
        SetLine(line, !level);
        pulse.setInterval(toggleIntervalMs());
        pulse.setHandler([this, line, level] {
            // The timer disables itself first, so each pulse fires once.
            pulseTimers_[static_cast<std::size_t>(line)]->setEnabled(false);
            if (Present()) SetLine(line, level);
        });
        pulse.setEnabled(true);
        return;
    }
    Timer& timer = *toggleTimers_[i];
    // Stopping a toggle always leaves the line low, whatever level it had reached.
    if (timer.enabled()) {
        boxes_[i] = false;
        view_->ShowLineBox(line, false);
        timer.setEnabled(false);
        SetLine(line, false);
    } else {
        boxes_[i] = true;
        view_->ShowLineBox(line, true);
        timer.setInterval(toggleIntervalMs());
        timer.setEnabled(true);
    }
}

void PortTestEngine::SetContinuous(bool on) {
    continuous_ = on;
    if (on) return;
    // Leaving continuous mode stops each running toggle, unticks its box and drives its line low.
    for (int line : {primaryDtr, primaryRts, secondaryDtr, secondaryRts}) {
        Timer& timer = *toggleTimers_[static_cast<std::size_t>(line)];
        if (!timer.enabled()) continue;
        boxes_[static_cast<std::size_t>(line)] = false;
        if (view_) view_->ShowLineBox(line, false);
        ApplyPortTestSettings(true);
        timer.setEnabled(false);
        SetLine(line, false);
    }
}

void PortTestEngine::SetToggleDelay(double seconds) {
    // A value outside 0.001 to 5 s is ignored and the old delay stays. A running toggle keeps its
    // interval until it is started again.
    if (seconds >= 0.001 && seconds <= 5.0) delaySeconds_ = seconds;
}

void PortTestEngine::ToggleTick(int line) {
    const std::size_t i = static_cast<std::size_t>(line);
    // The toggled level is tracked in states_ rather than read back from the port.
    states_[i] = !states_[i];
    SetLine(line, states_[i]);
    AdvanceTestPanel();
}

void PortTestEngine::AdvanceTestPanel() {
    if (view_) view_->ShowPanel(panelPercent_);
    // The panel shows the value before the step, so the display runs 0 to 100 and then starts
    // again at 0.
    panelPercent_ = (panelPercent_ + 1) % 101;
}

void PortTestEngine::TestClicked() {
    // Every click moves to the next colour, wrapping from 15 back to 0. Only the first click after
    // a load starts the drawing; later clicks change the colour of the dots drawn after them.
    dotColorIndex_ = (dotColorIndex_ + 1) % 16;
    if (drawingStarted_ || !view_) return;
    drawingStarted_ = true;
    dotTimer_->setEnabled(true);
}

}  // namespace k45
