// Full-desktop grabs of the standard engine against xwd, maim and ffmpeg's x11grab, and against
// the floor: one W x H x 4 copy out of a shared-memory segment. Prints milliseconds and ratios.
#include "capture/capture_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

double median_ms(int runs, const std::function<void()>& once)
{
    std::vector<double> times;
    once(); // warm up
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        once();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double floor_ms(int width, int height)
{
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    auto* segment = static_cast<std::uint8_t*>(shmat(id, nullptr, 0));
    shmctl(id, IPC_RMID, nullptr);
    std::memset(segment, 0x5A, bytes);
    std::vector<std::uint8_t> target(bytes);
    const double ms = median_ms(30, [&] { std::memcpy(target.data(), segment, bytes); });
    shmdt(segment);
    return ms;
}

double peer_ms(const QString& program, const QStringList& args)
{
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        return -1;
    }
    return median_ms(5, [&] {
        QProcess process;
        process.start(program, args);
        process.waitForFinished(60000);
    });
}

void row(const char* name, double ms, double ours)
{
    if (ms < 0) {
        std::printf("  %-28s   (not installed)\n", name);
        return;
    }
    std::printf("  %-28s %9.2f ms   velqa/peer %.2f\n", name, ms, ours / ms);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString display = qEnvironmentVariable("DISPLAY");
    struct Size {
        int w, h;
    };
    for (const Size s : {Size{1920, 1080}, Size{3840, 2160}}) {
        const QRect rect(0, 0, s.w, s.h);
        velqa::CaptureService service("mss");
        const double ours = median_ms(30, [&] { service.capture_region(rect); });
        const double floor = floor_ms(s.w, s.h);
        const QString geometry = QString("%1x%2").arg(s.w).arg(s.h);
        std::printf("grab %dx%d\n", s.w, s.h);
        std::printf("  %-28s %9.2f ms   velqa/floor %.2f (target <= 1.5)\n", "velqa CaptureService", ours,
                    ours / floor);
        std::printf("  %-28s %9.2f ms\n", "floor (memcpy from SHM)", floor);
        row("xwd -root", peer_ms("xwd", {"-root", "-silent", "-out", dir.filePath("root.xwd")}), ours);
        row("maim -g", peer_ms("maim", {"-g", geometry + "+0+0", "-f", "bmp", dir.filePath("maim.bmp")}), ours);
        row("ffmpeg x11grab -frames 1",
            peer_ms("ffmpeg", {"-loglevel", "quiet", "-y", "-f", "x11grab", "-video_size", geometry, "-i",
                               display + "+0,0", "-frames:v", "1", "-f", "rawvideo", dir.filePath("ffmpeg.raw")}),
            ours);
    }
    return 0;
}
