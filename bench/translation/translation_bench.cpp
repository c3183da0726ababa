// translation_bench: figures of the translation engine against the local HTTPS stand-in.
//   1. translate_paragraphs, N = 200 single-text requests with a fixed server latency d, beside
//      the ideal max(ceil(N/p)*d, (N-1)*interval); request spacing and in-flight counts read
//      from the server's own timestamps.
//   2. per-call cost of http_request (a fresh connection and TLS handshake per call) beside the
//      curl command on the same libcurl: one process per request, and one process for all.
//   3. cancellation latency: cancel() to the return of a held request.
// Run with VELQA_SOURCE_DIR set (tools/bench.sh translation does).
#include "http/cancel_event.h"
#include "tests/translation/standin.h"
#include "translation/language_codes.h"
#include "translation/paragraph_translator.h"
#include "translation/providers/tencent_translate_provider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace velqa;

namespace {

// Forwards to a provider and notes when each request starts on the client side, so that the
// pacing is read before the network (and the stand-in's own accept queue) adds its jitter.
class TimedProvider : public TranslationProvider {
  public:
    // Copies the pacing fields from the wrapped provider, since code holding only the wrapper
    // would otherwise read the base class's values. The body must use inner_, because the
    // parameter is already empty after the move.
    TimedProvider(std::unique_ptr<TranslationProvider> inner, std::vector<double>& starts, std::mutex& mutex)
        : inner_(std::move(inner)), starts_(starts), mutex_(mutex)
    {
        parallel_requests = inner_->parallel_requests;
        request_interval_ms = inner_->request_interval_ms;
    }
    QString id() const override { return inner_->id(); }
    QString display_name() const override { return inner_->display_name(); }
    bool is_configured() const override { return inner_->is_configured(); }
    BatchLimits batch_limits() const override { return inner_->batch_limits(); }
    TranslationResult translate(const TranslationRequest& request) override
    {
        {
            // The lock covers only the time stamp. Holding it across the inner translate() would
            // run the requests one after another and spoil the parallel figures.
            std::lock_guard lock(mutex_);
            starts_.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
        }
        return inner_->translate(request);
    }

  private:
    std::unique_ptr<TranslationProvider> inner_;
    // Both references belong to the caller and are shared by all wrappers of a run; they must
    // outlive every wrapper. paragraph_run declares them before the owning vector, so they are
    // destroyed after it.
    std::vector<double>& starts_;
    std::mutex& mutex_;
};

// Runs one pacing setup and compares its wall time with the ideal. The gaps between starts are
// taken twice, from the wrappers' clock and from the server's log, so that pacing can be told
// apart from network jitter.
void paragraph_run(test::StandIn& standin, int parallel, int interval_ms, double latency_s)
{
    const int n = 200;
    standin.reset();
    standin.set_mode("tencent", "ok", 0, latency_s);
    ProviderConfig config = test::standin_config("tencent");
    config.insert("parallel_requests", QString::number(parallel));
    config.insert("request_interval_ms", QString::number(interval_ms));
    std::vector<double> starts;
    std::mutex starts_mutex;
    std::vector<std::unique_ptr<TimedProvider>> owned;
    std::vector<TranslationProvider*> providers;
    for (int i = 0; i < parallel; ++i) {
        // All providers write to the same list, so the client gap is measured across the whole
        // run, not within one provider.
        owned.push_back(
            std::make_unique<TimedProvider>(std::make_unique<TencentTranslateProvider>(config), starts, starts_mutex));
        // Only a borrowed pointer: owned keeps the provider alive until the function returns.
        providers.push_back(owned.back().get());
    }
    QList<QString> texts;
    for (int i = 0; i < n; ++i) {
        texts << QStringLiteral("paragraph %1").arg(i);
    }
    const TranslationRequest request = make_translation_request("", "zh-Hans", std::nullopt, false, 10, {});
    QElapsedTimer timer;
    // Starts after the providers and texts are built, so only the translation itself is timed.
    timer.start();
    const ParagraphTranslationResult result = translate_paragraphs(texts, providers, request, nullptr, {});
    const double wall = timer.nsecsElapsed() / 1e9;
    const QJsonArray entries = standin.requests("tencent");
    // A start value above any real gap; it stays in place if fewer than two requests were logged.
    double min_gap = 1e9;
    int max_in_flight = 0;
    for (int i = 0; i < entries.size(); ++i) {
        max_in_flight = std::max(max_in_flight, entries[i].toObject().value("in_flight").toInt());
        if (i > 0) {
            // Compares neighbours in the order the server lists them; times are in seconds until
            // printed.
            min_gap = std::min(min_gap, entries[i].toObject().value("t_start").toDouble() -
                                            entries[i - 1].toObject().value("t_start").toDouble());
        }
    }
    std::sort(starts.begin(), starts.end());
    double client_gap = 1e9;
    for (size_t i = 1; i < starts.size(); ++i) {
        client_gap = std::min(client_gap, starts[i] - starts[i - 1]);
    }
    // The larger bound governs. With 8 parallel, no interval and 50 ms latency: 25 rounds x 0.05 =
    // 1.25 s. With 4 parallel and 25 ms apart: 50 rounds need 2.5 s, but 199 intervals need 4.975
    // s, so the ideal is 4.975 s. The cast to double keeps the division from truncating before
    // ceil.
    const double ideal = std::max(std::ceil(double(n) / parallel) * latency_s, (n - 1) * interval_ms / 1000.0);
    std::printf("paragraphs  N=%d p=%d interval=%dms d=%.0fms  velqa %.3f s  ideal %.3f s  (x%.2f)  "
                "requests %lld  untranslated %d  min start gap %.1f ms (client) %.1f ms (server)  max in flight %d\n",
                n, parallel, interval_ms, latency_s * 1000, wall, ideal, wall / ideal,
                static_cast<long long>(entries.size()), result.untranslated_count, client_gap * 1000, min_gap * 1000,
                max_in_flight);
}

// Fetches the same URL 100 times in three ways and divides each total by the count, so the figures
// are means, not medians.
void per_call(test::StandIn& standin)
{
    const int calls = 100;
    const QString url = QStringLiteral("https://127.0.0.1:%1/__inflight").arg(standin.port());
    const bool no_redirects = false;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i) {
        http_request("GET", url, {}, {}, 10, 1 << 20, no_redirects);
    }
    const double velqa_ms = timer.nsecsElapsed() / 1e6 / calls;

