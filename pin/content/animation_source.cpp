/*
 * Loads an image file for a pin and, when it is animated, keeps a private copy for as long as it
 * is played. The file is read once into memory, and the same bytes are probed and then written
 * out, so the copy is exactly what was probed, even if the original changes meanwhile. After a
 * successful copy the AnimationFile in the source owns the clean-up; before that, copy_privately
 * cleans up after itself.
 */
#include "pin/content/animation_source.h"

#include "pin/content/animation_probe.h"

#include "core/logger.h"
#include "platform/base/outside_files.h"
#include "platform/base/private_files.h"
#include "platform/base/user_folders.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUuid>

namespace velqa {

namespace {

const char* const ANIMATION_SOURCE_LOG_TAG = "PinWindow";
const char* const COPIES_FOLDER = "velqa_pins";

// The copy of the file's bytes in a new private folder, or empty (with nothing left behind).
QString copy_privately(const QString& path, const QByteArray& bytes)
{
    const QString base = animation_copies_dir();
    if (base.isEmpty())
        return {};
    // The random folder keeps copies with equal names apart.
    const QString folder = QDir(base).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!platform::ensure_private_dir(folder))
        return {};
    // Only the last part of path is used, so the copy stays directly inside the new folder.
    const QString copy = QDir(folder).filePath(QFileInfo(path).fileName());
    if (platform::create_exclusive_file(copy, bytes))
        return copy;
    // A failed write may leave part of the file, and the folder can be removed only once it is
    // empty.
    QFile::remove(copy);
    QDir().rmdir(folder);
    return {};
}

} // namespace

AnimationFile::~AnimationFile()
{
    // QFile::remove and rmdir unlink what is there; neither follows a link nor recurses.
    QFile::remove(path_);
    // Only the copy's own folder goes; the shared one above it stays for other pins.
    QDir().rmdir(QFileInfo(path_).absolutePath());
}

QString animation_copies_dir()
{
    const QString runtime = platform::runtime_dir();
    if (runtime.isEmpty())
        return {};
    const QString folder = QDir(runtime).filePath(QString::fromLatin1(COPIES_FOLDER));
    return platform::ensure_private_dir(folder) ? folder : QString();
}

std::optional<QByteArray> read_file_to_pin(const QString& path)
{
    QByteArray bytes;
    // A file over the limit of 1 GiB is refused like an unreadable one.
    if (platform::read_regular_file(path, kPinFileLimit, &bytes))
        return bytes;
    return std::nullopt;
}

AnimationSource load_animation_source(const QString& path)
{
    const std::optional<QByteArray> bytes = read_file_to_pin(path);
    // An unreadable file gives a default source, with animated false and no first frame.
    return bytes ? load_animation_source(path, *bytes) : AnimationSource{};
}

AnimationSource load_animation_source(const QString& path, const QByteArray& bytes)
{
    AnimationSource source = probe_animation(path, bytes);
    if (!source.animated)
        return source;
    const QString copy = copy_privately(path, bytes);
    if (copy.isEmpty()) {
        log_warning({"动图复制失败: {file_path}", {{"file_path", QDir::toNativeSeparators(path)}}},
                    ANIMATION_SOURCE_LOG_TAG);
        // The first frame stays in the source, so the file can still be shown as a still.
        source.animated = false;
        return source;
    }
    source.file = std::make_shared<const AnimationFile>(copy);
    return source;
}

} // namespace velqa
