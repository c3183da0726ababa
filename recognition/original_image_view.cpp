/*
 * Builds the widget and turns mouse, wheel and key input into zooming, panning or text selection.
 * Mouse events go to the text selection first, and what it does not consume may pan the view or
 * toggle the zoom. fit_to_window and zoom_to set the view's transform, and update_zoom_controls
 * reads the scale back from it, so no second zoom value has to be kept in step. zoom_mode_ decides
 * whether a resize fits the image again. The selection object sends no signal, so
 * refresh_selection_report compares its text with the last reported one after input and emits the
 * change.
 */
#include "recognition/original_image_view.h"

#include "recognition/pin_text_selection.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/labels.h"
#include "ui/kit/menus.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

const char* const kOriginalImageContext = "TextRecognitionWindow";
const QColor kHighlight(100, 150, 255, 60);
constexpr double kWheelZoomBase = 1.15;
// The two button factors are reciprocal (0.8 x 1.25 = 1), so zooming out and in again returns to
// the same scale unless a limit cut one of the steps.
constexpr double kButtonZoomOut = 0.8;
constexpr double kButtonZoomIn = 1.25;

QString tr_view(const char* text)
{
    return tr(text, kOriginalImageContext);
}

// Halves round away from zero (2.5 to 3, -2.5 to -3), so equal movements in opposite directions
// scroll by equal amounts.
int round_away(double value)
{
    return static_cast<int>(std::lround(value));
}

// Positive values move the visible part right and down. The scroll bars clamp to their ranges, so
// a request past the image's edge stops there.
void scroll_by(QGraphicsView* view, double dx, double dy)
{
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + round_away(dx));
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + round_away(dy));
}

} // namespace

// The order matters: the text selection attaches itself to the viewport, so view_ must exist
// first, and the toolbar must exist before apply_style and fit_to_window, which use its widgets.
// The empty function tells the selection that no other tool competes for the cursor.
OriginalImageView::OriginalImageView(const QImage& image, QWidget* parent) : QWidget(parent), image_(image)
{
    auto* scene = new QGraphicsScene(this);
    pixmap_item_ = scene->addPixmap(QPixmap::fromImage(image_));
    pixmap_item_->setTransformationMode(Qt::SmoothTransformation);
    scene->setSceneRect(pixmap_item_->boundingRect());
    view_ = new View(scene, this);
    text_selection_ = std::make_unique<PinTextSelection>(view_, std::function<bool()>());
    build_toolbar();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(toolbar_);
    setMinimumWidth(dialog_px(200));

    apply_style();
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, &OriginalImageView::apply_style);
    // The viewport may not have its final size yet; while the mode stays FitToWindow, resizeEvent
    // repeats this fit.
    fit_to_window();
}

// Defined here because the header only forward-declares PinTextSelection, and unique_ptr needs the
// complete type to delete it. Members go before the QWidget base deletes its children, so the view
// still exists when the selection removes its overlay.
OriginalImageView::~OriginalImageView() = default;

void OriginalImageView::build_toolbar()
{
    size_label_ = new CaptionLabel(QStringLiteral("%1 × %2 px").arg(image_.width()).arg(image_.height()));
    size_label_->setWordWrap(false);
    size_label_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    const auto make_button = [this](const char* icon, const QString& tip, auto slot) {
        auto* button = new TransparentToolButton(svg_path(QString::fromLatin1(icon)));
        button->setToolTip(tip);
        connect(button, &QToolButton::clicked, this, slot);
        return button;
    };
    zoom_out_button_ =
        make_button("zoom_out.svg", tr_view("Zoom out"), [this] { zoom_by(kButtonZoomOut, viewport_centre()); });
    zoom_label_ = new CaptionLabel;
    zoom_label_->setWordWrap(false);
    zoom_label_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    zoom_label_->setAlignment(Qt::AlignCenter);
    zoom_in_button_ =
        make_button("zoom_in.svg", tr_view("Zoom in"), [this] { zoom_by(kButtonZoomIn, viewport_centre()); });
    // The icon and tip are only the starting state; update_zoom_controls swaps them with the mode.
    fit_toggle_ = make_button("actual_size.svg", tr_view("Actual size"), [this] { toggle_actual_size(); });
    copy_button_ = make_button("copy.svg", tr_view("Copy image"), [this] { copy_image(); });

    auto* toolbar = new QFrame(this);
    // The style sheet in apply_style selects by this name, which keeps the top border off the
    // labels and buttons inside; the two names must match.
    toolbar->setObjectName(QStringLiteral("originalImageToolbar"));
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(dialog_px(12), dialog_px(4), dialog_px(8), dialog_px(4));
    row->setSpacing(dialog_px(2));
    row->addWidget(size_label_);
    row->addStretch();
    row->addWidget(zoom_out_button_);
    row->addWidget(zoom_label_);
    row->addWidget(zoom_in_button_);
    row->addSpacing(dialog_px(6));
    row->addWidget(fit_toggle_);
    row->addWidget(copy_button_);
    toolbar_ = toolbar;
}

