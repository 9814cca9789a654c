/*
 * Streams test arrays out of one serial port, with no receive side. BuildArrayPattern fills a
 * 4096-entry buffer with a repeating packet of the chosen type. ArrayTestEngine stamps a running
 * packet number into each packet and hands packetSize × packetsPerArray entries to the port. Load
 * measures the packet sizes and registers for the chosen port's transmit-complete and CTS-timeout
 * calls. Start sends the first array, and each later array goes out from TxComplete or a timer
 * once the port is done and any delay has passed; Unload writes the controls back into the
 * settings.
 */
#include "tools/array_test.h"

#include <algorithm>

#include "platform/scheduler.h"
#include "serial/class_comm.h"
#include "tools/terminal_render.h"

namespace k45 {

namespace {

// The largest int32: counts stop growing here, and a packet count above it is not saved.
constexpr std::int32_t kCountLimit = 2147483647;

// Builds "000 ", then A–Z and a–z, then CR LF: 4 + 26 + 26 + 2 = 58 characters. SendNextArray
// overwrites the three zeros with the packet number.
std::string AsciiPacket() {
    std::string p = "000 ";
    for (char c = 'A'; c <= 'Z'; ++c) p += c;
    for (char c = 'a'; c <= 'z'; ++c) p += c;
    return p + "\r\n";
}

// Builds "000 ", then sixteen pairs such as "00 ", "11 " … "FF ", then CR LF: 4 + 16 × 3 + 2 = 54
// characters.
std::string NumberPacket() {
    static const char* digits = "0123456789ABCDEF";
    std::string p = "000 ";
    for (int d = 0; d < 16; ++d) {
        p += digits[d];
        p += digits[d];
        p += ' ';
    }
    return p + "\r\n";
}

}  // namespace

// A text type repeats its packet as many whole times as fit in 4095 entries: 70 copies of 58 (4060
// entries) or 75 of 54 (4050), and the rest of the buffer keeps what it held. The binary type
// writes 256 packets of the 16 entries 0, 17, 34 … 255. The size returned bounds packets per array
// in SelectType.
int BuildArrayPattern(std::int32_t type, std::array<std::int16_t, kArrayBufferSize>& buffer) {
    if (type == arrayAsciiPattern || type == arrayAsciiNumberPattern) {
        const std::string packet = type == arrayAsciiPattern ? AsciiPacket() : NumberPacket();
        const std::size_t size = packet.size();
        for (std::size_t i = 0; i + size <= 4095; i += size) {
            for (std::size_t k = 0; k < size; ++k) buffer[i + k] = static_cast<unsigned char>(packet[k]);
        }
        return static_cast<int>(size);
    }
    if (type == arrayBinaryPattern) {
        for (int p = 0; p < 256; ++p)
            for (int k = 0; k < 16; ++k) buffer[static_cast<std::size_t>(p * 16 + k)] = static_cast<std::int16_t>(17 * k);
    }
    return 16;
}

ArrayTestEngine::ArrayTestEngine(DialogueLinks links)
    : links_(links),
      primary_(*links.ports.classCommPrimary),
      secondary_(*links.ports.classCommSecondary),
      scheduler_(*links.services.scheduler),
      flags_(links.modes) {
    // Both timers start off. timerTx_ marks the packet delay as passed, and timerActive_ retries
    // every 250 ms while the window cannot send. Each handler does nothing once the port slot is
    // empty.
    timerTx_ = scheduler_.createTimer();
    timerActive_ = scheduler_.createTimer();
    timerTx_->setEnabled(false);
    timerActive_->setEnabled(false);
    timerActive_->setInterval(250);
    timerTx_->setHandler([this] {
        if (!Present()) return;
        // The delay tick sends only if the port has already reported the last array done;
        // otherwise TxComplete sends when that report comes.
        delayElapsed_ = true;
        if (txDone_) SendNextArray();
    });
    timerActive_->setHandler([this] {
        if (Present()) SendNextArray();
    });
}

// Without the port objects only the timers are stopped, since Unload would deregister from the
// ports.
ArrayTestEngine::~ArrayTestEngine() {
    if (Present()) Unload();
    else Abandon();
}

void ArrayTestEngine::Abandon() {
    testRunning_ = false;
    timerTx_->setEnabled(false);
    timerActive_->setEnabled(false);
    view_ = nullptr;
}

void ArrayTestEngine::Load(ArrayTestView& view) {
    view_ = &view;
    testRunning_ = false;
    view_->SetRunning(false);
    if (settings_.useSecondaryPort) {
        secondary_.RegisterForTxComplete(this);
        secondary_.RegisterForCtsTimeout(this);
    } else {
        primary_.RegisterForTxComplete(this);
        primary_.RegisterForCtsTimeout(this);
    }
    // These two calls only measure the text packet sizes; Start rebuilds the buffer for the chosen
    // type.
    asciiPacketSize_ = BuildArrayPattern(arrayAsciiPattern, txArray_);
    numberPacketSize_ = BuildArrayPattern(arrayAsciiNumberPattern, txArray_);
    packetsTxed_ = 0;
    view_->ShowPacketsTxed(0);
    // SelectType must follow the measurements, because it divides the buffer size by the packet
    // size.
    SelectType(settings_.dataTypeIndex);
    numberBox_ = settings_.packetsToSend;
    // Saved values are clamped: packets per array to 1–256, and the delay to 0–120 quarter seconds
    // (0–30 s).
    SetPacketsPerArrayScroll(std::clamp<int>(settings_.savedPacketsPerArray, 1, 256));
    SetDelayScroll(std::clamp<int>(settings_.savedPacketDelay, 0, 120));
    random_.seed(static_cast<std::uint32_t>(scheduler_.wallClockSeconds()));
}

void ArrayTestEngine::Unload() {
    if (!view_) return;
    testRunning_ = false;
    timerTx_->setEnabled(false);
    timerActive_->setEnabled(false);
    // The controls go back into the settings for saving. A packet count above the int32 range
    // keeps the count saved before.
    settings_.dataTypeIndex = static_cast<std::int16_t>(dataType_);
    settings_.savedPacketsPerArray = static_cast<std::int16_t>(scrollPackets_);
    settings_.savedPacketDelay = static_cast<std::int16_t>(scrollDelay_);
    settings_.packetsToSend =
        numberBox_ > kCountLimit ? settings_.packetsToSend : static_cast<std::int32_t>(numberBox_);
    primary_.DeRegisterForAll(this);
    secondary_.DeRegisterForAll(this);
    view_ = nullptr;
}

void ArrayTestEngine::Activate() {
    if (!view_) return;
    // A refused setting has shown its own box; the exchange goes on regardless.
    (void)Port().RestoreHandshaking();
    (void)Port().RestoreSettings(false);
    // Only a delay timer that is already running is turned off and on again; an idle one stays
    // off.
    if (timerTx_->enabled()) {
        timerTx_->setEnabled(false);
        timerTx_->setEnabled(true);
    }
}

void ArrayTestEngine::SelectType(int index) {
    // Index 0–3 picks one of the four data types. The limit follows from the packet size: 4096 /
    // 58 = 70, 4096 / 54 = 75, 4096 / 16 = 256. The scroll value is applied again to stay within
    // it, so 100 wanted with the ASCII type gives 70.
    index = std::clamp(index, 0, 3);
    settings_.dataTypeIndex = static_cast<std::int16_t>(index);
    dataType_ = index;
    packetSize_ = index == arrayAsciiPattern ? asciiPacketSize_ : index == arrayAsciiNumberPattern ? numberPacketSize_ : 16;
    if (view_) view_->ShowPacketSize(packetSize_);
    maxPacketsPerArray_ = kArrayBufferSize / packetSize_;
    SetPacketsPerArrayScroll(scrollPackets_);
}

void ArrayTestEngine::SetPacketsPerArrayScroll(int value) {
    scrollPackets_ = std::clamp(value, 1, 256);
    packetsPerArray_ = std::min(scrollPackets_, maxPacketsPerArray_);
    if (view_) view_->ShowPacketsPerArray(packetsPerArray_);
}

void ArrayTestEngine::SetDelayScroll(int quarters) { scrollDelay_ = std::clamp(quarters, 0, 120); }

void ArrayTestEngine::SelectSecondaryPort(bool secondary) {
    // The port can change only while no test runs. The registrations move to the new port only
    // when loaded, because Load registers with whichever port is chosen then.
    if (testRunning_ || secondary == settings_.useSecondaryPort) return;
    settings_.useSecondaryPort = secondary;
    if (!view_) return;
    (secondary ? primary_ : secondary_).DeRegisterForAll(this);
    Port().RegisterForTxComplete(this);
    Port().RegisterForCtsTimeout(this);
}

void ArrayTestEngine::Start() {
    if (!view_ || testRunning_) return;
    testRunning_ = true;
    // The delay is in quarter seconds, so 4 gives 1000 ms. With no delay the interval is 1 ms but
    // the timer stays off, and TxComplete alone paces the arrays. The timer starts only if the
    // first array left and the test still runs.
    packetDelayMs_ = scrollDelay_ * 250;
    timerTx_->setInterval(std::max(1, packetDelayMs_));
    if (numberBox_ <= kCountLimit) settings_.packetsToSend = static_cast<std::int32_t>(numberBox_);
    view_->SetRunning(true);
    packetsTxed_ = 0;
    BuildArrayPattern(dataType_, txArray_);
    SendNextArray();
    if (testRunning_ && packetDelayMs_ != 0) timerTx_->setEnabled(true);
}

void ArrayTestEngine::Stop() {
    if (!testRunning_) return;
    testRunning_ = false;
    if (view_) view_->SetRunning(false);
    timerTx_->setEnabled(false);
    timerActive_->setEnabled(false);
}

void ArrayTestEngine::TxComplete() {
    txDone_ = true;
    // With a delay, the array waits for the delay tick as well; either event may come first, since
    // each one checks the other's flag.
    if (packetDelayMs_ == 0 || delayElapsed_) SendNextArray();
}

void ArrayTestEngine::SendNextArray() {
    if (!testRunning_ || !view_) return;
    // While the window is not the active child or is paused, the 250 ms timer calls back here
    // until it can send.
    if (!view_->IsActiveChild() || view_->PauseTicked()) {
        timerActive_->setEnabled(true);
        return;
    }
    // A packetsToSend of 0 sets no limit besides the int32 count.
    if (packetsTxed_ >= kCountLimit || (settings_.packetsToSend > 0 && packetsTxed_ >= settings_.packetsToSend)) {
        Stop();
        return;
    }
    timerActive_->setEnabled(false);
    txDone_ = false;
    delayElapsed_ = false;
    const int bytes = packetSize_ * packetsPerArray_;
    // Numbers go into the packets first; the count takes them only once the array is sent.
    std::int32_t count = packetsTxed_;
    auto next = [&] {
        if (count < kCountLimit) ++count;
    };
    // Example: with 998 sent and 3 packets per array, the packets carry "998", "999", "000" and
    // count becomes 1001. Binary packets take count & 255 in their first entry.
    for (int k = 0; k < packetsPerArray_; ++k) {
        const std::size_t at = static_cast<std::size_t>(k * packetSize_);
        if (dataType_ == arrayAsciiPattern || dataType_ == arrayAsciiNumberPattern) {
            const std::string number = ThreeDigits(count % 1000);
            for (int i = 0; i < 3; ++i) txArray_[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(number[static_cast<std::size_t>(i)]);
        } else if (dataType_ == arrayBinaryPattern) {
            txArray_[at] = static_cast<std::int16_t>(count & 255);
        }
        next();
    }
    // Random data fills every entry of the array with 1–255, overwriting both the pattern and the
    // numbers.
    if (dataType_ == arrayRandomBinary) {
        std::uniform_int_distribution<int> draw(1, 255);
        for (int i = 0; i < bytes; ++i) txArray_[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(draw(random_));
    }
    // The dribble-bit test marks where each array starts in the terminals that show it.
    if (flags_.engineerMode && dribbleBitTest_) links_.windows().MarkTerminals("\r\n\r\n");
    classComm& port = Port();
    // The open state is read before the send, so a port that was closed already and one that
    // closed during the send both end the test.
    const bool wasOpen = port.GetCommPortOpen();
    port.SendBuffer(txArray_.data(), bytes, TxModeOf(port.settings().txModeValue));
    if (!wasOpen || !port.GetCommPortOpen()) {
        // The port object has said why; nothing went out, so nothing is counted.
        Stop();
        return;
    }
    packetsTxed_ = count;
    if (view_) view_->ShowPacketsTxed(packetsTxed_);
}

}  // namespace k45
