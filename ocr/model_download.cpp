/*
 * Fills the download hosts into the catalogue text and decides which of its files can be offered
 * for download. The decision is built up in steps: an address counts by its host, a file by its
 * addresses, a model by its files. The two argument-free queries apply this to the loaded
 * catalogue, and an override can replace the host test beneath them all.
 */
#include "ocr/model_download.h"

#include "ocr/model_locations.h"

#include <QJsonArray>
#include <QJsonObject>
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

// Empty means that the host decides; a value replaces the host test for whatever address is asked
// about.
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
    // The dot matters: "models.invalid" is refused, "notinvalid" is not. A text without a host,
    // such as an empty or relative address, is refused as well.
    return !host.isEmpty() && host != QLatin1String("invalid") && !host.endsWith(QLatin1String(".invalid"));
}

bool offers_download_file(const QJsonObject& file)
{
    for (const QJsonValue& url : file.value(QStringLiteral("urls")).toArray())
        if (is_download_address_configured(url.toString()))
            return true;
    return false;
}

bool offers_download_files(const QJsonArray& files)
{
    // Without this, an empty list would pass the loop and count as downloadable.
    if (files.isEmpty())
        return false;
    for (const QJsonValue& file : files)
        if (!offers_download_file(file.toObject()))
            return false;
    return true;
}

bool model_downloads_offered()
{
    // One complete model is enough; a model with even one file that cannot be fetched does not
    // count.
    for (const QJsonValue& model : model_catalog().value(QStringLiteral("models")).toArray())
        if (offers_download_files(model.toObject().value(QStringLiteral("files")).toArray()))
            return true;
    return false;
}

bool runtime_download_offered()
{
    const std::optional<QJsonObject> runtime = find_catalog_runtime();
    // No runtime entry in the catalogue gives false, as does an entry without a "file" object,
    // since its address list is then empty.
    return runtime && offers_download_file(runtime->value(QStringLiteral("file")).toObject());
}

void set_download_hosts_configured_override(std::optional<bool> configured)
{
    configured_override = configured;
}

} // namespace velqa