void OriginalImageView::apply_style()
{
    const UIThemeTokens& t = theme_tokens();
    view_->setStyleSheet(QStringLiteral("QGraphicsView { background: %1; border: none; }").arg(t.window_background) +
                         scroll_bar_style_sheet());
    toolbar_->setStyleSheet(
        QStringLiteral("#originalImageToolbar { background: transparent; border-top: 1px solid %1; }").arg(t.divider));
}

double OriginalImageView::device_ratio() const
{
    return std::max(devicePixelRatioF(), 1.0);
}

// Read from the transform, which works in logical pixels, and multiplied into device pixels. With
// a device ratio of 2, an m11 of 0.5 is a scale of 1.0.
double OriginalImageView::scale() const
{
    return view_->transform().m11() * device_ratio();
}

QGraphicsView* OriginalImageView::graphics_view() const
{
    return view_;
}

QPointF OriginalImageView::viewport_centre() const
{
    const QWidget* viewport = view_->viewport();
    // Integer division gives a whole pixel: a width of 801 gives 400, and 800 gives 399.
    return QPointF((viewport->width() - 1) / 2, (viewport->height() - 1) / 2);
}

// Leaves zoom_mode_ alone, so callers set the mode themselves. The max with 1 keeps the available
// size positive when the viewport is smaller than its margins.
void OriginalImageView::fit_to_window()
{
    if (image_.isNull())
        return;
    const int margin = dialog_px(12);
    const double available_w = std::max(1, view_->viewport()->width() - 2 * margin);
    const double available_h = std::max(1, view_->viewport()->height() - 2 * margin);
    const double d = device_ratio();
    // The tighter side wins, and the cap of 1.0 keeps small images from being enlarged. With 800
    // by 600 logical pixels available, a ratio of 2 and an image of 3200 by 1200, the candidates
    // are 0.5, 1.0 and 1.0, so s is 0.5 and the transform gets 0.25.
    const double s = std::min({available_w * d / image_.width(), available_h * d / image_.height(), 1.0});
    view_->setTransform(QTransform::fromScale(s / d, s / d));
    view_->centerOn(pixmap_item_);
    update_zoom_controls();
}

// Keeps the scene point under viewport_point in place: it is noted before the transform changes,
// then the view scrolls by however far it moved. If the point was at x = 100 and lands at 150,
// scrolling by 50 brings it back. This relies on the view's NoAnchor setting, since an anchor of
// its own would shift the scene as well. Neither the range nor the mode is handled here.
void OriginalImageView::zoom_to(double new_scale, QPointF viewport_point)
{
    const QPoint p(round_away(viewport_point.x()), round_away(viewport_point.y()));
    const QPointF anchor = view_->mapToScene(p);
    const double d = device_ratio();
    view_->setTransform(QTransform::fromScale(new_scale / d, new_scale / d));
    const QPointF q = view_->mapFromScene(anchor);
    scroll_by(view_, q.x() - p.x(), q.y() - p.y());
}

