// The result zoom's wheel and keys, and the recognised image view's fitting, zooming, toggling,
// highlights and text selection, on the test desktop.
#include "recognition/original_image_view.h"
#include "recognition/result_zoom.h"
#include "tests/recognition/ocr_grid.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QWheelEvent>

#include <memory>

using namespace velqa;
using velqa::test::wait_until;

namespace {

// Sends one wheel event to the centre of the target and tells whether it was accepted. sendEvent
// delivers it before returning, so callers can check the effect on the next line. The delta
// follows Qt's unit, where 120 is one notch of an ordinary wheel.
bool send_wheel(QWidget* target, int delta, Qt::KeyboardModifiers modifiers)
{
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    // The pixel delta stays null, so a handler has only the angle delta to go by.
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

// The event carries a key code and modifiers but no text, and no release follows, so it suits
// shortcuts rather than typing.
void send_key(QWidget* target, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &event);
}

// The fill is needed because a QImage made from a size starts with uninitialised pixels.
QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Waits for exposure because the fitted scale depends on the viewport's laid-out size. The size
// given here is that of the whole widget, so tests that need the viewport's size must read it from
// the view.
std::unique_ptr<OriginalImageView> shown_view(const QImage& image, QSize size)
{
    auto view = std::make_unique<OriginalImageView>(image);
    view->resize(size);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    return view;
}

// The tooltip is the only key, and the toggle's tooltip changes with the zoom mode: look a button
// up while its tip is current, then keep the pointer. Gives nullptr when nothing matches.
QToolButton* tool_button(const OriginalImageView& view, const char* tip)
{
    for (QToolButton* b : view.findChildren<QToolButton*>())
        if (b->toolTip() == QLatin1String(tip))
            return b;
    return nullptr;
}

// Finds the zoom label by its trailing percent sign. Without such a label the result is an empty
// string, which fails the callers' comparisons.
QString zoom_text(const OriginalImageView& view)
{
    for (QLabel* l : view.findChildren<QLabel*>())
        if (l->text().endsWith(QLatin1Char('%')))
            return l->text();
    return {};
}

} // namespace

TEST(ResultZoom, WheelAndKeysStepThePercentWithinItsRange)
{
    enum Kind { Wheel, Key };
    // The value is an angle delta for a Wheel step and a Qt key code for a Key step.
    struct Step {
        Kind kind;
        int value;
    };
    struct Case {
        const char* name;
        int start;
        std::vector<Step> steps;
        int percent;
        int signals_count;
    };
    // Three deltas of 40 add up to 120, one notch, so 100 becomes 110 with one signal. A single
    // event of -240 is two notches but still one signal. From 60, three notches down would reach
    // 30 and stop at 50. Requests that leave the percent as it was emit nothing.
    const Case cases[] = {
        {"three part notches make one step", 100, {{Wheel, 40}, {Wheel, 40}, {Wheel, 40}}, 110, 1},
        {"two notches down at once", 100, {{Wheel, -240}}, 80, 1},
        {"zoom in at the top", 300, {{Key, Qt::Key_Equal}}, 300, 0},
        {"plus and zoom out", 100, {{Key, Qt::Key_Plus}, {Key, Qt::Key_Minus}}, 100, 2},
        {"zero at 100 stays silent", 100, {{Key, Qt::Key_0}}, 100, 0},
        {"zero resets", 180, {{Key, Qt::Key_0}}, 100, 1},
        {"clamped at the bottom", 60, {{Wheel, -360}}, 50, 1},
    };
    for (const Case& c : cases) {
        QTextEdit edit;
        auto* zoom = new ResultZoom(&edit);
        // The start value is set before the spy exists, so this change is not counted.
        zoom->request(c.start);
        QSignalSpy spy(zoom, &ResultZoom::changed);
        for (const Step& s : c.steps) {
            // Wheel events go to the viewport, where a scroll area receives them, and keys go to
            // the editor itself.
            if (s.kind == Wheel)
                EXPECT_TRUE(send_wheel(edit.viewport(), s.value, Qt::ControlModifier)) << c.name;
            else
                send_key(&edit, s.value, Qt::ControlModifier);
        }
        EXPECT_EQ(zoom->percent(), c.percent) << c.name;
        EXPECT_EQ(spy.count(), c.signals_count) << c.name;
    }
}

