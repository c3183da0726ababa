/*
 * Copies the runtime library that comes with the program to a place where it can be loaded from,
 * unless a usable copy is already there. The carried file is found by path, mapped read-only for
 * the length of one placement and handed on as a view without copying. The models folder is tried
 * first and the per-user path second. A copy counts as placed only after it was read back and
 * matched the source.
 */
#include "ocr/embedded_runtime.h"

#include "ocr/model_locations.h"
#include "ocr/onnx_runtime_version.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace velqa {

namespace {

#ifndef VELQA_BUNDLED_ONNX_RUNTIME
#define VELQA_BUNDLED_ONNX_RUNTIME ""
#endif

QString bundled_runtime_file()
{
    // The variable wins over the path set at build time; set but empty, it counts as not set.
    const QString configured = qEnvironmentVariable("VELQA_BUNDLED_ONNX_RUNTIME");
    return configured.isEmpty() ? QString::fromUtf8(VELQA_BUNDLED_ONNX_RUNTIME) : configured;
}

// The carried file mapped while the view lives: the placement reads every page of it once, and a
// mapping kept for the whole run would keep those pages in the resident set.
class MappedRuntime {
  public:
    // Each early return leaves data_ null and size_ 0, so size() == 0 is the one sign for no path,
    // a file that does not open, an empty file and a failed mapping.
    MappedRuntime()
    {
        const QString path = bundled_runtime_file();
        if (path.isEmpty())
            return;
        file_.setFileName(path);
        if (!file_.open(QIODevice::ReadOnly) || file_.size() == 0)
            return;
        data_ = file_.map(0, file_.size());
        size_ = data_ ? std::size_t(file_.size()) : 0;
    }
    // A copy would hold a pointer into a mapping that ends with the other object's file.
    MappedRuntime(const MappedRuntime&) = delete;
    MappedRuntime& operator=(const MappedRuntime&) = delete;

    // A view of the mapped bytes; the mapping goes with the file when this object does.
    QByteArray bytes() const { return QByteArray::fromRawData(reinterpret_cast<const char*>(data_), qsizetype(size_)); }
    std::size_t size() const { return size_; }

  private:
    QFile file_;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

bool usable_copy(const QString& path)
{
    return QFileInfo::exists(path) && is_supported_onnx_runtime(path);
}

// An empty result stands for a file that could not be read. It can never equal a real SHA-256
// digest of 32 bytes, so write_copy() treats such a file as different.
QByteArray digest_of_file(const QString& path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        return {};
    return hash.result();
}

// Empty on success, else the failure text.
QString write_copy(const QByteArray& bytes, const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("Cannot create ") + QDir::toNativeSeparators(folder);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), which is
    // reached only after a complete write. A failure before that leaves an earlier file at the
    // path untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    if (QFileInfo(path).size() != bytes.size() ||
        digest_of_file(path) != QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)) {
        // A differing copy must not stay, or a later start could find it and take it for a
        // runtime.
        QFile::remove(path);
        return QStringLiteral("The placed runtime differs from the carried one: ") + QDir::toNativeSeparators(path);
    }
    return {};
}

} // namespace

std::size_t embedded_onnx_runtime_size()
{
    const QString path = bundled_runtime_file();
    // A negative size would turn into a huge number in the unsigned cast, hence the lower bound of
    // 0.
    return path.isEmpty() ? 0 : std::size_t(std::max<qint64>(QFileInfo(path).size(), 0));
}

int place_onnx_runtime_bytes(const QByteArray& bytes, const QString& models_copy, const QString& user_copy,
                             QString* placed_path, QString* error)
{
    // One usable copy in either place is enough, and then nothing is written.
    if (bytes.isEmpty() || usable_copy(user_copy) || usable_copy(models_copy))
        return RUNTIME_NOTHING_TO_DO;
    const QString first = write_copy(bytes, models_copy);
    if (first.isEmpty()) {
        if (placed_path)
            *placed_path = models_copy;
        return RUNTIME_PLACED;
    }
    // Reached only when the models folder failed. If this copy succeeds, the first failure is
    // dropped and *error stays unchanged; if it fails too, both texts are joined.
    const QString second = write_copy(bytes, user_copy);
    if (second.isEmpty()) {
        if (placed_path)
            *placed_path = user_copy;
        return RUNTIME_PLACED;
    }
    if (error)
        *error = first + QStringLiteral("; ") + second;
    return RUNTIME_PLACE_FAILED;
}

int place_embedded_onnx_runtime(QString* placed_path, QString* error)
{
    // Must outlive the call below, because bytes() only points into the mapping.
    const MappedRuntime mapped;
    if (mapped.size() == 0)
        return RUNTIME_NOTHING_TO_DO;
    return place_onnx_runtime_bytes(mapped.bytes(), QDir(models_dir()).filePath(ONNX_RUNTIME_FILE_NAME),
                                    user_runtime_path(), placed_path, error);
}

} // namespace velqa
