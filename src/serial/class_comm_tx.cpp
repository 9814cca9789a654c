// Port object: the transmit path (DCD hold, keyed sends with the CTS waits, chunked output),
// transmit timing and the framed-message senders.
#include <algorithm>
#include <climits>
#include <cmath>

#include "base/utilities.h"
#include "platform/scheduler.h"
#include "platform/serial_device.h"
#include "serial/class_comm_internal.h"
#include "serial/tx_modes.h"

namespace k45 {

namespace {
const char* const kCtsTimeoutText = "CTS Timeout.  Make sure RTS and CTS are connected.";
const char* const kDcdTimeoutText = "DCD Timeout.  Can Not Transmit Data while Receiving Data (DCD is active).";
}  // namespace

// Converts seconds to ticks at 20 per second, rounding halves to even: 1.5 s gives 30 ticks, and
// 0.02 s gives 0.4, which rounds to 0 and is raised to 1. Writing the test as !(t >= 1) also turns
// a NaN into one tick, and anything past INT32_MAX is clamped.
std::int32_t classComm::SecondsToTicks(double seconds) const {
    const double t = RoundHalfEven(seconds * 20.0);
    // A wait shorter than one tick still lasts one: a count of 0 would mean no wait at all
    // and leave held text in the queue.
    if (!(t >= 1)) return 1;
    return t > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(t);
}

void classComm::BusyWait(double seconds) {
    // Rounds to whole milliseconds, so 0.005 s waits 5 ms; zero or negative times return without
    // waiting.
    const int ms = static_cast<int>(std::lround(seconds * 1000.0));
    if (ms > 0) scheduler_.wait(ms, false);
}

// The swap hands back the held text and leaves txQueue_ empty in one step, so the caller owns what
// was queued.
std::string classComm::TakeTxQueue() {
    std::string q;
    q.swap(txQueue_);
    return q;
}

// ---------------------------------------------------------------------------------------

void classComm::TellNotOpen() {
    // A lost device has said so once; the sends of the windows still using it add nothing. A
    // port that has moved to another device since says it is not open.
    if (!LossToldForDevice()) ShowPortError("Com Port " + std::to_string(settings_.portNumber) + " Not Open!!");
}

// Returns the bytes written now; 0 covers a closed port, empty text and text held for DCD or CTS.
// Checks run in order: open, empty, DCD hold, then unkeyed or keyed output.
std::int32_t classComm::SendString(const std::string& tmpStr, TxMode tmpTxMode) {
    if (!GetCommPortOpen()) {
        TellNotOpen();
        return 0;
    }
    if (tmpStr.empty()) return 0;
    // Held text keeps piling up behind earlier held text, but dcdWaitTxMode_ keeps only the latest
    // mode, and the whole queue is later resent in that mode.
    if (!workingIgnoreDcd_ && dcdState_) {
        dcdWaitTicks_ = SecondsToTicks(settings_.dcdTimeoutTime);
        AppendTxQueue(tmpStr);
        dcdWaitTxMode_ = tmpTxMode;
        return 0;
    }
    if (!IsKeyedTxMode(tmpTxMode)) return OutputChunk(tmpStr);
    // CTS is already up while RTS is not raised, so the line is busy. The text is held and
    // ctsBusyTicks_ counts down in TickWaitSteps, which keys and sends once CTS drops.
    if (!rtsState_ && ctsState_) {
        ctsBusyTicks_ = SecondsToTicks(settings_.ctsTimeoutTime);
        AppendTxQueue(tmpStr);
        return 0;
    }
    return SendKeyed(tmpStr);
}

void classComm::EndKeying() {
    // Unkeying is best effort: a device without the lines keeps its levels, read back here.
    (void)commCtrl_->setRts(false, nullptr);
    rtsState_ = commCtrl_->rts();
    (void)commCtrl_->setHandshaking(TxModeTable(workingTxMode_).handshaking, nullptr);
    keyedSendActive_ = false;
}

std::int32_t classComm::SendKeyed(const std::string& text) {
    // Cleared first so that a closed port or a failed keying does not leave the busy wait running
    // on text that is gone.
    ctsBusyTicks_ = 0;
    if (!GetCommPortOpen()) return 0;
    std::string error;
    bool ok = commCtrl_->setRts(true, &error);
    rtsState_ = commCtrl_->rts();
    // setHandshaking sits before the && so it is tried even when setRts failed; either failure
    // resets the port and unkeys.
    ok = commCtrl_->setHandshaking(2, &error) && ok;
    if (!ok) {
        ResetPort();
        EndKeying();
        return 0;
    }
    keyedSendActive_ = true;
    // CTS is already present, so the text goes out at once. Otherwise ctsWaitTicks_ starts and the
    // text waits for CtsChangeStep or TickWaitSteps.
    if (commCtrl_->cts()) {
        ctsWaitTicks_ = 0;
        ctsBusyTicks_ = 0;
        return OutputChunk(text);
    }
    ctsWaitTicks_ = SecondsToTicks(settings_.ctsTimeoutTime);
    AppendTxQueue(text);
    return 0;
}

std::int32_t classComm::OutputChunk(const std::string& text) {
    // Held text goes first so output keeps its order. On a closed port both held and new text are
    // dropped here.
    std::string all = TakeTxQueue();
    all += text;
    if (!GetCommPortOpen()) return 0;
    const long long waiting = commCtrl_->outputCount();
    // Room is the chunk size less what the device still holds. With a chunk of 920, 700 waiting
    // and 500 bytes, n is 220 and 280 go back to the queue; room of zero or less queues
    // everything.
    const long long room = static_cast<long long>(txChunkSize_) - waiting;
    const size_t n = room <= 0 ? 0 : std::min(all.size(), static_cast<size_t>(room));
    if (n < all.size()) AppendTxQueue(all.substr(n));
    if (n == 0) return 0;
    all.resize(n);
    std::string error;
    if (!commCtrl_->write(all, &error)) {
        // The refused part is lost and not counted as sent.
        ++refusedWrites_;
        ShowPortError("Could Not Send Data For Com Port " + std::to_string(settings_.portNumber) + "\r\n" + error);
        return 0;
    }
    // Only bytes the device accepted are counted, and the return value matches that count.
    AddTxBytes(static_cast<std::int32_t>(n));
    return static_cast<std::int32_t>(n);
}

// Clears the queue and all three wait counters, so no later tick or line change resends anything.
void classComm::DropHeldOutput() {
    ClearTxQueue();
    dcdWaitTicks_ = 0;
    ctsWaitTicks_ = 0;
    ctsBusyTicks_ = 0;
}

// Returns true only when nothing was held, meaning output is complete. Otherwise it pushes one
// chunk and returns false; both paths end the CTS waits.
bool classComm::FlushTxQueue() {
    ctsWaitTicks_ = 0;
    ctsBusyTicks_ = 0;
    if (txQueue_.empty()) return true;
    std::string q = TakeTxQueue();
    OutputChunk(q);
    return false;
}

void classComm::EndOfSendStep() {
    if (!FlushTxQueue()) return;
    if (IsKeyedTxMode(workingTxMode_) || keyedSendActive_) {
        int count = 1;
        int polls = 0;
        int firstCount = -1;
        // Polls the device every 5 ms, up to 200 times (about one second), until its output count
        // reaches 0, so RTS does not drop under unsent bytes.
        while (count > 0 && polls < 200) {
            count = commCtrl_->outputCount();
            if (polls == 0) firstCount = count;
            ++polls;
            BusyWait(0.005);
        }
        // An empty buffer on the first poll means the last bytes may still be leaving the line, so
        // the turnaround delay is added before unkeying.
        if (polls == 1 && firstCount == 0) BusyWait(GetTurnaroundDelay());
        EndKeying();
    }
    ProcessTxComplete();
}

void classComm::CtsChangeStep() {
    // CTS arrived during a keyed wait. If nothing is held, the turnaround delay passes and the
    // radio unkeys; if text was held, one chunk goes out and keying stays.
    if (ctsWaitTicks_ > 0 && ctsState_) {
        if (FlushTxQueue()) {
            BusyWait(GetTurnaroundDelay());
            EndKeying();
        }
    }
    // The busy line has freed (CTS dropped), so the held text is keyed and sent.
    if (ctsBusyTicks_ > 0 && !ctsState_) SendKeyed(TakeTxQueue());
}

void classComm::DcdChangeStep() {
    // DCD has dropped, so the held text goes back through SendString in the stored mode; it may be
    // held again there.
    if (dcdWaitTicks_ != 0 && !dcdState_) {
        dcdWaitTicks_ = 0;
        SendString(TakeTxQueue(), dcdWaitTxMode_);
    }
}

void classComm::TickWaitSteps() {
    // While DCD stays active the counter runs down, and at zero the held text is dropped with a
    // message. If DCD has already dropped, the text is resent as DcdChangeStep would.
    if (dcdWaitTicks_ != 0) {
        if (dcdState_) {
            if (--dcdWaitTicks_ <= 0) {
                dcdWaitTicks_ = 0;
                ClearTxQueue();
                ShowPortError(kDcdTimeoutText);
            }
        } else {
            dcdWaitTicks_ = 0;
            SendString(TakeTxQueue(), dcdWaitTxMode_);
        }
    }
    // The CTS steps work on the device, so they run only while the port is open. The check repeats
    // after the CTS wait, whose time-out resets the port.
    if (!comPortOpen_) return;
    if (ctsWaitTicks_ != 0) {
        if (ctsState_) {
            if (FlushTxQueue()) {
                BusyWait(GetTurnaroundDelay());
                EndKeying();
            }
        } else if (--ctsWaitTicks_ <= 0) {
            ctsWaitTicks_ = 0;
            EndKeying();
            ClearTxQueue();
            ShowPortError(kCtsTimeoutText);
            ResetPort();
            Deliver(listCtsTimeout, [](CommForm& w) { w.TxCtsTimeout(); });
        }
    }
    if (!comPortOpen_) return;
    if (ctsBusyTicks_ != 0) {
        if (ctsState_) {
            if (--ctsBusyTicks_ <= 0) {
                ctsBusyTicks_ = 0;
                ClearTxQueue();
                ResetPort();
                ShowPortError(kCtsTimeoutText);
            }
        } else {
            SendKeyed(TakeTxQueue());
        }
    }
}

// ---------------------------------------------------------------------------------------
// Timing

double classComm::GetBytesPerSecond() const {
    // An open port uses its working settings, a closed one its configured settings. At 9600 baud
    // with 10 bits a character this gives 960 bytes a second.
    const PortSettings& s = comPortOpen_ ? working_ : settings_.portSettings;
    const int bits = BitsPerCharacter(s);
    return bits > 0 ? static_cast<double>(s.baudRate) / bits : 0.0;
}

double classComm::LineCharTimeMs() const {
    // A device that does not pace data takes no line time; otherwise 960 bytes a second gives
    // about 1.04 ms a character.
    if (commCtrl_ && !commCtrl_->pacesData()) return 0;
    return bytesPerSecond_ > 0 ? 1000.0 / bytesPerSecond_ : 0;
}

std::int32_t classComm::GetTxChunkSize() const {
    // 960 B/s gives 8832, rounded down to a step of 250 to make 8750; 120 B/s gives 1104, which
    // becomes 1100. A limit of 4096 then cuts 8750 to 4000, and a limit under 250 is used whole.
    double m = RoundHalfEven(GetBytesPerSecond() * 0.92 * 10.0);
    const double step = m < 100 ? 5 : m < 1000 ? 25 : m < 2500 ? 50 : 250;
    m = std::floor(m / step) * step;
    const int s = commCtrl_ ? commCtrl_->outputBufferSize() : kCommBufferSize;
    if (m > s) {
        m = s - (s % 250);
        if (m == 0) m = s;
    }
    return static_cast<std::int32_t>(m);
}

std::int32_t classComm::GetMaxBytes2Tx() const {
    // 960 B/s gives 8832, capped at the device's output buffer size.
    const double m = RoundHalfEven(GetBytesPerSecond() * 9.2);
    const int s = commCtrl_ ? commCtrl_->outputBufferSize() : kCommBufferSize;
    return m > s ? s : static_cast<std::int32_t>(m);
}

float classComm::GetTurnaroundDelay() const {
    // Seconds to let the far end turn around before unkeying; slower rates get longer.
    if (working_.baudRate <= 110) return 0.2f;
    if (working_.baudRate <= 4800) return 0.1f;
    return 0.075f;
}

std::int16_t classComm::GetTxTimeInTicks(std::int16_t tmpBytesSent) const {
    const double bps = GetBytesPerSecond();
    // Computed in 32 bits: counts above 1638 do not wrap.
    long long ticks = bps > 0 ? static_cast<long long>(std::floor(tmpBytesSent * 20.0 / bps)) : 0;
    // Short sends get a margin: 100 bytes at 960 B/s is floor(2.08) = 2 ticks, plus 2, for 4.
    if (tmpBytesSent < 150) ticks += 2;
    else if (tmpBytesSent < 220) ticks += 1;
    return static_cast<std::int16_t>(std::clamp<long long>(ticks, INT16_MIN, INT16_MAX));
}

// ---------------------------------------------------------------------------------------
// Senders

std::int32_t classComm::SendBuffer(const std::int16_t* buf, std::int32_t length, TxMode tmpTxMode) {
    std::string text;
    // A null buffer or a length of 0 or less sends empty text, which returns 0. Only the low byte
    // of each element is sent.
    if (buf && length > 0) {
        text.resize(static_cast<size_t>(length));
        for (std::int32_t i = 0; i < length; ++i) text[static_cast<size_t>(i)] = static_cast<char>(buf[i] & 0xFF);
    }
    return SendString(text, tmpTxMode);
}

void classComm::SendCharacter(std::int16_t dataChar, TxMode tmpTxMode) {
    SendString(std::string(1, static_cast<char>(dataChar & 0xFF)), tmpTxMode);
}

void classComm::SendBreak(std::int16_t action) {
    // Nonzero action sets break and zero clears it; a closed port does nothing and says nothing.
    if (!comPortOpen_ || !commCtrl_) return;
    std::string error;
    if (!commCtrl_->setBreak(action != 0, &error))
        ShowPortError("Could Not Send Break For Com Port " + std::to_string(settings_.portNumber) + "\r\n" + error);
}

std::int32_t classComm::SendFrame(const std::optional<std::string>& frame, TxMode tmpTxMode) {
    // -1 marks a frame the builder could not make, apart from the 0 of held or unsent text.
    if (!frame) return -1;
    return SendString(*frame, tmpTxMode);
}

std::int32_t classComm::SendOpcodeOnlyMessage(std::int16_t tmpOpCode, TxMode tmpTxMode, std::int32_t dstAddr) {
    // Only the low 8 bits of the opcode go into the frame.
    return SendFrame(FrameOpcodeOnly(CodecSettings(), static_cast<std::uint8_t>(tmpOpCode & 0xFF), dstAddr), tmpTxMode);
}

std::int32_t classComm::SendOpcodeAndBytes(std::int16_t opCode, std::span<const std::uint8_t> data,
                                           TxMode tmpTxMode, std::int32_t dstAddr) {
    return SendFrame(FrameOpcodeAndData(CodecSettings(), static_cast<std::uint8_t>(opCode & 0xFF), data, dstAddr),
                     tmpTxMode);
}

std::int32_t classComm::SendOpcodeAndByteMessage(std::int16_t tmpOpCode, std::int16_t tmpData, TxMode tmpTxMode,
                                                 std::int32_t dstAddr) {
    const std::uint8_t d[1] = {static_cast<std::uint8_t>(tmpData & 0xFF)};
    return SendOpcodeAndBytes(tmpOpCode, d, tmpTxMode, dstAddr);
}

std::int32_t classComm::SendOpcodeAndIntegerMessage(std::int16_t tmpOpCode, std::int32_t tmpData,
                                                    TxMode tmpTxMode, std::int32_t dstAddr) {
    std::int16_t w[2] = {};
    PutWordBigEndian(w, tmpData & 0xFFFF, 0);  // the low 16 bits go out
    const std::uint8_t d[2] = {static_cast<std::uint8_t>(w[0]), static_cast<std::uint8_t>(w[1])};
    return SendOpcodeAndBytes(tmpOpCode, d, tmpTxMode, dstAddr);
}

std::int32_t classComm::SendOpcodeAndLongMessage(std::int16_t tmpOpCode, double tmpData, TxMode tmpTxMode,
                                                 std::int32_t dstAddr) {
    std::int16_t w[4] = {};
    PutLongBigEndian(w, tmpData, 0);
    std::uint8_t d[4];
    // Each word from PutLongBigEndian is narrowed to one data byte.
    for (int i = 0; i < 4; ++i) d[i] = static_cast<std::uint8_t>(w[i]);
    return SendOpcodeAndBytes(tmpOpCode, d, tmpTxMode, dstAddr);
}

std::int32_t classComm::SendOpcodeAndDataMessage(std::int16_t tmpOpCode, const std::int16_t* tmpData,
                                                 std::int16_t dataLen, TxMode tmpTxMode, std::int32_t dstAddr) {
    // A dataLen of 0 or less sends no data; a null tmpData sends dataLen zero bytes.
    std::vector<std::uint8_t> d(dataLen > 0 ? static_cast<size_t>(dataLen) : 0);
    for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<std::uint8_t>(tmpData ? (tmpData[i] & 0xFF) : 0);
    return SendOpcodeAndBytes(tmpOpCode, d, tmpTxMode, dstAddr);
}

// ---------------------------------------------------------------------------------------
// Builders with this port's settings

std::optional<std::string> classComm::MessSyncEsc(std::span<const std::int16_t> message) const {
    // The port's codec settings go to the builder, so the frame matches this port's sync and
    // escape setup.
    return k45::MessSyncEsc(CodecSettings(), message);
}

std::optional<std::string> classComm::MessSyncEscRS485(std::int32_t dstAddr,
                                                       std::span<const std::int16_t> message) const {
    return k45::MessSyncEscRS485(CodecSettings(), dstAddr, message);
}

std::optional<std::string> classComm::MessSRecord(std::int32_t tmpAddr, std::span<const std::int16_t> data) const {
    return k45::MessSRecord(tmpAddr, data);
}

std::optional<std::string> classComm::MessDmp(std::string_view srcStr, std::optional<std::uint32_t> srcID, int srcFunc,
                                              int srcPort) const {
    return k45::MessDmp(srcStr, srcID, srcFunc, srcPort);
}

std::int16_t classComm::GetCompensatedSyncChar() const {
    return static_cast<std::int16_t>(k45::GetCompensatedSyncChar(CodecSettings()));
}

std::int16_t classComm::GetCompensatedEscChar() const {
    return static_cast<std::int16_t>(k45::GetCompensatedEscChar(CodecSettings()));
}

}  // namespace k45
