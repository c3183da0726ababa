#pragma once
// The process-wide logger: levelled, tagged lines in the daily log file and on the console,
// retention of old daily files, cutting of the crash logs, and translation of the Chinese log
// templates when the interface language is not Chinese.
//
// Threads: every thread may log. The switches (enabled, levels) are atomics read without a lock;
// every write to the file and its closing go through one recursive mutex, so lines never
// interleave. init, the banner, cleanup_logs and truncate_log_file run on the GUI thread at start.

#include "core/log_message.h"

#include <QFile>
#include <QHash>
#include <QRecursiveMutex>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <exception>

namespace velqa {

inline constexpr int LOG_LEVEL_DEBUG = 10;
inline constexpr int LOG_LEVEL_INFO = 20;
inline constexpr int LOG_LEVEL_WARNING = 30;
inline constexpr int LOG_LEVEL_ERROR = 40;
inline constexpr int LOG_LEVEL_SILENT = 50;

// Crash logs are cut to their tail when they pass this size.
inline constexpr qint64 CRASH_LOG_SIZE_LIMIT = 1048576;
// The day's log is cut to its tail when it passes this size, while the process runs.
inline constexpr qint64 LOG_FILE_SIZE_LIMIT = 16777216;

class Logger {
  public:
    // The program has exactly one (instance()); tests make their own to start from a clean state.
    Logger() = default;
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    static Logger& instance();

    // "DEBUG", "INFO", "WARNING", "ERROR", "SILENT"; "UNKNOWN" for any other level.
    static QString level_name(int level);
    // The level of a settings value: the four names (exact), anything else WARNING.
    static int level_from_setting(const QString& name);

    // Opens the daily file in dir (the default log folder when empty) when enabled.
    void init(bool enabled, const QString& dir);
    void set_level(int level);
    void set_console_level(int level);
    void set_enabled(bool enabled);
    // Refused once initialised: a new folder takes effect at the next start.
    void set_log_dir(const QString& dir);
    void shutdown();

    void write(int level, const LogMessage& msg, const QString& tag);
    void write_exception(const QString& description, const LogMessage& context, bool silent);

    // Deletes the daily files of dir older than retention_days, then cuts the crash logs of
    // crash_log_dir (where the crash handler writes them: the default log folder).
    static void cleanup_logs(const QString& dir, int retention_days, const QString& crash_log_dir);
    static void cleanup_logs(const QString& dir, int retention_days);
    static void truncate_log_file(const QString& path, qint64 limit);
    // The size at which the open day's file is cut (LOG_FILE_SIZE_LIMIT unless a test asks).
    void set_file_size_limit(qint64 limit) { file_size_limit_ = limit; }

    // The logger's own notes: console and file, no time, no level, whatever the switches say.
    void write_internal(const QString& text);
    void append(const QString& text, bool flush);

    bool is_enabled() const { return enabled_.load(std::memory_order_relaxed); }
    bool is_initialised() const { return initialised_.load(); }
    int file_level() const { return file_level_.load(std::memory_order_relaxed); }
    int console_level() const { return console_level_.load(std::memory_order_relaxed); }
    QString log_dir() const;
    // The open daily file in native form; empty while none is open.
    QString open_file_path() const;

  private:
    void write_banner();
    void fail_init(const QString& reason);
    void keep_file_within_limit();

    std::atomic_bool enabled_{false};
    std::atomic_int file_level_{LOG_LEVEL_WARNING};
    std::atomic_int console_level_{LOG_LEVEL_WARNING};
    std::atomic_bool initialised_{false};
    mutable QRecursiveMutex mutex_;
    QString log_dir_;
    QFile file_;
    std::atomic<qint64> file_size_limit_{LOG_FILE_SIZE_LIMIT};
    qint64 written_since_check_ = 0;
    bool cutting_ = false;
};

Logger& logger();

// What the logger reads from the settings at start ("app/log_enabled", "app/log_dir",
// "app/log_level", "app/log_retention_days"). The defaults are the start without settings.
struct LoggerConfig {
    bool enabled = true;
    QString dir; // empty: the default log folder
    int level = LOG_LEVEL_WARNING;
    int retention_days = 7;
};

// Initialises the process-wide logger, sets the file level (the console keeps the start level the
// banner names) and applies retention (also when logging is disabled).
void configure_logger(const LoggerConfig& config);

void log_debug(const LogMessage& msg, const QString& tag = {});
void log_info(const LogMessage& msg, const QString& tag = {});
void log_warning(const LogMessage& msg, const QString& tag = {});
void log_error(const LogMessage& msg, const QString& tag = {});

// A caught failure; silent ones go to the file only.
void log_exception(const std::exception& e, const LogMessage& context, bool silent = false);
void log_exception_text(const QString& description, const LogMessage& context, bool silent = false);

// The dynamic type of e, ": ", then exception_text(e).
QString describe_exception(const std::exception& e);
// e.what() as UTF-8, or in the local 8-bit encoding when it is not valid UTF-8.
QString exception_text(const std::exception& e);

// Whether the log's templates are written in translation (the interface language is not Chinese).
bool log_is_translated();
// The final text of a message: translated when asked, placeholders filled.
QString render_log_message(const LogMessage& msg);
// "{name}" / "{name:spec}" filled from args, "{{" / "}}" literal braces. False (out untouched)
// on an unclosed field, a lone "}", a missing name or a value the spec cannot format.
bool substitute_log_placeholders(const QString& text, const std::vector<LogMessage::Arg>& args, QString& out);
// spec: empty, ".Nf", "d", "x" or "X".
bool format_log_value(const QVariant& value, const QString& spec, QString& out);
QHash<QString, QString> load_log_translations();

void write_console(std::FILE* stream, const QString& text);
void log_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& message);

} // namespace velqa
