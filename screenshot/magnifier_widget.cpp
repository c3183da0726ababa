/*
 * Paints an enlarged square of the scene's background image near the pointer, with position,
 * colour text and key hints below it. move_to() stores the pointer position, asks is_active()
 * whether the panel may show and place() where it fits; the paint event then brings the cached
 * sample and fonts up to date before drawing. Changes of zoom or UI scale drop cached data, and
 * the next paint rebuilds it. The free functions hold the zoom and placement arithmetic and touch
 * no widget state.
 */
#include "screenshot/magnifier_widget.h"

#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/items/background_item.h"
#include "canvas/selection_model.h"
#include "canvas/tools/tool_controller.h"
#include "core/global_constants.h"
#include "core/logger.h"
#include "settings/appearance_settings.h"
#include "settings/color_formats.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

const char* const kTag = "Magnifier";
const char* const kMagnifierContext = "MagnifierOverlay";
// Slack for comparing zoom levels with their limits, so a tiny floating-point excess does not put
// a level out of range.
constexpr double kEpsilon = 1e-9;
constexpr double kStep = 0.25;

QPen square_pen(const QColor& color, int width)
{
    return QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

int half_even(double value)
{
    return static_cast<int>(round_half_even(value));
}

QFont family_font(int point_size)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setBold(true);
    // QFont accepts only point sizes above zero, so a small scale factor must not round down to 0.
    font.setPointSize(std::max(1, point_size));
    return font;
}

// Shrinks the start size until the text fits the width (never below 5 points).
QFont fitted_font(const QString& text, int width, int start_size)
{
    // A text that is still too wide at 5 points is returned at that size, so the result does not
    // guarantee a fit.
    QFont font = family_font(start_size);
    while (QFontMetrics(font).horizontalAdvance(text) > width && font.pointSize() > 5)
        font.setPointSize(font.pointSize() - 1);
    return font;
}

// Compares the texts at one fixed size and keeps the first of equally wide ones. An empty list
// gives a null string.
QString widest(const QStringList& texts)
{
    const QFontMetrics metrics(family_font(11));
    QString best;
    for (const QString& text : texts) {
        if (best.isNull() || metrics.horizontalAdvance(text) > metrics.horizontalAdvance(best))
            best = text;
    }
    return best;
}

// True while zoom is within the limits and still samples count pixels. step_magnifier_zoom() walks
// until this turns false, which marks either the next band or a limit.
bool in_band(double zoom, double zoom_min, double zoom_max, int count)
{
    return zoom_min - kEpsilon <= zoom && zoom <= zoom_max + kEpsilon && magnifier_sample_count(zoom) == count;
}

} // namespace

int magnifier_sample_count(double zoom)
{
    // Zoom 4 gives 48 / 4 = 12, raised to 13; zoom 10 gives 4, raised to 5. An odd count leaves a
    // single middle pixel for the crosshair. Zoom has to be above zero for the division.
    int n = std::max(4, static_cast<int>(48.0 / zoom));
    if (n % 2 == 0)
        ++n;
    return n;
}

double snap_magnifier_zoom(double zoom, double zoom_max)
{
    double z = zoom;
    // Levels with the same sample count show the same pixels, so the highest of them represents
    // the band. 4.25, 4.5 and 4.75 all sample 11 pixels and 5 samples 9, so 4.25 snaps to 4.75 if
    // zoom_max allows it.
    while (z + kStep <= zoom_max + kEpsilon && magnifier_sample_count(z + kStep) == magnifier_sample_count(z))
        z += kStep;
    return std::min(z, zoom_max);
}

