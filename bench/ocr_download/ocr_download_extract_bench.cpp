// The model download's extraction of one archive member on its own: prints the seconds it took.
//   ocr_download_extract_bench <archive> <member> <size> <target>
#include "updater/model_archive.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: ocr_download_extract_bench <archive> <member> <size> <target>\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto extracted =
        velqa::updater::extract_model_member(argv[1], argv[2], std::strtoull(argv[3], nullptr, 10), argv[4]);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!extracted.ok()) {
        std::fprintf(stderr, "%s\n", extracted.failure().message.c_str());
        return 1;
    }
    std::printf("%.6f\n", took.count());
    return 0;
}
