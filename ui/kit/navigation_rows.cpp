/*
 * Draws and measures the side navigation's rows, wraps sub-item text and moves the accent bar to
 * the selected row. Both row kinds paint through paintRowBackground, which also leaves the
 * painter's font and pen ready for their text, and they measure with the same navigation_font and
 * insets, so text fits the space it was measured for. Rows report hovering and arrow presses
 * through callbacks and change no selection themselves. The indicator lies over its parent and
 * watches the tracked rows; scheduleSync queues one sync, which picks the target and starts the
 * glide, and each paint takes the bar's place from currentRect.
 */
#include "ui/kit/navigation_rows.h"

#include "ui/color_text.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/motion.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace velqa {
namespace {

const QColor kIndicatorColor(0x6F, 0x8F, 0xAB);

// Left of a row's text: icon inset, icon and gap, each rounded on its own.
int text_left()
{
    return dialog_px(12) + dialog_px(16) + dialog_px(12);
}

// Widens to whole pixels plus one on each side, so antialiased edges are erased too: a bar from x
// 0.4 to 3.4 touches pixels 0 to 3 and repaints -1 to 4.
QRect repaint_rect(const QRectF& r)
{
    return r.toAlignedRect().adjusted(-1, -1, 1, 1);
}

// A word of a row's text and what stands between it and the word before: a space, or nothing
// where a zero-width space marked the end of a word.
struct RowWord {
    QString gap;
    QString text;
};

// Splits at spaces and word marks. "ab  cd", a mark, then "ef" gives ab with no gap, cd with one
// space (runs collapse) and ef with no gap. A trailing separator adds no word.
std::vector<RowWord> row_words(const QString& text)
{
    std::vector<RowWord> words;
    QString gap;
    QString current;
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != kWordMark) {
            current += c;
            continue;
        }
        // The word takes the gap that stood before it and resets it, so a word mark leaves the
        // next gap empty while a space fills it below.
        if (!current.isEmpty())
            words.push_back({std::exchange(gap, QString()), std::exchange(current, QString())});
        if (c == QLatin1Char(' '))
            gap = QStringLiteral(" ");
    }
    if (!current.isEmpty())
        words.push_back({gap, current});
    return words;
}

// A word wider than a line breaks where the font's own rules allow, or anywhere.
QStringList break_inside_word(const QString& word, const QFont& font, int width)
{
    QTextLayout layout(word, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList pieces;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A line has no extent until its width is set, so this must come before its start and
        // length are read.
        line.setLineWidth(width);
        pieces << word.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return pieces;
}

} // namespace

QString without_word_marks(const QString& text)
{
    QString shown = text;
    shown.remove(kWordMark);
    return shown;
}

// Fills lines greedily: at width 100, words of 40 and 50 with a 5 wide space share a line (95),
// and a following word of 30 opens the next.
QStringList wrap_row_text(const QString& text, const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    QStringList lines;
    QString line;
    for (const RowWord& word : row_words(text)) {
        const QString joined = line.isEmpty() ? word.text : line + word.gap + word.text;
        if (metrics.horizontalAdvance(joined) <= width) {
            line = joined;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        if (metrics.horizontalAdvance(word.text) <= width) {
            line = word.text;
            continue;
        }
        QStringList pieces = break_inside_word(word.text, font, width);
        // The last piece stays open as the current line so that the next word can still join it. A
        // word from row_words is never empty, so there is a piece to take.
        line = pieces.takeLast();
        lines << pieces;
    }
    // An empty text still yields one empty line, so the result always has at least one.
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

QFont navigation_font()
{
    QFont font = QApplication::font();
    font.setFamilies(installed_ui_font_families());
    font.setPixelSize(dialog_px(14));
    return font;
}

// Tab focus only: a mouse click does not give the row focus and so does not bring up the focus
// outline. The hover attribute makes the row repaint on enter and leave, which the underMouse fill
// relies on.
NavRowButton::NavRowButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setAttribute(Qt::WA_Hover);
    setFont(navigation_font());
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void NavRowButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    if (hoverCallback)
        hoverCallback(true);
}

void NavRowButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    if (hoverCallback)
        hoverCallback(false);
}

