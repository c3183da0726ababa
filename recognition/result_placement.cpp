/*
 * Computes window positions from plain rectangles and moves sub-menus as they show. For a result
 * window, the screen is chosen first and its available area then bounds the position; a mode whose
 * point or region is missing falls back to other points, then to the primary screen or the centre.
 * Sub-menus get an event filter that compares both sides of the parent entry. QRect's right() and
 * bottom() are the last pixel inside, hence the many + 1 terms.
 */
#include "recognition/result_placement.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>

#include <algorithm>

namespace velqa {

namespace {

// The upper bound first, then the lower: a range shorter than the window gives its start.
int clamp_into(int value, int low, int high)
{
    // std::clamp is undefined when high is below low, which happens here: a window 2000 wide on
    // columns 0 to 1919 gives high = -80, and the result is 0.
    return std::max(std::min(value, high), low);
}

QPoint centre_of(const QRect& r)
{
    return QPoint((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
}

std::optional<QPoint> region_centre(const ResultPlacementInput& input)
{
    if (!input.region)
        return std::nullopt;
    return centre_of(*input.region);
}

// Tries right, left, below, then above, each with a gap of 12 pixels, and gives nothing if none
// fits. With the region ending at column 499 and a width of 300, the window takes 512 to 811, so
// the area must reach at least 811.
std::optional<QPoint> beside_region(const QRect& r, QSize size, const QRect& a)
{
    const int w = size.width(), h = size.height();
    const int y = clamp_into(r.top(), a.top(), a.bottom() - h + 1);
    if (r.right() + 13 + w <= a.right() + 1)
        return QPoint(r.right() + 13, y);
    if (r.left() - w - 12 >= a.left())
        return QPoint(r.left() - w - 12, y);
    const int x = clamp_into(r.left(), a.left(), a.right() - w + 1);
    if (r.bottom() + 13 + h <= a.bottom() + 1)
        return QPoint(x, r.bottom() + 13);
    if (r.top() - h - 12 >= a.top())
        return QPoint(x, r.top() - h - 12);
    return std::nullopt;
}

QPoint near_cursor(QPoint p, QSize size, const QRect& a)
{
    const int w = size.width(), h = size.height();
    // Each axis flips on its own. With the cursor at 1900, a width of 400 and the area ending at
    // 1919, the right side does not fit and x becomes 1484.
    int x = p.x() + 16 + w > a.right() + 1 ? p.x() - w - 16 : p.x() + 16;
    int y = p.y() + 16 + h > a.bottom() + 1 ? p.y() - h - 16 : p.y() + 16;
    return QPoint(clamp_into(x, a.left(), a.right() - w + 1), clamp_into(y, a.top(), a.bottom() - h + 1));
}

// Watches one sub-menu and moves it, when it shows, to the side of its parent where it covers
// the least of the menus it cascades from.
class SubmenuPositioner : public QObject {
  public:
    // The sub-menu owns the filter, so both go together; the parent is held by a QPointer because
    // it may be destroyed first.
    SubmenuPositioner(QMenu* submenu, QWidget* parent_menu) : QObject(submenu), parent_menu_(parent_menu) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            place(qobject_cast<QMenu*>(watched));
        // The event is only observed; the menu must still handle its own Show.
        return false;
    }

  private:
    void place(QMenu* submenu)
    {
        QList<QRect> chain;
        // Collects the visible menus from the direct parent outwards, following QObject parents.
        // It ends at the first object that is not a menu, so a parent that is no QMenu leaves the
        // chain empty and the sub-menu unmoved.
        for (QObject* o = parent_menu_.data(); auto* menu = qobject_cast<QMenu*>(o); o = o->parent()) {
            if (!menu->isVisible())
                break;
            chain << menu->geometry();
        }
        if (chain.isEmpty() || !submenu || !parent_menu_)
            return;
        QScreen* screen = QGuiApplication::screenAt(centre_of(chain.first()));
        if (!screen)
            return;
        const QRect a = screen->availableGeometry();
        QRect anchor = chain.first();
        if (auto* parent = qobject_cast<QMenu*>(parent_menu_.data())) {
            const QRect entry = parent->actionGeometry(submenu->menuAction());
            // An action without a rectangle yields an empty one, and the whole parent menu stays
            // the anchor.
            if (entry.left() <= entry.right() && entry.top() <= entry.bottom())
                anchor = QRect(parent->mapToGlobal(entry.topLeft()), entry.size());
        }
        // A cascade already running left keeps doing so: a parent centred at 700 beside its own
        // parent at 900 makes left the first choice.
        const bool leftwards = chain.size() >= 2 && centre_of(chain[0]).x() < centre_of(chain[1]).x();
        const QSize size = submenu->size();
        const auto candidate = [&](bool left) {
            const int x = left ? anchor.left() - size.width() : anchor.right() + 1;
            // Near a screen edge the clamp pushes the menu back over its parents: anchor end 1850,
            // width 200 and screen end 1919 turn 1851 into 1720. The score then counts that
            // overlap.
            return QRect(QPoint(clamp_into(x, a.left(), a.right() - size.width() + 1),
                                clamp_into(submenu->y(), a.top(), a.bottom() - size.height() + 1)),
                         size);
        };
        const auto score = [&](const QRect& r) {
            qint64 covered = 0;
            for (const QRect& menu : chain) {
                const QRect overlap = menu.intersected(r);
                if (!overlap.isEmpty())
                    covered += qint64(overlap.width()) * overlap.height();
            }
            return covered;
        };
        const QRect first = candidate(leftwards);
        const QRect second = candidate(!leftwards);
        // Strictly less, so a tie keeps the cascade's direction.
        submenu->move(score(second) < score(first) ? second.topLeft() : first.topLeft());
    }

    QPointer<QWidget> parent_menu_;
};

} // namespace

ResultScreen choose_result_screen(const ResultPlacementInput& input, const QList<ResultScreen>& screens,
                                  const ResultScreen& primary)
{
    if (input.mode == QLatin1String("primary_screen"))
        return primary;
    QList<std::optional<QPoint>> candidates;
    if (input.mode == QLatin1String("last_position"))
        candidates = {input.last_center, region_centre(input), input.cursor};
    else if (input.mode == QLatin1String("near_cursor"))
        candidates = {input.cursor, region_centre(input)};
    else
        candidates = {region_centre(input), input.cursor};
    // Points are tried in order of preference. One that lies on no screen, such as a last centre
    // on a monitor since removed, gives way to the next.
    for (const std::optional<QPoint>& point : candidates) {
        if (!point)
            continue;
        for (const ResultScreen& screen : screens)
            if (screen.geometry.contains(*point))
                return screen;
    }
    return primary;
}

QPoint place_result_window(const ResultPlacementInput& input, QSize size, const ResultScreen& screen)
{
    const QRect& a = screen.available;
    const int w = size.width(), h = size.height();
    if (input.mode == QLatin1String("beside_region") && input.region) {
        if (const std::optional<QPoint> beside = beside_region(*input.region, size, a))
            return *beside;
    } else if (input.mode == QLatin1String("near_cursor") && input.cursor && screen.geometry.contains(*input.cursor)) {
        return near_cursor(*input.cursor, size, a);
    } else if (input.mode == QLatin1String("last_position") && input.last_center &&
               screen.geometry.contains(*input.last_center)) {
        const QPoint l = *input.last_center;
        // Inverts QRect's centre: for centre 1000 and width 400 the left edge is 801, the window
        // spans 801 to 1200, and its centre is 1000 again.
        return QPoint(clamp_into(l.x() - (w - 1) / 2, a.left(), a.right() - w + 1),
                      clamp_into(l.y() - (h - 1) / 2, a.top(), a.bottom() - h + 1));
    }
    return QPoint((a.left() + a.right()) / 2 - (w - 1) / 2, (a.top() + a.bottom()) / 2 - (h - 1) / 2);
}

// Call it once the menu is filled, since sub-menus added later get no filter.
void install_submenu_positioners(QWidget* menu)
{
    for (QAction* action : menu->actions()) {
        QMenu* submenu = action->menu();
        if (!submenu)
            continue;
        submenu->installEventFilter(new SubmenuPositioner(submenu, menu));
        install_submenu_positioners(submenu);
    }
}

} // namespace velqa
