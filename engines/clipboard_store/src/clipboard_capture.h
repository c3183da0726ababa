// The change handler of the listener: one clipboard change, settled and read, becomes one
// history item with its raw formats, source application, picture and sub-kind, saved through
// the store and reported. It never logs content, never throws and never retries a change.
#pragma once

#include "clipboard_watcher.h"
#include "item_store.h"
#include "store_handle.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace velqa::clipboard_store {

struct CaptureHandler {
    std::filesystem::path images;
    std::shared_ptr<SharedDatabase> database;
    std::function<void(const ItemRecord&)> notice;
};

void on_clipboard_change(ClipboardWatcher& watcher, const CaptureHandler& handler);

// The history item of a change's formats (format list: every format name the clipboard
// offered); none when the change holds nothing to record. Pure apart from the image file.
struct CapturedChange {
    ItemRecord item;
    std::vector<RawFormat> formats;
};
std::optional<CapturedChange> build_captured_item(std::vector<RawFormat> formats,
                                                  const std::vector<std::string>& format_list,
                                                  std::optional<std::string> source_app,
                                                  const std::filesystem::path& images);

// "[CF_DIB 412 KB]": what stands for a picture that did not decode.
std::string placeholder_content(const std::vector<RawFormat>& formats);

} // namespace velqa::clipboard_store
