/*
 * Renders log templates in the reader's language and writes them to a dated file and the console.
 * write filters by enabled state and level, render_log_message fills in the text, and append puts
 * it in the file under mutex_; write_internal skips the filter for the logger's own notes. append
 * drops text until init has opened the file and set initialised_, and again after shutdown. It
 * also starts the size check, which cuts the file through truncate_log_file, as cleanup_logs does
 * for the crash logs. configure_logger runs the start-up order: level, init, cleanup.
 */
#include "core/logger.h"

#include "core/environment.h"
#include "core/global_constants.h"
#include "core/worker_stops.h"
#include "platform/base/private_files.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace velqa {

namespace {

struct LevelRow {
    int level;
    const char* name;
};

// Read in both directions: level_name looks a row up by number, level_from_setting by name.
constexpr LevelRow kLevels[] = {
    {LOG_LEVEL_DEBUG, "DEBUG"}, {LOG_LEVEL_INFO, "INFO"},     {LOG_LEVEL_WARNING, "WARNING"},
    {LOG_LEVEL_ERROR, "ERROR"}, {LOG_LEVEL_SILENT, "SILENT"},
};

QString native_log_path(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString logger_now_text(const char* format)
{
    return QDateTime::currentDateTime().toString(QString::fromLatin1(format));
}

// The logger's own notes are written as rendered messages (so that they are translated too).
QString note(const LogMessage& msg)
{
    return render_log_message(msg);
}

// Loaded once, by the first message that needs translating, and not changed afterwards, so threads
// share it without a lock.
const QHash<QString, QString>& log_translations()
{
    static const QHash<QString, QString> table = load_log_translations();
    return table;
}

// The templates are written in Chinese and the table holds English only: a Traditional Chinese
// reader gets the Chinese the log was written in, which reads far closer than an English line.
bool translation_wanted()
{
    // Read anew for each message, so a language switch shows from the next line on.
    const QString code = current_language_code();
    return code != QLatin1String("zh") && code != QLatin1String("zh_TW");
}

bool is_floating(const QVariant& value)
{
    const int type = value.metaType().id();
    return type == QMetaType::Double || type == QMetaType::Float;
}

bool to_integer(const QVariant& value, qlonglong& out)
{
    // toLongLong would turn 2.7 into a whole number and report success; refusing it here makes the
    // placeholder fail instead of showing a changed value.
    if (is_floating(value))
        return false;
    bool ok = false;
    out = value.toLongLong(&ok);
    return ok;
}

// cleanup_logs recognises old files by exactly this form, prefix, eight digits and suffix, so the
// two must change together.
QString daily_file_name(const QDate& date)
{
    return LOG_FILE_PREFIX + date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
}

} // namespace

// ---- Rendering ----

bool format_log_value(const QVariant& value, const QString& spec, QString& out)
{
    if (spec.isEmpty()) {
        out = value.toString();
        return true;
    }
    // The spec ".1f" turns 12.34 into "12.3"; a value that does not convert to a number fails.
    static const QRegularExpression fixed(QStringLiteral("^\\.(\\d+)f$"));
    if (const QRegularExpressionMatch match = fixed.match(spec); match.hasMatch()) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            return false;
        bool fits = false;
        const int decimals = match.captured(1).toInt(&fits);
        // A digit count too large for an int gives no decimals rather than a failure.
        out = QString::number(number, 'f', fits ? decimals : 0);
        return true;
    }
    if (spec == QLatin1String("d") || spec == QLatin1String("x") || spec == QLatin1String("X")) {
        qlonglong number = 0;
        if (!to_integer(value, number))
            return false;
        if (spec == QLatin1String("d")) {
            out = QString::number(number);
            return true;
        }
        // The magnitude in unsigned arithmetic, so that the most negative value has one too.
        const qulonglong magnitude = number < 0 ? 0 - static_cast<qulonglong>(number) : static_cast<qulonglong>(number);
        QString digits = QString::number(magnitude, 16);
        if (spec == QLatin1String("X"))
            digits = digits.toUpper();
        // Sign and magnitude, not two's complement: -255 with "x" gives "-ff".
        out = (number < 0 ? QStringLiteral("-") : QString()) + digits;
        return true;
    }
    // An unknown spec fails the whole substitution, and render_log_message then falls back.
    return false;
}

