#include "app/pin_request_queue.h"

#include <QFileInfo>
#include <QSet>

namespace velqa {

namespace {

constexpr int SUMMARY_NAMES = 3;
constexpr int SUMMARY_NAME_CHARS = 80;

} // namespace

QString pin_batch_summary(const QStringList& batch)
{
    QStringList names;
    for (qsizetype i = 0; i < std::min<qsizetype>(batch.size(), SUMMARY_NAMES); ++i)
        names << QFileInfo(batch[i]).fileName().left(SUMMARY_NAME_CHARS);
    if (batch.size() > SUMMARY_NAMES)
        names << QStringLiteral("…");
    return names.join(QStringLiteral(", "));
}

PinRequestQueue::PinRequestQueue(Callback callback, int window_ms, QObject* parent)
    : QObject(parent), callback_(std::move(callback))
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer); // never before the window has passed
    timer_.setInterval(window_ms);
    connect(&timer_, &QTimer::timeout, this, &PinRequestQueue::flush);
}

void PinRequestQueue::enqueue(const QStringList& paths)
{
    const QStringList copy = paths; // paths may be pending_ itself
    pending_.append(copy);
    timer_.start();
}

QString PinRequestQueue::dedup_key(const QString& path, Qt::CaseSensitivity sensitivity)
{
    if (sensitivity == Qt::CaseSensitive)
        return path; // POSIX names: every byte counts, a backslash is an ordinary character
    // Windows names: either separator, the long-path prefix and letter case do not matter.
    QString key = path;
    key.replace(u'\\', u'/');
    if (key.startsWith(QLatin1String("//?/")))
        key.remove(0, 4);
    return key.toLower();
}

QStringList PinRequestQueue::without_repeats(const QStringList& paths, Qt::CaseSensitivity sensitivity)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString& path : paths) {
        const QString key = dedup_key(path, sensitivity);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(path);
    }
    return kept;
}

void PinRequestQueue::flush()
{
    const QStringList batch = without_repeats(std::exchange(pending_, {}), PATH_CASE);
    if (!batch.isEmpty() && callback_)
        callback_(batch);
}

} // namespace velqa
