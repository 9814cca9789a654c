#pragma once
// A key event of a window as the dialogues take it.
#include "radio/tune_math.h"

class QKeyEvent;

namespace k45 {

// The stroke of a Qt key event: Enter (either key), PgUp, PgDn or F2..F10 with the modifiers
// held; any other key is KeyCode::Other.
KeyStroke KeyStrokeOf(const QKeyEvent& e);

}  // namespace k45
