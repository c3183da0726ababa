/*
 * Answers a drop target's requests from a DragOutContent, putting off costly values until they are
 * asked for. formats() names the types without waiting; retrieveData waits on the matching future
 * or goes through file_paths to produce_files, which runs the producers once and keeps their paths
 * in produced_. exec_drag_out hands the data object to a QDrag, and when that drag is deleted the
 * destructor here schedules the removal of the per-drag folder. Folders whose timer never fired,
 * because the program ended first, are swept when a later drag produces files.
 */
#include "ui/drag_out_mime_data.h"

#include "platform/base/private_files.h"
#include "platform/base/user_folders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QtEndian>

#include <algorithm>

namespace velqa {

namespace {

const QString TEXT_PLAIN = QStringLiteral("text/plain");
const QString TEXT_HTML = QStringLiteral("text/html");
const QString QT_IMAGE = QStringLiteral("application/x-qt-image");
// How file managers and editors here take files from a drag.
const QString URI_LIST = QStringLiteral("text/uri-list");

// Six times CLEANUP_CAP_MS, so the sweep made for a new drag passes over the folder of a recent
// one whose own timer is still running.
constexpr qint64 OLD_DRAG_FOLDER_AGE_S = 3600;
constexpr int CLEANUP_BASE_MS = 60000;
constexpr int CLEANUP_CAP_MS = 600000;
constexpr double DRAG_IMAGE_OPACITY = 0.8;

bool is_built_in(const QString& type)
{
    return type == DRAG_FILES_MIME || type == TEXT_PLAIN || type == TEXT_HTML || type == QT_IMAGE || type == URI_LIST ||
           type == GNOME_COPIED_FILES_MIME;
}

QByteArray uri_list(const QStringList& paths)
{
    QByteArray out;
    for (const QString& path : paths)
        out += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
    return out;
}

} // namespace

QByteArray gnome_copied_files(const QStringList& paths)
{
    QByteArray out = "copy";
    for (const QString& path : paths)
        out += '\n' + QUrl::fromLocalFile(path).toEncoded();
    return out;
}

QString drag_out_temp_dir()
{
    const QString runtime = platform::runtime_dir();
    // Given as temp_root, an empty path turns file production off: produce_files leaves its list
    // empty and just the existing files are dragged.
    return runtime.isEmpty() ? QString() : QDir(runtime).filePath(DRAG_TEMP_FOLDER_NAME);
}

void clean_drag_temp_dir(const QString& folder, qint64 max_age_s)
{
    if (folder.isEmpty())
        return;
    const QDateTime limit = QDateTime::currentDateTime().addSecs(-max_age_s);
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (entry.lastModified() <= limit)
            platform::remove_tree_no_follow(entry.absoluteFilePath());
    }
}

int drag_cleanup_delay_ms(qint64 total_bytes)
{
    // A negative total counts as 0, and the cap is applied before narrowing to int, so a huge
    // total cannot overflow it. 5,000,000 bytes give 60000 + 50000 = 110000 ms; the cap is reached
    // at 54,000,000 bytes.
    const qint64 delay = CLEANUP_BASE_MS + std::max<qint64>(total_bytes, 0) / 100;
    return int(std::min<qint64>(delay, CLEANUP_CAP_MS));
}

