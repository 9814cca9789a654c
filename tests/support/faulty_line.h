#pragma once
// A far end's serial device with one fault on one line, as a bench line misbehaves, for far
// ends that answer through a port object of their own (the program's diagnostics simulator on
// the secondary port): the far end reads and writes through it, and it passes everything on
// to the device it wraps (an end of the null-modem cable) but for the fault.
//
// The fault strikes the `occurrence`-th line the far end receives that `matches` takes:
//   LineLost     the line never reaches the far end
//   Silence      the far end's answer to it never leaves
//   Late         its answer leaves `arg` ms later (what the far end writes after it waits behind)
//   GarbleAck    the answer's closing record (type 8 at address 0, an acknowledgement or a
//                value) arrives with a bad checksum
//   GarbleEnd    its end record (type 9) likewise
//   GarbleData   its data record number `arg` (from 0) likewise
//   StrayStatus  a type-8 record at address 3 comes just before its closing record
// (the record faults are the simulated modem's own: RecordFaults)
//   Twice         the whole answer again, `arg` ms after it has left the wire
//   EndPairAgain  its end record and closing record again, `arg` ms after it has left (strikes
//                 only an answer that has both)
//   CloseAgain    its closing record alone again, `arg` ms after it has left
//   LoneAck       a lone R8 at 0 `arg` ms after the answer has left; on a line left unanswered,
//                 `arg` ms after the line came
//   LoneAckInside a lone R8 at 0 between the answer's first and second records (strikes only an
//                 answer of two records or more)
//   OneRead       what the far end writes from the line's arrival until `arg` ms later reaches the
//                 host in one read: the cable toward the host is held until then, or until the last
//                 byte written meanwhile is off the wire (needs holdVia; without it, never strikes)
// The answer to a line is what the far end writes after the line reached it and before the next
// line does (the simulator answers at once). Lines reach the far end whole. For the faults that
// repeat, the answer has left when its output has gone idle: the last byte it wrote is off the
// wire (at the wrapped device's settings) and it wrote nothing more by then; what it writes after
// that, or after the next line came, is not repeated. An answer that wrote nothing by the time
// the line was handed over is none.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/forwarding_device.h"
#include "support/null_modem.h"
#include "support/simulated_modem.h"
#include "support/virtual_scheduler.h"

namespace k45::test {

class FaultyLineDevice : public ForwardingDevice {
public:
    struct Fault {
        ModemFault::Kind kind = ModemFault::Silence;
        std::function<bool(const std::string& line)> matches;  // the line without its CR
        int occurrence = 1;
        int arg = 0;
    };

    FaultyLineDevice(SerialDevice& inner, VirtualScheduler& scheduler) : ForwardingDevice(inner), sched_(scheduler) {}
    ~FaultyLineDevice() override;

    // The cable the wrapped device is an end of, and its direction toward the host: OneRead holds
    // that direction. A rig that arms OneRead calls it once.
    void holdVia(NullModemPair& cable, Direction towardHost) {
        cable_ = &cable;
        towardHost_ = towardHost;
    }
    // Arms one fault (replacing the one armed before; the count of matching lines starts anew).
    void arm(Fault fault);
    void disarm() { armed_ = false; }
    // The fault has struck: the line was lost, or its answer held back, or a byte of that answer
    // changed, or bytes were added, or what was written in a OneRead window was held for one read.
    // A record fault whose answer has no such record has not struck; nor a repeat of a part the
    // answer lacks.
    bool struck() const { return struck_; }
    // The lines the far end received, in order (lost ones not among them).
    const std::vector<std::string>& lines() const { return lines_; }

    // ---- SerialDevice: what differs from the wrapped device's, input and output.
    std::string readInput() override;
    bool write(const std::string& bytes, std::string* error) override;
    int outputCount() const override;
    int inputCount() const override;

private:
    // The answer's records with the fault applied.
    std::string Spoil(const std::string& bytes);
    void Release();
    // LoneAckInside: the answer with the acknowledgement after its first record, once a second comes.
    std::string Inside(const std::string& bytes);
    void FlushInside();
    // When the bytes now waiting in the wrapped device's output reach the host.
    std::int64_t OffWireMs() const;
    // The repeated answer has left if nothing more was written since `generation`.
    void AnswerLeft(std::uint64_t generation);
    // Writes bytes at atMs (at once when that has come): what a repeating fault adds.
    void WriteAt(std::int64_t atMs, const std::string& bytes);
    // OneRead: lets the held bytes go when the window and its last write are over.
    void TryRelease();

    VirtualScheduler& sched_;
    Fault fault_;
    bool armed_ = false;
    bool matched_ = false;    // the fault's line has come
    bool struck_ = false;
    int seen_ = 0;
    bool answering_ = false;  // what is written now answers the fault's line
    RecordFaults records_;    // the fault on that answer's records
    std::string partial_;     // received bytes of a line not yet whole
    std::string spoilPartial_;
    std::vector<std::string> lines_;
    std::string held_;        // a late answer and what came after it
    bool holding_ = false;
    bool held_once_ = false;  // the late answer has been held (what it writes later goes at once)
    // The repeating faults: the answer as it went, and when its last byte reaches the host.
    std::string answer_;
    bool collecting_ = false;
    std::int64_t lineAtMs_ = 0;
    std::int64_t answerOffMs_ = 0;
    std::uint64_t generation_ = 0;
    // LoneAckInside: the first record, held until the second comes or the answer ends.
    std::string insidePartial_;
    std::string insideHeld_;
    int insideRecords_ = 0;
    bool insideDone_ = false;
    // OneRead
    NullModemPair* cable_ = nullptr;
    Direction towardHost_ = Direction::BtoA;
    bool stalled_ = false;
    std::int64_t windowEndMs_ = -1;
    std::int64_t releaseAtMs_ = -1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace k45::test
