#pragma once
// Decodes the frames of an animation ahead of the frame on screen, on a low-priority thread of
// its own: at most three frames are waiting at a time, bounded by a semaphore whose permits the
// GUI thread gives back as frames leave the queue. Plays the file's loops itself and says when
// the last one ended. Frames cross to the GUI thread by value in queued signals.

#include <QByteArray>
#include <QImage>
#include <QSemaphore>
#include <QString>
#include <QThread>

namespace velqa {

class AnimationDecodeThread : public QThread {
    Q_OBJECT

  public:
    static constexpr int SLOTS = 3;

    AnimationDecodeThread(QString path, QByteArray format, int start_frame, int generation, int loop_count,
                          QObject* parent);

    // One frame left the queue: the decoder may decode one more.
    void release_slots(int count) { slots_.release(count); }

  signals:
    void frame_decoded(int generation, int index, const QImage& image, int delay);
    void finished_playing(int generation);
    void seek_progress(int generation, int done, int target);

  protected:
    void run() override;

  private:
    enum class Pass { Decoded, Empty, Stopped };
    Pass decode_pass(int& index);

    const QString path_;
    const QByteArray format_;
    const int start_frame_;
    const int generation_;
    const int loop_count_;
    QSemaphore slots_{SLOTS};
};

} // namespace velqa
