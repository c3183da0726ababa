// The frameless window's own move and edge resize, driven by synthetic mouse events through the
// window's event filter: edges, cursors, minimum sizes, drags and what reaches the widgets.
#include "clipboard/history/frameless_mixin.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace velqa::clipboard;

namespace {

// Feeds mouse events to a frameless 400 × 300 window with an 8 pixel margin and checks its
// geometry, cursor and drag state. A left press in the margin starts a resize, and one where
// can_drag agrees starts a move; later moves change the geometry until a release or a reset ends
// it. The handler returns true for an event it consumes and false for one that goes on to the
// widget. That state is kept in the window between events, so each test or resize case builds its
// own.
class MixinFramelessWindow : public QWidget, public FramelessMixin {
  public:
    MixinFramelessWindow()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setMinimumSize(200, 150);
        // The tests work out global points and expected rectangles from this position and size, so
        // a change here changes their numbers.
        setGeometry(300, 200, 400, 300);
        button = new QPushButton(QStringLiteral("in the margin"), this);
        // Covers x 0 to 5, wholly inside the 8 pixel margin, so a press on it is also a press on
        // the left edge.
        button->setGeometry(0, 100, 6, 30);
        header = new QWidget(this);
        // Starts at x 20 and y 8, just clear of the margin, so a press here can be a drag but not
        // a resize.
        header->setGeometry(20, 8, 360, 30);
        setup_frameless(this, 8);
        track_mouse_of(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A consumed event stops here: true from an event filter keeps Qt from delivering it to
        // the watched widget.
        return handle_frameless_event(watched, event) || QWidget::eventFilter(watched, event);
    }

