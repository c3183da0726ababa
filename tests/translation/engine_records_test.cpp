// The shared records, language codes, JSON reading functions, HTML references and the registry.
#include "tests/translation/reference.h"
#include "translation/html_entities.h"
#include "translation/language_codes.h"
#include "translation/memory_translation_config.h"
#include "translation/provider_registry.h"
#include "translation/reply_functions.h"
#include "translation/translation_service.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <stdexcept>

namespace velqa {
namespace {

TEST(ParseBoundedInt, ReadsSettingsTextWithinBounds)
{
    // The arguments are the value, the fallback, the minimum and the maximum. A number outside the
    // bounds is clamped ("40" gives 16, "-3" gives 1), while text that is no number gives the
    // fallback 4. That includes "99999999999", which is too large for an int and is not clamped to
    // 16. Blanks around the number and full-width digits are accepted.
    struct Case {
        QVariant value;
        int expected;
    };
    const Case cases[] = {
        {QVariant(), 4}, {"0", 1}, {"40", 16},         {" 8 ", 8}, {QString::fromUtf16(u"\uFF11\uFF12"), 12},
        {"abc", 4},      {"", 4},  {"99999999999", 4}, {"1 2", 4}, {"-3", 1},
        {"+7", 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_bounded_int(c.value, 4, 1, 16), c.expected) << c.value.toString().toStdString();
    }
    EXPECT_EQ(parse_bounded_int("-100", 0, 0, 5000), 0);
    EXPECT_EQ(parse_bounded_int("6000", 0, 0, 5000), 5000);
    // The fallback itself is never clamped.
    EXPECT_EQ(parse_bounded_int("x", 99, 1, 16), 99);
}

TEST(RateFields, KeysAndPlaceholdersFollowThePrefixAndDefaults)
{
    // The two numbers are the default request count and the default interval; they appear only as
    // placeholder text.
    const auto fields = make_rate_fields("deepl", {4, 0});
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].key, "deepl_parallel_requests");
    EXPECT_EQ(fields[0].placeholder, "4");
    EXPECT_EQ(fields[1].key, "deepl_request_interval_ms");
    EXPECT_EQ(fields[1].placeholder, "0");
    EXPECT_TRUE(fields[0].advanced && fields[1].advanced);
}

TEST(LanguageCodes, NormaliseKnownFormsAndKeepTheRest)
{
    // Known codes match in any case and get their usual spelling; plain "zh" becomes "zh-Hans".
    // Others pass unchanged, and so does " EN", as blanks are not trimmed. An empty code or "auto"
    // in any case gives no value.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"ZH", "zh-Hans"},  {"zh", "zh-Hans"},      {"Zh-hant", "zh-Hant"}, {"pt-br", "pt-BR"},
        {"EN-gb", "en-GB"}, {"zh-TW", "zh-TW"},     {"fr-CA", "fr-CA"},     {"es-419", "es-419"},
        {" EN", " EN"},     {"auto", std::nullopt}, {"AUTO", std::nullopt}, {"Auto", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(normalize_language_code(code), expected) << code.toStdString();
    }
    // "auto" names no language: as the source it leaves the field empty, but a target is required,
    // so there it becomes "en".
    const TranslationRequest request = make_translation_request("", "auto", QString("AUTO"), true, 10, {{"k", 1}});
    EXPECT_EQ(request.target_lang, "en");
    EXPECT_FALSE(request.source_lang.has_value());
    EXPECT_TRUE(request.text.isEmpty());
    EXPECT_TRUE(request.preserve_formatting);
    EXPECT_EQ(make_translation_request("  a  ", "ja", std::nullopt, false, 10, {}).text, "  a  ");
}

TEST(LanguageCodes, ParagraphEndsAreTheSentenceClosers)
{
    // The ellipsis and the full-width full stop close a paragraph; the full-width comma and the
    // colon do not, since a sentence goes on after them.
    EXPECT_NE(paragraph_end_code_points.find(U'\u2026'), std::u32string::npos);
    EXPECT_NE(paragraph_end_code_points.find(U'\uFF0E'), std::u32string::npos);
    EXPECT_EQ(paragraph_end_code_points.find(U'\uFF0C'), std::u32string::npos);
    EXPECT_EQ(paragraph_end_code_points.find(U':'), std::u32string::npos);
}

