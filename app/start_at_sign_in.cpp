#include "app/start_at_sign_in.h"

#include "core/environment.h"
#include "core/logger.h"
#include "platform/integration.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

namespace velqa {

bool apply_startup_mode(bool start_at_sign_in, bool run_as_admin, bool admin_was_on, bool treat_as_elevated,
                        AdminTask& task, const std::function<void(bool)>& set_entry)
{
    const bool elevated = treat_as_elevated || task.elevation_state() == ELEVATION_ELEVATED;
    if (start_at_sign_in && run_as_admin) {
        if (!elevated)
            return admin_was_on; // only an elevated process may register the task silently
        if (admin_was_on && task.matches_executable(task.query())) {
            set_entry(false);
            return true;
        }
        if (task.create()) {
            set_entry(false);
            return true;
        }
        set_entry(true);
        return false;
    }
    if (admin_was_on && elevated && !task.remove()) {
        set_entry(false); // the task still starts the program as administrator
        return true;
    }
    set_entry(start_at_sign_in);
    return admin_was_on && !elevated;
}

bool apply_startup_mode(bool start_at_sign_in, bool run_as_admin, bool admin_was_on, bool treat_as_elevated)
{
    AdminTask task(*platform::integration().elevation());
    return apply_startup_mode(start_at_sign_in, run_as_admin, admin_was_on, treat_as_elevated, task, set_startup_entry);
}

namespace startup_task {

namespace {

// Without a package there is no startup task to ask; Unavailable locks the switch.
State unavailable_here()
{
    return State::Unavailable;
}

} // namespace

QString state_name(State state)
{
    switch (state) {
    case State::Disabled:
        return QStringLiteral("Disabled");
    case State::DisabledByUser:
        return QStringLiteral("DisabledByUser");
    case State::Enabled:
        return QStringLiteral("Enabled");
    case State::DisabledByPolicy:
        return QStringLiteral("DisabledByPolicy");
    case State::EnabledByPolicy:
        return QStringLiteral("EnabledByPolicy");
    case State::Unavailable:
        break;
    }
    return QStringLiteral("Unavailable");
}

State state_from_value(qint64 value)
{
    return value >= 0 && value <= 4 ? State(value) : State::Unavailable;
}

bool is_locked(State state)
{
    return state != State::Disabled && state != State::Enabled;
}

bool is_enabled(State state)
{
    return state == State::Enabled || state == State::EnabledByPolicy;
}

QString state_message(State state)
{
    switch (state) {
    case State::DisabledByUser:
        return QCoreApplication::translate("StartupTask", "Turned off in Windows' Startup apps, so it will not start "
                                                          "at sign-in. Turn it back on in Settings > Apps > Startup.");
    case State::DisabledByPolicy:
    case State::EnabledByPolicy:
        return QCoreApplication::translate("StartupTask",
                                           "Set by your organization's policy and cannot be changed here.");
    default:
        return {};
    }
}

State query_state()
{
    return unavailable_here();
}

State request_enable()
{
    const State state = unavailable_here();
    log_info({"已请求开启开机自启任务，当前状态: {state}", {{"state", state_name(state)}}}, "StartupTask");
    return state;
}

State disable()
{
    const State state = unavailable_here();
    log_info({"已关闭开机自启任务，当前状态: {state}", {{"state", state_name(state)}}}, "StartupTask");
    return state;
}

} // namespace startup_task

StartupTaskSwitch::StartupTaskSwitch(QObject* parent, Operations operations)
    : QObject(parent), operations_(std::move(operations))
{
}

void StartupTaskSwitch::refresh()
{
    if (busy_)
        return;
    run(operations_.query, false);
}

void StartupTaskSwitch::set_enabled(bool wanted)
{
    if (!known_ || wanted == startup_task::is_enabled(state_))
        return;
    if (startup_task::is_locked(state_)) {
        emit state_changed(state_); // the switch springs back
        return;
    }
    if (busy_)
        return;
    busy_ = true;
    run(wanted ? operations_.enable : operations_.disable, true);
}

void StartupTaskSwitch::run(Operation operation, bool is_request)
{
    const quint32 generation = ++generation_;
    auto result = std::make_shared<startup_task::State>(startup_task::State::Unavailable);
    QThread* thread = QThread::create([operation = std::move(operation), result] { *result = operation(); });
    connect(thread, &QThread::finished, this, [this, generation, is_request, result] {
        if (is_request)
            busy_ = false;
        if (generation != generation_)
            return; // a later run decides
        state_ = *result;
        known_ = true;
        emit state_changed(state_);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

} // namespace velqa
