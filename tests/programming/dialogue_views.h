#pragma once
// The programming dialogues' windows as the dialogues see them, recording what they are told.
// CloseWindow runs onClose, where a rig unloads the dialogue as the real window does.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "programming/mem_read.h"
#include "programming/parms_get_current.h"
#include "programming/parms_rd_wr.h"
#include "programming/ver_reqst.h"

namespace k45::test {

struct RecordingRdWrView : ParmsRdWrView {
    bool active = true;
    std::function<void()> onClose;
    int closes = 0;
    std::string caption;
    std::vector<std::pair<std::string, std::string>> labels;
    std::vector<int> percents;
    bool okEnabled = false;
    bool IsActiveChild() const override { return active; }
    void CloseWindow() override {
        ++closes;
        if (onClose) onClose();
    }
    void SetCaption(const std::string& text) override { caption = text; }
    void SetLabels(const std::string& upper, const std::string& lower) override { labels.emplace_back(upper, lower); }
    void SetPercent(int percent) override { percents.push_back(percent); }
    void SetOkEnabled(bool on) override { okEnabled = on; }
};

struct RecordingGetView : ParmsGetCurrentView {
    bool active = true;
    std::function<void()> onClose;
    std::vector<int> percents;
    bool IsActiveChild() const override { return active; }
    void CloseWindow() override {
        if (onClose) onClose();
    }
    void SetPercent(int p) override { percents.push_back(p); }
};

// Starts with the labels the window is drawn with.
struct RecordingVerView : VerReqstView {
    bool active = true;
    std::function<void()> onClose;
    std::string upper = "Put modem in setup mode.";
    std::string lower = "Connect cable and supply power.";
    std::vector<std::string> shown;  // every upper label set, in turn
    bool IsActiveChild() const override { return active; }
    void CloseWindow() override {
        if (onClose) onClose();
    }
    void SetLabels(const std::string& u, const std::string& l) override {
        upper = u;
        lower = l;
        shown.push_back(u);
    }
};

// The memory read window: the address box, the value shown, the memory choice and the Update
// button.
struct RecordingMemView : MemReadView {
    std::string address = "0000";
    std::string value;
    bool eeprom = true;
    bool updateEnabled = false;
    std::string AddressText() const override { return address; }
    void SetAddressText(const std::string& t) override { address = t; }
    void SetValueText(const std::string& t) override { value = t; }
    bool EepromSelected() const override { return eeprom; }
    void SetUpdateEnabled(bool on) override { updateEnabled = on; }
};

// A window's request for the current parameters, as the main window runs it: a busy reader is
// unloaded, the window registered, and the reader loaded and shown.
inline void RequestCurrentParameters(ParmsGetCurrentDialogue& reader, ParmsClient& client) {
    if (reader.loaded()) reader.Unload();
    reader.RegisterForParms(&client);
    reader.Load();
    reader.Activate();
}

}  // namespace k45::test
