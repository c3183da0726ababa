/*
 * Computes top-left points for the toolbar and the preview card from plain rectangles, with no
 * widgets and no state kept between calls. toolbar_position() tries above, below, then the sides.
 * preview_position() bundles its arguments in a Layout and picks one of two searches, which try
 * places in a fixed order and end at Layout::corner() when none fits. Qt's right() and bottom()
 * name the last pixel inside a rectangle, hence the many + 1 and the 15 and 13 in place of kGap.
 */
#include "longshot/scroll_capture_placement.h"

#include <algorithm>

namespace velqa {

namespace {

constexpr int kGap = 14;

// At least lo and at most hi; lo wins on a screen too small for the window.
int bounded(int value, int lo, int hi)
{
    // std::clamp is undefined when hi is below lo; this order is not: bounded(50, 14, -20) gives
    // 14.
    return std::max(lo, std::min(value, hi));
}

// Holds references to the caller's rectangles, so a Layout must not outlive the call that built
// it; pw and ph are the card's current size.
struct Layout {
    const QRect& w;
    const QRect& s;
    const std::optional<QRect>& t;
    int pw;
    int ph;

    // False without a toolbar, so a true result also proves that t may be dereferenced.
    bool collides(const QRect& candidate) const { return t && candidate.intersects(*t); }

    int centred_x() const
    {
        return bounded(w.left() + (w.width() - pw) / 2, s.left() + kGap, s.right() + 1 - pw - kGap);
    }

    QPoint corner() const
    {
        const QPoint top_right(s.right() - pw - 13, s.top() + kGap);
        if (!collides(QRect(top_right, QSize(pw, ph))))
            return top_right;
        if (t && t->bottom() + kGap + ph <= s.bottom() + 1 - kGap)
            return {s.right() - pw - 13, t->bottom() + kGap};
        return {s.left() + kGap, s.top() + kGap};
    }
};

std::optional<QPoint> above_or_below_vertical(const Layout& l)
{
    const QRect& w = l.w;
    const int above_edge = l.t && l.t->bottom() >= w.top() - l.ph - 28 ? l.t->top() - kGap : w.top() - kGap;
    const int above = above_edge - l.ph;
    if (above >= l.s.top() + kGap) {
        const QPoint p(l.centred_x(), above);
        if (!l.collides(QRect(p, QSize(l.pw, l.ph))))
            return p;
    }
    const int below = l.t && w.bottom() + 1 + l.ph + 28 >= l.t->top() ? l.t->bottom() + kGap : w.bottom() + 1 + kGap;
    if (below + l.ph <= l.s.bottom() + 1 - kGap) {
        const QPoint p(l.centred_x(), below);
        if (!l.collides(QRect(p, QSize(l.pw, l.ph))))
            return p;
    }
    return std::nullopt;
}

QPoint vertical_position(const Layout& l, int max_length)
{
    const QRect& w = l.w;
    const QRect& s = l.s;
    // The collision test uses the longest the card can become, so that growth along the scroll
    // axis does not run into a toolbar that the present size clears.
    const int length = std::max(l.ph, max_length);
    const int y0 = std::max(s.top() + kGap, std::min(s.bottom() + 1 - length - kGap, w.bottom() + 1 - length));
    auto column_collides = [&](int x) { return l.collides(QRect(x, y0, l.pw, length)); };
    int x = w.right() + 15;
    if (column_collides(x))
        x = l.t->right() + 15;
    if (x + l.pw - 1 > s.right() - kGap) {
        x = w.left() - l.pw - kGap;
        if (column_collides(x))
            x = l.t->left() - l.pw - kGap;
        if (x < s.left() + kGap)
            return above_or_below_vertical(l).value_or(l.corner());
    }
    // Uses the current height, so the card's bottom lines up with the window's: where the screen
    // has room, ph 300 and w.bottom() 799 give y 500, and a taller card starts higher until the
    // top margin stops it.
    return {x, std::max(s.top() + kGap, std::min(s.bottom() + 1 - l.ph - kGap, w.bottom() + 1 - l.ph))};
}

QPoint horizontal_position(const Layout& l)
{
    const QRect& w = l.w;
    const QRect& s = l.s;
    const int x_aligned = bounded(w.right() + 1 - l.pw, s.left() + kGap, s.right() + 1 - l.pw - kGap);
    const int above_edge = l.t && l.t->bottom() < w.top() ? l.t->top() - kGap : w.top() - kGap;
    const int above = above_edge - l.ph;
    if (above >= s.top() + kGap && !l.collides(QRect(x_aligned, above, l.pw, l.ph)))
        return {x_aligned, above};
    const bool toolbar_below = l.t && l.t->top() >= w.bottom() + 1 && l.t->bottom() + 15 > w.bottom() + 1 + kGap;
    const int below = toolbar_below ? l.t->bottom() + 15 : w.bottom() + 1 + kGap;
    if (below + l.ph <= s.bottom() + 1 - kGap)
        return {x_aligned, below};
    const int y = bounded(w.top() + (w.height() - l.ph) / 2, s.top() + kGap, s.bottom() + 1 - l.ph - kGap);
    if (w.right() + 15 + l.pw - 1 <= s.right() - kGap && !l.collides(QRect(w.right() + 15, y, l.pw, l.ph)))
        return {w.right() + 15, y};
    const int left = w.left() - l.pw - kGap;
    if (left >= s.left() + kGap && !l.collides(QRect(left, y, l.pw, l.ph)))
        return {left, y};
    return l.corner();
}

} // namespace

QPoint toolbar_position(const QRect& w, const QRect& s, QSize toolbar, int g)
{
    const int tw = toolbar.width();
    const int th = toolbar.height();
    const int x = bounded(w.left() + (w.width() - tw) / 2, s.left() + g, s.right() - tw - g);
    // With s.top() 0, g 10 and a 40 high toolbar, a window top of 60 still fits it at y 10; at 59
    // the space below is tried.
    if (w.top() - th - g >= s.top() + g)
        return {x, w.top() - th - g};
    if (w.bottom() + 1 + g + th <= s.bottom() - g)
        return {x, w.bottom() + 1 + g};
    const int y = bounded(w.top() + (w.height() - th) / 2, s.top() + g, s.bottom() - th - g);
    if (w.left() - tw - g < s.left() + g)
        return {bounded(w.left() + w.width() + g, s.left() + g, s.right() - tw - g), y};
    return {w.left() - tw - g, y};
}

QPoint preview_position(bool vertical, const QRect& window, const QRect& screen, const std::optional<QRect>& toolbar,
                        QSize content, int max_length)
{
    const Layout layout{window, screen, toolbar, content.width(), content.height()};
    return vertical ? vertical_position(layout, max_length) : horizontal_position(layout);
}

} // namespace velqa