    timer.restart();
    for (int i = 0; i < calls; ++i) {
        QProcess curl;
        curl.start("curl", {"-s", "-o", "/dev/null", "--cacert", standin.ca_file(), url});
        curl.waitForFinished(10000);
    }
    const double process_ms = timer.nsecsElapsed() / 1e6 / calls;

    QStringList many = {"-s", "--cacert", standin.ca_file()};
    for (int i = 0; i < calls; ++i) {
        // curl pairs each -o with one URL, so the option is repeated; otherwise the later bodies
        // would go to standard output.
        many << "-o"
             << "/dev/null" << url;
    }
    timer.restart();
    QProcess curl;
    curl.start("curl", many);
    curl.waitForFinished(60000);
    const double reuse_ms = timer.nsecsElapsed() / 1e6 / calls;
    std::printf("per call    velqa http_request %.2f ms (new TLS connection each)  |  curl command: %.2f ms per "
                "process, %.2f ms per request in one process (connection reused)\n",
                velqa_ms, process_ms, reuse_ms);
}

// Each round holds one request on a worker thread, cancels it from this thread and lets the worker
// note when http_request returned.
void cancellation(test::StandIn& standin)
{
    standin.set_mode("azure", "hold", 30);
    std::vector<double> latencies;
    for (int i = 0; i < 10; ++i) {
        CancelEvent cancel;
        QElapsedTimer since_cancel;
        std::thread worker([&] {
            // http_request is given no cancel event as an argument; this scope, opened on the
            // worker around the call, supplies it.
            ScopedCancelEvent scoped(&cancel);
            const bool no_redirects = false;
            http_request("POST", "https://api.cognitive.microsofttranslator.com/translate", {}, "[]", 60, 1 << 20,
                         no_redirects);
            latencies.push_back(since_cancel.nsecsElapsed() / 1e6);
        });
        // Cancelling only once the server has the request measures the interruption of a call in
        // progress, not of one still starting.
        standin.wait_in_flight(i + 1);
        // Started before cancel(), so the time spent in cancel() itself counts and the worker
        // reads a running clock.
        since_cancel.start();
        cancel.cancel();
        // Joining in each round leaves latencies with one writer at a time, and the captured
        // locals alive until the worker is done.
        worker.join();
    }
    std::sort(latencies.begin(), latencies.end());
    // For ten values the median is the sixth smallest, and the last after sorting is the maximum.
    std::printf("cancel      cancel() to return: median %.2f ms, max %.2f ms (10 requests held 30 s; floor 0)\n",
                latencies[latencies.size() / 2], latencies.back());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    test::StandIn standin;
    if (!standin.started()) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    // The first run is bounded by server latency, the second by the interval between requests, so
    // both sides of the ideal are exercised.
    paragraph_run(standin, 8, 0, 0.05);
    paragraph_run(standin, 4, 25, 0.05);
    per_call(standin);
    cancellation(standin);
    return 0;
}
