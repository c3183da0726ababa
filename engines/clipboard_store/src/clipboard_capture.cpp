#include "clipboard_capture.h"

#include "damaged_store.h"

#include "cf_html.h"
#include "clipboard_formats.h"
#include "clipboard_image.h"
#include "clipboard_mime.h"
#include "damaged_store.h"
#include "engine_json.hpp"
#include "engine_utf8.hpp"
#include "html_fragment.h"
#include "platform/base/plain_files.h"
#include "platform/base/process_memory.h"
#include "store_schema.h"
#include "text_kind.h"

#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

namespace velqa::clipboard_store {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kCompressAbove = 102400;
// A copy at least this large (its formats as captured) has its freed heap given back once it is
// stored and reported.
constexpr std::uint64_t kReleaseAbove = 8u * 1024 * 1024;
// One capture's reads together: enough for the largest format over INCR on a busy machine, short
// enough that an owner dripping its data is dropped and the next change taken.
constexpr std::chrono::seconds kCaptureBudget{15};

// The capture's entry and exit under the gate the update hand-over pauses.
class CaptureScope {
  public:
    CaptureScope()
    {
        CapturePause& gate = process_state().capture_pause;
        std::lock_guard lock(gate.lock);
        if (gate.paused) {
            return;
        }
        ++gate.in_progress;
        entered_ = true;
    }
    ~CaptureScope()
    {
        if (!entered_) {
            return;
        }
        CapturePause& gate = process_state().capture_pause;
        std::lock_guard lock(gate.lock);
        --gate.in_progress;
    }
    CaptureScope(const CaptureScope&) = delete;
    CaptureScope& operator=(const CaptureScope&) = delete;
    bool entered() const { return entered_; }

