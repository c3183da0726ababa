// Every provider against its HTTPS stand-in: "Hello world" through the command-line driver
// (service, worker, provider, HTTP client), the stand-in's error replies mapped onto the error
// kinds and texts, and the request details each protocol fixes.
#include "http/cancel_event.h"
#include "http/http_test_routing.h"
#include "tests/support/hostile_http_peer.h"
#include "tests/support/log_capture.h"
#include "tests/translation/standin.h"
#include "translation/language_codes.h"
#include "translation/memory_translation_config.h"
#include "translation/providers/azure_translate_provider.h"
#include "translation/providers/custom_llm_provider.h"
#include "translation/providers/deepl_provider.h"
#include "translation/providers/google_translate_provider.h"
#include "translation/providers/web_provider_support.h"
#include "translation/translation_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <thread>

namespace velqa {
namespace {

using K = TranslationErrorKind;

const QStringList kProviders = {"deepl",      "amazon", "google",   "azure",      "baidu",        "tencent",
                                "volcengine", "youdao", "deepseek", "custom_llm", "custom_llm_2", "custom_llm_3"};

class ProvidersTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin.started());
        // Empties the log, so that the request counts in a test cover its own requests.
        standin.reset();
    }

    std::unique_ptr<TranslationProvider> provider(const QString& id, const ProviderConfig& extra = {})
    {
        ProviderConfig config = test::standin_config(id);
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            config.insert(it.key(), it.value());
        }
        return service->registry->create(id, config);
    }

    TranslationRequest request(const QString& text = "Hello world", int timeout = 10)
    {
        return make_translation_request(text, "zh-Hans", std::nullopt, false, timeout, {});
    }

    // For tests that expect exactly one request since the last reset. With none it records a
    // failure and returns an empty object rather than reading the first entry of an empty array;
    // with several it records a failure and returns the first.
    QJsonObject only_request(const QString& vendor)
    {
        const QJsonArray entries = standin.requests(vendor);
        EXPECT_EQ(entries.size(), 1);
        return entries.isEmpty() ? QJsonObject() : entries.first().toObject();
    }

    test::StandIn standin;
    // GoogleTest builds a new fixture for each test, so settings kept in this memory configuration
    // do not carry over to the next one.
    std::shared_ptr<TranslationService> service = make_translation_service(std::make_shared<MemoryTranslationConfig>());
};

TEST_F(ProvidersTest, EveryProviderTranslatesHelloWorldThroughTheDriver)
{
    const QString driver = qEnvironmentVariable("VELQA_BINARY_DIR") + "/velqa-translate";
    for (const QString& id : kProviders) {
        QStringList args = {"--provider", id, "--text", "Hello world", "--ca-file", standin.ca_file()};
        for (const QString& entry : standin.connect_to()) {
            args << "--connect-to" << entry;
        }
        // The credentials on standard input, the rest as arguments.
        const ProviderConfig config = test::standin_config(id);
        QByteArray input;
        for (auto it = config.begin(); it != config.end(); ++it) {
            // A match anywhere in the name counts, so "api_key" and "secret_id" both go to
            // standard input. The driver refuses secrets given with --set, which makes this split
            // necessary.
            if (QRegularExpression("key|secret|token|password").match(it.key()).hasMatch()) {
                args << "--set-stdin" << it.key();
                // The argument and its line are added in the same pass, so the n-th line answers
                // the n-th --set-stdin.
                input += it.value().toString().toUtf8() + "\n";
            } else {
                args << "--set" << it.key() + "=" + it.value().toString();
            }
        }
        QProcess process;
        process.start(driver, args);
        ASSERT_TRUE(process.waitForStarted(10000)) << id.toStdString();
        process.write(input);
        // Ends the driver's input; a driver reading for a further line gets the end of the file
        // instead of waiting.
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(60000)) << id.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << id.toStdString() << process.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).trimmed(), QString::fromUtf16(u"你好，世界"))
            << id.toStdString();
    }
    const QJsonArray log = standin.log();
    // One entry per provider: a retry or an extra request of any of them would fail here.
    EXPECT_EQ(log.size(), kProviders.size());
    for (const QJsonValue& entry : log) {
        EXPECT_TRUE(entry.toObject().value("verified").toBool())
            << entry.toObject().value("vendor").toString().toStdString() << ": "
            << entry.toObject().value("reason").toString().toStdString();
    }
}

