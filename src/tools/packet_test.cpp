/*
 * Runs a packet echo test between a host side and a remote side over one or two serial ports, and
 * saves its counts as text. The host sends opcode-and-data frames, paced in 125 ms ticks by
 * ComputePacketPacing. The remote echoes each one under a reply opcode, and CheckHostReply counts
 * only exact echoes. By mode, the engine is host, remote, both over two ports, or a host whose own
 * frames return. Start runs one test or a sweep over delay and bytes per packet, storing each
 * cell's counts for Resume and Save; a stop request ends at the host's next packet.
 */
#include "tools/packet_test.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>

#include "base/converters.h"
#include "base/save_file.h"
#include "base/utilities.h"
#include "platform/dialogs.h"
#include "platform/local_time.h"
#include "platform/places.h"
#include "platform/scheduler.h"
#include "serial/class_comm.h"

namespace k45 {

namespace {

// One timer tick. Every tick count in this file is in these 125 ms units.
constexpr int kTickMs = 125;
// Entries in each of the host and remote data buffers.
constexpr std::size_t kPacketBufferSize = 10240;

// A zero divisor gives 0, so percentages of an empty count read zero.
double Quotient(double numerator, double divisor) { return divisor == 0 ? 0.0 : numerator / divisor; }

}  // namespace

// Rounds with RoundHalfEven, then saturates to the int32 range rather than casting an out-of-range
// value.
std::int32_t NearestEven(double x) {
    const double r = RoundHalfEven(x);
    if (r > 2147483647.0) return 2147483647;
    if (r < -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(r);
}

// Ticks to wait for a reply, from a host interval of i ticks. Up to 4 gives 12 (1.5 s). Up to 16
// gives twice i, so 10 gives 20. Above that it is 1.25 × i, so 40 gives 50. The result is capped
// at 65535.
std::int32_t GetResponseTicks(std::int32_t i) {
    std::int32_t r;
    if (i <= 4) r = 12;
    else if (i <= 16) r = 2 * i;
    else r = NearestEven(1.25 * i);
    return std::min(r, 65535);
}

// The ratio as a percentage with three decimals: 47 of 50 gives "94.000 %".
std::string PercentText(double numerator, double divisor) {
    return FixedText(Quotient(numerator, divisor) * 100.0, 3) + " %";
}

// Byte counts offered per packet. The limit is 2^dataBits, or 2^(2 × dataBits) in engineer mode,
// capped at 10000. Engineer single tests double from 8 to 32, then step through multiples of 50 up
// to the rounded-down limit: 8 bits give 8, 16, 32, 50, 100 … 10000. Otherwise the list doubles
// from 4 (8 in engineer mode) to the largest power of two within both the limit and 256 (8192): 7
// bits give 4 … 128.
std::vector<int> BytesPerPacketList(bool engineerMode, bool single, int dataBits) {
    long maxBytes = 1L << (engineerMode ? 2 * dataBits : dataBits);
    if (maxBytes > 10000) maxBytes = 10000;
    int first, last;
    bool steps50 = false;
    if (engineerMode && single) {
        first = 8;
        last = 10000;
        steps50 = true;
        if (maxBytes < 100) maxBytes -= maxBytes % 10;
        else if (maxBytes < 1000) maxBytes -= maxBytes % 50;
        else maxBytes -= maxBytes % 1000;
    } else {
        first = engineerMode ? 8 : 4;
        last = engineerMode ? 8192 : 256;
        long p = 1;
        while (p * 2 <= maxBytes) p *= 2;
        maxBytes = p;
    }
    last = static_cast<int>(std::min<long>(last, maxBytes));
    std::vector<int> list;
    for (int value = first; value <= last;) {
        list.push_back(value);
        // (value + 50) / 50 × 50 is the next multiple of 50 above value: 32 gives 50, and 50 gives
        // 100.
        if (steps50 && value >= 32) value = (value + 50) / 50 * 50;
        else value *= 2;
    }
    return list;
}

// The five modes a user may choose. Idle, the stopping states and the resume search are not among
// them.
bool IsPacketOption(PacketTestMode mode) {
    switch (mode) {
        case PacketTestMode::Remote:
        case PacketTestMode::Host:
        case PacketTestMode::YCable:
        case PacketTestMode::TwoPorts:
        case PacketTestMode::OneWay: return true;
        default: return false;
    }
}

// Each sending mode has a stopping twin. Remote and every other mode map to themselves.
PacketTestMode StoppingModeOf(PacketTestMode running) {
    switch (running) {
        case PacketTestMode::Host: return PacketTestMode::HostStopping;
        case PacketTestMode::YCable: return PacketTestMode::YCableStopping;
        case PacketTestMode::TwoPorts: return PacketTestMode::TwoPortsStopping;
        case PacketTestMode::OneWay: return PacketTestMode::OneWayStopping;
        default: return running;
    }
}

bool IsStoppingMode(PacketTestMode mode) {
    return mode == PacketTestMode::HostStopping || mode == PacketTestMode::YCableStopping ||
           mode == PacketTestMode::TwoPortsStopping || mode == PacketTestMode::OneWayStopping;
}

// Modes in which host frames arrive on the secondary port.
bool UsesSecondaryPort(PacketTestMode mode) {
    return mode == PacketTestMode::TwoPorts || mode == PacketTestMode::TwoPortsStopping ||
           mode == PacketTestMode::OneWay || mode == PacketTestMode::OneWayStopping;
}

PacketPacing ComputePacketPacing(int packetBytes, double bpsP, double bpsS, double timeFactor,
                                 std::int32_t packetDelayQuarters, int ratio, PacketTestMode mode) {
    PacketPacing p;
    // Time on the wire in ticks is bytes / (bytes per second / 8): 100 bytes at 960 B/s takes 0.83
    // ticks. One-leg modes count it once, two ports the sum of both ports, and host/remote the
    // round trip. The figure shown is taken before timeFactor; the one used is taken after it and
    // kept within 1–65535.
    double tP = bpsP > 0 ? packetBytes / (bpsP * 0.125) : 0;
    double tS = bpsS > 0 ? packetBytes / (bpsS * 0.125) : 0;
    const bool oneLeg = mode == PacketTestMode::YCable || mode == PacketTestMode::OneWay;
    const bool twoPorts = mode == PacketTestMode::TwoPorts;
    p.calculatedTicksShown = oneLeg ? NearestEven(tP) : twoPorts ? NearestEven(tP + tS) : NearestEven(2 * tP);
    tP *= timeFactor;
    tS *= timeFactor;
    std::int32_t calc = oneLeg ? NearestEven(tP) : twoPorts ? NearestEven(tP + tS) : NearestEven(2 * tP);
    calc = std::clamp(calc, 1, 65535);
    p.calcTicks = calc;
    // Quarter seconds become ticks, so a delay of 4 gives 8. With no delay, or an interval shorter
    // than the packet's own time, the host sends on each reply rather than on the interval.
    p.hostIntervalTicks = packetDelayQuarters * 2;
    p.remoteDelayTicks = 0;
    p.sendOnReply = false;
    if (p.hostIntervalTicks < 1) {
        p.sendOnReply = true;
        p.hostIntervalTicks = 1;
    }
    if (p.hostIntervalTicks < calc) {
        p.sendOnReply = true;
        p.hostIntervalTicks = calc;
    }
    // The remote holds its reply for half the spare time: interval 8 and calc 2 give 3 ticks.
    // Without send-on-reply, a spare time of zero or less falls back to half the interval.
    p.remoteDelayTicks = NearestEven((p.hostIntervalTicks - calc) / 2.0);
    if (!p.sendOnReply && p.remoteDelayTicks <= 0) p.remoteDelayTicks = NearestEven(p.hostIntervalTicks / 2.0);
    p.remoteDelayTicks = std::clamp(p.remoteDelayTicks, 0, 32768);
    // A ratio above 1 stretches only the host interval, by 0.9 × ratio, after the remote delay is
    // set: 8 ticks at ratio 2 give 14.4, so 14.
    const double r = ratio < 1 ? 1.0 : ratio > 1 ? ratio * 0.9 : 1.0;
    p.hostIntervalTicks = NearestEven(r * p.hostIntervalTicks);
    return p;
}

// One row of the result table, in column widths that match the header row. The delay column is in
// seconds (quarters × 0.25). Engineer mode adds host-to-remote, remote-to-host and overall
// percentages.
std::string FormatResultLine(const PacketTestResult& r, bool engineerMode) {
    std::string line = RightAligned(std::to_string(r.bytesPerPacket), 12);
    line += RightAligned(FixedText(r.packetDelay * 0.25, 2), 13);
    line += RightAligned(WholeText(r.hostTx), 12);
    line += RightAligned(WholeText(r.remoteRx), 12);
    line += RightAligned(WholeText(r.remoteTx), 12);
    line += RightAligned(WholeText(r.hostRx), 12);
    if (engineerMode) {
        line += RightAligned(FixedText(Quotient(r.remoteRx, r.hostTx) * 100.0, 3), 9);
        line += RightAligned(FixedText(Quotient(r.hostRx, r.remoteTx) * 100.0, 3), 9);
        line += RightAligned(FixedText(Quotient(r.hostRx, r.hostTx) * 100.0, 3), 10);
    }
    return line;
}

// Plain mode writes only the column row. Engineer mode first writes the time and date, then each
// port as baud/data bits, parity and stop bits (such as "9600/8N1"), then each port's handshake
// value.
std::string ResultFileHeader(bool engineerMode, const std::string& hhmmss, const std::string& mmddyyyy,
                             const PortDescription& host, const PortDescription& remote) {
    auto port = [](const PortDescription& p) {
        return std::to_string(p.baudRate) + "/" + std::to_string(p.dataBits) + p.parityStr + std::to_string(p.stopBits);
    };
    const std::string columns = "Bytes/Packet  PacketDelay      HostTx    RemoteRx    RemoteTx      HostRx";
    if (!engineerMode) return columns + "\r\n";
    std::string h;
    h += "Time       " + hhmmss + "\r\n";
    h += "Date       " + mmddyyyy + "\r\n";
    h += "HostPort   " + port(host) + "\r\n";
    h += "RemotePort " + port(remote) + "\r\n";
    h += "HostHS     " + std::to_string(host.txModeValue) + "\r\n";
    h += "RemoteHS   " + std::to_string(remote.txModeValue) + "\r\n";
    h += columns + "    HtoR%    RtoH%  Overall%\r\n";
    return h;
}

// ---- engine ----

PacketTestEngine::PacketTestEngine(DialogueLinks links)
    : links_(links),
      primary_(*links.ports.classCommPrimary),
      secondary_(*links.ports.classCommSecondary),
      scheduler_(*links.services.scheduler),
      flags_(links.modes) {
    // Four timers share the 125 ms tick: the host send interval, the remote reply delay, the reply
    // timeout and the traffic indicators. Each handler does nothing once the port slot is empty.
    timerTestTx_ = scheduler_.createTimer();
    timerTestRx_ = scheduler_.createTimer();
    timerResponse_ = scheduler_.createTimer();
    timerLED_ = scheduler_.createTimer();
    for (Timer* t : {timerTestTx_.get(), timerTestRx_.get(), timerResponse_.get(), timerLED_.get()}) {
        t->setInterval(kTickMs);
        t->setEnabled(false);
    }
    timerTestTx_->setHandler([this] {
        if (Present()) TxTick();
    });
    timerTestRx_->setHandler([this] {
        if (Present()) RemoteTick();
    });
    timerResponse_->setHandler([this] {
        if (Present()) ResponseTick();
    });
    timerLED_->setHandler([this] {
        if (Present()) IndicatorTick();
    });
}

// Without the port objects only the timers are stopped, since Unload would deregister from the
// ports.
PacketTestEngine::~PacketTestEngine() {
    if (Present()) Unload();
    else Abandon();
}

void PacketTestEngine::Abandon() {
    StopTimers();
    timerLED_->setEnabled(false);
    testMode_ = PacketTestMode::Idle;
    view_ = nullptr;
}

bool PacketTestEngine::ActiveChild() const { return view_ && view_->IsActiveChild(); }

// With no list yet, the smallest non-engineer size, 4, is used; an out-of-range index is clamped
// to the list.
int PacketTestEngine::SelectedBytes() const {
    if (bytesList_.empty()) return 4;
    return bytesList_[static_cast<std::size_t>(std::clamp(bytesSelected_, 0, static_cast<int>(bytesList_.size()) - 1))];
}

// A test asked to stop ends at its next packet: timers off, the sweep step kept.
bool PacketTestEngine::EndIfStopping() {
    if (!IsStoppingMode(testMode_)) return false;
    testMode_ = PacketTestMode::Idle;
    StopTimers();
    if (!single_) StoreStep();
    return true;
}

// A port the running test uses has closed under it (an unplugged adapter, or a Resume whose
// reopen failed): the port object has said so once. The test ends where it stands, its counts
// as they were at the loss, rather than sending into the closed port (a box per packet) and
// counting packets that never left. It ends paused, so Resume goes on once the port is back.
bool PacketTestEngine::EndIfPortLost() {
    // A resume search has sent nothing yet, so a closed port is not checked then. The secondary
    // port is checked only in modes that use it.
    if (testMode_ == PacketTestMode::Idle || testMode_ == PacketTestMode::ResumeSearch) return false;
    const bool usesSecondary = UsesSecondaryPort(testMode_);
    if (primary_.GetCommPortOpen() && (!usesSecondary || secondary_.GetCommPortOpen())) return false;
    // StopTest runs while the mode still names the running test, so it stores the sweep cell and
    // shows paused; only then is the mode forced to idle.
    StopTest(true);
    testMode_ = PacketTestMode::Idle;
    StopTimers();
    return true;
}

// Registering again opens a port that was lost since (or says why it cannot).
void PacketTestEngine::RegisterPorts(bool secondaryToo) {
    primary_.RegisterForDecodedData(this);
    primary_.RegisterForCtsChange(this);
    primary_.RegisterForCtsTimeout(this);
    if (!secondaryToo) return;
    secondary_.RegisterForDecodedData(this);
    secondary_.RegisterForCtsChange(this);
    secondary_.RegisterForCtsTimeout(this);
}

// Only the four running sending modes qualify. Stopping modes send no more, and Remote waits for
// frames.
bool PacketTestEngine::HostSends() const {
    return testMode_ == PacketTestMode::Host || testMode_ == PacketTestMode::YCable || testMode_ == PacketTestMode::TwoPorts || testMode_ == PacketTestMode::OneWay;
}

// A stopping test counts as startable: a new Start or Resume takes over before the next packet
// ends it.
bool PacketTestEngine::MayStart() const { return testMode_ == PacketTestMode::Idle || IsStoppingMode(testMode_); }

void PacketTestEngine::Load(PacketTestView& view) {
    view_ = &view;
    random_.seed(static_cast<std::uint32_t>(scheduler_.wallClockSeconds()));
    testMode_ = PacketTestMode::Idle;
    resultsValid_ = false;
    results_.clear();
    // Clearing the shown list state, and holding listReady_ until the end, make the first
    // FillBytesPerPacketList after loading rebuild the list. Only the primary port registers here;
    // Start adds the secondary when the mode needs it.
    listReady_ = false;
    listSingleShown_ = false;
    listMaxShown_ = 0;
    Clear();
    RegisterPorts(false);
    numberBox_ = settings_.numberOfPackets;
    view_->ShowNumberOfPackets(numberBox_);
    SelectRatioIndex(settings_.ratioIndex);
    SetDelay(std::clamp<std::int32_t>(settings_.packetDelaySetting, 0, 40));
    // A saved mode that is not one of the five options falls back to Host.
    option_ = IsPacketOption(settings_.savedMode) ? settings_.savedMode : PacketTestMode::Host;
    listReady_ = true;
    // The indicators start from the current receive counts, so earlier traffic does not count as
    // new.
    lastPrimaryRxBytes_ = primary_.GetRxBytes();
    lastSecondaryRxBytes_ = secondary_.GetRxBytes();
    hostTxData_.assign(kPacketBufferSize, 0);
    remoteTxData_.assign(kPacketBufferSize, 0);
    timerLED_->setEnabled(true);
}

void PacketTestEngine::Unload() {
    if (!view_) return;
    testMode_ = PacketTestMode::Idle;
    primary_.DeRegisterForAll(this);
    secondary_.DeRegisterForAll(this);
    StopTimers();
    timerLED_->setEnabled(false);
    // The number box and mode go back into the settings for saving; the results and data buffers
    // are dropped.
    settings_.numberOfPackets = numberBox_;
    settings_.savedMode = option_;
    results_.clear();
    hostTxData_.clear();
    remoteTxData_.clear();
    view_ = nullptr;
}

// The test keeps sync/escape framing and only the port's flow-control or keyed choice. Buffered or
// sync flow control gives SyncEscFlowControl, buffered or sync keyed gives SyncEscKeyed, and
// anything else gives plain SyncEsc.
TxMode PacketTestEngine::Handshake(const classComm& port) const {
    switch (TxModeOf(port.settings().txModeValue)) {
    case TxMode::SyncEscFlowControl:
    case TxMode::BufferedFlowControl: return TxMode::SyncEscFlowControl;
    case TxMode::SyncEscKeyed:
    case TxMode::BufferedKeyed: return TxMode::SyncEscKeyed;
    default: return TxMode::SyncEsc;
    }
}

void PacketTestEngine::Activate() {
    if (!view_) return;
    // Handshakes are worked out anew at each activation from the ports' current settings, and the
    // byte list is refilled because the ports' data bits bound it.
    primaryHandshake_ = Handshake(primary_);
    secondaryHandshake_ = Handshake(secondary_);
    // A refused setting has shown its own box; the exchange goes on regardless.
    (void)primary_.OverrideHandshaking(primaryHandshake_);
    (void)secondary_.OverrideHandshaking(secondaryHandshake_);
    (void)primary_.RestoreSettings(flags_.engineerMode);
    (void)secondary_.RestoreSettings(flags_.engineerMode);
    FillBytesPerPacketList();
}

void PacketTestEngine::FillBytesPerPacketList() {
    // The list uses the smaller data bits of the two ports.
    const int dataBits =
        std::min(primary_.settings().portSettings.dataBits, secondary_.settings().portSettings.dataBits);
    const auto list = BytesPerPacketList(flags_.engineerMode, single_, dataBits);
    const int maxBytes = list.empty() ? 0 : list.back();
    int wanted = single_
                     ? settings_.dataBytesIndex
                     : (sweepEdit_ == SweepEdit::stop ? settings_.dataBytesStopIndex : settings_.dataBytesStartIndex);
    // The list is rebuilt only when the single/sweep choice or its top value changes, so a plain
    // activation keeps the selection. The index wanted comes from the setting for the field being
    // edited, clamped to the new list.
    if (!listReady_ || (single_ == listSingleShown_ && maxBytes == listMaxShown_)) return;
    listSingleShown_ = single_;
    listMaxShown_ = maxBytes;
    bytesList_ = list;
    if (wanted < 0) wanted = 0;
    if (wanted >= static_cast<int>(bytesList_.size())) wanted = static_cast<int>(bytesList_.size()) - 1;
    if (view_) view_->ShowBytesList(bytesList_, wanted);
    SelectBytesIndex(wanted);
}

void PacketTestEngine::SelectOption(PacketTestMode option) {
    if (!IsPacketOption(option)) return;
    option_ = option;
    FillBytesPerPacketList();
}

void PacketTestEngine::SelectSingle(bool single) {
    // Either switch reloads the byte list and the delay from the settings for that view, and
    // disables Resume.
    single_ = single;
    if (single) {
        FillBytesPerPacketList();
        SetDelay(settings_.packetDelaySetting);
    } else {
        ShowStoredResult();
        FillBytesPerPacketList();
        SetDelay(sweepEdit_ == SweepEdit::stop ? settings_.packetDelayStop : settings_.packetDelayStart);
    }
    if (view_) view_->SetResumeEnabled(false);
}

void PacketTestEngine::SelectSweepEdit(SweepEdit edit) {
    sweepEdit_ = edit;
    // Editing the start or stop cell shows that cell's saved bytes index and delay; the testing
    // state changes nothing.
    if (edit == SweepEdit::testing) return;
    const int index = edit == SweepEdit::start ? settings_.dataBytesStartIndex : settings_.dataBytesStopIndex;
    const int entry = std::min(index, static_cast<int>(bytesList_.size()) - 1);
    if (view_) view_->ShowBytesList(bytesList_, entry);
    SelectBytesIndex(entry);
    SetDelay(edit == SweepEdit::start ? settings_.packetDelayStart : settings_.packetDelayStop);
}

void PacketTestEngine::SelectBytesIndex(int index) {
    bytesSelected_ = std::clamp(index, 0, std::max(0, static_cast<int>(bytesList_.size()) - 1));
    packetBytes_ = SelectedBytes();
    ShowStoredResult();
    // Settings are written only while a test may start. So the steps a running sweep takes never
    // overwrite the saved start and stop cells, and in the testing state no branch matches anyway.
    if (!MayStart()) return;
    if (single_) settings_.dataBytesIndex = static_cast<std::int16_t>(bytesSelected_);
    else if (sweepEdit_ == SweepEdit::start) settings_.dataBytesStartIndex = static_cast<std::int16_t>(bytesSelected_);
    else if (sweepEdit_ == SweepEdit::stop) settings_.dataBytesStopIndex = static_cast<std::int16_t>(bytesSelected_);
}

void PacketTestEngine::SelectRatioIndex(int index) {
    // Index 0–4 selects a ratio of 1, 2, 4, 8 or 16.
    static const int ratios[] = {1, 2, 4, 8, 16};
    index = std::clamp(index, 0, 4);
    settings_.ratioIndex = static_cast<std::int16_t>(index);
    ratio_ = ratios[index];
}

void PacketTestEngine::SetDelay(std::int32_t quarters) {
    // The delay runs from 0 to 40 quarter seconds (0–10 s). Like SelectBytesIndex, it writes back
    // to the settings only when no test is running.
    quarters = std::clamp(quarters, 0, 40);
    packetDelayQuarters_ = quarters;
    if (view_) view_->ShowDelay(quarters);
    ShowStoredResult();
    if (!MayStart()) return;
    if (single_) settings_.packetDelaySetting = static_cast<std::int16_t>(quarters);
    else if (sweepEdit_ == SweepEdit::start) settings_.packetDelayStart = static_cast<std::int16_t>(quarters);
    else if (sweepEdit_ == SweepEdit::stop) settings_.packetDelayStop = static_cast<std::int16_t>(quarters);
}

void PacketTestEngine::ShowCounters() {
    if (view_) view_->ShowCounters(currentResult_);
}

void PacketTestEngine::ShowPercentages() {
    if (!view_) return;
    const auto& r = currentResult_;
    view_->ShowPercentages(PercentText(r.remoteRx, r.hostTx), PercentText(r.hostRx, r.remoteTx),
                           PercentText(r.hostRx, r.hostTx));
}

void PacketTestEngine::Clear() {
    // Only the counters are zeroed; StoreStep sets the cell's delay and byte count later.
    currentResult_.hostTx = currentResult_.remoteRx = currentResult_.remoteTx = currentResult_.hostRx = 0;
    currentResult_.ctsFailures = 0;
    if (!view_) return;
    view_->ShowCounters(currentResult_);
    view_->ShowPercentages("0.000 %", "0.000 %", "0.000 %");
    view_->ShowTiming("0", "0", "0", "0");
    view_->SetResumeEnabled(false);
}

void PacketTestEngine::StopTimers() {
    timerTestTx_->setEnabled(false);
    timerTestRx_->setEnabled(false);
    timerResponse_->setEnabled(false);
}

// ---- Start, Resume, the sweep ----

void PacketTestEngine::Start() {
    if (!view_ || !MayStart()) return;
    Clear();
    if (single_) {
        currentBytesIndex_ = settings_.dataBytesIndex;
        currentDelay_ = settings_.packetDelaySetting;
    } else {
        sweepEdit_ = SweepEdit::testing;
        view_->ShowSweepEdit(sweepEdit_);
        // A sweep moves to the next cell only after a packet count, so a count of 0 would leave it
        // on its first cell; 100000 is used instead.
        if (numberBox_ == 0) {
            numberBox_ = 100000;
            view_->ShowNumberOfPackets(numberBox_);
        }
        // A stop value below the start is raised to it, so each range holds at least one value.
        if (settings_.packetDelayStop < settings_.packetDelayStart)
            settings_.packetDelayStop = settings_.packetDelayStart;
        currentDelay_ = sweepDelayFirst_ = settings_.packetDelayStart;
        sweepDelayLast_ = settings_.packetDelayStop;
        SetDelay(currentDelay_);
        if (settings_.dataBytesStopIndex < settings_.dataBytesStartIndex)
            settings_.dataBytesStopIndex = settings_.dataBytesStartIndex;
        currentBytesIndex_ = sweepBytesFirst_ = settings_.dataBytesStartIndex;
        sweepBytesLast_ = settings_.dataBytesStopIndex;
        const int entry = std::min(currentBytesIndex_, static_cast<int>(bytesList_.size()) - 1);
        view_->ShowBytesList(bytesList_, entry);
        SelectBytesIndex(entry);
        // Results from an earlier sweep are dropped. sweepPackets_ keeps this sweep's count per
        // cell, which Resume compares against.
        resultsValid_ = true;
        results_.clear();
        sweepPackets_ = numberBox_;
    }
    view_->SetRunning(true, false);
    // The secondary port is registered and set up only in modes that use it.
    RegisterPorts(UsesSecondaryPort(option_));
    if (UsesSecondaryPort(option_)) {
        // A refused setting has shown its own box; the exchange goes on regardless.
        (void)secondary_.OverrideHandshaking(secondaryHandshake_);
        (void)secondary_.RestoreSettings(flags_.engineerMode);
    }
    StartTest();
}

void PacketTestEngine::Resume() {
    if (!view_ || !MayStart()) return;
    // In a single test the counts are not cleared, so they go on from where they stopped.
    if (single_) {
        currentBytesIndex_ = settings_.dataBytesIndex;
        currentDelay_ = settings_.packetDelaySetting;
    } else {
        // The search runs delay first, then bytes per packet. The first cell with fewer than
        // sweepPackets_ sent, or never stored, is where the sweep goes on, with its stored counts.
        // With delays 0–2 and bytes 1–3, where every delay-0 cell is full and (1, 1) has 500 of
        // 1000, it resumes at delay 1, index 1, from 500.
        testMode_ = PacketTestMode::ResumeSearch;
        sweepEdit_ = SweepEdit::testing;
        view_->ShowSweepEdit(sweepEdit_);
        bool found = false;
        for (std::int32_t d = sweepDelayFirst_; d <= sweepDelayLast_ && !found; ++d) {
            for (int b = sweepBytesFirst_; b <= sweepBytesLast_ && !found; ++b) {
                const PacketTestResult* cell = StoredResult(d, b);
                const double sent = cell ? cell->hostTx : 0;
                if (sent < sweepPackets_) {
                    found = true;
                    currentResult_ = cell ? *cell : PacketTestResult{};
                    currentDelay_ = d;
                    currentBytesIndex_ = b;
                }
            }
        }
        // Every cell is complete, so there is nothing to resume.
        if (!found) {
            testMode_ = PacketTestMode::Idle;
            return;
        }
        if (numberBox_ == 0) {
            numberBox_ = 100000;
            view_->ShowNumberOfPackets(numberBox_);
        }
        SetDelay(currentDelay_);
        const int entry = std::min(currentBytesIndex_, static_cast<int>(bytesList_.size()) - 1);
        view_->ShowBytesList(bytesList_, entry);
        SelectBytesIndex(entry);
        ShowCounters();
        ShowPercentages();
    }
    view_->SetRunning(true, false);
    RegisterPorts(UsesSecondaryPort(option_));
    StartTest();
}

void PacketTestEngine::StoreStep() {
    // Tags the current counts with their delay and byte count, and keeps them only for a sweep
    // cell inside the ranges; a later store for the same cell replaces the earlier one.
    currentResult_.packetDelay = currentDelay_;
    currentResult_.bytesPerPacket =
        bytesList_.empty() ? 0 : bytesList_[static_cast<std::size_t>(std::clamp(currentBytesIndex_, 0, static_cast<int>(bytesList_.size()) - 1))];
    if (resultsValid_ && currentDelay_ >= sweepDelayFirst_ && currentDelay_ <= sweepDelayLast_ &&
        currentBytesIndex_ >= sweepBytesFirst_ && currentBytesIndex_ <= sweepBytesLast_)
        results_[{currentDelay_, currentBytesIndex_}] = currentResult_;
}

const PacketTestResult* PacketTestEngine::StoredResult(std::int32_t delay, int bytesIndex) const {
    const auto it = results_.find({delay, bytesIndex});
    return it == results_.end() ? nullptr : &it->second;
}

void PacketTestEngine::ShowStoredResult() {
    // In a sweep, moving the controls shows the stored counts of the selected cell, or zeros when
    // it has none.
    if (single_ || !view_) return;
    PacketTestResult shown;
    if (resultsValid_ && packetDelayQuarters_ >= sweepDelayFirst_ && packetDelayQuarters_ <= sweepDelayLast_ &&
        bytesSelected_ >= sweepBytesFirst_ && bytesSelected_ <= sweepBytesLast_) {
        if (const auto* cell = StoredResult(packetDelayQuarters_, bytesSelected_)) shown = *cell;
    }
    view_->ShowCounters(shown);
    view_->ShowPercentages(PercentText(shown.remoteRx, shown.hostTx), PercentText(shown.hostRx, shown.remoteTx),
                           PercentText(shown.hostRx, shown.hostTx));
}

void PacketTestEngine::StepAdvance() {
    // Bytes per packet is the inner loop and delay the outer one. Past the last cell the indices
    // step back to it, so the stop stores and shows the last cell and not one outside the ranges.
    StoreStep();
    ++currentBytesIndex_;
    if (currentBytesIndex_ > sweepBytesLast_) {
        ++currentDelay_;
        if (currentDelay_ > sweepDelayLast_) {
            --currentDelay_;
            --currentBytesIndex_;
            StopTest(false);
            return;
        }
        currentBytesIndex_ = sweepBytesFirst_;
    }
    Clear();
    SetDelay(currentDelay_);
    const int entry = std::min(currentBytesIndex_, static_cast<int>(bytesList_.size()) - 1);
    if (view_) view_->ShowBytesList(bytesList_, entry);
    SelectBytesIndex(entry);
    StartTest();
}

// ---- the engine ----

void PacketTestEngine::StartTest() {
    // The masks keep opcodes within each port's data bits: 8 bits keep 0xC8 and 0xC9, and 7 bits
    // give 0x48 and 0x49. With equal data bits the two differ only in the low bit, which
    // RxDecodedData uses to tell host frames from replies.
    const std::int32_t maskP = (1 << primary_.settings().portSettings.dataBits) - 1;
    const std::int32_t maskS = (1 << secondary_.settings().portSettings.dataBits) - 1;
    remoteReplyOpcode_ = static_cast<std::int16_t>(maskP & 0xC8);
    // Each opcode is computed from the port that receives it: host packets arrive on the
    // secondary port only in the two-port and one-way modes.
    const bool secondaryReceives = UsesSecondaryPort(option_);
    hostPacketOpcode_ = static_cast<std::int16_t>((secondaryReceives ? maskS : maskP) & 0xC9);
    settings_.numberOfPackets = numberBox_;
    packetBytes_ = SelectedBytes();
    // Pacing is worked out again for every step, since a sweep changes bytes per packet and delay.
    // The mode is set only after this, and Remote then waits for host frames instead of sending.
    pacing_ = ComputePacketPacing(packetBytes_, primary_.GetBytesPerSecond(), secondary_.GetBytesPerSecond(),
                                  settings_.timeFactor, packetDelayQuarters_, ratio_, option_);
    if (view_)
        view_->ShowTiming(std::to_string(pacing_.calculatedTicksShown), std::to_string(pacing_.hostIntervalTicks),
                          "0.00", "0");
    testMode_ = option_;
    if (testMode_ == PacketTestMode::Remote) return;
    SendHostPacket();
}

void PacketTestEngine::SendHostPacket() {
    ShowPercentages();
    // A stop request or a lost port ends the test before anything is sent.
    if (EndIfStopping()) return;
    if (EndIfPortLost()) return;
    if (!HostSends()) return;
    // While the window is not the active child, nothing is sent or counted, yet the timers below
    // are rearmed, so sending resumes on a later tick.
    if (ActiveChild()) {
        auto& r = currentResult_;
        if (r.hostTx >= kPacketCounterLimit) {
            StopTest(false);
            return;
        }
        // A single test stops at its count, while a sweep moves to its next cell; a limit of 0
        // sends until the counter limit.
        const double limit = single_ ? settings_.numberOfPackets : sweepPackets_;
        if (limit > 0 && r.hostTx >= limit) {
            if (single_) StopTest(false);
            else StepAdvance();
            return;
        }
        // ASCII packets repeat one letter chosen by the count: with 27 sent, the 28th packet is
        // all 'B'.
        const int letter = 65 + static_cast<int>(std::fmod(r.hostTx, 26.0));
        r.hostTx += 1;
        ShowCounters();
        // Four bytes of each packet, five in engineer mode, are left out of the data part;
        // SendRemotePacket adds the same number back for its turn-around padding.
        int n = packetBytes_ - (flags_.engineerMode ? 5 : 4);
        if (n < 0) n = 0;
        n = std::min<int>(n, static_cast<int>(hostTxData_.size()));
        const std::int16_t sync = primary_.GetCompensatedSyncChar();
        const std::int16_t esc = primary_.GetCompensatedEscChar();
        // Random values span the primary port's data bits: 0–255 for 8 bits.
        std::uniform_int_distribution<int> draw(0, (1 << primary_.settings().portSettings.dataBits) - 1);
        for (int i = 0; i < n; ++i) {
            int value = asciiMode_ ? letter : draw(random_);
            if (value == sync || value == esc) {
                if (i < n - 1) --n;
                else value = 0;
            }
            hostTxData_[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(value);
        }
        hostTxLength_ = static_cast<std::int16_t>(n);
        // Its size is within a frame's limits; a frame refused anyway shows as a lost packet.
        (void)primary_.SendOpcodeAndDataMessage(hostPacketOpcode_, hostTxData_.data(), hostTxLength_, primaryHandshake_);
        if (turnAround_) primary_.SendString(std::string(static_cast<std::size_t>(packetBytes_), 'U'), primaryHandshake_);
        // sendTime_ holds seconds since midnight until a good reply turns it into the reply time.
        sendTime_ = static_cast<float>(scheduler_.secondsSinceMidnight());
    }
    // Both countdowns restart from this send: the interval to the next packet, and the reply
    // timeout from GetResponseTicks. replyReceived_ is cleared, so the interval alone cannot send
    // again before a reply or the timeout.
    timerTestTx_->setEnabled(false);
    txTicksLeft_ = pacing_.hostIntervalTicks;
    timerTestTx_->setEnabled(true);
    replyReceived_ = false;
    timerResponse_->setEnabled(false);
    responseTicksLeft_ = GetResponseTicks(pacing_.hostIntervalTicks);
    timerResponse_->setEnabled(true);
}

void PacketTestEngine::RxDecodedData(std::uint16_t rxOpCode, std::int16_t rxLength,
                                     std::span<const std::uint8_t> rxData) {
    // Which opcode matters depends on the role. Remote echoes host frames, and Host checks
    // replies. Y-cable and one-way modes check the host frame itself coming back. Two ports do
    // both, and other states ignore every frame.
    const bool host = rxOpCode == static_cast<std::uint16_t>(hostPacketOpcode_);
    const bool reply = rxOpCode == static_cast<std::uint16_t>(remoteReplyOpcode_);
    switch (testMode_) {
        case PacketTestMode::Remote:
            if (host) HandleRemotePacket(rxData, rxLength);
            break;
        case PacketTestMode::Host:
        case PacketTestMode::HostStopping:
            if (reply) CheckHostReply(rxData, rxLength);
            break;
        case PacketTestMode::YCable:
        case PacketTestMode::YCableStopping:
        case PacketTestMode::OneWay:
        case PacketTestMode::OneWayStopping:
            if (host) CheckHostReply(rxData, rxLength);
            break;
        case PacketTestMode::TwoPorts:
        case PacketTestMode::TwoPortsStopping:
            if (host) HandleRemotePacket(rxData, rxLength);
            else if (reply) CheckHostReply(rxData, rxLength);
            break;
        default:
            break;
    }
}

void PacketTestEngine::CheckHostReply(std::span<const std::uint8_t> rxData, std::int16_t rxLength) {
    // Any reply, good or not, counts as received for pacing, so even a bad echo lets the next
    // packet go.
    replyReceived_ = true;
    auto& r = currentResult_;
    if (r.hostRx >= kPacketCounterLimit) {
        StopTest(false);
        return;
    }
    // Good only when as long as the packet and equal in every value.
    bool good = rxLength == hostTxLength_ && static_cast<std::size_t>(rxLength) <= rxData.size();
    for (int i = 0; good && i < rxLength; ++i)
        good = rxData[static_cast<std::size_t>(i)] == hostTxData_[static_cast<std::size_t>(i)];
    if (good) {
        r.hostRx += 1;
        ShowCounters();
        // The reply time in seconds, also shown in ticks: 0.38 s gives 3.
        const float replyTime = static_cast<float>(scheduler_.secondsSinceMidnight()) - sendTime_;
        sendTime_ = replyTime;
        if (view_)
            view_->ShowTiming(std::to_string(pacing_.calculatedTicksShown), std::to_string(pacing_.hostIntervalTicks),
                              FixedText(replyTime, 2), std::to_string(NearestEven(replyTime / 0.125)));
    }
    ShowPercentages();
    if (EndIfStopping()) return;
    if (HostSends()) {
        timerResponse_->setEnabled(false);
        // With send-on-reply the next packet goes at once. Otherwise the interval timer sends, and
        // if it already ran down to zero before this reply, setting 1 makes its next tick send.
        if (pacing_.sendOnReply) {
            timerTestTx_->setEnabled(false);
            SendHostPacket();
        } else if (txTicksLeft_ == 0) {
            txTicksLeft_ = 1;
        }
    }
}

void PacketTestEngine::HandleRemotePacket(std::span<const std::uint8_t> rxData, std::int16_t rxLength) {
    auto& r = currentResult_;
    // Every host frame is counted, even while the window is inactive, but the echo goes out only
    // when it is active.
    r.remoteRx += 1;
    ShowCounters();
    if (r.remoteRx >= kPacketCounterLimit) {
        StopTest(false);
        return;
    }
    if (!ActiveChild()) return;
    // The echo copies the received data, cut to the smaller of the received span and the reply
    // buffer; a remote delay holds it for that many ticks.
    const int n = std::clamp<int>(rxLength, 0, static_cast<int>(std::min(rxData.size(), remoteTxData_.size())));
    for (int i = 0; i < n; ++i) remoteTxData_[static_cast<std::size_t>(i)] = rxData[static_cast<std::size_t>(i)];
    remoteReplyLength_ = static_cast<std::int16_t>(n);
    timerTestRx_->setEnabled(false);
    if (pacing_.remoteDelayTicks != 0) {
        remoteDelayTicksLeft_ = pacing_.remoteDelayTicks;
        timerTestRx_->setEnabled(true);
    } else {
        SendRemoteReply();
    }
}

void PacketTestEngine::SendRemoteReply() {
    // Only the modes in which this engine is the remote send replies. A delayed reply that falls
    // due after the test has left them is dropped, but a two-port test asked to stop still sends
    // its pending reply.
    if (testMode_ == PacketTestMode::Remote || testMode_ == PacketTestMode::TwoPorts || testMode_ == PacketTestMode::TwoPortsStopping)
        SendRemotePacket();
}

void PacketTestEngine::SendRemotePacket() {
    // Nothing is counted or sent while the window is inactive or a port the test uses has closed.
    if (!ActiveChild() || EndIfPortLost()) return;
    auto& r = currentResult_;
    r.remoteTx += 1;
    ShowCounters();
    if (r.remoteTx >= kPacketCounterLimit) {
        StopTest(false);
        return;
    }
    // In Remote mode the reply leaves by the primary port, and in two-port mode by the secondary.
    classComm& port = testMode_ == PacketTestMode::Remote ? primary_ : secondary_;
    const TxMode hs = testMode_ == PacketTestMode::Remote ? primaryHandshake_ : secondaryHandshake_;
    // Its size is within a frame's limits; a frame refused anyway shows as a lost packet.
    (void)port.SendOpcodeAndDataMessage(remoteReplyOpcode_, remoteTxData_.data(), remoteReplyLength_, hs);
    // The turn-around padding matches the packet's full size: the reply length plus the 4 or 5
    // bytes left out of the data.
    if (turnAround_)
        port.SendString(std::string(static_cast<std::size_t>(remoteReplyLength_ + (flags_.engineerMode ? 5 : 4)), 'U'), hs);
}

void PacketTestEngine::TxTick() {
    // A countdown of zero is idle. At zero the packet goes only if a reply came; otherwise
    // CheckHostReply sets one more tick, or the response timeout sends.
    if (txTicksLeft_ == 0) return;
    if (--txTicksLeft_ == 0 && replyReceived_) SendHostPacket();
}

void PacketTestEngine::ResponseTick() {
    if (responseTicksLeft_ == 0) return;
    // With no reply in time, the next packet is sent anyway, and the missing reply shows as a
    // lower hostRx.
    if (--responseTicksLeft_ == 0) SendHostPacket();
}

void PacketTestEngine::RemoteTick() {
    if (remoteDelayTicksLeft_ == 0) return;
    // The remote delay ran out, so the held echo goes now.
    if (--remoteDelayTicksLeft_ == 0) {
        timerTestRx_->setEnabled(false);
        SendRemoteReply();
    }
}

void PacketTestEngine::StopTest(bool paused) {
    if (testMode_ == PacketTestMode::Idle) return;
    // Remote ends at once. Sending modes only move to their stopping state and end at their next
    // packet through EndIfStopping. For two ports the remote reply timer stays on, so a pending
    // reply still goes out.
    switch (testMode_) {
        case PacketTestMode::Remote:
            testMode_ = PacketTestMode::Idle;
            StopTimers();
            break;
        case PacketTestMode::Host:
        case PacketTestMode::YCable:
        case PacketTestMode::OneWay:
            testMode_ = StoppingModeOf(testMode_);
            timerTestRx_->setEnabled(false);
            break;
        case PacketTestMode::TwoPorts:
            testMode_ = StoppingModeOf(testMode_);
            break;
        default:
            break;
    }
    if (!single_) StoreStep();
    if (view_) view_->SetRunning(false, paused);
}

void PacketTestEngine::RxCtsChange(bool ctsFlag) {
    // Counts each fall of CTS during a test, but not when the primary port uses keyed handshaking.
    if (ctsFlag || primaryHandshake_ == TxMode::SyncEscKeyed || testMode_ == PacketTestMode::Idle || testMode_ == PacketTestMode::ResumeSearch) return;
    if (currentResult_.ctsFailures >= kPacketCounterLimit) return;
    currentResult_.ctsFailures += 1;
    ShowCounters();
}

// A CTS timeout ends the test paused, so Resume can go on.
void PacketTestEngine::TxCtsTimeout() { StopTest(true); }

void PacketTestEngine::PortLost() {
    if (Present()) EndIfPortLost();
}

void PacketTestEngine::IndicatorTick() {
    if (!view_) return;
    // Each tick, a port's LED toggles while its receive count keeps changing, so steady traffic
    // blinks it; a tick with no new bytes turns it off.
    auto blink = [](double now, double& last, bool& led) {
        if (now != last) {
            last = now;
            led = !led;
        } else {
            led = false;
        }
    };
    if (option_ == PacketTestMode::Remote) {
        blink(primary_.GetRxBytes(), lastSecondaryRxBytes_, remoteLed_);
        hostLed_ = false;
    } else {
        blink(primary_.GetRxBytes(), lastPrimaryRxBytes_, hostLed_);
        blink(secondary_.GetRxBytes(), lastSecondaryRxBytes_, remoteLed_);
    }
    view_->ShowIndicators(hostLed_, remoteLed_);
}

// ---- the result file ----

void PacketTestEngine::Save(Dialogs& dialogs, const std::string& programFolder) {
    // With no file chosen yet, the default name sits in the program folder.
    if (settings_.packetTestFile.empty()) settings_.packetTestFile = JoinPath(programFolder, "PacktTst.txt");
    constexpr const char* kTitle = "Save Packet Test File As";
    if (!ChooseSaveFile(dialogs, TextFileRequest(kTitle), settings_.packetTestFile, programFolder)) return;
    const std::optional<FileSaveMode> mode =
        AskOverwriteOrAppend(dialogs, settings_.packetTestFile,
                             settings_.packetTestFile +
                                 " already exists!\r\nClick Yes to Over-Write.\r\n"
                                 "Click No to Append data to end of file.\r\nClick Cancel to do nothing.",
                             kTitle);
    // No answer means Cancel; otherwise Yes overwrites and No appends.
    if (!mode) return;
    const bool append = *mode == FileSaveMode::Append;
    // If the local time cannot be had, a zeroed time is formatted.
    const std::tm local = LocalTimeOf(scheduler_.wallClockSeconds()).value_or(std::tm{});
    char hhmmss[16], date[16];
    std::strftime(hhmmss, sizeof hhmmss, "%H:%M:%S", &local);
    std::strftime(date, sizeof date, "%m/%d/%Y", &local);
    auto describe = [](const classComm& p) {
        return PortDescription{p.settings().portSettings.baudRate, p.settings().portSettings.dataBits,
                               std::string(1, p.settings().portSettings.parity), p.settings().portSettings.stopBits,
                               p.settings().txModeValue};
    };
    std::string text = ResultFileHeader(flags_.engineerMode, hhmmss, date, describe(primary_), describe(secondary_));
    // A sweep writes each stored cell, bytes per packet outer and delay inner; a single test
    // writes one line of the current counts.
    if (!single_ && resultsValid_) {
        for (int b = sweepBytesFirst_; b <= sweepBytesLast_; ++b)
            for (std::int32_t d = sweepDelayFirst_; d <= sweepDelayLast_; ++d)
                if (const auto* cell = StoredResult(d, b); cell && cell->bytesPerPacket != 0)
                    text += FormatResultLine(*cell, flags_.engineerMode) + "\r\n";
    } else {
        PacketTestResult r = currentResult_;
        r.packetDelay = currentDelay_;
        r.bytesPerPacket = bytesList_.empty() ? 0 : bytesList_[static_cast<std::size_t>(std::clamp(currentBytesIndex_, 0, static_cast<int>(bytesList_.size()) - 1))];
        text += FormatResultLine(r, flags_.engineerMode) + "\r\n";
    }
    // The closing line is CR LF written as a line of its own: two empty lines end the block.
    text += "\r\n\r\n";
    std::ofstream out(settings_.packetTestFile,
                      append ? std::ios::binary | std::ios::app : std::ios::binary | std::ios::trunc);
    // The write and the close run only while the stream is good, so a failure at opening, writing
    // or closing reaches the message below.
    if (out) out << text;
    if (out) out.close();
    // A result that did not reach the file is said so, not passed over.
    if (!out)
        dialogs.messageBox("Could not write " + settings_.packetTestFile, "Save Packet Test File As", MsgButtons::OK,
                           MsgIcon::Exclamation);
}

}  // namespace k45