// Copies the text in one pass, replacing {name} and {name:spec} and halving doubled braces. With
// ms = 12.34, "took {ms:.1f} ms {{ok}}" becomes "took 12.3 ms {ok}". Inserted values are not
// scanned again, so braces inside them do no harm. out is written only on success, which lets the
// caller try a second template with the same variable.
bool substitute_log_placeholders(const QString& text, const std::vector<LogMessage::Arg>& args, QString& out)
{
    QString result;
    result.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        const bool doubled = i + 1 < size && text[i + 1] == c;
        if (c == '}') {
            // A lone closing brace fails the text, as do an unclosed opening brace, an unknown
            // name and a value its spec refuses.
            if (!doubled)
                return false;
            result += c;
            ++i;
            continue;
        }
        if (c != '{') {
            result += c;
            continue;
        }
        if (doubled) {
            result += c;
            ++i;
            continue;
        }
        const qsizetype close = text.indexOf('}', i + 1);
        if (close < 0)
            return false;
        const QString field = text.mid(i + 1, close - i - 1);
        // The first colon splits the field, so a name cannot contain one: "ms:.1f" gives the name
        // "ms" and the spec ".1f".
        const qsizetype colon = field.indexOf(':');
        const QString name = colon < 0 ? field : field.left(colon);
        const QString spec = colon < 0 ? QString() : field.mid(colon + 1);
        // Names are matched exactly and the first match wins if one is given twice. Arguments that
        // no placeholder names are ignored.
        const auto arg =
            std::find_if(args.begin(), args.end(), [&](const LogMessage::Arg& a) { return a.first == name; });
        QString formatted;
        if (arg == args.end() || !format_log_value(arg->second, spec, formatted))
            return false;
        result += formatted;
        // Resume at the closing brace; the loop's own increment steps past it.
        i = close;
    }
    out = result;
    return true;
}

QHash<QString, QString> load_log_translations()
{
    QHash<QString, QString> table;
    QFile file(QStringLiteral(":/core/log_translations.json"));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    // Malformed JSON yields an empty object, so like a missing resource it leaves the messages in
    // the language they were written in.
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it)
        table.insert(it.key(), it.value().toVariant().toString());
    return table;
}

bool log_is_translated()
{
    return translation_wanted();
}

// Tries the translated template, then the original one, and at last returns the original with its
// placeholders unfilled, so a bad template costs the values but not the message.
QString render_log_message(const LogMessage& msg)
{
    QString text = msg.text;
    // The whole template is the key, placeholders included; one without an entry stands for
    // itself.
    if (msg.translate && translation_wanted())
        text = log_translations().value(text, text);
    // Without arguments nothing is parsed: braces in the text stay as written, and doubled ones
    // stay doubled.
    if (msg.args.empty())
        return text;
    QString out;
    if (substitute_log_placeholders(text, msg.args, out))
        return out;
    // Reached when a placeholder of the translation does not fit the arguments, such as a misspelt
    // name; the original may still fit.
    if (substitute_log_placeholders(msg.text, msg.args, out))
        return out;
    return msg.text;
}

// ---- Exceptions ----

QString exception_text(const std::exception& e)
{
    const QByteArray bytes(e.what());
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Stored as a QString and not as auto, because the decoder works only when its result is
    // converted, and hasError below must be asked after that.
    const QString text = decoder(bytes);
    // Bytes that are not valid UTF-8 are taken to be in the system's local encoding.
    return decoder.hasError() ? QString::fromLocal8Bit(bytes) : text;
}

QString describe_exception(const std::exception& e)
{
    // typeid on a reference to a polymorphic class gives the type really thrown, so a
    // std::runtime_error with the text "disk full" reads "std::runtime_error: disk full" and not
    // "std::exception: disk full".
    const char* mangled = typeid(e).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence free as the deleter. On failure the
    // mangled name is used.
    const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                           std::free);
    const QString type = QString::fromUtf8(status == 0 && demangled ? demangled.get() : mangled);
    return type + QStringLiteral(": ") + exception_text(e);
}