// Secrets reach the driver on standard input, one line per --set-stdin key in order, never in its
// arguments; the signed vendors' stand-ins verify the keys that came that way. An input that
// ends before a key's line fails the run before anything is sent.
TEST_F(ProvidersTest, TheDriverTakesSecretsFromStandardInput)
{
    const QString driver = qEnvironmentVariable("VELQA_BINARY_DIR") + "/velqa-translate";
    struct Case {
        QString provider;
        QStringList from_input;
        bool complete;
    };
    // One secret, two secrets whose order matters, and a key that is announced but whose line
    // never comes.
    const Case cases[] = {{"amazon", {"secret_access_key"}, true},
                          {"tencent", {"secret_id", "secret_key"}, true},
                          {"deepl", {"api_key"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider.toStdString());
        standin.reset();
        QStringList args = {"--provider", c.provider, "--text", "Hello world", "--ca-file", standin.ca_file()};
        for (const QString& entry : standin.connect_to()) {
            args << "--connect-to" << entry;
        }
        const ProviderConfig config = test::standin_config(c.provider);
        QByteArray input;
        for (auto it = config.begin(); it != config.end(); ++it) {
            // What from_input does not name goes as a plain argument, so the case must name each
            // key that the driver refuses there.
            if (!c.from_input.contains(it.key())) {
                args << "--set" << it.key() + "=" + it.value().toString();
            }
        }
        // Walks from_input rather than the configuration, so arguments and lines share one order:
        // for tencent, secret_id and then secret_key.
        for (const QString& key : c.from_input) {
            args << "--set-stdin" << key;
            if (c.complete) {
                input += config.value(key).toString().toUtf8() + "\n";
            }
        }
        QProcess process;
        process.start(driver, args);
        ASSERT_TRUE(process.waitForStarted(10000));
        process.write(input);
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(60000));
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        for (const QString& key : c.from_input) {
            EXPECT_FALSE(args.join(' ').contains(config.value(key).toString()));
        }
        if (!c.complete) {
            EXPECT_EQ(process.exitCode(), 1);
            EXPECT_TRUE(errors.contains("no value for api_key")) << errors.toStdString();
            // The missing line has to be noticed before the request; an empty log shows that
            // nothing went out with a blank key.
            EXPECT_TRUE(standin.log().isEmpty());
            continue;
        }
        EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).trimmed(), QString::fromUtf16(u"你好，世界"));
        const QJsonArray log = standin.log();
        // Stops here on any other count, because the next check reads the first entry.
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].toObject().value("verified").toBool())
            << log[0].toObject().value("reason").toString().toStdString();
    }
}

// What a service answers reaches the driver's output whole, a NUL inside it included; written to a
// terminal, its escape sequence, direction override and NUL show as their signs instead of
// driving the terminal. The terminal is a pseudo-terminal that script(1) gives the driver.
TEST_F(ProvidersTest, TheDriverCarriesAReplyWholeAndShowsItsControlsOnATerminal)
{
    const QString driver = qEnvironmentVariable("VELQA_BINARY_DIR") + "/velqa-translate";
    const QString reply = QStringLiteral("red\x1b[31m \u202Eevil") + QChar(0) + QStringLiteral("after");
    QStringList args = {"--provider", "google",          "--text",      "Hello world",
                        "--ca-file",  standin.ca_file(), "--set-stdin", "api_key"};
    for (const QString& entry : standin.connect_to()) {
        args << "--connect-to" << entry;
    }
    QTemporaryDir dir;
    // The key comes from a file in both cases, because under script(1) the driver's standard input
    // must be redirected away from the terminal while its output stays on it.
    QFile key(dir.filePath("key"));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write(test::standin_config("google").value("api_key").toString().toUtf8() + "\n");
    // Closing writes out the buffered key before another process reads the file.
    key.close();
    const struct {
        const char* output;
        bool terminal;
    } cases[] = {{"a pipe", false}, {"a terminal", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        standin.set_answers("google", "ok", QJsonObject{{"Hello world", reply}});
        QProcess process;
        if (c.terminal) {
            QStringList quoted;
            for (const QString& arg : QStringList{driver} + args) {
                // Quotes each argument for the shell that script starts. A single quote inside
                // closes the quoting, adds an escaped quote and opens it again: it's becomes
                // 'it'\''s'.
                quoted << "'" + QString(arg).replace("'", "'\\''") + "'";
            }
            // -q drops script's own messages, -e passes on the driver's exit code, which is
            // checked below, and -c runs the command. The recording goes to /dev/null, as the
            // output is read from the pipe.
            process.start("script", {"-qec", quoted.join(' ') + " <'" + key.fileName() + "'", "/dev/null"});
        } else {
            process.setStandardInputFile(key.fileName());
            process.start(driver, args);
        }
        ASSERT_TRUE(process.waitForStarted(10000));
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        if (c.terminal) {
            // Only the controls are replaced: the escape becomes U+241B, the NUL becomes U+2400
            // and the override is spelled out, while "[31m" stays as harmless letters. The check
            // looks for a part of the output because a terminal changes the line end.
            EXPECT_TRUE(out.contains(QStringLiteral("red\u241B[31m <U+202E>evil\u2400after"))) << out.toStdString();
            EXPECT_FALSE(out.contains(QChar(0x1b)));
            EXPECT_FALSE(out.contains(QChar(0x202E)));
            EXPECT_FALSE(out.contains(QChar(0)));
        } else {
            // On a pipe the bytes are exact: the raw controls, then one line feed and nothing
            // else.
            EXPECT_EQ(out, reply + "\n");
        }
    }
}

// A secret given as an argument is refused before anything is sent, and the refusal names the way
// that keeps it out of the process list; other settings still go as arguments.
TEST_F(ProvidersTest, TheDriverRefusesSecretsInItsArguments)
{
    const QString driver = qEnvironmentVariable("VELQA_BINARY_DIR") + "/velqa-translate";
    const struct {
        QString provider;
        QString key;
    } cases[] = {{"google", "api_key"}, {"amazon", "secret_access_key"}, {"youdao", "app_secret"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.provider.toStdString());
        standin.reset();
        QStringList args = {"--provider", c.provider, "--text", "Hello world", "--ca-file", standin.ca_file()};
        for (const QString& entry : standin.connect_to()) {
            args << "--connect-to" << entry;
        }
        // The secret is the only setting passed, so the run must stop at the way it was given, not
        // at a rejected key.
        args << "--set" << c.key + "=" + test::standin_config(c.provider).value(c.key).toString();
        QProcess process;
        process.start(driver, args);
        ASSERT_TRUE(process.waitForStarted(10000));
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(60000));
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_TRUE(errors.contains("--set-stdin " + c.key)) << errors.toStdString();
        // A caller reading the output must not mistake the refusal for a translation.
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
        EXPECT_TRUE(standin.log().isEmpty());
    }
}

