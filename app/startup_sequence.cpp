#include "app/startup_sequence.h"

#include "app/command_line.h"
#include "app/elevation.h"
#include "app/instance_channel.h"
#include "app/instance_record.h"
#include "app/main_app.h"
#include "app/start_routing.h"
#include "core/crash_handler.h"
#include "core/logger.h"
#include "core/window_helpers.h"
#include "platform/integration.h"
#include "settings/data_location.h"
#include "settings/legacy_settings.h"
#include "settings/tool_settings_manager.h"

#include <QApplication>
#include <QSettings>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <optional>

namespace velqa {

namespace {

constexpr int ELEVATED_POLL_MS = 100;
constexpr int ELEVATED_LIMIT_MS = 5000;

void prepare_qt_environment()
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", "1");
    qputenv("QT_LOGGING_RULES", "qt.qpa.window=false");
}

void migrate_settings()
{
    const DataLocation location = data_location();
    migrate_legacy_settings(location, legacy_settings_sources(location));
}

bool read_run_as_admin()
{
    const std::unique_ptr<QSettings> store = open_machine_store();
    return store && store->value(QStringLiteral("app/run_as_admin"), QVariant()).toBool();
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
    Q_UNUSED(args);
    std::fputs("velqa: the video recorder worker is not part of this build\n", stderr);
    return WORKER_UNAVAILABLE_EXIT_CODE;
}

int run(int argc, char** argv)
{
    // The one owner of the platform services for the whole process; each is made on first use.
    const std::unique_ptr<platform::Integration> integration = platform::make_native_integration();
    const platform::IntegrationScope installed(*integration);
    install_crash_handlers();
    prepare_qt_environment();
    enable_per_monitor_dpi_awareness();
    set_app_user_model_id(QStringLiteral("velqa.app"));
    // The program path (settings location, instance key) needs an application object on this
    // system. A core one is enough to decide the start and cheap for a start that only forwards.
    auto core = std::make_unique<QCoreApplication>(argc, argv);
    migrate_settings();
    const bool run_as_admin = read_run_as_admin();

    StartPlan plan = plan_start(application_args(argc, argv));
    InstanceLock lock(instance_key());
    std::function<bool()> elevated_hand_over;
    if (run_as_admin)
        elevated_hand_over = [] { return hand_over_to_elevated_instance(ELEVATED_POLL_MS, ELEVATED_LIMIT_MS); };
    const RoutedStart routed = route_start(plan, lock, system_process_control(), elevated_hand_over);
    if (routed.route == StartRoute::finished || routed.route == StartRoute::invalid)
        return routed.exit_code;

    // The channel's endpoint lives in the event loop of the application object MainApp takes over.
    core.reset();
    auto application = std::make_unique<QApplication>(argc, argv);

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
        if (one_shot)
            app.start_once(*one_shot);
        else
            app.start_resident();
        if (inbox)
            app.accept_requests(*inbox);
        if (plan.kind == StartKind::pins && plan.request)
            app.handle_request(InstanceRequest{new_uuid_string(), plan.pins.files});
        exit_code = app.exec();
    }
    if (inbox)
        inbox->close();
    inbox.reset();
    one_shot.reset();
    return exit_code;
}

} // namespace velqa
