// The history's pastes into bash in an xterm on the test desktop, with bracketed paste on and
// off: files whose names hold control characters, escape sequences (the bracketed paste's own
// end among them), line ends, quotes, command substitutions, spaces and non-ASCII characters,
// texts holding the same, and the other roads that type into the terminal (several items at
// once, the quick edit's text, the special pastes). No command of theirs runs, a path reaches the
// shell as one word that names the file, a text as the line editor's exact content, and what a
// terminal cannot be typed safely is not typed at all.
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/system_clipboard_link.h"
#include "platform/clipboard.h"
#include "platform/foreground_windows.h"
#include "platform/integration.h"
#include "tests/clipboard/manager_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <functional>
#include <optional>

using namespace velqa;
using namespace velqa::clipboard;
using test::wait_until;

namespace terminal_paste_desktop_test {

constexpr int kWaitMs = 10000;
const char kRefused[] = "holds control characters a terminal would act on";
const char kRefusedChinese[] = "要粘贴的内容含有终端会执行的控制字符";

// got: its arguments, each as the shell read it (or "missing:" and it when no such file exists),
// NUL after each. Ctrl+T: the line editor's content as it stands into "line"; Ctrl+O: the line
// cleared. Each prompt counts itself in "prompts".
QByteArray shell_setup(bool bracketed)
{
    QByteArray rc = "PS1='$ '\nunset HISTFILE\n";
    rc += bracketed ? "bind 'set enable-bracketed-paste on'\n" : "bind 'set enable-bracketed-paste off'\n";
    rc += "got() { for f; do [ -e \"$f\" ] || f=\"missing:$f\"; printf '%s\\0' \"$f\"; done > received.part;"
          " mv received.part received; }\n"
          "bind -x '\"\\C-t\": printf %s \"$READLINE_LINE\" > line.part; mv line.part line'\n"
          "bind -x '\"\\C-o\": READLINE_LINE=; READLINE_POINT=0'\n"
          "PROMPT_COMMAND='prompts=$((prompts + 1)); echo $prompts > prompts'\n";
    return rc;
}

class TerminalPasteDesktop : public test::ManagerTest {
  protected:
    void SetUp() override
    {
        test::ManagerTest::SetUp();
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("names")));
        world().settings->set_value(QStringLiteral("clipboard_auto_paste"), true);
    }

    void TearDown() override
    {
        if (controller)
            controller->on_window_hidden();
        controller.reset();
        if (xterm.state() != QProcess::NotRunning) {
            xterm.kill();
            xterm.waitForFinished(5000);
        }
        test::ManagerTest::TearDown();
    }

    QString in_home(const QString& name) const { return home.filePath(name); }

    QByteArray read(const QString& name) const
    {
        QFile file(in_home(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // bash in an xterm in front, the history's controller following it as its paste target.
    void start_shell(bool bracketed)
    {
        QFile rc(in_home(QStringLiteral("rc")));
        ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
        rc.write(shell_setup(bracketed));
        rc.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("INPUTRC"), QStringLiteral("/dev/null"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        xterm.setProcessEnvironment(environment);
        xterm.setWorkingDirectory(home.path());
        const QString title = QStringLiteral("shell xterm %1").arg(bracketed ? "on" : "off");
        xterm.start(QStringLiteral("xterm"), {"-T", title, "-geometry", "100x12+60+60", "-e", "bash", "--noprofile",
                                              "--rcfile", rc.fileName(), "-i"});
        const WindowHandle terminal = driver.window_titled(title);
        ASSERT_NE(terminal, 0u);
        auto service = platform::integration().foreground_windows();
        ASSERT_TRUE(wait_until([&] { return service->foreground() == terminal; }, kWaitMs));
        ASSERT_TRUE(wait_until([&] { return !read(QStringLiteral("prompts")).isEmpty(); }, kWaitMs));
        controller = std::make_unique<ClipboardController>(&manager());
        controller->on_window_shown();
    }

    void type(const char* keys)
    {
        for (const char* key = keys; *key; ++key)
            driver.tap(std::uint32_t(static_cast<unsigned char>(*key)));
        driver.sync();
    }

    // What the line editor holds once it holds more than before: the pasted text has arrived.
    std::optional<QByteArray> line_after(const QByteArray& before)
    {
        std::optional<QByteArray> line;
        const bool arrived = wait_until(
            [&] {
                QFile::remove(in_home(QStringLiteral("line")));
                driver.chord({XK_Control_L}, XK_t);
                driver.sync();
                if (!wait_until([&] { return QFile::exists(in_home(QStringLiteral("line"))); }, kWaitMs))
                    return false;
                line = read(QStringLiteral("line"));
                return *line != before;
            },
            kWaitMs);
        return arrived ? line : std::nullopt;
    }

    // The words a paste typed after "got ", as the shell read them once Return ran the line.
    std::optional<QByteArray> words_got(const std::function<bool()>& paste)
    {
        QFile::remove(in_home(QStringLiteral("received")));
        const QByteArray prompts = read(QStringLiteral("prompts"));
        type("got ");
        if (!paste() || !line_after("got "))
            return std::nullopt;
        driver.tap(XK_Return);
        driver.sync();
        if (!wait_until([&] { return QFile::exists(in_home(QStringLiteral("received"))); }, kWaitMs))
            return std::nullopt;
        // The next paste goes to a line editor that is reading again.
        wait_until([&] { return read(QStringLiteral("prompts")) != prompts; }, kWaitMs);
        return read(QStringLiteral("received"));
    }

    // The line editor's content after a paste of text, then cleared.
    std::optional<QByteArray> text_typed(const std::function<bool()>& paste)
    {
        if (!paste())
            return std::nullopt;
        const std::optional<QByteArray> line = line_after("");
        driver.chord({XK_Control_L}, XK_o);
        driver.sync();
        return line;
    }

    // A paste refused with a word to the user: nothing reaches the line editor.
    void expect_refused(const std::function<bool()>& paste)
    {
        test::LogCapture log;
        ASSERT_TRUE(paste());
        EXPECT_TRUE(wait_until(
            [&] {
                return log.text().contains(QLatin1String(kRefused)) ||
                       log.text().contains(QString::fromUtf8(kRefusedChinese));
            },
            kWaitMs))
            << log.text().toStdString();
        QFile::remove(in_home(QStringLiteral("line")));
        driver.chord({XK_Control_L}, XK_t);
        driver.sync();
        ASSERT_TRUE(wait_until([&] { return QFile::exists(in_home(QStringLiteral("line"))); }, kWaitMs));
        EXPECT_EQ(read(QStringLiteral("line")), QByteArray());
    }

    // A file item of real files under "names".
    qint64 file_item(const QStringList& names)
    {
        QJsonArray files;
        for (const QString& name : names) {
            QFile file(in_home(QStringLiteral("names/") + name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
            files.append(file.fileName());
        }
        return add(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("files"), files}}).toJson()),
                   QStringLiteral("file"));
    }

    QByteArray got_line(const QStringList& names) const
    {
        QByteArray line;
        for (const QString& name : names)
            line += in_home(QStringLiteral("names/") + name).toUtf8() + '\0';
        return line;
    }

    // The marker files a hostile item's commands would have made.
    QStringList markers() const
    {
        return QDir(home.path()).entryList({QStringLiteral("pwned*")}, QDir::Files) +
               QDir(in_home(QStringLiteral("names"))).entryList({QStringLiteral("pwned*")}, QDir::Files);
    }

    QTemporaryDir home;
    QProcess xterm;
    test::X11Driver driver;
    SystemClipboardLink link{platform::integration().clipboard()};
    std::unique_ptr<ClipboardController> controller;
};

// Names a file may have, each with a command a terminal would run if its bytes reached it raw.
const QStringList kHostileNames = {
    QStringLiteral("a\u0003touch pwnedC;touch pwnedD\nb.txt"),
    QStringLiteral("\u001b[201~touch pwnedE\n"),
    QStringLiteral("x\u001b[201~\u0003touch pwnedF\r"),
    QStringLiteral("del\u007f\u007f\u007f\u0015touch pwnedG\n"),
    QStringLiteral("\u001a\u001c\u0004\u0016\u0017\u0012 tail \u009b1m"),
    QStringLiteral("tab\there 'q' \"dq\" \\ !! $(touch pwnedH) `touch pwnedI`"),
    QStringLiteral("\u65e5\u672c caf\u00e9 \u0003\n\U0001F600"),
    QStringLiteral("it's; touch pwnedJ"),
    QStringLiteral("plain-name.txt"),
};

const QStringList kTypedTexts = {
    QStringLiteral("plain words"),
    QStringLiteral("$(touch pwnedK) `touch pwnedL` 'q' \"dq\" \\ !! ; | &"),
    QStringLiteral("\u65e5\u672c caf\u00e9 \U0001F600"),
};
// Typed as they are only where the line editor takes a paste whole: with bracketed paste off a
// line end runs the line and a tab completes, as in any paste of text into a shell.
const QStringList kBracketedTexts = {
    QStringLiteral("first line\nsecond $(touch pwnedM)"),
    QStringLiteral("tab\tbetween"),
};
const QStringList kRefusedTexts = {
    QStringLiteral("ls\u0003touch pwnedN\n"),
    QStringLiteral("echo \u001b[201~touch pwnedO\n"),
    QStringLiteral("\u001b[2J\u001b]0;title\u0007"),
    QStringLiteral("rm\u007f\u007ftouch pwnedP\n"),
    QStringLiteral("\u0015\u0004\u001a"),
    QStringLiteral("c1 \u009b201~"),
};

TEST_F(TerminalPasteDesktop, NothingCopiedRunsACommandInAShell)
{
    for (const bool bracketed : {true, false}) {
        SCOPED_TRACE(bracketed ? "bracketed paste on" : "bracketed paste off");
        ASSERT_NO_FATAL_FAILURE(start_shell(bracketed));

        for (const QString& name : kHostileNames) {
            SCOPED_TRACE(name.toStdString());
            const qint64 id = file_item({name});
            EXPECT_EQ(words_got([&] { return controller->paste().paste_item(id, {}, true); }), got_line({name}));
        }
        // Several files at once, one word each.
        const QStringList two = {kHostileNames[0], kHostileNames[5]};
        const qint64 both = file_item(two);
        EXPECT_EQ(words_got([&] { return controller->paste().paste_item(both, {}, true); }), got_line(two));
        const qint64 first = file_item({kHostileNames[1]});
        const qint64 second = file_item({kHostileNames[6]});
        EXPECT_EQ(words_got([&] {
                      return controller->paste().paste_items({first, second}, {}, true);
                  }),
                  got_line({kHostileNames[1], kHostileNames[6]}))
            << "merged paste";

        QStringList texts = kTypedTexts;
        if (bracketed)
            texts += kBracketedTexts;
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            const qint64 id = add(text);
            EXPECT_EQ(text_typed([&] { return controller->paste().paste_item(id, {}, true); }), text.toUtf8());
        }
        // The quick edit's text, pasted without being stored.
        EXPECT_EQ(text_typed([&] { return controller->paste().paste_text(kTypedTexts[1], {}, true); }),
                  kTypedTexts[1].toUtf8());

        for (const QString& text : kRefusedTexts) {
            SCOPED_TRACE(text.toStdString());
            const qint64 id = add(text);
            ASSERT_NO_FATAL_FAILURE(expect_refused([&] { return controller->paste().paste_item(id, {}, true); }));
        }
        const qint64 hostile_text = add(kRefusedTexts[0]);
        const qint64 hostile_file = file_item({kHostileNames[0]});
        const struct {
            const char* road;
            std::function<bool()> paste;
        } roads[] = {
            {"quick edit", [&] { return controller->paste().paste_text(kRefusedTexts[1], {}, true); }},
            {"plain text",
             [&] {
                 return controller->paste().special_paste_text(hostile_text, QStringLiteral("special_paste_plain_text"),
                                                               {}, true);
             }},
            {"in order",
             [&] {
                 return controller->paste().special_paste_text(hostile_text, QStringLiteral("special_paste_in_order"),
                                                               {}, true);
             }},
            {"a transform",
             [&] {
                 return controller->paste().special_paste_text(hostile_text, QStringLiteral("transform_uppercase"), {},
                                                               true);
             }},
            {"file names",
             [&] {
                 return controller->paste().special_paste_file(hostile_file, QStringLiteral("file_paste_names"), {},
                                                               true);
             }},
            {"file links",
             [&] {
                 return controller->paste().special_paste_file(hostile_file, QStringLiteral("file_paste_links"), {},
                                                               true);
             }},
            {"two texts merged",
             [&] {
                 return controller->paste().paste_items({hostile_text, add(kRefusedTexts[3])}, {}, true);
             }},
        };
        for (const auto& road : roads) {
            SCOPED_TRACE(road.road);
            ASSERT_NO_FATAL_FAILURE(expect_refused(road.paste));
        }

        EXPECT_EQ(markers(), QStringList());
        controller->on_window_hidden();
        controller.reset();
        xterm.kill();
        xterm.waitForFinished(5000);
    }
}

} // namespace terminal_paste_desktop_test