double step_magnifier_zoom(double zoom, int steps, double zoom_min, double zoom_max)
{
    if (steps == 0)
        return zoom;
    const double delta = steps > 0 ? kStep : -kStep;
    double c = zoom;
    for (int i = 0; i < std::abs(steps); ++i) {
        const int band = magnifier_sample_count(c);
        // Leaves the current band in quarter steps, then settles on the top of the band reached.
        // One step up from 4 (13 pixels) reaches 4.25 and snaps to 4.75; one step down from there
        // passes 4.5 and 4.25 and stops at 4. A walk past a limit is clamped back to it, so extra
        // steps change nothing.
        while (in_band(c, zoom_min, zoom_max, band))
            c += delta;
        c = snap_magnifier_zoom(std::clamp(c, zoom_min, zoom_max), zoom_max);
    }
    return c;
}

QPoint magnifier_panel_position(QPoint p, QSize panel, QSize area, int offset)
{
    int x = p.x() + offset;
    // Right of and below the pointer is preferred, and each axis flips on its own when the far
    // margin would be crossed. With offset 16, panel width 172 and area width 1000, a pointer at
    // 800 would end at 988, beyond 984, so x becomes 800 - 16 - 172 = 612. The max() keeps a
    // flipped panel from starting before the near margin.
    if (p.x() + offset + panel.width() > area.width() - offset)
        x = std::max(offset, p.x() - offset - panel.width());
    int y = p.y() + offset;
    if (p.y() + offset + panel.height() > area.height() - offset)
        y = std::max(offset, p.y() - offset - panel.height());
    return {x, y};
}

std::optional<QPoint> magnifier_clear_position(QPoint p, QSize panel, QSize area, int offset, const QList<QRect>& kept)
{
    const auto clear = [&kept](const QRect& r) {
        return std::none_of(kept.begin(), kept.end(), [&r](const QRect& k) { return k.intersects(r); });
    };
    if (!clear(QRect(p, QSize(1, 1))))
        return std::nullopt;
    const QPoint first = magnifier_panel_position(p, panel, area, offset);
    // The preferred place is taken without the inside test below, so in an area too small for the
    // panel it may overhang.
    if (clear(QRect(first, panel)))
        return first;
    // Mirrors each axis to the side of the pointer that the first place did not use. These
    // coordinates are not clamped, so the inside test has to reject the ones that cross the
    // margin. The vertical mirror is tried first, then the horizontal one, then both.
    const int other_x = first.x() > p.x() ? p.x() - offset - panel.width() : p.x() + offset;
    const int other_y = first.y() > p.y() ? p.y() - offset - panel.height() : p.y() + offset;
    const QRect inside(QPoint(offset, offset), area - QSize(2 * offset, 2 * offset));
    for (const QPoint candidate : {QPoint(first.x(), other_y), QPoint(other_x, first.y()), QPoint(other_x, other_y)}) {
        const QRect r(candidate, panel);
        if (inside.contains(r) && clear(r))
            return candidate;
    }
    return std::nullopt;
}

MagnifierWidget::MagnifierWidget(QWidget* parent, CanvasScene* scene, CanvasView* view, ToolSettingsManager* settings)
    : QWidget(parent), scene_(scene), view_(view), settings_(settings)
{
    const AppearanceSettings& look = AppearanceSettings::instance();
    theme_color_ = look.theme_color;
    mask_color_ = look.mask_color;
    if (settings_) {
        enabled_ = settings_->magnifier_enabled();
        grid_ = settings_->magnifier_grid();
        hint_ = settings_->magnifier_hint();
        selection_ = settings_->magnifier_selection();
        zoom_ = settings_->read_key(QStringLiteral("magnifier_zoom")).toDouble();
        zoom_min_ = settings_->key_default(QStringLiteral("magnifier_zoom_min")).toDouble();
        zoom_max_ = settings_->key_default(QStringLiteral("magnifier_zoom_max")).toDouble();
    }
    // Has to be loaded before apply_scale(), because the panel height depends on the hint lines
    // and those depend on the number of formats.
    formats_ = enabled_color_formats(load_color_formats(settings_));
    // The stored level may lie outside the limits or in the middle of a band. Starting from a
    // band's top lets change_zoom() recognise a step that leads nowhere by plain equality.
    // std::clamp needs zoom_min_ to be no greater than zoom_max_.
    zoom_ = snap_magnifier_zoom(std::clamp(zoom_, zoom_min_, zoom_max_), zoom_max_);
    apply_scale();
    connect(UIScaleManager::instance(), &UIScaleManager::scale_changed, this, &MagnifierWidget::apply_scale);
    if (scene_) {
        connect(scene_->selection_model(), &SelectionModel::rectChanged, this,
                &MagnifierWidget::on_selection_rect_changed);
        // The toolbar comes up with the confirmation: after it, the panel steps off it.
        connect(scene_->selection_model(), &SelectionModel::confirmed, this,
                [this] { QTimer::singleShot(0, this, &MagnifierWidget::keep_controls_clear); });
    }
    // Mouse input goes to whatever lies beneath the panel, so it does not get in the way of the
    // canvas it follows.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    raise();
}