TEST(ReplyFunctions, JsonTextTruthAndFirstText)
{
    // Only an object or an array counts as a reply. A bare number, empty or cut-off text and
    // anything behind the closing bracket give no value.
    EXPECT_TRUE(parse_json_reply("{}").has_value());
    EXPECT_TRUE(parse_json_reply("[1,2]")->isArray());
    for (const char* body : {"5", "", "{", "{} x"}) {
        EXPECT_FALSE(parse_json_reply(body).has_value()) << body;
    }
    // Falsy values give empty text, so 0 gives "" and not "0". Whole numbers lose their decimal
    // part, and others keep six significant digits, as in 1.23457e+08.
    const std::pair<QJsonValue, QString> texts[] = {
        {true, "True"},  {false, ""},        {0, ""},
        {-3.0, "-3"},    {0.1, "0.1"},       {123456789.5, "1.23457e+08"},
        {1e21, "1e+21"}, {401000, "401000"}, {QJsonValue(), ""},
        {"", ""},
    };
    for (const auto& [value, expected] : texts) {
        EXPECT_EQ(json_value_text(value), expected);
    }
    EXPECT_FALSE(json_value_truthy(""));
    // A string is false only when empty, so "0" is true although the number 0 is not.
    EXPECT_TRUE(json_value_truthy("0"));
    EXPECT_FALSE(json_value_truthy(0.0));
    EXPECT_FALSE(json_value_truthy(QJsonArray()));
    EXPECT_TRUE(json_value_truthy(QJsonObject{{"a", 1}}));
    // Takes the first value that has text and skips null and empty ones; the fallback is used when
    // none is left, as in the next line.
    EXPECT_EQ(first_json_text({QJsonValue(), "", "x"}, "f"), "x");
    EXPECT_EQ(first_json_text({false, 0, QJsonObject()}, "f"), "f");
    EXPECT_EQ(first_json_text({7}, "f"), "7");
    EXPECT_EQ(sha256_hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // The single result names no error kind, so the batch gets Other. Its message is carried over,
    // its text "x" is not.
    const BatchTranslationResult batch = to_batch_failure(TranslationResult{false, "x", "en", std::nullopt, "m"});
    EXPECT_EQ(batch.error_kind, TranslationErrorKind::Other);
    EXPECT_EQ(batch.error, "m");
    EXPECT_TRUE(batch.texts.isEmpty() && batch.detected_lang.isEmpty());
}

TEST(HtmlEntities, DecodesTheStandardsCases)
{
    // Some names work without a semicolon and match the longest known beginning: "&notit;" reads
    // as "&not" followed by "it;". Zero, surrogates and numbers beyond Unicode give U+FFFD, also
    // when they have too many digits for an int. Most control characters vanish. Text is decoded
    // once, so "&amp;lt;" stops at "&lt;".
    const std::pair<QString, QString> cases[] = {
        {"AT&T", "AT&T"},
        {"&amp; &AMP; &amp", "& & &"},
        {"&ampx", "&x"},
        {"&notit;", QString::fromUtf16(u"\u00ACit;")},
        {"&#39;&#x27;&#X27;&#39", "''''"},
        {"&#; &#xyz &#", "&#; &#xyz &#"},
        {"&#0;", QString(QChar(0xFFFD))},
        {"&#128;", QString::fromUtf16(u"\u20AC")},
        {"&#x81;", QString(QChar(0x81))},
        {"a&#1;&#x7F;b", "ab"},
        {"&#xD800;&#x110000;", QString::fromUtf16(u"\uFFFD\uFFFD")},
        {"&#13;", "\r"},
        {"&#00000000000065;", "A"},
        {"&#12345678901;", QString(QChar(0xFFFD))},
        {"&#x1F600;", QString::fromUtf16(u"\U0001F600")},
        {"&amp;lt;", "&lt;"},
        {"&lt<", "<<"},
        {"&" + QString(40, 'q'), "&" + QString(40, 'q')},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(decode_html_entities(input), expected) << input.toStdString();
    }
}

TEST(HtmlEntities, AgreesWithPythonsUnescapeOnRandomText)
{
    // The fixed seed makes each run compare the same 10000 texts, so a failure can be repeated.
    const QJsonObject reference = test::python_reference({{"op", "unescape"}, {"seed", 20260}, {"count", 10000}});
    const QJsonArray pairs = reference.value("pairs").toArray();
    ASSERT_EQ(pairs.size(), 10000);
    int mismatches = 0;
    for (const QJsonValue& pair : pairs) {
        const QString input = pair.toArray().at(0).toString();
        const QString expected = pair.toArray().at(1).toString();
        // The right side of && runs only on a difference, so each mismatch is counted but just the
        // first five are printed.
        if (decode_html_entities(input) != expected && ++mismatches <= 5) {
            ADD_FAILURE() << input.toStdString() << " -> " << decode_html_entities(input).toStdString() << " expected "
                          << expected.toStdString();
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Overrides no more than it needs to be created, so calls to the remaining methods reach the base
// class.
class PlainProvider : public TranslationProvider {
  public:
    QString id() const override { return "plain"; }
    QString display_name() const override { return "Plain"; }
    bool is_configured() const override { return true; }
    TranslationResult translate(const TranslationRequest&) override { return {}; }
    BatchLimits batch_limits() const override { return {}; }
};

TEST(ProviderInterface, DefaultsOfTheBase)
{
    PlainProvider provider;
    // The base reports a missing batch translation as a failed result, whereas list_models below
    // throws.
    const BatchTranslationResult batch = provider.translate_batch({"a"}, {});
    EXPECT_FALSE(batch.success);
    EXPECT_EQ(batch.error_kind, TranslationErrorKind::Other);
    EXPECT_EQ(batch.error, "Batch translation is not supported by this engine");
    EXPECT_EQ(provider.display_label("Name"), "Name");
    try {
        provider.list_models();
        // Reached only if nothing was thrown; without it a silent return would pass the test.
        ADD_FAILURE() << "list_models returned";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "list_models not implemented");
    }
}

TEST(ProviderRegistry, BuiltinsInTheirFixedOrder)
{
    const auto service = make_translation_service(std::make_shared<MemoryTranslationConfig>());
    // A list and not a set, because the order of the providers is part of what is checked.
    QStringList ids;
    for (const ProviderMetadata& m : service->registry->list_metadata()) {
        ids << m.id;
    }
    EXPECT_EQ(ids, QStringList({"deepl", "amazon", "google", "azure", "baidu", "tencent", "volcengine", "youdao",
                                "deepseek", "custom_llm", "custom_llm_2", "custom_llm_3"}));
    // Ids are trimmed and compared in lower case, so " DeepL " finds "deepl".
    EXPECT_EQ(service->registry->create(" DeepL ", {})->id(), "deepl");
    EXPECT_EQ(service->registry->create("DEEPL", {})->id(), "deepl");
    const auto slot = service->registry->create("custom_llm_3", {{"name", "Mine"}});
    EXPECT_EQ(slot->id(), "custom_llm_3");
    // The configured name "Mine" does not change the provider's display name; the slot keeps its
    // own.
    EXPECT_EQ(slot->display_name(), "Custom LLM-3");
    for (const QString& bad : {QString("deepl2"), QString()}) {
        try {
            service->registry->create(bad, {});
            ADD_FAILURE() << "created " << bad.toStdString();
        } catch (const std::invalid_argument& e) {
            // The message repeats the id as it was given, so for an empty id it ends after the
            // colon and the blank.
            EXPECT_EQ(QString::fromUtf8(e.what()), "Unknown translation provider: " + bad);
        }
    }
}

TEST(ProviderRegistry, ReRegistrationKeepsThePlaceAndReplacesTheRest)
{
    ProviderRegistry registry;
    register_builtin_providers(registry);
    // The record carries neither an id nor a name; both come from the other arguments, with "
    // Google" cleaned to "google".
    ProviderMetadata record;
    record.description = "replaced";
    registry.register_provider(
        " Google", [](const ProviderConfig&) { return std::make_unique<PlainProvider>(); }, record, "G2");
    // Index 2 is the place of the built-in "google": registering an id again replaces the record
    // and the factory but does not move the entry to the end.
    EXPECT_EQ(registry.list_metadata()[2].id, "google");
    EXPECT_EQ(registry.metadata("google").description, "replaced");
    EXPECT_EQ(registry.metadata("google").display_name, "G2");
    EXPECT_EQ(registry.create("google", {})->id(), "plain");

    // An entry can be registered without a factory or a record; this test reads just its metadata
    // and never creates it.
    registry.register_provider("Extra", {}, std::nullopt, "X");
    EXPECT_EQ(registry.metadata("extra").display_name, "X");
    // An empty display name falls back to the cleaned id, here "other" and not "Other".
    registry.register_provider("Other", {}, std::nullopt, "");
    EXPECT_EQ(registry.metadata("other").display_name, "other");
    EXPECT_TRUE(registry.metadata("other").fields.empty());
    // An id of blanks is empty after trimming and is refused, as the entry could not be told apart
    // by it.
    EXPECT_THROW(registry.register_provider("  ", {}, std::nullopt, "x"), std::invalid_argument);
}

} // namespace
} // namespace velqa
