// Latency from an XTest key press to the hook hotkey's slot on the GUI thread (median and 99th
// percentile over 1000 presses), and the input engine's cost per key event.
// Run on the test desktop: tools/bench.sh input_latency

#include "input/hub/input_engine.h"
#include "input/hub/input_hub.h"
#include "platform/input_hooks.h"
#include "tests/support/x11_driver.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPresses = 1000;
constexpr std::uint32_t kControlL = 0xffe3;
constexpr std::uint32_t kF9 = 0xffc6;

class NoKeysDown : public velqa::input::Platform {
  public:
    bool key_down(unsigned vk) override { return vk == 0xA2; }
    std::optional<std::string> mask_modifier_menu() override { return std::nullopt; }
};

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * double(values.size() - 1));
    return values[index];
}

void engine_cost()
{
    velqa::input::Engine engine;
    velqa::input::Events out;
    engine.configure_gestures({{velqa::input::kCtrl, 0}}, true, out);
    engine.bind_hotkey("h", velqa::input::kCtrl, 0x78);
    engine.watch_keys("w", {0x41});
    NoKeysDown platform;
    constexpr int kEvents = 1'000'000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kEvents; ++i) {
        out.clear();
        engine.process_key({0x41u + unsigned(i % 20), (i & 1) == 0}, platform, out);
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    std::printf("engine: %.1f ns per key event\n", ns / kEvents);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    engine_cost();
    velqa::test::X11Driver driver;
    if (!driver.ok()) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    velqa::InputHub hub(velqa::platform::make_input_hooks());
    hub.bind_hotkey("bench", {"ctrl"}, 0x78); // ctrl+f9
    velqa::test::wait_until([&hub] { return hub.hooks_installed(); });

    QElapsedTimer clock;
    int received = 0;
    qint64 sent_at = 0;
    std::vector<double> latencies;
    QObject::connect(&hub, &velqa::InputHub::hotkey, &app, [&](const QString&) {
        latencies.push_back(double(clock.nsecsElapsed() - sent_at) / 1e6);
        ++received;
    });
    clock.start();
    driver.key(kControlL, true);
    driver.sync();
    for (int i = 0; i < kPresses; ++i) {
        const int before = received;
        sent_at = clock.nsecsElapsed();
        driver.key(kF9, true);
        driver.key(kF9, false);
        if (!velqa::test::wait_until([&] { return received > before; }, 1000)) {
            std::fprintf(stderr, "press %d was not seen\n", i);
            break;
        }
    }
    driver.key(kControlL, false);
    driver.sync();
    hub.stop();
    if (latencies.empty())
        return 1;
    std::printf("hotkey latency over %zu presses: median %.3f ms, p99 %.3f ms (target: < 5 ms, < 15 ms)\n",
                latencies.size(), percentile(latencies, 0.5), percentile(latencies, 0.99));
    return 0;
}
