// The selection model's rules and the selection item's handles, drags and drawing reach.
#include "canvas/selection_item.h"
#include "canvas/selection_model.h"
#include "settings/appearance_settings.h"
#include "tests/canvas/canvas_test_support.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

// Restores the process-wide look after a test changed it.
class LookGuard {
  public:
    // The destructor writes fixed values instead of ones saved at construction, so they have to
    // match the look the other tests in this process start from. It also runs when a failed ASSERT
    // leaves the test early.
    ~LookGuard()
    {
        AppearanceSettings& look = AppearanceSettings::instance();
        look.selection_border_width = 4;
        look.selection_handle_style = QStringLiteral("all");
        look.selection_handle_size = QStringLiteral("small");
    }
};

TEST(SelectionModel, MinimumSizeEqualityAndConfirmation)
{
    SelectionModel model;
    QSignalSpy changed(&model, &SelectionModel::rectChanged);
    QSignalSpy confirmed(&model, &SelectionModel::confirmed);

    model.set_rect({10, 10, 3, 2});
    EXPECT_EQ(model.rect(), QRectF(10, 10, 8, 8));
    model.set_rect({10, 10, 8, 8});
    // The second call equals the rectangle already grown to 8 x 8, and the third differs by about
    // 1e-13, which QRectF's fuzzy comparison treats as equal. Three calls therefore give one
    // signal.
    model.set_rect({10, 10, 8.0000000000001, 8}); // fuzzy-equal
    EXPECT_EQ(changed.count(), 1);

    model.confirm_current(); // not drawn: nothing
    EXPECT_FALSE(model.is_confirmed());
    model.set_drawn(true);
    model.confirm_current();
    EXPECT_TRUE(model.is_confirmed());
    EXPECT_EQ(confirmed.count(), 1);

    // A second model, because confirm() follows other rules than set_rect(): it takes 4 x 4 as
    // given, where set_rect() would grow it to 8 x 8.
    SelectionModel whole;
    QSignalSpy order(&whole, &SelectionModel::rectChanged);
    whole.confirm({0, 0, 4, 4}); // below the minimum, kept
    EXPECT_EQ(whole.rect(), QRectF(0, 0, 4, 4));
    EXPECT_EQ(order.count(), 1);
    whole.confirm_current(); // drawn was cleared by confirm
    EXPECT_FALSE(whole.is_drawn());

    whole.clear();
    EXPECT_EQ(whole.rect(), QRectF(0, 0, 0, 0));
    EXPECT_TRUE(whole.is_confirmed()); // clearing keeps the flag
}

TEST(SelectionModel, DragFlagAnnouncesEachChangeOnce)
{
    SelectionModel model;
    QSignalSpy dragging(&model, &SelectionModel::draggingChanged);
    model.begin_drag();
    model.begin_drag();
    model.end_drag();
    model.end_drag();
    // Stops the test here on a wrong count, since the next lines index into the recorded signals.
    ASSERT_EQ(dragging.count(), 2);
    EXPECT_TRUE(dragging[0][0].toBool());
    EXPECT_FALSE(dragging[1][0].toBool());
}

TEST(SelectionItem, HitTestZonesAreDiamondsInHandleOrder)
{
    SelectionModel model;
    model.confirm({100, 100, 200, 100});
    SelectionItem item(&model);
    struct Case {
        QPointF point;
        int handle;
    };
    // The distance to a handle's centre is |dx| + |dy|, and the zone extends outside the rectangle
    // too: (95, 100) is 5 away and hits, while (89, 100) is 11 away and, being outside, is not a
    // move either.
    const Case cases[] = {
        {{105, 104}, SelectionHandle::TopLeft}, // distance 9 < 10
        {{106, 104}, SelectionHandle::Move},    // distance 10, inside
        {{95, 100}, SelectionHandle::TopLeft},      {{89, 100}, SelectionHandle::None},
        {{200, 100}, SelectionHandle::Top},         {{300, 150}, SelectionHandle::Right},
        {{300, 200}, SelectionHandle::BottomRight}, {{150, 150}, SelectionHandle::Move},
    };
    for (const Case& c : cases)
        EXPECT_EQ(item.hit_test(c.point), c.handle) << c.point.x() << "," << c.point.y();

    LookGuard guard;
    AppearanceSettings::instance().selection_handle_size = QStringLiteral("large");
    // The centre of a 12 x 12 selection is 12 away from the corners and 6 from the edge middles.
    // The small zone of 10 would miss the corner, so the large size is needed here; the corner
    // then wins although the edge handles are nearer.
    model.confirm({0, 0, 12, 12});
    EXPECT_EQ(item.hit_test({6, 6}), SelectionHandle::TopLeft); // overlapping zones: the lowest wins
}

// Presses, moves and releases the left button on the item through its scene.
void drag(QGraphicsScene& scene, QPointF from, QPointF to)
{
    // A move event names no button as its cause and reports the held one through buttons(). The
    // press position goes into all three events, as Qt does during a real drag.
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(at);
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(buttons);
        event.setButtonDownScenePos(Qt::LeftButton, from);
        QApplication::sendEvent(&scene, &event);
    };
    send(QEvent::GraphicsSceneMousePress, from, Qt::LeftButton);
    send(QEvent::GraphicsSceneMouseMove, to, Qt::LeftButton);
    send(QEvent::GraphicsSceneMouseRelease, to, Qt::NoButton);
}