void MagnifierWidget::apply_scale()
{
    // Set first, since panel_height() and the resize below read these values. They are listed in
    // the order of the fields of Metrics, so a field added in the middle shifts the rest.
    metrics_ = {ui_px(172), ui_px(126), ui_px(172), ui_px(20), ui_px(10), ui_px(16), ui_px(6)};
    zoom_font_ = family_font(half_even(10 * ui_scale_factor()));
    // The emptied optionals make ensure_fonts() fit the texts again to the new panel width.
    info_font_.reset();
    hint_font_.reset();
    sample_valid_ = false;
    sample_ = {};
    resize(metrics_.panel_width, panel_height());
    update();
}

// Both the panel height and the rows drawn by paint_info() follow this list, so a hint added here
// gets its space as well. The Shift hint appears under the same condition that lets
// cycle_color_format() do anything.
QStringList MagnifierWidget::hint_texts() const
{
    QStringList hints;
    if (!hint_)
        return hints;
    if (formats_.size() > 1)
        hints.append(velqa::tr("Shift: Switch color format", kMagnifierContext));
    hints.append(velqa::tr("C: Copy color value", kMagnifierContext));
    return hints;
}

int MagnifierWidget::hint_line_count() const
{
    return int(hint_texts().size());
}

int MagnifierWidget::panel_height() const
{
    // The 2 stands for the position and colour rows. With two hints and ui_px() returning its
    // argument unchanged, this is 126 + 4 * 20 + 10 = 216.
    return metrics_.image_height + (hint_line_count() + 2) * metrics_.row_height + metrics_.info_margin;
}

bool MagnifierWidget::is_active() const
{
    if (!enabled_ || !has_position_ || !scene_ || !view_)
        return false;
    // The panel stays away while the smart edit controller is in one of these three states. A view
    // without a controller skips the test.
    if (const SmartEditController* edit = view_->smart_edit()) {
        const int state = edit->state();
        if (state == SmartEditController::moving_state || state == SmartEditController::dragging_handle ||
            state == SmartEditController::holding_button)
            return false;
    }
    // Until the selection is confirmed the tool does not matter. Afterwards the panel shows only
    // with no tool or with the cursor tool; a scene without a tool controller counts as having no
    // tool.
    if (!scene_->selection_model()->is_confirmed())
        return true;
    const ToolController* tools = scene_->tool_controller();
    const QString tool = tools ? tools->current_tool_id() : QString();
    return tool.isEmpty() || tool == QLatin1String("cursor");
}

void MagnifierWidget::move_to(QPointF scene_point)
{
    // Stored before any check, so colour lookup and copying work from the latest point even while
    // the panel is hidden.
    position_ = scene_point;
    has_position_ = true;
    if (!is_active()) {
        if (isVisible())
            hide();
        return;
    }
    // The panel is positioned before it is shown, so it does not appear for a moment at its
    // previous place.
    if (!place()) {
        if (isVisible())
            hide();
        return;
    }
    if (isHidden()) {
        show();
        raise();
    }
    update();
}

