// The translation service over the user's settings (monthly quota guard and counter) and the
// worker thread that runs one request, against the stand-ins.
#include "settings/tool_settings_manager.h"
#include "settings/translation_provider_map.h"
#include "tests/support/test_env.h"
#include "tests/translation/standin.h"
#include "translation/language_codes.h"
#include "translation/memory_translation_config.h"
#include "translation/translation_worker.h"

#include <QDeadlineTimer>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace velqa {
namespace {

using K = TranslationErrorKind;

class WorkerTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes googletest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(standin.started());
        standin.reset();
        store.setValue("translation/providers/tencent/secret_id", "AKIDtc3example");
    }

    // A service over the sandbox settings whose provider maps are the stand-in's credentials.
    TranslationService service()
    {
        class StandInSettings : public TranslationConfig {
          public:
            explicit StandInSettings(ToolSettingsManager* settings)
                : settings_(make_settings_translation_config(settings))
            {
            }
            QString translation_provider() const override { return settings_->translation_provider(); }
            ProviderConfig translation_provider_config(const QString& id) const override
            {
                return test::standin_config(id);
            }
            qint64 translation_usage(const QString& id) const override { return settings_->translation_usage(id); }
            void add_translation_usage(const QString& id, qint64 n) override
            {
                settings_->add_translation_usage(id, n);
            }
            bool translation_quota_enabled(const QString& id) const override
            {
                return settings_->translation_quota_enabled(id);
            }
            qint64 translation_quota_limit(const QString& id) const override
            {
                return settings_->translation_quota_limit(id);
            }

          private:
            std::shared_ptr<TranslationConfig> settings_;
        };
        // The service is returned by value, so a test can swap a member such as its registry
        // without affecting a service from another call. The settings are reached through a bare
        // pointer to `manager`, so the fixture has to outlive the services built here.
        return *make_translation_service(std::make_shared<StandInSettings>(&manager));
    }

    // The key contains the month, so a seeded count has to be stored under the current one to be
    // the count that the manager reads.
    QString usage_path(const QString& id) { return "translation/usage/" + usage_month_key() + "/" + id; }
    qint64 usage(const QString& id) { return manager.translation_usage(id); }

    // Runs a worker to its end; the result it emitted, if any.
    std::optional<TranslationResult> run(TranslationWorker& worker)
    {
        std::optional<TranslationResult> result;
        // The lambda writes into a local of this function, so the worker must have nothing left to
        // emit once this returns.
        QObject::connect(&worker, &TranslationWorker::finished_signal,
                         [&result](const TranslationResult& r) { result = r; });
        worker.start();
        // The thread itself, not a spy on its finished signal: a worker that ends before a spy's
        // wait begins would leave that wait for a second emission that never comes.
        EXPECT_TRUE(worker.wait(QDeadlineTimer(60000)));
        // The queued result and usage count arrive on this thread's next event-loop turns.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return result;
    }

    // The tests of this fixture vary only the text, so their outcomes depend on the text, the
    // provider and the settings.
    TranslationRequest request(const QString& text)
    {
        return make_translation_request(text, "zh-Hans", {}, false, 10, {});
    }

    // Members are built from top to bottom and destroyed in reverse. `store` needs the sandbox's
    // path and `manager` needs `store`, so this order has to stay.
    test::StandIn standin;
    test::Sandbox sandbox;
    QSettings store{sandbox.path() + "/settings.ini", QSettings::IniFormat};
    ToolSettingsManager manager{&store, nullptr};
};

// No limit is stored here, so the default of 4990000 applies. The guard already acts when the
// count equals the limit, so a text of three characters is refused and the count stays as it was.
TEST_F(WorkerTest, TencentQuotaAtTheLimitBlocksWithoutARequest)
{
    store.setValue(usage_path("tencent"), 4990000);
    TranslationWorker worker(service(), request("abc"), "tencent");
    const auto result = run(worker);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->error_kind, K::QuotaExceeded);
    EXPECT_EQ(result->error, "Tencent monthly quota reached (4990000/4990000 characters), resets next month");
    EXPECT_EQ(usage("tencent"), 4990000);
    // A later request that must arrive shows that nothing was sent before it.
    TranslationWorker google(service(), request("Hello world"), "google");
    ASSERT_TRUE(run(google)->success);
    const QJsonArray log = standin.log();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].toObject().value("vendor").toString(), "google");
}

// The guard compares the count so far and leaves the new text out of it: 4989999 is below 4990000,
// so the request goes out although it ends above the limit. The text is four UTF-16 units but
// three code points, and 4989999 + 3 gives 4990002.
TEST_F(WorkerTest, BelowTheLimitTranslatesAndCountsCodePoints)
{
    store.setValue(usage_path("tencent"), 4989999);
    const QString text = QString::fromUtf16(u"a\U0001F600b");
    TranslationWorker worker(service(), request(text), "tencent");
    const auto result = run(worker);
    ASSERT_TRUE(result && result->success) << (result ? result->error.toStdString() : "no result");
    EXPECT_EQ(usage("tencent"), 4990002);

    standin.set_mode("tencent", "500");
    TranslationWorker failing(service(), request(text), "tencent");
    EXPECT_FALSE(run(failing)->success);
    EXPECT_EQ(usage("tencent"), 4990002);
}