TEST(SelectionItem, DragsMoveAndResizeThroughTheModel)
{
    struct Case {
        QPointF from, to;
        QRectF expected;
    };
    // In the first case the left edge lands on 180 while the right one stays at 150, so the result
    // spans 150 to 180. In the second the corner would leave 5 x 5, which grows to 8 x 8 from the
    // fixed top-left.
    const Case cases[] = {
        {{100, 125}, {180, 125}, {150, 100, 30, 50}}, // left edge past the right one flips
        {{150, 150}, {105, 105}, {100, 100, 8, 8}},   // bottom-right below the minimum
        {{125, 125}, {135, 145}, {110, 120, 50, 50}}, // inside: a move
        {{125, 100}, {125, 90}, {100, 90, 50, 60}},   // top edge
    };
    for (const Case& c : cases) {
        auto scene = make_scene({400, 300}, false);
        SelectionModel* model = scene->selection_model();
        scene->confirm_selection({100, 100, 50, 50});
        // Created after confirm_selection(), so the count of 2 covers just the drag: one signal
        // for its start and one for its end.
        QSignalSpy dragging(model, &SelectionModel::draggingChanged);
        drag(*scene, c.from, c.to);
        EXPECT_EQ(model->rect(), c.expected) << c.from.x() << "," << c.from.y();
        EXPECT_EQ(dragging.count(), 2);
        EXPECT_FALSE(model->is_dragging());
    }
}

TEST(SelectionItem, ResizeHookReplacesAResizeButNotAMove)
{
    auto scene = make_scene({400, 300}, false);
    scene->confirm_selection({100, 100, 50, 50});
    int calls = 0;
    // The hook's return value becomes the new rectangle. The first drag proposes 70 x 60 and the
    // hook squares it to 70 x 70.
    scene->selection_item()->set_resize_hook([&](const QRectF& proposed, const QRectF& start, int handle) {
        ++calls;
        EXPECT_EQ(start, QRectF(100, 100, 50, 50));
        EXPECT_EQ(handle, SelectionHandle::BottomRight);
        return QRectF(proposed.topLeft(), QSizeF(proposed.width(), proposed.width()));
    });
    drag(*scene, {150, 150}, {170, 160});
    EXPECT_EQ(scene->selection_model()->rect(), QRectF(100, 100, 70, 70));
    // (120, 120) is inside and far from the handles, so this is a move; a hook call here would
    // also fail the checks on start and handle.
    drag(*scene, {120, 120}, {130, 130});
    EXPECT_EQ(calls, 1);
}

TEST(SelectionItem, HandlesFitAndDrawingReach)
{
    LookGuard guard;
    AppearanceSettings& look = AppearanceSettings::instance();
    SelectionModel model;
    SelectionItem item(&model);
    struct Case {
        const char* style;
        double side;
        bool fit;
    };
    const Case cases[] = {
        {"all", 30, true}, {"all", 29, false}, {"corners", 15, true}, {"corners", 14, false}, {"none", 200, false}};
    for (const Case& c : cases) {
        look.selection_handle_style = QString::fromLatin1(c.style);
        model.confirm({0, 0, c.side, c.side});
        EXPECT_EQ(item.handles_fit(), c.fit) << c.style << " " << c.side;
    }
    // The last case left the style at "none", which never fits. With "all" and the 200 px side
    // still in the model, the drag is the one reason left for a false result.
    look.selection_handle_style = QStringLiteral("all");
    model.begin_drag();
    EXPECT_FALSE(item.handles_fit()); // hidden while a drag is on
    model.end_drag();

    model.confirm({0, 0, 100, 50});
    EXPECT_EQ(item.visual_rect(), QRectF(-8, -8, 116, 66));
    // At width 4 the margin is 8. Half of 20 is 10, which exceeds that and sets the margin
    // instead.
    look.selection_border_width = 20;
    EXPECT_EQ(item.visual_rect(), QRectF(-10, -10, 120, 70));
    // A null selection gets no margin at all; adding one would give an empty selection an area to
    // draw.
    model.confirm({0, 0, 0, 0});
    EXPECT_TRUE(item.visual_rect().isNull());
    EXPECT_EQ(item.boundingRect(), QRectF(0, 0, 0, 0));
}

TEST(SelectionItem, PaintsTheFrameInTheAccentUnlessTheRenderHookDid)
{
    SelectionModel model;
    SelectionItem item(&model);
    model.confirm({10, 10, 40, 40});
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    // Clears the image before painting, so pixels of an earlier call can't satisfy a later check.
    // The painter ends with the lambda, before the image is read.
    auto paint = [&] {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        item.paint_selection(&painter);
    };
    paint();
    // (20, 10) lies on the top edge between the corner handle at x = 10 and the middle one at x =
    // 30, so the frame's own colour shows.
    EXPECT_EQ(image.pixelColor(20, 10), AppearanceSettings::instance().theme_color);
    EXPECT_EQ(image.pixelColor(30, 30).alpha(), 0); // the inside stays clear
    EXPECT_GT(image.pixelColor(10, 3).red(), 200);  // the white ring of the corner handle

    // Returning true tells the item that the drawing is done. This hook draws nothing, so a
    // transparent pixel shows that the item left out its frame.
    item.set_render_hook([](QPainter*) { return true; });
    paint();
    EXPECT_EQ(image.pixelColor(20, 10).alpha(), 0);
}

} // namespace
} // namespace velqa::test
