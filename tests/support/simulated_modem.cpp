/*
 * Simulates the modem end of a serial dialogue on a virtual clock. Bytes from the cable or the
 * pseudo-terminal master are cut into lines by take. handleLine classifies each line with StepOf
 * and picks the faults armed for that step into now_ and nowMet_. respond then builds the reply
 * pieces, and answer applies the record faults and schedules the writes through writeFrom and
 * writeAt. planned_ and the run fields let offWireMs predict when each byte reaches the host, so
 * repeats and delivery holds can be timed after it; scheduled callbacks hold a weak_ptr to alive_
 * and do nothing once the modem is gone.
 */
#include "support/simulated_modem.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <span>

#include "base/hex_text.h"
#include "platform/serial_device.h"
#include "serial/srecord_codec.h"

namespace k45::test {

// The record holds a count of 2, the status byte, and a checksum chosen so the three bytes sum to
// 0xFF modulo 256, the rule IntactRecord checks. For status 1 the checksum is 255 - 3 = 252,
// giving "R80201FC"; status 0 gives "R80200FD".
std::string StatusRecord(int status) {
    // Only the low byte is kept, so a status of 256 is sent as 0.
    const int s = status & 0xFF;
    return "R8" + ByteToHex2(2) + ByteToHex2(s) + ByteToHex2(255 - ((2 + s) & 0xFF));
}

std::string AckRecord() { return StatusRecord(0); }

std::string EndRecord() { return "R9" + *MessSRecord(0, std::span<const std::uint8_t>()); }

// The caller must supply count readable bytes at data.
std::string DataRecord(std::int32_t address, const std::uint8_t* data, int count) {
    return "R1" + *MessSRecord(address, std::span<const std::uint8_t>(data, static_cast<std::size_t>(count)));
}

SimulatedModem::SimulatedModem(VirtualScheduler& scheduler) : sched_(scheduler) {
    // A fixed, position-dependent pattern, so RAM dumps are reproducible and not all zero: byte 0
    // is 3, byte 1 is 10, byte 37 is 262 & 0xFF = 6.
    for (std::size_t i = 0; i < ram.size(); ++i) ram[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
}

SimulatedModem::~SimulatedModem() {
    *alive_ = false;
    // Detaching stops the cable from calling take on a destroyed modem.
    if (cable_) cable_->b().detachPeer();
}

void SimulatedModem::attach(NullModemPair& cable) {
    cable_ = &cable;
    // Every byte the host writes to end A reaches take through this callback; cable_ is also what
    // offWireMs, holdDelivery and send use.
    cable.b().attachPeer([this](const std::string& bytes) { take(bytes); });
}

// Nothing is read here; the test must call servicePty to feed the modem.
void SimulatedModem::attach(PtyPair& pty) { pty_ = &pty; }

std::size_t SimulatedModem::servicePty() {
    // Returns 0 and does nothing when no pseudo-terminal is attached.
    if (!pty_) return 0;
    const std::string bytes = pty_->readMaster();
    if (!bytes.empty()) take(bytes);
    return bytes.size();
}

bool SimulatedModem::loadRecord(const AppState& app, const ModemParameters& record, std::int64_t nowLocal) {
    ParameterImage packed{};
    // The encoder takes the record non-const and stamps it, so a copy leaves the caller's record
    // unchanged; on failure the image is left as it was.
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
            // A CR LF pair, or any run of line ends, yields one line because empty buffers are
            // skipped. A partial line waits in lineBuf_ across calls.
            if (!lineBuf_.empty()) {
                std::string line;
                // Swapping empties lineBuf_ before handleLine runs, so bytes after the line end
                // start a new line.
                line.swap(lineBuf_);
                handleLine(line);
            }
        } else {
            lineBuf_ += c;
        }
    }
}

void SimulatedModem::clearFaults() {
    // The met flags are kept in cleared_, so unmetFaults still counts faults cleared before they
    // struck.
    for (const auto& f : faults_) cleared_.push_back(f.met);
    faults_.clear();
}

