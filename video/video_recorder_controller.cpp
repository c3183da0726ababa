/*
 * Runs one recording at a time in a worker process and follows it through state_, from "idle" over
 * "starting" and "recording" to "stopping" and back. Commands go out as JSON lines on the worker's
 * input; its output comes back through stdout_buffer_ and handle_event, which moves the state.
 * response_timer_ limits each wait for an answer. A fault goes to fail(), which only notes it and
 * asks the worker to end; finish() reports the result once the process is gone. Apart from the
 * runs, a process-wide listener can hold the sound output open beforehand.
 */
#include "video/video_recorder_controller.h"

#include "core/logger.h"
#include "ui/i18n.h"
#include "video/video_recorder_worker.h"
#include "video_recorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace velqa {
namespace {

constexpr char kContext[] = "VideoRecorder";
constexpr char kLogTag[] = "Video";
constexpr int kStartTimeoutMs = 30000;
constexpr int kCommandTimeoutMs = 5000;
// Covers the wait for "complete" after a stop, then anew the wait for the process to exit, and the
// blocking wait at quit.
constexpr int kFinalizeTimeoutMs = 30000;
constexpr int kKillDelayMs = 2000;
constexpr qsizetype kLongestErrorTail = 16384;

QString text(const char* source)
{
    return tr(source, kContext);
}

const char kNoResponse[] = "录制进程响应超时，视频未确认保存成功。";
const char kInvalidStatus[] = "录制进程返回了无效的状态消息。";

// Failures the user sees with a text of their own, whatever the worker's message said.
constexpr std::array<std::pair<const char*, const char*>, 12> kOwnTexts{{
    {"helper_missing", QT_TRANSLATE_NOOP("VideoRecorder", "录制组件不存在，请重新安装或从当前源码构建。")},
    {"output_exists", QT_TRANSLATE_NOOP("VideoRecorder", "目标文件已存在，请选择新的文件名。")},
    {"protocol", QT_TRANSLATE_NOOP("VideoRecorder", "录制进程返回了无效的状态消息。")},
    {"audio_device",
     QT_TRANSLATE_NOOP("VideoRecorder", "找不到可用的播放设备，请连接音箱或耳机，或在视频设置中关闭系统声音后重试。")},
    {"audio_format",
     QT_TRANSLATE_NOOP(
         "VideoRecorder",
         "当前播放设备的音频格式不受支持，请在系统的声音设置中为该设备选择立体声格式，或关闭系统声音后重试。")},
    {"audio",
     QT_TRANSLATE_NOOP("VideoRecorder", "系统声音录制失败，请检查播放设备，或在视频设置中关闭系统声音后重试。")},
    {"audio_timestamp",
     QT_TRANSLATE_NOOP("VideoRecorder",
                       "播放设备的声音时间戳异常，录制已停止。请重新连接设备，或关闭系统声音后重试。")},
    {"encoding",
     QT_TRANSLATE_NOOP("VideoRecorder", "视频编码失败，请尝试降低分辨率或帧率，或在视频设置中关闭硬件编码后重试。")},
    {"capture", QT_TRANSLATE_NOOP("VideoRecorder", "无法采集录制区域，请检查屏幕连接和选区后重试。")},
    {"output", QT_TRANSLATE_NOOP("VideoRecorder", "无法创建视频文件，请检查保存位置的写入权限和剩余空间。")},
    {"disk_full", QT_TRANSLATE_NOOP("VideoRecorder", "保存位置空间不足，请释放空间或选择其他磁盘后重试。")},
    {"arguments", QT_TRANSLATE_NOOP("VideoRecorder", "录制参数或区域无效，请重新调整选区和视频设置。")},
}};

// Failures whose message is already the text for the user.
constexpr std::array<const char*, 11> kUserTextCodes{
    "invalid_region",   "process_io",      "cancelled",  "start_failed",   "process_crashed", "start_timeout",
    "finalize_timeout", "command_timeout", "incomplete", "release_failed", "release_timeout"};

QString absolute_native(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The rectangle's inclusive span less its two edge pixels, which the recorder's frame covers;
// the encoder takes even sides only, so an odd one drops its last pixel.
int recorded_extent(int first, int last)
{
    // QRect's right and bottom are inclusive. From 100 to 301 gives 200; from 100 to 300 gives
    // 199, cut to 198. A tiny rectangle can give zero or less, which start() refuses.
    return (last - first - 1) & ~1;
}

// After a failed run: a worker that was killed leaves its file under the hidden partial name,
// where it does not play, and nothing under the final one; a worker that failed on its own has
// given the final name to what it could finalize.
QString note_what_was_kept(const QString& output)
{
    // Only the partial file is removed; the file under the final name is then looked at and left
    // in place.
    video_recorder_remove_partial(QFile::encodeName(output).constData());
    const QFileInfo kept(output);
    if (kept.exists() && kept.size() > 0)
        return text("已保留中断前录制的视频：%1").arg(output);
    return text("未保留视频文件。");
}

} // namespace

VideoRecorder::VideoRecorder(QObject* parent, QStringList worker_command)
    : QObject(parent), worker_command_(std::move(worker_command))
{
    // Single shot, so each start() of the timer begins one new wait and replaces the one before.
    response_timer_.setSingleShot(true);
    kill_timer_.setSingleShot(true);
    connect(&response_timer_, &QTimer::timeout, this, &VideoRecorder::on_response_timeout);
    connect(&kill_timer_, &QTimer::timeout, this, &VideoRecorder::kill_worker);
}

QStringList VideoRecorder::default_worker_command()
{
    // The program starts itself again. The first entry is the program to run, the rest are
    // arguments put before those of the recording.
    return {QCoreApplication::applicationFilePath(), QString::fromLatin1(video::kWorkerSwitch)};
}

bool VideoRecorder::start(const QRect& rect, const QString& output_path, const VideoRecordSettings& settings)
{
    // A call during a run returns false without a signal. The refusals below emit failed but not
    // finished, and leave the state idle.
    if (state_ != QLatin1String("idle"))
        return false;
    kept_note_.clear();
    const QStringList command = worker_command_.isEmpty() ? default_worker_command() : worker_command_;
    const QString output = absolute_native(output_path);
    // Looks at the file system only: a bare program name is not searched for in PATH.
    if (!QFileInfo::exists(command.first())) {
        emit failed(QStringLiteral("helper_missing"), text("录制组件不存在，请重新安装或从当前源码构建。"));
        return false;
    }
    if (QFileInfo::exists(output)) {
        emit failed(QStringLiteral("output_exists"), text("目标文件已存在，请选择新的文件名。"));
        return false;
    }
    const QSize recorded(recorded_extent(rect.left(), rect.right()), recorded_extent(rect.top(), rect.bottom()));
    if (recorded.width() < 2 || recorded.height() < 2) {
        emit failed(QStringLiteral("invalid_region"), text("录制区域太小，请重新调整。"));
        return false;
    }
    // What the last run left is cleared before launch, because events and errors of the new
    // process are judged against these members.
    stdout_buffer_.clear();
    stderr_tail_.clear();
    completed_output_.reset();
    failure_.reset();
    expected_output_ = output;
    state_ = QStringLiteral("starting");
    // The state is set first since a failed start may run finish() inside this call and return it
    // to idle. Even then start() returns true, with failed already emitted.
    launch(command, rect, recorded, settings);
    return true;
}

void VideoRecorder::launch(const QStringList& command, const QRect& rect, QSize recorded,
                           const VideoRecordSettings& settings)
{
    auto* process = new QProcess(this);
    process_ = process;
    // Standard output carries only event lines; anything on standard error mixed into it would
    // fail as a protocol fault.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process->setWorkingDirectory(QFileInfo(expected_output_).absolutePath());
    connect(process, &QProcess::readyReadStandardOutput, this, &VideoRecorder::read_standard_output);
    connect(process, &QProcess::readyReadStandardError, this, &VideoRecorder::read_standard_error);
    connect(process, &QProcess::errorOccurred, this, &VideoRecorder::on_process_error);
    connect(process, &QProcess::finished, this, &VideoRecorder::on_process_finished);
    // The one-pixel offset goes with recorded_extent. A rectangle from 100 to 301 gives left 101
    // and width 200, which covers 101 to 300. The hardware probe runs only when the setting asks
    // for hardware.
    const QStringList arguments =
        command.mid(1) + QStringList{
                             "--output",  expected_output_,
                             "--left",    QString::number(rect.left() + 1),
                             "--top",     QString::number(rect.top() + 1),
                             "--width",   QString::number(recorded.width()),
                             "--height",  QString::number(recorded.height()),
                             "--fps",     QString::number(settings.fps),
                             "--bitrate", QString::number(settings.bitrate),
                             "--audio",   settings.system_audio ? "system" : "none",
                             "--encoder", settings.hardware && hardware_encoder_available() ? "auto" : "software",
                             "--cursor",  settings.cursor ? "on" : "off",
                             "--capture", "dxgi",
                         };
    // "--capture dxgi" whatever the screenshot engine: a copy of the rectangle per frame over the
    // display's protocol falls behind a busy server, the shared-memory read does not. The worker
    // reads by copy only where the display offers no shared memory.
    response_timer_.start(kStartTimeoutMs);
    // A program that cannot start reports it through errorOccurred, possibly before this returns.
    process->start(command.first(), arguments, QIODevice::ReadWrite);
}

namespace {

// The process's one listener of the default output, shared by every recorder window and the
// start's warm-up, which may arm it from another thread.
struct OutputListening {
    // Guards both members below. open() runs under it when called from listen(), so open() must
    // not lock it.
    std::mutex mutex;
    VqAudioListener* listener = nullptr;
    // How many times the GUI decided: a warm-up made before a later decision leaves it alone.
    std::uint64_t decisions = 0;

