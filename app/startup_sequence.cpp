#include "app/startup_sequence.h"

#include "app/clipboard_hand_over.h"
#include "app/command_line.h"
#include "app/elevation.h"
#include "app/instance_channel.h"
#include "app/instance_record.h"
#include "app/main_app.h"
#include "app/start_routing.h"
#include "core/crash_handler.h"
#include "core/logger.h"
#include "core/process_control.h"
#include "core/window_helpers.h"
#include "core/worker_stops.h"
#include "platform/base/cpu_count.h"
#include "platform/base/display_session.h"
#include "platform/base/private_files.h"
#include "platform/base/termination_requests.h"
#include "platform/integration.h"
#include "platform/screen_grabber.h"
#include "platform/window_system.h"
#include "settings/data_location.h"
#include "settings/legacy_settings.h"
#include "settings/startup_notices.h"
#include "settings/tool_settings_manager.h"
#include "video/video_recorder_worker.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSettings>
#include <QStringList>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace velqa {

namespace {

constexpr int ELEVATED_POLL_MS = 100;
constexpr int ELEVATED_LIMIT_MS = 5000;
// What the shared pool's jobs get to end when the process is ended from outside its own end.
constexpr int SHARED_POOL_EXIT_STOP_MS = 5000;

// Qt refuses to decode a picture above 128 MiB of pixels, a long screenshot of 1920 x 17,500
// or an 8000 x 8000 poster among them: pinned from the history, the clipboard or a file, such
// a picture would fail as undecodable. The store's decoders allow 512 MiB; so does the program.
constexpr int IMAGE_DECODE_LIMIT_MIB = 512;

// Every capture is the screen's own pixels and the program scales its own interface: a scale
// the session asks of Qt (a HiDPI desktop sets QT_SCREEN_SCALE_FACTORS per screen) would make
// Qt's pixels larger than the screen's, so that the editor shows a corner of the screen blown up
// and every grab is cut and enlarged. None of Qt's scale requests reaches it; the program's own
// first-start scale follows what the session asked.
void prepare_qt_environment()
{
    platform::remember_session_scale();
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", "1");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_USE_PHYSICAL_DPI");
    qputenv("QT_LOGGING_RULES", "qt.qpa.window=false");
    QImageReader::setAllocationLimit(IMAGE_DECODE_LIMIT_MIB);
}

// A settings path that is no regular file (a FIFO, a device, a folder) would hang or feed the
// store's reader: it is moved aside, never opened, and the start goes on with the defaults.
void set_aside_unusable_settings_file(const DataLocation& location)
{
    const QString path = settings_file_path(location);
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return;
    QString aside = path + QStringLiteral(".unusable");
    for (int n = 2; QFileInfo::exists(aside) || platform::is_symlink(aside); ++n)
        aside = path + QStringLiteral(".unusable") + QString::number(n);
    const bool moved = QDir().rename(path, aside);
    const QString native = QDir::toNativeSeparators(path);
    if (moved)
        queue_startup_notice(30, {"设置文件 {path} 不是普通文件，已移到 {aside}，本次使用默认设置",
                                  {{"path", native}, {"aside", QDir::toNativeSeparators(aside)}}});
    std::fprintf(stderr, "velqa: the settings file %s is not a regular file%s\n", native.toLocal8Bit().constData(),
                 moved ? "; it was set aside and the defaults are used" : " and could not be set aside");
}

// The settings hold paths, accounts and credentials: the owner's alone. The program folder of
// a portable install keeps its access; the file in it is still tightened.
void keep_settings_private(const DataLocation& location)
{
    QDir().mkpath(location.dir);
    if (!location.in_program_folder)
        platform::make_owner_only(location.dir);
    platform::keep_file_private(settings_file_path(location));
}

void migrate_settings()
{
    const DataLocation location = data_location();
    set_aside_unusable_settings_file(location);
    migrate_legacy_settings(location, legacy_settings_sources(location));
    keep_settings_private(location);
}

bool read_run_as_admin()
{
    const std::unique_ptr<QSettings> store = open_machine_store();
    return store && store->value(QStringLiteral("app/run_as_admin"), QVariant()).toBool();
}