QString drag_file_name(const QString& producer_name)
{
    // Cuts after the last separator of either kind: "a/b\c.txt" gives "c.txt" and "dir/" gives an
    // empty name. Without a separator, -1 + 1 keeps the whole name.
    const QString name =
        producer_name.mid(std::max(producer_name.lastIndexOf(u'/'), producer_name.lastIndexOf(u'\\')) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

QImage faded_drag_image(const QImage& preview)
{
    QImage faded(preview.size(), QImage::Format_ARGB32_Premultiplied);
    // Set before painting, so that the painter works in logical units: at ratio 2 a preview of
    // 200x100 pixels is drawn as 100x50 units and still fills the image.
    faded.setDevicePixelRatio(preview.devicePixelRatio());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(DRAG_IMAGE_OPACITY);
    painter.drawImage(QPointF(0, 0), preview);
    return faded;
}

QByteArray file_drop_block(const QStringList& paths)
{
    QByteArray block(20, '\0');
    qToLittleEndian<quint32>(20, block.data());     // offset of the file list
    qToLittleEndian<quint32>(1, block.data() + 16); // wide characters
    for (const QString& path : paths) {
        QString native = path;
        native.replace(u'/', u'\\');
        // The appended NUL ends each path. "C:/a" becomes four characters and a NUL, 10 bytes, so
        // a block with this path alone is 20 + 10 + 2 = 32 bytes long.
        for (const QChar c : native + QChar(0)) {
            char unit[2];
            qToLittleEndian<quint16>(c.unicode(), unit);
            block.append(unit, 2);
        }
    }
    block.append(2, '\0');
    return block;
}

DragOutMimeData::DragOutMimeData(DragOutContent content, QString temp_root)
    : content_(std::move(content)), temp_root_(std::move(temp_root))
{
}

DragOutMimeData::~DragOutMimeData()
{
    // Without an application object there is no event loop to run the timer, so the folder is left
    // to a later sweep.
    if (drag_folder_.isEmpty() || !QCoreApplication::instance())
        return;
    qint64 total = 0;
    for (const QString& path : produced_.value_or(QStringList{}))
        total += QFileInfo(path).size(); // a missing file counts 0
    // Copied for the lambda, which runs long after this object is gone.
    const QString folder = drag_folder_;
    QTimer::singleShot(drag_cleanup_delay_ms(total), QCoreApplication::instance(),
                       [folder] { platform::remove_tree_no_follow(folder); });
}

QStringList DragOutMimeData::formats() const
{
    QStringList types;
    if (has_files())
        types << DRAG_FILES_MIME << URI_LIST << GNOME_COPIED_FILES_MIME;
    if (!content_.text.isEmpty())
        types << TEXT_PLAIN;
    if (content_.html.valid())
        types << TEXT_HTML;
    if (content_.image.valid())
        types << QT_IMAGE;
    // valid() tells that a value is on its way, not that it is ready, so listing does not block.
    // Extra formats under a built-in name are dropped, since retrieveData answers those names from
    // the other fields.
    for (const auto& [name, value] : content_.extra_formats) {
        if (value.valid() && !is_built_in(name))
            types << name;
    }
    return types;
}

bool DragOutMimeData::hasFormat(const QString& mime_type) const
{
    return formats().contains(mime_type);
}

QVariant DragOutMimeData::retrieveData(const QString& type, QMetaType) const
{
    if (type == TEXT_PLAIN)
        return content_.text.isEmpty() ? QVariant() : QVariant(content_.text);
    if (type == TEXT_HTML)
        return content_.html.valid() ? QVariant(content_.html.get()) : QVariant();
    if (type == QT_IMAGE) {
        // The image was offered before it was known, so a null one is found here and answered with
        // an empty variant.
        if (!content_.image.valid() || content_.image.get().isNull())
            return {};
        return content_.image.get();
    }
    if (type == DRAG_FILES_MIME || type == URI_LIST || type == GNOME_COPIED_FILES_MIME) {
        if (!has_files())
            return {};
        const QStringList paths = file_paths();
        if (type == URI_LIST)
            return uri_list(paths);
        if (type == GNOME_COPIED_FILES_MIME)
            return gnome_copied_files(paths);
        return paths.join(u'\n').toUtf8();
    }
    for (const auto& [name, value] : content_.extra_formats) {
        // With two valid entries of one name the first is the one delivered; get() blocks until
        // its bytes are computed.
        if (name == type && value.valid())
            return value.get();
    }
    return {};
}

QStringList DragOutMimeData::file_paths() const
{
    produce_files();
    return content_.files + *produced_;
}

void DragOutMimeData::produce_files() const
{
    if (produced_)
        return;
    // Set before anything can fail: file_paths dereferences it, and a second request then returns
    // the same list instead of running the producers again.
    produced_ = QStringList{};
    if (temp_root_.isEmpty() || content_.file_producers.empty())
        return;
    clean_drag_temp_dir(temp_root_, OLD_DRAG_FOLDER_AGE_S);
    const QString folder = QDir(temp_root_).filePath(QUuid::createUuid().toString(QUuid::Id128).left(16));
    if (!platform::ensure_private_dir(folder))
        return;
    // Recorded before the producers run, so the destructor also removes what a failed producer
    // left in the folder.
    drag_folder_ = folder;
    for (const auto& [name, producer] : content_.file_producers) {
        const QString file_name = drag_file_name(name);
        if (file_name.isEmpty() || !producer)
            continue;
        const QString target = QDir(folder).filePath(file_name);
        if (produced_->contains(target))
            continue; // two producers of one name would overwrite each other
        if (producer(target))
            produced_->append(target);
    }
}

Qt::DropAction exec_drag_out(QObject* source, DragOutMimeData* data, const QPixmap& preview, const QPoint& hot_spot)
{
    auto* drag = new QDrag(source);
    // The drag takes ownership of data, so the caller must not delete it; its destructor, and with
    // it the folder's cleanup delay, runs when the drag is deleted.
    drag->setMimeData(data);
    if (!preview.isNull()) {
        drag->setPixmap(QPixmap::fromImage(faded_drag_image(preview.toImage())));
        drag->setHotSpot(hot_spot);
    }
    const Qt::DropAction action = drag->exec(Qt::CopyAction, Qt::CopyAction);
    drag->deleteLater();
    return action;
}

} // namespace velqa
