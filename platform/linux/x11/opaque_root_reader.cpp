/*
 * Reads rectangles of the root window by letting the server composite them into pixmaps that lie
 * on the caller's shared memory. The constructor checks what the server can do and sets
 * root_picture_ last, so ok() is true only when everything read needs is in place. read gets a
 * pixmap for the segment from target_for, composites into it and then checks the rectangle against
 * the root's current size. The pixmaps are kept in targets_ between reads, least recently used
 * first. The connection is borrowed and must outlive the reader, whose destructor still sends
 * requests on it.
 */
#include "platform/linux/x11/opaque_root_reader.h"

#include "platform/linux/x11/reply.h"

#include <xcb/shm.h>

#include <algorithm>

namespace velqa::x11 {

namespace {

// Pixmaps kept at once: the grabber's pool holds a few segments, each read at one size mostly.
constexpr std::size_t KEPT_TARGETS = 4;

// Masks apply after the shift, so this asks for alpha in bits 24 to 31, then red, green and blue
// downwards: opaque red is 0xFFFF0000. Other 32-bit layouts, such as one with red and blue
// swapped, are turned down.
bool is_argb32(const xcb_render_pictforminfo_t& format)
{
    const xcb_render_directformat_t& d = format.direct;
    return format.type == XCB_RENDER_PICT_TYPE_DIRECT && format.depth == 32 && d.alpha_shift == 24 &&
           d.alpha_mask == 0xff && d.red_shift == 16 && d.red_mask == 0xff && d.green_shift == 8 &&
           d.green_mask == 0xff && d.blue_shift == 0 && d.blue_mask == 0xff;
}

// The ARGB32 format and the format of the root's visual, or zeros.
std::pair<xcb_render_pictformat_t, xcb_render_pictformat_t> formats(xcb_connection_t* connection,
                                                                    xcb_visualid_t root_visual)
{
    const auto reply =
        take_reply(xcb_render_query_pict_formats_reply(connection, xcb_render_query_pict_formats(connection), nullptr));
    if (!reply)
        return {0, 0};
    xcb_render_pictformat_t argb = 0;
    for (auto it = xcb_render_query_pict_formats_formats_iterator(reply.get()); it.rem;
         xcb_render_pictforminfo_next(&it))
        if (is_argb32(*it.data))
            argb = it.data->id;
    // The picture of the root must use the format of the root's own visual, and the reply lists
    // visuals by screen and depth. A visual that is not listed leaves 0, which makes the
    // constructor give up.
    xcb_render_pictformat_t root = 0;
    for (auto screen = xcb_render_query_pict_formats_screens_iterator(reply.get()); screen.rem;
         xcb_render_pictscreen_next(&screen))
        for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data); depth.rem;
             xcb_render_pictdepth_next(&depth))
            for (auto visual = xcb_render_pictdepth_visuals_iterator(depth.data); visual.rem;
                 xcb_render_pictvisual_next(&visual))
                if (visual.data->visual == root_visual)
                    root = visual.data->format;
    return {argb, root};
}

// Having the extension is not enough: the server states separately whether pixmaps may live in
// segments and in which layout. Only the Z layout stores whole pixels one after another, as the
// readers of the segment expect.
bool shared_pixmaps(xcb_connection_t* connection)
{
    const auto version =
        take_reply(xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
    return version && version->shared_pixmaps && version->pixmap_format == XCB_IMAGE_FORMAT_Z_PIXMAP;
}

} // namespace

OpaqueRootReader::OpaqueRootReader(xcb_connection_t* connection, const xcb_screen_t* screen) : connection_(connection)
{
    if (!connection || !screen || (screen->root_depth != 24 && screen->root_depth != 32) || !shared_pixmaps(connection))
        return;
    // Render wants the client's version before any other of its requests, so this precedes the
    // format query.
    const auto render = take_reply(xcb_render_query_version_reply(
        connection, xcb_render_query_version(connection, XCB_RENDER_MAJOR_VERSION, XCB_RENDER_MINOR_VERSION), nullptr));
    if (!render)
        return;
    const auto [argb, root_format] = formats(connection, screen->root_visual);
    if (!argb || !root_format)
        return;
    // The root with what its children show, as GetImage on the root reads it.
    const std::uint32_t include_inferiors = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
    const xcb_render_picture_t picture = xcb_generate_id(connection);
    // The checked request waits for the server's verdict. A refusal returns before any member is
    // set, so ok() stays false and the destructor has nothing to free.
    if (check_request(connection, xcb_render_create_picture_checked(connection, picture, screen->root, root_format,
                                                                    XCB_RENDER_CP_SUBWINDOW_MODE, &include_inferiors)))
        return;
    root_ = screen->root;
    argb_format_ = argb;
    root_picture_ = picture;
}

