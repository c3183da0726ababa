/*
 * Turns a list of texts into a queue of batches over the distinct non-blank ones and lets several
 * workers drain it. Planning happens before any thread starts; after that the queue, pacing and
 * results are shared under one mutex, which is released while a worker waits or calls its
 * provider. A worker takes a batch, reserves a start time, sends the request and applies the
 * outcome, which may store translations, requeue or split the batch, slow the run or stop it.
 * Results are mapped back to the input order once the workers have joined.
 */
#include "translation/paragraph_translator.h"

#include "core/logger.h"

#include <QHash>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace velqa {

namespace {

using Clock = std::chrono::steady_clock;
const QString kTag = QStringLiteral("ParagraphTranslator");

// A run of consecutive entries in unique_texts_, from start for count entries. The retried flag
// marks a batch that has had its last chance after a rate limit or outage.
struct ParagraphBatch {
    int start = 0;
    int count = 0;
    bool retried = false;
};

struct BatchOutcome {
    bool ok = false;
    QList<QString> translations;
    std::optional<TranslationErrorKind> kind;
    QString error;
};

class ParagraphTranslator {
  public:
    ParagraphTranslator(const std::vector<TranslationProvider*>& providers, const TranslationRequest& request,
                        CancelEvent* cancel, const std::function<void(int, const QString&)>& on_translated)
        : providers_(providers), request_(request), cancel_(cancel), on_translated_(on_translated)
    {
    }

    ParagraphTranslationResult run(const QList<QString>& texts);

  private:
    void plan_texts(const QList<QString>& texts);
    void plan_batches();
    void worker_loop(TranslationProvider* provider);
    bool wait_until(Clock::time_point when) const;
    bool keep_spacing();
    BatchOutcome run_batch(TranslationProvider* provider, const ParagraphBatch& batch) const;
    void apply_outcome(const ParagraphBatch& batch, int generation, const BatchOutcome& outcome);
    void store_translation(int index, const QString& text);
    void slow_down_line(const QString& error) const
    {
        log_warning(LogMessage(QStringLiteral("translation slowed to %1 at a time: %2").arg(concurrency_).arg(error),
                               {}, false),
                    kTag);
    }

