#pragma once
// Ready-made images of emoji glyphs for the emoji page: a colour emoji font is too slow to draw
// thousands of cells while painting, so glyphs are rendered into transparent images on a private
// pool, a few at a time, kept in memory and announced by ready (at most once per 16 ms). Urgent
// requests (what is on screen) go before background ones. image, request, configure, release and
// the deliveries run on the GUI thread; the pool renders.

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <utility>

namespace velqa::clipboard {

// The families an emoji is drawn with, first one with the glyph wins.
const QStringList& emoji_font_families();
// The emoji as the font draws it: without a presentation selector right before a joiner.
QString emoji_shaping_form(const QString& emoji);
// One emoji centred in a transparent square of image_size logical pixels at ratio, smaller
// when the font draws it as several glyphs.
QImage render_emoji_image(const QString& emoji, int glyph_pixels, int image_pixels, double ratio);

class EmojiImages : public QObject {
    Q_OBJECT

  public:
    static constexpr int kBatch = 6;

    explicit EmojiImages(QObject* parent = nullptr);
    ~EmojiImages() override;

    // Sizes in logical pixels; a change drops every image and every batch in flight.
    void configure(int glyph_size, int image_size, double device_pixel_ratio);
    // Ignored before the first configure.
    void request(const QStringList& emojis, bool urgent);
    QImage image(const QString& emoji) const { return images_.value(emoji); }
    // Drops the images and the queued work, keeping the sizes.
    void release();

    int max_threads() const { return pool_.maxThreadCount(); }
    QStringList queued() const;
    int generation() const;

  signals:
    void ready();

  private:
    friend class EmojiLoader;
    using Rendered = QList<std::pair<QString, QImage>>;
    void deliver(int generation, const Rendered& images);
    void start_loaders();

    mutable QMutex mutex_;
    QStringList queue_;
    QSet<QString> pending_;
    int generation_ = 0;
    int glyph_size_ = 0;
    int image_size_ = 0;
    double ratio_ = 1.0;
    int running_ = 0;
    bool stopping_ = false;
    QHash<QString, QImage> images_;
    QThreadPool pool_;
    QTimer ready_timer_;
};

} // namespace velqa::clipboard