void OriginalImageView::zoom_by(double factor, QPointF viewport_point)
{
    if (image_.isNull() || !std::isfinite(factor) || factor <= 0)
        return;
    // Set even when the clamp leaves the scale unchanged; from here on a resize no longer fits the
    // image. At scale 18, a factor of 1.25 asks for 22.5 and gets 20.
    zoom_mode_ = FreeZoom;
    zoom_to(std::clamp(scale() * factor, MIN_SCALE, MAX_SCALE), viewport_point);
    update_zoom_controls();
}

void OriginalImageView::toggle_actual_size()
{
    // Free zoom also goes to FitToWindow, so ActualSize is reached only from the fitted state.
    zoom_mode_ = zoom_mode_ == FitToWindow ? ActualSize : FitToWindow;
    if (zoom_mode_ == ActualSize)
        zoom_to(1.0, viewport_centre());
    else
        fit_to_window();
    update_zoom_controls();
}

void OriginalImageView::update_zoom_controls()
{
    const double s = scale();
    zoom_label_->setText(QStringLiteral("%1%").arg(round_away(s * 100)));
    // Room for the widest value, MAX_SCALE as a percentage, so the buttons beside the label do not
    // shift as the number changes.
    zoom_label_->setMinimumWidth(zoom_label_->fontMetrics().horizontalAdvance(QStringLiteral("2000%")) + dialog_px(4));
    // The limits are MIN_SCALE and MAX_SCALE moved inwards by 1e-9: the scale is recomputed from
    // the transform, and rounding could leave it a hair off the exact limit with the button still
    // enabled.
    zoom_out_button_->setEnabled(s > 0.100000001);
    zoom_in_button_->setEnabled(s < 19.999999999);
    const bool fitted = zoom_mode_ == FitToWindow;
    fit_toggle_->set_icon(svg_path(fitted ? QStringLiteral("actual_size.svg") : QStringLiteral("fit_window.svg")));
    fit_toggle_->setToolTip(tr_view(fitted ? "Actual size" : "Fit to window"));
}

void OriginalImageView::copy_image()
{
    QApplication::clipboard()->setImage(image_);
}

// No mouse event follows a new layout, so the report is refreshed here; listeners hear of it if
// the old selection's text is gone.
void OriginalImageView::set_text_layout(OcrTextLayout layout)
{
    text_selection_->set_layout(std::move(layout));
    refresh_selection_report();
}

const OcrTextLayout& OriginalImageView::text_layout() const
{
    return text_selection_->layout();
}

void OriginalImageView::clear_text_selection()
{
    text_selection_->clear_selection();
    refresh_selection_report();
}

void OriginalImageView::set_highlights(const QList<QPolygonF>& polygons)
{
    highlights_ = polygons;
    view_->viewport()->update();
    QRectF bounds;
    for (const QPolygonF& polygon : highlights_) {
        const QRectF box = polygon.boundingRect();
        // Boxes without area do not count towards scrolling; if no box is left, the view stays
        // where it is.
        if (box.isEmpty())
            continue;
        bounds = bounds.isNull() ? box : bounds.united(box);
    }
    if (bounds.isNull())
        return;
    // The view moves only when the highlights' common box lies wholly outside the visible part, so
    // a partly visible one does not make the image jump.
    const QRectF visible = view_->mapToScene(view_->viewport()->rect()).boundingRect();
    if (!bounds.intersects(visible))
        view_->centerOn(bounds.center());
}

void OriginalImageView::refresh_selection_report()
{
    const OcrTextLayout& layout = text_selection_->layout();
    const QString text = text_selection_->is_enabled() && layout.has_selection() ? layout.selected_text() : QString();
    // Compared by text, so selecting another place with the same words emits nothing. The new text
    // is stored before the signal, so a slot that calls selected_text() gets the current value.
    if (text == selected_text_)
        return;
    selected_text_ = text;
    emit text_selection_changed();
}

OriginalImageView::View::View(QGraphicsScene* scene, OriginalImageView* owner)
    : QGraphicsView(scene, owner), owner_(owner)
{
    setFrameShape(QFrame::NoFrame);
    // Both anchors are off because zoom_to and fit_to_window position the scene themselves.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setRenderHint(QPainter::SmoothPixmapTransform, true);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::ClickFocus);
}

OriginalImageView::View::~View() = default;