int SimulatedModem::unmetFaults() const {
    int n = 0;
    // A fault counts as unmet while the shared flag it carries is still false.
    for (const auto& m : cleared_) n += *m ? 0 : 1;
    for (const auto& f : faults_) n += *f.met ? 0 : 1;
    return n;
}

namespace {

bool IsRecord(const std::string& piece) {
    // Version text and other plain lines do not match; only "R" followed by a digit counts, which
    // is how LoneAckInside finds the records of an answer.
    return piece.size() >= 2 && piece[0] == 'R' && std::isdigit(static_cast<unsigned char>(piece[1]));
}

}  // namespace

std::vector<ModemFault> SimulatedModem::faultsFor(ModemStep step) {
    std::vector<ModemFault> active;
    for (auto& f : faults_) {
        if (f.fault.step != step) continue;
        // seen counts every occurrence of the step, whether or not the fault then applies. With
        // after 1 and times 2, the first occurrence passes, the second and third are struck, and
        // the fourth passes because applied is 2; times -1 never runs out.
        ++f.seen;
        if (f.seen <= f.fault.after) continue;
        if (f.fault.times >= 0 && f.applied >= f.fault.times) continue;
        ++f.applied;
        active.push_back(f.fault);
        // nowMet_ is filled in step with the returned list, which handleLine stores as now_, so
        // index i of both refers to the same fault.
        nowMet_.push_back(f.met);
        // A repeat strikes only once it changed what went on the wire; the others strike the line
        // they are chosen for.
        if (!IsRepeatFault(f.fault.kind)) *f.met = true;
        // Set while faults are being chosen, so respond sees restarted true but wasRestarted false
        // on the line the Reset struck.
        if (f.fault.kind == ModemFault::Reset) restarted = true;
    }
    return active;
}

const ModemFault* SimulatedModem::now(ModemFault::Kind kind) const {
    for (const auto& x : now_)
        if (x.kind == kind) return &x;
    return nullptr;
}

void SimulatedModem::strike(ModemFault::Kind kind) {
    // Every fault of the kind on this line is marked; the loop is bounded by both lists.
    for (std::size_t i = 0; i < now_.size() && i < nowMet_.size(); ++i)
        if (now_[i].kind == kind) *nowMet_[i] = true;
}

std::string Garbled(const std::string& record) {
    std::string r = record;
    std::size_t end = r.find_first_of("\r\n");
    if (end == std::string::npos) end = r.size();
    // The line end, if any, is kept; text of fewer than 4 characters comes back unchanged.
    if (end < 4) return r;
    // The checksum's last digit changed: the record is whole but fails its check.
    char& c = r[end - 1];
    // A '0' becomes '1' and any other character becomes '0', so the text always changes:
    // "R80200FD" becomes "R80200F0".
    c = c == '0' ? '1' : '0';
    return r;
}

std::string StrayStatusRecord() { return "R80203FA"; }

std::string CamelCase(const std::string& words) {
    std::string r;
    bool up = true;
    for (char c : words) {
        // Any character that is not a letter or digit is dropped and capitalises the next one.
        // Only first letters are changed, so "late past the time-out" gives "LatePastTheTimeOut".
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            up = true;
            continue;
        }
        r += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        up = false;
    }
    return r;
}

std::optional<std::vector<int>> IntactRecord(const std::string& record) {
    std::size_t end = record.find_first_of("\r\n");
    if (end == std::string::npos) end = record.size();
    // After the two-character prefix the text must be whole hex pairs, at least one.
    if (end < 4 || end % 2 != 0) return std::nullopt;
    std::vector<int> b;
    for (std::size_t i = 2; i < end; i += 2) {
        const char hi = record[i], lo = record[i + 1];
        if (!std::isxdigit(static_cast<unsigned char>(hi)) || !std::isxdigit(static_cast<unsigned char>(lo)))
            return std::nullopt;
        b.push_back(HexToByte(record.substr(i, 2)));
    }
    // The count byte must equal the number of bytes after it, and all bytes, the checksum
    // included, must sum to 0xFF modulo 256. "R80200FD" gives 02, 00, FD: the count 2 matches and
    // 2 + 0 + 0xFD = 0xFF.
    if (b.size() < 2 || b[0] != static_cast<int>(b.size()) - 1) return std::nullopt;
    int sum = 0;
    for (int v : b) sum += v;
    if ((sum & 0xFF) != 0xFF) return std::nullopt;
    return b;
}

