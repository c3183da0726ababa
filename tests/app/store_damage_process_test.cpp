// The resident program over a clipboard history it cannot read: a file cut to half, filled with
// garbage or with a garbage header is set aside unchanged, a fresh history keeps the session's
// copies, and the log says what happened instead of blaming a missing module.
#include "tests/app/program_run.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <functional>

namespace velqa {
namespace {

using test::wait_until;

constexpr int kDamageWaitMs = 30000;
constexpr int kCopies = 40;

struct StoreDamage {
    const char* name;
    std::function<QByteArray(const QByteArray&)> apply;
};

QByteArray damage_noise(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype k = 0; k < size; ++k)
        bytes[k] = char((k * 131 + 17) ^ (k >> 3));
    return bytes;
}

class StoreDamageProcess : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override
    {
        QSettings stored(sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"), QSettings::IniFormat);
        stored.setValue(QStringLiteral("app/log_level"), QStringLiteral("DEBUG"));
    }
    QString log_text() const { return test::sandbox_log_text(sandbox.path()); }
    QString db_path() const { return sandbox.path() + QStringLiteral("/local/pyclipboard/clipboard.db"); }

    void start(test::ProgramRun& run)
    {
        ASSERT_TRUE(test::wait_for_start(run, sandbox.path(), kDamageWaitMs)) << log_text().toStdString();
    }

    test::Sandbox sandbox;
};

TEST_P(StoreDamageProcess, TheDamagedHistoryIsSetAsideAndTheSessionsCopiesAreKept)
{
    const StoreDamage damages[] = {
        {"cut to half", [](const QByteArray& b) { return b.left(b.size() / 2); }},
        {"filled with garbage", [](const QByteArray& b) { return damage_noise(b.size()); }},
        {"a garbage header", [](const QByteArray& b) { return damage_noise(100) + b.mid(100); }},
    };
    const StoreDamage& damage = damages[GetParam()];
    SCOPED_TRACE(damage.name);
    {
        test::ProgramRun first({});
        ASSERT_NO_FATAL_FAILURE(start(first));
        // Each copy waited for: a copy made while the last is read is a newer change that takes its place.
        for (int n = 1; n <= kCopies; ++n) {
            ASSERT_TRUE(test::copy_as_other_program(QStringLiteral("before %1 ").arg(n) + QString(2000, 'x')));
            const QString recorded = QStringLiteral("New content: ID=%1 text").arg(n);
            ASSERT_TRUE(wait_until([&] { return log_text().contains(recorded); }, kDamageWaitMs))
                << log_text().toStdString();
        }
        first.process.terminate();
        ASSERT_EQ(first.finish(20000), 0);
    }
    QFile file(db_path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray damaged = damage.apply(file.readAll());
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(damaged);
    file.close();

    test::ProgramRun run({});
    ASSERT_NO_FATAL_FAILURE(start(run));
    ASSERT_TRUE(wait_until([&] { return log_text().contains("from the damaged clipboard history"); }, kDamageWaitMs))
        << log_text().toStdString();
    const QString text = log_text();
    EXPECT_TRUE(text.contains("Clipboard history damaged, moved to " + db_path() + ".damaged-")) << text.toStdString();
    EXPECT_FALSE(text.contains("pyclipboard not installed")) << text.toStdString();
    EXPECT_FALSE(text.contains("打开数据库失败")) << text.toStdString();
    const QStringList aside = QDir(sandbox.path() + QStringLiteral("/local/pyclipboard"))
                                  .entryList({QStringLiteral("clipboard.db.damaged-*")}, QDir::Files);
    // The database, with its logs when the first start left them, under one new name.
    QStringList main_files;
    for (const QString& name : aside) {
        if (!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm")))
            main_files.append(name);
        else
            EXPECT_TRUE(aside.contains(name.left(name.size() - 4))) << name.toStdString();
    }
    ASSERT_EQ(main_files.size(), 1) << aside.join(' ').toStdString();
    QFile kept(sandbox.path() + QStringLiteral("/local/pyclipboard/") + main_files.front());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);

    // The session's copies are kept again.
    ASSERT_TRUE(test::copy_as_other_program(QStringLiteral("after the damage")));
    ASSERT_TRUE(wait_until([&] { return log_text().count("New content: ID=") > kCopies; }, kDamageWaitMs))
        << log_text().toStdString();
    run.process.terminate();
    EXPECT_EQ(run.finish(20000), 0);
}

INSTANTIATE_TEST_SUITE_P(Damages, StoreDamageProcess, ::testing::Values(0, 1, 2));

} // namespace
} // namespace velqa