void OriginalImageView::View::mousePressEvent(QMouseEvent* event)
{
    // A press beside the text is not consumed but has already cleared the selection, so the same
    // click can go on to start a pan.
    if (owner_->text_selection_->handle_press(event))
        return;
    if (event->button() == Qt::LeftButton) {
        panning_ = true;
        last_pos_ = event->position();
        viewport()->setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

void OriginalImageView::View::mouseMoveEvent(QMouseEvent* event)
{
    if (owner_->text_selection_->handle_move(event))
        return;
    if (panning_) {
        const QPointF delta = event->position() - last_pos_;
        // The image follows the hand: dragging right by 10 scrolls left by 10.
        scroll_by(this, -delta.x(), -delta.y());
        last_pos_ = event->position();
        event->accept();
        return;
    }
    QGraphicsView::mouseMoveEvent(event);
}

void OriginalImageView::View::mouseReleaseEvent(QMouseEvent* event)
{
    if (owner_->text_selection_->handle_release(event))
        return;
    if (event->button() == Qt::LeftButton && panning_) {
        panning_ = false;
        viewport()->unsetCursor();
        event->accept();
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void OriginalImageView::View::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Over text a double click selects a word; elsewhere the left button toggles the zoom.
    if (owner_->text_selection_->handle_double_click(event))
        return;
    if (event->button() == Qt::LeftButton) {
        owner_->toggle_actual_size();
        event->accept();
        return;
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

void OriginalImageView::View::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120 units. Two notches give 1.15 squared, about 1.32, and a fine wheel
    // sending 30 four times ends at the same zoom as one notch.
    const double steps = event->angleDelta().y() / 120.0;
    if (std::abs(steps) > 1e-6)
        owner_->zoom_by(std::pow(kWheelZoomBase, steps), event->position());
    // Accepted even without vertical movement, so a sideways wheel neither scrolls the view nor
    // reaches the parent.
    event->accept();
}

void OriginalImageView::View::keyPressEvent(QKeyEvent* event)
{
    // copy_selection returns false with nothing selected, and the key then continues to the
    // handlers below.
    if (event->matches(QKeySequence::Copy) && owner_->text_selection_->copy_selection()) {
        event->accept();
        return;
    }
    if (owner_->text_selection_->handle_key(event)) {
        // Needed here because viewportEvent refreshes the report after mouse events only.
        owner_->refresh_selection_report();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void OriginalImageView::View::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // Only the fitted mode follows the window size; the other two keep their scale.
    if (owner_->zoom_mode_ == FitToWindow)
        owner_->fit_to_window();
}

void OriginalImageView::View::contextMenuEvent(QContextMenuEvent* event)
{
    PinTextSelection* selection = owner_->text_selection_.get();
    if (!selection->is_enabled() || !selection->layout().has_selection())
        return;
    QMenu menu(this);
    QAction* copy = menu.addAction(tr_view("Copy"));
    copy->setShortcut(QKeySequence::Copy);
    connect(copy, &QAction::triggered, this, [selection] { selection->copy_selection(); });
    style_menu(&menu, theme_tokens());
    // exec blocks until the menu closes, which is why the menu can live on the stack.
    menu.exec(event->globalPos());
}

bool OriginalImageView::View::viewportEvent(QEvent* event)
{
    // The base class dispatches to the mouse handlers above, so it must run first; the report then
    // sees the selection as the event left it.
    const bool handled = QGraphicsView::viewportEvent(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        owner_->refresh_selection_report();
        break;
    default:
        break;
    }
    return handled;
}

// The painter and rect are in scene coordinates, the same as the highlight polygons, so no mapping
// is needed. Polygons outside the exposed rect are skipped.
void OriginalImageView::View::drawForeground(QPainter* painter, const QRectF& rect)
{
    QGraphicsView::drawForeground(painter, rect);
    if (owner_->highlights_.isEmpty())
        return;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(kHighlight);
    painter->setRenderHint(QPainter::Antialiasing, true);
    for (const QPolygonF& polygon : owner_->highlights_)
        if (polygon.boundingRect().intersects(rect))
            painter->drawPolygon(polygon, Qt::OddEvenFill);
    painter->restore();
}

} // namespace velqa
