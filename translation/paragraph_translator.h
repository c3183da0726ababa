#pragma once
// Translates the many paragraphs of an image: blank and repeated texts cost no request, the rest
// go in batches within the provider's limits, several at once (one provider instance per thread),
// paced by the provider's interval, slowing down, splitting, retrying or stopping by error kind.
// Threads: blocks the caller; runs up to fifteen threads of its own; on_translated is called under
// the run's mutex from whichever thread applied the batch.

#include "http/cancel_event.h"
#include "translation/translation_provider.h"

#include <functional>
#include <vector>

namespace velqa {

struct ParagraphTranslationResult {
    QList<QString> translations;
    int untranslated_count = 0;
    QString error;
    bool failed = false;
    bool cancelled = false;
    qint64 translated_characters = 0;
};

ParagraphTranslationResult translate_paragraphs(const QList<QString>& texts,
                                                const std::vector<TranslationProvider*>& providers,
                                                const TranslationRequest& request, CancelEvent* cancel,
                                                const std::function<void(int, const QString&)>& on_translated);

} // namespace velqa
