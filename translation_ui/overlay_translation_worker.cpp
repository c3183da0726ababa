/*
 * Translates the text blocks of one image on a background thread. The constructor builds the
 * providers and checks the quota, and run() reports any problem found there. run() obtains the
 * blocks, fills in what the cache knows and gives the rest to translate(), whose callback writes
 * each result back by block index. A failure goes through fail(), which sets the error fields
 * before it emits, while a cancelled recognition or translation returns without a signal.
 * blocks_given, cancelled and the provider list decide how far a run gets.
 */
#include "translation_ui/overlay_translation_worker.h"

#include "core/logger.h"
#include "ocr/ocr_manager.h"
#include "translation/paragraph_translator.h"
#include "translation_ui/overlay_block_builder.h"
#include "ui/i18n.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace velqa {

namespace {

const char* const kOverlayWorkerContext = "OverlayTranslation";
const char* const OVERLAY_TRANSLATION_TAG = "OverlayTranslation";

void register_block_list_type()
{
    // The static initialiser registers the type once however many workers are made. A queued
    // connection carries its arguments through the meta-type system, which has to know the list
    // type.
    static const int id = qRegisterMetaType<QList<velqa::OverlayTextBlock>>();
    Q_UNUSED(id);
}

QString option_text(const QVariantMap& options, const char* key, const char* fallback)
{
    // Only a missing key gives the fallback; a key that is present with an empty value returns
    // that empty value.
    const auto found = options.constFind(QString::fromLatin1(key));
    return found == options.constEnd() ? QString::fromLatin1(fallback) : found->toString();
}

} // namespace

OverlayTranslationWorker::OverlayTranslationWorker(const QImage& source, const QVariantMap& options,
                                                   std::shared_ptr<TranslationService> translation_service,
                                                   QObject* parent)
    : QThread(parent), image(source), service(std::move(translation_service))
{
    register_block_list_type();
    target_lang = option_text(options, "target_lang", "ZH");
    split_sentences = option_text(options, "split_sentences", "nonewlines");
    const auto keep = options.constFind(QStringLiteral("preserve_formatting"));
    preserve_formatting = keep == options.constEnd() ? true : keep->toBool();
    make_providers();
}

OverlayTranslationWorker::~OverlayTranslationWorker() = default;

// Fills the pool that translate() lends out. The first provider says how many requests may run at
// once, and the pool grows to that size: 4 gives four providers, while 0 or less still gives one.
void OverlayTranslationWorker::make_providers()
{
    if (!service)
        return;
    try {
        providers.push_back(service->create_provider({}));
        const int wanted = std::max(1, providers.front()->parallel_requests);
        while (static_cast<int>(providers.size()) < wanted)
            providers.push_back(service->create_provider({}));
    } catch (const std::invalid_argument& e) {
        // Drops a partly filled pool, so that run() sees an empty list and reports provider_error.
        // Exceptions of other types leave the constructor.
        providers.clear();
        provider_error = QString::fromUtf8(e.what());
        return;
    }
    // The result is only stored, because nobody can be connected to this object's signals while it
    // is still being constructed.
    quota_failure = service->check_quota(*providers.front());
}

void OverlayTranslationWorker::set_blocks(const QList<OverlayTextBlock>& given)
{
    blocks = given;
    // The flag, not the length of the list, turns recognition off: an empty list given here makes
    // a run that succeeds with nothing to translate.
    blocks_given = true;
}

void OverlayTranslationWorker::cancel()
{
    // The flag is set before the event, so code that the event wakes already finds cancelled true
    // when it checks.
    cancelled.exchange(true);
    cancel_event.cancel();
    requestInterruption();
}

QString OverlayTranslationWorker::partial_failure_message() const
{
    if (failed_count <= 0)
        return {};
    QString notice =
        velqa::tr("%1 paragraphs could not be translated and were left as they are.", kOverlayWorkerContext)
            .replace(QStringLiteral("%1"), QString::number(failed_count));
    if (!failure_reason.isEmpty())
        notice += QLatin1Char('\n') + failure_reason;
    return notice;
}

void OverlayTranslationWorker::fail(const QString& reason)
{
    // The fields are set before the signal, since a slot may read them as soon as it is called.
    error_message = reason;
    succeeded = false;
    log_warning({"覆盖翻译失败: {reason}", {{"reason", reason}}}, OVERLAY_TRANSLATION_TAG);
    emit finished_signal(false);
}

