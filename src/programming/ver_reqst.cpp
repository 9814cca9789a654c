#include "programming/ver_reqst.h"

#include "wiring/main_frame.h"
#include "platform/dialogs.h"
#include "platform/scheduler.h"
#include "programming/dialogue_support.h"
#include "serial/class_comm.h"
#include "serial/modem_commands.h"

namespace k45 {

VerReqstDialogue::VerReqstDialogue(DialogueLinks links, VerReqstView& view)
    : links_(links),
      view_(view),
      exchange_(
          links_.scheduler(), kResponseMs,
          PrimaryReplyHooks(
              links_, [this] { return load_.loaded() && view_.IsActiveChild(); }, [this] { TimerResponseTick(); })) {
    timerDelay_ = MakeDialogueTimer(links_.scheduler(), kDelayMs, [this] { TimerDelayTick(); });
}

VerReqstDialogue::~VerReqstDialogue() {
    exchange_.Stop();
    DetachDialogue(links_, *this, {timerDelay_.get()});
}

void VerReqstDialogue::Load() {
    if (load_.loaded()) return;
    load_.Begin();
    requestState_ = VerRequestState::Idle;
    exchange_.ClearResends();
    (void)RegisterWithPrimary(links_, *this, true, false);
    if (settings_.autoStart) timerDelay_->setEnabled(true);
}

void VerReqstDialogue::Activate() {
    if (classComm* port = links_.port()) ApplyProgrammingSettings(*port);
}

void VerReqstDialogue::OK() {
    if (!load_.loaded()) return;
    // The port's own message named the device: no request goes out, no modem is blamed.
    if (!RegisterWithPrimary(links_, *this, true, false)) {
        view_.CloseWindow();
        return;
    }
    view_.SetLabels("Reading Modem's Version", "");
    exchange_.Ask({.start = [](ExchangeLine& line) { line.Send(CommandLine("?")); }, .supersedes = true});
    requestState_ = VerRequestState::AwaitingVersion;
}

void VerReqstDialogue::Unload() {
    if (!load_.loaded()) return;
    load_.End();
    settings_ = {};
    // A reply still to come is not shown by the next load.
    exchange_.GiveUp();
    requestState_ = VerRequestState::Idle;
    exchange_.Stop();
    DetachDialogue(links_, *this, {timerDelay_.get()});
}

void VerReqstDialogue::RxCrLfData(const std::string& rxStr) {
    if (!load_.loaded() || requestState_ != VerRequestState::AwaitingVersion) return;
    // Only the line that answers this request's "?" is its answer (the port read it for the
    // modem's replies just before it handed it over).
    if (!exchange_.OwnLine()) return;
    const std::optional<std::string> version = VersionOfLine(rxStr);
    if (!version) return;
    exchange_.Stop();
    view_.SetLabels(*version, NoticeOfLine(rxStr));
    links_.windows().SetFirmwareVersionLabel(*version);
    requestState_ = VerRequestState::Idle;
}

void VerReqstDialogue::TimerDelayTick() {
    if (!load_.loaded() || !view_.IsActiveChild()) return;
    timerDelay_->setEnabled(false);
    // The open just failed at load and said why; trying again would only repeat it.
    if (requestState_ == VerRequestState::Idle && PrimaryPortClosed(links_)) {
        view_.CloseWindow();
        return;
    }
    if (requestState_ == VerRequestState::Idle) OK();
}

void VerReqstDialogue::TimerResponseTick() {
    if (!load_.loaded() || !view_.IsActiveChild()) return;
    TimedOut();
}

void VerReqstDialogue::PortLost() {
    if (load_.loaded() && requestState_ == VerRequestState::AwaitingVersion) TimedOut();
}

void VerReqstDialogue::TimedOut() {
    exchange_.Stop();
    if (requestState_ != VerRequestState::AwaitingVersion || exchange_.Resend()) return;
    const LoadToken::Value token = load_.Take();
    if (links_.dialogs()) links_.dialogs()->messageBox(kNoVersionText, {}, MsgButtons::OK, MsgIcon::None);
    if (load_.Still(token)) view_.CloseWindow();
}

}  // namespace k45
