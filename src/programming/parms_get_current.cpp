#include "programming/parms_get_current.h"

#include "wiring/main_frame.h"
#include "platform/scheduler.h"
#include "serial/class_comm.h"
#include "serial/messages.h"
#include "serial/modem_commands.h"

namespace k45 {

ParmsGetCurrentDialogue::ParmsGetCurrentDialogue(DialogueLinks links, ParmsGetCurrentView& view)
    : links_(links),
      view_(view),
      timerDelay_(MakeDialogueTimer(links_.scheduler(), kDelayMs, [this] { TimerDelayTick(); })),
      exchange_(
          links_.scheduler(), kResponseMs,
          PrimaryReplyHooks(
              links_, [this] { return load_.loaded() && view_.IsActiveChild(); }, [this] { TimerResponseTick(); })),
      read_({links_, *this, *timerDelay_, exchange_, dialogueState_, stepTotal_, stepCount_, parmsImage_,
             [this](int percent) { view_.SetPercent(percent); }, [this] { return AskDumpAgain(); },
             [this](const char* text, const char* title, MsgIcon icon) { Fail(text, title, icon); }}) {}

ParmsGetCurrentDialogue::~ParmsGetCurrentDialogue() {
    exchange_.Stop();
    DetachDialogue(links_, *this, {timerDelay_.get()});
}

void ParmsGetCurrentDialogue::Fail(const char* text, const char* title, MsgIcon icon) {
    const LoadToken::Value token = load_.Take();
    // Given up before the box shows: a late image while it is open is not taken.
    timerDelay_->setEnabled(false);
    exchange_.Stop();
    exchange_.GiveUp();
    dialogueState_ = ReadWriteState::Idle;
    if (links_.dialogs()) links_.dialogs()->messageBox(text, title, MsgButtons::OK, icon);
    if (load_.Still(token)) view_.CloseWindow();
}

void ParmsGetCurrentDialogue::Load() {
    if (load_.loaded()) return;
    load_.Begin();
    (void)RegisterWithPrimary(links_, *this, true, true);
    dialogueState_ = ReadWriteState::Idle;
    parmsFound_ = false;
    exchange_.ClearResends();
    parmsImage_.fill(0);
    view_.SetPercent(0);
    timerDelay_->setEnabled(true);
}

void ParmsGetCurrentDialogue::Activate() {
    if (classComm* port = links_.port()) ApplyProgrammingSettings(*port);
}

void ParmsGetCurrentDialogue::Cancel() { view_.CloseWindow(); }

void ParmsGetCurrentDialogue::Unload() {
    if (!load_.loaded()) return;
    load_.End();
    // A reply still to come answers nothing of the next read.
    exchange_.GiveUp();
    exchange_.Stop();
    DetachDialogue(links_, *this, {timerDelay_.get()});
    // Only the clients still open hear the result; one that registers again meanwhile keeps
    // its registration for the next read.
    for (ParmsClient* c : parmsClients_.Take())
        if (ClientIsOpen(c)) c->UpdateParms(parmsFound_);
    dialogueState_ = ReadWriteState::Idle;
}

void ParmsGetCurrentDialogue::TimerDelayTick() {
    if (!load_.loaded() || !view_.IsActiveChild()) return;
    timerDelay_->setEnabled(false);
    // The port's open failure at load named the device: end without blaming the modem.
    if (dialogueState_ == ReadWriteState::Idle && PrimaryPortClosed(links_)) {
        view_.CloseWindow();
        return;
    }
    if (dialogueState_ == ReadWriteState::Idle) {
        read_.StartData();
        links_.windows().IncrementTestNumber(false);
        read_.RequestVersion();
    } else if (dialogueState_ == ReadWriteState::AwaitReadDelay) {
        read_.StartData();
        read_.RequestDump();
    }
}

void ParmsGetCurrentDialogue::TimerResponseTick() {
    if (!load_.loaded() || !view_.IsActiveChild()) return;
    TimedOut();
}

void ParmsGetCurrentDialogue::PortLost() {
    if (load_.loaded() && dialogueState_ != ReadWriteState::Idle) TimedOut();
}

void ParmsGetCurrentDialogue::TimedOut() {
    exchange_.Stop();
    (void)read_.TimedOut();
}

bool ParmsGetCurrentDialogue::AskDumpAgain() {
    // Unlike the read/write window, the version step stays done: only "DE" goes again, and the
    // image is taken afresh from the reply to it.
    if (!exchange_.CanResend()) return false;
    read_.StartData();
    (void)exchange_.Resend();
    dialogueState_ = ReadWriteState::AwaitData;
    return true;
}

void ParmsGetCurrentDialogue::RxCrLfData(const std::string& rxStr) {
    if (load_.loaded()) read_.TakeLine(rxStr);
}

void ParmsGetCurrentDialogue::RxSRecordData(std::int16_t rxSRecordIndex, const ReplyPart& part) {
    if (!load_.loaded() || !read_.TakeRecord(rxSRecordIndex, part)) return;
    const LoadToken::Value token = load_.Take();
    // An image of no known layout was not read: "Modem Type is not correct!" is shown, the
    // clients are told so and currentParameters stays as it was.
    const Outcome decoded =
        DecodeParameterImage(links_.modes, links_.records, links_.records.currentParameters, parmsImage_);
    if (!decoded.ok()) ShowMessage(links_.dialogs(), decoded.problem());
    parmsFound_ = decoded.ok();
    if (load_.Still(token)) view_.CloseWindow();
}

}  // namespace k45
