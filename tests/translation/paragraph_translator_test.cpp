// The paragraph translator: planning and failure handling with a scripted provider, and batches,
// splits and the slow-down under rate limiting against the chat-completion stand-in.
#include "tests/translation/standin.h"
#include "translation/language_codes.h"
#include "translation/paragraph_translator.h"
#include "translation/providers/custom_llm_provider.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace velqa {
namespace {

using K = TranslationErrorKind;

// Answers from a script: each text's translation is "T(" + text + ")" unless the text is listed in
// failures, which fail with their kind. Records every call.
class ScriptedProvider : public TranslationProvider {
  public:
    // One request at a time keeps the recorded calls in order. The vectors below have no lock, and
    // the tests index them by position.
    explicit ScriptedProvider(BatchLimits limits) : limits_(limits) { parallel_requests = 1; }
    QString id() const override { return "scripted"; }
    QString display_name() const override { return "Scripted"; }
    bool is_configured() const override { return true; }
    BatchLimits batch_limits() const override { return limits_; }
    TranslationResult translate(const TranslationRequest& request) override
    {
        if (on_call) {
            on_call();
        }
        calls.push_back({request.text});
        if (failures.contains(request.text)) {
            return TranslationResult::failure(failures.value(request.text), "failed " + request.text);
        }
        // The padding checks that the caller trims a single reply: the tests expect "T(a)", not "
        // T(a)  ".
        return TranslationResult::succeeded("  T(" + request.text + ")  ", {});
    }
    BatchTranslationResult translate_batch(const QList<QString>& texts, const TranslationRequest& request) override
    {
        calls.push_back(texts);
        // Only batches record a context. A text sent through translate() adds to calls but not to
        // contexts, so the two vectors can drift apart by index.
        contexts.push_back(request.options.value("context").toString());
        QList<QString> out;
        for (const QString& t : texts) {
            // One listed text fails the whole batch; the translations gathered before it are
            // dropped.
            if (failures.contains(t)) {
                return BatchTranslationResult::failure(failures.value(t), "failed " + t);
            }
            out << "T(" + t + ")";
        }
        return BatchTranslationResult::succeeded(out, {});
    }

