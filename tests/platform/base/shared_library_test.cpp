// The Qt-free loader under the OCR engine and the platform's library loader: a system library by
// its file name resolves its exports, a missing one fails with the system's reason.
#include "platform/base/shared_library.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace velqa::platform::base {
namespace {

TEST(NativeLibrary, ASystemLibraryResolvesItsExportsAndNothingElse)
{
    std::string error;
    const std::optional<NativeLibrary> libc = load_native_library("libc.so.6", error);
    ASSERT_TRUE(libc) << error;
    using Length = std::size_t (*)(const char*);
    const auto length = reinterpret_cast<Length>(libc->resolve("strlen"));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("four"), 4u);
    EXPECT_EQ(libc->resolve("velqa_no_such_export"), nullptr);
    EXPECT_EQ(libc->resolve(nullptr), nullptr);
}

TEST(NativeLibrary, AMissingLibraryFailsWithTheSystemsReason)
{
    struct Case {
        const char* path;
        const char* named; // the part of the path the reason names
    };
    for (const Case& c : {Case{"/nonexistent/libmissing.so", "libmissing.so"},
                          Case{"libvelqa_missing.so.9", "libvelqa_missing.so.9"}}) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(load_native_library(c.path, error));
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

} // namespace
} // namespace velqa::platform::base
