#pragma once
// What the item preview asks of the window's thumbnail loader: load an image off the GUI thread
// and report it back, keyed by a request id so that stale results are recognised.

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

namespace velqa::clipboard {

// Only made when there is something to load.
struct PreviewImageRequest {
    QString image_id;  // the stored image, fetched through the store
    QString file_path; // an image file on disk
    QString thumbnail; // the item's thumbnail text
    QSize bounds;      // the loaded image fits inside
};

class PreviewImageSource : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // A new id (never 0); the load starts at once or replaces the one queued.
    virtual quint64 request(const PreviewImageRequest& request) = 0;
    // Every earlier id goes stale; the queued request is dropped.
    virtual void cancel() = 0;
    virtual void clear_cache() = 0;

  signals:
    // On the GUI thread, for the newest request only; a null image when loading failed.
    void loaded(quint64 request_id, const QImage& image);
};

} // namespace velqa::clipboard