  private:
    bool entered_ = false;
};

bool listening()
{
    return process_state().listening.load();
}

// Waits until the sequence number has held still for 100 ms (at most 2 s); none when stopped.
// The quiet is counted from the last change seen, looked for every 10 ms: counted in whole sleeps
// of 100 ms instead, a copy that stood up to 200 ms was taken for part of the burst before it,
// and lost, depending only on when the burst had begun.
std::optional<std::uint32_t> settle(ClipboardWatcher& watcher)
{
    constexpr auto kStill = std::chrono::milliseconds(100);
    constexpr auto kLook = std::chrono::milliseconds(10);
    const auto start = Clock::now();
    auto still_since = start;
    std::uint32_t number = watcher.sequence();
    while (true) {
        std::this_thread::sleep_for(kLook);
        if (!listening()) {
            return std::nullopt;
        }
        const auto now = Clock::now();
        const std::uint32_t seen = watcher.sequence();
        if (seen != number) {
            number = seen;
            still_since = now;
        }
        if (now - still_since >= kStill || now - start >= std::chrono::seconds(2)) {
            return number;
        }
    }
}

bool is_spreadsheet(const std::vector<std::string>& names)
{
    return std::any_of(names.begin(), names.end(), [](const std::string& name) {
        return name == "XML Spreadsheet" || (name.size() >= 4 && name.rfind("Biff", 0) == 0);
    });
}

// The capture's format list, in reading order.
std::vector<std::string> capture_list(bool spreadsheet)
{
    std::vector<std::string> names = {"CF_UNICODETEXT", "CF_HDROP", "HTML Format", "XML Spreadsheet", kColorFormatName};
    if (!spreadsheet) {
        names.insert(names.end(), {"CF_DIB", "CF_DIBV5", "PNG", "Rich Text Format"});
    }
    return names;
}

const RawFormat* first_with_data(const std::vector<RawFormat>& formats, std::uint32_t id)
{
    for (const RawFormat& format : formats) {
        if (format.format_id == id && !format.data.empty()) {
            return &format;
        }
    }
    return nullptr;
}

// A format past the bound: its name, the target the clipboard offered it as, its size.
struct OversizedFormat {
    std::string name;
    std::string target;
    std::uint64_t size = 0;
};

// What the reads of one change gave: the formats read whole, the text apart (its UTF-8, invalid
// sequences replaced), those past the bound, and whether a read gave up on the capture's time.
struct FormatReads {
    std::vector<RawFormat> formats;
    std::optional<std::string> text;
    std::vector<OversizedFormat> oversized;
    bool late = false;
};

// The text is made once, straight from the bytes as the clipboard handed them, which then go: a
// copy of tens of megabytes is held in one form at a time.
void take_text(ClipboardWatcher& watcher, std::string_view bytes, FormatReads& reads)
{
    reads.text = lossy_utf8(bytes);
    watcher.release_read();
}

FormatReads read_formats(ClipboardWatcher& watcher, const std::vector<std::string>& targets, bool spreadsheet)
{
    FormatReads reads;
    for (const std::string& name : capture_list(spreadsheet)) {
        for (const std::string& target : targets) {
            if (format_name_of_target(target) != name) {
                continue;
            }
            // Bounded as offered, the text's UTF-8 included: what the user copied, whatever it
            // takes once held as UTF-16.
            const bool text = name == "CF_UNICODETEXT";
            std::uint64_t offered = 0;
            auto bytes = watcher.read_view(target, kFormatLimit, &offered);
            if (!bytes && watcher.capture_expired()) {
                reads.late = true;
                return reads;
            }
            // The format's other targets carry the same data: reading them would take the whole
            // transfer again only to find it as large.
            if (offered > kFormatLimit) {
                reads.oversized.push_back({name, target, offered});
                break;
            }
            if (!bytes || bytes->empty()) {
                continue;
            }
            if (text) {
                take_text(watcher, *bytes, reads);
                break;
            }
            const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
            auto block = format_bytes_of_target(name, target, std::vector<std::uint8_t>(data, data + bytes->size()));
            if (block && !text && block->size() > kFormatLimit) {
                reads.oversized.push_back({name, target, block->size()});
                break;
            }
            if (!block || block->empty()) {
                continue;
            }
            reads.formats.push_back(RawFormat{name, std::move(*block), register_format(name), false});
            break;
        }
    }
    return reads;
}

// A copy is kept whole or not at all: its text past the bound, or with no text any format past
// it, would leave an item that is not what was copied. Beside a text that was read, a larger
// extra (its HTML, a picture) is left out and the text kept.
std::optional<CaptureRefusal> refusal_of(const FormatReads& reads)
{
    if (reads.late) {
        const auto budget = std::chrono::duration_cast<std::chrono::milliseconds>(kCaptureBudget);
        return CaptureRefusal{VQ_CLIPBOARD_REFUSAL_TOO_LATE, "", 0, static_cast<std::uint64_t>(budget.count()),
                              VQ_CLIPBOARD_CAUSE_NONE,       {}};
    }
    if (reads.oversized.empty()) {
        return std::nullopt;
    }
    const auto text = std::find_if(reads.oversized.begin(), reads.oversized.end(),
                                   [](const OversizedFormat& format) { return format.name == "CF_UNICODETEXT"; });
    if (text == reads.oversized.end() && (reads.text || first_with_data(reads.formats, kCfUnicodeText))) {
        return std::nullopt;
    }
    const OversizedFormat& refused = text != reads.oversized.end() ? *text : reads.oversized.front();
    return CaptureRefusal{VQ_CLIPBOARD_REFUSAL_TOO_LARGE, refused.name,  refused.size, kFormatLimit,
                          VQ_CLIPBOARD_CAUSE_NONE,        refused.target};
}

bool marked_secret(ClipboardWatcher& watcher, const std::vector<std::string>& targets)
{
    if (std::find(targets.begin(), targets.end(), kSecretHintMime) == targets.end()) {
        return false;
    }
    const auto hint = watcher.read(std::string(kSecretHintMime), 4096);
    return hint && std::string(hint->begin(), hint->end()).rfind("secret", 0) == 0;
}

std::optional<ByteView> view_of(const RawFormat* format)
{
    return format ? std::optional(ByteView(format->data.data(), format->data.size())) : std::nullopt;
}

bool is_image_format(std::uint32_t id, std::string_view name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return id == kCfDib || id == kCfDibV5 || lower == "png";
}

void write_image_once(const std::filesystem::path& file, const std::vector<std::uint8_t>& png)
{
    std::error_code error;
    if (std::filesystem::symlink_status(file, error).type() != std::filesystem::file_type::not_found) {
        return;
    }
    velqa::platform::base::FileError ignored;
    auto out = velqa::platform::base::PlainFile::create_new(file.string(), 0600, ignored);
    if (out.is_open()) {
        out.write_all(png.data(), png.size());
    }
}

std::optional<ItemRecord> image_item(const DecodedImage& image, const std::filesystem::path& images)
{
    const PngResult png = encode_png(image.pixels.data(), image.width, image.height);
    if (png.bytes.empty()) {
        return std::nullopt;
    }
    ItemRecord item =
        new_item_record("[" + std::to_string(image.width) + "x" + std::to_string(image.height) + "]", "image");
    item.image_id = image_id_of(png.bytes);
    write_image_once(images / (*item.image_id + ".png"), png.bytes);
    item.thumbnail = make_thumbnail(image);
    return item;
}

std::string file_item_content(const std::vector<std::string>& paths)
{
    engine::JsonWriter json;
    json.begin_object().key("files").begin_array();
    for (const std::string& path : paths) {
        json.value(std::string_view(path));
    }
    json.end_array().end_object();
    return json.take();
}

// File managers here offer the copied files' paths (or their URIs), one a line, as text beside
// the file list. That text is the list written out rather than text the user copied.
bool text_restates_files(std::string_view text, const std::vector<std::string>& paths)
{
    std::size_t count = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = trim_white_space(text.substr(start, end - start));
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        if (count == paths.size() ||
            (line != paths[count] && paths_of_uri_list(line) != std::vector<std::string>{paths[count]})) {
            return false;
        }
        ++count;
    }
    return count == paths.size();
}

