// Full-desktop grabs of the standard engine against xwd, maim and ffmpeg's x11grab, and against
// the floor: a minimal XCB client doing the same MIT-SHM GetImage in a loop, which costs the
// server's copy into the segment and nothing else. velqa and the floor take turns grab by grab,
// so that a loaded machine slows both alike. The old floor (a memcpy out of a segment) is printed
// beside it for comparison. Prints milliseconds and ratios.
#include "capture/capture_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kPairs = 40;

// The call through std::function is part of the measured time, a cost that vanishes beside copies
// of several megabytes.
double elapsed_ms(const std::function<void()>& once)
{
    QElapsedTimer timer;
    timer.start();
    once();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Takes its own copy, so the caller's samples keep their order. With an even count this picks the
// upper of the two middle values: 40 samples give index 20, the 21st smallest. The vector must not
// be empty, since v[0] would then be read past the end.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The untimed first call comes on top of the runs asked for: 30 timed copies mean 31 calls, and 5
// timed peer runs start the program 6 times.
double median_ms(int runs, const std::function<void()>& once)
{
    std::vector<double> times;
    once(); // warm up
    for (int i = 0; i < runs; ++i)
        times.push_back(elapsed_ms(once));
    return median(times);
}

// The floor client: its own connection and one attached segment, nothing else.
class ShmFloor {
  public:
    ShmFloor(int width, int height) : width_(width), height_(height)
    {
        // A null display name makes XCB read DISPLAY. The result is not a null pointer on failure,
        // which is why the error state is asked for separately.
        conn_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(conn_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        // Four bytes per pixel, widened before multiplying: 3840 x 2160 needs 33,177,600 bytes.
        const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0)
            return;
        void* address = shmat(id, nullptr, 0);
        segment_ = xcb_generate_id(conn_);
        // The checked request waits for the server's answer, so the server has attached, or
        // refused, before the segment is marked for removal below. The last argument, read_only,
        // is 0 because the server has to write the pixels into it.
        xcb_generic_error_t* error =
            xcb_request_check(conn_, xcb_shm_attach_checked(conn_, segment_, static_cast<std::uint32_t>(id), 0));
        // Marked for removal while still attached, the segment lives on until its last user
        // detaches, so the system reclaims it even if the process ends early.
        shmctl(id, IPC_RMID, nullptr);
        if (address == reinterpret_cast<void*>(-1) || error != nullptr) {
            std::free(error);
            return;
        }
        // Set only once both sides have attached. ok() and the destructor take a non-null data_ as
        // the sign of a usable segment.
        data_ = static_cast<std::uint8_t*>(address);
    }
    ~ShmFloor()
    {
        if (data_ != nullptr)
            shmdt(data_);
        xcb_disconnect(conn_);
    }
    ShmFloor(const ShmFloor&) = delete;
    ShmFloor& operator=(const ShmFloor&) = delete;

    bool ok() const { return data_ != nullptr; }

    // Asking for the reply makes the call wait until the server has filled the segment. The reply
    // holds only a header, freed at once; the pixels stay in the segment, where data() finds them.
    // The plane mask ~0u asks for every bit plane.
    void grab()
    {
        std::free(xcb_shm_get_image_reply(conn_,
                                          xcb_shm_get_image(conn_, root_, 0, 0, static_cast<std::uint16_t>(width_),
                                                            static_cast<std::uint16_t>(height_), ~0u,
                                                            XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0),
                                          nullptr));
    }

    const std::uint8_t* data() const { return data_; }

  private:
    int width_, height_;
    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_shm_seg_t segment_ = 0;
    std::uint8_t* data_ = nullptr;
};

// Copies the image that the last grab left in the segment. The target vector is zero-filled on
// creation, so its pages exist before the first timed copy.
double memcpy_ms(const ShmFloor& floor, int width, int height)
{
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    std::vector<std::uint8_t> target(bytes);
    return median_ms(30, [&] { std::memcpy(target.data(), floor.data(), bytes); });
}

// The time covers the whole life of the process: start, connection to the display, grab and
// writing the output file. A negative result stands for a program that is not on the PATH, and
// row() prints it as such.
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

// A ratio below 1 means velqa was quicker: 5 ms against a peer's 20 ms prints 0.25.
void row(const char* name, double ms, double ours)
{
    if (ms < 0) {
        std::printf("  %-30s   (not installed)\n", name);
        return;
    }
    std::printf("  %-30s %9.2f ms   velqa/peer %.2f\n", name, ms, ours / ms);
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
        ShmFloor floor(s.w, s.h);
        if (!floor.ok()) {
            std::fprintf(stderr, "no MIT-SHM on this display\n");
            return 1;
        }
        const auto ours_once = [&] { service.capture_region(rect); };
        const auto floor_once = [&] { floor.grab(); };
        // One untimed grab on each side, so that first-use costs stay out of the pairs below.
        ours_once();
        floor_once();
        std::vector<double> ours_times, floor_times;
        for (int i = 0; i < kPairs; ++i) {
            ours_times.push_back(elapsed_ms(ours_once));
            floor_times.push_back(elapsed_ms(floor_once));
        }
        const double ours = median(ours_times), floor_grab = median(floor_times);
        const QString geometry = QString("%1x%2").arg(s.w).arg(s.h);
        std::printf("grab %dx%d\n", s.w, s.h);
        std::printf("  %-30s %9.2f ms   velqa/floor %.2f (target <= 1.2)\n", "velqa CaptureService", ours,
                    ours / floor_grab);
        std::printf("  %-30s %9.2f ms\n", "floor (bare MIT-SHM GetImage)", floor_grab);
        const double copy = memcpy_ms(floor, s.w, s.h);
        std::printf("  %-30s %9.2f ms   velqa/memcpy %.2f (the old floor)\n", "memcpy of the segment", copy,
                    ours / copy);
        row("xwd -root", peer_ms("xwd", {"-root", "-silent", "-out", dir.filePath("root.xwd")}), ours);
        row("maim -g", peer_ms("maim", {"-g", geometry + "+0+0", "-f", "bmp", dir.filePath("maim.bmp")}), ours);
        // The display and the offset form one argument, for example ":0" becoming ":0+0,0". The -y
        // option matters because repeated runs write the same file, and ffmpeg would not overwrite
        // it unasked.
        row("ffmpeg x11grab -frames 1",
            peer_ms("ffmpeg", {"-loglevel", "quiet", "-y", "-f", "x11grab", "-video_size", geometry, "-i",
                               display + "+0,0", "-frames:v", "1", "-f", "rawvideo", dir.filePath("ffmpeg.raw")}),
            ours);
    }
    return 0;
}
