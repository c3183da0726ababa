#pragma once
// The records that travel between the scrolling capture and its stitcher: one grab going in, one
// answer coming out.

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QString>

#include <optional>
#include <utility>

namespace velqa {

// One grab of the capture region, BGRA rows packed: exactly width x height x 4 bytes.
struct StitchFrame {
    QByteArray pixels;
    int width = 0;
    int height = 0;
    int id = 0;                  // the caller's frame number, echoed in the result
    QString direction;           // "vertical" or "horizontal"
    std::optional<QString> hint; // "up" or "down" when the caller knows
    int top_margin = 0;          // rows before the stitching band (after rotation)
    int bottom_margin = 0;       // rows after it
    quint64 revision = 0;        // the caller's capture-region revision, echoed
};

// The stitcher's answer to a submitted frame, a crop or a committed extension.
struct FrameResult {
    bool ok = false;
    bool started = false;
    int id = 0;
    int width = 0;
    int height = 0;
    QImage preview;
    std::optional<QString> error;
    int position = 0;
    std::optional<std::pair<int, int>> frame_span;
    int shift = 0;
    std::optional<std::pair<int, int>> output_size;
    QString direction;
    bool at_top = false;
    bool at_bottom = false;
    quint64 revision = 0;
};

} // namespace velqa

Q_DECLARE_METATYPE(velqa::FrameResult)