// ---- Console and Qt messages ----

void write_console(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    // Flushed at once, so that the text is not left in the buffer if the process ends abruptly.
    std::fflush(stream);
}

// Passes the message on as it is, without rendering or translation and regardless of the enabled
// flag and the levels. stderr comes first, as append drops the text when the file is not open.
void log_qt_message(QtMsgType, const QMessageLogContext&, const QString& message)
{
    write_console(stderr, message + '\n');
    Logger::instance().append(message + '\n', true);
    // Qt's exit() follows this message: the workers stop before it destroys what they use.
    if (tells_display_connection_lost(message))
        stop_workers_before_exit(EXIT_FAILURE);
}

// ---- Logger ----

Logger::~Logger() = default;

// Never destroyed: when something ends the process with exit() (Qt's xcb plugin does when the X
// server goes), threads still running may log while static objects are destroyed. Each line is
// flushed as it is written, so the file is whole without a close.
Logger& Logger::instance()
{
    static auto* logger = new Logger;
    return *logger;
}

Logger& logger()
{
    return Logger::instance();
}

QString Logger::level_name(int level)
{
    for (const LevelRow& row : kLevels)
        if (row.level == level)
            return QString::fromLatin1(row.name);
    return QStringLiteral("UNKNOWN");
}

// The comparison is exact, so "debug" in lower case is unknown. Unknown names and levels above
// ERROR give WARNING.
int Logger::level_from_setting(const QString& name)
{
    for (const LevelRow& row : kLevels)
        if (row.level <= LOG_LEVEL_ERROR && name == QLatin1String(row.name))
            return row.level;
    return LOG_LEVEL_WARNING;
}

QString Logger::log_dir() const
{
    QMutexLocker lock(&mutex_);
    return log_dir_;
}

// Empty while no file is open, so a caller can tell whether lines are being kept.
QString Logger::open_file_path() const
{
    QMutexLocker lock(&mutex_);
    return file_.isOpen() ? native_log_path(file_.fileName()) : QString();
}

// initialised_ is still false here, so the note reaches the console only. Clearing enabled_ then
// makes write return early, which silences the console lines too.
void Logger::fail_init(const QString& reason)
{
    write_internal(note({"[ERROR] [Logger] 无法创建日志文件: {e}", {{"e", reason}}}));
    enabled_ = false;
}

// Opens the dated file and takes over Qt's messages. Each early return leaves initialised_ as it
// was, so a failed or disabled start can be followed by another call, while a call after a
// successful one only updates enabled_ and writes a note.
void Logger::init(bool enabled, const QString& dir)
{
    enabled_ = enabled;
    if (!enabled) {
        write_internal(note({"[WARN] [Logger] 日志功能已禁用"}));
        return;
    }
    if (initialised_.load()) {
        write_internal(note({"[WARN] [Logger] 日志系统已经初始化"}));
        return;
    }
    QString folder = dir.isEmpty() ? default_log_dir() : dir;
    {
        QMutexLocker lock(&mutex_);
        log_dir_ = folder;
    }
    if (!QDir().mkpath(folder)) {
        fail_init(native_log_path(folder));
        return;
    }
    {
        QMutexLocker lock(&mutex_);
        file_.setFileName(QDir(folder).filePath(daily_file_name(QDate::currentDate())));
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
            // Copied while the lock is held, since file_ is shared; the failure is then reported
            // without it.
            const QString reason = file_.errorString();
            lock.unlock();
            fail_init(reason);
            return;
        }
        // The log holds the paths of pinned files and crash stacks: the owner's alone. A
        // folder of the user's own choosing keeps the access the user gave it.
        platform::make_owner_only(file_.fileName());
        if (QDir(folder) == QDir(default_log_dir()))
            platform::make_owner_only(folder);
    }
    // The banner precedes initialised_, so that it is the first thing this start writes: append
    // lets other lines in only once the flag is set.
    write_banner();
    qInstallMessageHandler(log_qt_message);
    initialised_ = true;
    // Must follow the flag, or append would drop this line.
    write(LOG_LEVEL_INFO, {"[OK] [Logger] 日志系统启动成功，日志文件：{log_path}", {{"log_path", open_file_path()}}},
          {});
}

