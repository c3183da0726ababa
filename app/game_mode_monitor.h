#pragma once
// Tells the application whether a game is in front, so that the global hotkeys can pause while
// the user plays. A slow poll plus quick retests after foreground changes from the input hub;
// only changes are reported. GUI thread only (foreground events arrive queued).

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <functional>

namespace velqa {

class InputHub;

class GameModeMonitor : public QObject {
    Q_OBJECT

  public:
    static constexpr int POLL_INTERVAL_MS = 30000;
    static constexpr int RECHECK_INTERVAL_MS = 2500;
    static constexpr int RECHECKS_AFTER_FOREGROUND = 2;

    // Where the monitor finds the game test and the input hub; tests hand in their own.
    struct Sources {
        std::function<bool()> game_in_front;
        std::function<InputHub*()> hub;          // creates the hub
        std::function<InputHub*()> existing_hub; // never creates it
    };

    explicit GameModeMonitor(QObject* parent = nullptr);
    GameModeMonitor(Sources sources, QObject* parent);

    void start();
    void stop();
    bool is_running() const { return running_; }
    bool is_active() const { return active_; }

  signals:
    void changed(bool game_in_front);

  private:
    void test_step();
    void on_foreground();
    void on_recheck();

    Sources sources_;
    QTimer poll_timer_;
    QTimer recheck_timer_;
    int rechecks_left_ = 0;
    QMetaObject::Connection foreground_connection_;
    bool running_ = false;
    bool active_ = false;
};

} // namespace velqa
