#pragma once
// Dialogs for tests: every box is recorded; answers come from a script. A box, file dialog
// or modal window that nobody scripted fails the test, and so does a scripted answer that was
// never used by the time the object goes (at the latest, at the end of the test).
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace k45::test {

class VirtualScheduler;

struct ShownBox {
    std::string text;
    std::string title;
    MsgButtons buttons;
    MsgIcon icon;
    MsgAnswer answer;
    std::int64_t answeredAtMs = 0;  // virtual time, with keepBoxesUp's scheduler
};

class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs() = default;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;
    ~ScriptedDialogs() override { verify(); }

    // The next box must contain `textPart` in its text; it is answered with `answer`.
    void expectBox(const std::string& textPart, MsgAnswer answer = MsgAnswer::OK);
    // The same, and the box stays up upMs with time running before it is answered; then the
    // operator's next action (`next`) comes nextAfterMs after the answer, as an event of its own.
    void expectBox(const std::string& textPart, MsgAnswer answer, std::int64_t upMs, std::function<void()> next,
                   std::int64_t nextAfterMs = 0);
    // Every box stays up ms with time running before it is answered, as a real modal box does:
    // its loop lets timers fire and replies arrive meanwhile (0: answered at once).
    void keepBoxesUp(VirtualScheduler& sched, std::int64_t ms) {
        sched_ = &sched;
        upMs_ = ms;
    }
    // Answers every box not otherwise scripted (use sparingly).
    void answerAllBoxes(MsgAnswer answer) { defaultAnswer_ = answer; }
    // Ends answerAllBoxes: unscripted boxes fail the test again.
    void stopAnsweringAllBoxes() { defaultAnswer_.reset(); }
    void expectOpenFile(std::optional<std::string> path) { openAnswers_.push_back(std::move(path)); }
    void expectSaveFile(std::optional<std::string> path) { saveAnswers_.push_back(std::move(path)); }
    // Handles the modal window `name` each time it is shown.
    void onModal(const std::string& name, std::function<int()> handler) { modal_[name] = std::move(handler); }

    MsgAnswer messageBox(const std::string& text, const std::string& title, MsgButtons buttons,
                         MsgIcon icon) override;
    std::optional<std::string> openFile(const FileDialogRequest& request) override;
    std::optional<std::string> saveFile(const FileDialogRequest& request) override;
    int runModal(const std::string& name, const std::function<int()>& exec) override;

    std::vector<ShownBox> boxes;
    std::vector<FileDialogRequest> fileRequests;
    std::vector<std::string> modalsShown;
    // Fails the test for each scripted answer not used so far, and drops them. Runs by itself
    // when the object goes; a test calls it to check at an earlier point.
    void verify();
    size_t pendingExpectations() const { return expected_.size() + openAnswers_.size() + saveAnswers_.size(); }

private:
    struct Expect {
        std::string textPart;
        MsgAnswer answer;
        std::optional<std::int64_t> upMs;  // else the boxes' own time
        std::function<void()> next;
        std::int64_t nextAfterMs = 0;
    };
    std::deque<Expect> expected_;
    std::deque<std::optional<std::string>> openAnswers_, saveAnswers_;
    std::optional<MsgAnswer> defaultAnswer_;
    std::map<std::string, std::function<int()>> modal_;
    VirtualScheduler* sched_ = nullptr;
    std::int64_t upMs_ = 0;
};

}  // namespace k45::test
