/*
 * Decodes an animation on a worker thread, pass after pass, and sends the frames out as signals.
 * run() calls decode_pass once for each play of the file, and the semaphore makes a pass wait
 * until the receiver has given a permit back. Signals carry the generation passed at construction,
 * so a receiver can tell this decoder's frames from another's.
 */
#include "pin/content/animation_decode_thread.h"

#include "platform/base/thread_priority.h"

#include <QImageReader>

namespace velqa {

namespace {

QImage display_ready(const QImage& image)
{
    // Converting here spares the GUI thread the work when it turns the image into a pixmap.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

} // namespace

AnimationDecodeThread::AnimationDecodeThread(QString path, QByteArray format, int start_frame, int generation,
                                             int loop_count, QObject* parent)
    : QThread(parent), path_(std::move(path)), format_(std::move(format)), start_frame_(start_frame),
      generation_(generation), loop_count_(loop_count)
{
}

// One pass over the file from index on; index ends past the last frame decoded.
AnimationDecodeThread::Pass AnimationDecodeThread::decode_pass(int& index)
{
    QImageReader reader(path_, format_);
    // When the handler cannot jump, the frames before index are read and dropped. For index 10,
    // progress goes out at 4 and 8.
    if (index >= 1 && !reader.jumpToImage(index)) {
        for (int j = 0; j < index; ++j) {
            if (j > 0 && j % 4 == 0)
                emit seek_progress(generation_, j, index);
            if (isInterruptionRequested() || reader.read().isNull())
                return Pass::Stopped;
        }
    }
    bool decoded = false;
    for (;;) {
        // An interruption request does not wake a blocked acquire; a permit must be released too,
        // and the flag is tested right after.
        slots_.acquire();
        if (isInterruptionRequested())
            return Pass::Stopped;
        const QImage image = reader.read();
        if (image.isNull()) {
            // No frame used this permit. Keeping it would cost one slot a pass and block the
            // decoder after three.
            slots_.release();
            break;
        }
        const int delay = reader.nextImageDelay();
        emit frame_decoded(generation_, index, display_ready(image), delay);
        decoded = true;
        ++index;
        if (isInterruptionRequested())
            return Pass::Stopped;
    }
    return decoded ? Pass::Decoded : Pass::Empty;
}

void AnimationDecodeThread::run()
{
    platform::run_current_thread_in_background();
    int index = start_frame_;
    int passes = 0;
    for (;;) {
        // An Empty pass also ends the thread, so a file that yields nothing cannot loop here for
        // ever.
        if (decode_pass(index) != Pass::Decoded || isInterruptionRequested())
            return;
        // A loop count of 2 lets three passes run: passes reaches 3, which exceeds 2. A negative
        // count skips the test and plays on.
        if (loop_count_ >= 0 && ++passes > loop_count_) {
            emit finished_playing(generation_);
            return;
        }
        // The start frame applies to the first pass only.
        index = 0;
    }
}

} // namespace velqa
