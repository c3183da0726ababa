/*
 * Turns a yes-or-no game test into a signal that fires on transitions. The poll timer, the delayed
 * rechecks and start() all end in test_step(), which compares a fresh sample with active_ and
 * emits when the two differ. A foreground event tests at once and arms further tests. stop() ends
 * the watching and reports false if a game was last seen, so a listener is not left with a stale
 * true.
 */
#include "app/game_mode_monitor.h"

#include "core/logger.h"
#include "core/window_helpers.h"
#include "input/hub/input_hub.h"
#include "settings/input_constants.h"

#include <exception>

namespace velqa {

namespace {

GameModeMonitor::Sources system_sources()
{
    return {[] { return is_game_in_foreground(); }, [] { return InputHub::instance(); },
            [] { return InputHub::existing(); }};
}

} // namespace

GameModeMonitor::GameModeMonitor(QObject* parent) : GameModeMonitor(system_sources(), parent) {}

GameModeMonitor::GameModeMonitor(Sources sources, QObject* parent) : QObject(parent), sources_(std::move(sources))
{
    poll_timer_.setInterval(POLL_INTERVAL_MS);
    poll_timer_.setTimerType(Qt::VeryCoarseTimer);
    recheck_timer_.setSingleShot(true);
    recheck_timer_.setInterval(RECHECK_INTERVAL_MS);
    connect(&poll_timer_, &QTimer::timeout, this, [this] { test_step(); });
    connect(&recheck_timer_, &QTimer::timeout, this, [this] { on_recheck(); });
}

void GameModeMonitor::start()
{
    // A repeated start() adds no second connection or watch; it just tests again.
    if (!running_) {
        running_ = true;
        try {
            if (InputHub* hub = sources_.hub ? sources_.hub() : nullptr) {
                foreground_connection_ = connect(
                    hub, &InputHub::foreground, this, [this] { on_foreground(); }, Qt::QueuedConnection);
                hub->watch_foreground(GAME_MODE_WATCH_ID);
            }
        } catch (const std::exception& e) {
            // Without the hub the monitor still works, on the slow poll alone.
            log_error({"前台窗口监听启动失败: {e}", {{"e", exception_text(e)}}}, "Hotkey");
        }
        poll_timer_.start();
    }
    test_step();
}

void GameModeMonitor::stop()
{
    if (running_) {
        running_ = false;
        poll_timer_.stop();
        recheck_timer_.stop();
        disconnect(foreground_connection_);
        foreground_connection_ = {};
        // Asks for the existing hub, so that stopping does not create one merely to unwatch it.
        if (InputHub* hub = sources_.existing_hub ? sources_.existing_hub() : nullptr)
            hub->unwatch_foreground(GAME_MODE_WATCH_ID);
    }
    if (active_) {
        active_ = false;
        emit changed(false);
    }
}

void GameModeMonitor::test_step()
{
    const bool game = sources_.game_in_front && sources_.game_in_front();
    if (game == active_)
        return;
    // Stored before the signal, so that a slot asking is_active() gets the new value.
    active_ = game;
    emit changed(game);
}

void GameModeMonitor::on_foreground()
{
    // A call queued before stop() can still arrive after it; it must not rearm the recheck timer.
    if (!running_)
        return;
    test_step();
    // One event gives tests at about 0, 2.5 and 5 seconds. Another event in between resets the
    // count and restarts the wait.
    rechecks_left_ = RECHECKS_AFTER_FOREGROUND;
    recheck_timer_.start();
}

void GameModeMonitor::on_recheck()
{
    if (!running_)
        return;
    test_step();
    --rechecks_left_;
    if (rechecks_left_ > 0)
        recheck_timer_.start();
}

} // namespace velqa