struct ErrorCase {
    QString mode;
    K kind;
    QString message;
};

// A redirect is followed by no credentialed call: it is said as one, not read as a reply.
TEST_F(ProvidersTest, ErrorRepliesMapOntoKindsAndTexts)
{
    const QString timed_out = "Request timed out after 1s";
    // The kind follows what each service answers, not the mode's name: "quota" is RateLimited for
    // google, Authentication for azure and InvalidRequest for amazon. DeepL stands apart in giving
    // Other for a server error and for a time-out, where the rest give ServiceUnavailable. Such
    // differences matter, because the paragraph translator decides by kind whether to retry, skip
    // or stop.
    const std::map<QString, std::vector<ErrorCase>> table = {
        {"google",
         {{"401", K::Authentication, "API key not valid"},
          {"403", K::Authentication, "The caller does not have permission"},
          {"429", K::RateLimited, "Too many requests"},
          {"quota", K::RateLimited, "Daily Limit Exceeded: Quota exceeded"},
          {"500", K::ServiceUnavailable, "Internal error encountered"},
          {"malformed", K::Other, "Failed to parse Google Cloud Translation response"},
          {"redirect", K::Other, "Redirected elsewhere, not followed"},
          {"hold", K::ServiceUnavailable, timed_out}}},
        {"deepl",
         {{"401", K::Authentication, "Invalid API key"},
          {"403", K::Authentication, "API key permission denied"},
          {"429", K::RateLimited, "Too many requests, please try again later"},
          {"quota", K::QuotaExceeded, "Quota exceeded"},
          {"500", K::Other, "DeepL server internal error"},
          {"malformed", K::Other, "Failed to parse API response"},
          {"redirect", K::Other, "HTTP 302: Redirected elsewhere, not followed"},
          {"hold", K::Other, timed_out}}},
        {"amazon",
         {{"401", K::Authentication, "The security token included in the request is invalid."},
          {"403", K::Authentication, "User is not authorized"},
          {"429", K::RateLimited, "Rate exceeded"},
          {"quota", K::InvalidRequest, "The limit was exceeded"},
          {"500", K::ServiceUnavailable, "Internal"},
          {"malformed", K::Other, "Failed to parse Amazon Translate response"},
          {"redirect", K::Other, "Redirected elsewhere, not followed"},
          {"hold", K::ServiceUnavailable, timed_out}}},
        {"azure",
         {{"401", K::Authentication, "The request is not authorized"},
          {"403", K::Authentication, "The operation is not allowed"},
          {"429", K::RateLimited, "The server rejected the request"},
          {"quota", K::Authentication, "Free quota exceeded"},
          {"500", K::ServiceUnavailable, "An unexpected error occurred"},
          {"malformed", K::Other, "Failed to parse Azure Translator response"},
          {"redirect", K::Other, "Redirected elsewhere, not followed"},
          {"hold", K::ServiceUnavailable, timed_out}}},
        {"baidu",
         {{"401", K::Authentication, "UNAUTHORIZED USER"},
          {"403", K::Authentication, "INVALID CLIENT IP"},
          {"429", K::RateLimited, "Invalid Access Limit"},
          {"quota", K::QuotaExceeded, "Please recharge"},
          {"500", K::ServiceUnavailable, "Internal Server Error"},
          {"malformed", K::Other, "Failed to parse Baidu Translate response"},
          {"redirect", K::Other, "Redirected elsewhere, not followed"},
          {"hold", K::ServiceUnavailable, timed_out}}},
        {"tencent",
         {{"401", K::Authentication, "bad signature"},
          {"403", K::Authentication, "not allowed"},
          {"429", K::RateLimited, "too fast"},
          {"quota", K::QuotaExceeded, "no free"},
          {"500", K::ServiceUnavailable, "internal"},
          {"malformed", K::Other, "Failed to parse Tencent MT response"},
          {"redirect", K::Other, "Redirected elsewhere, not followed"},
          {"hold", K::ServiceUnavailable, timed_out}}},
        {"volcengine",
         {{"401", K::Authentication, "Unauthorized"},
          {"403", K::Authentication, "Forbidden"},
          {"429", K::RateLimited, "too many requests"},
          {"quota", K::Other, "free quota used up"},
          {"500", K::ServiceUnavailable, "Internal Server Error"},
          {"malformed", K::Other, "Failed to parse Volcengine MT response"},
          {"redirect", K::Other, "Redirected elsewhere, not followed"},
          {"hold", K::ServiceUnavailable, timed_out}}},
        {"youdao",
         {{"401", K::Authentication, "Invalid application ID"},
          {"403", K::Authentication, "The application is not bound to the text translation service"},
          {"429", K::RateLimited, "Request rate limited"},
          {"quota", K::QuotaExceeded, "Youdao account is in arrears, please top up"},
          {"500", K::ServiceUnavailable, "Internal Server Error"},
          {"malformed", K::Other, "Failed to parse Youdao Translate response"},
          {"redirect", K::Other, "Redirected elsewhere, not followed"},
          {"hold", K::ServiceUnavailable, timed_out}}},
        {"custom_llm",
         {{"401", K::Authentication, "Incorrect API key provided"},
          {"403", K::Other, "Country not supported"},
          {"429", K::RateLimited, "Rate limit reached"},
          {"quota", K::QuotaExceeded, "Insufficient balance"},
          {"500", K::ServiceUnavailable, "The server had an error"},
          {"malformed", K::Other, "Failed to parse Custom LLM-1 response"},
          {"redirect", K::Other, "Redirected elsewhere, not followed"},
          {"hold", K::ServiceUnavailable, "Request timed out after 5s"}}},
    };
    for (const auto& [id, cases] : table) {
        // The custom endpoint's shortest time-out is 5 s; the web services use the request's.
        auto p = provider(id, id == "custom_llm" ? ProviderConfig{{"timeout", "5"}} : ProviderConfig{});
        // The same provider object goes through all modes, so a failed reply must not leave it
        // unable to make the next request.
        for (const ErrorCase& c : cases) {
            // The delay must outlast the time-out in force, or "hold" would end in a reply: 7 s
            // against the custom endpoint's 5 s, 3 s against the request's 1 s.
            standin.set_mode(test::standin_vendor(id), c.mode, id == "custom_llm" ? 7 : 3);
            const TranslationResult result = p->translate(request("Hello world", 1));
            EXPECT_FALSE(result.success) << id.toStdString() << " " << c.mode.toStdString();
            EXPECT_EQ(result.error_kind, c.kind) << id.toStdString() << " " << c.mode.toStdString();
            EXPECT_EQ(result.error, c.message) << id.toStdString() << " " << c.mode.toStdString();
        }
    }
    // The log was not cleared between the modes, so this covers each request above: even those
    // answered with an error had to carry correct credentials.
    for (const QJsonValue& entry : standin.log()) {
        EXPECT_TRUE(entry.toObject().value("verified").toBool())
            << entry.toObject().value("reason").toString().toStdString();
    }
}

