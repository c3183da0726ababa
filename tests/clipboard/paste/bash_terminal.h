#pragma once
// bash in an xterm on the test desktop, in a folder of its own, as the terminal a paste goes to:
// "got" prints its arguments as the shell read them (each, or "missing:" and it when no such file
// exists, with a NUL after each) into "received"; Ctrl+T writes the line editor's content as it
// stands into "line"; Ctrl+O clears the line; each prompt counts itself in "prompts". Bracketed
// paste is on or off as asked. The terminal is killed with the object.
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <X11/keysym.h>

#include <cstdint>
#include <optional>

namespace velqa::test {

class BashTerminal {
  public:
    BashTerminal(X11Driver& driver, const QString& folder, const QString& title, bool bracketed)
        : driver_(driver), folder_(folder)
    {
        QFile rc(path(QStringLiteral("rc")));
        if (rc.open(QIODevice::WriteOnly))
            rc.write(setup(bracketed));
        rc.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), folder);
        environment.insert(QStringLiteral("INPUTRC"), QStringLiteral("/dev/null"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        xterm_.setProcessEnvironment(environment);
        xterm_.setWorkingDirectory(folder);
        xterm_.start(QStringLiteral("xterm"), {"-T", title, "-geometry", "100x12+60+60", "-e", "bash", "--noprofile",
                                               "--rcfile", rc.fileName(), "-i"});
        window_ = driver_.window_titled(title);
        if (window_ != 0)
            wait_until([&] { return !read(QStringLiteral("prompts")).isEmpty(); }, kLimitMs);
    }
    ~BashTerminal()
    {
        xterm_.kill();
        xterm_.waitForFinished(kLimitMs);
    }
    BashTerminal(const BashTerminal&) = delete;
    BashTerminal& operator=(const BashTerminal&) = delete;

    // 0 when the terminal did not show.
    xcb_window_t window() const { return window_; }
    bool ready() const { return window_ != 0 && !read(QStringLiteral("prompts")).isEmpty(); }

    QString path(const QString& name) const { return QDir(folder_).filePath(name); }
    QByteArray read(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Lower-case letters and spaces, typed into the terminal.
    void type(const char* keys)
    {
        for (const char* key = keys; *key; ++key)
            driver_.tap(std::uint32_t(static_cast<unsigned char>(*key)));
        driver_.sync();
    }

    // The line editor's content now; none when the shell did not answer.
    std::optional<QByteArray> line()
    {
        QFile::remove(path(QStringLiteral("line")));
        driver_.chord({XK_Control_L}, XK_t);
        driver_.sync();
        if (!wait_until([&] { return QFile::exists(path(QStringLiteral("line"))); }, kLimitMs))
            return std::nullopt;
        return read(QStringLiteral("line"));
    }

    // The line editor's content once it differs from before: a paste has arrived.
    std::optional<QByteArray> line_after(const QByteArray& before)
    {
        std::optional<QByteArray> now;
        return wait_until([&] { return (now = line()) && *now != before; }, kLimitMs) ? now : std::nullopt;
    }

    void clear_line()
    {
        driver_.chord({XK_Control_L}, XK_o);
        driver_.sync();
    }

    // Return runs the line typed after "got ": the words the shell read, once it prompts again.
    std::optional<QByteArray> run_got()
    {
        QFile::remove(path(QStringLiteral("received")));
        const QByteArray prompts = read(QStringLiteral("prompts"));
        driver_.tap(XK_Return);
        driver_.sync();
        if (!wait_until([&] { return QFile::exists(path(QStringLiteral("received"))); }, kLimitMs))
            return std::nullopt;
        // The next paste goes to a line editor that is reading again.
        wait_until([&] { return read(QStringLiteral("prompts")) != prompts; }, kLimitMs);
        return read(QStringLiteral("received"));
    }

    // The marker files ("pwned" and more) that a pasted command would have made, here or below.
    QStringList markers() const
    {
        QStringList found;
        QDir::Filters files = QDir::Files | QDir::Hidden;
        found += QDir(folder_).entryList({QStringLiteral("pwned*")}, files);
        for (const QString& below : QDir(folder_).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            found += QDir(path(below)).entryList({QStringLiteral("pwned*")}, files);
        return found;
    }

  private:
    static QByteArray setup(bool bracketed)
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

    static constexpr int kLimitMs = 10000;
    X11Driver& driver_;
    QString folder_;
    QProcess xterm_;
    xcb_window_t window_ = 0;
};

} // namespace velqa::test
