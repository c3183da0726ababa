// The updater's two archive readers on any bytes: the release package (a ZIP whose root holds the
// one executable) and a model download (ZIP or gzip tar). Whatever the archive claims, a member
// comes out at most as large as allowed, and a refused one leaves no file behind.
#include "updater/model_archive.h"
#include "updater/package_archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace velqa::updater;

namespace {

// The scratch folder, made on first use and removed with its input when the process ends.
char g_scratch[] = "/tmp/velqa_archive_fuzz_XXXXXX";

void remove_scratch()
{
    ::unlink((std::string(g_scratch) + "/input").c_str());
    ::rmdir(g_scratch);
}

const char* scratch()
{
    static const bool made = [] {
        if (::mkdtemp(g_scratch) == nullptr)
            std::abort();
        std::atexit(remove_scratch);
        return true;
    }();
    (void)made;
    return g_scratch;
}

bool exists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::uint64_t size_of(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? std::uint64_t(info.st_size) : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string archive = std::string(scratch()) + "/input";
    std::FILE* file = std::fopen(archive.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();

    const std::string executable = std::string(scratch()) + "/executable";
    const Result<ExtractedFile> package = extract_root_member(archive, "velqa_lite", executable);
    if (package.ok() ? package.value().size != size_of(executable) : exists(executable))
        std::abort();
    ::unlink(executable.c_str());

    constexpr std::uint64_t kDeclared = 64;
    const std::string member = std::string(scratch()) + "/member";
    const Result<ExtractedMember> model = extract_model_member(archive, "model/a.bin", kDeclared, member);
    if (model.ok() ? model.value().size != kDeclared || size_of(member) != kDeclared : exists(member))
        std::abort();
    ::unlink(member.c_str());
    return 0;
}
