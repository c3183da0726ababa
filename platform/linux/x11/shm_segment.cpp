/*
 * Creates a System V segment, maps it here and has the server attach it, after which read() lets
 * the server write pixels straight into the mapping. data_ is set as the last step of a complete
 * setup, and the other methods take null there to mean that there is no segment.
 */
#include "platform/linux/x11/shm_segment.h"

#include "platform/linux/x11/reply.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

namespace velqa::x11 {

ShmSegment::ShmSegment(xcb_connection_t* connection, std::size_t size) : connection_(connection)
{
    if (connection == nullptr || size == 0)
        return;
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0)
        return;
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return;
    }
    segment_ = xcb_generate_id(connection);
    // The checked form waits for the server's answer, so the id is marked for removal only after
    // the server has tried to attach.
    const auto error =
        check_request(connection, xcb_shm_attach_checked(connection, segment_, static_cast<std::uint32_t>(id), 0));
    shmctl(id, IPC_RMID, nullptr); // gone from the system once both sides let go
    if (error) {
        shmdt(address);
        return;
    }
    data_ = static_cast<std::uint8_t*>(address);
    size_ = size;
}

ShmSegment::~ShmSegment()
{
    if (data_ == nullptr)
        return;
    if (connection_ != nullptr) {
        xcb_shm_detach(connection_, segment_);
        xcb_flush(connection_);
    }
    shmdt(data_);
}

bool ShmSegment::read(xcb_window_t drawable, std::int16_t x, std::int16_t y, std::uint16_t width, std::uint16_t height)
{
    // The product is computed in size_t: 1920 x 1080 needs 8294400 bytes.
    if (data_ == nullptr || connection_ == nullptr || std::size_t{width} * height * 4 > size_)
        return false;
    xcb_generic_error_t* error = nullptr;
    const auto reply = take_reply(xcb_shm_get_image_reply(
        connection_,
        xcb_shm_get_image(connection_, drawable, x, y, width, height, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0),
        &error));
    // The temporary owner frees the error at once.
    take_reply(error);
    return reply != nullptr;
}

void ShmSegment::release_pages()
{
    if (data_ != nullptr)
        madvise(data_, size_, MADV_REMOVE);
}

} // namespace velqa::x11