    // Held by reference, as are the request and the callback, so the caller's objects must outlive
    // the run.
    const std::vector<TranslationProvider*>& providers_;
    const TranslationRequest& request_;
    CancelEvent* cancel_;
    const std::function<void(int, const QString&)>& on_translated_;
    // These three lists are filled by plan_texts and not changed afterwards, which lets workers
    // read them without the lock.
    QList<QString> unique_texts_;
    QList<int> text_slots_;
    QList<QList<int>> occurrences_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<ParagraphBatch> queue_;
    QList<QString> translations_;
    int in_flight_ = 0;
    int concurrency_ = 1;
    int interval_ms_ = 0;
    // Counts slowdowns and serves as a generation number: a batch remembers the value at its
    // start, so a late failure can be told from one under the current pace.
    int slowdowns_ = 0;
    Clock::time_point next_start_;
    Clock::time_point last_start_;
    bool started_any_ = false;
    qint64 translated_characters_ = 0;
    bool batching_enabled_ = true;
    bool batch_succeeded_ = false;
    int split_count_ = 0;
    bool stop_ = false;
    bool failed_ = false;
    bool cancelled_ = false;
    QString error_;
};

// For the texts "a", " ", "a" this gives one unique text, slots 0, -1, 0 and occurrences 0 and 2.
// Texts are compared untrimmed, so a difference in surrounding spaces makes a separate entry.
void ParagraphTranslator::plan_texts(const QList<QString>& texts)
{
    QHash<QString, int> index_of;
    for (int i = 0; i < texts.size(); ++i) {
        const QString& text = texts[i];
        if (text.trimmed().isEmpty()) {
            text_slots_ << -1;
            continue;
        }
        auto found = index_of.constFind(text);
        int slot = 0;
        if (found == index_of.constEnd()) {
            slot = static_cast<int>(unique_texts_.size());
            index_of.insert(text, slot);
            unique_texts_ << text;
            occurrences_.append(QList<int>());
        } else {
            slot = *found;
        }
        text_slots_ << slot;
        occurrences_[slot] << i;
    }
    translations_.resize(unique_texts_.size());
}

// Limits and pace come from the first provider and apply to all of them. With a limit of 100
// characters and lengths 60, 50 and 30, the batches are 60 alone, then 50 with 30, if the entry
// limit allows two.
void ParagraphTranslator::plan_batches()
{
    const BatchLimits limits = providers_[0]->batch_limits();
    const int max_entries = std::max(1, limits.max_entries);
    int index = 0;
    const int total = static_cast<int>(unique_texts_.size());
    while (index < total) {
        ParagraphBatch batch{index, 0, false};
        qsizetype characters = 0;
        while (index < total && batch.count < max_entries) {
            const qsizetype length = unique_texts_[index].size();
            // The first text is admitted whatever its length; otherwise an oversized one would
            // leave the batch empty and the loop would never advance. A character limit of zero or
            // less means none.
            if (batch.count > 0 && limits.max_characters > 0 && characters + length > limits.max_characters) {
                break;
            }
            characters += length;
            ++batch.count;
            ++index;
        }
        queue_.push_back(batch);
    }
    concurrency_ = std::min(static_cast<int>(providers_.size()), std::max(1, providers_[0]->parallel_requests));
    interval_ms_ = std::max(0, providers_[0]->request_interval_ms);
    next_start_ = Clock::now();
}

ParagraphTranslationResult ParagraphTranslator::run(const QList<QString>& texts)
{
    ParagraphTranslationResult result;
    if (providers_.empty()) {
        result.translations = QList<QString>(texts.size());
        result.failed = true;
        return result;
    }
    plan_texts(texts);
    plan_batches();
    // The calling thread works too, so one fewer thread is created. Each worker keeps its own
    // provider, and if every text was blank the queue is empty and nothing is called.
    const int threads = std::min(static_cast<int>(queue_.size()), concurrency_);
    std::vector<std::thread> workers;
    for (int i = 1; i < threads; ++i) {
        workers.emplace_back([this, i] { worker_loop(providers_[i]); });
    }
    if (threads >= 1) {
        worker_loop(providers_[0]);
    }
    // Joining comes before the results are read, because the code below uses the shared members
    // without the lock.
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (int slot : text_slots_) {
        const QString text = slot < 0 ? QString() : translations_[slot];
        // Counted per input position, so a repeated text that failed counts each time, while a
        // blank one does not count at all.
        if (slot >= 0 && text.isEmpty()) {
            ++result.untranslated_count;
        }
        result.translations << text;
    }
    result.error = error_;
    result.failed = failed_;
    result.cancelled = cancelled_;
    result.translated_characters = translated_characters_;
    return result;
}

bool ParagraphTranslator::wait_until(Clock::time_point when) const
{
    // Rounded up, never down: a start is never early.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
    if (cancel_) {
        return cancel_->wait_for(static_cast<int>(wait));
    }
    if (wait > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
    return false;
}

// Returns true if cancelled while waiting. The time is checked again after each wait, since
// another worker may have claimed the slot while the lock was released.
bool ParagraphTranslator::keep_spacing()
{
    // The reserved times are interval apart, but a thread may wake late and the next one on time:
    // the actual starts keep the interval too, so the service never sees requests closer.
    for (;;) {
        std::unique_lock lock(mutex_);
        const Clock::time_point now = Clock::now();
        const Clock::time_point earliest = last_start_ + std::chrono::milliseconds(interval_ms_);
        if (!started_any_ || now >= earliest) {
            last_start_ = now;
            started_any_ = true;
            return false;
        }
        lock.unlock();
        if (wait_until(earliest)) {
            return true;
        }
    }
}

void ParagraphTranslator::worker_loop(TranslationProvider* provider)
{
    ScopedCancelEvent scoped(cancel_);
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stop_) {
            break;
        }
        if (queue_.empty()) {
            // An empty queue is not the end while requests are running: a failing batch can come
            // back whole or in halves. Leaving now would lose workers for it.
            if (in_flight_ > 0) {
                wake_.wait(lock);
                continue;
            }
            break;
        }
        // The limit can fall below the number of threads after a slowdown; the surplus workers
        // then sleep here.
        if (in_flight_ >= concurrency_) {
            wake_.wait(lock);
            continue;
        }
        const ParagraphBatch batch = queue_.front();
        queue_.pop_front();
        if (batch.count > 1 && !batching_enabled_) {
            // Pushed in reverse so the lowest index ends up at the front and texts are still sent
            // in order.
            for (int i = batch.count - 1; i >= 0; --i) {
                queue_.push_front({batch.start + i, 1, false});
            }
            continue;
        }
        ++in_flight_;
        const int generation = slowdowns_;
        // Reserves a slot under the lock before waiting. With a 200 ms interval, two workers
        // arriving together get starts 0 and 200 ms from now.
        const Clock::time_point start = std::max(Clock::now(), next_start_);
        next_start_ = start + std::chrono::milliseconds(interval_ms_);
        lock.unlock();

        bool skip = wait_until(start);
        if (!skip) {
            skip = keep_spacing();
        }
        BatchOutcome outcome;
        if (!skip) {
            try {
                outcome = run_batch(provider, batch);
            } catch (const std::exception& e) {
                outcome.error = QString::fromUtf8(e.what());
            }
        }

        lock.lock();
        --in_flight_;
        // Cancellation wins over the outcome, so even a finished translation is dropped. After a
        // stop for another reason, a success is still stored but a failure is ignored, as it could
        // only requeue work or change the error.
        if (cancel_ && cancel_->is_cancelled()) {
            cancelled_ = true;
            stop_ = true;
        } else if (!stop_ || outcome.ok) {
            apply_outcome(batch, generation, outcome);
        }
        // Wakes all waiters, since the queue, the free slots and the stop flag may all have
        // changed.
        wake_.notify_all();
    }
    wake_.notify_all();
}

