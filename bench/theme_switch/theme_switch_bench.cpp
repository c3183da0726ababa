// The theme switch, dark to light and back, from the switch to the first frame of the shown
// settings window (every page built, as after a long session; a second one hidden, as the
// program keeps its other windows), beside a plain Qt widget tree of as many widgets switched by
// its palette alone (the peer). Target: under 500 ms. Prints the median of each and the
// longest switch of velqa's.
#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_context.h"
#include "settings_dialog/pages/settings_pages.h"
#include "settings_dialog/settings_dialog.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

using namespace velqa;

// Sets `painted` when the watched window paints.
class PaintWatch : public QObject {
  public:
    explicit PaintWatch(QWidget* window) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
    bool painted = false;
};

// The time from switch() to the window's next paint.
double to_first_frame(QWidget* window, const std::function<void()>& switch_theme)
{
    PaintWatch watch(window);
    QElapsedTimer clock;
    clock.start();
    switch_theme();
    while (!watch.painted && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return clock.nsecsElapsed() / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Lets the event loop turn, and waits (bounded) until the windows' refreshes of outside state
// (speech voices, OCR engines, …) have shown their answers, so that none lands inside a switch.
void settle(std::initializer_list<const SettingsDialog*> windows = {})
{
    const auto refreshing = [&windows] {
        return std::any_of(windows.begin(), windows.end(), [](const SettingsDialog* window) {
            const auto* context = window->findChild<PageContext*>();
            return context && context->refreshing();
        });
    };
    QElapsedTimer clock;
    clock.start();
    do {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (refreshing() && clock.elapsed() < 20000);
}

// A plain widget tree of `count` widgets in rows of label, button, combo and check box.
std::unique_ptr<QWidget> plain_tree(int count)
{
    auto root = std::make_unique<QWidget>();
    auto* grid = new QGridLayout(root.get());
    for (int i = 0; i < count / 4; ++i) {
        grid->addWidget(new QLabel(QStringLiteral("label %1").arg(i)), i % 40, (i / 40) * 4);
        grid->addWidget(new QPushButton(QStringLiteral("button")), i % 40, (i / 40) * 4 + 1);
        auto* combo = new QComboBox;
        combo->addItem(QStringLiteral("item"));
        grid->addWidget(combo, i % 40, (i / 40) * 4 + 2);
        grid->addWidget(new QCheckBox(QStringLiteral("check")), i % 40, (i / 40) * 4 + 3);
    }
    return root;
}

QPalette plain_palette(bool dark)
{
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(32, 32, 32) : QColor(243, 243, 243));
    palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
    palette.setColor(QPalette::Base, dark ? QColor(45, 45, 45) : Qt::white);
    palette.setColor(QPalette::Text, dark ? Qt::white : Qt::black);
    palette.setColor(QPalette::Button, dark ? QColor(45, 45, 45) : Qt::white);
    palette.setColor(QPalette::ButtonText, dark ? Qt::white : Qt::black);
    return palette;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir sandbox;
    qputenv("VELQA_TEST_SANDBOX", sandbox.path().toUtf8());
    QSettings store(sandbox.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    ToolSettingsManager settings(&store, nullptr);
    install_settings_pages();
    UIThemeManager::instance()->init(nullptr, &app);
    UIThemeManager::instance()->set_mode(QStringLiteral("dark"), false);
    constexpr int kRepeats = 7;

    std::vector<double> velqa_ms;
    int widgets = 0;
    {
        SettingsDialog hidden(&settings, settings.hotkey());
        hidden.build_all_pages();
        SettingsDialog shown(&settings, settings.hotkey());
        shown.build_all_pages();
        shown.show();
        settle({&shown, &hidden});
        widgets = static_cast<int>(shown.findChildren<QWidget*>().size());
        for (int i = 0; i < kRepeats * 2; ++i) {
            const bool light = i % 2 == 0;
            const double ms = to_first_frame(&shown, [light] {
                UIThemeManager::instance()->set_mode(light ? QStringLiteral("light") : QStringLiteral("dark"), false);
            });
            if (light)
                velqa_ms.push_back(ms);
            settle({&shown, &hidden});
        }
    }
    std::vector<double> peer_ms;
    {
        std::unique_ptr<QWidget> tree = plain_tree(widgets);
        QApplication::setPalette(plain_palette(true));
        tree->show();
        settle();
        for (int i = 0; i < kRepeats * 2; ++i) {
            const bool light = i % 2 == 0;
            const double ms = to_first_frame(tree.get(), [light] { QApplication::setPalette(plain_palette(!light)); });
            if (light)
                peer_ms.push_back(ms);
            settle();
        }
    }
    std::printf("theme switch, dark to light, to the first frame (%d widgets shown, a second window hidden)\n",
                widgets);
    std::printf("velqa settings window     median %.1f ms  longest %.1f ms\n", median(velqa_ms),
                *std::max_element(velqa_ms.begin(), velqa_ms.end()));
    std::printf("plain Qt widget tree      median %.1f ms\n", median(peer_ms));
    std::printf("target                    under 500 ms\n");
    return 0;
}
