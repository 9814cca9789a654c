#pragma once
// The power table calibration's dialogue: the radio transmits on the Mid test frequency while
// the operator trims the power adjust value to each of five target powers; then the point is
// measured (PowerPointMeasure: "AR", the settle delay, the transmitter off, "AT") and its
// forward-power A/D value stored. After the fifth point the power table is built and written
// with the modem's parameters; Clear writes them with the table erased.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "wiring/window_interfaces.h"
#include "model/records.h"
#include "params/diag_parsers.h"
#include "production/calibration_dialogue.h"
#include "production/panel_support.h"
#include "production/test_panel.h"
#include "programming/power_point.h"
#include "serial/comm_form.h"

namespace k45 {

class Timer;

class PowerCalView {
public:
    virtual ~PowerCalView() = default;
    // labelProg, labelFreq, labelLevel.
    virtual void SetProg(const std::string& text) = 0;
    virtual void SetFreq(const std::string& text) = 0;
    virtual void SetLevel(const std::string& text) = 0;
    virtual void SetPowerAdjust(const std::string& dec, const std::string& hex) = 0;
    virtual void SetPowerReading(const std::string& dec, const std::string& hex) = 0;
    virtual void SetOkEnabled(bool on) = 0;
    // OK and Clear can act: the modem's parameters are in hand.
    virtual void SetActionsEnabled(bool on) = 0;
    virtual void FocusOk() = 0;
};

class PowerCalDialogue : public CalibrationDialogue {
public:
    static constexpr int kResponseMs = 750;
    static constexpr int kPoints = 5;

    PowerCalDialogue(PanelLinks links, PowerCalView& view);

    void Load();
    // Leaving by any way: a radio that may transmit is sent the receive tune record first; with
    // the port closed the operator hears that it could not be.
    void Unload();
    // Swap Comm Ports, before the ports change hands: a radio that may transmit is sent the
    // receive record, then a radio in a test "T0", both on the old primary port.
    void PortsSwapping();
    void OK();
    void Cancel();
    void Clear();
    bool KeyDown(KeyStroke key);

    void RxSRecordData(std::int16_t rxSRecordIndex, const ReplyPart& part) override;
    void RxReplyJudged(std::int16_t rxSRecordIndex, const ReplyPart& part) override {
        RxSRecordData(rxSRecordIndex, part);
    }

    bool transmitSelected() const { return transmitSelected_; }
    int pointIndex() const { return pointIndex_; }
    const PowerCalPoints& powerPoints() const { return powerPoints_; }

protected:
    void SendPointTuneRecord() override;
    void ResponseTick() override;
    bool Measuring() const override { return point_.measuring(); }
    std::string UnkeyLine() override;
    void UnkeyAcknowledged() override;
    void PortMoved() override;
    void ShowParametersTaken() override;
    void ShowActionsEnabled(bool on) override { view_.SetActionsEnabled(on); }

private:
    // What the window asks of its exchange; waiting, they go in this order.
    enum Send : int {
        kRecord,       // the point's tune record (the operator's OK that keys it, too)
        kCapture,      // the point measured ("AR" first)
        kFinalRecord,  // the receive record after the last point: its acknowledgement asks to save
    };
    // The operator's step goes at once: the one under way is given up.
    void AskAtOnce(Send kind, std::function<void(RadioExchange::Line&)> start, bool keys);
    // The point's tune record's line, with the transmitter as selected.
    std::string PointRecordLine();
    // The point's record with the transmitter as selected.
    void SendRecord(RadioExchange::Line& line);
    // The point's record with the transmitter off, as the measurement unkeys the radio.
    std::string ReceiveRecordLine();
    void PointTaken(std::int16_t reading);
    void StorePoint(std::int16_t reading);
    void AskSave();
    // An exchange given up (or a point that could not be measured): OK is offered to key
    // again, and the radio is sent its unkey (owed while it may transmit).
    void GiveUpTransmitting(bool pointLost);
    // The radio is not keyed by this window any more: OK keys it again.
    void StopTransmitting();
    void ShowPowerValue();

    PowerCalView& view_;
    PowerPointMeasure point_;
    bool transmitSelected_ = false;
    PowerCalPoints powerPoints_{};
    int pointIndex_ = 0;
};

}  // namespace k45
