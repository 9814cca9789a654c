// The main window's window services: the requests the dialogues make of other windows, each
// answered here once by the window that does the work.
#include "frame/ui/mdi_main.h"
#include "platform/dialogs.h"
#include "programming/parms_rd_wr.h"
#include "production/ui/panel_window_support.h"
#include "programming/ui/parms_rd_wr_window.h"
#include "tools/ui/terminal_window.h"
#include "ui/window_utils.h"
#include "wiring/app_context.h"
#include "wiring/tool_window_ids.h"
#include "wiring/window_interfaces.h"

namespace k45 {

// A missing form, or one that is not a ParmsReader, answers the client with false at once. A
// loaded reader is unloaded first, then the client is registered, then the form is shown, so the
// client is in place when the form loads again.
void MDIMain::ReadCurrentParameters(ParmsClient& client) {
    ToolForm* form = ctx_.formParmsGetCurrent.get();
    auto* reader = dynamic_cast<ParmsReader*>(form);
    if (!reader) {
        client.UpdateParms(false);
        return;
    }
    if (form->loaded()) reader->Unload();
    reader->RegisterForParms(&client);
    ShowForm(*form);
}

// caption is written only when a pointer is given. It is left empty when the form is not a
// ParmsRdWrForm.
bool MDIMain::ReadWriteLoaded(std::string* caption) const {
    const ToolForm* form = ctx_.form(ToolWindow::formParmsRdWr);
    if (!form || !form->loaded()) return false;
    if (caption) {
        const auto* rw = dynamic_cast<const ParmsRdWrForm*>(form);
        *caption = rw ? rw->Caption() : std::string();
    }
    return true;
}

// A loaded window is only focused, never reconfigured. A request for a different mode also shows a
// refusal, if a dialogs object exists. Mode and auto start are set only on a window that is not
// loaded, before it is shown.
void MDIMain::OpenParmsReadWrite(ParmsMode tmpParmsMode, bool tmpAutoStart) {
    ToolForm* form = ctx_.form(ToolWindow::formParmsRdWr);
    if (!form) return;
    auto* rw = dynamic_cast<ParmsRdWrForm*>(form);
    if (form->loaded()) {
        if (rw && rw->parmsMode() != tmpParmsMode && ctx_.dialogs()) {
            ctx_.dialogs()->messageBox("Must close " + rw->Caption() + " before performing this operation.", {},
                                       MsgButtons::OK, MsgIcon::Critical);
        }
        FocusForm(*form);
        return;
    }
    if (rw) {
        rw->setAutoStart(tmpAutoStart);
        rw->setParmsMode(tmpParmsMode);
    }
    ShowForm(*form);
}

// Unlike OpenParmsReadWrite, a loaded window is closed and then reopened with auto start always
// on. The client is registered before the show.
void MDIMain::RestartParmsReadWrite(ParmsMode tmpParmsMode, ProgCompleteClient* client) {
    auto* rw = ctx_.formAs<formParmsRdWr>(ToolWindow::formParmsRdWr);
    if (!rw) return;
    if (rw->loaded()) child_window::Close(rw);
    rw->setAutoStart(true);
    rw->setParmsMode(tmpParmsMode);
    if (client) rw->RegisterForProgComplete(client);
    ShowForm(*rw);
}

EditorPage* MDIMain::RadioParmsEditor() { return ctx_.formAs<EditorPage>(ToolWindow::formRadioParms); }

bool MDIMain::RadioParmsEditorLoaded() const {
    const ToolForm* form = ctx_.form(ToolWindow::formRadioParms);
    return form && form->loaded();
}

// A tool window focused when loaded, else shown; false when the program has no such window.
static bool OpenWindowById(AppContext& ctx, MainFrame& frame, ToolWindow w) {
    ToolForm* form = ctx.form(w);
    if (!form) return false;
    frame.OpenForm(*form);
    return true;
}

EditorPage* MDIMain::ModemTimingEditor() { return ctx_.formAs<EditorPage>(ToolWindow::formMdmTimes); }

void MDIMain::OpenRadioParmsEditor() { (void)OpenWindowById(ctx_, *this, ToolWindow::formRadioParms); }
void MDIMain::OpenDacValuesEditor() { (void)OpenWindowById(ctx_, *this, ToolWindow::formDacVals); }
// The communication tools' packet test window.
bool MDIMain::OpenPacketTest() { return OpenWindowById(ctx_, *this, ToolWindow::formPacketTst); }

// Only the production test and tune windows that are loaded and implement DacValuesClient are
// told. The rest are skipped.
void MDIMain::DacValuesChanged() {
    for (ToolWindow w : {ToolWindow::formProdTest, ToolWindow::formTune}) {
        ToolForm* form = ctx_.form(w);
        if (!form || !form->loaded()) continue;
        if (auto* client = dynamic_cast<DacValuesClient*>(form)) client->UpdateDacValues();
    }
}

// Loaded state is not checked: every registered terminal of the four gets the text.
void MDIMain::MarkTerminals(const std::string& text) {
    for (ToolWindow w : {ToolWindow::formHexPrimary, ToolWindow::formTextPrimary, ToolWindow::formHexSecondary,
                         ToolWindow::formTextSecondary})
        if (auto* terminal = ctx_.formAs<formHexText>(w)) terminal->RxSpecial(text);
}

// Power selects the power window, and any other value selects the RSSI one. A loaded window is
// closed first, so the new offsets are set before it is shown again.
void MDIMain::OpenCalibration(Calibration which, std::int32_t rxFreqOffset, std::int32_t txFreqOffset) {
    ToolForm* f = ctx_.form(which == Calibration::Power ? ToolWindow::formProgPwr : ToolWindow::formProgRssi);
    if (!f) return;
    if (f->loaded())
        if (auto* w = dynamic_cast<QWidget*>(f)) child_window::Close(w);
    if (auto* o = dynamic_cast<FreqOffsetForm*>(f)) o->SetFreqOffsets(rxFreqOffset, txFreqOffset);
    ShowForm(*f);
}

}  // namespace k45
