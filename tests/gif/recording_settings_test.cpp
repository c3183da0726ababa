// Stored recording choices: bad values load as defaults, writes are checked, keys read back.
#include "gif/recording_settings.h"
#include "settings/tool_settings_manager.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// Raw values go straight into an ini file in a temporary directory, and the load and save
// functions reach that same store through a settings manager, so a test can plant what the manager
// itself would not write. The members are declared in the order they depend on each other: the
// directory names the file, the store opens it, the manager points at the store.
class RecordingSettings : public testing::Test {
  protected:
    QTemporaryDir dir_;
    QSettings store_{dir_.filePath("settings.ini"), QSettings::IniFormat};
    ToolSettingsManager manager_{&store_, nullptr};
};

TEST_F(RecordingSettings, BadStoredValuesLoadAsDefaults)
{
    struct Case {
        const char* path;
        QVariant stored;
        int fps, bitrate;
    };
    // A row plants one key, so the other column shows that setting's default, 30 or 4000000. A
    // bitrate of 50000000 is kept, while 50000001 is replaced by the default, not clamped to the
    // limit.
    const Case cases[] = {
        {"app/video_record_bitrate", 50000000, 30, 50000000},
        {"app/video_record_bitrate", 50000001, 30, 4000000},
        {"app/video_record_bitrate", 499999, 30, 4000000},
        {"app/video_record_fps", 0, 30, 4000000},
        {"app/video_record_fps", 61, 30, 4000000},
        {"app/video_record_fps", 60, 60, 4000000},
        {"app/video_record_fps", "many", 30, 4000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " = " + c.stored.toString().toStdString());
        // Without this, a value planted by an earlier row would still be there when the next row
        // expects a default.
        store_.clear();
        store_.setValue(c.path, c.stored);
        const VideoSettings video = load_video_settings(&manager_);
        EXPECT_EQ(video.fps, c.fps);
        EXPECT_EQ(video.bitrate, c.bitrate);
    }
    for (const char* format : {"MP4", "webm", ""}) {
        store_.setValue("app/recording_format", format);
        EXPECT_EQ(load_recording_format(&manager_), "gif") << format;
        EXPECT_EQ(store_.value("app/recording_format").toString(), format) << "not rewritten";
    }
}

TEST_F(RecordingSettings, WritesAreCheckedAndReadBack)
{
    EXPECT_THROW(save_recording_format(&manager_, "MP4"), std::invalid_argument);
    save_recording_format(&manager_, "mp4");
    EXPECT_EQ(load_recording_format(&manager_), "mp4");

    try {
        validate_video_settings({0, 1, true, true, true});
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Recording FPS must be between 1 and 60");
    }
    try {
        validate_video_settings({30, 499999, true, true, true});
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Video bitrate must be between 500000 and 50000000 bits/s");
    }
    // The numbers differ from the defaults 30 and 4000000, so a load that fell back would not
    // pass.
    const VideoSettings chosen{24, 8000000, false, false, true};
    save_video_settings(chosen, &manager_);
    const VideoSettings loaded = load_video_settings(&manager_);
    EXPECT_EQ(loaded.fps, 24);
    EXPECT_EQ(loaded.bitrate, 8000000);
    EXPECT_FALSE(loaded.system_audio);
    EXPECT_FALSE(loaded.hardware_encoding);
    EXPECT_TRUE(loaded.record_cursor);
}

} // namespace
} // namespace velqa