// Writes to file_ directly, because append refuses text until init has finished.
void Logger::write_banner()
{
    QMutexLocker lock(&mutex_);
    if (!file_.isOpen())
        return;
    const LogMessage banner{"\n{sep}\nVelqa 截图工具 - 运行日志\n启动时间: {start_time}\n日志目录: "
                            "{log_dir}\n日志级别: {file_level} (文件) / "
                            "{console_level} (控制台)\n{sep}\n",
                            {{"sep", QString(80, '=')},
                             {"start_time", logger_now_text("yyyy-MM-dd HH:mm:ss")},
                             {"log_dir", native_log_path(log_dir_)},
                             {"file_level", level_name(file_level())},
                             {"console_level", level_name(console_level())}}};
    file_.write(render_log_message(banner).toUtf8());
    file_.flush();
}

// The new level already applies to the line that announces it, so a change to WARNING is not
// announced.
void Logger::set_level(int level)
{
    file_level_ = level;
    write(LOG_LEVEL_INFO, {"日志级别已设置为: {level_name}", {{"level_name", level_name(level)}}},
          QStringLiteral("Logger"));
}

void Logger::set_console_level(int level)
{
    console_level_ = level;
}

// Only switches the flag; the file is neither opened nor closed. The enabling line goes through
// write, which needs the flag set, and the disabling one through write_internal, which ignores it.
void Logger::set_enabled(bool enabled)
{
    enabled_ = enabled;
    if (enabled)
        write(LOG_LEVEL_INFO, {"📝 [Logger] 日志已启用"}, {});
    else
        write_internal(note({"🔇 [Logger] 日志已禁用"}));
}

// Refused once the log is initialised, because the file is already open in the folder init chose.
void Logger::set_log_dir(const QString& dir)
{
    if (initialised_.load()) {
        write(LOG_LEVEL_WARNING, {"[Logger] 日志系统已初始化，无法更改日志目录"}, {});
        return;
    }
    {
        QMutexLocker lock(&mutex_);
        log_dir_ = dir;
    }
    write_internal(note({"[OK] [Logger] 日志目录已设置为: {log_dir}", {{"log_dir", dir}}}));
}

void Logger::shutdown()
{
    if (!initialised_.load())
        return;
    // The farewell line has to come before the close and before initialised_ is cleared, as append
    // checks both.
    write(LOG_LEVEL_INFO, {"🛑 [Logger] 日志系统关闭"}, {});
    // The handler logs to instance(), so shutting down another Logger leaves it installed.
    if (this == &instance())
        qInstallMessageHandler(nullptr);
    QMutexLocker lock(&mutex_);
    if (file_.isOpen()) {
        file_.flush();
        file_.close();
    }
    // Clearing the flag lets init run again later.
    initialised_ = false;
}

// The one way into the file for finished text; the caller supplies the line break. Text that
// arrives before init is done or after shutdown is dropped without a word.
void Logger::append(const QString& text, bool flush)
{
    QMutexLocker lock(&mutex_);
    if (!file_.isOpen() || !initialised_.load())
        return;
    const QByteArray bytes = text.toUtf8();
    file_.write(bytes);
    if (flush)
        file_.flush();
    // Counted in UTF-8 bytes, as the limit is, not in characters.
    written_since_check_ += bytes.size();
    keep_file_within_limit();
}

// Called with the mutex held. The size is looked at once every few KiB written, so that a
// run that logs a lot cannot fill the disk before the next day's file.
void Logger::keep_file_within_limit()
{
    const qint64 limit = file_size_limit_.load();
    // The step is a sixteenth of the limit, at most 64 KiB: a limit of 512 KiB is checked every 32
    // KiB, one of 1 MiB or more every 64 KiB. Between checks the file may therefore exceed the
    // limit by about one step.
    if (cutting_ || written_since_check_ < std::min<qint64>(limit / 16, 65536))
        return;
    written_since_check_ = 0;
    if (file_.size() <= limit)
        return;
    cutting_ = true;
    const QString path = file_.fileName();
    // Closed because truncate_log_file opens the same path itself and rewrites it; afterwards the
    // file is opened again for appending.
    file_.close();
    truncate_log_file(path, limit); // its note comes back through append, into the cut file
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append))
        enabled_ = false;
    platform::make_owner_only(path);
    cutting_ = false;
}

