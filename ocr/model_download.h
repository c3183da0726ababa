#pragma once
// The OCR service's model download: the hosts that models and runtime builds are fetched from.
// The recognition engine's catalogue names each download address by a placeholder of its host
// (@MODEL_HUB@, @NODE_PACKAGES@, ...); the hosts are build settings of this service
// (VELQA_OCR_* in ocr/CMakeLists.txt), filled in here before anything reads an address.

#include <string>

namespace velqa {

// The catalogue text with every placeholder replaced by its host.
std::string with_download_hosts(std::string catalogue);

} // namespace velqa
