// The translation page of the settings window, over a throw-away settings file:
// - building the page (twelve provider cards) step by step, its whole time and its longest step,
//   beside a floor that builds as many bare label-and-line-edit rows in one widget; the longest
//   step should stay under the frame's 4 ms slice;
// - one keystroke in a credential field (the provider is tried with the typed values and the
//   chip marks and status line are redrawn), beside the same keystroke in a bare line edit;
//   target under 16 ms;
// - "Test Connection" of a chat endpoint against the local stand-in, until its status shows the
//   answer, beside one curl request of the same chat completion to the same stand-in.
// Runs on the offscreen platform unless another is chosen.
#include "tests/translation/standin.h"

#include "settings/tool_settings_manager.h"
#include "settings_dialog/pages/settings_pages.h"
#include "settings_dialog/pages/translation/provider_state.h"
#include "settings_dialog/pages/translation/translation_page.h"
#include "settings_dialog/provider_fields.h"
#include "settings_dialog/settings_dialog.h"
#include "translation/translation_provider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace velqa;

constexpr int kRepeats = 9;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double ms_since(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

struct BuildTimes {
    double total = 0;
    double longest_step = 0;
};

BuildTimes build_page_once(SettingsDialog& dialog)
{
    BuildTimes times;
    PageBuild build = create_translation_page(dialog.page_context());
    while (!build.done()) {
        QElapsedTimer step;
        step.start();
        build.resume();
        const double ms = ms_since(step);
        times.total += ms;
        times.longest_step = std::max(times.longest_step, ms);
        if (qEnvironmentVariableIsSet("BENCH_STEPS"))
            std::printf("step %.2f\n", ms);
    }
    delete build.result();
    return times;
}

int field_rows()
{
    int rows = 0;
    for (const ProviderMetadata& metadata : make_translation_service()->registry->list_metadata())
        rows += static_cast<int>(all_fields(metadata).size());
    return rows;
}

double build_floor(int rows)
{
    QElapsedTimer timer;
    timer.start();
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    for (int i = 0; i < rows; ++i) {
        auto* row = new QWidget(&page);
        auto* line = new QHBoxLayout(row);
        line->addWidget(new QLabel(QStringLiteral("Field %1").arg(i), row));
        line->addWidget(new QLineEdit(row), 1);
        layout->addWidget(row);
    }
    return ms_since(timer);
}

double keystroke(QLineEdit* edit)
{
    std::vector<double> times;
    for (int i = 0; i < kRepeats * 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        edit->insert(QStringLiteral("k"));
        QCoreApplication::processEvents();
        times.push_back(ms_since(timer));
    }
    return median(times);
}

double wait_for(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return ms_since(timer);
}

double curl_chat(const test::StandIn& standin)
{
    QStringList args{QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                     QStringLiteral("--cacert"), standin.ca_file()};
    for (const QString& entry : standin.connect_to())
        args << QStringLiteral("--connect-to") << entry;
    args << QStringLiteral("-H") << QStringLiteral("Authorization: Bearer sk-test") << QStringLiteral("-H")
         << QStringLiteral("Content-Type: application/json") << QStringLiteral("-d")
         << QStringLiteral(R"({"model":"local-model","stream":false,"messages":[{"role":"system","content":"Translate )"
                           R"(into Chinese."},{"role":"user","content":"Hello, world!"}]})")
         << QStringLiteral("https://llm.test/v1/chat/completions");
    std::vector<double> times;
    for (int i = 0; i < kRepeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        QProcess::execute(QStringLiteral("curl"), args);
        times.push_back(ms_since(timer));
    }
    return median(times);
}

ProviderState& bench_providers(const SettingsDialog& dialog)
{
    return dialog.page_context()->page_part<ProviderFields>()->state();
}

double connection_test(SettingsDialog& dialog)
{
    QWidget* card = bench_providers(dialog).cards.value(QStringLiteral("custom_llm"));
    QPushButton* test = nullptr;
    for (QPushButton* button : card->findChildren<QPushButton*>())
        test = button->text() == QLatin1String("Test Connection") ? button : test;
    QLabel* status = bench_providers(dialog).status_labels.value(QStringLiteral("custom_llm"));
    std::vector<double> times;
    for (int i = 0; i < kRepeats; ++i) {
        status->clear();
        QElapsedTimer timer;
        timer.start();
        test->click();
        wait_for([&] { return test->isEnabled(); });
        times.push_back(ms_since(timer));
    }
    std::printf("    (last status: %s)\n", qPrintable(status->text()));
    return median(times);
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
    SettingsDialog dialog(&settings, settings.hotkey());

    std::vector<double> totals, steps, floors;
    const int rows = field_rows();
    for (int i = 0; i < kRepeats; ++i) {
        const BuildTimes times = build_page_once(dialog);
        totals.push_back(times.total);
        steps.push_back(times.longest_step);
        floors.push_back(build_floor(rows));
    }
    std::printf("translation page build (12 cards, %d field rows):\n", rows);
    std::printf("  page, step by step      %8.2f ms   longest step %6.2f ms (slice 4 ms)\n", median(totals),
                median(steps));
    std::printf("  floor: bare rows        %8.2f ms\n", median(floors));

    dialog.build_page(4);
    auto* key =
        qobject_cast<QLineEdit*>(bench_providers(dialog).field_controls.value(QStringLiteral("deepl_api_key")).data());
    QLineEdit bare;
    std::printf("one keystroke in a credential field:\n");
    std::printf("  deepl API key           %8.3f ms (target 16 ms)\n", keystroke(key));
    std::printf("  floor: bare line edit   %8.3f ms\n", keystroke(&bare));

    test::StandIn standin;
    if (!standin.started()) {
        std::printf("connection test: the stand-in did not start\n");
        return 0;
    }
    const auto set = [&](const char* field, const char* value) {
        qobject_cast<QLineEdit*>(bench_providers(dialog).field_controls.value(QString::fromLatin1(field)).data())
            ->setText(QString::fromLatin1(value));
    };
    set("custom_llm_base_url", "https://llm.test/v1");
    set("custom_llm_api_key", "sk-test");
    set("custom_llm_model", "local-model");
    std::printf("connection test of a chat endpoint (stand-in):\n");
    std::printf("  Test Connection         %8.2f ms\n", connection_test(dialog));
    std::printf("  one curl request        %8.2f ms\n", curl_chat(standin));
    return 0;
}