void OverlayTranslationWorker::run()
{
    // An exception that escaped run() would end the whole process, so standard exceptions become
    // an ordinary failure here.
    try {
        if (providers.empty())
            return fail(provider_error.isEmpty()
                            ? velqa::tr("No translation service is selected.", kOverlayWorkerContext)
                            : provider_error);
        if (!providers.front()->is_configured())
            return fail(velqa::tr("The translation service is not configured yet.", kOverlayWorkerContext));
        if (quota_failure)
            return fail(quota_failure->error);
        emit progress_changed(0, 0);
        if (!blocks_given && !recognise())
            return;

        // pending[k] is the block index of texts[k]. With four blocks of which block 1 is cached,
        // pending is {0, 2, 3}, and a result at position 1 belongs to block 2.
        QList<int> pending;
        QStringList texts;
        for (int i = 0; i < blocks.size(); ++i) {
            OverlayTextBlock& block = blocks[i];
            if (!block.translation.isEmpty())
                continue;
            const auto cached = translation_cache.constFind(block.text);
            // A cached block is announced at once and stays out of the progress total, which
            // counts only paragraphs sent for translation.
            if (cached != translation_cache.constEnd()) {
                block.translation = *cached;
                emit block_translated(i, *cached);
                continue;
            }
            pending << i;
            texts << block.text;
        }
        emit progress_changed(0, static_cast<int>(pending.size()));
        if (!pending.isEmpty() && !translate(pending, texts))
            return;
        if (!cancelled.load()) {
            succeeded = true;
            emit finished_signal(true);
        }
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
}

bool OverlayTranslationWorker::recognise()
{
    const OcrResult result = OCRManager::recognize(image, &cancelled);
    // Checked before the result code, so that a recognition stopped by cancel() is not reported as
    // a failure.
    if (cancelled.load())
        return false;
    if (result.code != OcrResult::CODE_OK) {
        fail(result.message.isEmpty() ? velqa::tr("Text recognition failed.", kOverlayWorkerContext) : result.message);
        return false;
    }
    blocks = split_blocks_by_text_size(image, build_overlay_blocks(result));
    if (blocks.isEmpty()) {
        fail(velqa::tr("No text was recognized in the selection.", kOverlayWorkerContext));
        return false;
    }
    log_info({"覆盖翻译: 识别到 {total} 个段落", {{"total", blocks.size()}}}, OVERLAY_TRANSLATION_TAG);
    // Emitted before any block_translated, whose indexes refer to this list.
    emit recognized(blocks);
    return true;
}

bool OverlayTranslationWorker::translate(const QList<int>& pending, const QStringList& texts)
{
    QVariantMap request_options;
    request_options.insert(QStringLiteral("split_sentences"), split_sentences);
    TranslationRequest request;
    request.target_lang = target_lang;
    request.preserve_formatting = preserve_formatting;
    request.timeout_seconds = 10;
    request.options = request_options;
    const int total = static_cast<int>(pending.size());
    int done = 0;
    // Plain pointers for the call; the worker keeps ownership, and providers is not changed while
    // they are in use.
    std::vector<TranslationProvider*> lent;
    for (const auto& provider : providers)
        lent.push_back(provider.get());
    const ParagraphTranslationResult outcome =
        translate_paragraphs(texts, lent, request, &cancel_event, [&](int position, const QString& text) {
            // A position outside the list gives -1 and is ignored. blocks and done have no lock
            // here, so the calls must not overlap.
            const int index = pending.value(position, -1);
            if (index < 0 || index >= blocks.size())
                return;
            blocks[index].translation = text;
            emit block_translated(index, text);
            emit progress_changed(++done, total);
        });
    // Whatever happens next, the paragraphs already translated were paid for.
    characters_used = outcome.translated_characters;
    record_usage(characters_used);
    if (cancelled.load() || outcome.cancelled)
        return false;
    // Part of a result counts as success: 2 of 5 paragraphs missing sets failed_count to 2, while
    // 5 of 5 missing, or a failed outcome, ends in fail().
    if (!outcome.failed && outcome.untranslated_count < total) {
        failed_count = outcome.untranslated_count;
        failure_reason = outcome.error;
        if (failed_count >= 1)
            log_warning(
                {"覆盖翻译: {count} 个段落未译出: {reason}", {{"count", failed_count}, {"reason", failure_reason}}},
                OVERLAY_TRANSLATION_TAG);
        return true;
    }
    fail(outcome.error.isEmpty() ? velqa::tr("The translation service returned no text.", kOverlayWorkerContext)
                                 : outcome.error);
    return false;
}

void OverlayTranslationWorker::record_usage(qint64 characters) const
{
    if (characters <= 0 || !service || providers.empty())
        return;
    // The settings behind the count belong to the GUI thread; the call outlives this worker and
    // whoever started it, so a run cancelled as its owner closes is still counted.
    const QString provider_id = providers.front()->id();
    // The lambda holds copies of the service pointer, the id and the count, never this. It makes a
    // new provider from the id because the worker's own may be destroyed by the time the event
    // loop gets to it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [service = service, provider_id, characters] {
            try {
                service->record_usage(*service->create_provider(provider_id), characters);
            } catch (const std::exception&) {
                // A provider that can no longer be made has no quota to count against.
            }
        },
        Qt::QueuedConnection);
}

} // namespace velqa
