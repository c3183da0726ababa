// The general, hotkey, mouse-shortcut and appearance pages of the settings window, over a
// throw-away settings file:
// - opening each page from the navigation (the click builds the page at once and shows it) until
//   the page's first paint, the first time in the process and again in a new dialog (rebuilt),
//   beside a floor that creates, lays out and paints as many empty QWidget rows as the page has
//   cards;
// - each page's builder run step by step: its longest step beside the frame's 4 ms slice;
// - the longest gap of a 1 ms heartbeat on the GUI thread while the general page's OCR state is
//   scanned in the background and applied, beside the same heartbeat with nothing running
//   (target under 6 ms).
// Runs on the offscreen platform unless another is chosen: settings_pages_bench [models folder].
#include "input/editors/hotkey_editor.h"
#include "input/editors/inapp_key_editor.h"
#include "input/editors/mouse_binding_editor.h"
#include "ocr/model_locations.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/pages/ocr_group.h"
#include "settings_dialog/pages/settings_pages.h"
#include "settings_dialog/settings_dialog.h"
#include "settings_dialog/settings_page_table.h"
#include "tests/settings_dialog/dialog_widgets.h"
#include "ui/kit/setting_cards.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace velqa;

constexpr int kRepeats = 9;
constexpr int kWaitMs = 20000;

struct Page {
    int index;
    const char* route;
    const char* title;
};

// The pages by their slots in the page table.
const Page kPages[] = {{1, "general", "General"},
                       {0, "hotkey", "Hotkeys"},
                       {10, "mouse", "Mouse Shortcuts"},
                       {3, "appearance", "Appearance"}};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double ms_since(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

void wait_for(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < kWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Notes the first paint of a widget or anything inside it.
class PaintWatch : public QObject {
  public:
    explicit PaintWatch(QWidget* root) : root_(root) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    bool painted = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            auto* widget = qobject_cast<QWidget*>(watched);
            painted = widget && (widget == root_ || root_->isAncestorOf(widget));
        }
        return false;
    }

  private:
    QWidget* root_;
};

