/*
 * Turns an image file into something a pin can play, with a private copy behind it when it is
 * animated. load_animation_source probes first, so a still image is returned before any copying.
 * The copy sits in a folder of its own under animation_copies_dir(), and the AnimationFile that
 * holds its path removes both when it is destroyed.
 */
#include "pin/animation_source.h"

#include "pin/animation_probe.h"

#include "core/logger.h"
#include "platform/user_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUuid>

namespace velqa {

namespace {

const char* const LOG_TAG = "PinWindow";
const char* const COPIES_FOLDER = "velqa_pins";

// The copy of path in a new private folder, or empty (with nothing left behind).
QString copy_privately(const QString& path)
{
    const QString base = animation_copies_dir();
    if (base.isEmpty())
        return {};
    // A random folder for each copy lets the file keep its own name: two pins of cat.gif get two
    // folders and do not collide.
    const QString folder = QDir(base).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!platform::ensure_private_dir(folder))
        return {};
    const QString copy = QDir(folder).filePath(QFileInfo(path).fileName());
    if (QFile::copy(path, copy))
        return copy;
    // The file goes before the folder, because rmdir removes only an empty one.
    QFile::remove(copy);
    QDir().rmdir(folder);
    return {};
}

} // namespace

AnimationFile::~AnimationFile()
{
    // QFile::remove and rmdir unlink what is there; neither follows a link nor recurses.
    QFile::remove(path_);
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

AnimationSource load_animation_source(const QString& path)
{
    AnimationSource source = probe_animation(path);
    if (!source.animated)
        return source;
    const QString copy = copy_privately(path);
    if (copy.isEmpty()) {
        log_warning({"动图复制失败: {file_path}", {{"file_path", QDir::toNativeSeparators(path)}}}, LOG_TAG);
        // Clearing the flag keeps the rule that an animated source has a file.
        source.animated = false;
        return source;
    }
    source.file = std::make_shared<const AnimationFile>(copy);
    return source;
}

} // namespace velqa
