// The other program of the paste desktop tests and the paste benchmark: one line edit with the
// focus. It prints "ready" with its window id once shown, then "text <contents>" after every
// change ("text <monotonic ns> <contents>" with --stamp), and quits when its standard input
// closes. A line "refuse" on its input makes the window decline the focus the window manager
// offers it, as a program that stays behind when asked to come to the front; "accept" undoes
// it; each is answered with "focus <line>".
#include <QApplication>
#include <QByteArray>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.setWindowTitle(QStringLiteral("paste client"));
    edit.resize(320, 40);
    edit.move(200, 200);
    const bool stamp = app.arguments().contains(QStringLiteral("--stamp"));
    QObject::connect(&edit, &QLineEdit::textChanged, [stamp](const QString& text) {
        if (stamp) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("text %lld ", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        } else {
            std::printf("text ");
        }
        std::printf("%s\n", text.toUtf8().constData());
        std::fflush(stdout);
    });
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    std::printf("ready %llu\n", static_cast<unsigned long long>(edit.winId()));
    std::fflush(stdout);
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&app, &edit, &pending] {
        char buffer[64];
        const ssize_t size = read(STDIN_FILENO, buffer, sizeof buffer);
        if (size <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, size);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (line != "refuse" && line != "accept")
                continue;
            // The input field of WM_HINTS: without it the window manager only offers the focus,
            // and Qt does not take it.
            edit.windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus, line == "refuse");
            std::printf("focus %s\n", line.constData());
            std::fflush(stdout);
        }
    });
    return app.exec();
}
