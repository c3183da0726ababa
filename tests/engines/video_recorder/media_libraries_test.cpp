// The media libraries a recording loads at run time: the names the engine derives from its
// headers are this system's libraries and carry every entry point, and a library that is missing
// or lacks an entry fails the load with a message that names it.
#include "media_libraries.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace velqa::video_recorder;

TEST(MediaLibraries, TheNamesOfTheHeadersLoadWithEveryEntryBound)
{
    MediaLibraries entries;
    std::string error;
    ASSERT_TRUE(load_media_libraries(media_library_names(), entries, error)) << error;
#define VELQA_EXPECT_BOUND(name) EXPECT_NE(entries.name, nullptr) << #name;
    VELQA_AVUTIL_ENTRIES(VELQA_EXPECT_BOUND)
    VELQA_AVCODEC_ENTRIES(VELQA_EXPECT_BOUND)
    VELQA_AVFORMAT_ENTRIES(VELQA_EXPECT_BOUND)
    VELQA_PULSE_ENTRIES(VELQA_EXPECT_BOUND)
    VELQA_PULSE_SIMPLE_ENTRIES(VELQA_EXPECT_BOUND)
#undef VELQA_EXPECT_BOUND
    // The process's own load reaches the same entry points.
    const MediaLibraries* loaded = loaded_media_libraries(error);
    ASSERT_NE(loaded, nullptr) << error;
    EXPECT_EQ(loaded->avcodec_open2, entries.avcodec_open2);
    EXPECT_EQ(loaded->pa_simple_new, entries.pa_simple_new);
}

TEST(MediaLibraries, AMissingLibraryOrEntryFailsWithItsName)
{
    const std::string absent = "libvelqa-absent-media.so.1";
    struct Case {
        const char* what;
        std::string MediaLibraryNames::*field;
        std::string replacement;
        std::string named; // what the message must contain
    };
    const MediaLibraryNames real = media_library_names();
    const Case cases[] = {
        {"avutil missing", &MediaLibraryNames::avutil, absent, absent},
        {"avcodec missing", &MediaLibraryNames::avcodec, absent, absent},
        {"avformat missing", &MediaLibraryNames::avformat, absent, absent},
        {"pulse missing", &MediaLibraryNames::pulse, absent, absent},
        {"pulse-simple missing", &MediaLibraryNames::pulse_simple, absent, absent},
        // A real library in the place of another has none of that one's entry points.
        {"avcodec lacks its entries", &MediaLibraryNames::avcodec, real.avutil,
         real.avutil + " has no avcodec_find_encoder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MediaLibraryNames names = real;
        names.*c.field = c.replacement;
        MediaLibraries entries;
        std::string error;
        EXPECT_FALSE(load_media_libraries(names, entries, error));
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

} // namespace