// On false the widget has not been moved and would still cover whatever it covered, so the callers
// hide it.
bool MagnifierWidget::place()
{
    QWidget* parent = parentWidget();
    if (!parent) {
        move(0, 0);
        return true;
    }
    // The scene point is used directly as a global screen point, which relies on scene coordinates
    // being those of the desktop.
    const QPoint global(half_even(position_.x()), half_even(position_.y()));
    const QPoint local = parent->mapFromGlobal(global);
    const std::optional<QPoint> at = magnifier_clear_position(local, QSize(metrics_.panel_width, panel_height()),
                                                              parent->size(), metrics_.pointer_offset, kept_clear());
    if (at)
        move(*at);
    return at.has_value();
}

QList<QRect> MagnifierWidget::kept_clear() const
{
    QList<QRect> kept;
    const QWidget* parent = parentWidget();
    if (!parent)
        return kept;
    for (const QObject* child : parent->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        // A child that covers the whole parent is skipped too, since keeping clear of it would
        // leave no place at all. Child windows have their own screen geometry and do not belong in
        // this comparison of parent coordinates.
        if (!widget || widget == this || widget == view_ || widget->isWindow() || !widget->isVisible() ||
            widget->testAttribute(Qt::WA_TransparentForMouseEvents) || widget->geometry().contains(parent->rect()))
            continue;
        kept.append(widget->geometry());
    }
    return kept;
}

void MagnifierWidget::keep_controls_clear()
{
    if (has_position_ && isVisible() && !place())
        hide();
}

void MagnifierWidget::dismiss()
{
    if (!has_position_)
        return;
    // Without a position is_active() is false, so nothing brings the panel back before the next
    // move_to().
    has_position_ = false;
    hide();
}

// Repaints or hides, but never shows: a hidden panel returns only through move_to(), which also
// finds its place.
void MagnifierWidget::refresh()
{
    if (!has_position_)
        return;
    if (is_active())
        update();
    else if (isVisible())
        hide();
}

void MagnifierWidget::on_selection_rect_changed()
{
    if (selection_ && has_position_)
        refresh();
}

void MagnifierWidget::change_zoom(int steps)
{
    if (steps == 0)
        return;
    const double next = step_magnifier_zoom(zoom_, steps, zoom_min_, zoom_max_);
    // At a limit the walk comes back to the current level, so nothing is stored, logged or
    // repainted.
    if (next == zoom_)
        return;
    zoom_ = next;
    if (settings_) {
        const QString path = QStringLiteral("app/magnifier_zoom");
        if (QSettings* store = settings_->store_for_path(path))
            store->setValue(path, zoom_);
    }
    log_debug({"调整倍数: {zoom_factor:.2f}x", {{"zoom_factor", zoom_}}}, kTag);
    // update_sample() recognises its cache by pointer pixel alone and would otherwise keep a
    // square sized for the old zoom.
    sample_valid_ = false;
    sample_ = {};
    update();
}

void MagnifierWidget::cycle_color_format()
{
    if (formats_.size() <= 1)
        return;
    current_format_ = (current_format_ + 1) % int(formats_.size());
    update();
}

QPoint MagnifierWidget::pointer_pixel() const
{
    const QRectF area = scene_ ? scene_->scene_rect() : QRectF();
    // Taking off the scene origin turns a desktop position into an image pixel: with the origin at
    // x -1920, a pointer at -1900 reads column 20.
    return {static_cast<int>(position_.x() - area.x()), static_cast<int>(position_.y() - area.y())};
}

QColor MagnifierWidget::pointer_color() const
{
    if (!has_position_ || !scene_ || !scene_->background_item())
        return Qt::white;
    const QImage image = scene_->background_item()->image();
    const QPoint p = pointer_pixel();
    if (image.isNull() || !image.rect().contains(p))
        return Qt::white;
    return image.pixelColor(p);
}

QString MagnifierWidget::color_text() const
{
    if (formats_.isEmpty())
        return {};
    const int index = current_format_ >= 0 && current_format_ < formats_.size() ? current_format_ : 0;
    return formats_[index].format_color(pointer_color());
}

