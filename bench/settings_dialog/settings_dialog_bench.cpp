// The settings window with every control of its load and save tables registered, on pages
// built the way the real ones are (one card group per step):
// - re-showing the preloaded dialog (every table control loaded and the baseline taken) until
//   its first paint, beside a bare QWidget of the same size (the floor); target one 60 Hz frame;
// - the longest time the GUI thread goes without serving a 1 ms heartbeat while the pages
//   prefetch in idle time, beside the same heartbeat with nothing to build; target under 16 ms;
// - one commit of a changed control, beside QSettings::setValue and sync of its key (the
//   floor); target under 5 ms.
// Runs on the offscreen platform unless another is chosen, in a throw-away settings file.
#include "input/editors/hotkey_editor.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/pages/page_scaffold.h"
#include "settings_dialog/settings_dialog.h"
#include "settings_dialog/settings_page_kit.h"
#include "tests/settings_dialog/dialog_widgets.h"
#include "ui/kit/frameless_window.h"
#include "ui/kit/inputs.h"
#include "ui/kit/navigation_panel.h"
#include "ui/kit/setting_cards.h"
#include "ui/ui_scale_manager.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace velqa;

constexpr int kControlsPerGroup = 6;
constexpr int kFillerRows = 24;

// One control to register: how it is made and under which name.
struct BenchControl {
    QString name;
    std::function<QWidget*(PageContext*, SettingsCardGroup*)> make;
};

// A switch card showing a bound switch setting.
QWidget* make_toggle(PageContext* dialog, SettingsCardGroup* group, SettingBinding binding)
{
    auto* card =
        new SwitchSettingCard(FluentIcon::Setting, binding.name, QStringLiteral("A switch of the table"), group);
    group->addSettingCard(card);
    dialog->bind_setting(std::move(binding), card);
    return card;
}

// A combo card of four choices showing a bound setting, or of the log page's retention days.
QWidget* make_combo(PageContext* dialog, SettingsCardGroup* group, SettingBinding binding)
{
    std::vector<ComboItem> items;
    if (binding.key == QLatin1String("log_retention_days"))
        items = {{QStringLiteral("3"), 3}, {QStringLiteral("7"), 7}, {QStringLiteral("30"), 30}};
    else
        for (int i = 0; i < 4; ++i)
            items.push_back({QStringLiteral("Item %1").arg(i), i});
    return add_setting_combo_card(dialog, group, FluentIcon::Setting, "Choice", "A combo box of the table", items,
                                  std::move(binding));
}

// A choice of the table that shows the first item and writes nothing, like the look combos whose
// managers the bench does not run.
SettingBinding bench_choice(int index)
{
    SettingBinding binding =
        key_binding(QStringLiteral("bench_choice_%1").arg(index), QString(), ControlAdapter::combo_data);
    binding.read = [](const ToolSettingsManager&) -> QVariant { return 0; };
    binding.write = [](const SaveContext&, const QVariant&) {};
    return binding;
}

QWidget* make_registered(PageContext* dialog, SettingsCardGroup* group, const QString& name, QWidget* control)
{
    group->addSettingCard(control);
    dialog->register_named_control(name, control);
    return control;
}

std::vector<BenchControl> table_controls()
{
    std::vector<BenchControl> controls;
    // Each hotkey editor is a part of one editor, since the table spreads a function's slots over
    // several pages; it loads, snapshots and saves the way the hotkey page's part does.
    for (const GlobalHotkeyRow& row : global_hotkey_rows()) {
        for (const QString& name : hotkey_editor_names(row.base_name))
            controls.push_back({name, [name, function = row.function](PageContext* d, SettingsCardGroup* g) {
                                    auto* editor = new HotkeyEdit(g);
                                    editor->setObjectName(name);
                                    auto part = std::make_unique<GlobalHotkeyEditors>(editor);
                                    part->add_row(function, {editor});
                                    d->adopt_settings_page(std::move(part));
                                    return make_registered(d, g, name, editor);
                                }});
    }
    for (const char* key : {"show_main_window", "auto_update"}) {
        const SettingBinding binding = key_binding(QString::fromLatin1(key) + QStringLiteral("_toggle"),
                                                   QString::fromLatin1(key), ControlAdapter::toggle);
        controls.push_back(
            {binding.name, [binding](PageContext* d, SettingsCardGroup* g) { return make_toggle(d, g, binding); }});
    }
    std::vector<SettingBinding> choices{key_binding(QStringLiteral("log_retention_combo"),
                                                    QStringLiteral("log_retention_days"), ControlAdapter::combo_data)};
    for (int i = 0; i < 5; ++i)
        choices.push_back(bench_choice(i));
    for (const SettingBinding& binding : choices)
        controls.push_back(
            {binding.name, [binding](PageContext* d, SettingsCardGroup* g) { return make_combo(d, g, binding); }});
    for (const char* name : {"clipboard_history_limit_spin", "ignore_top_pixels_spinbox"}) {
        const QString id = QString::fromLatin1(name);
        controls.push_back({id, [id](PageContext* d, SettingsCardGroup* g) {
                                auto* spin = new QSpinBox(g);
                                spin->setRange(0, 100000);
                                return make_registered(d, g, id, spin);
                            }});
    }
    controls.push_back({QStringLiteral("screenshot_quality_slider"), [](PageContext* d, SettingsCardGroup* g) {
                            auto* slider = new ValueSlider(g);
                            slider->setRange(1, 100);
                            return make_registered(d, g, QStringLiteral("screenshot_quality_slider"), slider);
                        }});
    for (const char* name : {"save_path_lbl", "path_lbl"}) {
        const QString id = QString::fromLatin1(name);
        controls.push_back(
            {id, [id](PageContext* d, SettingsCardGroup* g) { return make_registered(d, g, id, new QLabel(g)); }});
    }
    return controls;
}