// A request that the job's cancel stops while the service is still answering fails at once, and
// is logged as a cancel, never as an error of the service.
TEST_F(ProvidersTest, ACancelledRequestEndsAtOnceAndIsNoError)
{
    for (const QString id : {"deepl", "google", "custom_llm"}) {
        SCOPED_TRACE(id.toStdString());
        // Created anew for each provider, so one provider's log lines cannot satisfy or spoil the
        // checks of the next.
        const test::LogCapture log;
        auto p = provider(id);
        standin.reset();
        // Held for 20 s under a time-out of 30 s: neither a reply nor the time-out can end the
        // request before the cancel does.
        standin.set_mode(test::standin_vendor(id), QStringLiteral("hold"), 20);
        CancelEvent cancel;
        TranslationResult result;
        std::thread job([&] {
            // translate() takes no cancel argument, so the event is put in place around the call,
            // on the thread that makes it.
            const ScopedCancelEvent scoped(&cancel);
            result = p->translate(request("Hello world", 30));
        });
        const bool in_flight = standin.wait_in_flight(1);
        cancel.cancel();
        // Joins before any ASSERT. A failing ASSERT returns from the test, and destroying a thread
        // that is still joinable ends the whole program. The join also makes result complete
        // before it is read.
        job.join();
        ASSERT_TRUE(in_flight);
        EXPECT_FALSE(result.success);
        EXPECT_FALSE(log.text().contains("[ERROR]")) << log.text().toStdString();
        EXPECT_TRUE(log.text().contains("Translation request cancelled")) << log.text().toStdString();
    }
}