BatchOutcome ParagraphTranslator::run_batch(TranslationProvider* provider, const ParagraphBatch& batch) const
{
    TranslationRequest request = request_;
    BatchOutcome outcome;
    if (batch.count == 1) {
        request.text = unique_texts_[batch.start];
        const TranslationResult result = provider->translate(request);
        outcome.ok = result.success;
        outcome.translations = {result.text};
        outcome.kind = result.error_kind;
        outcome.error = result.error;
        return outcome;
    }
    QStringList context;
    // Up to two preceding source texts, cut to 240 UTF-16 units each, go along as context. A lone
    // text is sent without it, and so is a batch starting at index 0.
    for (int i = std::max(0, batch.start - 2); i < batch.start; ++i) {
        context << unique_texts_[i].left(240);
    }
    if (!context.isEmpty()) {
        request.options.insert("context", context.join('\n'));
    }
    const BatchTranslationResult result =
        provider->translate_batch(unique_texts_.mid(batch.start, batch.count), request);
    // A reply with the wrong number of texts cannot be matched to its sources, so it counts as a
    // failure even if the provider reported success.
    outcome.ok = result.success && result.texts.size() == batch.count;
    outcome.translations = result.texts;
    outcome.kind = result.error_kind;
    outcome.error = result.success
                        ? QStringLiteral("%1 translations for %2 texts").arg(result.texts.size()).arg(batch.count)
                        : result.error;
    return outcome;
}

// Runs with the mutex held. Characters are counted once per distinct text and only for a non-empty
// translation, while the callback fires for each place where the text occurs.
void ParagraphTranslator::store_translation(int index, const QString& text)
{
    translations_[index] = text;
    if (!text.isEmpty()) {
        translated_characters_ += code_point_count(unique_texts_[index]);
    }
    if (on_translated_) {
        for (int k : occurrences_[index]) {
            on_translated_(k, text);
        }
    }
}