// The table's controls spread over the page page_slots, in groups built one per step, each page
// finished with rows of plain text like the real pages' descriptions.
PageBuild bench_page(PageContext* dialog, std::vector<BenchControl> controls, QString title)
{
    PageScroll page = make_page_scroll(dialog);
    auto* layout = new QVBoxLayout(page.content);
    layout->setContentsMargins(0, 0, dialog_px(10), page_bottom_margin());
    layout->setSpacing(dialog_px(14));
    for (size_t start = 0; start < controls.size(); start += kControlsPerGroup) {
        auto* group = new SettingsCardGroup(QStringLiteral("%1 %2").arg(title).arg(start), page.content);
        for (size_t i = start; i < std::min(controls.size(), start + kControlsPerGroup); ++i)
            controls[i].make(dialog, group);
        layout->addWidget(group);
        co_await NextSection{};
    }
    for (int start = 0; start < kFillerRows; start += kControlsPerGroup) {
        auto* filler = new SettingsCardGroup(QStringLiteral("%1 notes %2").arg(title).arg(start), page.content);
        for (int i = start; i < start + kControlsPerGroup; ++i)
            filler->addSettingCard(make_hint_row(filler, QStringLiteral("A description of setting %1").arg(i)));
        layout->addWidget(filler);
        co_await NextSection{};
    }
    layout->addStretch(1);
    page.area->setWidget(page.content);
    co_return page.area;
}

void install_bench_pages(const std::vector<BenchControl>& controls)
{
    PageBuilderTable& table = settings_page_builders();
    std::vector<int> page_slots;
    for (int i = 0; i < kSettingsPageCount; ++i)
        if (i != 9)
            page_slots.push_back(i);
    for (size_t s = 0; s < page_slots.size(); ++s) {
        std::vector<BenchControl> mine;
        for (size_t i = s; i < controls.size(); i += page_slots.size())
            mine.push_back(controls[i]);
        const QString title = QStringLiteral("Page %1").arg(page_slots[s]);
        table[page_slots[s]] = [mine, title](PageContext* d) { return bench_page(d, mine, title); };
    }
}

// Times every idle-work event the dialog handles, so the longest single step shows apart from
// the heartbeat's own delays on a loaded machine.
class TimingApplication : public QApplication {
  public:
    using QApplication::QApplication;
    double longest_step = 0;
    double longest_install = 0;
    double longest_warm_up = 0;
    SettingsDialog* dialog = nullptr;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (receiver != dialog || event->type() != idle_work_event_type())
            return QApplication::notify(receiver, event);
        const size_t built = dialog->page_schedule().built_pages().size();
        const bool warm_up = dialog->page_schedule().idle_passes() == 1 && dialog->page_schedule().hover_page() < 0 &&
                             dialog->page_schedule().requests().empty();
        QElapsedTimer clock;
        clock.start();
        const bool handled = QApplication::notify(receiver, event);
        const double spent = clock.nsecsElapsed() / 1e6;
        longest_step = std::max(longest_step, spent);
        if (dialog->page_schedule().built_pages().size() != built)
            longest_install = std::max(longest_install, spent);
        if (warm_up)
            longest_warm_up = std::max(longest_warm_up, spent);
        return handled;
    }
};

class FirstPaint : public QObject {
  public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void spin_until(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void settle()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

double g_show_call = 0;

// Median milliseconds from show() until the widget's first paint.
double show_to_paint(QWidget& widget, int repeats)
{
    std::vector<double> times;
    std::vector<double> calls;
    for (int r = 0; r < repeats; ++r) {
        FirstPaint watch;
        widget.installEventFilter(&watch);
        QElapsedTimer clock;
        clock.start();
        widget.show();
        calls.push_back(clock.nsecsElapsed() / 1e6);
        spin_until([&] { return watch.painted; });
        times.push_back(clock.nsecsElapsed() / 1e6);
        widget.removeEventFilter(&watch);
        widget.hide();
        settle();
    }
    std::sort(times.begin(), times.end());
    std::sort(calls.begin(), calls.end());
    g_show_call = calls[calls.size() / 2];
    return times[times.size() / 2];
}

// The longest gap between beats of a 1 ms timer while work runs, until done() holds.
double longest_stall(const std::function<void()>& start, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    double last = 0;
    double longest = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        longest = std::max(longest, now - last);
        last = now;
    });
    beat.start(1);
    clock.start();
    start();
    spin_until(done);
    beat.stop();
    return longest;
}

