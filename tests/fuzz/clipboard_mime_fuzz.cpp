// The MIME side of the format table on any target bytes: every format a target stands for turns
// into its clipboard block or is refused, file lists keep only paths that name a file, and every
// kept path travels as a file URI and back unchanged. The payload of the blocks serves targets
// again without fault.
#include "clipboard_formats.h"
#include "clipboard_mime.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace velqa::clipboard_store;

namespace {

constexpr std::string_view kTargets[] = {"UTF8_STRING",
                                         "text/plain",
                                         "text/html",
                                         "text/rtf",
                                         "image/png",
                                         "image/bmp",
                                         "text/uri-list",
                                         "x-special/gnome-copied-files",
                                         "application/x-velqa-color",
                                         "application/x-openoffice-biff-12;windows_formatname=\"Biff12\""};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ClipboardPayload payload;
    for (const std::string_view target : kTargets) {
        const std::string name = format_name_of_target(target);
        for (const std::string& back : targets_of_format(name)) {
            if (format_name_of_target(back) != name) {
                std::abort();
            }
        }
        if (auto block = format_bytes_of_target(name, target, bytes)) {
            payload.push_back({register_format(name), std::move(*block)});
        }
    }
    targets_of_payload(payload);

    for (const std::string& path : paths_of_uri_list(text)) {
        if (!is_file_list_path(path) || paths_of_uri_list(file_uri(path)) != std::vector<std::string>{path}) {
            std::abort();
        }
    }
    for (const std::string& path : parse_hdrop(bytes)) {
        if (!is_file_list_path(path)) {
            std::abort();
        }
    }
    return 0;
}
