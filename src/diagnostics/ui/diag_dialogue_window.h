#pragma once
// A diagnostics window on a dialogue that starts with a read of the modem's current parameters
// (asked of the main window's services).
#include "diagnostics/ui/diag_window_support.h"
#include "ui/dialogue_window.h"

namespace k45 {

template <class Dialogue, class View>
class DiagDialogueWindow : public DialogueWindow<Dialogue, View> {
protected:
    using Base = DialogueWindow<Dialogue, View>;
    using Base::Base;
};

}  // namespace k45
