// The Qt-free loader under the OCR engine and the platform's library loader: a system library by
// its file name resolves its exports, a missing one fails with the system's reason, and a loaded
// library's read-only pages leave the resident set and come back on use, its written data kept.
#include "platform/base/shared_library.h"
#include "tests/support/mapped_pages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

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

TEST(NativeLibrary, ReleasedFilePagesComeBackOnUseAndWrittenDataStays)
{
    std::string error;
    const std::optional<NativeLibrary> lib = load_native_library(PAGED_TEST_LIBRARY, error);
    ASSERT_TRUE(lib) << error;
    const std::uint8_t* (*table)(std::size_t*) = nullptr;
    std::uint64_t (*sum)() = nullptr;
    const char* (*name)(int) = nullptr;
    void (*set_value)(int) = nullptr;
    int (*value)() = nullptr;
    ASSERT_TRUE(lib->resolve_into("paged_table", table) && lib->resolve_into("paged_table_sum", sum) &&
                lib->resolve_into("paged_name", name) && lib->resolve_into("paged_set_value", set_value) &&
                lib->resolve_into("paged_value", value));
    std::size_t size = 0;
    const std::uint8_t* data = table(&size);
    std::uint64_t expected = 0;
    for (std::size_t i = 0; i < size; ++i)
        expected += (i * 7 + 3) & 0xff;
    const long pages = static_cast<long>(size / velqa::test::kMappedPageSize);

    ASSERT_EQ(sum(), expected);
    ASSERT_EQ(velqa::test::mapped_pages(data, size), pages);
    set_value(4242);

    lib->release_file_pages();
    EXPECT_EQ(velqa::test::mapped_pages(data, size), 0);
    // The loader's writes stay: the value the program set, the relocated pointer table.
    EXPECT_EQ(value(), 4242);
    EXPECT_STREQ(name(1), "second");
    // The constant data comes back from the file as it was.
    EXPECT_EQ(sum(), expected);
    EXPECT_EQ(velqa::test::mapped_pages(data, size), pages);
}

} // namespace
} // namespace velqa::platform::base