TEST_F(ProvidersTest, GoogleSendsItsKeyEncodedAndMapsLanguages)
{
    // The blanks around the key must be trimmed and its signs percent-encoded, as a bare "+" in a
    // query can be read as a blank.
    auto google = provider("google", {{"api_key", "  g-key+/=  "}});
    TranslationRequest r = request();
    r.source_lang = "en-GB";
    ASSERT_TRUE(google->translate(r).success);
    // Read before the batch below is sent, since only_request fails on a second entry.
    const QJsonObject entry = only_request("google");
    EXPECT_TRUE(entry.value("path").toString().endsWith("?key=g-key%2B%2F%3D"));
    const QJsonObject body = QJsonDocument::fromJson(entry.value("body").toString().toUtf8()).object();
    EXPECT_EQ(body.value("target").toString(), "zh-CN");
    EXPECT_EQ(body.value("source").toString(), "en");
    // QJsonObject returns its keys sorted, so this compares the full set: a field added to the
    // request fails the test.
    EXPECT_EQ(body.keys(), QStringList({"format", "q", "source", "target"}));

    const BatchTranslationResult batch = google->translate_batch({"a &", " b"}, request());
    ASSERT_TRUE(batch.success);
    // The ampersand comes back as it was, not as an HTML entity, and the leading blank of " b"
    // survives.
    EXPECT_EQ(batch.texts, QList<QString>({"<a &>", "< b>"}));
    // One blank text refuses the whole batch, also the text that could have been translated.
    EXPECT_EQ(google->translate_batch({"a", "  "}, request()).error, "Text is empty");
}

TEST_F(ProvidersTest, DeepLKeepsRegionalVariantsForTheTargetOnly)
{
    auto deepl = provider("deepl");
    // Both languages carry a region here: the target en-GB must keep it, while the source pt-BR
    // must be cut to PT.
    TranslationRequest r =
        make_translation_request("Hello world", "en-GB", QString("pt-BR"), true, 10, {{"split_sentences", "0"}});
    ASSERT_TRUE(deepl->translate(r).success);
    // QUrlQuery splits the form body into its fields, so the checks do not depend on their order.
    const QUrlQuery form(only_request("deepl").value("body").toString());
    EXPECT_EQ(form.queryItemValue("target_lang"), "EN-GB");
    EXPECT_EQ(form.queryItemValue("source_lang"), "PT");
    EXPECT_EQ(form.queryItemValue("split_sentences"), "0");
    EXPECT_EQ(form.queryItemValue("preserve_formatting"), "1");
    EXPECT_EQ(deepl_language_code("fr-CA"), "FR-CA");
    EXPECT_EQ(deepl_source_code("ZH-HANT"), "ZH");
    // A status without a text of its own falls back to the number and the reason phrase.
    EXPECT_EQ(deepl_status_message(502, "Bad Gateway"), "HTTP 502: Bad Gateway");
    const DeepLBatchReply empty_key = deepl_translate_texts("", deepl_free_endpoint(), {"a"}, "EN", {}, "", false, 10);
    EXPECT_EQ(empty_key.error, "API key not configured");
    // The kind is worked out from the message text, so rewording a message can change its kind;
    // both have to be changed together.
    EXPECT_EQ(deepl_error_kind(empty_key.error), K::Authentication);
}

TEST_F(ProvidersTest, BatchesOfTheBatchingServicesKeepOrderAndLines)
{
    for (const QString& id :
         {QString("azure"), QString("volcengine"), QString("baidu"), QString("deepl"), QString("custom_llm")}) {
        const BatchTranslationResult batch = provider(id)->translate_batch({"one", "two\nlines", "three"}, request());
        ASSERT_TRUE(batch.success) << id.toStdString() << " " << batch.error.toStdString();
        if (id == "baidu") {
            EXPECT_EQ(batch.texts, QList<QString>({"<one>", "<two>\n<lines>", "<three>"}));
        } else {
            EXPECT_EQ(batch.texts, QList<QString>({"<one>", "<two\nlines>", "<three>"})) << id.toStdString();
        }
    }
    // Since lines are matched back to texts, an empty one cannot be sent: "b\n" ends in an empty
    // second line, and the batch is refused.
    EXPECT_EQ(provider("baidu")->translate_batch({"a", "b\n"}, request()).error, "Text has an empty line");
}