TEST(ResultZoom, PlainWheelAndKeysStillReachTheEditor)
{
    QTextEdit edit;
    // 400 lines are far taller than the 200-pixel editor, so there is something to scroll.
    edit.setPlainText(QString(QStringLiteral("line\n")).repeated(400));
    edit.resize(300, 200);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    auto* zoom = new ResultZoom(&edit);
    send_wheel(edit.viewport(), -120, Qt::NoModifier);
    EXPECT_GT(edit.verticalScrollBar()->value(), 0);
    // The same key zooms in when Ctrl is held; here it must be typed as text and leave the percent
    // alone.
    QTest::keyClick(&edit, '=');
    EXPECT_EQ(zoom->percent(), 100);
    EXPECT_TRUE(edit.toPlainText().contains(QLatin1Char('=')));
}

TEST(OriginalImageView, FitsSmallAndLargeImagesWithoutEnlarging)
{
    auto small = shown_view(picture(120, 80), {600, 400});
    EXPECT_DOUBLE_EQ(small->scale(), 1.0);
    EXPECT_EQ(zoom_text(*small), QLatin1String("100%"));
    QGraphicsView* view = small->graphics_view();
    // (60, 40) is the middle of the 120 by 80 image. The two-pixel tolerance absorbs integer
    // rounding.
    const QPoint centre = view->mapFromScene(QPointF(60, 40));
    EXPECT_NEAR(centre.x(), view->viewport()->width() / 2, 2);
    EXPECT_NEAR(centre.y(), view->viewport()->height() / 2, 2);

    auto wide = shown_view(picture(4000, 300), {800, 600});
    const int viewport_width = wide->graphics_view()->viewport()->width();
    // Width is the limiting side, and fitting keeps 24 pixels of it free. A viewport 800 wide
    // would give 776 / 4000 = 0.194, shown as 19%.
    const double expected = (viewport_width - 24.0) / 4000.0;
    EXPECT_NEAR(wide->scale(), expected, 1e-9);
    EXPECT_EQ(zoom_text(*wide), QStringLiteral("%1%").arg(std::lround(expected * 100)));
}