void NavRowButton::paintRowBackground(QPainter& painter)
{
    const UIThemeTokens& t = theme_tokens();
    painter.setRenderHint(QPainter::Antialiasing);
    const int r = dialog_px(4);
    const bool selected = isSelected();
    if (selected || underMouse() || isDown()) {
        QColor fill = parse_color(t.subtle_fill_hover);
        // A pressed row that is not selected gets two thirds of the hover fill's alpha, for
        // instance 10 instead of 15. A selected row keeps the full fill while pressed.
        if (isDown() && !selected)
            fill.setAlpha(2 * fill.alpha() / 3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(0, 0, width(), height()), r, r);
        // A row tracked by a NavIndicator leaves the bar to it; drawing one here too would show a
        // second bar during a glide.
        if (selected && !indicatorManaged) {
            const double bar_w = dialog_px(3);
            painter.setBrush(kIndicatorColor);
            painter.drawRoundedRect(QRectF(0, (height() - dialog_px(16)) * 0.5, bar_w, dialog_px(16)), bar_w * 0.5,
                                    bar_w * 0.5);
        }
    }
    if (hasFocus()) {
        painter.setPen(QPen(kIndicatorColor, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset centres the one-pixel pen on the outermost pixels, keeping the
        // outline sharp and inside the row.
        painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), r, r);
    }
    painter.setFont(navigation_font());
    painter.setPen(parse_color(t.text_primary));
}

NavItemButton::NavItemButton(const QString& text, QWidget* parent) : NavRowButton(text, parent)
{
    setFixedHeight(dialog_px(36));
    arrowAnimation.setEasingCurve(motion::fluent_easing());
    connect(&arrowAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setArrowAngle(value.toDouble()); });
}

void NavItemButton::setArrowAngle(double angle)
{
    arrowAngle = angle;
    update();
}

// A checked row gives up its selected look only while it is both highlighted and expanded, which
// lets a sub-item row carry the bar. Once collapsed it counts as selected again.
bool NavItemButton::isSelected() const
{
    return isChecked() && !(highlighted && expanded);
}

QRect NavItemButton::arrowZone() const
{
    return {width() - dialog_px(32), 0, dialog_px(32), height()};
}

QSize NavItemButton::sizeHint() const
{
    const int advance = QFontMetrics(navigation_font()).horizontalAdvance(text());
    return {(expandable ? dialog_px(32) : dialog_px(12)) + advance + dialog_px(12) + dialog_px(16) + dialog_px(12),
            dialog_px(36)};
}

// Zero width lets a layout squeeze the row below its text; painting then clamps the text width at
// 0.
QSize NavItemButton::minimumSizeHint() const
{
    return {0, dialog_px(36)};
}

void NavItemButton::mousePressEvent(QMouseEvent* event)
{
    if (expandable && event->button() == Qt::LeftButton) {
        const QPointF pos = event->position();
        // Rounding can land one past the last pixel: in a row 200 wide, x 199.6 becomes 200. The
        // inclusive comparison below still counts that as the arrow.
        const QPoint p(static_cast<int>(std::round(pos.x())), static_cast<int>(std::round(pos.y())));
        const QRect zone = arrowZone();
        // Edges included on every side.
        if (p.x() >= zone.left() && p.x() <= zone.left() + zone.width() && p.y() >= zone.top() &&
            p.y() <= zone.top() + zone.height()) {
            // QPushButton never sees this press, so the arrow neither checks nor clicks the row.
            // The flag makes mouseReleaseEvent swallow the release that follows.
            arrowPressed = true;
            event->accept();
            if (arrowCallback)
                arrowCallback();
            return;
        }
    }
    NavRowButton::mousePressEvent(event);
}

void NavItemButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (arrowPressed) {
        arrowPressed = false;
        event->accept();
        return;
    }
    NavRowButton::mouseReleaseEvent(event);
}