std::string size_text(std::uint64_t size)
{
    char text[32];
    // As the application writes sizes (clipboard::format_byte_size): binary units, named so.
    if (size >= 1048576) {
        std::snprintf(text, sizeof text, "%.2f MiB", static_cast<double>(size) / 1024 / 1024);
    } else if (size >= 1024) {
        std::snprintf(text, sizeof text, "%.1f KiB", static_cast<double>(size) / 1024);
    } else {
        std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(size));
    }
    return text;
}

// One zstd frame of data, held in no more than it takes. A copy's text compresses to a fraction
// of itself: a frame of a quarter of its size is tried first, and the worst case's bound, as
// large as the data, only when that is too small.
std::optional<std::vector<std::uint8_t>> compressed_frame(const std::vector<std::uint8_t>& data)
{
    for (const std::size_t room : {data.size() / 4, ZSTD_compressBound(data.size())}) {
        std::vector<std::uint8_t> frame(room);
        const std::size_t length = ZSTD_compress(frame.data(), frame.size(), data.data(), data.size(), 3);
        if (!ZSTD_isError(length)) {
            frame.resize(length);
            frame.shrink_to_fit();
            return frame;
        }
        if (ZSTD_getErrorCode(length) != ZSTD_error_dstSize_tooSmall) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Compresses data piece by piece into one zstd frame of level 3, as compressed_frame does in one
// call: the frame declares the whole size, so that it reads back the same way. Its block is the
// worst case's, reserved once: the system maps it apart and only the pages written become
// resident, where a block grown by doubling would leave every smaller one freed in the thread's
// heap, whose top the allocator does not give back.
class FrameWriter {
  public:
    explicit FrameWriter(std::uint64_t size) : context_(ZSTD_createCCtx(), &ZSTD_freeCCtx)
    {
        ok_ = context_ && !ZSTD_isError(ZSTD_CCtx_setParameter(context_.get(), ZSTD_c_compressionLevel, 3)) &&
              !ZSTD_isError(ZSTD_CCtx_setPledgedSrcSize(context_.get(), size));
        frame_.reserve(ZSTD_compressBound(static_cast<std::size_t>(size)) + ZSTD_CStreamOutSize());
    }
    bool add(const std::vector<std::uint8_t>& piece) { return feed(piece, ZSTD_e_continue); }
    std::optional<std::vector<std::uint8_t>> finish(const std::vector<std::uint8_t>& last)
    {
        if (!feed(last, ZSTD_e_end)) {
            return std::nullopt;
        }
        return std::move(frame_);
    }

  private:
    bool feed(const std::vector<std::uint8_t>& piece, ZSTD_EndDirective mode)
    {
        ZSTD_inBuffer in{piece.data(), piece.size(), 0};
        while (ok_) {
            const std::size_t start = frame_.size();
            frame_.resize(start + ZSTD_CStreamOutSize());
            ZSTD_outBuffer out{frame_.data() + start, ZSTD_CStreamOutSize(), 0};
            const std::size_t left = ZSTD_compressStream2(context_.get(), &out, &in, mode);
            frame_.resize(start + out.pos);
            ok_ = !ZSTD_isError(left);
            if (ok_ && (mode == ZSTD_e_end ? left == 0 : in.pos == in.size)) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<ZSTD_CCtx, std::size_t (*)(ZSTD_CCtx*)> context_;
    std::vector<std::uint8_t> frame_;
    bool ok_ = false;
};

// The CF_UNICODETEXT block of a valid UTF-8 text in the form the store keeps it: past the size
// that is compressed, one zstd frame made from the UTF-8 a megabyte at a time, so that the whole
// UTF-16 (twice the text's size) is never held; none when the compressor fails.
std::optional<RawFormat> compressed_text_block(std::string_view text, std::size_t nuls, std::uint64_t size)
{
    constexpr std::size_t kPieceUnits = 512 * 1024;
    FrameWriter writer(size);
    std::vector<std::uint8_t> piece;
    piece.reserve(2 * kPieceUnits + 4);
    std::size_t pos = 0;
    while (pos < text.size()) {
        piece.clear();
        while (pos < text.size() && piece.size() < 2 * kPieceUnits) {
            append_utf16le(piece, engine::next_code_point(text, pos));
        }
        if (!writer.add(piece)) {
            return std::nullopt;
        }
    }
    // The NULs that ended the text, then the block's own.
    auto frame = writer.finish(std::vector<std::uint8_t>(2 * (nuls + 1), 0));
    if (!frame) {
        return std::nullopt;
    }
    return RawFormat{"CF_UNICODETEXT", std::move(*frame), kCfUnicodeText, true};
}

std::pair<RawFormat, std::uint64_t> text_block(std::string_view text, std::size_t nuls)
{
    const std::uint64_t size = unicode_text_size(text) + 2 * nuls;
    if (size > kCompressAbove) {
        if (std::optional<RawFormat> block = compressed_text_block(text, nuls, size)) {
            return {std::move(*block), size};
        }
    }
    return {RawFormat{"CF_UNICODETEXT", unicode_text_bytes(std::string(text) + std::string(nuls, '\0')), kCfUnicodeText,
                      false},
            size};
}

std::pair<std::uint64_t, std::uint64_t> prepare_formats(std::vector<RawFormat>& formats)
{
    if (first_with_data(formats, kCfDibV5)) {
        formats.erase(
            std::remove_if(formats.begin(), formats.end(), [](const RawFormat& f) { return f.format_id == kCfDib; }),
            formats.end());
    }
    std::uint64_t captured = 0;
    std::uint64_t stored = 0;
    for (RawFormat& format : formats) {
        captured += format.data.size();
        if (format.data.size() > kCompressAbove) {
            if (std::optional<std::vector<std::uint8_t>> frame = compressed_frame(format.data)) {
                format.data = std::move(*frame);
                format.compressed = true;
            }
        }
        stored += format.data.size();
    }
    return {captured, stored};
}

} // namespace

std::string placeholder_content(const std::vector<RawFormat>& formats)
{
    std::string labels;
    std::uint64_t size = 0;
    for (const RawFormat& format : formats) {
        if (format.data.empty()) {
            continue;
        }
        const char* label = format.format_id == kCfDib               ? "CF_DIB"
                            : format.format_id == kCfDibV5           ? "CF_DIBV5"
                            : is_image_format(0, format.format_name) ? "PNG"
                                                                     : nullptr;
        if (!label) {
            continue;
        }
        labels.append(labels.empty() ? "" : "+").append(label);
        size += format.data.size();
    }
    return "[" + (labels.empty() ? std::string("raw") : labels) + " " + size_text(size) + "]";
}

std::optional<CapturedChange> build_captured_item(std::vector<RawFormat> formats,
                                                  const std::vector<std::string>& format_list,
                                                  std::optional<std::string> source_app,
                                                  const std::filesystem::path& images,
                                                  std::optional<std::string> read_text)
{
    const bool spreadsheet = is_spreadsheet(format_list);
    std::optional<std::string> html;
    if (const RawFormat* data = first_with_data(formats, register_format(kHtmlFormat))) {
        if (auto parsed =
                parse_cf_html(std::string_view(reinterpret_cast<const char*>(data->data.data()), data->data.size()))) {
            html = std::move(parsed->document);
        }
    }
    std::optional<std::string> text;
    std::size_t text_nuls = 0;
    bool text_was_read = read_text.has_value();
    if (read_text) {
        // As a CF_UNICODETEXT block is read: the NULs that end it are its terminator.
        while (text_nuls < read_text->size() && (*read_text)[read_text->size() - 1 - text_nuls] == '\0') {
            ++text_nuls;
        }
        if (!trim_white_space(std::string_view(*read_text).substr(0, read_text->size() - text_nuls)).empty()) {
            read_text->resize(read_text->size() - text_nuls);
            text = std::move(*read_text);
            read_text.reset();
        }
    } else if (const RawFormat* data = first_with_data(formats, kCfUnicodeText)) {
        std::string decoded = unicode_text_of(data->data);
        if (!trim_white_space(decoded).empty()) {
            text = std::move(decoded);
        }
    }
    if (!text && html) {
        // Programs here may offer text/html alone; its visible text stands in for the plain text,
        // and is kept as the item's text format too, so that a paste without formatting (which
        // replays the text formats alone) and a program that reads only text get it back.
        std::string visible = html_visible_text(*html);
        if (!trim_white_space(visible).empty()) {
            formats.insert(formats.begin(),
                           RawFormat{"CF_UNICODETEXT", unicode_text_bytes(visible), kCfUnicodeText, false});
            text = std::move(visible);
            // Its block takes the place of the blank one read, which the store would not keep
            // beside it.
            text_was_read = false;
            read_text.reset();
        }
    }
    std::vector<std::string> paths;
    if (const RawFormat* data = first_with_data(formats, kCfHdrop)) {
        paths = parse_hdrop(data->data);
    }
    if (text && !paths.empty() && text_restates_files(*text, paths)) {
        // The copy stays a file item, as where file copies carry no text; the text format is
        // still stored, for a paste into a program that reads text alone.
        if (text_was_read) {
            read_text = std::move(*text);
            read_text->append(text_nuls, '\0');
            text_nuls = 0;
        }
        text.reset();
    }
    std::optional<DecodedImage> image;
    if (!text) {
        image = decode_clipboard_image(view_of(first_with_data(formats, register_format(kPngFormat))),
                                       view_of(first_with_data(formats, kCfDibV5)),
                                       view_of(first_with_data(formats, kCfDib)));
    }
    const bool colour = std::find(format_list.begin(), format_list.end(), kColorFormatName) != format_list.end();

    std::optional<ItemRecord> item;
    if (text) {
        // The text moves into the item: a copy of tens of megabytes held twice would double what
        // taking it in costs.
        item = new_item_record(std::move(*text), "text");
        item->sub_kind = text_sub_kind(item->content, colour);
        item->html_content = html;
    } else if (image) {
        item = image_item(*image, images);
        if (!item) {
            return std::nullopt;
        }
    } else if (!paths.empty()) {
        item = new_item_record(file_item_content(paths), "file");
    } else {
        const bool image_data = std::any_of(formats.begin(), formats.end(), [](const RawFormat& f) {
            return !f.data.empty() && is_image_format(f.format_id, f.format_name);
        });
        const bool image_listed = std::any_of(format_list.begin(), format_list.end(), [](const std::string& name) {
            return is_image_format(register_format(name), name);
        });
        if (spreadsheet || !(image_data || image_listed)) {
            return std::nullopt;
        }
        item = new_item_record(placeholder_content(formats), "image");
    }
    if (item->content_type == "file") {
        item->sub_kind = classify_sub_kind("file", item->content, false);
    }
    item->source_app = std::move(source_app);
    const auto [captured, stored] = prepare_formats(formats);
    item->char_count = pack_capture_sizes(captured, stored);
    return CapturedChange{std::move(*item), std::move(formats), text_was_read, text_nuls, std::move(read_text)};
}

std::optional<std::pair<RawFormat, std::uint64_t>> text_block_of(const CapturedChange& change)
{
    if (!change.text_block) {
        return std::nullopt;
    }
    return change.text_apart ? text_block(*change.text_apart, 0) : text_block(change.item.content, change.text_nuls);
}

void on_clipboard_change(ClipboardWatcher& watcher, const CaptureHandler& handler)
{
    const CaptureScope scope;
    if (!scope.entered() || !listening()) {
        return;
    }
    try {
        if (watcher.sequence() == handler.last_processed->load()) {
            return;
        }
        const auto number = settle(watcher);
        if (!number) {
            return;
        }
        handler.last_processed->store(*number);
        if (*number == watcher.own_write_sequence()) {
            return;
        }
        watcher.begin_capture(kCaptureBudget);
        const std::vector<std::string> targets = watcher.targets();
        if (targets.empty()) {
            return;
        }
        if (!process_state().record_private.load() && marked_secret(watcher, targets)) {
            return;
        }
        std::vector<std::string> format_list;
        for (const std::string& target : targets) {
            std::string name = format_name_of_target(target);
            if (!name.empty() && std::find(format_list.begin(), format_list.end(), name) == format_list.end()) {
                format_list.push_back(std::move(name));
            }
        }
        FormatReads reads = read_formats(watcher, targets, is_spreadsheet(format_list));
        // Several reads are not one snapshot: a newer change makes this one stale, and the
        // newer one is captured, or refused, in its own turn.
        if (watcher.sequence() != *number) {
            return;
        }
        if (const auto refusal = refusal_of(reads)) {
            if (handler.refusal) {
                handler.refusal(*refusal);
            }
            return;
        }
        std::optional<std::string> source_app = watcher.source_app();
        auto change = build_captured_item(std::move(reads.formats), format_list, std::move(source_app), handler.images,
                                          std::move(reads.text));
        if (!change) {
            return;
        }
        std::int64_t id = 0;
        std::pair<std::uint64_t, std::uint64_t> text_sizes{0, 0};
        const auto text_format = [&] {
            std::vector<RawFormat> made;
            if (auto block = text_block_of(*change)) {
                text_sizes = {block->second, block->first.data.size()};
                made.push_back(std::move(block->first));
            }
            return made;
        };
        try {
            std::lock_guard lock(handler.database->lock);
            id = save_captured_item(*handler.database->connection, handler.database->path, change->item,
                                    change->formats, process_state().history_limit.load(), text_format);
        } catch (const std::exception& error) {
            // The save rolled back whole; the next change is saved anew, so copying goes on by
            // itself once the store can be written again.
            if (handler.refusal) {
                CaptureRefusal refusal;
                refusal.reason = VQ_CLIPBOARD_REFUSAL_NOT_SAVED;
                refusal.cause = failure_status(error);
                refusal.detail = error.what();
                handler.refusal(refusal);
            }
            return;
        }
        change->item.id = id;
        const auto packed = static_cast<std::uint64_t>(change->item.char_count.value_or(0));
        const std::uint64_t captured = (packed >> 32) + text_sizes.first;
        change->item.char_count = pack_capture_sizes(captured, (packed & 0xFFFFFFFFu) + text_sizes.second);
        const bool large = captured >= kReleaseAbove;
        // The formats are stored: only the item goes on, to the receiver.
        change->formats = {};
        if (handler.notice) {
            handler.notice(change->item);
        }
        change.reset();
        if (large) {
            // What a large copy took lies freed in the heap, which the allocator keeps mapped.
            platform::release_free_heap();
        }
    } catch (const std::exception&) {
        // The change is lost; the handler reports nothing, by design.
    }
}

} // namespace velqa::clipboard_store