bool MagnifierWidget::copy_color()
{
    if (!has_position_)
        return false;
    const QString text = color_text();
    if (text.isEmpty())
        return false;
    // The clipboard takes ownership of this object, so it is not deleted here.
    auto* data = new QMimeData;
    data->setText(text);
    // The quoted value names a native Windows clipboard format, which travels beside the plain
    // text with a payload of its own.
    const QString mime = QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(COLOR_CLIPBOARD_FORMAT);
    data->setData(mime, QByteArray("1"));
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    return true;
}

void MagnifierWidget::update_sample()
{
    const QPoint p = pointer_pixel();
    // Movement within one pixel reuses the copy. The pixel is the whole key, so code that changes
    // anything else the sample depends on has to clear sample_valid_.
    if (sample_valid_ && sample_pixel_ == p && !sample_.isNull())
        return;
    if (!scene_ || !scene_->background_item())
        return;
    const QImage image = scene_->background_item()->image();
    const int n = magnifier_sample_count(zoom_);
    // The square is cut at the image's edges. With the pointer at column 3 and n 13 it would span
    // -3 to 9 and is cut to 0 to 9, 10 columns wide. sample_origin_ records the corner after the
    // cut, which paint_image() needs to keep the pointer pixel in the centre.
    const QRect square = QRect(p.x() - n / 2, p.y() - n / 2, n, n).intersected(image.rect());
    if (square.isEmpty())
        return;
    sample_pixel_ = p;
    sample_valid_ = true;
    sample_origin_ = square.topLeft();
    sample_ = image.copy(square);
}

void MagnifierWidget::ensure_fonts()
{
    if (info_font_ && hint_font_)
        return;
    const int a = ui_px(6);
    const int s = ui_px(16);
    const int g = ui_px(6);
    const int width = metrics_.panel_width;
    const int start = std::max(5, half_even(13 * ui_scale_factor()));
    QString coordinates = QStringLiteral("(15360, 4320)");
    if (scene_) {
        // The scene's far corner serves as the sample for a long position text; the literal above
        // is used only when there is no scene.
        const QRectF area = scene_->scene_rect();
        coordinates = QStringLiteral("(%1, %2)")
                          .arg(static_cast<int>(area.x() + area.width()))
                          .arg(static_cast<int>(area.y() + area.height()));
    }
    const QFont coordinate_font = fitted_font(coordinates, width - 2 * a, start);
    // White, written in each enabled format, serves as the sample for the width of the colour
    // text. Its row also gives up room for the swatch and the gap beside it.
    QStringList white_texts;
    for (const ColorFormat& format : formats_)
        white_texts.append(format.format_color(Qt::white));
    const QFont colour_font = fitted_font(widest(white_texts), width - 2 * a - g - s, start);
    // The position and colour rows share one font, so the smaller fit wins and both texts stay
    // within their rows.
    info_font_ = colour_font.pointSize() < coordinate_font.pointSize() ? colour_font : coordinate_font;
    // Both hints are measured even when only one is shown, so the hint size does not depend on the
    // number of formats.
    const QString hint = widest({velqa::tr("Shift: Switch color format", kMagnifierContext),
                                 velqa::tr("C: Copy color value", kMagnifierContext)});
    hint_font_ = fitted_font(hint, width - 2 * a, std::max(5, half_even(9 * ui_scale_factor())));
}

