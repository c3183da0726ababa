#pragma once
// The manage dialog's image widgets: the scaled preview of an image, drawn at most at its own
// logical size on a card (with a checkerboard behind transparent pixels), and the dashed zone on
// which an image is dropped, which shows the chosen image as such a preview. GUI thread only.

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QMimeData;
class QVBoxLayout;

namespace velqa::clipboard {

// The suffixes, lower case with their dot, under which a dropped file is read as an image.
const QStringList& image_file_suffixes();

// The image a drag carries: its image data, else the first of its local files with an image
// suffix that loads; null when there is none.
QImage image_from_mime(const QMimeData* data);

class ImagePreview : public QWidget {
    Q_OBJECT
  public:
    ImagePreview(const QImage& image, QWidget* parent, int max_height);

    // The height the preview takes at this width: the image's own logical height, its height
    // at the inner width, or the cap, whichever is least, plus the padding.
    int height_for_width(int width) const;
    // The rectangle the image is drawn into at the present size.
    QRect target_rect() const;

    QImage image;
    int max_height = 0;
    bool cache_valid = false;
    double cached_ratio = 0;
    int cached_height = 0;
    int cached_width = 0;
    QPixmap cached_pixmap;

    QSize sizeHint() const override;

  signals:
    void double_clicked();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

class ImageDropZone : public QWidget {
    Q_OBJECT
  public:
    ImageDropZone(const QString& text, QWidget* parent);

    QString text;
    ImagePreview* preview = nullptr;
    bool drag_active = false;
    QVBoxLayout* layout = nullptr;

  signals:
    void image_dropped(const QImage& image);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// Replaces the zone's preview by one of image; a null or absent image brings the dashed frame
// and its text back.
void show_drop_zone_image(ImageDropZone* zone, const std::optional<QImage>& image);

} // namespace velqa::clipboard