void NavItemButton::keyPressEvent(QKeyEvent* event)
{
    // The drawn angle decides, not the expanded flag: up to 90 degrees only Right asks for a
    // change, beyond that only Left. Keys that do not apply go on to QPushButton.
    if (expandable && arrowCallback &&
        ((event->key() == Qt::Key_Right && arrowAngle <= 90) || (event->key() == Qt::Key_Left && arrowAngle > 90))) {
        arrowCallback();
        return;
    }
    NavRowButton::keyPressEvent(event);
}

void NavItemButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintRowBackground(painter);
    const int s = dialog_px(16);
    if (!icon().isNull()) {
        const QPixmap pixmap = icon().pixmap(QSize(s, s), devicePixelRatioF(), QIcon::Normal, QIcon::Off);
        painter.drawPixmap(QPoint(dialog_px(12), (height() - s) / 2), pixmap);
    }
    const int reserve = expandable ? dialog_px(32) : dialog_px(12);
    const int left = text_left();
    painter.drawText(QRect(left, 0, std::max(0, width() - left - reserve), height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    if (!expandable)
        return;
    painter.save();
    const QRect zone = arrowZone();
    // The origin moves to the middle of the zone so that the chevron, whose points lie evenly
    // around (0, 0), turns in place.
    painter.translate(QPointF(zone.center()) + QPointF(0.5, 0.5));
    painter.rotate(arrowAngle);
    painter.setPen(
        QPen(parse_color(theme_tokens().text_secondary), dialog_pxf(1.5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QPointF chevron[] = {
        {-dialog_pxf(5.5), -dialog_pxf(2.75)}, {0, dialog_pxf(2.75)}, {dialog_pxf(5.5), -dialog_pxf(2.75)}};
    painter.drawPolyline(chevron, 3);
    painter.restore();
}

NavSubButton::NavSubButton(const QString& text, QWidget* parent) : NavRowButton(text, parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask for heightForWidth, and wrapped text would not get
    // its extra height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize NavSubButton::sizeHint() const
{
    return {text_left() + dialog_px(12) + QFontMetrics(navigation_font()).horizontalAdvance(without_word_marks(text())),
            dialog_px(36)};
}

QSize NavSubButton::minimumSizeHint() const
{
    return {0, dialog_px(36)};
}

// Used for both height and painting, so the lines drawn are those the height was computed for. The
// width is kept at 1 or more for very narrow rows.
QStringList NavSubButton::lines(int width) const
{
    return wrap_row_text(text(), navigation_font(), std::max(width - text_left() - dialog_px(12), 1));
}

// With 20 pixel lines and 8 pixel padding, three lines need 76. One line of 18 needs 34 and is
// raised to the 36 minimum.
int NavSubButton::heightForWidth(int width) const
{
    const int text_height = int(lines(width).size()) * QFontMetrics(navigation_font()).lineSpacing();
    return std::max(dialog_px(36), text_height + 2 * dialog_px(8));
}

void NavSubButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintRowBackground(painter);
    const QStringList shown = lines(width());
    const int line_height = painter.fontMetrics().lineSpacing();
    const int text_width = std::max(0, width() - text_left() - dialog_px(12));
    int top = (height() - int(shown.size()) * line_height) / 2;
    for (const QString& line : shown) {
        painter.drawText(QRect(text_left(), top, text_width, line_height),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        top += line_height;
    }
}

void NavSeparator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int left = dialog_px(13);
    // The last column drawn: at width 100 and an inset of 13 the line runs from 13 to 86. At width
    // 26 right falls below left and nothing is drawn.
    const int right = width() - 1 - dialog_px(13);
    if (right >= left)
        painter.fillRect(QRect(left, height() / 2, right - left + 1, 1), parse_color(theme_tokens().divider));
}

// Needs a parent, whose resizes it follows to keep covering it. Mouse events pass through to the
// rows beneath.
NavIndicator::NavIndicator(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    parent->installEventFilter(this);
    animation.setEasingCurve(motion::fluent_easing());
    connect(&animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress = value.toDouble();
        repaintRects();
    });
}

// Tracking order is priority, since sync takes the first selected row. A row created later would
// stack above the indicator, hence the raise.
void NavIndicator::track(NavRowButton* row)
{
    tracked.append(row);
    row->indicatorManaged = true;
    row->installEventFilter(this);
    raise();
}

// Several changes in one go end in a single sync once control returns to the event loop, so
// passing states in between start no glide.
void NavIndicator::scheduleSync()
{
    if (syncPending)
        return;
    syncPending = true;
    QMetaObject::invokeMethod(this, "sync", Qt::QueuedConnection);
}

QRectF NavIndicator::currentRect() const
{
    if (!target)
        return {};
    const QPoint p = target->mapTo(parentWidget(), QPoint(0, 0));
    const QRectF bar(p.x(), p.y() + (target->height() - dialog_px(16)) * 0.5, dialog_px(3), dialog_px(16));
    // During a glide the bar is interpolated towards the target's present place, so it follows a
    // row that moves: from y 10 to 82, half way is 46. It is clipped to the row's visible part
    // only after arriving.
    if (progress < 1) {
        const auto lerp = [this](double a, double b) { return a + (b - a) * progress; };
        return {lerp(fromRect.x(), bar.x()), lerp(fromRect.y(), bar.y()), lerp(fromRect.width(), bar.width()),
                lerp(fromRect.height(), bar.height())};
    }
    const QRectF visible = QRectF(target->visibleRegion().boundingRect()).translated(p);
    return bar.intersected(visible);
}

void NavIndicator::repaintRects()
{
    // The place last painted must be erased and the new one drawn, so both are marked.
    for (const QRectF& r : {drawnRect, currentRect()})
        if (r.width() > 0 && r.height() > 0)
            update(repaint_rect(r));
}

void NavIndicator::sync()
{
    syncPending = false;
    // While frozen the target stays as it is. The request is used up, so a new sync is needed
    // afterwards to pick up a changed selection.
    if (frozen) {
        repaintRects();
        return;
    }
    tracked.removeIf([](const QPointer<NavRowButton>& row) { return row.isNull(); });
    NavRowButton* candidate = nullptr;
    for (const QPointer<NavRowButton>& row : tracked)
        if (row->isSelected() && row->isVisibleTo(parentWidget())) {
            candidate = row;
            break;
        }
    if (candidate == target.data()) {
        savedRect = {};
        repaintRects();
        return;
    }
    // Read before target and progress change: a glide interrupted half way continues from where
    // the bar is. savedRect stands in when the bar has no visible place, and serves one sync at
    // most.
    QRectF start = currentRect();
    if (start.isEmpty())
        start = savedRect;
    savedRect = {};
    target = candidate;
    animation.stop();
    progress = 1.0;
    const int duration = motion::effective_duration(motion::kMediumDuration);
    if (target && !start.isEmpty() && isVisible() && duration > 0) {
        fromRect = start;
        progress = 0;
        {
            // Setting the values may emit valueChanged and overwrite progress. The block ends
            // before start, because the glide needs those signals.
            const QSignalBlocker blocker(&animation);
            animation.setDuration(duration);
            animation.setStartValue(0.0);
            animation.setEndValue(1.0);
        }
        animation.start();
    }
    repaintRects();
}

bool NavIndicator::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == parentWidget() && type == QEvent::Resize)
        setGeometry(0, 0, parentWidget()->width(), parentWidget()->height());
    if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show || type == QEvent::Hide)
        repaintRects();
    return false;
}

void NavIndicator::paintEvent(QPaintEvent*)
{
    const QRectF r = currentRect();
    // Recorded even when empty, so that repaintRects does not keep erasing a bar that is gone.
    drawnRect = r;
    if (r.width() <= 0 || r.height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kIndicatorColor);
    painter.drawRoundedRect(r, r.width() * 0.5, r.height() == 0 ? 0 : r.width() * 0.5);
}

} // namespace velqa
