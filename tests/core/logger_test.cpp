/*
 * Checks logging from the message template to the finished file: placeholders and translation,
 * level rules, the daily file with its banner, the console echo, and the removal or cutting of old
 * logs. A message is rendered for the current interface language and goes to the file and to the
 * console by separate levels. Most file tests run a Logger of their own on a temporary folder, in
 * the order init(), write(), shutdown(), and then read the file. Others use the shared logger(),
 * which outlives them, so those that change its level put WARNING back. The interface language is
 * shared state as well, and LanguageScope restores it.
 */
#include "core/environment.h"
#include "core/global_constants.h"
#include "core/logger.h"
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

#include <unistd.h>

namespace velqa {
namespace {

// A missing file reads as a null string, so a check that some text is absent would pass on it;
// pair such a check with one for text that must be there.
QString logger_read_text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates no folders, so the parent must exist. Nothing is converted on the way, and the file size
// equals bytes.size(), which the size-limit tests count on.
void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Month and day are zero-padded, so the fifth of March ends in "0305.log".
QString daily_name(const QDate& date)
{
    return LOG_FILE_PREFIX + date.toString("yyyyMMdd") + ".log";
}

// Sets the interface language for one test and puts the start value back.
class LanguageScope {
  public:
    // The initialiser list reads the old code before the body sets the new one; the other way
    // round, the destructor would restore the test's own language.
    explicit LanguageScope(const QString& code) : previous_(current_language_code())
    {
        set_current_language_code(code);
    }
    // Scopes can be nested, since each puts back what it found and they end in reverse order.
    ~LanguageScope() { set_current_language_code(previous_); }

  private:
    QString previous_;
};

// Everything written to standard output while it lives, read back by text().
class StdoutCapture {
  public:
    // Redirects the file descriptor itself, so output is caught whether it comes through stdio or
    // from a direct write.
    StdoutCapture()
    {
        // Text buffered before the capture would otherwise be flushed into the file later on.
        std::fflush(stdout);
        // This duplicate is the only way back to the real output once descriptor 1 is replaced.
        saved_ = ::dup(STDOUT_FILENO);
        // The temporary file has no descriptor to hand out until it is open.
        file_.open();
        ::dup2(file_.handle(), STDOUT_FILENO);
    }
    // Gives standard output back when a test leaves without calling text().
    ~StdoutCapture() { restore(); }
    // Ends the capture as well as reading it: later output goes to the real standard output.
    // restore() has to come first, because its flush moves what stdio still holds into the file.
    QString text()
    {
        restore();
        // The redirected writes went through the same open file and left its position at the end.
        file_.seek(0);
        return QString::fromUtf8(file_.readAll());
    }

