#pragma once
// Whether the program starts when the user signs in, and whether as administrator: an
// ordinary install combines the start-up entry and the administrator task; a packaged install
// has a startup task of its package, switched without blocking the interface.

#include "app/elevation.h"

#include <QObject>
#include <QString>

#include <functional>

namespace velqa {

// Returns whether starting as administrator at sign-in is in effect afterwards.
// set_entry: creates or removes the ordinary start-up entry (velqa::set_startup_entry).
bool apply_startup_mode(bool start_at_sign_in, bool run_as_admin, bool admin_was_on, bool treat_as_elevated,
                        AdminTask& task, const std::function<void(bool)>& set_entry);
// The same with this system's scheduler and velqa::set_startup_entry.
bool apply_startup_mode(bool start_at_sign_in, bool run_as_admin, bool admin_was_on, bool treat_as_elevated);

namespace startup_task {

enum class State {
    Disabled = 0,
    DisabledByUser = 1,
    Enabled = 2,
    DisabledByPolicy = 3,
    EnabledByPolicy = 4,
    Unavailable = 5
};

inline const QString TASK_ID = QStringLiteral("VelqaStartup");

QString state_name(State state);
// Windows' numbers 0 to 4; anything else is Unavailable.
State state_from_value(qint64 value);
bool is_locked(State state);
bool is_enabled(State state);
QString state_message(State state);

// Blocking; call on a worker thread. Without a package (and under the test sandbox) every
// answer is Unavailable.
State query_state();
State request_enable();
State disable();

} // namespace startup_task

// The blocking operations a switch runs; the packaged task's own unless a test scripts them.
struct StartupTaskOperations {
    std::function<startup_task::State()> query = startup_task::query_state;
    std::function<startup_task::State()> enable = startup_task::request_enable;
    std::function<startup_task::State()> disable = startup_task::disable;
};

// The switch beside the packaged install's startup task. GUI thread; each operation runs on
// its own short-lived thread and reports through state_changed.
class StartupTaskSwitch : public QObject {
    Q_OBJECT
  public:
    using Operation = std::function<startup_task::State()>;
    using Operations = StartupTaskOperations;

    explicit StartupTaskSwitch(QObject* parent = nullptr, Operations operations = {});

    void refresh();
    void set_enabled(bool wanted);
    void run(Operation operation, bool is_request);

    bool known() const { return known_; }
    startup_task::State state() const { return state_; }
    bool busy() const { return busy_; }

  signals:
    void state_changed(velqa::startup_task::State state);

  private:
    Operations operations_;
    startup_task::State state_ = startup_task::State::Unavailable;
    bool known_ = false;
    quint32 generation_ = 0;
    bool busy_ = false;
};

} // namespace velqa
