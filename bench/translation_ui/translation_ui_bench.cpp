// translation_ui_bench: figures of the translation windows on the desktop, against the local
// HTTPS stand-in with no server latency (medians of 7 runs).
//   1. the full window: the first opening in the process, and a reopening after it was closed;
//   2. the selected-text hotkey over a selected text field to the popup showing the answer,
//      beside its floor: the 55 ms wait before the copy keys, the 120 ms before the clipboard is
//      read, and one request's round trip on its own; and the same while a clipboard history
//      records, whose item (here handed over as the clipboard changes) carries the copy, beside
//      55 ms and one round trip.
// Run with VELQA_SOURCE_DIR set and a display (tools/bench.sh translation_ui does).
#include "settings/tool_settings_manager.h"
#include "tests/translation/standin.h"
#include "translation/language_codes.h"
#include "translation/translation_worker.h"
#include "translation_ui/smart_translation_controller.h"
#include "translation_ui/translation_dialog.h"
#include "translation_ui/translation_manager.h"
#include "translation_ui/translation_popup.h"
#include "ui/kit/text_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velqa;

namespace {

constexpr int kRuns = 7;

// Runs the event loop until done answers true or the limit passes.
bool wait_for(const std::function<bool()>& done, int limit_ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double elapsed_ms(const std::function<void()>& start, const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    start();
    wait_for(done, 20000);
    return double(timer.nsecsElapsed()) / 1e6;
}

double round_trip_ms(const std::shared_ptr<TranslationService>& service)
{
    TranslationWorker worker(*service, make_translation_request("Hello world", "ZH", {}, true, 10, {}), {}, {});
    QElapsedTimer timer;
    timer.start();
    worker.start();
    worker.wait();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("VELQA_TEST_SANDBOX", dir.path().toUtf8());
    QSettings store(dir.path() + "/settings.ini", QSettings::IniFormat);
    store.setValue("translation/active_provider", "deepl");
    ToolSettingsManager::instance(&store);
    test::StandIn standin;
    if (!standin.started()) {
        std::fprintf(stderr, "the stand-in did not start (VELQA_SOURCE_DIR?)\n");
        return 1;
    }
    store.setValue("app/deepl_api_key", test::standin_config("deepl").value("api_key"));
    TranslationManager* manager = TranslationManager::instance();

    std::vector<double> first, reopen;
    first.push_back(elapsed_ms([&] { manager->translate_text({}); },
                               [&] {
                                   return manager->dialog() && manager->dialog()->windowHandle() &&
                                          manager->dialog()->windowHandle()->isExposed();
                               }));
    for (int i = 0; i < kRuns; ++i) {
        const QPointer<TranslationDialog> closed = manager->dialog();
        manager->close_windows();
        wait_for([&] { return closed.isNull(); }, 5000); // the closed one is gone first
        reopen.push_back(elapsed_ms([&] { manager->translate_text({}); },
                                    [&] {
                                        return manager->dialog() && manager->dialog()->windowHandle() &&
                                               manager->dialog()->windowHandle()->isExposed();
                                    }));
    }
    manager->close_windows();

    QLineEdit field("Hello world");
    field.resize(300, 40);
    field.show();
    SmartTranslationController controller;
    // The clipboard history's item, handed over as soon as the clipboard changes.
    SmartTranslationController recorded;
    recorded.monitoring_check = [] { return true; };
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &recorded,
                     [&recorded] { recorded.on_clipboard_item("text", QGuiApplication::clipboard()->text()); });
    const auto answered = [&] {
        TranslationPopup* popup = manager->popup();
        return popup && popup->isVisible() && popup->result_edit->toPlainText() == QString::fromUtf8("你好，世界");
    };
    std::vector<double> hotkey, hotkey_recorded, trip;
    for (int i = 0; i < kRuns; ++i) {
        for (SmartTranslationController* probe : {&controller, &recorded}) {
            field.activateWindow();
            wait_for([&] { return field.isActiveWindow(); }, 5000);
            field.selectAll();
            (probe == &controller ? hotkey : hotkey_recorded)
                .push_back(elapsed_ms([&] { probe->probe_selection(); }, answered));
            manager->close_windows();
        }
        trip.push_back(round_trip_ms(make_translation_service()));
    }

    std::printf("%-44s %10s\n", "figure", "ms");
    std::printf("%-44s %10.1f\n", "full window, first opening", first.front());
    std::printf("%-44s %10.1f\n", "full window, reopening (median)", median(reopen));
    std::printf("%-44s %10.1f\n", "hotkey to the popup's answer (median)", median(hotkey));
    std::printf("%-44s %10.1f\n", "floor: 55 + 120 ms + one round trip", 175 + median(trip));
    std::printf("%-44s %10.1f\n", "with a clipboard history (median)", median(hotkey_recorded));
    std::printf("%-44s %10.1f\n", "floor: 55 ms + one round trip", 55 + median(trip));
    std::printf("%-44s %10.1f\n", "one round trip alone (median)", median(trip));
    TranslationManager::shutdown();
    return 0;
}
