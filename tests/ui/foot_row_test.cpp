// The foot row of a window: its buttons, the default one, and the key that presses them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/window_utils.h"

namespace k45::test {
namespace {

// Checks that FootRow builds one button per {out-pointer, object name, text} entry and writes each
// new button through its pointer. With no options, the first button is made the default. Return
// clicks whichever button has focus, not the default. Once the returned layout is added to the
// window's layout, the buttons have the window as their parent.
TEST(FootRow, EnterPressesTheFocusedButtonOnly) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* text = new QLineEdit(&window);
    layout->addWidget(text);
    // FootRow fills these members through the addresses given in each entry, so they start null
    // and are read only after the call.
    struct {
        QPushButton *ok = nullptr, *close = nullptr;
    } row;
    layout->addLayout(FootRow({{&row.ok, "buttonOK", "&OK"}, {&row.close, "buttonCancel", "&Cancel"}}));
    EXPECT_EQ(row.ok->objectName(), "buttonOK");
    EXPECT_EQ(row.ok->text(), "&OK");
    EXPECT_EQ(row.close->objectName(), "buttonCancel");
    EXPECT_EQ(row.close->text(), "&Cancel");
    EXPECT_TRUE(row.ok->isDefault());
    EXPECT_FALSE(row.close->isDefault());
    EXPECT_EQ(row.ok->parentWidget(), &window);
    // Showing and activating the window lets setFocus in the helper below actually move keyboard
    // focus between the buttons.
    window.show();
    QApplication::setActiveWindow(&window);

    int oks = 0, closes = 0;
    QObject::connect(row.ok, &QPushButton::clicked, [&] { ++oks; });
    QObject::connect(row.close, &QPushButton::clicked, [&] { ++closes; });
    auto enter = [](QWidget* w) {
        w->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    };
    // Close is not the default, so one click on it and none on OK shows that Return goes to the
    // focused button.
    enter(row.close);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(oks, 0);
    enter(row.ok);
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(closes, 1);
}

// The default button is the one named, or none; a leading widget stands first and the buttons
// follow it at the right.
TEST(FootRow, TheNamedDefaultAndALeadingWidget) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QPushButton *skip = nullptr, *ok = nullptr;
    layout->addLayout(FootRow({{&ok, "buttonOK", "&OK"}, {&skip, "buttonSkip", "&Skip"}}, {.defaultName = "buttonSkip"}));
    EXPECT_TRUE(skip->isDefault());
    EXPECT_FALSE(ok->isDefault());
    QPushButton *a = nullptr, *b = nullptr;
    auto* leading = new QPushButton("lead");
    // A null defaultName leaves both buttons without the default mark, unlike the first-button
    // default of the plain call.
    QHBoxLayout* row = FootRow({{&a, "buttonA", "A"}, {&b, "buttonB", "B"}}, {.defaultName = nullptr, .leadingWidget = leading});
    layout->addLayout(row);
    EXPECT_FALSE(a->isDefault());
    EXPECT_FALSE(b->isDefault());
    EXPECT_EQ(row->itemAt(0)->widget(), leading);
    EXPECT_EQ(row->itemAt(row->count() - 1)->widget(), b);
}

}  // namespace
}  // namespace k45::test
