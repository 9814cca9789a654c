/*
 * Turns a Qt key event into the program's KeyStroke: CodeOf folds the Qt key into the few codes
 * the dialogues react to, and KeyStrokeOf adds whether Shift, Ctrl and Alt are held, read from the
 * event's modifier flags.
 */
#include "ui/key_stroke.h"

#include <QKeyEvent>

namespace k45 {
namespace {

KeyCode CodeOf(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Return:
    // Return on the main keyboard and Enter on the keypad both give KeyCode::Enter.
    case Qt::Key_Enter: return KeyCode::Enter;
    case Qt::Key_PageUp: return KeyCode::PageUp;
    case Qt::Key_PageDown: return KeyCode::PageDown;
    case Qt::Key_F2: return KeyCode::F2;
    case Qt::Key_F3: return KeyCode::F3;
    case Qt::Key_F4: return KeyCode::F4;
    case Qt::Key_F5: return KeyCode::F5;
    case Qt::Key_F6: return KeyCode::F6;
    case Qt::Key_F7: return KeyCode::F7;
    case Qt::Key_F8: return KeyCode::F8;
    case Qt::Key_F9: return KeyCode::F9;
    case Qt::Key_F10: return KeyCode::F10;
    default: return KeyCode::Other;
    }
}

}  // namespace

KeyStroke KeyStrokeOf(const QKeyEvent& e) {
    const Qt::KeyboardModifiers m = e.modifiers();
    return {.code = CodeOf(e.key()),
            .shift = m.testFlag(Qt::ShiftModifier),
            .ctrl = m.testFlag(Qt::ControlModifier),
            .alt = m.testFlag(Qt::AltModifier)};
}

}  // namespace k45
