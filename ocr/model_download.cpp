#include "ocr/model_download.h"

#include <QUrl>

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

std::optional<bool> configured_override;

} // namespace

std::string with_download_hosts(std::string catalogue)
{
    for (const auto& [placeholder, base] : kDownloadHosts)
        for (std::size_t at = catalogue.find(placeholder); at != std::string::npos;
             at = catalogue.find(placeholder, at + base.size()))
            catalogue.replace(at, placeholder.size(), base);
    return catalogue;
}

bool is_download_address_configured(const QString& url)
{
    if (configured_override)
        return *configured_override;
    const QString host = QUrl(url).host();
    return !host.isEmpty() && host != QLatin1String("invalid") && !host.endsWith(QLatin1String(".invalid"));
}

void set_download_hosts_configured_override(std::optional<bool> configured)
{
    configured_override = configured;
}

} // namespace velqa
