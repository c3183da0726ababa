#pragma once
// An image packed losslessly for the time nothing needs its pixels: bands of rows, each split into
// byte planes for four-byte pixels (a plane of alpha or of one colour runs long and alike) and
// compressed on its own, so that bands unpack in parallel on the engines' pool. Unpacking gives back the same
// size, format, colour table, colour space, device pixel ratio, metadata and every byte. Any thread.

#include <QImage>

#include <cstddef>
#include <memory>

namespace velqa {

class PackedImage {
  public:
    PackedImage() = default;

    // Null when the image is null or could not be packed. On the calling thread alone.
    static PackedImage pack(const QImage& image);
    // Null when this is null or the memory for the pixels could not be had.
    QImage unpack() const;

    bool is_null() const { return !data_; }
    QSize size() const;
    // What the packed form holds.
    std::size_t packed_bytes() const;

    // The packed form's fields, known to the packing code alone.
    struct Data;

  private:
    std::shared_ptr<const Data> data_;
};

} // namespace velqa
