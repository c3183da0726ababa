// velqa-translate: translates one text (or, with --paragraphs, each line of it) through a named
// provider, the way the translation windows will: a TranslationService over an in-memory
// configuration and one TranslationWorker.
//
//   velqa-translate --provider google --text "Hello world" --set-stdin api_key [--target zh-Hans]
//       [--set KEY=VALUE]… [--source en] [--timeout 10] [--usage N] [--quota-limit N] [--quota-off]
//       [--paragraphs] [--cancel-after MS] [--connect-to HOST:PORT:ADDR:PORT]… [--ca-file PEM]
//
// A setting given with --set stands in the process's arguments, which every process of the
// machine can read: a secret (a key, a secret, a token or a password, by the setting's name) is
// refused there and goes with --set-stdin KEY instead, one line of standard input
// per such key in their order, asked for without echo when standard input is a terminal.
// Prints the translation on standard output (exit 0), or "error <kind>: <message>" on standard
// error (exit 2; 3 when cancelled; 1 when a --set-stdin value is missing or a --set names a
// secret). With --show-usage the
// provider's counter follows on stderr. --connect-to and --ca-file route to local stand-ins of
// the services; they exist for tests.
#include "core/control_signs.h"
#include "http/http_test_routing.h"
#include "platform/base/secret_input.h"
#include "platform/base/terminal_output.h"
#include "translation/language_codes.h"
#include "translation/memory_translation_config.h"
#include "translation/paragraph_translator.h"
#include "translation/translation_worker.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using namespace velqa;

