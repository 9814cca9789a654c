/*
 * Builds recurring widget pieces (buddy captions, the percent panel, button rows) and places
 * windows whether they stand alone or inside an MDI sub-window. CenterForm and the child_window
 * helpers first find the widget that actually moves, the QMdiSubWindow around a child. They
 * convert between pixels and twips so that positions are computed and stored in twips. Placements
 * are read and written through the ini routines as "Left" and "Top" of a window's section.
 */
#include "ui/window_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <string_view>

#include "base/ini_routines.h"
#include "base/utilities.h"
#include "ui/control_kit.h"

namespace k45 {
namespace {

// Walks up from child itself through all its parents, so a widget nested anywhere inside a
// sub-window finds it; a top-level window gets null.
QMdiSubWindow* SubWindowOf(QWidget& child) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(&child)) return sub;
    for (QWidget* w = child.parentWidget(); w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) return sub;
    return nullptr;
}

}  // namespace

QLabel* BuddyCaption(const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
}

void FocusedButtonsAnswerEnter(QWidget& window) {
    for (QPushButton* b : window.findChildren<QPushButton*>()) b->setAutoDefault(true);
}

void CenterForm(const QWidget& parent, QWidget& child) {
    if (QMdiSubWindow* sub = SubWindowOf(child)) {
        // The area the child lives in is the MDI client area when there is one.
        const QWidget* area = sub->mdiArea() ? static_cast<const QWidget*>(sub->mdiArea()) : &parent;
        // Sub-window positions are relative to the MDI area, so the area's origin is given as 0,0.
        // The other branch uses the parent's frame position instead.
        const FormPosition p = CenterFormPosition(true, 0, 0, PixelsToTwips(area->width()),
                                                  PixelsToTwips(area->height()), PixelsToTwips(sub->width()),
                                                  PixelsToTwips(sub->height()));
        sub->move(TwipsToPixels(p.left), TwipsToPixels(p.top));
        return;
    }
    // Frame geometry includes the title bar and borders, so the whole window is centred, not just
    // its contents.
    const QRect outer = parent.frameGeometry();
    const QRect own = child.frameGeometry();
    const FormPosition p = CenterFormPosition(false, PixelsToTwips(outer.x()), PixelsToTwips(outer.y()),
                                              PixelsToTwips(outer.width()), PixelsToTwips(outer.height()),
                                              PixelsToTwips(own.width()), PixelsToTwips(own.height()));
    child.move(TwipsToPixels(p.left), TwipsToPixels(p.top));
}

QProgressBar* PercentPanel(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName("panelPercent");
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setAlignment(Qt::AlignCenter);
    bar->setFormat("%p%");
    return bar;
}

QHBoxLayout* CentredButtons(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons) row->addWidget(b);
    row->addStretch(1);
    return row;
}

QHBoxLayout* FootRow(std::initializer_list<FootButton> buttons, const FootOptions& o) {
    using Align = FootOptions::Align;
    // With a leading widget or layout, a stretch follows it and the buttons stand right. Without
    // one, Right and Centre get a stretch before the buttons, and only Centre gets one after them.
    const bool leading = o.leadingWidget || o.leadingLayout;
    auto* row = new QHBoxLayout;
    if (o.leadingWidget) row->addWidget(o.leadingWidget);
    if (o.leadingLayout) row->addLayout(o.leadingLayout);
    if (leading || o.align != Align::Left) row->addStretch(1);
    for (const FootButton& f : buttons) {
        // A kFootGap entry has no button slot: it becomes a stretch that pushes the buttons after
        // it to the right.
        if (!f.button) {
            row->addStretch(1);
            continue;
        }
        QPushButton* b = kit::Button(nullptr, f.name, f.caption, f.tip);
        b->setAutoDefault(true);
        // Only the button whose name equals defaultName becomes the default; a null defaultName
        // makes none.
        if (o.defaultName && std::string_view(f.name) == o.defaultName) b->setDefault(true);
        row->addWidget(b);
        *f.button = b;
    }
    if (!leading && o.align == Align::Centre) row->addStretch(1);
    return row;
}

namespace child_window {

QWidget* Placed(QWidget* w) {
    // Only the direct parent is checked, unlike SubWindowOf; a widget deeper inside a sub-window
    // gets itself back.
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    return sub ? static_cast<QWidget*>(sub) : w;
}

void MoveToTwips(QWidget* w, std::int16_t left, std::int16_t top) {
    Placed(w)->move(TwipsToPixels(left), TwipsToPixels(top));
}

void KeepPlacement(QWidget* w, std::int16_t& left, std::int16_t& top) {
    QWidget* p = Placed(w);
    if (p->isMinimized()) return;
    auto twips = [](int px) {
        // Positions beyond the int16 range are clamped before the cast instead of wrapping: for
        // example, -40000 twips gives -32768.
        return static_cast<std::int16_t>(std::clamp(PixelsToTwips(px), double{INT16_MIN}, double{INT16_MAX}));
    };
    left = twips(p->x());
    top = twips(p->y());
}

void Close(QWidget* w) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        sub->close();
    else
        w->close();
}

void RestorePlacement(const LocaleInfo& locale, const std::string& fileName, const std::string& sectionName,
                      std::int16_t& left, std::int16_t& top) {
    ReadIniInto(locale, fileName, sectionName, "Left", left);
    ReadIniInto(locale, fileName, sectionName, "Top", top);
}

void SavePlacement(const LocaleInfo& locale, const std::string& fileName, const std::string& sectionName,
                   std::int16_t left, std::int16_t top) {
    // Saved inside the shutdown batch of the settings file: its commit reports the file.
    (void)WriteIniValue(locale, fileName, sectionName, "Left", left);
    (void)WriteIniValue(locale, fileName, sectionName, "Top", top);
}

}  // namespace child_window

}  // namespace k45