struct Fixture {
    Fixture()
    {
        qputenv("VELQA_TEST_SANDBOX", sandbox.path().toUtf8());
        store = std::make_unique<QSettings>(sandbox.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        settings = std::make_unique<ToolSettingsManager>(store.get(), nullptr);
    }
    std::unique_ptr<SettingsDialog> dialog()
    {
        auto made = std::make_unique<SettingsDialog>(settings.get(), settings->hotkey());
        made->show();
        wait_for([&] { return made->isVisible(); });
        QCoreApplication::processEvents();
        return made;
    }
    QTemporaryDir sandbox;
    std::unique_ptr<QSettings> store;
    std::unique_ptr<ToolSettingsManager> settings;
};

// The page's rows: its cards, and the key and mouse editors of the pages that list bindings in rows.
int rows_of(QWidget* page)
{
    return int(page->findChildren<SettingCard*>().size() + page->findChildren<HotkeyEdit*>().size() +
               page->findChildren<InAppKeyEdit*>().size() + page->findChildren<MouseBindingEditor*>().size());
}

// A navigation click on the page until the page has painted; the page's row count is left in rows.
double open_from_navigation(SettingsDialog& dialog, const Page& page, int& rows)
{
    QElapsedTimer timer;
    timer.start();
    dialog.show_page(page.index, QString::fromLatin1(page.route));
    QWidget* shown = page_stack(dialog)->widget(page.index);
    PaintWatch watch(shown);
    shown->update();
    wait_for([&] { return watch.painted; });
    const double ms = ms_since(timer);
    rows = rows_of(shown);
    return ms;
}

// As many empty rows made and laid out in a window that is already shown, until they painted.
double floor_rows(QWidget& host, int rows)
{
    QElapsedTimer timer;
    timer.start();
    auto* page = new QWidget(&host);
    auto* layout = new QVBoxLayout(page);
    for (int i = 0; i < rows; ++i) {
        auto* row = new QWidget(page);
        row->setMinimumHeight(40);
        layout->addWidget(row);
    }
    host.layout()->addWidget(page);
    PaintWatch watch(page);
    page->show();
    wait_for([&] { return watch.painted; });
    const double ms = ms_since(timer);
    delete page;
    return ms;
}

// The builder run by hand, one step at a time: the longest step.
double longest_step(SettingsDialog& dialog, const Page& page)
{
    PageBuild build = settings_page_builders()[page.index](dialog.page_context());
    double longest = 0;
    while (!build.done()) {
        QElapsedTimer step;
        step.start();
        build.resume();
        longest = std::max(longest, ms_since(step));
        if (qEnvironmentVariableIsSet("BENCH_STEPS"))
            std::printf("  %s step %.2f ms\n", page.title, ms_since(step));
    }
    delete build.result();
    return longest;
}

// The longest gap between 1 ms heartbeats until done() holds.
double longest_gap(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    beat.start(1);
    wait_for(done);
    beat.stop();
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return longest / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    install_settings_pages();
    Fixture fixture;
    // The scan reads a real models folder when one is named (build/models after the set-up);
    // otherwise the sandbox's, which holds none.
    if (argc > 1)
        set_models_dir_override(QString::fromLocal8Bit(argv[1]));
    QWidget host;
    host.resize(900, 700);
    new QVBoxLayout(&host);
    host.show();
    wait_for([&] { return host.isVisible(); });

    std::printf("settings pages, opened from the navigation until painted (%s)\n",
                qPrintable(QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM"))));
    std::printf("%-18s %8s %10s %12s %8s %12s\n", "page", "rows", "first ms", "rebuilt ms", "floor", "longest step");
    for (const Page& page : kPages) {
        int rows = 0;
        double first = 0;
        {
            std::unique_ptr<SettingsDialog> dialog = fixture.dialog();
            first = open_from_navigation(*dialog, page, rows);
        }
        std::vector<double> rebuilt, floors, steps;
        for (int i = 0; i < kRepeats; ++i) {
            std::unique_ptr<SettingsDialog> dialog = fixture.dialog();
            rebuilt.push_back(open_from_navigation(*dialog, page, rows));
            steps.push_back(longest_step(*dialog, page));
            floors.push_back(floor_rows(host, rows));
        }
        std::printf("%-18s %8d %10.2f %12.2f %8.2f %12.2f\n", page.title, rows, first, median(rebuilt), median(floors),
                    median(steps));
    }
    std::printf("(the hotkey page is built by the dialog itself when it is made, so its open is a switch;\n"
                " the frame's slice is 4 ms; a builder step is one card group and is never split)\n");

    std::vector<double> scans, idles, durations, applies;
    bool last_runtime_ready = false;
    for (int i = 0; i < kRepeats; ++i) {
        std::unique_ptr<SettingsDialog> dialog = fixture.dialog();
        int rows = 0;
        open_from_navigation(*dialog, kPages[0], rows);
        // The scan the build asked for, and the first paint, end before the measured one starts.
        OcrEngineSetting* engine = dialog->page_context()->page_part<OcrEngineSetting>();
        wait_for([&] { return engine->state != nullptr; });
        QCoreApplication::processEvents();
        engine->state.reset();
        engine->refresh();
        QElapsedTimer scan;
        scan.start();
        scans.push_back(longest_gap([&] { return engine->state != nullptr; }));
        const qint64 took = std::max<qint64>(scan.elapsed(), 1);
        last_runtime_ready = engine->state->value(QStringLiteral("runtime_ready")).toBool();
        durations.push_back(double(took));
        QElapsedTimer idle;
        idle.start();
        idles.push_back(longest_gap([&] { return idle.elapsed() >= took; }));
        // The GUI thread's share: the delivered state applied to the page again, with its paint.
        QElapsedTimer apply;
        apply.start();
        apply_ocr_state(dialog->page_context());
        QCoreApplication::processEvents();
        applies.push_back(ms_since(apply));
    }
    std::printf("%-58s %8.2f\n", "OCR state scan until applied (median)", median(durations));
    std::printf("(models folder %s: %lld models, runtime %s)\n", qPrintable(models_dir()),
                qlonglong(installed_models(models_dir()).size()), last_runtime_ready ? "ready" : "missing");
    std::printf("%-58s %8.2f  (target < 6)\n", "longest GUI gap while the OCR state is scanned (median)",
                median(scans));
    std::printf("%-58s %8.2f  (floor)\n", "longest GUI gap with nothing running (median)", median(idles));
    std::printf("%-58s %8.2f\n", "  the state applied on the GUI thread, with its paint (median)", median(applies));
    return 0;
}
