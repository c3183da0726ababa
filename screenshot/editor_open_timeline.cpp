/*
 * Records an opening as a start time plus a list of phase lengths, each measured from the mark
 * before it. start_ doubles as the running flag: without it, marks are ignored and text() is
 * empty.
 */
#include "screenshot/editor_open_timeline.h"

#include "core/logger.h"

#include <QStringList>

namespace velqa {

namespace {

const char* const TAG = "ScreenshotWindow";

double ms_between(EditorOpenTimeline::Clock::time_point from, EditorOpenTimeline::Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace

EditorOpenTimeline& EditorOpenTimeline::instance()
{
    static EditorOpenTimeline timeline;
    return timeline;
}

void EditorOpenTimeline::begin(Clock::time_point now)
{
    start_ = now;
    last_ = now;
    phases_.clear();
}

void EditorOpenTimeline::mark(const QString& phase, Clock::time_point now)
{
    if (!start_)
        return;
    // With begin at 100 ms and marks at 130 and 170, the phases are 30 and 40 ms.
    phases_.emplace_back(phase, ms_between(last_, now));
    last_ = now;
}

void EditorOpenTimeline::finish(const QString& phase, Clock::time_point now)
{
    if (!start_)
        return;
    mark(phase, now);
    log_info({"[计时] 编辑器已打开 | {phases}", {{"phases", text()}}}, TAG);
    // Reset only after logging, since text() needs start_.
    start_.reset();
}

QString EditorOpenTimeline::text() const
{
    if (!start_)
        return {};
    QStringList parts{
        QStringLiteral("requested at %1 ms").arg(QString::number(ms_between(Clock::time_point(), *start_), 'f', 1))};
    for (const auto& [phase, ms] : phases_)
        parts << QStringLiteral("%1=%2ms").arg(phase, QString::number(ms, 'f', 1));
    return parts.join(QStringLiteral(" | "));
}

} // namespace velqa
