// Cost per call of a typed getter against a raw QSettings::value of the same path on the same
// store, and of reading a protected credential. Prints one table; runs in a throw-away sandbox.
#include "settings/tool_settings_manager.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

double nanoseconds_per_call(int calls, const std::function<void()>& body)
{
    for (int i = 0; i < calls / 10; ++i)
        body();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        body();
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / calls;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir sandbox;
    qputenv("VELQA_TEST_SANDBOX", sandbox.path().toUtf8());
    QSettings store(sandbox.path() + "/settings.ini", QSettings::IniFormat);
    velqa::ToolSettingsManager manager(&store, nullptr);
    store.setValue("pin/zoom_step", 12);
    manager.set_google_translate_api_key("AIzaSy-benchmark-key-0123456789");

    constexpr int kCalls = 200000;
    qint64 sink = 0; // printed at the end so that no read is optimised away
    const double raw = nanoseconds_per_call(kCalls, [&] { sink += store.value("pin/zoom_step", 10).toInt(); });
    const double typed = nanoseconds_per_call(kCalls, [&] { sink += manager.pin_zoom_step(); });
    const double text = nanoseconds_per_call(kCalls, [&] { sink += manager.capture_engine().size(); });
    const double sealed = nanoseconds_per_call(kCalls / 10, [&] { sink += manager.google_translate_api_key().size(); });

    std::printf("%-42s %12s\n", "read", "ns/call");
    std::printf("%-42s %12.0f\n", "QSettings::value (raw, pin/zoom_step)", raw);
    std::printf("%-42s %12.0f  (%.2fx raw; target <= 2x)\n", "pin_zoom_step (typed getter)", typed, typed / raw);
    std::printf("%-42s %12.0f  (%.2fx raw)\n", "capture_engine (enumerated getter)", text, text / raw);
    std::printf("%-42s %12.0f  (target < 50000)\n", "google_translate_api_key (protected)", sealed);
    std::printf("(checksum %lld)\n", static_cast<long long>(sink));
    return 0;
}
