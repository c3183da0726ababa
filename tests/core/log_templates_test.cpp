// Every Chinese log template of the code has its English entry, with the same placeholders: the
// check over the whole tree, and the check itself against a small tree with the faults it finds.
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>

namespace velqa {
namespace {

struct ScriptRun {
    int exit_code = -1;
    QString output;
};

ScriptRun run_check(const QStringList& args)
{
    QProcess script;
    script.start(QStringLiteral("python3"), QStringList{test::source_dir() + "/tools/log_templates.py"} + args);
    ScriptRun run;
    if (!script.waitForStarted(10000) || !script.waitForFinished(300000))
        return run;
    run.exit_code = script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
    run.output = QString::fromUtf8(script.readAllStandardOutput() + script.readAllStandardError());
    return run;
}

struct PlantedFile {
    const char* path;
    QByteArray text;
};

// The check run over a small tree holding just these files.
ScriptRun run_check_on(std::initializer_list<PlantedFile> files)
{
    QTemporaryDir root;
    if (!root.isValid())
        return {};
    for (const PlantedFile& planted : files) {
        const QString path = root.filePath(QString::fromUtf8(planted.path));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(planted.text) != planted.text.size())
            return {};
    }
    return run_check({"--root", root.path()});
}

TEST(LogTemplates, EveryTemplateOfTheCodeHasItsEnglishEntry)
{
    const ScriptRun run = run_check({"--root", test::source_dir()});
    EXPECT_EQ(run.exit_code, 0) << run.output.toStdString();
}

TEST(LogTemplates, CheckNamesMissingEntriesAndPlaceholderMismatches)
{
    // Joined literals, a literal in a comment, a resource name and an entry that drops a placeholder.
    const ScriptRun run =
        run_check_on({{"app/sample.cpp", "void f() {\n"
                                         "    log_info({\"已知: {name}\", {{\"name\", n}}});\n"
                                         "    log_info(\"拼接的\"\n"
                                         "             \"模板\");\n"
                                         "    // log_info(\"注释里的\");\n"
                                         "    icon(QStringLiteral(\"托盘.svg\"));\n"
                                         "    log_warning({\"丢了占位: {path}\", {{\"path\", p}}});\n"
                                         "}\n"},
                      {"resources/core/log_translations.json",
                       "{\"已知: {name}\": \"Known: {name}\", \"丢了占位: {path}\": \"Lost a placeholder\"}"}});
    EXPECT_EQ(run.exit_code, 1);
    const QStringList lines = run.output.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << run.output.toStdString();
    EXPECT_TRUE(lines[0].startsWith("app/sample.cpp:3: no English entry for \"拼接的模板\"")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("app/sample.cpp:7: the English entry of \"丢了占位: {path}\""))
        << lines[1].toStdString();
}

// The update helper's messages are read by the forms of kHelperMessages: a message that is a form,
// or a piece of one between its placeholders, passes; another is named. The forms are templates
// too: one without its English entry is named, since the helper could not give it in English.
TEST(LogTemplates, CheckNamesAHelperMessageNoFormReads)
{
    const ScriptRun run =
        run_check_on({{"updater/helper_messages.h", "inline constexpr const char* kHelperMessages[] = {\n"
                                                    "    \"下载失败\",\n"
                                                    "    \"缺少 {name}\",\n"
                                                    "    \"没有译文 {name}\",\n"
                                                    "};\n"},
                      {"updater/sample.cpp", "Failure a() { return Failure{\"x\", \"下载失败\"}; }\n"
                                             "Failure b(std::string n) { return Failure{\"x\", \"缺少 \" + n}; }\n"
                                             "Failure c() { return Failure{\"x\", \"新的助手消息\"}; }\n"},
                      {"resources/core/log_translations.json",
                       "{\"下载失败\": \"Download failed\", \"缺少 {name}\": \"Missing {name}\"}"}});
    EXPECT_EQ(run.exit_code, 1);
    const QStringList lines = run.output.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << run.output.toStdString();
    EXPECT_TRUE(lines[0].startsWith("updater/helper_messages.h:4: no English entry for \"没有译文 {name}\""))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("updater/sample.cpp:3: the helper's message \"新的助手消息\""))
        << lines[1].toStdString();
}

} // namespace
} // namespace velqa