    BatchLimits limits_;
    QHash<QString, K> failures;
    std::vector<QList<QString>> calls;
    std::vector<QString> contexts;
    std::function<void()> on_call;
};

TranslationRequest base_request()
{
    // The text is left empty because the paragraph translator puts each paragraph's own text into
    // the request it sends.
    return make_translation_request("", "zh-Hans", std::nullopt, false, 10, {});
}

TEST(ParagraphPlanning, BlankAndRepeatedTextsCostNoRequest)
{
    // At most one text goes into a request, and a character limit of 0 does not keep texts out.
    ScriptedProvider provider({1, 0});
    std::vector<TranslationProvider*> providers{&provider};
    std::vector<std::pair<int, QString>> seen;
    const auto result = translate_paragraphs({"a", "  ", "b", "a"}, providers, base_request(), nullptr,
                                             [&seen](int i, const QString& t) { seen.emplace_back(i, t); });
    EXPECT_EQ(result.translations, QList<QString>({"T(a)", "", "T(b)", "T(a)"}));
    EXPECT_EQ(provider.calls.size(), 2u);
    EXPECT_EQ(result.untranslated_count, 0);
    // Only what was sent counts: "a" and "b" make 2, while the repeated "a" and the blank add
    // nothing.
    EXPECT_EQ(result.translated_characters, 2);
    // The repeat at index 3 is reported together with index 0, before "b" is. The blank at index 1
    // gets no callback.
    EXPECT_EQ(seen, (std::vector<std::pair<int, QString>>{{0, "T(a)"}, {3, "T(a)"}, {2, "T(b)"}}));

    const auto blanks = translate_paragraphs({" ", ""}, providers, base_request(), nullptr, {});
    EXPECT_EQ(blanks.translations, QList<QString>({"", ""}));
    EXPECT_EQ(provider.calls.size(), 2u);
    // Without a provider the run fails, yet the list of translations still has one entry per input
    // text.
    const auto none = translate_paragraphs({"a"}, {}, base_request(), nullptr, {});
    EXPECT_TRUE(none.failed);
    EXPECT_EQ(none.translations, QList<QString>({""}));
}

TEST(ParagraphPlanning, CharacterLimitClosesBatchesAndContextPrecedesThem)
{
    ScriptedProvider provider({8, 900});
    std::vector<TranslationProvider*> providers{&provider};
    QList<QString> texts;
    for (int i = 0; i < 10; ++i) {
        texts << QString(100, QChar('a' + i));
    }
    // The long text lands between "d" and "e" and exceeds 900 characters by itself. The first
    // batch therefore closes at 4 texts (400 characters) instead of 8, the long text goes alone,
    // and the remaining 6 texts (600 characters) share the last request.
    texts.insert(4, QString(2000, 'z'));
    const auto result = translate_paragraphs(texts, providers, base_request(), nullptr, {});
    ASSERT_EQ(provider.calls.size(), 3u);
    EXPECT_EQ(provider.calls[0].size(), 4);
    EXPECT_EQ(provider.calls[1].size(), 1);
    EXPECT_EQ(provider.calls[2].size(), 6);
    // Nothing precedes the first batch. The lone long text went through translate() and left no
    // context, so contexts[1] belongs to calls[2]: its neighbours are the 100 "d" units, kept
    // whole, and the "z" text, cut from 2000 to 240.
    EXPECT_EQ(provider.contexts[0], "");
    // The two texts before the batch, each cut to 240 units.
    EXPECT_EQ(provider.contexts[1], QString(100, 'd') + "\n" + QString(240, 'z'));
    EXPECT_EQ(result.untranslated_count, 0);
}

TEST(ParagraphFailures, StoppingKindsEndTheRunAndSingleTextsAreGivenUp)
{
    ScriptedProvider provider({1, 0});
    // "b" is refused for itself and is given up while the run goes on. "c" fails with a kind that
    // would hit later texts too, so "d" is never sent: 3 calls, 3 texts untranslated.
    provider.failures = {{"b", K::InvalidRequest}, {"c", K::Authentication}};
    std::vector<TranslationProvider*> providers{&provider};
    const auto result = translate_paragraphs({"a", "b", "c", "d"}, providers, base_request(), nullptr, {});
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.error, "failed c");
    EXPECT_EQ(result.translations, QList<QString>({"T(a)", "", "", ""}));
    EXPECT_EQ(result.untranslated_count, 3);
    EXPECT_EQ(provider.calls.size(), 3u);
}

TEST(ParagraphFailures, ServerErrorsRetryOnceThenStopWithoutFailing)
{
    ScriptedProvider provider({1, 0});
    provider.failures = {{"b", K::ServiceUnavailable}};
    std::vector<TranslationProvider*> providers{&provider};
    const auto result = translate_paragraphs({"a", "b", "c"}, providers, base_request(), nullptr, {});
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(result.error, "failed b");
    // The calls are "a", "b" and "b" again. After the second failure the run ends, so "c" stays
    // empty although failed is false; error still tells why.
    EXPECT_EQ(provider.calls.size(), 3u);
    EXPECT_EQ(result.translations, QList<QString>({"T(a)", "", ""}));
}

TEST(ParagraphFailures, ASetCancelEventSkipsEveryRequest)
{
    ScriptedProvider provider({1, 0});
    std::vector<TranslationProvider*> providers{&provider};
    CancelEvent cancel;
    // Set before the run starts, so not even the first text may reach the provider.
    cancel.cancel();
    const auto result = translate_paragraphs({"a", "b"}, providers, base_request(), &cancel, {});
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(provider.calls.empty());
}