  private:
    void restore()
    {
        // A negative value marks a capture that has already ended, so the destructor does nothing
        // after text().
        if (saved_ < 0)
            return;
        // Must run while descriptor 1 still points to the file; after the switch, the buffered
        // rest would appear on the real output.
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

// ---- Rendering ----

struct SubstituteCase {
    const char* name;
    QString text;
    std::vector<LogMessage::Arg> args;
    bool ok;
    // Compared only when ok is true.
    QString expected;
};

TEST(LogPlaceholders, FollowTheFormattingRules)
{
    // Whole doubles such as 3.0 are refused by "d", while numeric text passes. Too many digits for
    // an int count as 0 decimals, so 1.75 becomes "2". The most negative qint64 has no positive
    // counterpart in 64 signed bits; its magnitude is 2^63, written 8000000000000000 after the
    // sign.
    const std::vector<SubstituteCase> cases = {
        {"plain field", "耗时 {ms} 毫秒", {{"ms", 12}}, true, "耗时 12 毫秒"},
        {"doubled braces", "{{literal}} {n}", {{"n", 1}}, true, "{literal} 1"},
        {"fixed decimals", "{n:.2f}", {{"n", 3.14159}}, true, "3.14"},
        {"fixed without decimals", "{n:.0f}", {{"n", 2.4}}, true, "2"},
        {"fixed from integer", "{n:.1f}", {{"n", 7}}, true, "7.0"},
        {"decimals too large for int count as 0", "{n:.99999999999f}", {{"n", 1.75}}, true, "2"},
        {"fixed from text that is no number", "{n:.2f}", {{"n", "abc"}}, false, {}},
        {"decimal integer", "{n:d}", {{"n", qint64(-42)}}, true, "-42"},
        {"decimal from numeric text", "{n:d}", {{"n", "17"}}, true, "17"},
        {"decimal refuses a double", "{n:d}", {{"n", 3.0}}, false, {}},
        {"hex lower", "{n:x}", {{"n", 255}}, true, "ff"},
        {"hex negative", "{n:x}", {{"n", -255}}, true, "-ff"},
        {"hex upper", "{n:X}", {{"n", 48879}}, true, "BEEF"},
        {"hex of the most negative value",
         "{n:x}",
         {{"n", std::numeric_limits<qint64>::min()}},
         true,
         "-8000000000000000"},
        {"hex refuses a double", "{n:x}", {{"n", 1.5}}, false, {}},
        {"unknown spec", "{n:>5}", {{"n", 1}}, false, {}},
        {"missing name", "{a} {b}", {{"a", 1}}, false, {}},
        {"name is case-sensitive and untrimmed", "{ a}", {{"a", 1}}, false, {}},
        {"first of two same names wins", "{a}", {{"a", 1}, {"a", 2}}, true, "1"},
        {"unclosed brace", "值 {n", {{"n", 1}}, false, {}},
        {"lone closing brace", "值 } {n}", {{"n", 1}}, false, {}},
        {"spec split at first colon", "{t:}", {{"t", "x"}}, true, "x"},
        {"value that looks like a field is not re-read", "{a}", {{"a", "{b}"}}, true, "{b}"},
    };
    for (const SubstituteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A recognisable start value shows that a failed substitution leaves the output alone,
        // with no partial result in it.
        QString out = "untouched";
        EXPECT_EQ(substitute_log_placeholders(c.text, c.args, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.expected : QString("untouched"));
    }
}

TEST(LogRendering, EmptyArgumentsLeaveBracesAlone)
{
    const LanguageScope zh("zh");
    // Without arguments the text is not parsed at all, so even the doubled braces stay doubled.
    EXPECT_EQ(render_log_message({"{{x}} {y}"}), "{{x}} {y}");
}

TEST(LogRendering, FailedSubstitutionWritesTheUntranslatedTemplate)
{
    const LanguageScope en("en");
    // The argument is called "other", so the field "family" finds no value and the substitution
    // fails.
    const LogMessage msg{"系统默认文字字体: {family}", {{"other", 1}}};
    EXPECT_EQ(render_log_message(msg), "系统默认文字字体: {family}");
}

TEST(LogRendering, TranslatesExceptInChinese)
{
    const LogMessage msg{"系统默认文字字体: {family}", {{"family", "Noto Sans"}}};
    struct Case {
        QString language;
        QString expected;
    };
    // Only "zh" and "zh_TW" keep the Chinese template. "zh_CN" is not treated as Chinese here and
    // gets the English text, like "ja".
    const Case cases[] = {
        {"zh", "系统默认文字字体: Noto Sans"},
        {"zh_TW", "系统默认文字字体: Noto Sans"},
        {"ja", "System default text font: Noto Sans"},
        {"en", "System default text font: Noto Sans"},
        {"zh_CN", "System default text font: Noto Sans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        const LanguageScope scope(c.language);
        EXPECT_EQ(render_log_message(msg), c.expected);
    }
    const LanguageScope en("en");
    // The third argument turns off translation for this message, while its placeholders are still
    // filled in.
    EXPECT_EQ(render_log_message(LogMessage(msg.text, msg.args, false)), "系统默认文字字体: Noto Sans");
}

TEST(LogTranslations, EveryEntryKeepsTheTemplatesPlaceholders)
{
    const QHash<QString, QString> table = load_log_translations();
    // An empty table would let the loop below pass without checking anything.
    ASSERT_FALSE(table.isEmpty());
    static const QRegularExpression field("\\{[^{}]*\\}");
    auto fields = [](const QString& text) {
        QStringList found;
        for (auto it = field.globalMatch(text); it.hasNext();)
            found << it.next().captured();
        // A translation may place its fields in another order, so sorted lists are compared. A
        // field used twice must still appear twice.
        found.sort();
        return found;
    };
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(fields(it.key()), fields(it.value()));
        EXPECT_FALSE(it.value().isEmpty());
    }
}

TEST(LogLevels, NamesAndSettingValues)
{
    EXPECT_EQ(Logger::level_name(10), "DEBUG");
    EXPECT_EQ(Logger::level_name(50), "SILENT");
    // Levels are matched exactly: 35 lies between WARNING and ERROR but is not rounded to either.
    EXPECT_EQ(Logger::level_name(35), "UNKNOWN");
    // Setting names are matched with their case, and whatever is not accepted falls back to 30.
    // "SILENT" names a level but is not accepted as a setting.
    const std::pair<QString, int> settings[] = {{"DEBUG", 10}, {"INFO", 20},   {"WARNING", 30}, {"ERROR", 40},
                                                {"debug", 30}, {"SILENT", 30}, {"", 30}};
    for (const auto& [name, level] : settings) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(Logger::level_from_setting(name), level);
    }
}

TEST(LogExceptions, NameTheDynamicTypeAndDecodeTheText)
{
    const std::runtime_error error("磁盘已满");
    // The static type is std::exception, so the expected name can only come from the object's
    // dynamic type.
    const std::exception& base = error;
    EXPECT_EQ(describe_exception(base), "std::runtime_error: 磁盘已满");
    // Not UTF-8: decoded by the local 8-bit rule instead of being dropped.
    const std::runtime_error latin("caf\xe9");
    // The byte 0xe9 on its own is not valid UTF-8. What it turns into depends on the local
    // encoding, so only the ASCII start is compared.
    EXPECT_TRUE(exception_text(latin).startsWith("caf"));
}

// ---- The daily file ----

class LoggerFile : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString daily_path() const { return QDir(dir.path()).filePath(daily_name(QDate::currentDate())); }

    test::Sandbox sandbox;
    QTemporaryDir dir;
    // The templates are written in Chinese, so the tests can compare the file with them directly.
    // A test may nest another scope for a different language.
    LanguageScope language{"zh"};
    // Declared last and therefore destroyed first, while its folder and the sandbox still exist.
    Logger log;
};

TEST_F(LoggerFile, RunOpensTheDailyFileWithItsBanner)
{
    // Content from before the run shows that init() appends to the day's file and does not replace
    // it.
    write_bytes(daily_path(), "earlier run\n");
    log.init(true, dir.path());
    ASSERT_TRUE(log.is_initialised());
    EXPECT_EQ(log.open_file_path(), QDir::toNativeSeparators(daily_path()));
    // Comes after init(), so the banner has already been written with WARNING as the file level.
    log.set_level(LOG_LEVEL_INFO);
    log.write(LOG_LEVEL_INFO, {"已处理 {n} 项", {{"n", 3}}}, "Test");
    // An empty tag leaves out its brackets altogether; the pattern below expects the text right
    // after the level.
    log.write(LOG_LEVEL_WARNING, {"无标签"}, {});
    log.write(LOG_LEVEL_DEBUG, {"低于级别"}, "Test");
    log.shutdown();
    EXPECT_FALSE(log.is_initialised());

    const QString text = logger_read_text(daily_path());
    ASSERT_TRUE(text.startsWith("earlier run\n\n" + QString(80, '=') + "\nVelqa 截图工具 - 运行日志\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("日志目录: " + QDir::toNativeSeparators(dir.path()) + "\n"));
    EXPECT_TRUE(text.contains("日志级别: WARNING (文件) / WARNING (控制台)\n"));
    // The start line is written at INFO while the file level is still WARNING.
    EXPECT_FALSE(text.contains("日志系统启动成功"));
    EXPECT_TRUE(QRegularExpression("\\n\\[\\d\\d:\\d\\d:\\d\\d\\] \\[INFO\\] \\[Test\\] 已处理 3 项\\n")
                    .match(text)
                    .hasMatch());
    EXPECT_TRUE(QRegularExpression("\\n\\[\\d\\d:\\d\\d:\\d\\d\\] \\[WARNING\\] 无标签\\n").match(text).hasMatch());
    EXPECT_FALSE(text.contains("低于级别"));
    EXPECT_TRUE(text.contains("[INFO] 🛑 [Logger] 日志系统关闭\n"));
}

TEST_F(LoggerFile, DaysFileStaysWithinItsLimitWhileTheRunLogs)
{
    // This is 65,536 bytes, so the size check below allows 65,536 + 4,096 + 512 = 70,144.
    constexpr qint64 LIMIT = 64 * 1024;
    log.set_file_size_limit(LIMIT);
    log.init(true, dir.path());
    log.set_level(LOG_LEVEL_INFO);
    const QString filler(200, u'x');
    // With 200 filler characters a line, 4000 lines make more than 800,000 bytes, so the file has
    // to be cut while the run is writing.
    for (int i = 0; i < 4000; ++i)
        log.write(LOG_LEVEL_INFO, LogMessage(QStringLiteral("line %1 %2").arg(i).arg(filler), {}, false), "T");
    log.write(LOG_LEVEL_INFO, LogMessage(QStringLiteral("the last line"), {}, false), "T");
    const QString text = logger_read_text(daily_path());
    // At most what is written between two looks at the size passes the limit.
    EXPECT_LE(QFileInfo(daily_path()).size(), LIMIT + LIMIT / 16 + 512);
    // The notice takes over the start of the file, and its 64 KB is the limit divided by 1024.
    EXPECT_TRUE(text.startsWith(QStringLiteral("[日志截断: 文件超过 64 KB 上限，已保留末尾内容]")));
    EXPECT_TRUE(text.contains("line 3999 ")) << "the newest lines are kept";
    EXPECT_TRUE(text.trimmed().endsWith("the last line")) << "the file is open again after the cut";
}

TEST_F(LoggerFile, BannerIsTranslatedOutsideChinese)
{
    // Overrides the fixture's Chinese until this test ends.
    const LanguageScope en("en");
    log.init(true, dir.path());
    log.shutdown();
    EXPECT_TRUE(logger_read_text(daily_path()).contains("\nVelqa Screenshot Tool - Runtime Log\nStarted: "));
}

TEST_F(LoggerFile, EmptyFolderMeansTheDefaultLogFolder)
{
    log.init(true, {});
    ASSERT_TRUE(log.is_initialised());
    // log_dir() gives the folder in use, not the empty string that was passed in.
    EXPECT_EQ(log.log_dir(), default_log_dir());
    EXPECT_TRUE(default_log_dir().startsWith(sandbox.path()));
    EXPECT_TRUE(QFile::exists(QDir(default_log_dir()).filePath(daily_name(QDate::currentDate()))));
    log.shutdown();
}

TEST_F(LoggerFile, DisabledLoggingOpensNothing)
{
    log.init(false, dir.path());
    EXPECT_FALSE(log.is_initialised());
    EXPECT_FALSE(log.is_enabled());
    EXPECT_FALSE(QFile::exists(daily_path()));
    // Switching on during the run echoes to the console only; the file waits for the next start.
    log.set_enabled(true);
    log.write(LOG_LEVEL_ERROR, {"只上控制台"}, {});
    EXPECT_FALSE(QFile::exists(daily_path()));
}

TEST_F(LoggerFile, ConsoleEchoFollowsTheConsoleLevel)
{
    // Has to be in place before init(), which prints the notice that logging is disabled.
    StdoutCapture disabled;
    log.init(false, dir.path());
    log.write(LOG_LEVEL_ERROR, {"关闭时不写"}, {});
    // Comparing the whole text also proves that the ERROR line was not echoed. text() ends this
    // capture, so a second one can start below.
    EXPECT_EQ(disabled.text(), "[WARN] [Logger] 日志功能已禁用\n");

    log.set_enabled(true);
    // At DEBUG the general level lets both messages through, which leaves the console level as the
    // only thing that can hold back the warning.
    log.set_level(LOG_LEVEL_DEBUG);
    log.set_console_level(LOG_LEVEL_ERROR);
    StdoutCapture echo;
    log.write(LOG_LEVEL_WARNING, {"只进文件"}, {});
    log.write(LOG_LEVEL_ERROR, {"也上控制台"}, "Echo");
    const QString console = echo.text();
    EXPECT_FALSE(console.contains("只进文件"));
    EXPECT_TRUE(QRegularExpression("^\\[\\d\\d:\\d\\d:\\d\\d\\] \\[ERROR\\] \\[Echo\\] 也上控制台\\n$")
                    .match(console)
                    .hasMatch())
        << console.toStdString();
}

TEST_F(LoggerFile, UnusableFolderDisablesTheRun)
{
    const QString blocker = QDir(dir.path()).filePath("file");
    // A regular file stands where a folder would be needed, so creating "logs" below it fails
    // whatever rights the user has.
    write_bytes(blocker, "x");
    log.init(true, blocker + "/logs");
    EXPECT_FALSE(log.is_initialised());
    EXPECT_FALSE(log.is_enabled());
}

TEST_F(LoggerFile, SecondInitKeepsTheFirstFileAndFolderIsFixed)
{
    log.init(true, dir.path());
    QTemporaryDir other;
    log.init(true, other.path());
    log.set_log_dir(other.path());
    EXPECT_EQ(log.log_dir(), dir.path());
    EXPECT_EQ(log.open_file_path(), QDir::toNativeSeparators(daily_path()));
    log.shutdown();
    const QString text = logger_read_text(daily_path());
    // The logger's own notice is tagged WARN, while the refused folder change is an ordinary line
    // with the level name WARNING.
    EXPECT_TRUE(text.contains("[WARN] [Logger] 日志系统已经初始化\n"));
    EXPECT_TRUE(text.contains("[WARNING] [Logger] 日志系统已初始化，无法更改日志目录\n"));
    EXPECT_TRUE(QDir(other.path()).isEmpty());
}

TEST_F(LoggerFile, FailuresAreSilentInTheFileOrErrorsOtherwise)
{
    log.init(true, dir.path());
    // The last argument chooses the level: true writes SILENT, false writes ERROR. An empty
    // context, as in the next call, leaves out the colon and what follows it.
    log.write_exception("disk full", {"保存 {name}", {{"name", "a.png"}}}, true);
    log.write_exception("no context", {""}, true);
    log.write_exception("loud", {"上传"}, false);
    // Disabling drops lines without closing the file, so logging can go on in it once enabled
    // again.
    log.set_enabled(false);
    log.write_exception("dropped", {"上传"}, true);
    log.set_enabled(true);
    log.shutdown();
    const QString text = logger_read_text(daily_path());
    // Exception lines carry the full date before the time; ordinary lines carry the time alone.
    EXPECT_TRUE(
        QRegularExpression(
            "\\n\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] \\[SILENT\\] \\[静默异常\\] disk full: 保存 a.png\\n")
            .match(text)
            .hasMatch())
        << text.toStdString();
    EXPECT_TRUE(text.contains("] [SILENT] [静默异常] no context\n"));
    EXPECT_TRUE(text.contains("] [ERROR] [静默异常] loud: 上传\n"));
    EXPECT_FALSE(text.contains("dropped"));
}

TEST_F(LoggerFile, PercentSignsInTextAreNotReplacedAgain)
{
    log.init(true, dir.path());
    // Template, value and tag each hold a marker of QString::arg(). Building the line by chained
    // arg() calls would replace "%1" or "%2" inside text inserted earlier.
    log.write(LOG_LEVEL_ERROR, {"进度 %1 {v}", {{"v", "%2"}}}, "T%1");
    log.shutdown();
    EXPECT_TRUE(logger_read_text(daily_path()).contains("[ERROR] [T%1] 进度 %1 %2\n"));
}

TEST_F(LoggerFile, ConcurrentLinesNeverInterleave)
{
    log.init(true, dir.path());
    log.set_console_level(LOG_LEVEL_SILENT); // the file is what is checked; keep the output short
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    // Each thread captures t by value; a reference would follow the loop variable as it changes.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < kLines; ++i)
                log.write(LOG_LEVEL_ERROR, {"线程 {t} 第 {i} 行", {{"t", t}, {"i", i}}}, "Thread");
        });
    // All writers must have finished before shutdown() closes the file, or lines would be missing
    // from the count.
    for (std::thread& thread : threads)
        thread.join();
    log.shutdown();
    // Anchored at both ends, so two lines run together do not match even if each is complete.
    static const QRegularExpression line("^\\[\\d\\d:\\d\\d:\\d\\d\\] \\[ERROR\\] \\[Thread\\] 线程 \\d 第 \\d+ 行$");
    int count = 0;
    for (const QString& l : logger_read_text(daily_path()).split('\n')) {
        // Passes over the banner, the logger's own lines and the empty piece after the last
        // newline.
        if (!l.contains("[Thread]"))
            continue;
        EXPECT_TRUE(line.match(l).hasMatch()) << l.toStdString();
        ++count;
    }
    // The pattern cannot notice a lost line, but the total can: 4 threads with 200 lines each make
    // 800.
    EXPECT_EQ(count, kThreads * kLines);
}

TEST(LoggerInstance, CapturesQtMessagesWhileInitialised)
{
    test::Sandbox sandbox;
    QTemporaryDir dir;
    const LanguageScope zh("zh");
    Logger& log = logger();
    ASSERT_EQ(&log, &Logger::instance());
    log.init(true, dir.path());
    // A Qt message reaches the file as bare text, without time, level or tag, as the newlines in
    // the check below show.
    qWarning("Qt 自己的警告");
    log.shutdown();
    // Sent when the run has ended, to show that the file no longer receives Qt's messages.
    qWarning("after shutdown");
    const QString text = logger_read_text(QDir(dir.path()).filePath(daily_name(QDate::currentDate())));
    EXPECT_TRUE(text.contains("\nQt 自己的警告\n"));
    EXPECT_FALSE(text.contains("after shutdown"));
}

// A run configured at INFO keeps INFO lines in its file, as its banner says; the terminal shows
// what the banner says it shows, warnings and above.
TEST(LoggerInstance, FileAndConsoleGetTheLevelsTheBannerNames)
{
    test::Sandbox sandbox;
    QTemporaryDir dir;
    const LanguageScope zh("zh");
    StdoutCapture console;
    // The fields are the enabled flag, the folder, the file level and the days of retention; 0
    // days removes nothing.
    configure_logger({true, dir.path(), LOG_LEVEL_INFO, 0});
    log_info({"只进文件的信息"}, "Echo");
    log_warning({"也上控制台的警告"}, "Echo");
    logger().shutdown();
    const QString echoed = console.text();
    // The shared instance would otherwise carry INFO into later tests.
    logger().set_level(LOG_LEVEL_WARNING);

    const QString text = logger_read_text(QDir(dir.path()).filePath(daily_name(QDate::currentDate())));
    EXPECT_TRUE(text.contains("日志级别: INFO (文件) / WARNING (控制台)\n")) << text.toStdString();
    // Unlike a bare init() followed by set_level(), configure_logger() has the file level in force
    // before the start line is written.
    EXPECT_TRUE(text.contains("日志系统启动成功")) << "the start line is written at the file's level";
    EXPECT_TRUE(text.contains("[INFO] [Echo] 只进文件的信息\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("[WARNING] [Echo] 也上控制台的警告\n")) << text.toStdString();
    EXPECT_FALSE(echoed.contains("只进文件的信息")) << echoed.toStdString();
    EXPECT_TRUE(echoed.contains("[WARNING] [Echo] 也上控制台的警告\n")) << echoed.toStdString();
    EXPECT_EQ(logger().console_level(), LOG_LEVEL_WARNING);
}

// ---- Retention and cutting ----

class LogRetention : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    test::Sandbox sandbox;
    QTemporaryDir dir;
    // Kept apart from dir because cleanup_logs() takes the two folders separately: daily files are
    // removed from one, crash logs are cut in the other.
    QTemporaryDir crash_dir;
};

TEST_F(LogRetention, RemovesExactlyTheDailyFilesOlderThanTheRetention)
{
    const QDate today = QDate::currentDate();
    struct Case {
        QString name;
        bool survives;
    };
    // Seven days include today, so the file from 6 days ago stays and the one from 7 days ago
    // goes. A day 32 is not a date, and another prefix or an added suffix makes no daily name;
    // such files stay at any age.
    const Case cases[] = {
        {daily_name(today), true},
        {daily_name(today.addDays(-6)), true},
        {daily_name(today.addDays(-7)), false},
        {daily_name(today.addDays(-400)), false},
        {LOG_FILE_PREFIX + today.addDays(-30).toString("yyyyMM") + "32.log", true},
        {"runtime_" + today.addDays(-30).toString("yyyyMMdd") + ".log", true},
        {daily_name(today.addDays(-30)) + ".bak", true},
        {CRASH_LOG_FILE_NAME, true},
        {FAULT_LOG_FILE_NAME, true},
    };
    // All files exist before the single cleanup, so one pass has to tell them apart.
    for (const Case& c : cases)
        write_bytes(path(c.name), "x\n");
    Logger::cleanup_logs(dir.path(), 7, crash_dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(QFile::exists(path(c.name)), c.survives);
    }
}

TEST_F(LogRetention, NoRetentionRemovesNothing)
{
    const QString old = path(daily_name(QDate::currentDate().addDays(-100)));
    write_bytes(old, "x\n");
    Logger::cleanup_logs(dir.path(), 0, crash_dir.path());
    EXPECT_TRUE(QFile::exists(old));
}

TEST_F(LogRetention, CrashLogOverTheLimitIsCutToItsTail)
{
    const QString crash = QDir(crash_dir.path()).filePath(CRASH_LOG_FILE_NAME);
    QByteArray content;
    // Stops at the first size above the limit. Each line has 11 + 8 + 1 = 20 bytes, and its number
    // makes it unique, so a tail can match in one place only.
    for (int i = 0; content.size() <= CRASH_LOG_SIZE_LIMIT; ++i)
        content += QByteArray("crash line ") + QByteArray::number(i).rightJustified(8, '0') + '\n';
    write_bytes(crash, content);
    Logger::cleanup_logs(dir.path(), 7, crash_dir.path());

    const QByteArray cut = [&] {
        QFile f(crash);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const QByteArray header = QStringLiteral("[日志截断: 文件超过 1024 KB 上限，已保留末尾内容]\n\n").toUtf8();
    ASSERT_TRUE(cut.startsWith(header));
    const QByteArray tail = cut.mid(header.size());
    EXPECT_TRUE(content.endsWith(tail));
    EXPECT_LE(tail.size(), CRASH_LOG_SIZE_LIMIT / 2);
    // The tail starts at a whole line, so less than one 20-byte line is lost from the kept half;
    // 64 bytes leave room for that.
    EXPECT_GT(tail.size(), CRASH_LOG_SIZE_LIMIT / 2 - 64);
    EXPECT_TRUE(tail.startsWith("crash line ")); // whole lines only
}

TEST_F(LogRetention, CrashLogsAtTheLimitOrInTheDailyFolderStay)
{
    // Exactly at the limit: untouched.
    const QByteArray exact(CRASH_LOG_SIZE_LIMIT, 'a');
    const QString at_limit = QDir(crash_dir.path()).filePath(FAULT_LOG_FILE_NAME);
    write_bytes(at_limit, exact);
    // A crash log beside the daily files of a custom folder is not one the crash handler wrote.
    const QString elsewhere = path(CRASH_LOG_FILE_NAME);
    // It is over the limit and has the right name, so only its folder keeps it from being cut.
    write_bytes(elsewhere, QByteArray(CRASH_LOG_SIZE_LIMIT + 100, 'b'));
    Logger::cleanup_logs(dir.path(), 7, crash_dir.path());
    EXPECT_EQ(QFileInfo(at_limit).size(), CRASH_LOG_SIZE_LIMIT);
    EXPECT_EQ(QFileInfo(elsewhere).size(), CRASH_LOG_SIZE_LIMIT + 100);
}

TEST_F(LogRetention, ConfigureCutsCrashLogsInTheDefaultFolderEvenWhenDisabled)
{
    ASSERT_TRUE(QDir().mkpath(default_log_dir()));
    const QString crash = QDir(default_log_dir()).filePath(CRASH_LOG_FILE_NAME);
    // Made of newlines only, so a cut at any byte falls on a line boundary.
    write_bytes(crash, QByteArray(CRASH_LOG_SIZE_LIMIT + 1, '\n'));
    const QString old = path(daily_name(QDate::currentDate().addDays(-8)));
    write_bytes(old, "x\n");

    // Retention and cutting run although logging is disabled, and the crash log is looked for in
    // the default folder, not in the custom one given here.
    configure_logger({false, dir.path(), LOG_LEVEL_INFO, 7});
    EXPECT_FALSE(logger().is_initialised());
    EXPECT_EQ(logger().file_level(), LOG_LEVEL_INFO);
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_LT(QFileInfo(crash).size(), CRASH_LOG_SIZE_LIMIT);
    // Puts the shared instance back to WARNING for the tests that follow.
    logger().set_level(LOG_LEVEL_WARNING);
    logger().set_console_level(LOG_LEVEL_WARNING);
}

} // namespace
} // namespace velqa