TEST_F(ProvidersTest, ChatEndpointsRetryWithoutJsonModeAndListModels)
{
    standin.set_mode("llm", "json400");
    auto llm = provider("custom_llm");
    ASSERT_TRUE(llm->translate(request()).success);
    const QJsonArray entries = standin.requests("llm");
    ASSERT_EQ(entries.size(), 2);
    const auto body_of = [&](int i) {
        return QJsonDocument::fromJson(entries[i].toObject().value("body").toString().toUtf8()).object();
    };
    EXPECT_TRUE(body_of(0).contains("response_format"));
    EXPECT_FALSE(body_of(1).contains("response_format"));

    standin.set_mode("llm", "ok");
    EXPECT_EQ(llm->list_models(), QStringList({"A-model", "b-model"}));
    // list_models has no result object to carry an error, so it throws, whereas translate returns
    // its failures.
    EXPECT_THROW(provider("custom_llm", {{"base_url", ""}})->list_models(), std::runtime_error);
}

TEST_F(ProvidersTest, ChatKeysNeverTravelInTheClear)
{
    // Both addresses use plain HTTP. An address in the local network still sends the key over a
    // wire, so it gets no Authorization header; the loopback address stays on the machine and gets
    // one.
    auto remote = provider("custom_llm", {{"base_url", "http://192.168.7.7:8080/v1"}});
    auto local = provider("custom_llm", {{"base_url", "http://127.0.0.1:11434/v1"}});
    const auto has_authorization = [](const HttpHeaders& headers) {
        return std::any_of(headers.begin(), headers.end(), [](const auto& h) { return h.first == "Authorization"; });
    };
    // request_headers() belongs to the chat base class, not to TranslationProvider. The cast is
    // unchecked and holds only because custom_llm creates a provider of that class. No request is
    // sent here.
    EXPECT_FALSE(has_authorization(static_cast<OpenAICompatibleProvider*>(remote.get())->request_headers()));
    EXPECT_TRUE(has_authorization(static_cast<OpenAICompatibleProvider*>(local.get())->request_headers()));

    // A service that echoes the key back: the user and the log see it masked.
    standin.set_mode("llm", "echo");
    EXPECT_EQ(provider("custom_llm")->translate(request()).error, "Incorrect API key provided: ***");
}

TEST_F(ProvidersTest, CustomEndpointSettingsAreValidatedNotThrown)
{
    // Creating the provider with three unusable settings must succeed. The problems are reported
    // together, in one message, when a translation is tried.
    auto bad = provider("custom_llm", {{"temperature", "warm"}, {"timeout", "soon"}, {"extra_body", "[1]"}});
    const TranslationResult result = bad->translate(request());
    EXPECT_EQ(result.error_kind, K::InvalidRequest);
    EXPECT_EQ(result.error, "Temperature must be a number; Timeout must be a number of seconds; Extra Body must be a "
                            "JSON object");
    // Values are held between 5 and 600 and fractions are dropped: "2" and "-1" give 5, "30.9"
    // gives 30, "1000" gives 600. An empty setting means 60.
    const std::pair<QString, int> timeouts[] = {{"2", 5}, {"30.9", 30}, {"1000", 600}, {"-1", 5}, {"", 60}};
    for (const auto& [text, seconds] : timeouts) {
        EXPECT_EQ(provider("custom_llm", {{"timeout", text}})->timeout_seconds, seconds) << text.toStdString();
    }
    // Without a name the label joins the given default and the model with a middle dot; a name of
    // the user's own stands alone.
    EXPECT_EQ(provider("custom_llm", {{"name", ""}})->display_label("Custom LLM-1"),
              QString::fromUtf16(u"Custom LLM-1 \u00B7 local-model"));
    EXPECT_EQ(provider("custom_llm", {{"name", "Mine"}})->display_label("Custom LLM-1"), "Mine");
    // The faulty settings were found before sending, and reading labels and time-outs contacts no
    // service.
    EXPECT_TRUE(standin.log().isEmpty());
}

// The openai package, installed into the build folder when npm can reach its registry, accepts the
// chat-completion stand-in's replies (so the stand-in speaks the real protocol).
TEST_F(ProvidersTest, TheOpenAIClientAcceptsTheChatStandInsReplies)
{
    // The client comes with the set-up (tools/setup.sh), never from the registry during a test.
    const QString package = qEnvironmentVariable("VELQA_THIRD_PARTY_DIR") + "/openai";
    // The package's own node_modules is needed as well: Node follows the link made below to the
    // real folder and looks for the package's dependencies from there.
    if (!QFile::exists(package + "/package.json") || !QFileInfo(package + "/node_modules").isDir())
        GTEST_SKIP() << "the set-up did not install the openai package";
    const QString dir = qEnvironmentVariable("VELQA_BINARY_DIR") + "/npm-openai";
    const QString linked = dir + "/node_modules/openai";
    // exists() follows the link, so a link whose target is gone counts as missing. It is removed
    // first, because QFile::link does not replace an existing file.
    if (!QFileInfo(linked).exists()) {
        QDir().mkpath(dir + "/node_modules");
        QFile::remove(linked);
        ASSERT_TRUE(QFile::link(package, linked));
    }
    // Node looks for an imported package in node_modules beside the script and in the folders
    // above it, so the script is copied next to the link instead of run from the source folder.
    const QString script = dir + "/openai_client_check.mjs";
    // QFile::copy does not overwrite; without this, a copy from an earlier run would make the test
    // fail.
    QFile::remove(script);
    ASSERT_TRUE(QFile::copy(
        qEnvironmentVariable("VELQA_SOURCE_DIR") + "/tests/translation/standin/openai_client_check.mjs", script));
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NODE_EXTRA_CA_CERTS", standin.ca_file());
    node.setProcessEnvironment(env);
    node.start("node", {script, QStringLiteral("https://127.0.0.1:%1/v1").arg(standin.port())});
    ASSERT_TRUE(node.waitForFinished(60000));
    ASSERT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    const QJsonObject out = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
    EXPECT_EQ(out.value("single").toObject().value("translation").toString(), QString::fromUtf16(u"你好，世界"));
    EXPECT_EQ(out.value("batch").toObject().value("translations").toArray(), QJsonArray({"<a>", "<b>"}));
    EXPECT_EQ(out.value("finish").toString(), "stop");
    // The client keeps the service's order, unlike the provider's own list_models, which sorts.
    EXPECT_EQ(out.value("models").toArray(), QJsonArray({"b-model", "A-model"}));
}

