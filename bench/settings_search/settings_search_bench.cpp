// The settings search over the settings window with its real pages:
// - re-ranking per keystroke (the dialog's index walked afresh from every built page, then
//   ranked), and the whole refresh of the search box for the keystroke (index, ranking, the
//   result list refilled and the popup placed), beside a floor loop that only normalises (NFKC,
//   case folding) the same texts and runs QString::indexOf over them; target under 16 ms;
// - the dialog's search entries over every built page, beside a findChildren<QWidget*> walk of
//   the same pages (the floor of any walk over their widgets); target 2x the floor, within 16 ms;
// - the longest step of the box's page loading (a slice of the next unbuilt page per event-loop
//   pass), beside the frame's 4 ms budget and a whole page built at once.
// The index is repeated until it holds several hundred entries, as with every page built. Runs
// on the offscreen platform unless another is chosen, in a throw-away settings file.
#include "settings/tool_settings_manager.h"
#include "settings_dialog/pages/settings_pages.h"
#include "settings_dialog/search/search_index.h"
#include "settings_dialog/search/settings_search_box.h"
#include "settings_dialog/settings_dialog.h"
#include "settings_dialog/settings_page_table.h"
#include "tests/settings_dialog/dialog_widgets.h"
#include "ui/kit/inputs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace velqa;

constexpr int kMinimumEntries = 600;
constexpr int kRounds = 20;

// The keystrokes of typing two queries, each prefix one refresh.
QStringList keystrokes()
{
    QStringList queries;
    for (const QString& word : {QStringLiteral("capture engine"), QStringLiteral("save folder")}) {
        for (int n = 1; n <= word.size(); ++n)
            queries.append(word.left(n));
    }
    return queries;
}

struct Timing {
    double mean_ms = 0;
    double worst_ms = 0;
};

Timing time_per_keystroke(const QStringList& queries, const std::function<void(const QString&)>& body)
{
    Timing timing;
    QElapsedTimer clock;
    double total = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (const QString& query : queries) {
            clock.start();
            body(query);
            const double ms = clock.nsecsElapsed() / 1e6;
            total += ms;
            timing.worst_ms = std::max(timing.worst_ms, ms);
        }
    }
    timing.mean_ms = total / (kRounds * queries.size());
    return timing;
}

std::vector<SettingsSearchEntry> padded(std::vector<SettingsSearchEntry> entries)
{
    const std::vector<SettingsSearchEntry> once = entries;
    while (!once.empty() && entries.size() < static_cast<size_t>(kMinimumEntries))
        entries.insert(entries.end(), once.begin(), once.end());
    return entries;
}

// The floor: what any search over these texts must do at least.
int floor_pass(const std::vector<SettingsSearchEntry>& entries, const QString& query)
{
    const QString q = query.normalized(QString::NormalizationForm_KC).toCaseFolded();
    int hits = 0;
    for (const SettingsSearchEntry& e : entries) {
        for (const QString* text : {&e.title, &e.path, &e.description})
            hits += text->normalized(QString::NormalizationForm_KC).toCaseFolded().indexOf(q) >= 0;
        for (const QString& keyword : e.keywords)
            hits += keyword.normalized(QString::NormalizationForm_KC).toCaseFolded().indexOf(q) >= 0;
    }
    return hits;
}

struct LongestStep {
    double ms = 0;
    int page = -1; // the first page still unbuilt when that step began
};