TEST(OriginalImageView, ZoomButtonsStopAtTheLimitsAndTheToggleSwitchesModes)
{
    auto view = shown_view(picture(400, 300), {600, 400});
    QToolButton* zoom_in = tool_button(*view, "Zoom in");
    ASSERT_NE(zoom_in, nullptr);
    // zoom_by takes a factor, so dividing by the current scale lands on 19.5 whatever the fitted
    // scale was. That leaves less than one button step below the maximum, and the click must stop
    // at 20 exactly.
    view->zoom_by(19.5 / view->scale(), {10, 10});
    EXPECT_EQ(zoom_text(*view), QLatin1String("1950%"));
    zoom_in->click();
    EXPECT_DOUBLE_EQ(view->scale(), OriginalImageView::MAX_SCALE);
    EXPECT_EQ(zoom_text(*view), QLatin1String("2000%"));
    EXPECT_FALSE(zoom_in->isEnabled());
    EXPECT_EQ(view->zoom_mode(), OriginalImageView::FreeZoom);

    // A free zoom survives a resize; a fitted view refits.
    view->resize(500, 350);
    // Without this wait the scale could be checked before the new size had reached the viewport,
    // and the check would prove nothing.
    EXPECT_TRUE(wait_until([&] { return view->graphics_view()->viewport()->width() < 500; }));
    EXPECT_DOUBLE_EQ(view->scale(), OriginalImageView::MAX_SCALE);

    // The tooltip names the mode the next click leads to: in a free zoom that is fitting, and once
    // fitted it is the actual size.
    QToolButton* toggle = tool_button(*view, "Fit to window");
    ASSERT_NE(toggle, nullptr);
    toggle->click();
    EXPECT_EQ(view->zoom_mode(), OriginalImageView::FitToWindow);
    EXPECT_EQ(toggle->toolTip(), QLatin1String("Actual size"));
    toggle->click();
    EXPECT_EQ(view->zoom_mode(), OriginalImageView::ActualSize);
    EXPECT_DOUBLE_EQ(view->scale(), 1.0);

    // A double click on empty image space toggles too.
    QTest::mouseDClick(view->graphics_view()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(view->zoom_mode(), OriginalImageView::FitToWindow);
}

TEST(OriginalImageView, WheelZoomKeepsThePointUnderThePointer)
{
    // Large enough to scroll at every scale here: a smaller scene is centred instead.
    auto view = shown_view(picture(3000, 3000), {600, 400});
    // Leaves the fitted mode for scale 1, where the 3000-pixel scene overflows the viewport and
    // can scroll.
    view->toggle_actual_size();
    QGraphicsView* inner = view->graphics_view();
    const QPoint at(150, 120);
    const QPointF before = inner->mapToScene(at);
    QWheelEvent event(at, inner->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(inner->viewport(), &event);
    // A delta of 240 is two notches, each multiplying the scale by 1.15: 1.3225 in all. No
    // modifier is needed in this view.
    EXPECT_NEAR(view->scale(), 1.15 * 1.15, 1e-9);
    EXPECT_EQ(view->zoom_mode(), OriginalImageView::FreeZoom);
    const QPointF after = inner->mapToScene(at);
    // Scroll bars move in whole pixels, so the scene point may shift slightly, by less than one
    // unit.
    EXPECT_NEAR(after.x(), before.x(), 1.0);
    EXPECT_NEAR(after.y(), before.y(), 1.0);
}

TEST(OriginalImageView, HighlightsOutOfSightBringTheViewToThem)
{
    auto view = shown_view(picture(3000, 3000), {500, 400});
    view->toggle_actual_size();
    QGraphicsView* inner = view->graphics_view();
    // The part of the scene now on show, worked out afresh at each call.
    const auto visible = [&] { return inner->mapToScene(inner->viewport()->rect()).boundingRect(); };

    const QRectF seen = visible();
    // Starts 10 units inside the right edge and runs 190 past it: a highlight already partly in
    // sight must not move the view.
    const QPolygonF partly(QRectF(seen.right() - 10, seen.top() + 10, 200, 40));
    view->set_highlights({partly});
    EXPECT_EQ(visible(), seen);

    const QPolygonF far(QRectF(2700, 2800, 100, 50));
    // The empty polygon checks that a highlight without points does not spoil the choice of where
    // to scroll.
    view->set_highlights({QPolygonF(), far});
    EXPECT_TRUE(visible().contains(far.boundingRect().center()));
}

TEST(OriginalImageView, SelectingTextOnTheImageReportsAndCopiesIt)
{
    auto view = shown_view(picture(500, 200), {700, 400});
    OcrResult result = OcrResult::success(test::grid_of({{QStringLiteral("Hello"), QStringLiteral("world")}}), 0.1);
    // The identity transform leaves the layout in the coordinates of the recognised lines.
    view->set_text_layout(build_ocr_text_layout(result, QTransform()));
    // Created after the layout is set, so the spy counts only what the selection steps below emit.
    QSignalSpy spy(view.get(), &OriginalImageView::text_selection_changed);
    QWidget* viewport = view->graphics_view()->viewport();
    view->graphics_view()->setFocus();
    send_key(view->graphics_view(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(view->selected_text().contains(QLatin1String("Hello")));
    EXPECT_TRUE(view->selected_text().contains(QLatin1String("world")));

    // A known text goes in first, so the wait can succeed only once the copy has replaced it.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    send_key(view->graphics_view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(wait_until([&] { return QApplication::clipboard()->text() == view->selected_text(); }));

    view->clear_text_selection();
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(view->selected_text().isEmpty());
    // Without a selection a left press pans instead of selecting.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(viewport->cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The count is still the 2 from selecting and clearing: panning emits no selection change.
    EXPECT_EQ(spy.count(), 2);
}
