// An animated pin on any file: the probe that decides whether a pinned file plays, then the
// decoder's pass over its frames (read from the start and after a jump, as a seek does). Any
// bytes give a still or a playable source without fault, a playable one has a first frame and
// more than one frame, and no frame the reader hands back is larger than its allocation limit.
#include "pin/content/animation_probe.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Past this count a pass stops: the bound is the fuzzer's time, not the decoder's.
constexpr int kFramesPerPass = 24;

struct Scratch {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("pinned"));
};

Scratch& scratch()
{
    static Scratch folder;
    return folder;
}

bool write_file(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) == static_cast<qint64>(size);
}

void check_frame(const QImage& image)
{
    const qsizetype limit = static_cast<qsizetype>(QImageReader::allocationLimit()) * 1024 * 1024;
    if (limit > 0 && image.sizeInBytes() > limit) {
        std::fprintf(stderr, "a frame of %lld bytes passed the reader's limit\n",
                     static_cast<long long>(image.sizeInBytes()));
        std::abort();
    }
}

void decode_pass(const velqa::AnimationSource& source, int start)
{
    QImageReader reader(source.path, source.format);
    if (start > 0 && !reader.jumpToImage(start)) {
        for (int j = 0; j < start; ++j) {
            if (reader.read().isNull())
                return;
        }
    }
    for (int k = 0; k < kFramesPerPass; ++k) {
        const QImage image = reader.read();
        if (image.isNull())
            return;
        check_frame(image);
        reader.nextImageDelay();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The image format plugins are found through the application's library paths.
    static QCoreApplication app(*argc, *argv);
    return scratch().dir.isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString& path = scratch().path;
    if (!write_file(path, data, size))
        std::abort();
    const velqa::AnimationSource source =
        velqa::probe_animation(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!source.animated)
        return 0;
    if (source.first_frame.isNull() || source.format.isEmpty() || source.frame_count == 1 || source.loop_count < -1 ||
        source.path != path) {
        std::fprintf(stderr, "a playable source without its first frame or with one frame\n");
        std::abort();
    }
    check_frame(source.first_frame);
    decode_pass(source, 1);
    decode_pass(source, 2);
    return 0;
}
