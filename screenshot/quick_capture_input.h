#pragma once
// The process-wide input hub narrowed to the quick-capture gestures: its gesture, move and
// failure signals forwarded as they come (on the hub's thread), and the few hub operations quick
// capture needs. Inert once stopped. The hub is reached once gestures are first configured: the
// process-wide one starts the input hooks' thread and its display connection, which a process
// that never binds a gesture (a one-shot capture) has no use for; until then nothing is bound,
// and the operations answer so.

#include "input/hub/input_hub.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace velqa {

using GestureList = std::vector<std::pair<QStringList, QString>>;

class QuickCaptureInput : public QObject {
    Q_OBJECT

  public:
    // hub null: the process-wide one.
    explicit QuickCaptureInput(QObject* parent, InputHub* hub = nullptr);

    bool accepts(int gesture_id);
    void cancel_gesture();
    void set_blocked(bool blocked);
    std::optional<QPoint> take_position(int gesture_id);
    // Modifiers sorted.
    std::optional<std::pair<QStringList, QString>> gesture_binding(int gesture_id);
    bool configure_gestures(const GestureList& gestures, bool enabled);
    void stop();

  signals:
    void event(const QString& phase, int gesture_id, int x, int y);
    void moved(int gesture_id);
    void failure(const QString& message);

  private:
    // The hub once attached (made and connected on the first call), else null.
    InputHub* attach();
    InputHub* attached() const { return attached_ ? hub_.data() : nullptr; }

    QPointer<InputHub> hub_; // the hub may be shut down before its last user
    bool attached_ = false;
    bool blocked_ = false; // asked before the hub was attached
    bool stopped_ = false;
    QList<QMetaObject::Connection> connections_;
};

} // namespace velqa
