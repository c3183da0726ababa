/*
 * Renders emoji into images on worker threads and hands them back to the GUI thread. request puts
 * emoji on queue_ and starts loaders; a loader takes batches under mutex_, renders them unlocked
 * and posts them to deliver, which fills images_ and arms the timer behind ready. generation_ ties
 * a batch to the sizes it was rendered for: configure and release raise it, and deliver discards
 * batches with an older number. mutex_ guards what the loaders share, while images_ is touched on
 * the GUI thread alone.
 */
#include "clipboard/emoji/emoji_images.h"

#include <QFont>
#include <QFontMetricsF>
#include <QMetaObject>
#include <QMutexLocker>
#include <QPainter>
#include <QRunnable>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace velqa::clipboard {

namespace {

int emoji_images_rounded(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

// Takes batches off the provider's queue until it is empty, rendering outside the lock.
class EmojiLoader : public QRunnable {
  public:
    explicit EmojiLoader(EmojiImages* owner) : owner_(owner) {}

    void run() override
    {
        for (;;) {
            QStringList batch;
            int generation = 0;
            int glyph = 0;
            int side = 0;
            double ratio = 1.0;
            {
                const QMutexLocker lock(&owner_->mutex_);
                // Finding the queue empty and leaving the count happen under one lock. Otherwise
                // request could add work while counting on a loader that has already decided to
                // stop.
                if (owner_->stopping_ || owner_->queue_.isEmpty()) {
                    --owner_->running_;
                    return;
                }
                const qsizetype take = std::min<qsizetype>(EmojiImages::kBatch, owner_->queue_.size());
                batch = owner_->queue_.mid(0, take);
                owner_->queue_.remove(0, take);
                // The generation is read together with the batch and the sizes, so the number
                // describes exactly what is rendered below.
                generation = owner_->generation_;
                ratio = owner_->ratio_;
                glyph = emoji_images_rounded(owner_->glyph_size_ * ratio);
                side = emoji_images_rounded(owner_->image_size_ * ratio);
            }
            EmojiImages::Rendered rendered;
            rendered.reserve(batch.size());
            for (const QString& emoji : batch)
                rendered.append({emoji, render_emoji_image(emoji, glyph, side, ratio)});
            EmojiImages* owner = owner_;
            // Queued to the owner's thread, with the owner as context: if it is destroyed first,
            // Qt drops the call.
            QMetaObject::invokeMethod(
                owner, [owner, generation, rendered] { owner->deliver(generation, rendered); }, Qt::QueuedConnection);
        }
    }

  private:
    EmojiImages* owner_;
};

const QStringList& emoji_font_families()
{
    static const QStringList families = {QStringLiteral("Segoe UI Emoji"), QStringLiteral("Apple Color Emoji"),
                                         QStringLiteral("Noto Color Emoji")};
    return families;
}

QString emoji_shaping_form(const QString& emoji)
{
    // The text shaper splits a sequence at a presentation selector right before a joiner, so
    // "❤️‍🔥" came out as a heart beside a flame; the font's own sequence has no selector there.
    QString shaped = emoji;
    shaped.replace(QStringLiteral("\uFE0F\u200D"), QStringLiteral("\u200D"));
    return shaped;
}

QImage render_emoji_image(const QString& emoji, int glyph_pixels, int image_pixels, double ratio)
{
    QImage image(image_pixels, image_pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QString text = emoji_shaping_form(emoji);
    QFont font;
    font.setFamilies(emoji_font_families());
    font.setPixelSize(std::max(1, glyph_pixels));
    // A sequence the font cannot join is several glyphs wide: smaller, it still fits the square.
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    // The size shrinks in proportion: at 44 pixels in a square of 56, an advance of 110 gives
    // floor(44 * 56 / 110) = 22.
    if (advance > image_pixels)
        font.setPixelSize(std::max(1, int(std::floor(glyph_pixels * image_pixels / advance))));
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
    }
    // Set after painting, because the font size and image.rect() above are in device pixels; a
    // ratio set earlier would make the painter scale them again.
    image.setDevicePixelRatio(ratio);
    return image;
}

EmojiImages::EmojiImages(QObject* parent) : QObject(parent)
{
    // One thread is left for the GUI: 4 give 3 loaders, 12 give the maximum of 6, and 1 still
    // gives 1.
    pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 6));
    pool_.setExpiryTimeout(10'000);
    ready_timer_.setSingleShot(true);
    ready_timer_.setInterval(16);
    connect(&ready_timer_, &QTimer::timeout, this, &EmojiImages::ready);
}

EmojiImages::~EmojiImages()
{
    {
        const QMutexLocker lock(&mutex_);
        stopping_ = true;
        queue_.clear();
    }
    // Waits without the lock, since a loader needs it to see stopping_ and leave. The wait also
    // keeps owner_ valid for loaders in the middle of a batch.
    pool_.waitForDone();
}

void EmojiImages::configure(int glyph_size, int image_size, double device_pixel_ratio)
{
    {
        const QMutexLocker lock(&mutex_);
        if (glyph_size == glyph_size_ && image_size == image_size_ && qFuzzyCompare(ratio_, device_pixel_ratio))
            return;
        ++generation_;
        queue_.clear();
        // Forgetting the pending emoji lets them be requested again at the new size, even while a
        // loader still holds the old batch.
        pending_.clear();
        glyph_size_ = glyph_size;
        image_size_ = image_size;
        ratio_ = device_pixel_ratio;
    }
    images_.clear();
}

// An emoji with an image is skipped, one in pending_ is not queued twice, and the rest are new.
// Duplicates within emojis fall under the second case. Urgent ones keep their order among
// themselves.
void EmojiImages::request(const QStringList& emojis, bool urgent)
{
    const QMutexLocker lock(&mutex_);
    if (glyph_size_ <= 0)
        return;
    QStringList front;
    for (const QString& emoji : emojis) {
        if (images_.contains(emoji))
            continue;
        if (pending_.contains(emoji)) {
            // Queued ones move to the front; one a loader holds already is on its way.
            if (urgent && queue_.removeOne(emoji))
                front << emoji;
            continue;
        }
        pending_.insert(emoji);
        if (urgent)
            front << emoji;
        else
            queue_ << emoji;
    }
    if (!front.isEmpty())
        queue_ = front + queue_;
    start_loaders();
}

// Call with mutex_ held. Loaders are added until they cover the queue at one batch apiece: 20
// queued emoji start 4 of them, if the pool allows that many.
void EmojiImages::start_loaders()
{
    while (running_ < pool_.maxThreadCount() && running_ * kBatch < queue_.size()) {
        ++running_;
        pool_.start(new EmojiLoader(this), 0);
    }
}

void EmojiImages::deliver(int generation, const Rendered& rendered)
{
    {
        const QMutexLocker lock(&mutex_);
        if (generation != generation_)
            return;
        for (const auto& [emoji, image] : rendered) {
            images_.insert(emoji, image);
            pending_.remove(emoji);
        }
    }
    // A running timer is not restarted, so a steady stream of batches cannot keep putting ready
    // off.
    if (!ready_timer_.isActive())
        ready_timer_.start();
}

void EmojiImages::release()
{
    {
        const QMutexLocker lock(&mutex_);
        ++generation_;
        queue_.clear();
        pending_.clear();
    }
    images_.clear();
}

QStringList EmojiImages::queued() const
{
    const QMutexLocker lock(&mutex_);
    return queue_;
}

int EmojiImages::generation() const
{
    const QMutexLocker lock(&mutex_);
    return generation_;
}

} // namespace velqa::clipboard
