#include "app/app_context.h"

#include "app/instance_channel.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"

#include <cstdio>

namespace velqa {

AppContext::AppContext(QObject& owner, QApplication& application, platform::Integration& platform, AppFrame& frame)
    : owner(owner), application(application), platform(platform), frame(frame)
{
}

void AppContext::fail_one_shot(const QString& reason, int exit_code)
{
    // A request another start sent, to the resident or to a one-shot, fails for that start: the
    // one-shot's own job may well have succeeded.
    if (const std::shared_ptr<RequestOutcome> waiting = answering.lock()) {
        log_info(reason, "MainApp");
        waiting->fail(reason, exit_code);
        return;
    }
    if (!one_shot)
        return;
    // The error output says it once; the log file keeps it beside the lines before it, below the
    // level the console repeats.
    log_info(reason, "MainApp");
    std::fprintf(stderr, "velqa: %s\n", reason.toLocal8Bit().constData());
    one_shot_exit_code = exit_code;
}

WarmUpSteps::Condition when_run_before(const AppContext& app)
{
    return [&app] { return app.settings->has_run_before(); };
}

WarmUpSteps::Condition when_first_start(const AppContext& app)
{
    return [&app] { return !app.settings->has_run_before(); };
}

} // namespace velqa
