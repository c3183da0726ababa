#include "record_session.hpp"

#include "engine_frame.hpp"
#include "engine_screen.hpp"
#include "gifrecorder.h"
#include "hdrcapture.h"
#include "platform/base/standard_error.h"

#include <chrono>
#include <cmath>

namespace velqa::gif_engine {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::nanoseconds;

constexpr auto kPauseWait = std::chrono::milliseconds(50);
constexpr auto kLeastWait = nanoseconds(500'000);
constexpr std::int64_t kSessionTimeoutMs = 1000;

void report(const std::string& line)
{
    platform::base::write_standard_error("[gifrecorder] " + line + "\n");
}

// The capture engine's session, while it serves the recording.
class SessionGrab {
  public:
    SessionGrab()
    {
        char error[512] = {};
        int32_t code = 0;
        session_ = hdrcapture_session_new(kSessionTimeoutMs, error, sizeof error, &code);
        if (session_ == nullptr)
            report(std::string("DXGI 会话建立失败，改用 GDI: ") + error);
    }
    ~SessionGrab() { release(); }
    SessionGrab(const SessionGrab&) = delete;
    SessionGrab& operator=(const SessionGrab&) = delete;

    bool ready() const { return session_ != nullptr; }
    void release()
    {
        hdrcapture_session_free(session_);
        session_ = nullptr;
    }

    // True with the frame in pixels; false when this frame must come from the direct grab.
    bool grab(const StartCommand& command, std::vector<std::uint8_t>& pixels)
    {
        VqHdrFrame frame{};
        char error[512] = {};
        const int32_t status =
            hdrcapture_session_grab_region(session_, command.x, command.y, static_cast<uint32_t>(command.width),
                                           static_cast<uint32_t>(command.height), 0, 0, &frame, error, sizeof error);
        if (status == HDRCAPTURE_OK) {
            pixels.assign(frame.pixels, frame.pixels + frame.pixels_len);
            hdrcapture_frame_free(&frame);
            return true;
        }
        hdrcapture_frame_free(&frame);
        if (status != HDRCAPTURE_FIRST_FRAME_LATE) {
            report(std::string("DXGI 截取失败，本次录制改用 GDI: ") + error);
            release();
        }
        return false;
    }

  private:
    HdrCaptureSession* session_ = nullptr;
};

std::optional<StartCommand> wait_for_command(SessionShared& shared)
{
    std::unique_lock lock(shared.lock);
    shared.wake.wait(lock, [&] { return shared.command.has_value() || shared.sender_gone; });
    if (!shared.command)
        return std::nullopt;
    auto command = std::move(shared.command);
    shared.command.reset();
    return command;
}

// Waits until woken or the time has passed.
void doze(SessionShared& shared, nanoseconds time)
{
    std::unique_lock lock(shared.lock);
    const std::uint64_t seen = shared.wakeups;
    shared.wake.wait_for(lock, time, [&] { return shared.wakeups != seen; });
}

// The frame from the caller's grab source; null when it could not grab this one.
const std::vector<std::uint8_t>* grab_from_source(const StartCommand& command, std::vector<std::uint8_t>& pixels)
{
    pixels.resize(std::size_t(command.width) * std::size_t(command.height) * 4);
    return command.source.grab(pixels.data(), pixels.size(), command.source.user_data) ? &pixels : nullptr;
}

} // namespace

// The direct grab: the rectangle read through the installed screen source, into one buffer kept
// for the whole recording. Opened on the caller's thread, read on the capture thread only.
class DirectGrab {
  public:
    // Throws std::runtime_error with the screen source's reason.
    DirectGrab(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
        : region_(x, y, width, height), pixels_(std::size_t(width) * std::size_t(height) * 4)
    {
    }
    // The frame, or null when the screen refused this read.
    const std::vector<std::uint8_t>* grab() { return region_.read(pixels_) ? &pixels_ : nullptr; }

  private:
    engine::ScreenRegion region_;
    std::vector<std::uint8_t> pixels_;
};

namespace {

void capture(SessionShared& shared, std::unique_ptr<SessionGrab>& session, StartCommand command)
{
    const std::shared_ptr<DirectGrab> direct = command.direct;
    if (command.source.grab != nullptr)
        session.reset(); // every frame comes from the caller's source
    const auto interval = nanoseconds(std::llround(1e9 / std::max(command.fps, 1)));
    const Clock::time_point begin = Clock::now();
    nanoseconds paused_total{0};
    std::vector<std::uint8_t> session_pixels;
    for (std::int64_t n = 0;; ++n) {
        const nanoseconds due = interval * n;
        for (;;) {
            if (shared.stop.load())
                return;
            std::optional<Clock::time_point> pause_began;
            while (shared.paused.load()) {
                if (!pause_began)
                    pause_began = Clock::now();
                doze(shared, kPauseWait);
                if (shared.stop.load())
                    return;
            }
            if (pause_began)
                paused_total += Clock::now() - *pause_began;
            const nanoseconds active = Clock::now() - begin - paused_total;
            if (active >= due || due - active <= kLeastWait)
                break;
            const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(due - active);
            doze(shared, remaining);
        }
        const std::vector<std::uint8_t>* pixels = nullptr;
        std::uint8_t backend = GIFRECORDER_BACKEND_DIRECT;
        if (command.source.grab != nullptr) {
            pixels = grab_from_source(command, session_pixels);
            backend = GIFRECORDER_BACKEND_SOURCE;
        } else if (session && session->ready() && session->grab(command, session_pixels)) {
            pixels = &session_pixels;
            backend = GIFRECORDER_BACKEND_SESSION;
        } else {
            if (session && !session->ready())
                session.reset();
            pixels = direct->grab();
        }
        if (pixels == nullptr)
            continue;
        const auto active = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin - paused_total);
        command.store->push_frame(pixels->data(), pixels->size(), static_cast<std::uint32_t>(active.count()));
        shared.backend.store(backend);
    }
}

void capture_thread(std::shared_ptr<SessionShared> shared, bool prefer_session)
{
    std::unique_ptr<SessionGrab> session;
    if (prefer_session) {
        session = std::make_unique<SessionGrab>();
        if (!session->ready())
            session.reset();
    }
    auto command = wait_for_command(*shared);
    if (command)
        capture(*shared, session, std::move(*command));
}

} // namespace

void SessionShared::notify()
{
    const std::lock_guard guard(lock);
    ++wakeups;
    wake.notify_all();
}

RecordSession::RecordSession(bool prefer_session)
{
    thread_ = std::thread([shared = shared_, prefer_session] {
        engine::run_thread_body([&] { capture_thread(shared, prefer_session); });
        const std::lock_guard lock(shared->lock);
        shared->receiver_gone = true;
    });
}

RecordSession::~RecordSession()
{
    stop();
}

std::string RecordSession::start(std::shared_ptr<FrameStore> store, std::int32_t x, std::int32_t y, std::int32_t width,
                                 std::int32_t height, std::int32_t fps)
{
    if (stopped_ || !store)
        return "session already stopped";
    if (started_)
        return "recording has already begun";
    // Without the caller's source every frame, and every fallback from the capture engine's
    // session, is read through the installed screen source: a rectangle it cannot open would
    // record nothing, so the start fails with the source's reason.
    std::shared_ptr<DirectGrab> direct;
    if (source_.grab == nullptr) {
        try {
            direct = std::make_shared<DirectGrab>(x, y, width, height);
        } catch (const std::exception& failure) {
            report(std::string("FrameSource 创建失败: ") + failure.what());
            return failure.what();
        }
    }
    {
        const std::lock_guard lock(shared_->lock);
        if (shared_->receiver_gone)
            return "recording thread has exited";
        shared_->command = StartCommand{store, x, y, width, height, fps, source_, std::move(direct)};
        shared_->sender_gone = true;
        shared_->wake.notify_all();
    }
    started_ = true;
    store_ = std::move(store);
    return {};
}

bool RecordSession::set_grab_source(GrabSource source)
{
    if (started_ || stopped_)
        return false;
    source_ = source;
    return true;
}

bool RecordSession::pause()
{
    if (stopped_)
        return false;
    shared_->paused.store(1);
    shared_->notify();
    return true;
}

bool RecordSession::resume()
{
    if (stopped_)
        return false;
    shared_->paused.store(0);
    shared_->notify();
    return true;
}

void RecordSession::stop()
{
    if (stopped_)
        return;
    stopped_ = true;
    shared_->stop.store(1);
    shared_->paused.store(0);
    {
        const std::lock_guard lock(shared_->lock);
        shared_->sender_gone = true;
        ++shared_->wakeups;
        shared_->wake.notify_all();
    }
    if (thread_.joinable())
        thread_.join();
    final_backend_ = shared_->backend.load();
    store_.reset();
}

std::int32_t RecordSession::backend() const
{
    return stopped_ ? final_backend_ : shared_->backend.load();
}

} // namespace velqa::gif_engine
