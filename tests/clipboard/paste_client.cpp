// The other program of the paste desktop test and the paste benchmark: one line edit with the
// focus. It prints "ready" with its window id once shown, then "text <contents>" after every
// change ("text <monotonic ns> <contents>" with --stamp), and quits when its standard input
// closes.
#include <QApplication>
#include <QLineEdit>
#include <QSocketNotifier>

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
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&app] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
