// Detection and recognition of one RGB image, on the caller's thread under the engine lock.
#pragma once

#include "line_recognizer.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace velqa::ocr {

// True asks the work to stop; polled before every detection tile that is read and every box, and
// every few milliseconds while they are read, always on the calling thread.
using CancelCheck = std::function<bool()>;
// Told done of total steps of a stage after each wave of them, on the caller's thread.
enum class Stage { detection, recognition };
using ProgressReport = std::function<void(Stage stage, std::size_t done, std::size_t total)>;

struct DetTile {
    std::size_t x = 0, y = 0, width = 0, height = 0;
};
using Box = std::array<Point, 4>;

// Lines in box order, or none when cancelled. Throws OcrError on failure.
std::optional<std::vector<RecognizedLine>> ppocr_detect_and_recognize(EngineState& engine, const uint8_t* pixels,
                                                                      std::size_t byte_len, std::size_t width,
                                                                      std::size_t height, std::size_t stride,
                                                                      const CancelCheck& cancel,
                                                                      const ProgressReport& progress = {});
// The lines of the boxes in box order, or none when cancelled (checked before every box).
std::optional<std::vector<RecognizedLine>> recognize_boxes(EngineState& engine, const RgbImage& image,
                                                           const std::vector<Box>& boxes, const CancelCheck& cancel,
                                                           const ProgressReport& progress = {});
// Gives the shared arena's memory back once the engine is idle: one tiny run of each session
// with arena shrinkage asked for. Its failures are ignored.
void release_arena_memory(EngineState& engine);
// The boxes of an image in reading order, or none when cancelled. The tiles that meet a kept cell
// of the texture mask are read a wave at a time, one tile of a wave on each detection session.
// add_lanes, when given, is told how many tiles will be read before the first one is, so that it
// can add lanes to det for them.
using DetectionLanes = std::vector<std::unique_ptr<OrtSession>>;
std::optional<std::vector<Box>> ppocr_detect_boxes(const DetectionLanes& det, const RgbImage& image,
                                                   const CancelCheck& cancel,
                                                   const std::function<void(std::size_t tiles)>& add_lanes = {},
                                                   const ProgressReport& progress = {});

// Throws "图像数据不足: …" when the buffer cannot hold the image; sizes are overflow-checked.
void check_image_buffer(std::size_t byte_len, std::size_t width, std::size_t height, std::size_t stride);
std::vector<std::pair<std::size_t, std::size_t>> ppocr_tile_spans(std::size_t length);
std::vector<DetTile> detection_tiles(std::size_t canvas_width, std::size_t canvas_height);

// The image's 16-pixel cells where the probability map is kept: those holding a step of at least
// 8 in luma to a neighbouring pixel, widened by three cells each way. Text shows such steps, so
// the map of a flat area is the model's noise and is dropped.
struct TextureCells {
    std::size_t width = 0, height = 0; // the image's, in pixels
    std::size_t columns = 0, rows = 0; // of cells
    std::vector<uint8_t> kept;         // columns × rows, 1 where the map is kept
    // True when a kept cell meets the image pixels [x0, x1) × [y0, y1).
    bool any_kept(std::size_t x0, std::size_t y0, std::size_t x1, std::size_t y1) const;
};
TextureCells texture_cells(const RgbImage& image);

// The rows of a crop's line of text: the run of rows holding ink (pixels whose luma stands well
// apart from the crop's most common one, the ground) about its densest row; 0 for a flat crop.
std::size_t glyph_rows(const RgbImage& crop);

// The stages after the detection runs, on a probability map of the image (exposed for tests).
void apply_texture_mask(const TextureCells& cells, std::span<float> prob);
std::vector<Box> boxes_from_map(std::span<const float> prob, std::size_t width, std::size_t height);
// The boxes with the level pieces of one line joined into one box over them all (rows and
// columns), in the map's order; other boxes as they are. With the image and the probability map
// they came from (one value per pixel), pieces further apart are joined where the map and the
// ink go on between them.
std::vector<Box> join_line_pieces(const std::vector<Box>& boxes, std::span<const float> prob = {},
                                  const RgbImage* image = nullptr);

} // namespace velqa::ocr
