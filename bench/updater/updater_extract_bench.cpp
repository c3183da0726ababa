// The updater's extraction of a package's executable on its own: prints the seconds it took.
//   updater_extract_bench <package.zip> <member> <target>
#include "updater/package_archive.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: updater_extract_bench <package.zip> <member> <target>\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto extracted = velqa::updater::extract_root_member(argv[1], argv[2], argv[3]);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!extracted.ok()) {
        std::fprintf(stderr, "%s\n", extracted.failure().message.c_str());
        return 1;
    }
    std::printf("%.6f\n", took.count());
    return 0;
}
