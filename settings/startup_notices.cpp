#include "settings/startup_notices.h"

#include "core/global_constants.h"
#include "core/logger.h"

namespace velqa {

namespace {

std::vector<StartupNotice>& notice_list()
{
    static std::vector<StartupNotice> notices;
    return notices;
}

} // namespace

void queue_startup_notice(int level, const LogMessage& message)
{
    notice_list().push_back({level, message});
}

const std::vector<StartupNotice>& startup_notices()
{
    return notice_list();
}

void flush_startup_notices()
{
    std::vector<StartupNotice> notices;
    notices.swap(notice_list());
    for (const StartupNotice& notice : notices) {
        if (notice.level < 30)
            log_info(notice.message, STARTUP_NOTICE_TAG);
        else
            log_warning(notice.message, STARTUP_NOTICE_TAG);
    }
}

} // namespace velqa