void MagnifierWidget::paintEvent(QPaintEvent*)
{
    if (!is_active())
        return;
    // Both calls have to come before the drawing: paint_image() uses the sample, and paint_info()
    // dereferences the optional fonts without a check.
    update_sample();
    ensure_fonts();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect panel(0, 0, metrics_.panel_width, panel_height());
    const QRect image_area(0, 0, metrics_.image_width, metrics_.image_height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 40, 45, 220));
    painter.drawRoundedRect(panel, metrics_.corner_radius, metrics_.corner_radius);
    if (sample_valid_ && !sample_.isNull())
        paint_image(painter, image_area);
    painter.setPen(square_pen(theme_color_, 2));
    const int cx = image_area.left() + image_area.width() / 2;
    const int cy = image_area.top() + image_area.height() / 2;
    painter.drawLine(image_area.left(), cy, image_area.right(), cy);
    painter.drawLine(cx, image_area.top(), cx, image_area.bottom());
    paint_zoom_label(painter, image_area);
    painter.setPen(square_pen(theme_color_, 1));
    painter.drawLine(0, image_area.bottom() + 1, panel.width(), image_area.bottom() + 1);
    paint_info(painter, image_area.bottom() + 1);
    // The border is drawn last, over the edges of the image and the ends of the dividing line.
    painter.setPen(square_pen(theme_color_, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(panel, metrics_.corner_radius, metrics_.corner_radius);
}

void MagnifierWidget::paint_image(QPainter& painter, const QRect& image_area)
{
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, metrics_.panel_width, panel_height()), metrics_.corner_radius,
                        metrics_.corner_radius);
    painter.setClipPath(clip);
    // Intersecting keeps the rounded corners; a plain setClipRect() would replace the path set
    // just before.
    painter.setClipRect(image_area, Qt::IntersectClip);
    // Without smoothing each source pixel stays a solid block that can be told from its
    // neighbours.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const int n = magnifier_sample_count(zoom_);
    // Whole-number cells keep all blocks the same size, at the cost of a thin rim. With width 172
    // and 13 samples a cell is 13, the blocks cover 169, and an uncut sample starts at 86 - 6 * 13
    // - 6 = 2.
    const int cell = image_area.width() / n;
    const QPoint p = pointer_pixel();
    const int cx = image_area.left() + image_area.width() / 2;
    const int cy = image_area.top() + image_area.height() / 2;
    // The pointer pixel's centre lands on the image area's centre.
    const int left = cx - (p.x() - sample_origin_.x()) * cell - cell / 2;
    const int top = cy - (p.y() - sample_origin_.y()) * cell - cell / 2;
    painter.drawImage(QRect(left, top, sample_.width() * cell, sample_.height() * cell), sample_);
    // In cells smaller than this the lines would hide too much of the pixels they separate.
    if (grid_ && cell >= 5) {
        painter.setPen(square_pen(QColor(theme_color_.red(), theme_color_.green(), theme_color_.blue(), 160), 1));
        for (int i = 1; i < sample_.width(); ++i)
            painter.drawLine(left + i * cell, top, left + i * cell, top + sample_.height() * cell);
        for (int j = 1; j < sample_.height(); ++j)
            painter.drawLine(left, top + j * cell, left + sample_.width() * cell, top + j * cell);
    }
    if (selection_)
        paint_selection(painter, image_area, cell, QPoint(left, top));
    // Undoes the clip and the render hints, so the crosshair and the rows below are drawn with the
    // settings of paintEvent().
    painter.restore();
}

void MagnifierWidget::paint_selection(QPainter& painter, const QRect& image_area, int cell, QPoint sample_top_left)
{
    const QRectF selection = scene_->selection_model()->rect();
    if (selection.width() <= 0 || selection.height() <= 0)
        return;
    const QRectF area = scene_->scene_rect();
    // Edges are counted in cells from the sample's corner. They may be negative or lie beyond the
    // sample when the selection reaches further than the panel shows; the clip cuts off the rest.
    const double cells_left = static_cast<int>(selection.x() - area.x()) - sample_origin_.x();
    const double cells_top = static_cast<int>(selection.y() - area.y()) - sample_origin_.y();
    const double cells_right = cells_left + static_cast<int>(selection.width());
    const double cells_bottom = cells_top + static_cast<int>(selection.height());
    const int left = half_even(sample_top_left.x() + cells_left * cell);
    const int top = half_even(sample_top_left.y() + cells_top * cell);
    // A QRect built from two points includes both, hence the 1 taken off: an edge computed at 50
    // makes 49 the last pixel inside.
    const int right = half_even(sample_top_left.x() + cells_right * cell) - 1;
    const int bottom = half_even(sample_top_left.y() + cells_bottom * cell) - 1;
    const QRect inside(QPoint(left, top), QPoint(right, bottom));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setClipRect(image_area);
    // Filling only the pieces outside the selection leaves the selected pixels in their true
    // colours.
    QRegion outside(image_area);
    outside -= QRegion(inside);
    for (const QRect& part : outside)
        painter.fillRect(part, mask_color_);
    const int thickness = std::max(1, ui_px(1));
    // The frame is the outer rectangle less the inner one. With thickness 3 the outer grows by 1
    // at the left and top and by 2 at the right and bottom, while the inner shrinks by 2 and 1,
    // leaving 3 pixels on each side.
    QRegion frame(
        inside.adjusted(-thickness / 2, -thickness / 2, thickness - thickness / 2, thickness - thickness / 2));
    frame -=
        QRegion(inside.adjusted(thickness - thickness / 2, thickness - thickness / 2, -thickness / 2, -thickness / 2));
    for (const QRect& part : frame)
        painter.fillRect(part, theme_color_);
}

