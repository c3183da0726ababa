// The change handler of the listener: one clipboard change, settled and read, becomes one
// history item with its raw formats, source application, picture and sub-kind, saved through
// the store and reported. It never logs content, never throws and never retries a change; a
// change it cannot keep whole (a format past the bound, data too late) or cannot save (the disk
// full) is reported as refused.
#pragma once

#include "item_store.h"
#include "store_handle.h"
#include "system_clipboard.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

namespace velqa::clipboard_store {

// The most one format of a copy may hold, in bytes as its owner offers it (a text's UTF-8, a
// picture's encoded bytes): the size the user copied, and the one the pin of the clipboard
// bounds too.
inline constexpr std::size_t kFormatLimit = 64u * 1024 * 1024;

// A copy not kept: VQ_CLIPBOARD_REFUSAL_TOO_LARGE, _TOO_LATE or _NOT_SAVED, as the flat
// interface says.
struct CaptureRefusal {
    std::int32_t reason = 0;
    std::string format;
    std::uint64_t size = 0;
    std::uint64_t limit = 0;
    std::int32_t cause = VQ_CLIPBOARD_CAUSE_NONE;
    std::string detail;
};

struct CaptureHandler {
    std::filesystem::path images;
    std::shared_ptr<SharedDatabase> database;
    // Given the stored item, which it may take from.
    std::function<void(ItemRecord&)> notice;
    std::function<void(const CaptureRefusal&)> refusal;
    // The sequence number of the change last handled, one per listener start: the numbers are
    // the given clipboard's, which another clipboard may count anew.
    std::shared_ptr<std::atomic<std::uint32_t>> last_processed = std::make_shared<std::atomic<std::uint32_t>>(0);
};

void on_clipboard_change(ClipboardWatcher& watcher, const CaptureHandler& handler);

// The history item of a change's formats (format list: every format name the clipboard
// offered); none when the change holds nothing to record. read_text: the text as the clipboard
// offered it (valid UTF-8), when it was read so: formats then holds no CF_UNICODETEXT, which
// text_block_of makes from the change once the item's row is written. Pure apart from the image
// file.
struct CapturedChange {
    ItemRecord item;
    std::vector<RawFormat> formats;
    // The read text's block is to be made: from the item's content and the NULs that ended it,
    // or, when the item does not hold the text (blank, or a list of the copied files), from
    // text_apart.
    bool text_block = false;
    std::size_t text_nuls = 0;
    std::optional<std::string> text_apart;
};
std::optional<CapturedChange> build_captured_item(std::vector<RawFormat> formats,
                                                  const std::vector<std::string>& format_list,
                                                  std::optional<std::string> source_app,
                                                  const std::filesystem::path& images,
                                                  std::optional<std::string> read_text = std::nullopt);

// The CF_UNICODETEXT format of the text a change read (none when it read none), compressed past
// the size every format is compressed at, and its size as captured (its UTF-16 with the NUL).
std::optional<std::pair<RawFormat, std::uint64_t>> text_block_of(const CapturedChange& change);

// "[CF_DIB 412 KB]": what stands for a picture that did not decode.
std::string placeholder_content(const std::vector<RawFormat>& formats);

} // namespace velqa::clipboard_store