// Qt aborts when its X11 plug-in cannot reach the display, and the crash handler would report
// that as a fault: one line that says what is missing instead. Another platform plug-in chosen
// through QT_QPA_PLATFORM (offscreen, for one) needs no display.
bool display_missing()
{
    const QString plugin = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!plugin.isEmpty() && !plugin.startsWith(QLatin1String("xcb")))
        return false;
    const platform::DisplayProbe probe = platform::probe_display();
    if (probe.reachable)
        return false;
    const QByteArray name =
        probe.name.isEmpty() ? QByteArrayLiteral("(DISPLAY is not set)") : "\"" + probe.name.toLocal8Bit() + "\"";
    std::fprintf(stderr, "velqa: cannot open the X display %s: velqa needs an X11 session\n", name.constData());
    return true;
}

// Only a capture of a region depends on where the screens are: it is refused on no desktop at
// all. Any other start, most of them handed to the resident, leaves the screen grabber and its
// connection to the display unmade.
bool needs_desktop(const StartPlan& plan)
{
    return !off_desktop_refusal(plan, QRect()).isEmpty();
}

// A one-shot start that has done its job ends at once: what is left is taking MainApp, the
// application object, the platform services and their threads down, memory and connections the
// system reclaims anyway, and on a full-screen save that took a tenth of the process's time. Its
// services were shut down in order when the event loop ended; the settings are written, the
// inbox closed and the standard streams flushed before it goes. A clipboard the process still
// owns, through Qt or through the platform's owner, goes to the clipboard manager in the
// teardown of its owner, so then the orderly end runs.
bool may_end_one_shot_now()
{
    return !QGuiApplication::clipboard()->ownsClipboard() && !platform::integration().clipboard()->owns();
}

[[noreturn]] void end_one_shot_now(std::optional<InstanceInbox>& inbox, int exit_code)
{
    ToolSettingsManager::instance()->sync();
    if (inbox)
        inbox->close();
    std::fflush(nullptr);
    std::_Exit(exit_code);
}

// A newer start of the program ends the resident it replaces with this request: the log says
// so, so that the user can tell where the pins went.
void log_termination_request(const platform::TerminationRequest& asked)
{
    const std::optional<ProcessIdentity> sender = process_identity(asked.sender_pid);
    const std::optional<ProcessIdentity> own = process_identity(QCoreApplication::applicationPid());
    if (sender && own && sender->same_user && !own->exe_name.isEmpty() && sender->exe_name == own->exe_name) {
        log_info({"已被新启动的实例 (PID {pid}) 取代，有序退出", {{"pid", QVariant::fromValue(asked.sender_pid)}}},
                 "SingleInstance");
        return;
    }
    log_info({"收到 {signal}，有序退出", {{"signal", QString::fromLatin1(asked.name)}}}, "MainApp");
}

int tell_on_terminal(const TerminalAnswer& answer)
{
    if (!answer.out.isEmpty())
        std::fputs(answer.out.toLocal8Bit().constData(), stdout);
    if (!answer.error.isEmpty())
        std::fputs(answer.error.toLocal8Bit().constData(), stderr);
    std::fflush(nullptr);
    return answer.exit_code;
}

QStringList application_args(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

} // namespace

bool is_video_recorder_worker(int argc, char** argv)
{
    return argc >= 2 && std::strcmp(argv[1], VIDEO_RECORDER_WORKER_SWITCH) == 0;
}

std::vector<std::string> command_line_utf8(int argc, char** argv)
{
    // This system hands the command line over as UTF-8 bytes already.
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.emplace_back(argv[i]);
    return args;
}

int run_video_recorder_worker(const std::vector<std::string>& args)
{
    // Nothing else of the start-up runs in this role: the worker records and exits.
    return video::run_worker(args);
}

