#include "core/crash_handler.h"

#include "core/environment.h"
#include "core/global_constants.h"
#include "core/logger.h"
#include "platform/base/crash_reporting.h"
#include "platform/base/private_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "engine_common.h"

namespace velqa {

namespace {

const QString kSeparator = QString(60, QLatin1Char('='));
// The headings are log templates: the report reads in the log's language like every other line.
constexpr char kMainThreadTitle[] = "未处理的异常（主线程）";
constexpr char kWorkerThreadTitle[] = "未处理的异常（子线程: {thread}）";

LogMessage worker_thread_title(const QString& thread_name)
{
    return LogMessage(kWorkerThreadTitle, {{QStringLiteral("thread"), thread_name}});
}

QString now_text()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString crash_file_path(const QString& file_name)
{
    return QDir(default_log_dir()).filePath(file_name);
}

// What is escaping right now, for the terminate handler.
QString current_exception_details()
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return QStringLiteral("std::terminate\n");
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        return describe_exception(e) + QLatin1Char('\n');
    } catch (...) {
        return QStringLiteral("unknown exception\n");
    }
}

} // namespace

void ensure_crash_folder()
{
    QDir().mkpath(default_log_dir());
    platform::make_owner_only(default_log_dir());
}

void append_to_crash_file(const QString& file_name, const QString& text)
{
    QFile file(crash_file_path(file_name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    platform::make_owner_only(file.fileName()); // crash stacks are the owner's alone
    // One write, so that reports of threads failing together do not interleave.
    file.write(text.toUtf8());
}

void write_crash_report(const LogMessage& heading, const QString& details)
{
    const QString title = render_log_message(heading);
    const QByteArray console =
        QStringLiteral("\n%1\n%2:\n%3%1\n").arg(kSeparator, QStringLiteral("❌ ") + title, details).toUtf8();
    std::fwrite(console.constData(), 1, static_cast<std::size_t>(console.size()), stderr);
    std::fflush(stderr);

    ensure_crash_folder();
    append_to_crash_file(CRASH_LOG_FILE_NAME,
                         QStringLiteral("[%1] %2\n%3%4\n\n").arg(now_text(), title, details, kSeparator));

    Logger& log = logger();
    if (log.is_initialised())
        log.write(LOG_LEVEL_ERROR, LogMessage(QStringLiteral("%1:\n%2").arg(title, details), {}, false),
                  QStringLiteral("CRASH"));
}

QString native_stack_trace(const void* context)
{
    return platform::native_stack_trace(context);
}

void run_guarded_thread_body(const QString& thread_name, const std::function<void()>& body)
{
    const platform::FaultStackScope fault_stack;
    try {
        body();
    } catch (const std::exception& e) {
        write_crash_report(worker_thread_title(thread_name), exception_text(e) + QLatin1Char('\n'));
    } catch (...) {
        write_crash_report(worker_thread_title(thread_name), QStringLiteral("unknown exception\n"));
    }
}

void on_terminate()
{
    // A failure while reporting must not re-enter the handler; the process ends either way.
    try {
        write_crash_report(LogMessage(kMainThreadTitle), current_exception_details());
    } catch (...) {
    }
    std::abort();
}

void on_engine_panic(const char* report)
{
    try {
        const QString message = QString::fromUtf8(report ? report : "");
        write_crash_report(LogMessage(ENGINE_PANIC_TITLE), message + QLatin1Char('\n'));
    } catch (...) {
        // Unwinding into an engine ends the process; a lost report is the lesser harm.
    }
}

void install_crash_handlers()
{
    std::set_terminate(on_terminate);
    engine_set_panic_callback(on_engine_panic);
    ensure_crash_folder();
    // Every start leaves its marker, also one that only forwards and never configures the
    // logger: the fault log is kept within its limit here too.
    Logger::truncate_log_file(crash_file_path(FAULT_LOG_FILE_NAME), CRASH_LOG_SIZE_LIMIT);
    append_to_crash_file(FAULT_LOG_FILE_NAME, QStringLiteral("\n--- session %1 ---\n").arg(now_text()));
    platform::make_owner_only(crash_file_path(CRASH_LOG_FILE_NAME));
    platform::install_fatal_fault_handler(crash_file_path(FAULT_LOG_FILE_NAME));
}

} // namespace velqa
