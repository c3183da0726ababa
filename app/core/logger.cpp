// Interim: lines go to standard error until the daily-file logger lands.
#include "app/core/logger.h"

#include <QDateTime>

#include <cstdio>

namespace velqa {

namespace {
void write_line(const char* level, const LogMessage& msg, const QString& tag)
{
    const QString time = QTime::currentTime().toString("HH:mm:ss");
    const QString line = tag.isEmpty() ? QStringLiteral("[%1] [%2] %3").arg(time, level, render_log_message(msg))
                                       : QStringLiteral("[%1] [%2] [%3] %4").arg(time, level, tag, render_log_message(msg));
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}
}  // namespace

QString render_log_message(const LogMessage& msg)
{
    QString out = msg.text;
    for (const auto& [name, value] : msg.args)
        out.replace("{" + name + "}", value.toString());
    return out;
}

void log_debug(const LogMessage& msg, const QString& tag) { write_line("DEBUG", msg, tag); }
void log_info(const LogMessage& msg, const QString& tag) { write_line("INFO", msg, tag); }
void log_warning(const LogMessage& msg, const QString& tag) { write_line("WARNING", msg, tag); }
void log_error(const LogMessage& msg, const QString& tag) { write_line("ERROR", msg, tag); }

void log_exception(const std::exception& e, const LogMessage& context, bool silent)
{
    log_exception_text(QString::fromUtf8(e.what()), context, silent);
}

void log_exception_text(const QString& description, const LogMessage& context, bool)
{
    write_line("ERROR", LogMessage(render_log_message(context) + ": " + description, {}, false), {});
}

}  // namespace velqa
