#pragma once
// The controller's side of the worker's event channel: line cutting under the 16384-byte limit,
// the checks every event line must pass, and the text form of an error event's fields.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

namespace velqa::video {

inline constexpr qsizetype kLongestEventBytes = 16384;

// Collects what the worker wrote and hands out whole lines without their line feed and without
// trailing carriage returns.
class EventLineBuffer {
  public:
    struct Lines {
        std::vector<QByteArray> lines;
        bool oversized = false; // the buffer was cleared; nothing after the fault was kept
    };
    Lines append(const QByteArray& bytes);
    void clear() { pending_.clear(); }

  private:
    QByteArray pending_;
};

struct WorkerEvent {
    QString name;
    QJsonObject data;
};

// An object with "protocol" a number equal to 1, "data" an object when present and "event"
// present; nothing otherwise. The name is not checked against the known events here.
std::optional<WorkerEvent> parse_event_line(const QByteArray& line);

// "elapsed_ms" when it is a finite number not below 0.
std::optional<double> elapsed_ms(const QJsonObject& data);

// Strings unchanged, True/False/None, whole numbers below 10^15 as integers, other numbers with
// six significant digits, objects and arrays as compact JSON.
QString json_value_text(const QJsonValue& value);

} // namespace velqa::video