    // A new listener; null when the output cannot be listened to. The recording opens the output
    // itself and reports what it finds then.
    static VqAudioListener* open();

    // Under mutex.
    void listen(bool system_audio)
    {
        // Arming twice keeps the listener there is. After a failed open the pointer stays null,
        // and the next arming tries again.
        if (!system_audio)
            video_recorder_listener_free(std::exchange(listener, nullptr));
        else if (!listener)
            listener = open();
    }

    // The warm-up's arming: the output listened to unless the GUI decided after seen, opened
    // without holding the mutex (the sound server may take its time). Whether it is listened to.
    bool listen_unless_decided(std::uint64_t seen)
    {
        {
            const std::lock_guard lock(mutex);
            if (decisions != seen || listener)
                return listener != nullptr;
        }
        VqAudioListener* opened = open();
        // Both conditions are checked again, as they may have changed during the open. If seen was
        // 3 and set_armed made it 4 meanwhile, the new listener is not adopted.
        std::unique_lock lock(mutex);
        if (decisions == seen && !listener)
            listener = std::exchange(opened, nullptr);
        const bool listened = listener != nullptr;
        // Unlocked first so that releasing a surplus listener does not hold up set_armed() or
        // armed(). After an adoption, opened is null here.
        lock.unlock();
        // A decision that came meanwhile stands.
        video_recorder_listener_free(opened);
        return listened;
    }
};

OutputListening& output_listening()
{
    // Built on first use, exactly once even when two threads arrive together.
    static OutputListening listening;
    return listening;
}

// A process that ends still listening (one that never disarmed) stops its listener's reader while
// the codec libraries' entries, made before the first listener, are still there: registered
// after them, this runs before they go.
void stop_listening_at_exit()
{
    OutputListening& listening = output_listening();
    const std::lock_guard lock(listening.mutex);
    video_recorder_listener_free(std::exchange(listening.listener, nullptr));
}

VqAudioListener* OutputListening::open()
{
    std::array<char, 1024> reason{};
    VqAudioListener* opened = video_recorder_listen_to_output(reason.data(), reason.size());
    if (!opened) {
        log_debug(LogMessage("无法提前监听系统声音: {reason}", {{"reason", QString::fromUtf8(reason.data())}}),
                  kLogTag);
        return nullptr;
    }
    // Registers the exit handler once, after the first listener that opened. The OutputListening
    // object exists by then, so the handler runs before that object would be destroyed.
    static const bool stopped_at_exit = std::atexit(stop_listening_at_exit) == 0;
    (void)stopped_at_exit;
    return opened;
}

} // namespace

void VideoRecorder::set_armed(bool system_audio)
{
    OutputListening& listening = output_listening();
    const std::lock_guard lock(listening.mutex);
    // Counted even when the choice is the same as before, so a warm-up prepared earlier gives way
    // to it.
    ++listening.decisions;
    listening.listen(system_audio);
}

bool VideoRecorder::armed()
{
    OutputListening& listening = output_listening();
    const std::lock_guard lock(listening.mutex);
    return listening.listener != nullptr;
}

std::function<void()> VideoRecorder::warm_up_job(bool system_audio, bool hardware)
{
    OutputListening& listening = output_listening();
    std::uint64_t seen = 0;
    {
        const std::lock_guard lock(listening.mutex);
        // Read when the job is made, not when it runs. With a job made at 2 and a set_armed(false)
        // before it runs, the count is 3 and the job opens nothing.
        seen = listening.decisions;
    }
    // The captured reference outlives this call because it names a function's static object.
    return [system_audio, hardware, seen, &listening] {
        QElapsedTimer took;
        took.start();
        std::array<char, 1024> missing{};
        // Without the libraries a recording fails at its start and says why; nothing to warm.
        if (!video_recorder_load_libraries(missing.data(), missing.size()))
            return;
        // Called for its side effect: the answer is cached, so a later start() need not wait for
        // the probe.
        if (hardware)
            hardware_encoder_available();
        const bool listened = system_audio && listening.listen_unless_decided(seen);
        log_info(LogMessage("MP4 录制预热完成: 监听系统声音 {listened}, 用时 {ms} 毫秒",
                            {{"listened", listened}, {"ms", took.elapsed()}}),
                 kLogTag);
    };
}

bool VideoRecorder::send_command(const char* command)
{
    if (!process_)
        return false;
    const QByteArray line =
        QStringLiteral("{\"protocol\":%1,\"command\":\"%2\"}").arg(1).arg(QLatin1String(command)).toUtf8() + "\n";
    // True means QProcess took the whole line into its buffer, not that the worker has read it.
    return process_->write(line) == line.size();
}

void VideoRecorder::stop()
{
    // Any other state may be stopped, "starting" and "paused" included.
    if (state_ == QLatin1String("idle") || state_ == QLatin1String("stopping"))
        return;
    state_ = QStringLiteral("stopping");
    response_timer_.start(kFinalizeTimeoutMs);
    // The channel closes only after the buffered command is written, so the worker sees the line
    // first and then the end of its input.
    if (send_command("stop"))
        process_->closeWriteChannel();
    else
        fail(QStringLiteral("process_io"), text("无法发送停止命令。"));
}

bool VideoRecorder::set_paused(bool paused)
{
    // The in-between states "pausing" and "resuming" refuse a second request until the worker has
    // confirmed the first.
    if (state_ != QLatin1String(paused ? "recording" : "paused"))
        return false;
    state_ = paused ? QStringLiteral("pausing") : QStringLiteral("resuming");
    response_timer_.start(kCommandTimeoutMs);
    // A command that could not be sent still returns true; that failure is reported when the
    // process ends.
    if (!send_command(paused ? "pause" : "resume"))
        fail(QStringLiteral("process_io"), text("无法发送录制命令。"));
    return true;
}

void VideoRecorder::fail(const QString& code, const QString& message)
{
    // The first failure is the one reported, since later ones are mostly its consequences. Nothing
    // is emitted here; finish() does that.
    if (!failure_)
        failure_ = std::make_pair(code, message);
    response_timer_.stop();
    state_ = QStringLiteral("stopping");
    if (!process_)
        return;
    // The result is not looked at, because the kill timer ends a worker that never gets or obeys
    // the command.
    send_command("cancel");
    process_->closeWriteChannel();
    // A second fault must not push the kill further away.
    if (!kill_timer_.isActive())
        kill_timer_.start(kKillDelayMs);
}

void VideoRecorder::kill_worker()
{
    // The kill shows up as a crash in on_process_error, but fail() keeps the code noted earlier.
    if (process_)
        process_->kill();
}

void VideoRecorder::on_response_timeout()
{
    // The timer runs only while an answer is due, so the last branch stands for "stopping".
    if (state_ == QLatin1String("pausing") || state_ == QLatin1String("resuming"))
        fail(QStringLiteral("command_timeout"), text("暂停或恢复录制超时，录制已停止，视频未确认保存成功。"));
    else if (state_ == QLatin1String("starting"))
        fail(QStringLiteral("start_timeout"), text(kNoResponse));
    else
        fail(QStringLiteral("finalize_timeout"), text(kNoResponse));
}

void VideoRecorder::read_standard_output()
{
    if (!process_)
        return;
    const video::EventLineBuffer::Lines batch = stdout_buffer_.append(process_->readAllStandardOutput());
    for (const QByteArray& line : batch.lines) {
        const std::optional<video::WorkerEvent> event = video::parse_event_line(line);
        // Lines are handled in order, and the first bad one drops the rest of the batch. Handling
        // can emit signals whose slots call stop() in the middle of the loop.
        if (!event || !handle_event(*event)) {
            fail(QStringLiteral("protocol"), text(kInvalidStatus));
            return;
        }
    }
    if (batch.oversized)
        fail(QStringLiteral("protocol"), text("录制进程返回了过大的状态消息。"));
}

void VideoRecorder::read_standard_error()
{
    if (!process_)
        return;
    stderr_tail_ += process_->readAllStandardError();
    // Keeps the newest bytes: of 20000, the first 3616 go.
    if (stderr_tail_.size() > kLongestErrorTail)
        stderr_tail_.remove(0, stderr_tail_.size() - kLongestErrorTail);
}

bool VideoRecorder::handle_event(const video::WorkerEvent& event)
{
    static const QStringList known{"ready", "progress", "paused", "resumed", "complete", "error", "cancelled"};
    if (!known.contains(event.name))
        return false;
    // After a failure, known events are accepted without effect, so the "cancelled" that answers
    // fail()'s own command does not become a second fault.
    if (failure_)
        return true;
    const QString& name = event.name;
    if (name == QLatin1String("ready")) {
        // The worker may have become ready just as stop() was called; that is no protocol fault. A
        // second "ready" while recording is.
        if (state_ == QLatin1String("stopping"))
            return true;
        if (state_ != QLatin1String("starting"))
            return false;
        response_timer_.stop();
        state_ = QStringLiteral("recording");
        emit ready();
        return true;
    }
    if (name == QLatin1String("progress") || name == QLatin1String("paused") || name == QLatin1String("resumed"))
        return handle_progress_event(event);
    if (name == QLatin1String("complete"))
        return handle_complete_event(event.data);
    if (name == QLatin1String("error")) {
        // A missing code becomes "backend", which user_message() does not list and so shows with
        // its general text.
        const QString code =
            event.data.contains("code") ? video::json_value_text(event.data.value("code")) : QStringLiteral("backend");
        const QString message =
            event.data.contains("message") ? video::json_value_text(event.data.value("message")) : text("录制失败。");
        fail(code, message);
        return true;
    }
    // Only "cancelled" is left here, with no failure noted before it.
    fail(QStringLiteral("cancelled"), text("录制已取消，未保存视频。"));
    return true;
}

bool VideoRecorder::handle_progress_event(const video::WorkerEvent& event)
{
    const std::optional<double> elapsed = video::elapsed_ms(event.data);
    if (event.name == QLatin1String("progress")) {
        // A valid time is required in every state, but it is passed on only while the recording
        // runs or is paused.
        if (!elapsed)
            return false;
        static const QStringList running{"recording", "paused", "pausing", "resuming"};
        if (running.contains(state_))
            emit progress(*elapsed / 1000.0);
        return true;
    }
    const bool pausing = event.name == QLatin1String("paused");
    // A confirmation that crossed with a stop is ignored; letting it through would take the state
    // out of "stopping".
    if (state_ == QLatin1String("stopping"))
        return true;
    if (state_ != QLatin1String(pausing ? "pausing" : "resuming") || !elapsed)
        return false;
    response_timer_.stop();
    state_ = pausing ? QStringLiteral("paused") : QStringLiteral("recording");
    emit paused_changed(pausing);
    // The worker counts milliseconds and the signal carries seconds: 1500 becomes 1.5.
    emit progress(*elapsed / 1000.0);
    return true;
}

bool VideoRecorder::handle_complete_event(const QJsonObject& data)
{
    const QJsonValue output = data.value("output");
    if (!output.isString())
        return false;
    // Brought into the same form as expected_output_ in start(), so that the two can be compared
    // as text.
    const QString path = absolute_native(output.toString());
    // The worker names the file it was given: anything else is not this run's file.
    if (data.value("finalized") != QJsonValue(true) || path != expected_output_)
        return false;
    // Only remembered for now. Success is reported in finish(), after the process has also exited
    // cleanly.
    completed_output_ = path;
    log_info(LogMessage("视频已保存: {path}, 编码器={encoder}, 硬件编码={hardware}, 帧数={frames}, 丢帧={dropped}",
                        {{"path", path},
                         {"encoder", video::json_value_text(data.value("encoder"))},
                         {"hardware", video::json_value_text(data.value("hardware"))},
                         {"frames", video::json_value_text(data.value("frames"))},
                         {"dropped", video::json_value_text(data.value("dropped"))}}),
             kLogTag);
    state_ = QStringLiteral("stopping");
    // Starts a fresh wait for the exit, so a worker that reports "complete" and then hangs is
    // still ended.
    response_timer_.start(kFinalizeTimeoutMs);
    return true;
}

void VideoRecorder::on_process_error(QProcess::ProcessError error)
{
    if (error == QProcess::FailedToStart) {
        // No end report follows a program that never ran.
        failure_ = std::make_pair(QStringLiteral("start_failed"), text("无法启动录制进程。"));
        // QProcess emits no finished signal for a program that did not start, so the run is closed
        // here. After a crash that signal does come, and fail() only notes the cause.
        finish(false);
    } else if (error == QProcess::Crashed) {
        fail(QStringLiteral("process_crashed"), text("录制进程意外退出，视频可能未完成。"));
    }
}

void VideoRecorder::on_process_finished(int exit_code, QProcess::ExitStatus status)
{
    // Takes in what the worker wrote just before it ended. Without this a last "complete" could be
    // missed and a good recording reported as incomplete.
    read_standard_output();
    read_standard_error();
    finish(status == QProcess::NormalExit && exit_code == 0);
}

void VideoRecorder::finish(bool clean)
{
    // A null process_ means this run was already closed, which keeps the result from being
    // reported twice.
    if (!process_)
        return;
    response_timer_.stop();
    kill_timer_.stop();
    const QFileInfo file(expected_output_);
    // A clean exit alone is not enough: "complete" must have come, no failure been noted, and a
    // file with content be there.
    const bool usable =
        clean && completed_output_ && !completed_output_->isEmpty() && !failure_ && file.exists() && file.size() > 0;
    // Copied before any signal, because a slot may start a new run and that resets failure_. A run
    // that ended without a noted failure is reported as "incomplete".
    const std::pair<QString, QString> reported =
        failure_.value_or(std::make_pair(QStringLiteral("incomplete"), text("录制未正常完成，未确认视频保存成功。")));
    if (!usable)
        kept_note_ = note_what_was_kept(expected_output_);
    QProcess* process = process_;
    // The process is let go and the state set to idle before the signals, so a slot can call
    // start() at once.
    process_ = nullptr;
    process->disconnect(this);
    // Deleted later because finish() may be running inside a signal of this very object.
    process->deleteLater();
    state_ = QStringLiteral("idle");
    if (usable)
        emit completed(*completed_output_);
    else
        emit failed(reported.first, reported.second);
    emit finished();
}

void VideoRecorder::finish_on_quit()
{
    if (state_ == QLatin1String("idle") || !process_)
        return;
    // Does nothing when the run is already stopping; the wait below then covers what is left of
    // it.
    stop();
    // The end is handled inside the wait: the process object reports it synchronously.
    if (process_)
        process_->waitForFinished(kFinalizeTimeoutMs);
    // A null pointer here means that finish() ran during the wait and has reported the result.
    if (!process_)
        return;
    // Replaces a failure noted earlier, unlike fail(). Together the two waits can block for about
    // 32 seconds.
    failure_ = std::make_pair(QStringLiteral("finalize_timeout"), text("退出时录制未能完成。"));
    process_->kill();
    process_->waitForFinished(kKillDelayMs);
}

bool VideoRecorder::hardware_encoder_available()
{
    // Probed once per process, and a negative answer is kept as well. A second thread that asks
    // during the probe waits for its result.
    static const bool available = [] {
        std::array<char, 1024> reason{};
        if (video_recorder_hardware_available(reason.data(), reason.size()))
            return true;
        log_info(LogMessage("硬件视频编码不可用: {reason}", {{"reason", QString::fromUtf8(reason.data())}}), kLogTag);
        return false;
    }();
    return available;
}

QString VideoRecorder::user_message(const QString& code, const QString& message)
{
    // The code decides which text is shown: "disk_full" drops the worker's message for the text
    // above, "start_timeout" shows the message as it is, and a code in neither list gets the
    // general text.
    for (const auto& [own_code, own_text] : kOwnTexts)
        if (code == QLatin1String(own_code))
            return text(own_text);
    for (const char* user_code : kUserTextCodes)
        if (code == QLatin1String(user_code))
            return message;
    return text("视频录制失败，请重试。若问题持续，请查看日志中的详细错误。");
}

} // namespace velqa
