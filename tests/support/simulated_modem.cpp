#include "support/simulated_modem.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <span>

#include "base/hex_text.h"
#include "platform/serial_device.h"
#include "serial/srecord_codec.h"

namespace k45::test {

std::string StatusRecord(int status) {
    const int s = status & 0xFF;
    return "R8" + ByteToHex2(2) + ByteToHex2(s) + ByteToHex2(255 - ((2 + s) & 0xFF));
}

std::string AckRecord() { return StatusRecord(0); }

std::string EndRecord() { return "R9" + *MessSRecord(0, std::span<const std::uint8_t>()); }

std::string DataRecord(std::int32_t address, const std::uint8_t* data, int count) {
    return "R1" + *MessSRecord(address, std::span<const std::uint8_t>(data, static_cast<std::size_t>(count)));
}

SimulatedModem::SimulatedModem(VirtualScheduler& scheduler) : sched_(scheduler) {
    for (std::size_t i = 0; i < ram.size(); ++i) ram[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
}

SimulatedModem::~SimulatedModem() {
    *alive_ = false;
    if (cable_) cable_->b().detachPeer();
}

void SimulatedModem::attach(NullModemPair& cable) {
    cable_ = &cable;
    cable.b().attachPeer([this](const std::string& bytes) { take(bytes); });
}

void SimulatedModem::attach(PtyPair& pty) { pty_ = &pty; }

std::size_t SimulatedModem::servicePty() {
    if (!pty_) return 0;
    const std::string bytes = pty_->readMaster();
    if (!bytes.empty()) take(bytes);
    return bytes.size();
}

bool SimulatedModem::loadRecord(const AppState& app, const ModemParameters& record, std::int64_t nowLocal) {
    ParameterImage packed{};
    ModemParameters copy = record;
    if (!EncodeParameterImage(app, app, packed, copy, nowLocal).ok()) return false;
    loadImage(packed);
    return true;
}

void SimulatedModem::loadImage(const ParameterImage& packed) { image = packed; }

bool SimulatedModem::decodeInto(const AppState& app, ModemParameters& record) const {
    return DecodeParameterImage(app, app, record, image).ok();
}

std::vector<ReceivedLine> SimulatedModem::linesStartingWith(const std::string& prefix) const {
    std::vector<ReceivedLine> r;
    for (const auto& l : received)
        if (l.text.rfind(prefix, 0) == 0) r.push_back(l);
    return r;
}

void SimulatedModem::take(const std::string& bytes) {
    for (char c : bytes) {
        if (c == '\r' || c == '\n') {
            if (!lineBuf_.empty()) {
                std::string line;
                line.swap(lineBuf_);
                handleLine(line);
            }
        } else {
            lineBuf_ += c;
        }
    }
}

void SimulatedModem::clearFaults() {
    unmetCleared_ = unmetFaults();
    faults_.clear();
}

int SimulatedModem::unmetFaults() const {
    int n = unmetCleared_;
    for (const auto& f : faults_) n += f.applied == 0 ? 1 : 0;
    return n;
}

std::vector<ModemFault> SimulatedModem::faultsFor(ModemStep step) {
    std::vector<ModemFault> active;
    for (auto& f : faults_) {
        if (f.fault.step != step) continue;
        ++f.seen;
        if (f.seen <= f.fault.after) continue;
        if (f.fault.times >= 0 && f.applied >= f.fault.times) continue;
        ++f.applied;
        active.push_back(f.fault);
        if (f.fault.kind == ModemFault::Twice) repeatAfterMs_ = f.fault.arg;
        if (f.fault.kind == ModemFault::Reset) restarted = true;
    }
    return active;
}

const ModemFault* SimulatedModem::now(ModemFault::Kind kind) const {
    for (const auto& x : now_)
        if (x.kind == kind) return &x;
    return nullptr;
}

std::string Garbled(const std::string& record) {
    std::string r = record;
    std::size_t end = r.find_first_of("\r\n");
    if (end == std::string::npos) end = r.size();
    if (end < 4) return r;
    // The checksum's last digit changed: the record is whole but fails its check.
    char& c = r[end - 1];
    c = c == '0' ? '1' : '0';
    return r;
}

std::string StrayStatusRecord() { return "R80203FA"; }

std::optional<std::vector<int>> IntactRecord(const std::string& record) {
    std::size_t end = record.find_first_of("\r\n");
    if (end == std::string::npos) end = record.size();
    if (end < 4 || end % 2 != 0) return std::nullopt;
    std::vector<int> b;
    for (std::size_t i = 2; i < end; i += 2) {
        const char hi = record[i], lo = record[i + 1];
        if (!std::isxdigit(static_cast<unsigned char>(hi)) || !std::isxdigit(static_cast<unsigned char>(lo)))
            return std::nullopt;
        b.push_back(HexToByte(record.substr(i, 2)));
    }
    if (b.size() < 2 || b[0] != static_cast<int>(b.size()) - 1) return std::nullopt;
    int sum = 0;
    for (int v : b) sum += v;
    if ((sum & 0xFF) != 0xFF) return std::nullopt;
    return b;
}

bool ClosesReply(const std::string& record) {
    return record.size() >= 6 && record.rfind("R8", 0) == 0 && record.compare(4, 2, "00") == 0;
}

void RecordFaults::add(ModemFault::Kind kind, int arg) {
    switch (kind) {
    case ModemFault::GarbleAck: ack_ = true; break;
    case ModemFault::GarbleEnd: end_ = true; break;
    case ModemFault::GarbleData: data_ = arg; break;
    case ModemFault::StrayStatus: stray_ = true; break;
    default: break;
    }
}

std::vector<std::string> RecordFaults::apply(const std::string& record) {
    const bool data = record.rfind("R1", 0) == 0, end = record.rfind("R9", 0) == 0;
    const bool close = ClosesReply(record);
    std::vector<std::string> out;
    if (close && stray_) {
        out.push_back(StrayStatusRecord() + kCrLf);
        spoilt_ = true;
    }
    const bool garble = (data && dataSeen_ == data_) || (end && end_) || (close && ack_);
    if (data) ++dataSeen_;
    out.push_back(garble ? Garbled(record) : record);
    if (garble && out.back() != record) spoilt_ = true;
    return out;
}

std::vector<std::string> SimulatedModem::faulted(std::vector<std::string> pieces) const {
    RecordFaults faults;
    for (const ModemFault& f : now_) faults.add(f.kind, f.arg);
    std::vector<std::string> out;
    for (const std::string& p : pieces)
        for (std::string& q : faults.apply(p)) out.push_back(std::move(q));
    return out;
}

std::vector<std::string> SimulatedModem::dump(const std::uint8_t* memory, int blocks) {
    std::vector<int> order;
    for (int b = 0; b < blocks; ++b) order.push_back(b);
    if (now(ModemFault::FirstRecordNotAtZero)) std::rotate(order.begin(), order.begin() + 1, order.end());
    std::vector<std::string> pieces;
    const ModemFault* early = now(ModemFault::EarlyEnd);
    const ModemFault* stop = now(ModemFault::StopAfter);
    const ModemFault* missing = now(ModemFault::MissingRecord);
    const ModemFault* twice = now(ModemFault::DuplicateRecord);
    const ModemFault* bad = now(ModemFault::BadAddress);
    int sent = 0;
    for (int b : order) {
        if (early && sent >= early->arg) break;
        if (stop && sent >= stop->arg) return pieces;
        ++sent;
        if (missing && b == missing->arg) continue;
        std::string rec = DataRecord(b * 16, memory + b * 16, 16);
        if (bad && b == bad->arg) rec = DataRecord(632, memory + b * 16, 16);
        pieces.push_back(rec + kCrLf);
        if (twice && b == twice->arg) pieces.push_back(rec + kCrLf);
    }
    pieces.push_back(EndRecord() + kCrLf);
    if (!now(ModemFault::NoAck)) pieces.push_back(AckRecord() + kCrLf);
    return pieces;
}

std::optional<ModemStep> SimulatedModem::StepOf(const std::string& line) {
    const auto starts = [&](const char* w) { return line.rfind(w, 0) == 0; };
    if (line == "?") return ModemStep::Version;
    if (line == "DE") return ModemStep::Dump;
    if (line == "DA") return ModemStep::DumpRam;
    if (starts("S1")) return ModemStep::Program;
    if (starts("CHANNEL")) return ModemStep::Channel;
    if (starts("S9")) return ModemStep::End;
    if (starts("T1")) return ModemStep::Tune;
    if (line == "AS") return ModemStep::Diagnostics;
    if (line == "AT") return ModemStep::Sample;
    if (line == "AR") return ModemStep::Clear;
    if (line == "NR") return ModemStep::ClearStats;
    if (starts("BALANCE")) return ModemStep::Balance;
    if (line == "T0") return ModemStep::EndTest;
    if (line == "RSSI") return ModemStep::Rssi;
    if (line == "CSWITCH") return ModemStep::Switch;
    if (starts("PSUDO")) return ModemStep::Psudo;
    if (starts("POTGAIN") || starts("POTDEV")) return ModemStep::Pot;
    return std::nullopt;
}

void SimulatedModem::handleLine(const std::string& line) {
    repeatAfterMs_ = -1;
    const std::optional<ModemStep> of = StepOf(line);
    const bool known = of.has_value();
    const ModemStep step = of.value_or(ModemStep::Version);
    const bool wasRestarted = restarted;
    now_ = known && !wasRestarted ? faultsFor(step) : std::vector<ModemFault>{};
    if (now(ModemFault::LineLost)) {
        lost.push_back({line, sched_.nowMs(), false});
        taken.push_back(lost.back());
        return;
    }
    received.push_back({line, sched_.nowMs()});
    taken.push_back(received.back());
    const std::string ack = AckRecord() + kCrLf;
    const std::string refusal = StatusRecord(1) + kCrLf;
    const std::string versionLine = (versionText.empty() ? notice : versionText + " " + notice) + kCrLf;
    // After a restart the modem has lost the session: whatever comes, it answers as to "?".
    if (restarted && (wasRestarted || step != ModemStep::Version)) {
        answer({versionLine, ack});
        return;
    }
    if (!known || now(ModemFault::Silence)) return;
    if (now(ModemFault::Refuse) && step != ModemStep::Version && step != ModemStep::Program) {
        answer({refusal});
        return;
    }

    switch (step) {
    case ModemStep::Version: {
        std::vector<std::string> pieces;
        if (now(ModemFault::NoKeyword)) pieces.push_back(versionText + " (c) 2026 K45 Firmware" + kCrLf);
        else pieces.push_back(versionLine);
        if (now(ModemFault::Refuse)) pieces.push_back(refusal);
        else if (!now(ModemFault::NoAck)) pieces.push_back(ack);
        answer(pieces);
        break;
    }
    case ModemStep::Dump: answer(dump(image.data(), image[0] == 2 ? 29 : 40)); break;
    case ModemStep::DumpRam:
        if (manner.answersRam) answer(dump(ram.data(), 48));
        break;
    case ModemStep::Program: {
        const auto intact = IntactRecord(line);
        const bool good = intact && intact->size() >= 4;
        const std::vector<int> b = good ? *intact : std::vector<int>{};
        const int address = good ? b[1] * 256 + b[2] : 0;
        const int n = good ? b[0] - 3 : 0;
        if (!good || address + n > static_cast<int>(image.size()) || now(ModemFault::Refuse)) {
            answer({refusal});
            return;
        }
        ProgramRecord rec{address, {}, sched_.nowMs()};
        for (int i = 0; i < n; ++i) {
            image[static_cast<std::size_t>(address + i)] = static_cast<std::uint8_t>(b[static_cast<std::size_t>(3 + i)]);
            rec.data.push_back(static_cast<std::uint8_t>(b[static_cast<std::size_t>(3 + i)]));
        }
        programmed.push_back(std::move(rec));
        answer(commandAck(now(ModemFault::NoAck)));
        break;
    }
    case ModemStep::Channel:
        channelCommands.push_back(HexToByte(line.substr(7)));
        answer(commandAck(now(ModemFault::NoAck)));
        break;
    case ModemStep::End:
        ++endRecords;
        answer(commandAck(now(ModemFault::NoAck)));
        break;
    case ModemStep::Tune:
    case ModemStep::Diagnostics:
    case ModemStep::Sample:
    case ModemStep::Clear:
    case ModemStep::ClearStats:
    case ModemStep::Balance:
    case ModemStep::EndTest: handleTuningLine(line, step); break;
    case ModemStep::Switch:
    case ModemStep::Psudo:
    case ModemStep::Pot:
    case ModemStep::Rssi: handlePanelLine(line, step); break;
    }
}

// ---- radio tuning

std::vector<std::string> SimulatedModem::commandAck(bool noAck) const {
    std::vector<std::string> pieces;
    if (ackForm == AckForm::EndPair) pieces.push_back(EndRecord() + kCrLf);
    if (!noAck) pieces.push_back(AckRecord() + kCrLf);
    return pieces;
}

std::vector<std::string> SimulatedModem::diagAnswer(const DiagBlock& block) {
    std::vector<std::string> pieces;
    const bool memory = dataForm == DataForm::MemoryAddresses;
    std::vector<int> sizes = diagRecordSizes;
    if (sizes.empty() && splitDiagBlocks) sizes = {16, 16, 10};
    if (sizes.empty() && memory) {
        // The diagnostic values at 4000, the three counters at 6000.
        pieces.push_back(DataRecord(4000, block.data(), 16) + kCrLf);
        pieces.push_back(DataRecord(4016, block.data() + 16, 14) + kCrLf);
        pieces.push_back(DataRecord(6000, block.data() + 30, 12) + kCrLf);
    } else {
        if (sizes.empty()) sizes = {42};
        const int base = memory ? 4000 : 0;
        int at = 0;
        for (int n : sizes) {
            n = std::clamp(n, 0, static_cast<int>(block.size()) - at);
            pieces.push_back(DataRecord(base + at, block.data() + at, n) + kCrLf);
            at += n;
        }
    }
    pieces.push_back(EndRecord() + kCrLf);
    return pieces;
}

void SimulatedModem::handleTuningLine(const std::string& line, ModemStep step) {
    std::vector<std::string> pieces;
    if (step == ModemStep::Diagnostics) {
        pieces = diagAnswer(diagBlock);
    } else if (step == ModemStep::Sample) {
        DiagBlock block = diagBlock;
        if (!samples.empty()) {
            block = samples.front();
            samples.erase(samples.begin());
        }
        pieces = diagAnswer(block);
    } else if (step == ModemStep::Balance) {
        balanceCommands.push_back(HexToByte(line.substr(7)));
        if (!manner.answersTestModes) return;
    } else if (step == ModemStep::EndTest) {
        ++endTests;
    }
    const bool diag = step == ModemStep::Diagnostics || step == ModemStep::Sample;
    if (!diag) pieces = commandAck(now(ModemFault::NoAck));
    else if (!now(ModemFault::NoAck)) pieces.push_back(AckRecord() + kCrLf);
    answer(pieces, diag ? nextDiagDelay() : -1, diag ? diagRecordGapMs : 0);
}

int SimulatedModem::nextDiagDelay() {
    if (diagDelaysMs.empty()) return diagDelayMs;
    const int d = diagDelaysMs.front();
    diagDelaysMs.erase(diagDelaysMs.begin());
    return d;
}

void SimulatedModem::answer(std::vector<std::string> pieces, int delayMs, int gapMs) {
    if (pieces.empty()) return;
    // Answers go out only for the line being taken: the last one received.
    received.back().answered = taken.back().answered = true;
    pieces = faulted(std::move(pieces));
    const ModemFault* late = now(ModemFault::Late);
    const std::int64_t start =
        std::max(sched_.nowMs() + (delayMs >= 0 ? delayMs : replyDelayMs) + (late ? late->arg : 0), busyUntilMs_);
    std::weak_ptr<bool> alive = alive_;
    if (repeatAfterMs_ >= 0) {
        std::string whole;
        for (const auto& p : pieces) whole += p;
        sched_.callAt(start + repeatAfterMs_, [this, alive, whole] {
            if (!alive.expired()) send(whole);
        });
        repeatAfterMs_ = -1;
    }
    switch (chunking) {
    case ModemChunking::PerLine:
        if (gapMs > 0) {
            // The data records leave gapMs apart; the end and status records follow the last.
            std::int64_t t = start - gapMs;
            for (const auto& p : pieces) {
                if (p.rfind("R1", 0) == 0 || t < start) t += gapMs;
                sched_.callAt(t, [this, alive, p] {
                    if (!alive.expired()) send(p);
                });
            }
            busyUntilMs_ = t;
            break;
        }
        sched_.callAt(start, [this, alive, pieces] {
            if (alive.expired()) return;
            for (const auto& p : pieces) send(p);
        });
        busyUntilMs_ = start;
        break;
    case ModemChunking::OneChunk: {
        std::string whole;
        for (const auto& p : pieces) whole += p;
        sched_.callAt(start, [this, alive, whole] {
            if (alive.expired()) return;
            if (!cable_) {
                send(whole);
                return;
            }
            // Held on the line until its last byte is off the wire, then handed over at once.
            const PortSettings s = cable_->b().settings();
            const auto wireMs = static_cast<std::int64_t>(
                std::ceil(static_cast<double>(whole.size()) * BitsPerCharacter(s) * 1000.0 / s.baudRate));
            cable_->stall(Direction::BtoA, true);
            send(whole);
            sched_.callAt(sched_.nowMs() + wireMs + 1, [this, alive] {
                if (!alive.expired() && cable_) cable_->stall(Direction::BtoA, false);
            });
        });
        busyUntilMs_ = start;
        break;
    }
    case ModemChunking::Split: {
        std::int64_t t = start;
        for (const auto& p : pieces) {
            const std::string first = p.substr(0, p.size() / 2), rest = p.substr(p.size() / 2);
            sched_.callAt(t, [this, alive, first] {
                if (!alive.expired()) send(first);
            });
            t += splitPauseMs;
            sched_.callAt(t, [this, alive, rest] {
                if (!alive.expired()) send(rest);
            });
        }
        busyUntilMs_ = t;
        break;
    }
    }
}

void SimulatedModem::send(const std::string& bytes) {
    sentBytes += bytes;
    if (cable_) cable_->b().send(bytes);
    else if (pty_) pty_->writeMaster(bytes);
}

}  // namespace k45::test
