// Importing a settings.ini that holds all ordinary settings, with every settings page built:
// reading it and filling the temporary store with its manager, beside a floor that reads the same
// file with QSettings and writes a second INI file. Then the page outline's work for one wheel
// step on the pin page. Prints one table; runs on the test desktop in a throw-away sandbox.
#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_outline.h"
#include "settings_dialog/pages/settings_pages.h"
#include "settings_dialog/settings_dialog.h"
#include "settings_dialog/transfer/imported_store.h"
#include "settings_dialog/transfer/settings_file_reader.h"
#include "tests/settings_dialog/dialog_widgets.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The median of runs, in milliseconds.
double median_ms(int runs, const std::function<void()>& body)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        body();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir sandbox;
    qputenv("VELQA_TEST_SANDBOX", sandbox.path().toUtf8());
    QSettings store(sandbox.filePath("settings.ini"), QSettings::IniFormat);
    velqa::ToolSettingsManager manager(&store, nullptr);

    // Every ordinary setting at its default, as a settings.ini copied from another installation.
    const QString source = sandbox.filePath("source.ini");
    int written = 0;
    {
        QSettings file(source, QSettings::IniFormat);
        for (const velqa::SettingsKeyInfo& row : velqa::ToolSettingsManager::key_table()) {
            if (row.kind != 0)
                continue;
            file.setValue(row.storage_path, manager.defaults().value(row.key, QStringLiteral("x")));
            ++written;
        }
    }

    velqa::install_settings_pages();
    velqa::SettingsDialog dialog(&manager, manager.hotkey());
    dialog.build_all_pages();

    constexpr int kRuns = 25;
    const QStringList ordinary = velqa::settings_transfer::paths_of_kind(0);
    const double floor = median_ms(kRuns, [&] {
        const QSettings in(source, QSettings::IniFormat);
        QSettings out(sandbox.filePath("floor.ini"), QSettings::IniFormat);
        out.clear();
        for (const QString& path : ordinary) {
            if (in.contains(path))
                out.setValue(path, in.value(path));
        }
        out.sync();
    });
    velqa::settings_transfer::ImportedStore record;
    const double import = median_ms(kRuns, [&] {
        QVariantMap imported = velqa::settings_transfer::read_settings_file(source);
        velqa::settings_transfer::drop_unsealable_credentials(imported);
        velqa::settings_transfer::build_import_store(record, &manager, imported, sandbox.filePath("import.ini"));
        record.store->sync();
    });

    dialog.resize(1100, 800);
    dialog.show();
    dialog.show_page(11, QStringLiteral("pin"));
    for (int i = 0; i < 5; ++i)
        app.processEvents();
    auto* area = qobject_cast<QScrollArea*>(page_stack(dialog)->widget(11));
    QScrollBar* bar = area->verticalScrollBar();
    const int step = std::max(1, bar->singleStep() * 3);
    int direction = 1;
    const double wheel = median_ms(401, [&] {
        if (bar->value() + step * direction > bar->maximum() || bar->value() + step * direction < 0)
            direction = -direction;
        bar->setValue(bar->value() + step * direction);
    });

    std::printf("%-58s %10s\n", "work", "ms");
    std::printf("%-58s %10.2f\n", "floor: QSettings read + second INI written", floor);
    std::printf("%-58s %10.2f  (%.1fx floor)\n", "import: read, credentials checked, temporary store", import,
                import / floor);
    std::printf("%-58s %10.3f  (target < 1)\n", "outline: one wheel step on the pin page", wheel);
    std::printf("(%d ordinary settings in the file, %zu sections on the pin page)\n", written,
                outline_of(dialog)->current_sections().size());
    return 0;
}