// For the logger's own notes, which must show even while logging is disabled: neither the flag nor
// a level is asked. The file gets the note too when it is open.
void Logger::write_internal(const QString& text)
{
    write_console(stdout, text + '\n');
    append(text + '\n', true);
}

void Logger::write(int level, const LogMessage& msg, const QString& tag)
{
    // The file level is the first gate for both outputs. With the file at WARNING and the console
    // at INFO, an INFO line appears in neither.
    if (!is_enabled() || level < file_level())
        return;
    const QString text = render_log_message(msg);
    const QString time = logger_now_text("HH:mm:ss");
    // One arg call with all values fills the markers in a single pass, so a "%1" inside the
    // message or the tag is left alone; chained calls would replace it.
    const QString line = tag.isEmpty() ? QStringLiteral("[%1] [%2] %3").arg(time, level_name(level), text)
                                       : QStringLiteral("[%1] [%2] [%3] %4").arg(time, level_name(level), tag, text);
    append(line + '\n', true);
    if (level >= console_level())
        write_console(stdout, line + '\n');
}

// A silent exception goes to the file alone, with the full date and past the level filter. If the
// file is not open, or silent is false, it becomes an ordinary ERROR line.
void Logger::write_exception(const QString& description, const LogMessage& context, bool silent)
{
    if (!is_enabled())
        return;
    const QString rendered = render_log_message(context);
    const QString failure = rendered.isEmpty() ? QStringLiteral("[静默异常] %1").arg(description)
                                               : QStringLiteral("[静默异常] %1: %2").arg(description, rendered);
    {
        // Held across the check and the append, so that shutdown cannot close the file between
        // them. append locks mutex_ again on the same thread, which a non-recursive mutex would
        // not allow.
        QMutexLocker lock(&mutex_);
        if (silent && file_.isOpen() && initialised_.load()) {
            append(QStringLiteral("[%1] [SILENT] %2\n").arg(logger_now_text("yyyy-MM-dd HH:mm:ss"), failure), true);
            return;
        }
    }
    // Already rendered, hence no translation; with no arguments, braces in the exception text are
    // not parsed either.
    write(LOG_LEVEL_ERROR, LogMessage(failure, {}, false), {});
}

// ---- Retention ----

void Logger::cleanup_logs(const QString& dir, int retention_days)
{
    cleanup_logs(dir, retention_days, default_log_dir());
}

void Logger::cleanup_logs(const QString& dir, int retention_days, const QString& crash_log_dir)
{
    // The crash logs lie where the crash handler writes them, whatever folder the daily files
    // use, and stay bounded whatever the retention.
    const QDir crash_folder(crash_log_dir);
    for (const QString& name : {CRASH_LOG_FILE_NAME, FAULT_LOG_FILE_NAME}) {
        const QString path = crash_folder.filePath(name);
        if (QFileInfo(path).isFile())
            truncate_log_file(path, CRASH_LOG_SIZE_LIMIT);
    }
    // Zero or a negative number keeps the daily files for good.
    if (retention_days <= 0)
        return;
    const QDir folder(dir);
    if (folder.exists()) {
        // Age comes from the date in the name, not from the file's timestamp. With 7 days kept, at
        // 15:00 on the 20th the cutoff is 15:00 on the 13th: the file of the 13th began before
        // that and goes, the file of the 14th stays. Today's file is always kept, since at least
        // one day is subtracted.
        const QDateTime cutoff = QDateTime::currentDateTime().addDays(-retention_days);
        static const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(LOG_FILE_PREFIX) +
                                                QStringLiteral("(\\d{8})\\.log$"));
        int deleted = 0;
        for (const QFileInfo& info : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
            const QRegularExpressionMatch match = pattern.match(info.fileName());
            if (!match.hasMatch())
                continue;
            const QDate date = QDate::fromString(match.captured(1), QStringLiteral("yyyyMMdd"));
            // Eight digits that form no real date are not taken for a log of this program, and the
            // file stays.
            if (!date.isValid() || date.startOfDay() > cutoff)
                continue;
            if (QFile::remove(info.filePath()))
                ++deleted;
        }
        // Counts only files really removed; one that could not be deleted is passed over and tried
        // again at the next cleanup.
        if (deleted > 0)
            instance().write_internal(
                note({"🗑️ [日志清理] 已删除 {deleted_count} 个过期日志文件（保留 "
                      "{retention_days} 天）",
                      {{"deleted_count", deleted}, {"retention_days", retention_days}}}));
    }
}