int run(int argc, char** argv)
{
    // From the first instant: a request to end that comes while the program starts waits for the
    // event loop and ends the start in order, as it ends the running program.
    platform::TerminationHold termination_hold;
    // The one owner of the platform services for the whole process; each is made on first use.
    const std::unique_ptr<platform::Integration> integration = platform::make_native_integration();
    const platform::IntegrationScope installed(*integration);
    // A start that answers on the terminal, is refused or cannot run writes nothing (not even
    // the crash log's session marker), locks nothing and asks nothing of a running instance.
    const QStringList args = application_args(argc, argv);
    if (const std::optional<TerminalAnswer> answer = answer_on_terminal(args))
        return tell_on_terminal(*answer);
    StartPlan plan = plan_start(args);
    const QString refusal = plan.kind == StartKind::invalid ? plan.refusal : missing_pin_refusal(plan);
    if (!refusal.isEmpty())
        return tell_on_terminal({INVALID_ARGUMENTS_EXIT_CODE, {}, QStringLiteral("velqa: %1\n").arg(refusal)});
    // A region's start makes the screen grabber anyway: its connection to the display, once made,
    // answers for the probe's, which would be a second one.
    const bool region = needs_desktop(plan);
    if (!(region && platform::integration().screen_grabber()->is_available()) && display_missing())
        return 1;
    if (const QString off_desktop =
            region ? off_desktop_refusal(plan, platform::integration().screen_grabber()->virtual_desktop()) : QString();
        !off_desktop.isEmpty())
        return tell_on_terminal({ONE_SHOT_REFUSED_EXIT_CODE, {}, QStringLiteral("velqa: %1\n").arg(off_desktop)});
    install_crash_handlers();
    prepare_qt_environment();
    enable_per_monitor_dpi_awareness();
    set_app_user_model_id(QStringLiteral("velqa.app"));
    // The program path (settings location, instance key) needs an application object on this
    // system. A core one is enough to decide the start and cheap for a start that only forwards.
    auto core = std::make_unique<QCoreApplication>(argc, argv);
    migrate_settings();
    const bool run_as_admin = read_run_as_admin();

    InstanceLock lock(instance_key());
    std::function<bool()> elevated_hand_over;
    if (run_as_admin)
        elevated_hand_over = [] { return hand_over_to_elevated_instance(ELEVATED_POLL_MS, ELEVATED_LIMIT_MS); };
    const RoutedStart routed = [&] {
        // A start that hands its request over and waits for its outcome (an editor open in the
        // resident, for one) has nothing of its own to end in order: a request to end ends it as
        // the system ends any process, at once.
        std::optional<platform::TerminationHold::DefaultEnd> waiting_on_other;
        if (plan.kind == StartKind::forwardable)
            waiting_on_other.emplace(termination_hold);
        return route_start(plan, lock, system_process_control(), elevated_hand_over);
    }();
    if (!routed.message.isEmpty())
        std::fprintf(stderr, "velqa: %s\n", routed.message.toLocal8Bit().constData());
    if (routed.route != StartRoute::resident && routed.route != StartRoute::one_shot)
        return routed.exit_code;

    // The channel's endpoint lives in the event loop of the application object MainApp takes over.
    core.reset();
    auto application = std::make_unique<QApplication>(argc, argv);
    // The shared pool encodes previews and files: as many threads as the process may really run.
    QThreadPool::globalInstance()->setMaxThreadCount(static_cast<int>(platform::base::usable_cpu_count()));
    // Its jobs encode with Qt's image handlers: they end before an exit() past the program's own
    // end (Qt's, when the display goes) destroys those.
    add_worker_stop("shared pool", [] {
        QThreadPool::globalInstance()->clear();
        return QThreadPool::globalInstance()->waitForDone(SHARED_POOL_EXIT_STOP_MS);
    });
    platform::integration().window_system()->watch_window_placement();

    std::optional<InstanceRequest> one_shot;
    if (routed.route == StartRoute::one_shot)
        one_shot = plan.request;
    std::optional<InstanceInbox> inbox;
    if (!routed.inbox_title.isEmpty()) {
        inbox.emplace();
        inbox->open(routed.inbox_title);
    }

    int exit_code = 0;
    {
        MainApp app(std::move(application), *integration);
        // Gone before MainApp: the watch's calls reach it. A request that came during the start
        // so far is delivered on the loop's first turn.
        const auto termination = termination_hold.watch([&app](const platform::TerminationRequest& asked) {
            log_termination_request(asked);
            app.close_everything();
        });
        std::optional<OneShotClipboardHandOver> clipboard_hand_over;
        if (one_shot) {
            clipboard_hand_over.emplace();
            app.start_once(*one_shot);
        } else {
            app.start_resident();
        }
        if (inbox)
            app.accept_requests(*inbox);
        if (plan.kind == StartKind::pins && plan.request)
            app.handle_request(InstanceRequest{new_uuid_string(), plan.pins.files});
        keep_settings_private(data_location()); // the first start has written the file by now
        exit_code = app.exec();
        if (one_shot && may_end_one_shot_now())
            end_one_shot_now(inbox, exit_code);
    }
    if (inbox)
        inbox->close();
    inbox.reset();
    one_shot.reset();
    return exit_code;
}

} // namespace velqa
