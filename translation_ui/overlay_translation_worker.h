#pragma once
// The background run of one in-place translation: recognises the image (unless the blocks are
// given), groups the lines into paragraph blocks, translates the paragraphs in parallel batches
// and reports each translated block the moment its batch comes back. A run ends with exactly one
// finished_signal, or with none when it was cancelled. What the engine was paid for is counted
// against the provider's monthly quota whatever the outcome.
//
// Made, configured, started and cancelled on the GUI thread; run() and every signal on the
// worker's threads (the paragraph translator's callback may come from any of its threads, one
// at a time). Deletes itself later once its thread ends, when the owner connects it so.

#include "http/cancel_event.h"
#include "translation/translation_service.h"
#include "translation_ui/overlay_block.h"

#include <QHash>
#include <QImage>
#include <QThread>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace velqa {

class OverlayTranslationWorker : public QThread {
    Q_OBJECT
  public:
    OverlayTranslationWorker(const QImage& image, const QVariantMap& options,
                             std::shared_ptr<TranslationService> service, QObject* parent = nullptr);
    ~OverlayTranslationWorker() override;

    // Blocks an earlier run recognised; recognition is then skipped. Before start().
    void set_blocks(const QList<OverlayTextBlock>& given);
    // Any thread, any time, more than once; does not wait.
    void cancel();
    // The notice of a run that left some paragraphs untranslated; empty otherwise.
    QString partial_failure_message() const;

    const QString& target_language() const { return target_lang; }
    const QString& sentence_splitting() const { return split_sentences; }
    bool keeps_formatting() const { return preserve_formatting; }
    bool is_cancelled() const { return cancelled.load(); }

    // Source text to translation, set by the owner before start; read only here.
    QHash<QString, QString> translation_cache;
    // Read by the owner after finished_signal.
    QString error_message;
    qint64 characters_used = 0;
    bool succeeded = false;

  signals:
    void progress_changed(int done, int total);
    void recognized(const QList<velqa::OverlayTextBlock>& blocks);
    void block_translated(int index, const QString& translation);
    void finished_signal(bool ok);

  protected:
    void run() override;

  private:
    void make_providers();
    bool recognise();
    // False when the run ended (failed or cancelled).
    bool translate(const QList<int>& pending, const QStringList& texts);
    void fail(const QString& reason);
    // The paid characters go to the provider's monthly count on the GUI thread.
    void record_usage(qint64 characters) const;

    QImage image;
    QString target_lang;
    QString split_sentences;
    bool preserve_formatting = true;
    std::shared_ptr<TranslationService> service;
    std::vector<std::unique_ptr<TranslationProvider>> providers;
    QString provider_error;
    std::optional<TranslationResult> quota_failure;
    QList<OverlayTextBlock> blocks;
    bool blocks_given = false;
    int failed_count = 0;
    QString failure_reason;
    std::atomic<bool> cancelled{false};
    CancelEvent cancel_event;
};

} // namespace velqa