    QPushButton* button = nullptr;
    QWidget* header = nullptr;
};

// Sends a mouse event at a point given in window coordinates, as Qt delivers it to target.
bool send(MixinFramelessWindow& window, QWidget* target, QEvent::Type type, QPoint window_pos,
          Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint global = window.mapToGlobal(window_pos);
    // The target sees the point in its own coordinates: window point (100, 20) is (80, 12) in the
    // header, which sits at (20, 8).
    const QPoint local = target->mapFromGlobal(global);
    // Qt leaves the released button out of the held ones, and a move sent from here is a plain
    // hover with none held.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button;
    QMouseEvent event(type, QPointF(local), QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
    // Calls the handler directly, so that its answer can be checked; sendEvent would hide which
    // part took the event.
    return window.handle_frameless_event(target, &event);
}

} // namespace

TEST(FramelessMixin, EdgesWithinTheMargin)
{
    MixinFramelessWindow window; // 400 × 300
    // The left edge covers x 0 to 7, the right one x 393 to 400. So 400 still counts although the
    // last pixel is 399, while -1 and 401 lie outside. Where two edges meet, the corner wins.
    const struct {
        QPoint pos;
        const char* edge;
    } cases[] = {
        {{0, 0}, "topleft"}, {{399, 3}, "topright"}, {{2, 295}, "bottomleft"}, {{396, 296}, "bottomright"},
        {{7, 150}, "left"},  {{8, 150}, ""},         {{392, 150}, ""},         {{393, 150}, "right"},
        {{200, 7}, "top"},   {{200, 292}, ""},       {{200, 293}, "bottom"},   {{200, 150}, ""},
        {{-1, 150}, ""},     {{401, 150}, ""},       {{200, 301}, ""},         {{400, 300}, "bottomright"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window.edge_at(c.pos), QLatin1String(c.edge)) << c.pos.x() << "," << c.pos.y();
}

TEST(FramelessMixin, HoverShowsTheEdgeCursor)
{
    MixinFramelessWindow window;
    const struct {
        QPoint pos;
        Qt::CursorShape shape;
    } cases[] = {
        {{200, 2}, Qt::SizeVerCursor},   {{2, 150}, Qt::SizeHorCursor},   {{398, 298}, Qt::SizeFDiagCursor},
        {{398, 2}, Qt::SizeBDiagCursor}, {{2, 298}, Qt::SizeBDiagCursor}, {{200, 150}, Qt::ArrowCursor},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(send(window, &window, QEvent::MouseMove, c.pos)) << "hover is never consumed";
        EXPECT_EQ(window.cursor().shape(), c.shape) << c.pos.x() << "," << c.pos.y();
    }
}

TEST(FramelessMixin, ResizeFromEdgesStopsAtTheMinimum)
{
    const struct {
        const char* what;
        QPoint press;
        // May lie outside the window: from x 2 to -48 drags the left edge 50 pixels outwards,
        // giving x 250 and width 450.
        QPoint move;
        // Past the minimum the size stops and the position stays as it was. The left edge dragged
        // 350 inwards would leave a width of 50, so the result is 200 wide, still at x 300.
        QRect expected;
    } cases[] = {
        {"bottom-right grows both", {396, 296}, {446, 336}, QRect(300, 200, 450, 340)},
        {"bottom-right past the minimum", {396, 296}, {0, 0}, QRect(300, 200, 200, 150)},
        {"left edge outwards", {2, 150}, {-48, 150}, QRect(250, 200, 450, 300)},
        {"left edge inwards a little", {2, 150}, {52, 150}, QRect(350, 200, 350, 300)},
        {"left edge past the minimum: the left side stays", {2, 150}, {352, 150}, QRect(300, 200, 200, 300)},
        {"top edge up", {200, 2}, {200, -38}, QRect(300, 160, 400, 340)},
        {"top edge past the minimum", {200, 2}, {200, 280}, QRect(300, 200, 400, 150)},
        {"top-left diagonal", {1, 1}, {21, 11}, QRect(320, 210, 380, 290)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MixinFramelessWindow window;
        ASSERT_TRUE(send(window, &window, QEvent::MouseButtonPress, c.press));
        EXPECT_FALSE(window.resize_edge().isEmpty());
        // Positions of the move are relative to the window as it was at the press.
        const QPoint global = QPoint(300, 200) + c.move;
        // Built by hand because send() makes moves with no button held, and this one needs the
        // left button down.
        QMouseEvent move(QEvent::MouseMove, QPointF(window.mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        EXPECT_TRUE(window.handle_frameless_event(&window, &move));
        EXPECT_EQ(window.geometry(), c.expected);
        // The release is consumed because a resize was under way; one that ends nothing passes on,
        // as the drag test shows.
        EXPECT_TRUE(send(window, &window, QEvent::MouseButtonRelease, {0, 0}));
        EXPECT_TRUE(window.resize_edge().isEmpty());
    }
}

TEST(FramelessMixin, DragsOnlyWhereTheWindowAllows)
{
    MixinFramelessWindow window;
    EXPECT_FALSE(send(window, window.header, QEvent::MouseButtonPress, {100, 20}))
        << "by default no drag: the press goes on to the widget";
    EXPECT_FALSE(window.is_dragging());
    EXPECT_FALSE(send(window, window.header, QEvent::MouseButtonRelease, {100, 20}));

    // The rule looks at the watched widget, so the same left press drags from the header and
    // passes on from the window's body.
    window.can_drag = [&window](QObject* watched, QPoint) { return watched == window.header; };
    EXPECT_FALSE(send(window, &window, QEvent::MouseButtonPress, {100, 200}));
    ASSERT_TRUE(send(window, window.header, QEvent::MouseButtonPress, {100, 20}));
    EXPECT_TRUE(window.is_dragging());
    // Worked out before the window moves, since mapToGlobal would give another point afterwards.
    // The shift of (35, -15) takes the window from (300, 200) to (335, 185).
    const QPoint global = window.mapToGlobal(QPoint(100, 20)) + QPoint(35, -15);
    // The local position is left empty: the drag is reckoned from the global one.
    QMouseEvent move(QEvent::MouseMove, QPointF(), QPointF(global), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(window.handle_frameless_event(window.header, &move));
    EXPECT_EQ(window.pos(), QPoint(335, 185));
    EXPECT_EQ(window.size(), QSize(400, 300));
    EXPECT_FALSE(send(window, window.header, QEvent::MouseButtonPress, {100, 20}, Qt::RightButton));
    window.reset_drag_state(); // the window hides mid-drag
    EXPECT_FALSE(window.is_dragging());
    // The left button is still reported as held, so only the cleared state can keep this move from
    // carrying the drag on.
    QMouseEvent later(QEvent::MouseMove, QPointF(), QPointF(global + QPoint(50, 50)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    EXPECT_FALSE(window.handle_frameless_event(window.header, &later));
    EXPECT_EQ(window.pos(), QPoint(335, 185));
}

// A press in the margin belongs to the resize, so a button lying there never sees it.
TEST(FramelessMixin, PressOnAnEdgeNeverReachesTheWidgetThere)
{
    MixinFramelessWindow window;
    int clicks = 0;
    QObject::connect(window.button, &QPushButton::clicked, [&] { ++clicks; });
    // Lies both on the button and in the left margin, so the two compete for the press.
    const QPoint at(3, 110);
    const QPoint global = window.mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(window.button->mapFromGlobal(global)), QPointF(global),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(window.button->mapFromGlobal(global)), QPointF(global),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Goes through Qt's delivery and so through the event filter, unlike send(); only this way can
    // the button be seen to miss the press.
    QApplication::sendEvent(window.button, &press);
    QApplication::sendEvent(window.button, &release);
    EXPECT_EQ(clicks, 0);
    // Without tracking, a widget gets moves only while a button is held, and the edge cursor could
    // not follow a hover over a child.
    EXPECT_TRUE(window.button->hasMouseTracking()) << "children report their moves too";
}
