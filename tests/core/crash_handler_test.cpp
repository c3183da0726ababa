#include "core/crash_handler.h"

#include "core/environment.h"
#include "core/global_constants.h"
#include "core/logger.h"
#include "tests/engines/common/engine_fault_probe.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/resource.h>
#include <thread>
#include <ucontext.h>

namespace velqa {
namespace {

QString crash_handler_read_text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString crash_log()
{
    return crash_handler_read_text(QDir(default_log_dir()).filePath(CRASH_LOG_FILE_NAME));
}
QString fault_log()
{
    return crash_handler_read_text(QDir(default_log_dir()).filePath(FAULT_LOG_FILE_NAME));
}

int count_of(const QString& text, const QRegularExpression& pattern)
{
    int n = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext(); it.next())
        ++n;
    return n;
}

const QRegularExpression kFrameLine(QStringLiteral("^  0x[0-9a-f]+.*$"), QRegularExpression::MultilineOption);
const QString kSeparator(60, QLatin1Char('='));

// A native stack names each frame after its module: "<file name of the program>+0x<offset>".
QString own_module_frame()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QStringLiteral("+0x");
}

// The child of a death test: no core file, then the handlers as the application installs them.
void install_in_child()
{
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    install_crash_handlers();
}

[[gnu::noinline]] void dereference_null()
{
    volatile int* volatile pointer = nullptr;
    *pointer = 1;
}

[[gnu::noinline]] int recurse_without_end(int depth)
{
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    if (depth < 0)
        return 0;
    return recurse_without_end(depth + 1) + frame[0];
}

class CrashHandlerTest : public ::testing::Test {
  protected:
    // A log capture of an earlier test leaves the process-wide logger running; a report is
    // checked from a process whose logger has not started, as a crash early in the start meets it.
    void SetUp() override
    {
        logger().shutdown();
        // The reports below read in Chinese, the language the log's templates are written in.
        set_current_language_code(QStringLiteral("zh"));
    }
    void TearDown() override { set_current_language_code(language_before); }
    test::Sandbox sandbox;
    const QString language_before = current_language_code();
};

using CrashHandlerDeathTest = CrashHandlerTest;

TEST_F(CrashHandlerDeathTest, AccessViolationLeavesFaultReportWithNativeStack)
{
    EXPECT_EXIT(
        {
            install_in_child();
            dereference_null();
        },
        ::testing::KilledBySignal(SIGSEGV),
        "Linux fatal exception: SIGSEGV \\(invalid memory access\\) at 0x[0-9a-f]+");

    const QString log = fault_log();
    EXPECT_EQ(count_of(log, QRegularExpression(
                                QStringLiteral("\n--- session \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ---\n"))),
              1)
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("--- session ") + QDate::currentDate().toString("yyyy-MM-dd")));
    const qsizetype header = log.indexOf(QRegularExpression(
        QStringLiteral("Linux fatal exception: SIGSEGV \\(invalid memory access\\) at 0x[1-9a-f][0-9a-f]*\n")));
    ASSERT_GE(header, 0) << log.toStdString();
    const qsizetype stack = log.indexOf(QStringLiteral("Native stack (most recent call first):\n"), header);
    ASSERT_GT(stack, header);
    const int frames = count_of(log.mid(stack), kFrameLine);
    EXPECT_GE(frames, 2);
    EXPECT_LE(frames, 64);
    // The innermost frame is the faulting instruction, named after this test's module.
    const QString first_frame = log.mid(stack).section(QLatin1Char('\n'), 1, 1);
    EXPECT_TRUE(first_frame.contains(QLatin1Char(' ') + own_module_frame())) << first_frame.toStdString();
}

TEST_F(CrashHandlerDeathTest, StackOverflowOnWorkerThreadIsStillReported)
{
    EXPECT_EXIT(
        {
            install_in_child();
            std::thread([] { run_guarded_thread_body(QStringLiteral("Deep"), [] { recurse_without_end(1); }); }).join();
        },
        ::testing::KilledBySignal(SIGSEGV), "Linux fatal exception: SIGSEGV \\(invalid memory access\\)");
    EXPECT_TRUE(fault_log().contains(QStringLiteral("Native stack (most recent call first):\n")));
}

TEST_F(CrashHandlerDeathTest, EscapedExceptionOnMainThreadReportsTypeAndMessageThenAborts)
{
    EXPECT_EXIT(
        {
            install_in_child();
            // Nothing catches it: the exception leaves a noexcept frame, as it would leave main.
            const std::function<void()> fail = [] { throw std::runtime_error("磁盘已满"); };
            [&fail]() noexcept { fail(); }();
        },
        ::testing::KilledBySignal(SIGABRT), "未处理的异常（主线程）");

    const QString log = crash_log();
    EXPECT_TRUE(log.contains(QStringLiteral("] 未处理的异常（主线程）\nstd::runtime_error: 磁盘已满\n") + kSeparator))
        << log.toStdString();
    // The abort that follows is a fatal fault of its own, with the stack of the terminate handler.
    EXPECT_TRUE(fault_log().contains(QStringLiteral("Linux fatal exception: SIGABRT (abort)")));
}