bool ClosesReply(const std::string& record) {
    // This checks the text only: an "R8" prefix and "00" in characters 4 and 5, with the rest not
    // examined.
    return record.size() >= 6 && record.rfind("R8", 0) == 0 && record.compare(4, 2, "00") == 0;
}

void RecordFaults::add(ModemFault::Kind kind, int arg) {
    switch (kind) {
    case ModemFault::GarbleAck: ack_ = true; break;
    case ModemFault::GarbleEnd: end_ = true; break;
    // data_ starts at -1, which never matches a record number, so no data record is garbled until
    // this sets it.
    case ModemFault::GarbleData: data_ = arg; break;
    case ModemFault::StrayStatus: stray_ = true; break;
    default: break;
    }
}

std::vector<std::string> RecordFaults::apply(const std::string& record) {
    const bool data = record.rfind("R1", 0) == 0, end = record.rfind("R9", 0) == 0;
    const bool close = ClosesReply(record);
    std::vector<std::string> out;
    // The stray status goes out just before the closing record, in the same call.
    if (close && stray_) {
        out.push_back(StrayStatusRecord() + kCrLf);
        spoilt_ = true;
    }
    // dataSeen_ counts the data records already passed, so GarbleData with arg 2 garbles the third
    // data record of the answer.
    const bool garble = (data && dataSeen_ == data_) || (end && end_) || (close && ack_);
    if (data) ++dataSeen_;
    out.push_back(garble ? Garbled(record) : record);
    // Garbled leaves records shorter than 4 characters unchanged, and those do not count as
    // spoilt.
    if (garble && out.back() != record) spoilt_ = true;
    return out;
}

