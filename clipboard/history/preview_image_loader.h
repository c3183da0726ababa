#pragma once
// The hover preview's image loader: a stored history image or a single image file, decoded
// scaled to the preview box on two background threads. Only the newest request answers; while
// two loads run, further requests collapse into one waiting slot. A small cache (20 previews,
// least recently used out first) makes moving back and forth instant. Files on network mounts
// and placeholders of files kept elsewhere are never opened. Requests, answers and the loaded
// signal are on the GUI thread.

#include "clipboard/history/preview_image_source.h"

#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <optional>

class QIODevice;

namespace velqa::clipboard {

class ClipboardManager;

// The preview cache: shared by the loading threads under its mutex.
class PreviewCache {
  public:
    static constexpr int kCapacity = 20;
    QImage find(const QString& key);
    void insert(const QString& key, const QImage& image);
    void clear();
    QStringList keys() const;

  private:
    mutable QMutex mutex_;
    QStringList order_; // most recently used first
    QHash<QString, QImage> images_;
};

// Decodes from device at most box large (aspect kept, never enlarged), EXIF orientation applied,
// asking the reader to decode at the reduced size.
QImage decode_scaled(QIODevice* device, QSize box);
// A "data:image" thumbnail fitted to box (also enlarged); null for any other text.
QImage decode_thumbnail(const QString& thumbnail, QSize box);

class PreviewImageLoader : public PreviewImageSource {
    Q_OBJECT

  public:
    // store may be null: stored images then come only from their thumbnails.
    explicit PreviewImageLoader(ClipboardManager* store, QObject* parent = nullptr);
    ~PreviewImageLoader() override;

    quint64 request(const PreviewImageRequest& request) override;
    void cancel() override;
    void clear_cache() override;

    PreviewCache& cache() { return cache_; }

  private:
    struct Pending {
        quint64 serial = 0;
        PreviewImageRequest request;
    };
    void start(quint64 serial, const PreviewImageRequest& request);
    void answer(quint64 serial, const QImage& image);
    QImage load(quint64 serial, const PreviewImageRequest& request);
    QImage load_file(quint64 serial, const PreviewImageRequest& request);
    QImage load_stored(quint64 serial, const PreviewImageRequest& request);
    bool stale(quint64 serial) const { return current_serial_.load() != serial; }

    ClipboardManager* store_;
    QThreadPool pool_;
    PreviewCache cache_;
    std::atomic<quint64> current_serial_{0};
    quint64 next_serial_ = 0;
    int in_flight_ = 0;
    std::optional<Pending> pending_;
};

} // namespace velqa::clipboard
