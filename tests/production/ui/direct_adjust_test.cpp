// The direct value of the production and engineer panels as the operator types it: a value
// beyond the selected adjust's range reaches the panel, which stores and shows it limited.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

#include "production/panel_rig.h"
#include "production/ui/eng_test_window.h"
#include "production/ui/panel_main_frame.h"
#include "production/ui/prod_test_window.h"
#include "programming/ui/parms_get_current_window.h"

namespace k45::test {
namespace {

// Both events go straight to the widget through sendEvent, so keys reach the box whether or not it
// has focus, and each is handled before the call returns.
void Key(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Selects the box's text and types over it, key by key.
void TypeOver(NumBox* box, const QString& text) {
    // Focusing and selecting all makes the first typed key replace the box's current text instead
    // of adding to it.
    box->setFocus(Qt::TabFocusReason);
    box->selectAll();
    // Digits are sent with their character code as the key code, because Qt's digit keys share
    // those values; the minus sign needs Qt::Key_Minus. Each key also carries its character as the
    // event text.
    for (QChar c : text) Key(box, c == u'-' ? static_cast<int>(Qt::Key_Minus) : static_cast<int>(c.unicode()), QString(c));
}

class DirectAdjust : public PanelRig {
protected:
    // While the reader is loaded, the frame reports it as the active child; otherwise it reports
    // the panel that Open sets.
    DirectAdjust() {
        ctx.mainFrame = &frame;
        ctx.formParmsGetCurrent = &readerWindow;
        frame.readerForm = &readerWindow;
    }
    // After the windows close, 100 ms of virtual time runs so their pending timed steps finish
    // before the members are destroyed.
    ~DirectAdjust() override {
        prod.close();
        eng.close();
        readerWindow.close();
        sched.advance(100);
    }
    template <class W>
    void Open(W& w) {
        frame.panel = &w;
        w.show();
        QApplication::setActiveWindow(&w);
        w.Form_Activate();
        // The first activation starts the parameter read. The wait ends once a window was shown
        // and the reader has unloaded; the panel is then the active child again, so it is
        // activated a second time.
        ASSERT_TRUE(sched.advanceUntil([&] { return !frame.shown.empty() && !readerWindow.loaded(); }, 20000));
        w.Form_Activate();
        ASSERT_TRUE(sched.advanceUntil(
            [&] { return w.dialogue().parametersTaken() && w.dialogue().dialogState() == TestPanelState::Idle; },
            20000));
    }
    PanelMainFrame frame;
    formParmsGetCurrent readerWindow{ctx};
    formProdTest prod{ctx};
    formEngTest eng{ctx};
};

TEST_F(DirectAdjust, ProductionPanelLimitsATypedValueToTheSelectedAdjust) {
    Open(prod);
    // The chosen frequency pair's data indexes powerAdj, so it must be below 3.
    const auto point = static_cast<std::size_t>(prod.comboFreqPair->currentData().toInt());
    ASSERT_LT(point, 3U);
    struct Case {
        int adjust;  // index of optionAdjSelect
        const char* typed;
        bool bySend;  // the Send button, else Enter in the box
        const char* shown;
        std::function<int(const TuneRecord&)> stored;
    };
    // Adjust 4 stores into the selected point's power entry and is limited to 0..255. Adjust 5
    // stores rssiCalAdj and is limited to -128..127, so typing "-300" shows "-128".
    const auto power = [point](const TuneRecord& t) { return static_cast<int>(t.powerAdj[point]); };
    const auto rssiCal = [](const TuneRecord& t) { return static_cast<int>(t.rssiCalAdj); };
    const Case cases[] = {
        {4, "300", false, "255", power},
        {4, "300", true, "255", power},
        {4, "-5", false, "0", power},
        {4, "-5", true, "0", power},
        {4, "1000", false, "255", power},
        {5, "200", false, "127", rssiCal},
        {5, "-300", false, "-128", rssiCal},
        {5, "-300", true, "-128", rssiCal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.bySend ? " and Send" : " and Enter") + ", adjust " + std::to_string(c.adjust));
        prod.optionAdjSelect[static_cast<std::size_t>(c.adjust)]->click();
        // The count of T1 lines is taken before typing, so the later wait sees the new tune record
        // this case sends.
        const std::size_t sent = Sent("T1").size();
        TypeOver(prod.textDirectDac, c.typed);
        // The box keeps the out-of-range text as typed; the limit is applied only when the value
        // is sent.
        EXPECT_EQ(prod.textDirectDac->text().toStdString(), c.typed) << "the box did not take every key";
        if (c.bySend) {
            prod.buttonDirectDac->setFocus(Qt::TabFocusReason);
            prod.buttonDirectDac->click();
        } else {
            Key(prod.textDirectDac, Qt::Key_Return);
        }
        EXPECT_EQ(prod.textDirectDac->text().toStdString(), c.shown);
        // The stored value equals the shown text read as a number: for example, "255" gives 255.
        EXPECT_EQ(c.stored(prod.dialogue().tuneRecord()), QString(c.shown).toInt());
        EXPECT_TRUE(sched.advanceUntil([&] { return Sent("T1").size() > sent; }, 3000));
        // Each case waits for Idle so the next adjust click starts from a finished exchange.
        EXPECT_TRUE(sched.advanceUntil([&] { return prod.dialogue().dialogState() == TestPanelState::Idle; }, 3000));
    }
}

TEST_F(DirectAdjust, EngineerPanelLimitsATypedValueToTheSelectedAdjust) {
    Open(eng);
    eng.optionAdjSelect[2]->click();  // front-end
    TypeOver(eng.textDirectDac, "300");
    EXPECT_EQ(eng.textDirectDac->text().toStdString(), "300");
    Key(eng.textDirectDac, Qt::Key_Return);
    // The front-end adjust is limited to 255 as well, both in the box and in the record.
    EXPECT_EQ(eng.textDirectDac->text().toStdString(), "255");
    EXPECT_EQ(eng.dialogue().tuneRecord().frontEndValue, 255);
}

}  // namespace
}  // namespace k45::test