TEST_F(WorkerTest, QuotaLimitSettingsAndSwitch)
{
    // Each pair holds the stored limit and the one that takes effect. Zero, a negative number and
    // a word that is no number fall back to the default, and only "100" is used as written.
    const std::pair<QString, qint64> limits[] = {{"0", 4990000}, {"-5", 4990000}, {"lots", 4990000}, {"100", 100}};
    for (const auto& [limit, effective] : limits) {
        store.setValue("translation/providers/tencent/quota_limit", limit);
        store.setValue(usage_path("tencent"), effective);
        // check_quota returns something that tests true when the provider is blocked and false
        // when it may go on. With the limit "100", a count of 100 is blocked and 99 passes.
        EXPECT_TRUE(service().check_quota(*service().create_provider("tencent"))) << limit.toStdString();
        store.setValue(usage_path("tencent"), effective - 1);
        EXPECT_FALSE(service().check_quota(*service().create_provider("tencent"))) << limit.toStdString();
    }
    // Switching the guard off does not stop the counting: the request passes far above the limit
    // and its two characters are still added.
    store.setValue("translation/providers/tencent/quota_enabled", false);
    store.setValue(usage_path("tencent"), 99999999);
    TranslationWorker worker(service(), request("xy"), "tencent");
    ASSERT_TRUE(run(worker)->success);
    EXPECT_EQ(usage("tencent"), 99999999 + 2);
    // Providers without a monthly allowance are never guarded nor counted.
    store.setValue(usage_path("google"), 99999999);
    TranslationWorker google(service(), request("Hello world"), "google");
    ASSERT_TRUE(run(google)->success);
    EXPECT_EQ(usage("google"), 99999999);
}

TEST_F(WorkerTest, UnknownAndUnconfiguredProvidersFailBeforeTheNetwork)
{
    // No provider can be made for an unknown id, so the timeout is zero and the error repeats the
    // id.
    TranslationWorker unknown(service(), request("a"), "nope");
    EXPECT_EQ(unknown.timeout_ms(), 0);
    const auto a = run(unknown);
    EXPECT_EQ(a->error_kind, K::NotConfigured);
    EXPECT_EQ(a->error, "Unknown translation provider: nope");

    TranslationWorker bare(service(), request("a"), "google", {{"api_key", ""}});
    const auto b = run(bare);
    EXPECT_EQ(b->error_kind, K::NotConfigured);
    EXPECT_EQ(b->error, "Google is not configured");
    EXPECT_TRUE(standin.log().isEmpty());

    // This worker is never started: its timeout can be read as soon as it is built.
    TranslationWorker deepseek(service(), request("a"), "deepseek");
    EXPECT_EQ(deepseek.timeout_ms(), 30000);
}

// Does not use run(), which blocks until the thread ends, because the cancel has to fall between
// the start and the wait.
TEST_F(WorkerTest, CancelDuringTheExchangeEmitsNothing)
{
    standin.set_mode("google", "hold", 30);
    TranslationWorker worker(service(), request("Hello world"), "google");
    std::optional<TranslationResult> result;
    QObject::connect(&worker, &TranslationWorker::finished_signal,
                     [&result](const TranslationResult& r) { result = r; });
    worker.start();
    ASSERT_TRUE(standin.wait_in_flight(1));
    worker.cancel();
    ASSERT_TRUE(worker.wait(QDeadlineTimer(10000)));
    // Delivers pending events before the check, so that a result still queued would be noticed.
    QCoreApplication::processEvents();
    EXPECT_FALSE(result.has_value());
}

// Reports itself as configured so that the request gets past that check and reaches translate,
// which throws.
class ThrowingProvider : public TranslationProvider {
  public:
    explicit ThrowingProvider(const ProviderConfig&) {}
    QString id() const override { return "thrower"; }
    QString display_name() const override { return "Thrower"; }
    bool is_configured() const override { return true; }
    TranslationResult translate(const TranslationRequest&) override { throw std::runtime_error("boom"); }
    BatchLimits batch_limits() const override { return {}; }
};

// An exception that leaves a QThread's run function ends the process, so it has to be turned into
// a result inside the worker. The exception's own text follows the prefix "Translation failed: ".
TEST_F(WorkerTest, AnExceptionOfTheProviderBecomesAFailure)
{
    TranslationService s = service();
    auto registry = std::make_shared<ProviderRegistry>();
    registry->register_provider(
        "thrower", [](const ProviderConfig& c) { return std::make_unique<ThrowingProvider>(c); }, std::nullopt,
        "Thrower");
    s.registry = registry;
    TranslationWorker worker(s, request("a"), "thrower");
    const auto result = run(worker);
    EXPECT_EQ(result->error_kind, K::Other);
    EXPECT_EQ(result->error, "Translation failed: boom");
}

// The active name is trimmed and put in lower case, so " DeepL " finds the entry "deepl". An empty
// id stands for the active provider, and an override wins over the stored value, here making a
// configured provider unconfigured.
TEST(TranslationService, OverridesAndTheActiveProvider)
{
    auto config = std::make_shared<MemoryTranslationConfig>();
    config->active_provider = " DeepL ";
    config->provider_configs["deepl"] = {{"api_key", "stored"}};
    const auto service = make_translation_service(config);
    EXPECT_EQ(service->active_provider_id(), "deepl");
    EXPECT_EQ(service->create_provider("")->id(), "deepl");
    EXPECT_TRUE(service->is_configured(""));
    EXPECT_FALSE(service->is_configured("", {{"api_key", ""}}));
    EXPECT_FALSE(service->is_configured("missing"));
    // The service shares this config object, so an entry added after the service was built still
    // counts. The star shows that the display name passes through the translating function while
    // the model "m" is appended untouched.
    config->provider_configs["custom_llm"] = {{"model", "m"}, {"base_url", "http://127.0.0.1:1/v1"}};
    EXPECT_EQ(service->provider_label([](const QString& n) { return n + "*"; }, "custom_llm"),
              QString::fromUtf16(u"Custom LLM-1* \u00B7 m"));
}

} // namespace
} // namespace velqa