TEST(ChatReplies, ContentIsUnwrappedFromReasoningAndFences)
{
    // Only a JSON object with a translation is unwrapped, and only from a fence with line breaks
    // or after leading reasoning. A fence on a single line, reasoning after the text and a bare
    // array come back unchanged. A number becomes its text, and an empty translation stays empty
    // rather than turning into the raw JSON.
    const std::tuple<QString, QString, QString> cases[] = {
        {"```json\n{\"translation\": \"Hola\", \"detected_source_lang\": \"en\"}\n```", "Hola", "en"},
        {"``` {\"translation\": \"x\"} ```", "``` {\"translation\": \"x\"} ```", ""},
        {"<think>plan</think>\n{\"translation\": \"Bonjour\"}", "Bonjour", ""},
        {"Hi <think>a</think>", "Hi <think>a</think>", ""},
        {"plain sentence", "plain sentence", ""},
        {"[\"a\"]", "[\"a\"]", ""},
        {"{\"translation\": 5}", "5", ""},
        {"{\"translation\": \"\"}", "", ""},
    };
    for (const auto& [content, translation, detected] : cases) {
        const auto [t, d] = parse_translation_content(content);
        EXPECT_EQ(t, translation) << content.toStdString();
        EXPECT_EQ(d, detected) << content.toStdString();
    }
    // Users may paste the full endpoint: surrounding blanks, the closing slash and the chat path,
    // in whatever case, are cut down to the base address.
    EXPECT_EQ(normalize_base_url(" https://h/v1/Chat/Completions/ "), "https://h/v1");
    // The error's name outweighs the status, so a rate limit sent with status 400 is still
    // recognised; with no status at all the name decides alone.
    EXPECT_EQ(classify_llm_error("rate_limit", 400), K::RateLimited);
    EXPECT_EQ(classify_llm_error("invalid_request_error", 0), K::InvalidRequest);
}

// A chat endpoint is an address the user types, so its peer may be hostile: a reply without end,
// one that drips, a redirect elsewhere. Each translation ends within its time-out (5 s, the
// shortest the setting allows) and its reply cap, and follows nothing.
TEST(ProvidersHostilePeer, AChatTranslationEndsWithinItsTimeOutAndFollowsNoRedirect)
{
    test::HostileHttpPeer peer;
    ASSERT_TRUE(peer.started());
    // The target is on the peer's own port, so a redirect that was followed would show up among
    // the requests checked at the end.
    peer.set_redirect_target(QStringLiteral("http://localhost:%1/landing/v1/chat/completions").arg(peer.port()));
    const auto service = make_translation_service(std::make_shared<MemoryTranslationConfig>());
    const std::pair<const char*, QString> cases[] = {
        // Plain words in the interface language, never the Windows error number.
        {"/endless/v1", "Network error: the service sent a reply larger than 4 MB, which was not read"},
        {"/drip/v1", "Request timed out after 5s"},
        {"/redirect/v1", "Redirected elsewhere, not followed"},
    };
    for (const auto& [path, error] : cases) {
        SCOPED_TRACE(path);
        // The path in base_url selects how the peer misbehaves; the provider appends its chat path
        // to it.
        const ProviderConfig config = {
            {"api_key", "sk-test"}, {"base_url", peer.base() + path}, {"model", "m"}, {"timeout", "5"}};
        const auto provider = service->registry->create("custom_llm", config);
        TranslationResult result;
        // The 5 s time-out plus 4 s to spare for a slow machine; a client that waited for the
        // endless or dripping reply to finish would exceed it.
        EXPECT_TRUE(test::finishes_within(9000, [&] {
            result = provider->translate(make_translation_request("Hello", "zh-Hans", std::nullopt, false, 5, {}));
        }));
        EXPECT_FALSE(result.success);
        if (!error.isEmpty()) {
            EXPECT_EQ(result.error, error);
        }
    }
    // The peer can send more than the client reads, since the sockets buffer data. The bound is
    // therefore a wide multiple of the reply limit, and shows only that the sending came to a
    // stop.
    EXPECT_LT(peer.most_sent(), 64 * kServiceReplyLimit);
    for (const test::PeerRequest& request : peer.requests())
        EXPECT_FALSE(request.line.contains("/landing")) << request.line.toStdString();
}

