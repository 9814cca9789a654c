#include "programming/power_point.h"

#include "params/diag_parsers.h"
#include "programming/dialogue_support.h"
#include "programming/radio_exchange.h"
#include "serial/modem_commands.h"

namespace k45 {

PowerPointMeasure::PowerPointMeasure(RadioExchange& exchange, Hooks hooks)
    : exchange_(exchange), hooks_(std::move(hooks)) {}

bool PowerPointMeasure::Next(const std::string& line, RadioExchange::Keying keying) {
    // Each step cuts off what is open: the point is measured from "AR" on.
    bool sent = false;
    exchange_.Ask({.start = [&](RadioExchange::Line& l) { sent = l.Send(line, keying); }, .supersedes = true});
    return sent;
}

bool PowerPointMeasure::Start() {
    if (!Next(CommandLine("AR"))) return false;
    step_ = Step::Settling;
    return true;
}

void PowerPointMeasure::Stop() { step_ = Step::Idle; }

void PowerPointMeasure::OnReply(const RadioReply& reply) {
    const bool ack = reply.kind == RadioReply::Kind::Acknowledged;
    switch (step_) {
    case Step::Settling: break;  // "AR" answered: the settle delay runs on
    case Step::Unkeying:
        if (!ack) break;
        step_ = Step::Sampling;
        if (!Next(CommandLine("AT"))) GiveUp();
        break;
    case Step::Sampling:
        // A reply that ends before its block is whole gives no reading: the time-out asks again.
        if (reply.kind != RadioReply::Kind::Data || !reply.blockComplete) break;
        {
            DiagnosticsRecord d;
            ParseDiagnosticBlock(d, reply.block);
            reading_ = d.highest().forwardPower();
        }
        step_ = Step::Taken;
        exchange_.Await();
        break;
    case Step::Taken:
        // The block is whole: its acknowledgement ends the exchange.
        if (!ack) break;
        exchange_.Stop();
        step_ = Step::Idle;
        if (hooks_.taken) hooks_.taken(reading_);
        break;
    case Step::Idle: break;
    }
}

void PowerPointMeasure::TimedOut() {
    exchange_.Stop();
    switch (step_) {
    case Step::Settling:
        // The settle delay, not the answer to "AR", moves on; the unkey goes whether or not the
        // window is active.
        step_ = Step::Unkeying;
        if (!Next(hooks_.unkeyedRecord(), RadioExchange::Keying::Unkeys)) GiveUp();
        break;
    case Step::Unkeying:
    case Step::Sampling:
        if (!exchange_.Resend()) GiveUp();
        break;
    case Step::Taken:
        // The reading came whole from its own reply; only its close was lost.
        step_ = Step::Idle;
        if (hooks_.taken) hooks_.taken(reading_);
        break;
    case Step::Idle: break;
    }
}

void PowerPointMeasure::GiveUp() {
    Stop();
    if (hooks_.gaveUp) hooks_.gaveUp();
}

}  // namespace k45