std::vector<std::string> SimulatedModem::faulted(std::vector<std::string> pieces) const {
    // A fresh RecordFaults for each answer restarts data-record counting at 0.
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
    // The rotation turns 0, 1, ..., n-1 into 1, ..., n-1, 0, so the block at address 0 is sent
    // last.
    if (now(ModemFault::FirstRecordNotAtZero)) std::rotate(order.begin(), order.begin() + 1, order.end());
    std::vector<std::string> pieces;
    const ModemFault* early = now(ModemFault::EarlyEnd);
    const ModemFault* stop = now(ModemFault::StopAfter);
    const ModemFault* missing = now(ModemFault::MissingRecord);
    const ModemFault* twice = now(ModemFault::DuplicateRecord);
    const ModemFault* bad = now(ModemFault::BadAddress);
    int sent = 0;
    for (int b : order) {
        // EarlyEnd breaks out and still sends R9 and the acknowledgement, while StopAfter returns
        // with neither. With arg 3, both stop after three blocks.
        if (early && sent >= early->arg) break;
        if (stop && sent >= stop->arg) return pieces;
        // sent also counts the block that MissingRecord skips, so leaving a record out does not
        // move where EarlyEnd and StopAfter stop.
        ++sent;
        if (missing && b == missing->arg) continue;
        std::string rec = DataRecord(b * 16, memory + b * 16, 16);
        // The data is that of the original block, but the record is addressed at 632.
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
    // Fixed commands are compared whole; commands carrying arguments ("S1", "CHANNEL", "BALANCE"
    // and the rest) are matched by prefix.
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
    const std::optional<ModemStep> of = StepOf(line);
    const bool known = of.has_value();
    // An unknown line gets Version only as a placeholder: no faults are chosen for it and respond
    // leaves it unanswered.
    const ModemStep step = of.value_or(ModemStep::Version);
    const bool wasRestarted = restarted;
    nowMet_.clear();
    // After a restart no fault is chosen for any line.
    now_ = known && !wasRestarted ? faultsFor(step) : std::vector<ModemFault>{};
    if (now(ModemFault::LineLost)) {
        // A lost line goes to lost and taken with reached false, never to received, and gets no
        // answer.
        lost.push_back({line, sched_.nowMs(), false});
        taken.push_back(lost.back());
        return;
    }
    received.push_back({line, sched_.nowMs()});
    taken.push_back(received.back());
    if (const ModemFault* f = now(ModemFault::OneRead)) {
        // The window runs arg ms from now; an earlier window that ends later is kept.
        oneReadUntilMs_ = std::max(oneReadUntilMs_, sched_.nowMs() + f->arg);
        for (std::size_t i = 0; i < now_.size(); ++i)
            if (now_[i].kind == ModemFault::OneRead) oneReadMet_ = nowMet_[i];
        holdDelivery(oneReadUntilMs_);
    }
    respond(line, known, step, wasRestarted);
    const ModemFault* lone = now(ModemFault::LoneAck);
    // Only a line that respond left unanswered gets this; an answered line gets its LoneAck from
    // answer, timed after the reply.
    if (lone && !received.back().answered) {
        // The acknowledgement is not allowed to leave before the previous answer's last write, so
        // answers stay in order.
        writeFrom({AckRecord() + kCrLf}, std::max(sched_.nowMs() + lone->arg, busyUntilMs_));
        strike(ModemFault::LoneAck);
    }
}

void SimulatedModem::respond(const std::string& line, bool known, ModemStep step, bool wasRestarted) {
    const std::string ack = AckRecord() + kCrLf;
    const std::string refusal = StatusRecord(1) + kCrLf;
    const std::string versionLine = (versionText.empty() ? notice : versionText + " " + notice) + kCrLf;
    // After a restart the modem has lost the session: whatever comes, it answers as to "?".
    if (restarted && (wasRestarted || step != ModemStep::Version)) {
        answer({versionLine, ack});
        return;
    }
    if (!known || now(ModemFault::Silence)) return;
    // Version keeps its own path, where the refusal replaces the acknowledgement; Program checks
    // Refuse itself.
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
    // 29 blocks are 464 bytes and 40 blocks are the full 640-byte image.
    case ModemStep::Dump: answer(dump(image.data(), image[0] == 2 ? 29 : 40)); break;
    case ModemStep::DumpRam:
        // 48 blocks of 16 are the 768 bytes of RAM.
        if (manner.answersRam) answer(dump(ram.data(), 48));
        break;
    case ModemStep::Program: {
        const auto intact = IntactRecord(line);
        // IntactRecord must yield at least the count, two address bytes and the checksum.
        const bool good = intact && intact->size() >= 4;
        const std::vector<int> b = good ? *intact : std::vector<int>{};
        const int address = good ? b[1] * 256 + b[2] : 0;
        // The count covers the two address bytes, the data and the checksum, hence minus 3. A
        // count of 5 at address 0x0010 writes 2 bytes, to image[16] and image[17].
        const int n = good ? b[0] - 3 : 0;
        // A record at address 638 with 4 data bytes reaches 642, which is past the 640-byte image,
        // so it is refused.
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
        // The text after the seven characters of "CHANNEL" is read as one hex byte.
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
    // With EndPair and NoAck, R9 is still sent. With Bare and NoAck the list is empty, answer
    // writes nothing, and the line counts as unanswered.
    if (ackForm == AckForm::EndPair) pieces.push_back(EndRecord() + kCrLf);
    if (!noAck) pieces.push_back(AckRecord() + kCrLf);
    return pieces;
}

std::vector<std::string> SimulatedModem::diagAnswer(const DiagBlock& block) {
    std::vector<std::string> pieces;
    const bool memory = dataForm == DataForm::MemoryAddresses;
    std::vector<int> sizes = diagRecordSizes;
    // Explicit diagRecordSizes come first, then the split flag; only when neither is set does the
    // memory form use its fixed three records.
    if (sizes.empty() && splitDiagBlocks) sizes = {16, 16, 10};
    if (sizes.empty() && memory) {
        // The diagnostic values at 4000, the three counters at 6000.
        pieces.push_back(DataRecord(4000, block.data(), 16) + kCrLf);
        // The three records hold 16 + 14 + 12 = 42 bytes, the whole block.
        pieces.push_back(DataRecord(4016, block.data() + 16, 14) + kCrLf);
        pieces.push_back(DataRecord(6000, block.data() + 30, 12) + kCrLf);
    } else {
        if (sizes.empty()) sizes = {42};
        const int base = memory ? 4000 : 0;
        int at = 0;
        for (int n : sizes) {
            // Sizes are clamped to the bytes left, so {16, 16, 16} sends 16, 16 and 10, and any
            // further sizes send empty records.
            n = std::clamp(n, 0, static_cast<int>(block.size()) - at);
            // For the memory form the records start at consecutive addresses from 4000: the split
            // {4, 38} puts them at 4000 and 4004.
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
            // Each "AT" consumes one queued sample; when none are left it answers with diagBlock.
            samples.erase(samples.begin());
        }
        pieces = diagAnswer(block);
    } else if (step == ModemStep::Balance) {
        balanceCommands.push_back(HexToByte(line.substr(7)));
        // A modem that does not answer test modes still logs the seconds.
        if (!manner.answersTestModes) return;
    } else if (step == ModemStep::EndTest) {
        ++endTests;
    }
    const bool diag = step == ModemStep::Diagnostics || step == ModemStep::Sample;
    if (!diag) pieces = commandAck(now(ModemFault::NoAck));
    else if (!now(ModemFault::NoAck)) pieces.push_back(AckRecord() + kCrLf);
    // Other lines pass -1 and gap 0: the plain reply delay and no spacing.
    answer(pieces, diag ? nextDiagDelay() : -1, diag ? diagRecordGapMs : 0);
}

int SimulatedModem::nextDiagDelay() {
    // diagDelayMs defaults to -1, which answer turns into replyDelayMs.
    if (diagDelaysMs.empty()) return diagDelayMs;
    const int d = diagDelaysMs.front();
    diagDelaysMs.erase(diagDelaysMs.begin());
    return d;
}

void SimulatedModem::answer(std::vector<std::string> pieces, int delayMs, int gapMs) {
    // Without pieces the line stays unanswered.
    if (pieces.empty()) return;
    // Answers go out only for the line being taken: the last one received.
    received.back().answered = taken.back().answered = true;
    // The record faults are applied first, so the acknowledgement inserted below is never garbled.
    pieces = faulted(std::move(pieces));
    if (now(ModemFault::LoneAckInside)) {
        std::vector<std::size_t> records;
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (IsRecord(pieces[i])) records.push_back(i);
        // The version reply has only one record, its acknowledgement, so it never gets the inner
        // acknowledgement; a dump gets it after its first data record.
        if (records.size() >= 2) {
            pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(records[0] + 1), AckRecord() + kCrLf);
            strike(ModemFault::LoneAckInside);
        }
    }
    const ModemFault* late = now(ModemFault::Late);
    const std::int64_t start =
        std::max(sched_.nowMs() + (delayMs >= 0 ? delayMs : replyDelayMs) + (late ? late->arg : 0), busyUntilMs_);
    const Written first = writeFrom(pieces, start, gapMs);
    busyUntilMs_ = first.lastWriteMs;

    // What comes again goes `arg` ms after the answer has left; it holds back no later answer
    // (one written before it goes first on the wire).
    const auto again = [&](ModemFault::Kind kind, const std::vector<std::string>& what, int gap) {
        const ModemFault* f = now(kind);
        if (!f || what.empty()) return;
        // A repeat waits until the answer's last byte has reached the host. It does not move
        // busyUntilMs_, so later answers are not held back by it.
        writeFrom(what, std::max(first.offMs + f->arg, busyUntilMs_), gap);
        strike(kind);
    };
    // The repeat carries the pieces after faults, garbling and stray status included.
    again(ModemFault::Twice, pieces, gapMs);
    std::optional<std::size_t> closing, end;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (ClosesReply(pieces[i])) closing = i;
    for (std::size_t i = 0; closing && i < *closing; ++i)
        if (pieces[i].rfind("R9", 0) == 0) end = i;
    // EndPairAgain needs both an R9 and, after it, a closing record.
    if (end) again(ModemFault::EndPairAgain, {pieces[*end], pieces[*closing]}, 0);
    if (closing) again(ModemFault::CloseAgain, {pieces[*closing]}, 0);
    again(ModemFault::LoneAck, {AckRecord() + kCrLf}, 0);
}

SimulatedModem::Written SimulatedModem::writeFrom(const std::vector<std::string>& pieces, std::int64_t start,
                                                  int gapMs) {
    std::weak_ptr<bool> alive = alive_;
    switch (chunking) {
    case ModemChunking::PerLine:
        if (gapMs > 0) {
            // The data records leave gapMs apart; the end and status records follow the last.
            std::int64_t t = start - gapMs;
            for (const auto& p : pieces) {
                // The first piece always brings t up to start; later data records step by the gap,
                // and other pieces share the time of the record before them. With gap 10 and start
                // 100, R1, R1, R9 and R8 go at 100, 110, 110 and 110.
                if (p.rfind("R1", 0) == 0 || t < start) t += gapMs;
                writeAt(t, p);
            }
            return {t, offWireMs(t)};
        }
        for (const auto& p : pieces) writeAt(start, p);
        return {start, offWireMs(start)};
    case ModemChunking::OneChunk: {
        std::string whole;
        for (const auto& p : pieces) whole += p;
        // One planned write covers the whole answer, so offWireMs times it as one run.
        planned_.emplace(start, whole.size());
        sched_.callAt(start, [this, alive, whole] {
            if (alive.expired()) return;
            // Held on the line until its last byte is off the wire, then handed over at once.
            if (cable_) holdDelivery(offWireMs(sched_.nowMs()) + 1);
            send(whole);
        });
        return {start, offWireMs(start) + (cable_ ? 1 : 0)};
    }
    case ModemChunking::Split: {
        std::int64_t t = start;
        for (const auto& p : pieces) {
            // The second half of one piece and the first half of the next go at the same time.
            // With a 30 ms pause and start 0, two pieces are written at 0, 30, 30 and 60.
            writeAt(t, p.substr(0, p.size() / 2));
            t += splitPauseMs;
            writeAt(t, p.substr(p.size() / 2));
        }
        return {t, offWireMs(t)};
    }
    }
    // Reached only if chunking holds a value not listed above.
    return {start, start};
}

void SimulatedModem::writeAt(std::int64_t atMs, const std::string& bytes) {
    // Noted before the callback runs, so offWireMs can time answers planned before this write
    // leaves.
    planned_.emplace(atMs, bytes.size());
    std::weak_ptr<bool> alive = alive_;
    sched_.callAt(atMs, [this, alive, bytes] {
        if (!alive.expired()) send(bytes);
    });
}

namespace {

// One write added to a run of back-to-back bytes, timed as the cable times it: byte j of a run
// ends ceil(j * num / den) microseconds after its start; a write to an idle line starts a run.
void AddToRun(std::int64_t atMs, std::size_t bytes, std::int64_t num, std::int64_t den, std::int64_t& runStartUs,
              std::int64_t& runBytes, std::int64_t& freeUs) {
    const std::int64_t atUs = atMs * 1000;
    // A write on an idle line starts a new run; a write while bytes are still leaving joins the
    // current run.
    if (atUs >= freeUs) {
        runStartUs = atUs;
        runBytes = 0;
    }
    runBytes += static_cast<std::int64_t>(bytes);
    // At 9600 baud and 10 bits a character, num / den is about 1041.67 µs a byte. Ten bytes
    // written at 5 ms end at 5000 + 10417 = 15417 µs.
    freeUs = runStartUs + (runBytes * num + den - 1) / den;
}

}  // namespace

std::int64_t SimulatedModem::offWireMs(std::int64_t atMs) {
    // On a pseudo-terminal or a cable without wire time a write is off the wire once written.
    std::int64_t num = 0, den = 1;
    // With num 0, freeUs stays at the run's start, so a write is off the wire in the millisecond
    // it is made.
    if (cable_ && cable_->b().pacesData()) {
        const PortSettings s = cable_->b().settings();
        num = static_cast<std::int64_t>(BitsPerCharacter(s)) * 1000000;
        // The baud rate is held to at least 1, so a zero rate never divides by zero.
        den = std::max(1, s.baudRate);
    }
    // Writes before now have gone: no later one can come between them.
    const std::int64_t nowMs = sched_.nowMs();
    auto it = planned_.begin();
    for (; it != planned_.end() && it->first < nowMs; ++it)
        AddToRun(it->first, it->second, num, den, runStartUs_, runBytes_, freeUs_);
    // Writes strictly before now are folded into the kept run state and removed for good; writes
    // at or after now are folded into copies only.
    planned_.erase(planned_.begin(), it);
    std::int64_t runStart = runStartUs_, runBytes = runBytes_, freeUs = freeUs_;
    for (auto j = planned_.begin(); j != planned_.end() && j->first <= atMs; ++j)
        AddToRun(j->first, j->second, num, den, runStart, runBytes, freeUs);
    // Bytes reach the host in the millisecond their last bit is off the wire.
    return (freeUs + 999) / 1000;
}

void SimulatedModem::holdDelivery(std::int64_t untilMs) {
    // With neither a cable nor a pseudo-terminal there is nothing to hold.
    if (!cable_ && !pty_) return;
    // A hold already in force is only ever extended, never shortened.
    holdUntilMs_ = holding_ ? std::max(holdUntilMs_, untilMs) : untilMs;
    if (!holding_) {
        holding_ = true;
        if (cable_) cable_->stall(Direction::BtoA, true);
    }
    std::weak_ptr<bool> alive = alive_;
    // Every call schedules a release; those that fire before the latest holdUntilMs_ find it
    // unreached and do nothing.
    sched_.callAt(holdUntilMs_, [this, alive] {
        if (!alive.expired()) releaseDelivery();
    });
}

void SimulatedModem::releaseDelivery() {
    // Returns at once if nothing is held or the hold has been extended past now.
    if (!holding_ || sched_.nowMs() < holdUntilMs_) return;
    // What else falls due in this millisecond (a write at the end of a OneRead window) joins first.
    std::weak_ptr<bool> alive = alive_;
    sched_.callAt(sched_.nowMs(), [this, alive] {
        // The conditions are checked again because a hold may have been extended while this
        // callback waited.
        if (alive.expired() || !holding_ || sched_.nowMs() < holdUntilMs_) return;
        holding_ = false;
        if (cable_) {
            cable_->stall(Direction::BtoA, false);
        } else if (pty_ && !ptyHeld_.empty()) {
            std::string bytes;
            bytes.swap(ptyHeld_);
            // The gathered bytes reach the host in one write, and so in one read.
            pty_->writeMaster(bytes);
        }
    });
}

void SimulatedModem::send(const std::string& bytes) {
    // sentBytes logs bytes when they are sent, including those that are held back.
    sentBytes += bytes;
    const std::int64_t nowMs = sched_.nowMs();
    // A write gathers into one read only inside the window and while delivery is held.
    const bool oneRead = nowMs <= oneReadUntilMs_ && holding_;
    if (oneRead && oneReadMet_) *oneReadMet_ = true;
    if (cable_) {
        cable_->b().send(bytes);
        // Held until it is off the wire, so that it joins the read.
        if (oneRead) holdDelivery(offWireMs(nowMs));
    } else if (pty_) {
        // On a pseudo-terminal the bytes wait in ptyHeld_ until releaseDelivery writes them all
        // together.
        if (oneRead) ptyHeld_ += bytes;
        else pty_->writeMaster(bytes);
    }
}

}  // namespace k45::test