class ParagraphStandIn : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin.started());
        standin.reset();
        for (int i = 0; i < 16; ++i) {
            owned.push_back(std::make_unique<CustomLLMProvider>(test::standin_config("custom_llm")));
            providers.push_back(owned.back().get());
        }
        // Leaves as many providers as one of them allows in parallel. That number must not exceed
        // the 16 created above, since resize would then append null pointers. owned keeps the
        // objects behind the raw pointers alive.
        providers.resize(owned.front()->parallel_requests);
    }

    static QList<QString> paragraphs(int count)
    {
        QList<QString> texts;
        for (int i = 0; i < count; ++i) {
            // Each paragraph has exactly 100 units: three digits, a blank and 96 letters. The
            // number keeps paragraphs distinct once the letters repeat after 26; equal texts would
            // be merged into one request.
            texts << QStringLiteral("%1 ").arg(i, 3, 10, QChar('0')) + QString(96, QChar('a' + i % 26));
        }
        return texts;
    }

    std::vector<int> batch_sizes()
    {
        std::vector<int> sizes;
        for (const QJsonValue& entry : standin.requests("llm")) {
            sizes.push_back(static_cast<int>(entry.toObject().value("texts").toArray().size()));
        }
        return sizes;
    }

    test::StandIn standin;
    std::vector<std::unique_ptr<CustomLLMProvider>> owned;
    std::vector<TranslationProvider*> providers;
};

TEST_F(ParagraphStandIn, TenParagraphsGoInBatchesOfEightAndTwo)
{
    const QList<QString> texts = paragraphs(10);
    const auto result = translate_paragraphs(texts, providers, base_request(), nullptr, {});
    EXPECT_EQ(result.untranslated_count, 0) << result.error.toStdString();
    EXPECT_EQ(result.translations.first(), "<" + texts.first() + ">");
    std::vector<int> sizes = batch_sizes();
    // The batches run in parallel, so their order in the log is not fixed.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{2, 8}));
    EXPECT_EQ(result.translated_characters, 1000);
}

TEST_F(ParagraphStandIn, AShortReplySplitsTheBatchInHalves)
{
    standin.set_mode("llm", "short_once");
    const auto result = translate_paragraphs(paragraphs(10), providers, base_request(), nullptr, {});
    EXPECT_EQ(result.untranslated_count, 0);
    // The error of the short reply is kept although the halves were then translated. The batch of
    // 8 is asked again as 4 and 4, beside the untouched batch of 2.
    EXPECT_EQ(result.error, "Custom LLM-1 returned 7 translations for 8 texts");
    std::vector<int> sizes = batch_sizes();
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{2, 4, 4, 8}));
}

TEST_F(ParagraphStandIn, RateLimitingHalvesConcurrencyThenSpacesStarts)
{
    standin.set_mode("llm", "rate429", 0.3);
    const auto result = translate_paragraphs(paragraphs(40), providers, base_request(), nullptr, {});
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(result.untranslated_count, 40);
    EXPECT_EQ(result.error, "Rate limit reached");
    // Waves: the requests that start together. After a slowdown the next start is at least a
    // second away, while the requests of one wave start at once, so a gap of half a second parts
    // the waves. A loaded machine may answer one wave's requests far apart, which is why the
    // waves are not told apart by the answers.
    std::vector<double> starts;
    for (const QJsonValue& value : standin.requests("llm")) {
        starts.push_back(value.toObject().value("t_start").toDouble());
    }
    // The log need not be in order of starting, and the gaps below need ascending times.
    std::sort(starts.begin(), starts.end());
    std::vector<int> wave_sizes;
    std::vector<double> wave_starts;
    for (size_t i = 0; i < starts.size(); ++i) {
        // The first request opens a wave by itself; testing i first also keeps starts[i - 1] in
        // range.
        if (i == 0 || starts[i] - starts[i - 1] >= 0.5) {
            wave_sizes.push_back(0);
            wave_starts.push_back(starts[i]);
        }
        ++wave_sizes.back();
    }
    // 40 paragraphs make 5 batches. Four start at once, then two, then one at a time, and after 9
    // refused requests the run gives up with nothing translated.
    EXPECT_EQ(wave_sizes, (std::vector<int>{4, 2, 1, 1, 1}));
    for (size_t i = 1; i < wave_starts.size(); ++i) {
        EXPECT_GE(wave_starts[i] - wave_starts[i - 1], 1.0) << "wave " << i;
    }
}

} // namespace
} // namespace velqa
