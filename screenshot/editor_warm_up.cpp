#include "screenshot/editor_warm_up.h"

#include "screenshot/screenshot_window.h"
#include "toolbar/toolbar.h"

#include <QImage>

namespace velqa {

namespace {

// Large enough for the toolbar to lay out as over a desktop, small enough to paint in little time.
const QSize kWarmUpSize(960, 540);

// Paints widget and the children it shows into a throwaway image, as its backing store would.
void paint_offscreen(QWidget* widget)
{
    QImage target(widget->size().boundedTo(kWarmUpSize).expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    widget->render(&target);
}

enum Part { build_session, build_toolbar, paint, end, done };

} // namespace

EditorWarmUp::EditorWarmUp(ToolSettingsManager* settings) : settings_(settings) {}

EditorWarmUp::~EditorWarmUp()
{
    end_session();
}

bool EditorWarmUp::run_next()
{
    // A display change may have ended the session between parts: nothing is left to warm.
    if (next_part_ > build_session && !window_)
        next_part_ = done;
    switch (next_part_) {
    case build_session: {
        QImage desktop(kWarmUpSize, QImage::Format_RGB32);
        desktop.fill(QColor(128, 128, 128));
        // Its own surface, the kept one stays at the desktop's size; offscreen, so that it never
        // shows nor answers the editor's keys while the loop turns between parts.
        window_ = new ScreenshotWindow(settings_, desktop, QRectF(QPointF(0, 0), QSizeF(kWarmUpSize)), {}, nullptr,
                                       ScreenshotWindow::Opening::offscreen);
        break;
    }
    case build_toolbar:
        if (Toolbar* bar = window_->toolbar())
            bar->adjustSize();
        break;
    case paint:
        if (Toolbar* bar = window_->toolbar())
            paint_offscreen(bar);
        paint_offscreen(window_);
        break;
    case end:
        end_session();
        break;
    default:
        return false;
    }
    ++next_part_;
    return next_part_ < done;
}

void EditorWarmUp::end_session()
{
    if (!window_)
        return;
    window_->close_session();
    delete window_.data();
}

} // namespace velqa