namespace {

// The text whole, a NUL in it included; on a terminal with each control character and direction
// override as its sign, so that what a service sent cannot drive the terminal.
void print_line(std::FILE* stream, const QString& text)
{
    const bool terminal = platform::base::writes_to_terminal(stream == stdout ? platform::base::OutputStream::output
                                                                              : platform::base::OutputStream::error);
    const QByteArray bytes = (terminal ? visible_terminal_text(text) : text).toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fputc('\n', stream);
}

int report(const TranslationResult& result)
{
    if (result.success) {
        print_line(stdout, result.text);
        return 0;
    }
    print_line(stderr, QStringLiteral("error %1: %2")
                           .arg(static_cast<int>(result.error_kind.value_or(TranslationErrorKind::Other)))
                           .arg(result.error));
    return 2;
}

// A provider setting longer than this is no key anyone types or pastes.
constexpr std::size_t kMaxSecretBytes = 64 * 1024;

// Names of the settings that hold credentials, whatever the provider calls them: a key (api_key,
// secret_key, app_key, but not the access_key_id that names one), a secret, a token or a
// password.
bool names_secret(const QString& key)
{
    const QStringList words = key.toLower().split('_');
    for (const QString& word : words) {
        if (word == u"secret" || word == u"token" || word == u"password") {
            return true;
        }
    }
    return words.last() == u"key";
}

// The --set pairs, refused (with a line on standard error) when one of them holds a secret.
bool read_argument_settings(const QStringList& pairs, ProviderConfig& into)
{
    for (const QString& pair : pairs) {
        const QString key = pair.section('=', 0, 0);
        if (names_secret(key)) {
            print_line(stderr, QStringLiteral("error: --set %1 would show the secret to every process of the machine; "
                                              "give it with --set-stdin %1")
                                   .arg(key));
            return false;
        }
        into.insert(key, pair.section('=', 1));
    }
    return true;
}

// The values of the --set-stdin keys, read in their order; false (with a line on standard
// error) when the input ends first.
bool read_input_settings(const QStringList& keys, ProviderConfig& into)
{
    for (const QString& key : keys) {
        const std::optional<std::string> value =
            platform::base::read_secret_line((key + ": ").toStdString(), kMaxSecretBytes);
        if (!value) {
            print_line(stderr, QStringLiteral("error: no value for %1 on standard input").arg(key));
            return false;
        }
        into.insert(key, QString::fromStdString(*value));
    }
    return true;
}

int run_paragraphs(const TranslationService& service, const QString& id, const TranslationRequest& request)
{
    std::vector<std::unique_ptr<TranslationProvider>> owned;
    owned.push_back(service.create_provider(id));
    if (auto quota = service.check_quota(*owned[0])) {
        return report(*quota);
    }
    for (int i = 1; i < owned[0]->parallel_requests; ++i) {
        owned.push_back(service.create_provider(id));
    }
    std::vector<TranslationProvider*> providers;
    for (auto& provider : owned) {
        providers.push_back(provider.get());
    }
    TranslationRequest base = request;
    const QStringList texts = request.text.split('\n');
    base.text.clear();
    CancelEvent cancel;
    const ParagraphTranslationResult result = translate_paragraphs(texts, providers, base, &cancel, {});
    service.record_usage(*owned[0], result.translated_characters);
    for (const QString& text : result.translations) {
        print_line(stdout, text);
    }
    if (!result.error.isEmpty()) {
        print_line(stderr, "error: " + result.error);
    }
    return result.failed ? 2 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption provider_opt("provider", "Provider id.", "id");
    const QCommandLineOption text_opt("text", "Text to translate.", "text");
    const QCommandLineOption target_opt("target", "Target language.", "code", "zh-Hans");
    const QCommandLineOption source_opt("source", "Source language.", "code");
    const QCommandLineOption set_opt(
        "set",
        "Provider setting key=value. Other processes can read it, so secrets (api_key, secret_key, app_secret, "
        "session_token and the like) are refused here: give them with --set-stdin.",
        "pair");
    const QCommandLineOption set_stdin_opt("set-stdin",
                                           "Provider setting read from standard input, one line per key in order "
                                           "(typed without echo on a terminal), e.g. --set-stdin api_key.",
                                           "key");
    const QCommandLineOption timeout_opt("timeout", "Time-out in seconds.", "s", "10");
    const QCommandLineOption usage_opt("usage", "Characters already counted this month.", "n");
    const QCommandLineOption limit_opt("quota-limit", "Monthly quota limit.", "n");
    const QCommandLineOption quota_off_opt("quota-off", "Switch the quota guard off.");
    const QCommandLineOption show_usage_opt("show-usage", "Print the usage counter afterwards.");
    const QCommandLineOption paragraphs_opt("paragraphs", "Translate each line as a paragraph.");
    const QCommandLineOption cancel_opt("cancel-after", "Cancel after this many milliseconds.", "ms");
    const QCommandLineOption connect_opt("connect-to", "Route HOST:PORT to ADDR:PORT (tests).", "entry");
    const QCommandLineOption ca_opt("ca-file", "Extra certificate authority (tests).", "pem");
    parser.addOptions({provider_opt, text_opt, target_opt, source_opt, set_opt, set_stdin_opt, timeout_opt, usage_opt,
                       limit_opt, quota_off_opt, show_usage_opt, paragraphs_opt, cancel_opt, connect_opt, ca_opt});
    parser.process(app);

    set_http_test_routing({parser.values(connect_opt), parser.value(ca_opt)});
    const QString id = parser.value(provider_opt).trimmed().toLower();
    auto config = std::make_shared<MemoryTranslationConfig>();
    config->active_provider = id;
    if (!read_argument_settings(parser.values(set_opt), config->provider_configs[id]) ||
        !read_input_settings(parser.values(set_stdin_opt), config->provider_configs[id])) {
        return 1;
    }
    if (parser.isSet(usage_opt)) {
        config->usage[id] = parser.value(usage_opt).toLongLong();
    }
    if (parser.isSet(limit_opt)) {
        config->quota_limits[id] = parser.value(limit_opt).toLongLong();
    }
    config->quota_enabled[id] = !parser.isSet(quota_off_opt);
    const auto service = make_translation_service(config);
    const std::optional<QString> source =
        parser.isSet(source_opt) ? std::optional<QString>(parser.value(source_opt)) : std::nullopt;
    const TranslationRequest request = make_translation_request(parser.value(text_opt), parser.value(target_opt),
                                                                source, false, parser.value(timeout_opt).toInt(), {});

    int code = 0;
    if (parser.isSet(paragraphs_opt)) {
        try {
            code = run_paragraphs(*service, id, request);
        } catch (const std::exception& e) {
            print_line(stderr, QStringLiteral("error 0: %1").arg(QString::fromUtf8(e.what())));
            code = 2;
        }
    } else {
        TranslationWorker worker(*service, request, id);
        code = 3;
        QObject::connect(&worker, &TranslationWorker::finished_signal, &app,
                         [&code](const TranslationResult& result) { code = report(result); });
        QObject::connect(&worker, &QThread::finished, &app, [&app] {
            // The queued usage count arrives before this, posted earlier from the same thread.
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        });
        if (parser.isSet(cancel_opt)) {
            QTimer::singleShot(parser.value(cancel_opt).toInt(), &worker, [&worker] { worker.cancel(); });
        }
        worker.start();
        app.exec();
        worker.wait();
        if (code == 3) {
            print_line(stderr, QStringLiteral("cancelled"));
        }
    }
    if (parser.isSet(show_usage_opt)) {
        print_line(stderr, QStringLiteral("usage %1").arg(config->usage.value(id)));
    }
    return code;
}