// Cuts a file above limit down to roughly its last half, so that the next cut is not due at once.
// With a limit of 1000 bytes and a size of 1200, reading starts at byte 700 and keeps at most the
// last 500. Smaller files are left untouched.
void Logger::truncate_log_file(const QString& path, qint64 limit)
{
    QFile file(path);
    const qint64 size = file.size();
    if (size <= limit)
        return;
    const QString name = QFileInfo(path).fileName();
    auto warn = [&] {
        instance().write_internal(
            note({"[WARN] [日志截断] 处理 {name} 失败: {e}", {{"name", name}, {"e", file.errorString()}}}));
    };
    if (!file.open(QIODevice::ReadOnly)) {
        warn();
        return;
    }
    const qint64 start = size - limit / 2;
    file.seek(start < 1 ? 0 : start);
    // The start most likely falls inside a line, perhaps inside a multi-byte character; dropping
    // the text up to the next line break makes the tail begin with a whole line.
    file.readLine();
    // The tail must be in memory before the reopening below, because Truncate empties the file.
    const QByteArray tail = file.readAll();
    file.close();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        warn();
        return;
    }
    file.write(QStringLiteral("[日志截断: 文件超过 %1 KB 上限，已保留末尾内容]\n\n").arg(limit / 1024).toUtf8());
    file.write(tail);
    file.close();
    instance().write_internal(note(
        {"✂️ [日志截断] {name} 超过 {max_kb} KB，已截断", {{"name", name}, {"max_kb", limit / 1024}}}));
}

// ---- Configuration and the free functions ----

void configure_logger(const LoggerConfig& config)
{
    Logger& log = Logger::instance();
    // The setting chooses how much the file keeps, and it is in force before the file opens, so
    // that the banner names the level the file really keeps. The terminal keeps the start level,
    // which the banner names too, so that a run at INFO does not echo every line there.
    log.set_level(config.level);
    log.init(config.enabled, config.dir);
    // Comes after init, so that the cleanup notes can reach the opened file. It runs even when
    // logging is disabled, and an empty dir means the same default folder as in init.
    Logger::cleanup_logs(config.dir.isEmpty() ? default_log_dir() : config.dir, config.retention_days,
                         default_log_dir());
}

void log_debug(const LogMessage& msg, const QString& tag)
{
    Logger& log = Logger::instance();
    if (log.file_level() > LOG_LEVEL_DEBUG)
        return;
    log.write(LOG_LEVEL_DEBUG, msg, tag);
}

void log_info(const LogMessage& msg, const QString& tag)
{
    Logger::instance().write(LOG_LEVEL_INFO, msg, tag);
}
void log_warning(const LogMessage& msg, const QString& tag)
{
    Logger::instance().write(LOG_LEVEL_WARNING, msg, tag);
}
void log_error(const LogMessage& msg, const QString& tag)
{
    Logger::instance().write(LOG_LEVEL_ERROR, msg, tag);
}

// Adds the type name and decoded text of e; callers that have only a description use
// log_exception_text, and both end in write_exception.
void log_exception(const std::exception& e, const LogMessage& context, bool silent)
{
    Logger::instance().write_exception(describe_exception(e), context, silent);
}

void log_exception_text(const QString& description, const LogMessage& context, bool silent)
{
    Logger::instance().write_exception(description, context, silent);
}

} // namespace velqa
