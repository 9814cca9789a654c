// A window's key events as the dialogues take them.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "ui/key_stroke.h"

namespace k45::test {
namespace {

// Builds a key-press event for each case and checks that KeyStrokeOf maps the Qt key to a KeyCode
// and reports Shift, Ctrl and Alt as separate flags.
TEST(KeyStroke, TheKeysTheDialoguesKnowWithTheirModifiers) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        KeyCode code;
        bool shift, ctrl, alt;
    };
    // Both Return and keypad Enter map to Enter, and the keypad modifier shows in no flag; F1 and
    // A fall to Other yet keep their modifiers.
    const Case cases[] = {
        {Qt::Key_PageUp, Qt::NoModifier, KeyCode::PageUp, false, false, false},
        {Qt::Key_PageDown, Qt::ControlModifier, KeyCode::PageDown, false, true, false},
        {Qt::Key_Return, Qt::NoModifier, KeyCode::Enter, false, false, false},
        {Qt::Key_Enter, Qt::KeypadModifier, KeyCode::Enter, false, false, false},
        {Qt::Key_F5, Qt::ShiftModifier | Qt::AltModifier, KeyCode::F5, true, false, true},
        {Qt::Key_F10, Qt::NoModifier, KeyCode::F10, false, false, false},
        {Qt::Key_F1, Qt::NoModifier, KeyCode::Other, false, false, false},
        {Qt::Key_A, Qt::ControlModifier, KeyCode::Other, false, true, false},
    };
    for (const Case& c : cases) {
        // Tags each failure with the key's number so the failing case can be found.
        SCOPED_TRACE(c.key);
        const QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        const KeyStroke k = KeyStrokeOf(e);
        EXPECT_EQ(k.code, c.code);
        EXPECT_EQ(k.shift, c.shift);
        EXPECT_EQ(k.ctrl, c.ctrl);
        EXPECT_EQ(k.alt, c.alt);
    }
}

}  // namespace
}  // namespace k45::test