TEST_F(CrashHandlerDeathTest, EnginePanicBecomesCrashReport)
{
    EXPECT_EXIT(
        {
            install_in_child();
            engine_fault_probe_raise("bad tile");
            std::exit(crash_log().contains(QString::fromUtf8(ENGINE_PANIC_TITLE)) && crash_log().contains("bad tile")
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(CrashHandlerTest, GuardedWorkerExceptionBecomesReportAndThreadEndsNormally)
{
    struct Case {
        const char* name;
        std::function<void()> body;
        QString details;
    };
    const Case cases[] = {
        {"standard exception", [] { throw std::runtime_error("复制失败"); }, QStringLiteral("复制失败\n")},
        {"anything else", [] { throw 42; }, QStringLiteral("unknown exception\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QDir(default_log_dir()).filePath(CRASH_LOG_FILE_NAME));
        bool after_guard = false;
        std::thread worker([&] {
            run_guarded_thread_body(QStringLiteral("CopyIntoFolder"), c.body);
            after_guard = true;
        });
        worker.join();
        EXPECT_TRUE(after_guard);
        EXPECT_TRUE(crash_log().contains(
            QRegularExpression(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] ") +
                               QRegularExpression::escape(QStringLiteral("未处理的异常（子线程: CopyIntoFolder）\n") +
                                                          c.details + kSeparator + "\n\n") +
                               "$")))
            << crash_log().toStdString();
    }
}

// In any other interface language the headings read in English, in the crash file and in the
// day's log alike, as every other line of the log does.
TEST_F(CrashHandlerTest, HeadingsReadInTheLogsLanguage)
{
    set_current_language_code(QStringLiteral("en"));
    const QString log_dir = QDir(sandbox.path()).filePath(QStringLiteral("custom-logs"));
    logger().init(true, log_dir);
    ::testing::internal::CaptureStderr();
    run_guarded_thread_body(QStringLiteral("CopyIntoFolder"), [] { throw std::runtime_error("disk full"); });
    write_crash_report(LogMessage(ENGINE_PANIC_TITLE), QStringLiteral("bad tile\n"));
    const QString console = QString::fromStdString(::testing::internal::GetCapturedStderr());
    logger().shutdown();
    const QString daily = crash_handler_read_text(
        QDir(log_dir).filePath(LOG_FILE_PREFIX + QDate::currentDate().toString("yyyyMMdd") + ".log"));
    for (const QString& text : {crash_log(), daily, console}) {
        EXPECT_TRUE(text.contains(QStringLiteral("Unhandled exception (worker thread: CopyIntoFolder)")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Internal error of an engine library"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("未处理的异常"))) << text.toStdString();
    }
}

TEST_F(CrashHandlerTest, ReportBeforeLoggerStartsReachesStandardErrorAndFileOnly)
{
    ASSERT_FALSE(logger().is_initialised());
    ::testing::internal::CaptureStderr();
    write_crash_report(QStringLiteral("标题"), QStringLiteral("细节\n"));
    const std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(QString::fromStdString(console), QStringLiteral("\n%1\n❌ 标题:\n细节\n%1\n").arg(kSeparator));
    EXPECT_TRUE(crash_log().endsWith(QStringLiteral("] 标题\n细节\n") + kSeparator + "\n\n"));
}

TEST_F(CrashHandlerTest, ReportWhileLoggerRunsAlsoMakesTaggedLogEntry)
{
    const QString log_dir = QDir(sandbox.path()).filePath(QStringLiteral("custom-logs"));
    logger().init(true, log_dir);
    ASSERT_TRUE(logger().is_initialised());
    ::testing::internal::CaptureStderr();
    write_crash_report(QStringLiteral("标题"), QStringLiteral("细节\n"));
    ::testing::internal::GetCapturedStderr();
    logger().shutdown();

    const QString daily = crash_handler_read_text(
        QDir(log_dir).filePath(LOG_FILE_PREFIX + QDate::currentDate().toString("yyyyMMdd") + ".log"));
    EXPECT_TRUE(daily.contains(QStringLiteral("CRASH")) && daily.contains(QStringLiteral("标题:\n细节")))
        << daily.toStdString();
    // The crash file stays in the default folder, whatever folder the logger writes to.
    EXPECT_TRUE(crash_log().contains(QStringLiteral("] 标题\n")));
}

TEST_F(CrashHandlerTest, NativeStackOfContext)
{
    EXPECT_TRUE(native_stack_trace(nullptr).isEmpty());
    ucontext_t context;
    ASSERT_EQ(getcontext(&context), 0);
    const QString stack = native_stack_trace(&context);
    ASSERT_TRUE(stack.startsWith(QStringLiteral("Native stack (most recent call first):\n"))) << stack.toStdString();
    const int frames = count_of(stack, kFrameLine);
    EXPECT_GE(frames, 2);
    EXPECT_LE(frames, 64);
    EXPECT_TRUE(stack.contains(own_module_frame())) << stack.toStdString();
}

TEST_F(CrashHandlerDeathTest, EveryStartKeepsTheFaultLogWithinItsLimit)
{
    ASSERT_TRUE(QDir().mkpath(default_log_dir()));
    QFile grown(QDir(default_log_dir()).filePath(FAULT_LOG_FILE_NAME));
    ASSERT_TRUE(grown.open(QIODevice::WriteOnly));
    for (qint64 written = 0; written <= 3 * CRASH_LOG_SIZE_LIMIT; written += 29)
        grown.write("--- session of an old run --\n");
    grown.close();
    // A start that only forwards its request installs the handlers and ends.
    EXPECT_EXIT(
        {
            install_in_child();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_LE(QFileInfo(grown.fileName()).size(), CRASH_LOG_SIZE_LIMIT);
    EXPECT_TRUE(fault_log().contains(QStringLiteral("\n--- session ") + QDate::currentDate().toString("yyyy-MM-dd")))
        << "this start's marker follows the kept tail";
}

} // namespace
} // namespace velqa
