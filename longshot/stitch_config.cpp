/*
 * Keeps one configuration for the whole process behind a mutex: reads return a copy and changes
 * are merged in place, so no caller holds a reference once the lock is released.
 */
#include "longshot/stitch_config.h"

#include "core/logger.h"

#include <mutex>

namespace velqa {

namespace {

// Created on first use, which the language makes thread-safe, so no start-up order between files
// matters.
std::mutex& config_mutex()
{
    static std::mutex mutex;
    return mutex;
}

StitchConfig& config_slot()
{
    static StitchConfig config;
    return config;
}

} // namespace

StitchConfig stitch_config()
{
    std::lock_guard lock(config_mutex());
    return config_slot();
}

void configure_stitching(std::optional<QString> engine, std::optional<bool> verbose, std::optional<int> side_margin,
                         std::optional<int> ignore_top_pixels)
{
    StitchConfig now;
    {
        std::lock_guard lock(config_mutex());
        StitchConfig& config = config_slot();
        if (engine)
            config.engine = QString::fromLatin1(kStitchEngineId);
        if (verbose)
            config.verbose = *verbose;
        if (side_margin)
            config.side_margin = *side_margin;
        if (ignore_top_pixels)
            config.ignore_top_pixels = *ignore_top_pixels;
        // Copied under the lock so that logging runs after it is released and still shows the
        // values this call left, even if another thread changes them meanwhile.
        now = config;
    }
    log_info(
        LogMessage("拼接引擎已配置: engine={engine}, verbose={verbose}, ignore_top_pixels={ignore_top_pixels}",
                   {{"engine", now.engine}, {"verbose", now.verbose}, {"ignore_top_pixels", now.ignore_top_pixels}}),
        QStringLiteral("LongStitch"));
}

} // namespace velqa
