/*
 * Probes the view every 8 ms until it is ready, with a 300 ms deadline that releases it
 * regardless. arm() starts afresh and probes at once, so ready may be emitted before it returns.
 */
#include "screenshot/initial_selection_gate.h"

#include "canvas/canvas_view.h"
#include "core/logger.h"

#include <exception>

namespace velqa {

namespace {

constexpr int POLL_MS = 8;
constexpr int DEADLINE_MS = 300;

} // namespace

InitialSelectionGate::InitialSelectionGate(QObject* parent) : QObject(parent)
{
    poll_.setInterval(POLL_MS);
    connect(&poll_, &QTimer::timeout, this, &InitialSelectionGate::check);
    deadline_.setSingleShot(true);
    deadline_.setTimerType(Qt::PreciseTimer);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        check();
        // Still set when the last probe did not release.
        if (view_)
            release();
    });
}

void InitialSelectionGate::arm(CanvasView* view)
{
    stop();
    view_ = view;
    deadline_.start(DEADLINE_MS);
    poll_.start();
    check();
}

void InitialSelectionGate::stop()
{
    poll_.stop();
    deadline_.stop();
    view_.clear();
}

void InitialSelectionGate::check()
{
    if (!view_ || busy_)
        return;
    busy_ = true;
    const CanvasView* armed = view_;
    // Stays true if the probe throws, so a failure opens the editor at once.
    bool is_ready = true;
    try {
        is_ready = view_->probe_element_at_cursor();
    } catch (const std::exception& e) {
        log_exception(e, "智能选区初始化", true);
    }
    busy_ = false;
    // A stop() or a new arm() during the probe makes its answer void.
    if (is_ready && view_ && view_ == armed)
        release();
}

void InitialSelectionGate::release()
{
    // Disarmed before the signal, so a slot may arm the gate again.
    QPointer<CanvasView> view = view_;
    stop();
    if (view)
        emit ready(view);
}

} // namespace velqa