void MagnifierWidget::paint_zoom_label(QPainter& painter, const QRect& image_area)
{
    const QString text = QString::number(zoom_, 'f', 1) + QLatin1Char('x');
    painter.setFont(zoom_font_);
    const QFontMetrics fm(zoom_font_);
    const QRect label(image_area.left() + ui_px(2), image_area.top() + ui_px(2),
                      2 * ui_px(4) + fm.horizontalAdvance(text), fm.height() + ui_px(4));
    painter.setPen(square_pen(Qt::white, 2));
    painter.setBrush(QColor(0, 0, 0, 180));
    painter.drawRoundedRect(label, ui_px(3), ui_px(3));
    painter.setPen(Qt::white);
    // This drawText() overload takes the text's baseline, not its top, so the font height is added
    // to the label's top.
    painter.drawText(QPoint(label.left() + ui_px(4), label.top() + fm.height() - ui_px(2)), text);
}

void MagnifierWidget::paint_info(QPainter& painter, int top)
{
    // The swatch and gap sizes must match those in ensure_fonts(), which reserves this room when
    // it fits the colour text.
    const int s = ui_px(16);
    const int g = ui_px(6);
    const int row = metrics_.row_height;
    const int width = metrics_.panel_width;
    const int first = top + ui_px(4);
    // This is the desktop position, not the image pixel from pointer_pixel(), so it can be
    // negative left of or above the origin.
    const QPoint p =
        has_position_ ? QPoint(static_cast<int>(position_.x()), static_cast<int>(position_.y())) : QPoint();
    painter.setFont(*info_font_);
    painter.setPen(QColor(100, 240, 220));
    painter.drawText(QRect(0, first, width, row), Qt::AlignCenter, QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y()));

    const QString text = color_text();
    const QFontMetrics fm(*info_font_);
    const int group = s + g + fm.horizontalAdvance(text);
    // Swatch, gap and text are centred as one group, so the swatch shifts as the text changes
    // length.
    const int left = (width - group) / 2;
    const QRect swatch(left, first + row + (row - s) / 2, s, s);
    painter.setPen(square_pen(QColor(255, 255, 255, 200), 1));
    painter.setBrush(pointer_color());
    painter.drawRect(swatch);
    painter.setPen(QColor(255, 200, 100));
    // QRect::right() is the last column inside the swatch, hence the 1 before the gap.
    painter.drawText(QRect(swatch.right() + 1 + g, first + row, width, row), Qt::AlignLeft | Qt::AlignVCenter, text);

    painter.setFont(*hint_font_);
    painter.setPen(QColor(180, 180, 180));
    const QStringList hints = hint_texts();
    // Hints start at the third row, below position and colour, matching the count in
    // panel_height().
    for (int i = 0; i < hints.size(); ++i)
        painter.drawText(QRect(0, first + (2 + i) * row, width, row), Qt::AlignCenter, hints[i]);
}

} // namespace velqa
