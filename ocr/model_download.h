#pragma once
// The OCR service's model download: the hosts that models and runtime builds are fetched from.
// The recognition engine's catalogue names each download address by a placeholder of its host
// (@MODEL_HUB@, @NODE_PACKAGES@, ...); the hosts are build settings of this service
// (VELQA_OCR_* in ocr/CMakeLists.txt), filled in here before anything reads an address.

#include <optional>
#include <string>

class QJsonArray;
class QJsonObject;
class QString;

namespace velqa {

// The catalogue text with every placeholder replaced by its host.
std::string with_download_hosts(std::string catalogue);

// Whether a download address of the filled catalogue is on a host this build was given. A build
// whose packager set no hosts keeps the reserved ".invalid" names of the default: nothing there
// can ever answer, so such an address is not offered for download at all.
bool is_download_address_configured(const QString& url);

// A catalogue file (its "urls") can be fetched when one of its addresses is configured; a set of
// files when every one of them can.
bool offers_download_file(const QJsonObject& file);
bool offers_download_files(const QJsonArray& files);
// Whether this build can download any catalogue model, or the runtime: what the messages that
// point the user to a download may promise.
bool model_downloads_offered();
bool runtime_download_offered();

// Tests of the download road run on a build without hosts and stand in for a configured one.
void set_download_hosts_configured_override(std::optional<bool> configured);

} // namespace velqa