template <typename Body> double median_ms(int repeats, Body body)
{
    std::vector<double> times;
    for (int r = 0; r < repeats; ++r)
        times.push_back(body());
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    QTemporaryDir sandbox;
    qputenv("VELQA_TEST_SANDBOX", sandbox.path().toUtf8());
    QSettings store(sandbox.path() + "/settings.ini", QSettings::IniFormat);
    ToolSettingsManager settings(&store, nullptr);

    const std::vector<BenchControl> controls = table_controls();
    install_bench_pages(controls);
    constexpr int kRepeats = 15;

    // Prefetch: the hidden dialog's pages build in idle slices while it is shown.
    double prefetch_stall = 0;
    double idle_stall = 0;
    {
        SettingsDialog dialog(&settings, settings.hotkey());
        app.dialog = &dialog;
        dialog.show();
        spin_until([&] { return dialog.isVisible(); });
        settle();
        idle_stall = longest_stall([] {},
                                   [&] {
                                       static QElapsedTimer quiet;
                                       if (!quiet.isValid())
                                           quiet.start();
                                       return quiet.elapsed() > 300;
                                   });
        const std::vector<NavigationEntry> entries = settings_navigation_entries();
        size_t next = 0;
        prefetch_stall =
            longest_stall([] {},
                          [&] {
                              while (next < entries.size() && dialog.page_schedule().built(entries[next].page))
                                  ++next;
                              if (next == entries.size())
                                  return true;
                              if (dialog.page_schedule().hover_page() != entries[next].page &&
                                  dialog.page_schedule().idle_passes() == 0) {
                                  dialog.prefetch_page(entries[next].page);
                              }
                              return false;
                          });
        // The developer page has no navigation item; it is built on demand.
        app.dialog = nullptr;
        dialog.build_all_pages();
        dialog.hide();
    }

    SettingsDialog dialog(&settings, settings.hotkey());
    dialog.build_all_pages();
    dialog.show();
    settle();
    dialog.hide();
    settle();
    const double reshow = show_to_paint(dialog, kRepeats);
    const double reshow_load = g_show_call;
    QWidget bare;
    bare.resize(dialog.size());
    const double bare_show = show_to_paint(bare, kRepeats);
    FrostedFramelessDialog empty_frame;
    empty_frame.resize(dialog.size());
    const double frame_show = show_to_paint(empty_frame, kRepeats);

    QComboBox* retention = dialog.page_context()->combo_control(QStringLiteral("log_retention_combo"));
    int flip = 0;
    const double commit = median_ms(kRepeats, [&] {
        retention->setCurrentIndex(++flip % 3);
        QElapsedTimer clock;
        clock.start();
        dialog.flush_pending_save();
        return clock.nsecsElapsed() / 1e6;
    });
    const double raw = median_ms(kRepeats, [&] {
        QElapsedTimer clock;
        clock.start();
        store.setValue(QStringLiteral("app/log_retention_days"), ++flip % 30);
        store.sync();
        return clock.nsecsElapsed() / 1e6;
    });

    std::printf("settings window, %zu table controls on %d pages (%s)\n", controls.size(), kSettingsPageCount - 1,
                qPrintable(QGuiApplication::platformName()));
    std::printf("%-58s %10s\n", "measure", "ms");
    std::printf("%-58s %10.2f  (target <= 16.7)\n", "re-show of the preloaded dialog to first paint (median)", reshow);
    std::printf("%-58s %10.2f\n", "  of which show() itself: styles, load, baseline (median)", reshow_load);
    std::printf("%-58s %10.2f  (floor)\n", "bare QWidget of the same size to first paint (median)", bare_show);
    std::printf("%-58s %10.2f\n", "empty frosted frameless dialog of the same size (median)", frame_show);
    std::printf("%-58s %10.2f  (target < 16)\n", "longest heartbeat gap while the pages prefetch", prefetch_stall);
    std::printf("%-58s %10.2f  (floor)\n", "longest heartbeat gap with nothing to build", idle_stall);
    std::printf("%-58s %10.2f\n", "longest idle step", app.longest_step);
    std::printf("%-58s %10.2f\n", "longest idle step that installed a page", app.longest_install);
    std::printf("%-58s %10.2f\n", "longest idle step that warmed up labels", app.longest_warm_up);
    std::printf("%-58s %10.3f  (target < 5)\n", "one commit, every table control registered (median)", commit);
    std::printf("%-58s %10.3f  (floor)\n", "QSettings::setValue + sync of the same key (median)", raw);
    return 0;
}
