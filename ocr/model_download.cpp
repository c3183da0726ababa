#include "ocr/model_download.h"

#include <string_view>

namespace velqa {
namespace {

struct DownloadHost {
    std::string_view placeholder;
    std::string_view base; // scheme and host, no trailing slash
};

constexpr DownloadHost kDownloadHosts[] = {
    {"@MODEL_HUB@", VELQA_OCR_MODEL_HUB},
    {"@PACKAGE_MIRROR_1@", VELQA_OCR_PACKAGE_MIRROR_1},
    {"@PACKAGE_INDEX_FILES@", VELQA_OCR_PACKAGE_INDEX_FILES},
    {"@PACKAGE_MIRROR_2@", VELQA_OCR_PACKAGE_MIRROR_2},
    {"@PACKAGE_MIRROR_3@", VELQA_OCR_PACKAGE_MIRROR_3},
    {"@NODE_PACKAGES@", VELQA_OCR_NODE_PACKAGES},
};

} // namespace

std::string with_download_hosts(std::string catalogue)
{
    for (const auto& [placeholder, base] : kDownloadHosts)
        for (std::size_t at = catalogue.find(placeholder); at != std::string::npos;
             at = catalogue.find(placeholder, at + base.size()))
            catalogue.replace(at, placeholder.size(), base);
    return catalogue;
}

} // namespace velqa
