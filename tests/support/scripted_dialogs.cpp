/*
 * Implements the scripted Dialogs. Each call takes the front of its own queue of scripted answers
 * and records what was shown, and gtest fails the test when nothing was scripted. A message box
 * can advance the virtual scheduler for the time it stays up and schedule the operator's next
 * action. verify() reports and drops every answer left over.
 */
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include "support/virtual_scheduler.h"
#include "version_info.h"

namespace k45::test {

void ScriptedDialogs::expectBox(const std::string& textPart, MsgAnswer answer) {
    expected_.push_back(Expect{textPart, answer, std::nullopt, {}, 0});
}

void ScriptedDialogs::expectBox(const std::string& textPart, MsgAnswer answer, std::int64_t upMs,
                                std::function<void()> next, std::int64_t nextAfterMs) {
    // Without a scheduler the box is still answered, but messageBox neither runs time nor
    // schedules next.
    EXPECT_NE(sched_, nullptr) << "a box that stays up needs keepBoxesUp's scheduler";
    expected_.push_back(Expect{textPart, answer, upMs, std::move(next), nextAfterMs});
}

MsgAnswer ScriptedDialogs::messageBox(const std::string& text, const std::string& title, MsgButtons buttons,
                                      MsgIcon icon) {
    // An empty title shows as the program title, and the answer stays Cancel until the script
    // chooses one.
    ShownBox box{text, title.empty() ? std::string(version::programTitle) : title, buttons, icon, MsgAnswer::Cancel};
    std::int64_t upMs = upMs_;
    std::function<void()> next;
    std::int64_t nextAfterMs = 0;
    if (!expected_.empty()) {
        // Expectations are matched strictly in order: a box whose text does not match still uses
        // up the expectation and gets its answer.
        Expect e = expected_.front();
        expected_.pop_front();
        EXPECT_NE(text.find(e.textPart), std::string::npos)
            << "message box \"" << text << "\" shown where one containing \"" << e.textPart << "\" was expected";
        box.answer = e.answer;
        // An expectation from the short expectBox form carries no time of its own and uses
        // keepBoxesUp's time.
        upMs = e.upMs.value_or(upMs_);
        next = std::move(e.next);
        nextAfterMs = e.nextAfterMs;
    } else if (defaultAnswer_) {
        box.answer = *defaultAnswer_;
    } else {
        ADD_FAILURE() << "unexpected message box: \"" << text << "\" titled \"" << box.title << "\"";
        // An unscripted box gets OK when OK is its only button and Cancel otherwise, so the caller
        // can go on after the failure.
        box.answer = (buttons == MsgButtons::OK) ? MsgAnswer::OK : MsgAnswer::Cancel;
    }
    // The box is found again by index because timers run during advance may show further boxes and
    // grow the vector.
    const std::size_t at = boxes.size();
    const MsgAnswer answer = box.answer;
    boxes.push_back(std::move(box));
    // The box is up: its modal loop runs what falls due meanwhile.
    if (sched_ && upMs > 0) sched_->advance(upMs);
    if (sched_) boxes[at].answeredAtMs = sched_->nowMs();
    // next becomes an event of its own at answer time plus nextAfterMs, so it runs only when the
    // scheduler reaches it, after this box has returned.
    if (next && sched_) sched_->callAt(sched_->nowMs() + nextAfterMs, std::move(next));
    return answer;
}

std::optional<std::string> ScriptedDialogs::openFile(const FileDialogRequest& request) {
    fileRequests.push_back(request);
    if (openAnswers_.empty()) {
        ADD_FAILURE() << "unexpected open-file dialog: " << request.title;
        return std::nullopt;
    }
    auto a = openAnswers_.front();
    openAnswers_.pop_front();
    return a;
}

std::optional<std::string> ScriptedDialogs::saveFile(const FileDialogRequest& request) {
    fileRequests.push_back(request);
    if (saveAnswers_.empty()) {
        ADD_FAILURE() << "unexpected save-file dialog: " << request.title;
        return std::nullopt;
    }
    auto a = saveAnswers_.front();
    saveAnswers_.pop_front();
    return a;
}

// The registered handler stands in for the window, and its return value is the modal result.
// Handlers stay registered, so every showing of that name calls the same one again.
int ScriptedDialogs::runModal(const std::string& name, const std::function<int()>&) {
    modalsShown.push_back(name);
    auto it = modal_.find(name);
    if (it == modal_.end()) {
        ADD_FAILURE() << "unexpected modal window: " << name;
        return 0;
    }
    return it->second();
}

void ScriptedDialogs::verify() {
    // Each expected box that never appeared fails on its own; unused file answers fail once per
    // queue with their count.
    for (const auto& e : expected_) ADD_FAILURE() << "expected message box never shown: " << e.textPart;
    if (!openAnswers_.empty()) ADD_FAILURE() << openAnswers_.size() << " open-file answers unused";
    if (!saveAnswers_.empty()) ADD_FAILURE() << saveAnswers_.size() << " save-file answers unused";
    expected_.clear();
    openAnswers_.clear();
    saveAnswers_.clear();
}

}  // namespace k45::test