// Called with the mutex held. Under repeated rate limits a run starting at concurrency 4 and
// interval 0 goes to 2, then 1, then a one-second interval, then one final retry, and then stops.
void ParagraphTranslator::apply_outcome(const ParagraphBatch& batch, int generation, const BatchOutcome& outcome)
{
    if (outcome.ok) {
        if (batch.count > 1) {
            batch_succeeded_ = true;
        }
        for (int i = 0; i < batch.count; ++i) {
            store_translation(batch.start + i, outcome.translations.value(i).trimmed());
        }
        return;
    }
    const TranslationErrorKind kind = outcome.kind.value_or(TranslationErrorKind::Other);
    // The first error is kept even if a retry later succeeds, so a non-empty error alone does not
    // mean the run failed. The fatal kinds below replace it with their own.
    if (error_.isEmpty()) {
        error_ = outcome.error;
    }
    using K = TranslationErrorKind;
    if (kind == K::NotConfigured || kind == K::Authentication || kind == K::QuotaExceeded ||
        kind == K::UnsupportedLanguage) {
        error_ = outcome.error;
        stop_ = true;
        failed_ = true;
        return;
    }
    const bool slowest = concurrency_ <= 1 && interval_ms_ >= 1000;
    // This batch started before a slowdown that is already in force. Of two batches limited
    // together at concurrency 4, the first halves it to 2 and the second is just requeued, not
    // halving it again to 1.
    if (kind == K::RateLimited && generation < slowdowns_) {
        queue_.push_front(batch);
        return;
    }
    if (kind == K::RateLimited && !slowest) {
        if (concurrency_ > 1) {
            concurrency_ /= 2;
        } else {
            interval_ms_ = std::max(interval_ms_, 1000);
        }
        next_start_ = Clock::now() + std::chrono::seconds(1);
        ++slowdowns_;
        queue_.push_front({batch.start, batch.count, false});
        slow_down_line(outcome.error);
        return;
    }
    if (kind == K::RateLimited || kind == K::ServiceUnavailable) {
        // Stops without setting failed_: translations already stored are returned and the
        // remaining texts count as untranslated.
        if (batch.retried) {
            stop_ = true;
            return;
        }
        if (kind == K::RateLimited) {
            interval_ms_ = std::max(interval_ms_, 1000);
            next_start_ = Clock::now() + std::chrono::seconds(1);
        } else {
            concurrency_ = 1;
        }
        ++slowdowns_;
        queue_.push_front({batch.start, batch.count, true});
        slow_down_line(outcome.error);
        return;
    }
    // A single text cannot be split further, so it is given up with an empty result and the run
    // goes on.
    if (batch.count == 1) {
        store_translation(batch.start, QString());
        return;
    }
    // Two splits before any multi-text batch has succeeded suggest that batching does not work
    // here, so the remaining batches are sent text by text. One success ends this counting.
    if (!batch_succeeded_ && ++split_count_ >= 2) {
        batching_enabled_ = false;
    }
    // Halving isolates a text that makes the whole batch fail. A batch of 5 at index 10 becomes 2
    // at 10 and 3 at 12; the later half is pushed first so the earlier one runs first.
    const int half = batch.count / 2;
    queue_.push_front({batch.start + half, batch.count - half, false});
    queue_.push_front({batch.start, half, false});
    log_warning(LogMessage(QStringLiteral("batch of %1 split: %2").arg(batch.count).arg(outcome.error), {}, false),
                kTag);
}

} // namespace

ParagraphTranslationResult translate_paragraphs(const QList<QString>& texts,
                                                const std::vector<TranslationProvider*>& providers,
                                                const TranslationRequest& request, CancelEvent* cancel,
                                                const std::function<void(int, const QString&)>& on_translated)
{
    ParagraphTranslator translator(providers, request, cancel, on_translated);
    return translator.run(texts);
}

} // namespace velqa
