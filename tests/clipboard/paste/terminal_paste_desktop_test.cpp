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
#include "tests/clipboard/paste/bash_terminal.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <functional>
#include <memory>
#include <optional>

using namespace velqa;
using namespace velqa::clipboard;
using test::wait_until;

namespace terminal_paste_desktop_test {

constexpr int kWaitMs = 10000;
const char kRefused[] = "holds control characters a terminal would act on";
const char kRefusedChinese[] = "要粘贴的内容含有终端会执行的控制字符";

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
        terminal.reset();
        test::ManagerTest::TearDown();
    }

    QString in_home(const QString& name) const { return home.filePath(name); }

    // bash in an xterm in front, the history's controller following it as its paste target.
    void start_shell(bool bracketed)
    {
        const QString title = QStringLiteral("shell xterm %1").arg(bracketed ? "on" : "off");
        terminal = std::make_unique<test::BashTerminal>(driver, home.path(), title, bracketed);
        ASSERT_TRUE(terminal->ready());
        auto service = platform::integration().foreground_windows();
        ASSERT_TRUE(wait_until([&] { return service->foreground() == terminal->window(); }, kWaitMs));
        controller = std::make_unique<ClipboardController>(&manager());
        controller->on_window_shown();
    }

    void stop_shell()
    {
        controller->on_window_hidden();
        controller.reset();
        terminal.reset();
    }

    // The words a paste typed after "got ", as the shell read them once Return ran the line.
    std::optional<QByteArray> words_got(const std::function<bool()>& paste)
    {
        terminal->type("got ");
        if (!paste() || !terminal->line_after("got "))
            return std::nullopt;
        return terminal->run_got();
    }

    // The line editor's content after a paste of text, then cleared.
    std::optional<QByteArray> text_typed(const std::function<bool()>& paste)
    {
        if (!paste())
            return std::nullopt;
        const std::optional<QByteArray> line = terminal->line_after("");
        terminal->clear_line();
        return line;
    }

    // A paste refused with a word to the user: nothing reaches the line editor. A stored item is
    // refused before it is written (the paste answers false), other texts at the keys.
    void expect_refused(const std::function<bool()>& paste)
    {
        test::LogCapture log;
        paste();
        EXPECT_TRUE(refusal_told(log)) << log.text().toStdString();
        EXPECT_EQ(terminal->line(), QByteArray());
    }

    // The word to the user that the paste was refused, once it is in the log.
    static bool refusal_told(const test::LogCapture& log)
    {
        return wait_until(
            [&] {
                return log.text().contains(QLatin1String(kRefused)) ||
                       log.text().contains(QString::fromUtf8(kRefusedChinese));
            },
            kWaitMs);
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

    QTemporaryDir home;
    test::X11Driver driver;
    std::unique_ptr<test::BashTerminal> terminal;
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

        EXPECT_EQ(terminal->markers(), QStringList());
        stop_shell();
    }
}

// A merged paste refused at the terminal changes nothing, as a refused single paste: the clipboard
// keeps what it held, neither row moves or counts a paste, and no line says they were pasted.
TEST_F(TerminalPasteDesktop, ARefusedMergedPasteChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(start_shell(true));
    const QString held = QStringLiteral("what the clipboard held before");
    ASSERT_TRUE(ClipboardManager::set_clipboard_text(held));
    ASSERT_TRUE(
        wait_until([&] { return test::read_clipboard(QStringLiteral("UTF8_STRING")) == held.toUtf8(); }, kWaitMs));
    const qint64 hostile = add(kRefusedTexts[0]);
    const qint64 plain = add(QStringLiteral("plain words to merge"));
    add(QStringLiteral("the newest row"));
    const auto rows = [] {
        QList<std::pair<qint64, qint64>> seen;
        for (const ClipboardItem& item :
             manager().history_page(0, 10, std::nullopt, {}, std::nullopt, std::nullopt, false))
            seen.append({item.id, item.paste_count});
        return seen;
    };
    const auto before = rows();

    test::LogCapture log;
    EXPECT_FALSE(controller->paste().paste_items({hostile, plain}, {}, true));
    EXPECT_TRUE(refusal_told(log)) << log.text().toStdString();
    EXPECT_EQ(test::read_clipboard(QStringLiteral("UTF8_STRING")), held.toUtf8());
    EXPECT_EQ(rows(), before);
    EXPECT_FALSE(log.text().contains(QStringLiteral("合并粘贴")) || log.text().contains(QStringLiteral("merged")))
        << log.text().toStdString();
    EXPECT_EQ(terminal->line(), QByteArray());
    stop_shell();
}

} // namespace terminal_paste_desktop_test
