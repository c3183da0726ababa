#pragma once
// Collects the paths of pin requests that arrive close together (a file manager starts the
// program once per selected file) and hands them over as one de-duplicated batch one window
// after the last request. GUI thread only.

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace velqa {

class PinRequestQueue : public QObject {
  public:
    using Callback = std::function<void(const QStringList& batch)>;

    PinRequestQueue(Callback callback, int window_ms, QObject* parent = nullptr);

    // Appends the paths and restarts the window, also for an empty list.
    void enqueue(const QStringList& paths);
    void flush();

    bool is_collecting() const { return timer_.isActive(); }

    // The key two paths share when they name the same file (case-insensitive: Windows rules).
    static QString dedup_key(const QString& path, Qt::CaseSensitivity sensitivity);
    static QStringList without_repeats(const QStringList& paths, Qt::CaseSensitivity sensitivity);

  private:
    Callback callback_;
    QTimer timer_;
    QStringList pending_;
};

// A batch as the log names it: the file names of its first few paths, "…" when there are more.
// A batch may hold thousands of long paths; the log holds its count and these.
QString pin_batch_summary(const QStringList& batch);

// File names ignore case on Windows only.
inline constexpr Qt::CaseSensitivity PATH_CASE =
#ifdef Q_OS_WIN
    Qt::CaseInsensitive;
#else
    Qt::CaseSensitive;
#endif

} // namespace velqa
