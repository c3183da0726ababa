#include "clipboard/history/preview_image_loader.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/history/path_kind.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMetaObject>
#include <QMutexLocker>

namespace velqa::clipboard {

namespace {

QString preview_image_size_text(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QImage fitted(const QImage& image, QSize box)
{
    return image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QImage PreviewCache::find(const QString& key)
{
    const QMutexLocker lock(&mutex_);
    const auto found = images_.constFind(key);
    if (found == images_.cend())
        return {};
    order_.removeOne(key);
    order_.prepend(key);
    return *found;
}

void PreviewCache::insert(const QString& key, const QImage& image)
{
    const QMutexLocker lock(&mutex_);
    order_.removeOne(key);
    order_.prepend(key);
    images_.insert(key, image);
    while (order_.size() > kCapacity)
        images_.remove(order_.takeLast());
}

void PreviewCache::clear()
{
    const QMutexLocker lock(&mutex_);
    order_.clear();
    images_.clear();
}

QStringList PreviewCache::keys() const
{
    const QMutexLocker lock(&mutex_);
    return order_;
}

QImage decode_scaled(QIODevice* device, QSize box)
{
    QImageReader reader(device);
    reader.setAutoTransform(true);
    // The scaled size applies before the rotation: a quarter turn swaps the box.
    QSize reader_box = box;
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        reader_box.transpose();
    const QSize size = reader.size();
    if (size.width() >= 0 && size.height() >= 0 &&
        (size.width() > reader_box.width() || size.height() > reader_box.height()))
        reader.setScaledSize(size.scaled(reader_box, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.width() > box.width() || image.height() > box.height())
        image = fitted(image, box);
    return image;
}

QImage decode_thumbnail(const QString& thumbnail, QSize box)
{
    if (!thumbnail.startsWith(QLatin1String("data:image")))
        return {};
    const qsizetype comma = thumbnail.indexOf(QLatin1Char(','));
    const QByteArray bytes = QByteArray::fromBase64(thumbnail.mid(comma + 1).toLatin1());
    const QImage image = QImage::fromData(bytes);
    return image.isNull() ? image : fitted(image, box);
}

PreviewImageLoader::PreviewImageLoader(ClipboardManager* store, QObject* parent)
    : PreviewImageSource(parent), store_(store)
{
    pool_.setMaxThreadCount(2);
}

PreviewImageLoader::~PreviewImageLoader()
{
    current_serial_.store(++next_serial_);
    pending_.reset();
    pool_.waitForDone();
}

quint64 PreviewImageLoader::request(const PreviewImageRequest& request)
{
    const quint64 serial = ++next_serial_;
    current_serial_.store(serial);
    if (in_flight_ >= 2)
        pending_ = Pending{serial, request};
    else
        start(serial, request);
    return serial;
}

void PreviewImageLoader::cancel()
{
    current_serial_.store(++next_serial_);
    pending_.reset();
}

void PreviewImageLoader::clear_cache()
{
    cache_.clear();
}

void PreviewImageLoader::start(quint64 serial, const PreviewImageRequest& request)
{
    ++in_flight_;
    pool_.start([this, serial, request] {
        const QImage image = load(serial, request);
        QMetaObject::invokeMethod(
            this, [this, serial, image] { answer(serial, image); }, Qt::QueuedConnection);
    });
}

void PreviewImageLoader::answer(quint64 serial, const QImage& image)
{
    --in_flight_;
    if (pending_) {
        const Pending next = *pending_;
        pending_.reset();
        start(next.serial, next.request);
    }
    if (serial == current_serial_.load())
        emit loaded(serial, image);
}

QImage PreviewImageLoader::load(quint64 serial, const PreviewImageRequest& request)
{
    if (stale(serial))
        return {};
    if (!request.file_path.isEmpty())
        return load_file(serial, request);
    QImage image;
    if (store_ && !request.image_id.isEmpty())
        image = load_stored(serial, request);
    if (image.isNull())
        image = decode_thumbnail(request.thumbnail, request.bounds);
    return image;
}

QImage PreviewImageLoader::load_file(quint64 serial, const PreviewImageRequest& request)
{
    if (classify_path(request.file_path) != PathKind::Local)
        return {};
    const QFileInfo info(request.file_path);
    if (!info.isFile())
        return {};
    const QString key = QStringLiteral("file:%1|%2|%3|%4")
                            .arg(request.file_path)
                            .arg(info.lastModified().toMSecsSinceEpoch())
                            .arg(info.size())
                            .arg(preview_image_size_text(request.bounds));
    if (QImage cached = cache_.find(key); !cached.isNull())
        return cached;
    if (stale(serial))
        return {};
    QFile file(request.file_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QImage image = decode_scaled(&file, request.bounds);
    if (!image.isNull())
        cache_.insert(key, image);
    return image;
}

QImage PreviewImageLoader::load_stored(quint64 serial, const PreviewImageRequest& request)
{
    const QString key = QStringLiteral("image:%1|%2").arg(request.image_id, preview_image_size_text(request.bounds));
    if (QImage cached = cache_.find(key); !cached.isNull())
        return cached;
    // Only a placeholder of a file kept elsewhere is skipped: a store on a network folder is read.
    if (const std::optional<QString> folder = store_->images_dir()) {
        const QString stored = QDir(*folder).filePath(request.image_id + QStringLiteral(".png"));
        if (classify_path(stored) == PathKind::Offline)
            return {};
    }
    if (stale(serial))
        return {};
    const std::optional<QByteArray> bytes = store_->image_bytes(request.image_id);
    if (!bytes || bytes->isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    const QImage image = decode_scaled(&buffer, request.bounds);
    if (!image.isNull())
        cache_.insert(key, image);
    return image;
}

} // namespace velqa::clipboard