OpaqueRootReader::~OpaqueRootReader()
{
    if (!ok())
        return;
    for (const Target& target : targets_)
        release(target);
    xcb_render_free_picture(connection_, root_picture_);
    // Nothing waits for an answer to the frees, so without a flush they could sit in XCB's buffer
    // while the server keeps the pixmaps.
    xcb_flush(connection_);
}

// Frees the server's side only; the caller must drop the entry from targets_ as well, or its dead
// ids would be used again.
void OpaqueRootReader::release(const Target& target)
{
    xcb_render_free_picture(connection_, target.picture);
    xcb_free_pixmap(connection_, target.pixmap);
}

// Finds or makes the pixmap for a segment, with at most one entry per segment id. The pointer
// leads into targets_ and holds only until the next call, which may move or erase entries. Null
// means the server refused to make a new one.
const OpaqueRootReader::Target* OpaqueRootReader::target_for(const ShmSegment& segment, std::uint16_t width,
                                                             std::uint16_t height)
{
    const auto same = [&](const Target& t) { return t.segment == segment.id(); };
    if (auto it = std::find_if(targets_.begin(), targets_.end(), same); it != targets_.end()) {
        if (it->width == width && it->height == height) {
            // A hit moves to the back: with A, B, C, D kept, a read into B leaves A, C, D, B, and
            // A is the next to go.
            std::rotate(it, it + 1, targets_.end());
            return &targets_.back();
        }
        // A pixmap's size is fixed, so another size on the same segment needs a new one in place
        // of the old.
        release(*it);
        targets_.erase(it);
    }
    if (targets_.size() >= KEPT_TARGETS) {
        release(targets_.front());
        targets_.erase(targets_.begin());
    }
    Target made{segment.id(), width, height, xcb_generate_id(connection_), xcb_generate_id(connection_)};
    if (check_request(connection_, xcb_shm_create_pixmap_checked(connection_, made.pixmap, root_, width, height, 32,
                                                                 segment.id(), 0)))
        return nullptr;
    if (check_request(connection_, xcb_render_create_picture_checked(connection_, made.picture, made.pixmap,
                                                                     argb_format_, 0, nullptr))) {
        // The pixmap already exists on the server but is in no list yet, so it has to be freed
        // here or nothing would free it.
        xcb_free_pixmap(connection_, made.pixmap);
        return nullptr;
    }
    targets_.push_back(made);
    return &targets_.back();
}

bool OpaqueRootReader::read(ShmSegment& segment, std::int16_t x, std::int16_t y, std::uint16_t width,
                            std::uint16_t height)
{
    // The server writes width * 4 bytes for each row, so the segment must hold them all: 1920 by
    // 1080 needs 8294400 bytes. Widening to size_t first keeps the product from overflowing int.
    if (!ok() || !segment.ok() || width == 0 || height == 0 || std::size_t{width} * height * 4 > segment.size())
        return false;
    const Target* target = target_for(segment, width, height);
    if (!target)
        return false;
    // Render reads past the root's edge as transparent where GetImage would refuse: the root's
    // size comes back with the same round trip, after the composite is done.
    const xcb_void_cookie_t composite = xcb_render_composite_checked(
        connection_, XCB_RENDER_PICT_OP_SRC, root_picture_, XCB_NONE, target->picture, x, y, 0, 0, 0, 0, width, height);
    const auto root = take_reply(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, root_), nullptr));
    if (check_request(connection_, composite) || !root)
        return false;
    // The sums are done in int, so they cannot wrap at 16 bits. On a root 1920 wide, x 1000 with
    // width 1000 reaches 2000 and gives false, although the segment has been written to by then.
    return x >= 0 && y >= 0 && x + width <= root->width && y + height <= root->height;
}

} // namespace velqa::x11