// What a user reads of a failed transfer goes through the interface language; a Windows error
// number of the client's own failures is left out.
TEST(ProvidersTransportText, FailuresReadInTheInterfaceLanguageWithoutWindowsNumbers)
{
    // Marks each text looked up in the TranslationService context with angle brackets. For other
    // contexts it returns a null string, which makes Qt use the source text.
    class Marking : public QTranslator {
      public:
        QString translate(const char* context, const char* source, const char*, int) const override
        {
            return QString::fromLatin1(context) == "TranslationService" ? "<" + QString::fromUtf8(source) + ">"
                                                                        : QString();
        }
        // A QTranslator that has loaded no file counts as empty; this one makes its words in code.
        bool isEmpty() const override { return false; }
    } marking;
    QCoreApplication::installTranslator(&marking);
    // The marks show which words were looked up in the interface language.
    const std::pair<HttpResponse, QString> cases[] = {
        {http_error_response(kHttpErrorReplyTooLarge),
         "<Network error: <the service sent a reply larger than 4 MB, which was not read>>"},
        {http_error_response(kHttpErrorCancelled), "<Network error: The operation has been canceled>"},
        {http_error_response(99999), "<Network error: <the connection failed>>"},
        {HttpResponse{HttpOutcome::NetworkError, 0, "Failed to connect to localhost port 9: refused", {}},
         "<Network error: Failed to connect to localhost port 9: refused>"},
    };
    for (const auto& [response, expected] : cases) {
        SCOPED_TRACE(response.message.toStdString());
        EXPECT_EQ(network_failure_text(response), expected);
    }
    EXPECT_EQ(timeout_failure_text(5), "<Request timed out after 5s>");
    // The translator is installed for the whole program; left in place, it would put marks into
    // the texts that other tests compare.
    QCoreApplication::removeTranslator(&marking);
}

// A local model that takes longer than the stall limit to write its whole answer is translated
// under a longer time-out (the limits shortened for the test: a 1 s stall limit, 3 s of
// silence, a 5 s time-out); one that drips its answer still fails at the stall limit.
TEST(ProvidersHostilePeer, AChatReplyLongInComingIsTranslatedAndADripStillStalls)
{
    test::HostileHttpPeer peer(3000);
    ASSERT_TRUE(peer.started());
    // The silence is longer than the 1 s stall limit and shorter than the 5 s time-out, so the
    // reply arrives only if waiting for its first byte is not taken for a stall.
    peer.set_silence_ms(3000);
    const QJsonObject answer{{"role", "assistant"}, {"content", QString::fromUtf16(u"你好")}};
    peer.set_reply_body(compact_json(QJsonObject{{"choices", QJsonArray{QJsonObject{{"message", answer}}}}}));
    // The routing is shared by the whole program, so it is saved here and put back at the end.
    // Between the two only EXPECT is used, because a failing ASSERT would leave the test before
    // the shortened limit is undone.
    const HttpTestRouting before = http_test_routing();
    HttpTestRouting shortened = before;
    shortened.stall_ms = 1000;
    set_http_test_routing(shortened);
    const auto service = make_translation_service(std::make_shared<MemoryTranslationConfig>());
    const std::pair<const char*, bool> cases[] = {{"/silent/v1", true}, {"/drip/v1", false}};
    for (const auto& [path, translated] : cases) {
        SCOPED_TRACE(path);
        const ProviderConfig config = {
            {"api_key", "sk-test"}, {"base_url", peer.base() + path}, {"model", "m"}, {"timeout", "5"}};
        const auto provider = service->registry->create("custom_llm", config);
        TranslationResult result;
        // Both bounds lie below the 5 s time-out. The silent reply must be translated after its 3
        // s, and the drip must fail by 3.5 s, which shows that the stall limit ended it and not
        // the time-out.
        EXPECT_TRUE(test::finishes_within(translated ? 4800 : 3500, [&] {
            result = provider->translate(make_translation_request("Hello", "zh-Hans", std::nullopt, false, 5, {}));
        }));
        EXPECT_EQ(result.success, translated) << result.error.toStdString();
        if (translated)
            EXPECT_EQ(result.text, QString::fromUtf16(u"你好"));
        else
            EXPECT_EQ(result.error_kind, K::ServiceUnavailable);
    }
    set_http_test_routing(before);
}

} // namespace
} // namespace velqa
