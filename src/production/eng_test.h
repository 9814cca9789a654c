#pragma once
// The engineer test panel's dialogue: the shared panel dialogue on free Rx and Tx frequencies
// typed in MHz, with direct sends of the adjust values ("POTGAIN", "POTDEV", "T1"), the DTR
// line test and the key that keys an 8-second modulation balance. The remote control drives
// it through RemoteAdjust, SetBothFrequencies, RequestStatus and the keys.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "production/test_panel.h"

namespace k45 {

class EngTestDialogue : public TestPanelDialogue {
public:
    EngTestDialogue(PanelLinks links, TestPanelView& view);

    void Load() override;
    void Unload() override;
    bool KeyDown(KeyStroke key) override;

    // The frequency boxes as typed.
    void FrequencyTextsEdited(const std::string& tx, const std::string& rx) { txText_ = tx, rxText_ = rx; }
    // The lists have no handlers: the choice is used at the next send.
    void RadioTypeChosen(std::optional<std::int32_t> type) { selectedType_ = type; }
    void RadioRangeChosen(std::optional<std::int32_t> range) { selectedRange_ = range; }
    void DirectAdjust(std::int32_t value);
    // checkTest: the DTR line of the primary port.
    void TestChecked(bool on);

    // ---- remote control
    // Both frequency boxes show hz.
    void SetBothFrequencies(std::int32_t hz);
    // The partner's adjust value := v (CN/FC is not set this way); false when it was not carried
    // out (no parameters read yet, or an RSSI cal value that one wrap does not bring into a byte).
    bool RemoteAdjust(AdjustValue which, std::int32_t v);
    // "RSSI" or "AS" at once, in any state and whether or not the window is active (an exchange
    // that was open is given up); behind the owed unkey it waits and is answered after it. The
    // reply runs through the diagnostics handling.
    void RequestStatus(const std::string& command);
    void SetPollInterval(int ms);
    // F8 in the controller role: true when the remote control took it.
    std::function<bool()> controllerF8;

    const std::string& rxText() const { return rxText_; }

protected:
    void SendTuneSetup() override { SendFrequencyTuneRecord(); }
    void TakeParameters() override;

private:
    void SendFrequencyTuneRecord();
    void SendFrequencyTuneRecordNow(RadioExchange::Line& line);
    void SendStatusNow(RadioExchange::Line& line, const std::string& command);
    void ReadFrequencyTexts();
    void Adjust(int step);
    // The adjust sends: at once in any state, but behind an owed unkey (they then go after it).
    void SendAdjustedRecord();
    void SendPot(bool gain);

    std::string txText_, rxText_;
};

}  // namespace k45
