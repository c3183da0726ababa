/*
 * Feeds the pointer circle and the click rings from the input hub's mouse reports. While enabled
 * it is registered with the hub as a watcher, and queued handlers lead to move_to and on_button,
 * which record position and held buttons and pass them to the view's highlight layer. Rings are
 * timed by one clock, and tick advances them until the layer reports none left. Without a view the
 * state is still tracked, but nothing is drawn.
 */
#include "annotation/cursor_highlight.h"

#include "annotation/annotation_view.h"
#include "annotation/cursor_highlight_layer.h"
#include "input/hub/input_hub.h"
#include "settings/tool_settings_manager.h"

#include <QCursor>
#include <QGraphicsEllipseItem>

namespace velqa {

namespace {

constexpr int kTickMs = 16;

double size_factor_of(const QString& size)
{
    if (size == QLatin1String("small"))
        return 0.7;
    if (size == QLatin1String("large"))
        return 1.4;
    return 1.0;
}

// An unknown name gives 0, which leaves buttons_ unchanged on both press and release.
int button_bit(const QString& button)
{
    if (button == QLatin1String("left"))
        return 1;
    if (button == QLatin1String("right"))
        return 2;
    if (button == QLatin1String("middle"))
        return 4;
    return 0;
}

} // namespace

const QString CursorHighlight::kWatcher = QStringLiteral("cursor_highlight");

CursorHighlight::CursorHighlight(QObject* parent, InputHub* hub) : QObject(parent), input_hub_(hub)
{
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &CursorHighlight::tick);
    // Started once and not restarted, so the start times stored in the rings stay comparable with
    // later readings.
    clock_.start();
}

CursorHighlight::~CursorHighlight()
{
    set_enabled(false);
}

// Switching off asks with create false, so that it does not bring a hub into being just to leave
// it; the result may then be null.
InputHub* CursorHighlight::hub(bool create) const
{
    if (input_hub_ != nullptr)
        return input_hub_;
    return create ? InputHub::instance() : InputHub::existing();
}

void CursorHighlight::set_enabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    if (on) {
        ToolSettingsManager* settings = ToolSettingsManager::instance();
        // Settings are read here only, so a change shows after the highlight is switched off and
        // on again.
        size_factor_ = size_factor_of(settings->screen_annotation_highlight_size());
        ripples_enabled_ = settings->screen_annotation_click_ripples();
        InputHub* input = hub(true);
        // The hub emits on its own thread; queued, the handlers run here.
        move_connection_ =
            connect(input, &InputHub::pointer_moved, this, &CursorHighlight::on_pointer_moved, Qt::QueuedConnection);
        button_connection_ =
            connect(input, &InputHub::mouse_button, this, &CursorHighlight::on_mouse_button, Qt::QueuedConnection);
        buttons_ = 0;
        input->watch_mouse(kWatcher);
        // Places the circle at once, without waiting for the first movement.
        move_to(QCursor::pos());
        return;
    }
    disconnect(move_connection_);
    disconnect(button_connection_);
    if (InputHub* input = hub(false))
        input->unwatch_mouse(kWatcher);
    timer_.stop();
    if (view_)
        view_->remove_highlight_layer();
}

void CursorHighlight::on_pointer_moved(const QString& watcher)
{
    // A report queued before the highlight was switched off can still arrive afterwards; enabled_
    // drops it.
    if (watcher != kWatcher || !enabled_)
        return;
    InputHub* input = hub(false);
    if (input == nullptr)
        return;
    // The signal carries no position, so it is collected from the hub here; an empty answer moves
    // nothing.
    if (const std::optional<QPoint> p = input->take_pointer(kWatcher))
        move_to(*p);
}

void CursorHighlight::on_mouse_button(const QString& watcher, const QString& button, bool pressed, int x, int y)
{
    if (watcher == kWatcher && enabled_)
        on_button(button, pressed, QPoint(x, y));
}

// Needs a view: the callers test view_ before they come here.
QPointF CursorHighlight::scene_pos_of(QPoint global_pos) const
{
    return view_->mapToScene(view_->viewport()->mapFromGlobal(global_pos));
}

void CursorHighlight::move_to(QPoint p)
{
    last_pos_ = p;
    if (!view_)
        return;
    CursorHighlightLayer* layer = view_->highlight_layer(true);
    layer->set_scale(size_factor_);
    if (!view_->geometry().contains(p)) {
        layer->circle()->hide();
        return;
    }
    // While the layer takes the mouse its own moves place the circle.
    if (!view_->is_click_through()) {
        layer->set_pressed(buttons_ != 0);
        return;
    }
    layer->update(scene_pos_of(p), buttons_ != 0);
}

// Each button has its own bit: with left held, pressing right makes buttons_ 3, and releasing left
// leaves 2, so the circle keeps its pressed look until the last button is up.
void CursorHighlight::on_button(const QString& button, bool pressed, QPoint p)
{
    const int bit = button_bit(button);
    if (!pressed) {
        buttons_ &= ~bit;
        move_to(p);
        return;
    }
    buttons_ |= bit;
    move_to(p);
    if ((bit != 1 && bit != 2) || !ripples_enabled_)
        return;
    const qint64 now = clock_.elapsed();
    if (view_ && view_->geometry().contains(p)) {
        CursorHighlightLayer* layer = view_->highlight_layer(true);
        // move_to() has just given the layer the current size factor: at 1.4 the ring grows from
        // 16.8 to 72.8. The layer takes ownership in add_ripple().
        auto* ripple = new RippleItem(bit == 2, now, 12 * layer->scale(), 52 * layer->scale());
        ripple->setPos(scene_pos_of(p));
        layer->add_ripple(ripple);
    }
    if (!timer_.isActive())
        timer_.start();
}

void CursorHighlight::tick()
{
    // Asks without creating: a layer that is gone has no rings, and the timer stops.
    CursorHighlightLayer* layer = view_ ? view_->highlight_layer(false) : nullptr;
    if (layer == nullptr || !layer->advance_ripples(clock_.elapsed()))
        timer_.stop();
}

void CursorHighlight::set_view(AnnotationView* view)
{
    view_ = view;
}

} // namespace velqa