// The longest call of a step function until it reports that nothing is left.
LongestStep longest_step(ToolSettingsManager* settings, bool (SettingsDialog::*step)())
{
    SettingsDialog dialog(settings, settings->hotkey());
    dialog.show();
    LongestStep worst;
    QElapsedTimer clock;
    for (;;) {
        int next = -1;
        for (const NavigationEntry& nav : settings_navigation_entries()) {
            if (next < 0 && !dialog.page_schedule().built(nav.page) && settings_page_builders()[nav.page])
                next = nav.page;
        }
        clock.start();
        const bool built = (dialog.*step)();
        const double ms = clock.nsecsElapsed() / 1e6;
        if (ms > worst.ms)
            worst = {ms, next};
        if (!built)
            break;
    }
    return worst;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir sandbox;
    qputenv("VELQA_TEST_SANDBOX", sandbox.path().toUtf8());
    QSettings store(sandbox.path() + "/settings.ini", QSettings::IniFormat);
    ToolSettingsManager settings(&store, nullptr);
    install_settings_pages();

    const LongestStep load_step = longest_step(&settings, &SettingsDialog::search_load_step);
    const LongestStep whole_page = longest_step(&settings, &SettingsDialog::build_next_page);

    SettingsDialog dialog(&settings, settings.hotkey());
    dialog.build_all_pages();
    dialog.show();
    const std::vector<SettingsSearchEntry> built = dialog.search_entries();
    const int copies = static_cast<int>((padded(built).size() + built.size() - 1) / std::max<size_t>(1, built.size()));
    const QStringList queries = keystrokes();

    long long sink = 0; // printed at the end so that no work is optimised away
    const std::vector<SettingsSearchEntry> floor_entries = padded(built);
    const Timing floor = time_per_keystroke(queries, [&](const QString& q) { sink += floor_pass(floor_entries, q); });
    const Timing ranking = time_per_keystroke(queries, [&](const QString& q) {
        std::vector<SettingsSearchEntry> entries;
        for (int i = 0; i < copies; ++i) {
            const std::vector<SettingsSearchEntry> once = dialog.search_entries();
            entries.insert(entries.end(), once.begin(), once.end());
        }
        sink += static_cast<long long>(rank_search_entries(entries, q).size());
    });
    // One pass per round over every page, the same count for both.
    const QStringList one_pass{QString()};
    const Timing walk = time_per_keystroke(one_pass, [&](const QString&) {
        for (int i = 0; i < page_stack(dialog)->count(); ++i)
            sink += page_stack(dialog)->widget(i)->findChildren<QWidget*>().size();
    });
    const Timing entries_pass = time_per_keystroke(
        one_pass, [&](const QString&) { sink += static_cast<long long>(dialog.search_entries().size()); });
    SettingsSearchBox* box = search_box_of(dialog);
    box->entry_source = [&] {
        std::vector<SettingsSearchEntry> entries;
        for (int i = 0; i < copies; ++i) {
            const std::vector<SettingsSearchEntry> once = dialog.search_entries();
            entries.insert(entries.end(), once.begin(), once.end());
        }
        return entries;
    };
    const Timing refresh = time_per_keystroke(queries, [&](const QString& q) {
        box->line_edit()->setText(q);
        sink += static_cast<long long>(box->results().size());
    });

    std::printf("settings search: %zu entries from the built pages, searched %d times over (%zu entries)\n",
                built.size(), copies, built.size() * copies);
    std::printf("%-48s %10s %10s\n", "per keystroke", "mean ms", "worst ms");
    std::printf("%-48s %10.3f %10.3f\n", "floor: NFKC + case fold + indexOf", floor.mean_ms, floor.worst_ms);
    std::printf("%-48s %10.3f %10.3f  (%.1fx floor)\n", "index walk + ranking", ranking.mean_ms, ranking.worst_ms,
                ranking.mean_ms / std::max(floor.mean_ms, 1e-9));
    std::printf("%-48s %10.3f %10.3f  (target < 16)\n", "whole refresh (index, rank, list, popup)", refresh.mean_ms,
                refresh.worst_ms);
    std::printf("%-48s %10s %10s\n", "over every built page", "mean ms", "worst ms");
    std::printf("%-48s %10.3f %10.3f\n", "floor: findChildren<QWidget*> walk", walk.mean_ms, walk.worst_ms);
    std::printf("%-48s %10.3f %10.3f  (%.1fx floor; target 2x, < 16)\n", "search entries", entries_pass.mean_ms,
                entries_pass.worst_ms, entries_pass.mean_ms / std::max(walk.mean_ms, 1e-9));
    std::printf("%-48s %10.3f %10s  (frame budget 4; page %d)\n", "longest page-loading step of the search",
                load_step.ms, "", load_step.page);
    std::printf("%-48s %10.3f %10s  (for comparison; page %d)\n", "longest whole page built at once", whole_page.ms, "",
                whole_page.page);
    std::printf("(checksum %lld)\n", sink);
    return 0;
}
