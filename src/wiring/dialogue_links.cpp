/*
 * Builds a dialogue's DialogueLinks from the context and answers its window requests. windows()
 * returns the main window when the slot holds one, else a shared NoWindows object whose requests
 * do nothing or report absence.
 */
#include "wiring/dialogue_links.h"

#include "wiring/app_context.h"
#include "wiring/main_frame.h"

namespace k45 {
namespace {

// The windows of a program without a main window (before it exists, once it has gone, or a
// test that has none).
class NoWindows final : public WindowServices {
public:
    // The client still gets an answer: UpdateParms(false) tells it nothing was found.
    void ReadCurrentParameters(ParmsClient& client) override { client.UpdateParms(false); }
    bool ReadWriteLoaded(std::string*) const override { return false; }
    void OpenParmsReadWrite(ParmsMode, bool) override {}
    void RestartParmsReadWrite(ParmsMode, ProgCompleteClient*) override {}
    EditorPage* RadioParmsEditor() override { return nullptr; }
    bool RadioParmsEditorLoaded() const override { return false; }
    void OpenRadioParmsEditor() override {}
    EditorPage* ModemTimingEditor() override { return nullptr; }
    void OpenDacValuesEditor() override {}
    bool OpenPacketTest() override { return false; }
    void SetFirmwareVersionLabel(const std::string&) override {}
    void SetUnitIdLabels(std::uint32_t) override {}
    void IncrementTestNumber(bool) override {}
    void DisplayFilenames() override {}
    void DacValuesChanged() override {}
    void MarkTerminals(const std::string&) override {}
    void OpenCalibration(Calibration, std::int32_t, std::int32_t) override {}
};

}  // namespace

WindowServices& DialogueLinks::windows() const {
    // A function-local static is built once, on first use, so the returned reference stays valid
    // for the whole process.
    static NoWindows none;
    if (mainFrameSlot) return *mainFrameSlot;
    return none;
}

DialogueLinks DialogueLinks::Of(AppContext& ctx) {
    // The state is handed to four links. mainFrame may be null here, and windows() checks the slot
    // at each call.
    return {ctx.state, ctx.state, ctx.state, ctx.state, ctx.ports, ctx.mainFrame};
}

}  // namespace k45
