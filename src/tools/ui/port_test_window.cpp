/*
 * Builds the port test window and relays its controls to the dialogue object. Each of two ports
 * gets a group with a transmit-mode list plus an RTS and a DTR switch, each with a Toggle button.
 * Below them sit a toggle delay box, a continuous toggling switch, a percent panel, a Test button
 * and a dot canvas. User actions reach the dialogue only while one exists. The dialogue answers
 * through ShowLineBox, ShowModeIndex, ShowPanel and DrawDot, which set controls with their signals
 * blocked so the echo is not sent back. Form_Load builds the dialogue only once both ports and the
 * scheduler exist, then resets the canvas and the continuous switch.
 */
#include "tools/ui/port_test_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "wiring/app_context.h"
#include "tools/ui/tool_fields.h"
#include "ui/control_kit.h"
#include "ui/num_box.h"
#include "ui/window_utils.h"

namespace k45 {

namespace {

// The port test's drawing surface: dots stay until the window closes.
class DotCanvas : public QWidget {
public:
    using QWidget::QWidget;
    // x and y are fractions of the canvas size: x 0.5 on a 200-pixel-wide canvas gives column 100,
    // while x 1.0 gives 200, which the bounds check drops. The backing image is rebuilt whenever
    // the widget size differs, including on the first call, when the image is still null.
    void Dot(double x, double y, const QColor& color) {
        // After a resize, a new image is filled with the window background and the old one is
        // drawn at its top-left, so earlier dots survive the resize.
        if (image_.size() != size()) {
            QImage grown(size(), QImage::Format_RGB32);
            grown.fill(palette().color(QPalette::Window));
            QPainter p(&grown);
            p.drawImage(0, 0, image_);
            image_ = grown;
        }
        const int px = static_cast<int>(x * width());
        const int py = static_cast<int>(y * height());
        if (px >= 0 && py >= 0 && px < image_.width() && py < image_.height()) image_.setPixelColor(px, py, color);
        // Only the one pixel is repainted, so plotting many dots does not redraw the whole canvas
        // each time.
        update(px, py, 1, 1);
    }
    void Clear() {
        // With a null image, paintEvent draws nothing, and the next Dot builds a fresh blank
        // image.
        image_ = QImage();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (!image_.isNull()) p.drawImage(0, 0, image_);
    }

private:
    // Holds every dot drawn since the last Clear; paintEvent only copies it to the screen.
    QImage image_;
};

}  // namespace

formPortTest::formPortTest(AppContext& ctx, QWidget* parent)
    : DialogueWindow(ctx, "formPortTest", "Port Test", Placement::Saved, parent, MadeByWindow{}) {
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(8, 8, 8, 8);
    auto* frames = new QHBoxLayout;
    // Index 0 is the primary port and 1 the secondary; the names feed both captions and object
    // names such as "framePrimaryPort".
    const char* names[] = {"Primary", "Secondary"};
    for (int p = 0; p < 2; ++p) {
        auto* frame = new QGroupBox(QString("%1 Port").arg(names[p]), this);
        frame->setObjectName(QString("frame%1Port").arg(names[p]));
        auto* g = new QGridLayout(frame);
        auto* combo = new QComboBox(frame);
        combo->setObjectName(QString("combo%1TxMode").arg(names[p]));
        // Each item carries its mode's txMode value as data, but SelectMode receives the list
        // position, so the order of kPortTestModes is the order the dialogue sees.
        for (const auto& e : kPortTestModes) combo->addItem(e.text, ValueOf(e.txMode));
        comboTxMode[static_cast<std::size_t>(p)] = combo;
        g->addWidget(BuddyCaption("Mo&de:", combo), 0, 0, 1, 2);
        g->addWidget(combo, 1, 0, 1, 2);
        // The line numbers index checkLine and buttonToggle, and their parity picks the caption:
        // an odd line is labelled RTS and an even one DTR.
        const int rts = p == 0 ? primaryRts : secondaryRts;
        const int dtr = p == 0 ? primaryDtr : secondaryDtr;
        int row = 2;
        for (int line : {rts, dtr}) {
            auto* box = new QCheckBox(line % 2 ? "RTS Test" : "DTR Test", frame);
            box->setObjectName(QString("check%1%2").arg(names[p], line % 2 ? "RTS" : "DTR"));
            auto* toggle =
                kit::Button(frame, QString("buttonToggle%1%2").arg(names[p], line % 2 ? "RTS" : "DTR"), "Toggle");
            checkLine[static_cast<std::size_t>(line)] = box;
            buttonToggle[static_cast<std::size_t>(line)] = toggle;
            g->addWidget(box, row, 0);
            g->addWidget(toggle, row++, 1);
            // clicked fires only on user clicks, not on setChecked, so states pushed in by the
            // dialogue are not reported back to it.
            connect(box, &QCheckBox::clicked, this, [this, line](bool on) {
                if (dialogue_) dialogue_->LineBoxClicked(line, on);
            });
            connect(toggle, &QPushButton::clicked, this, [this, line] {
                if (dialogue_) dialogue_->ToggleClicked(line);
            });
        }
        // activated fires only on a user choice, not on the setCurrentIndex in ShowModeIndex.
        connect(combo, &QComboBox::activated, this, [this, p](int index) {
            if (dialogue_) dialogue_->SelectMode(p == 0, index);
        });
        frames->addWidget(frame);
    }
    top->addLayout(frames);
    auto* row = new QHBoxLayout;
    textToggleTime = ToggleTimeBox(ctx.state.locale, this, "textToggleTime");
    row->addWidget(BuddyCaption("Toggle Delay (s):", textToggleTime));
    row->addWidget(textToggleTime);
    checkContinuousToggling = new QCheckBox("Continuous Toggling", this);
    checkContinuousToggling->setObjectName("checkContinuousToggling");
    row->addWidget(checkContinuousToggling);
    top->addLayout(row);
    panelTest = PercentPanel(this);
    panelTest->setObjectName("panelTest");
    top->addWidget(panelTest);
    buttonTest = kit::Button(this, "buttonTest", "Test");
    top->addWidget(buttonTest, 0, Qt::AlignHCenter);
    drawingArea = new DotCanvas(this);
    drawingArea->setObjectName("drawingArea");
    drawingArea->setMinimumHeight(60);
    top->addWidget(drawingArea, 1);

    // Every edit, down to single keystrokes, sends the box's current number to the dialogue.
    connect(textToggleTime, &QLineEdit::textChanged, this, [this] {
        if (dialogue_) dialogue_->SetToggleDelay(BoxNumber(*textToggleTime));
    });
    // toggled also fires on programmatic changes, which is why Form_Load blocks this box's signals
    // while resetting it.
    connect(checkContinuousToggling, &QCheckBox::toggled, this, ToDialogue(&PortTestEngine::SetContinuous));
    connect(buttonTest, &QPushButton::clicked, this, ToDialogue(&PortTestEngine::TestClicked));
}

formPortTest::~formPortTest() = default;

void formPortTest::Form_Load() {
    // The dialogue is made once; a later load reuses it.
    if (!dialogue_ && ctx_.ports.classCommPrimary && ctx_.ports.classCommSecondary && ctx_.scheduler())
        MakeDialogue(DialogueLinks::Of(ctx_));
    if (!dialogue_) return;
    // The cast holds because the constructor creates drawingArea as a DotCanvas.
    static_cast<DotCanvas*>(drawingArea)->Clear();
    {
        // The blocker's scope ends before SetContinuous, which is called directly so the dialogue
        // learns false even when the box was already unchecked and toggled would not fire.
        const QSignalBlocker block(checkContinuousToggling);
        checkContinuousToggling->setChecked(false);
    }
    dialogue_->SetContinuous(false);
    // The delay is resent because textChanged fires only on change, and the box may have been
    // edited while no dialogue existed.
    dialogue_->SetToggleDelay(BoxNumber(*textToggleTime));
    DialogueWindow::Form_Load();
}

void formPortTest::ShowLineBox(int line, bool on) {
    // line must be one of the four line values used to fill checkLine in the constructor.
    QCheckBox* box = checkLine[static_cast<std::size_t>(line)];
    const QSignalBlocker block(box);
    box->setChecked(on);
}

void formPortTest::ShowModeIndex(bool primary, int index) {
    QComboBox* combo = comboTxMode[primary ? 0 : 1];
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(index);
}

void formPortTest::ShowPanel(int percent) { panelTest->setValue(percent); }

void formPortTest::DrawDot(double x, double y, int colorIndex) {
    // The colour comes from PaletteColor by index.
    const Rgb c = PaletteColor(colorIndex);
    static_cast<DotCanvas*>(drawingArea)->Dot(x, y, QColor(c.r, c.g, c.b));
}

}  // namespace k45
