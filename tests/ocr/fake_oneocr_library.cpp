// A stand-in for the system OCR component with its exported functions, built as a shared library
// so that the engine loads it through the real loader. Its pipeline "recognises" two lines:
// "hello world" with two word boxes, and a line whose text describes the image it was handed
// ("<width>x<height> <bottom-right pixel as #rrggbb>"). Variants leave out exports:
// FAKE_ONEOCR_NO_WORD_CONTENT (optional), FAKE_ONEOCR_NO_RUN_PIPELINE (required).
#include "ocr/oneocr_abi.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace velqa::oneocr_abi;

namespace {

// Counts the options, pipeline and result handles made and not yet released. Lines and words are
// left out because they point into their result.
std::atomic<int> live_handles{0};

struct Word {
    std::string text;
    BoxRecord box;
    float confidence;
};
struct Line {
    std::string text;
    BoxRecord box;
    std::vector<Word> words;
};
// Owns its lines and, through them, their words. The getters hand out pointers into these vectors,
// so a result must not change once RunOcrPipeline has returned it.
struct Result {
    std::vector<Line> lines;
};

// The int gives the handle a non-null address of its own; its value is not read.
Handle make_handle()
{
    ++live_handles;
    return new int(0);
}

// Takes handles from make_handle only, since it deletes an int; a Result goes to ReleaseOcrResult.
// Null gives status 1 and leaves the count alone.
Status drop_handle(Handle h)
{
    if (!h)
        return 1;
    --live_handles;
    delete static_cast<int*>(h);
    return 0;
}

} // namespace

// C linkage keeps the plain names that a loader looks up, and default visibility exports them even
// when the build hides symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT int fake_oneocr_live_handles()
{
    return live_handles.load();
}

EXPORT Status CreateOcrInitOptions(Handle* out)
{
    *out = make_handle();
    return 0;
}
EXPORT Status OcrInitOptionsSetUseModelDelayLoad(Handle, char flag)
{
    return flag == 0 ? 0 : 5;
}
// The model file only has to open; its content is not read. A key that is not 32 characters long
// gives 3. On either failure *out and the handle count stay as they were.
EXPORT Status CreateOcrPipeline(const char* model_path, const char* key, Handle, Handle* out)
{
    std::FILE* model = std::fopen(model_path, "rb");
    if (!model)
        return 2;
    std::fclose(model);
    if (std::strlen(key) != 32)
        return 3;
    *out = make_handle();
    return 0;
}
EXPORT Status CreateOcrProcessOptions(Handle* out)
{
    *out = make_handle();
    return 0;
}
EXPORT Status OcrProcessOptionsSetMaxRecognitionLineCount(Handle, std::int64_t count)
{
    return count == 1000 ? 0 : 4;
}
#ifndef FAKE_ONEOCR_NO_RUN_PIPELINE
EXPORT Status RunOcrPipeline(Handle, const ImageRecord* image, Handle, Handle* out)
{
    if (image->type != 3)
        return 9;
    auto* result = new Result;
    Line hello{"hello world", {10, 10, 110, 10, 110, 30, 10, 30}, {}};
    hello.words.push_back({"hello", {10, 10, 50, 10, 50, 30, 10, 30}, 0.8f});
    hello.words.push_back({"world", {70, 10, 110, 10, 110, 30, 70, 30}, 0.6f});
    result->lines.push_back(hello);
    // Steps by bytes_per_line, so padded rows work: with 3x2 pixels and 16 bytes a line, the last
    // pixel starts at 16 + 2 * 4 = 24. The image needs at least one pixel each way.
    const auto* row = static_cast<const std::uint8_t*>(image->pixels) + (image->height - 1) * image->bytes_per_line;
    const std::uint8_t* px = row + (image->width - 1) * 4; // blue, green, red, alpha
    char text[64];
    // Pixel bytes 10 20 30 (hex) are written as #302010.
    std::snprintf(text, sizeof text, "%dx%d #%02x%02x%02x", image->width, image->height, px[2], px[1], px[0]);
    result->lines.push_back({text, {0, 40, 40, 40, 40, 48, 0, 48}, {}});
    // Counted here because a Result does not come from make_handle; ReleaseOcrResult takes it off
    // again.
    ++live_handles;
    *out = result;
    return 0;
}
#endif
EXPORT Status GetOcrLineCount(Handle result, std::int64_t* count)
{
    *count = std::int64_t(static_cast<Result*>(result)->lines.size());
    return 0;
}
EXPORT Status GetOcrLine(Handle result, std::int64_t index, Handle* line)
{
    *line = &static_cast<Result*>(result)->lines.at(std::size_t(index));
    return 0;
}
EXPORT Status GetOcrLineContent(Handle line, const char** text)
{
    *text = static_cast<Line*>(line)->text.c_str();
    return 0;
}
EXPORT Status GetOcrLineBoundingBox(Handle line, const BoxRecord** box)
{
    *box = &static_cast<Line*>(line)->box;
    return 0;
}
EXPORT Status GetOcrLineWordCount(Handle line, std::int64_t* count)
{
    *count = std::int64_t(static_cast<Line*>(line)->words.size());
    return 0;
}
EXPORT Status GetOcrWord(Handle line, std::int64_t index, Handle* word)
{
    *word = &static_cast<Line*>(line)->words.at(std::size_t(index));
    return 0;
}
EXPORT Status GetOcrWordConfidence(Handle word, float* confidence)
{
    *confidence = static_cast<Word*>(word)->confidence;
    return 0;
}
#ifndef FAKE_ONEOCR_NO_WORD_CONTENT
EXPORT Status GetOcrWordContent(Handle word, const char** text)
{
    *text = static_cast<Word*>(word)->text.c_str();
    return 0;
}
#endif
EXPORT Status GetOcrWordBoundingBox(Handle word, const BoxRecord** box)
{
    *box = &static_cast<Word*>(word)->box;
    return 0;
}
// Deletes through the Result type so that the vectors are destroyed too. Line, word, text and box
// pointers taken from the result end with it.
EXPORT Status ReleaseOcrResult(Handle result)
{
    --live_handles;
    delete static_cast<Result*>(result);
    return 0;
}
EXPORT Status ReleaseOcrInitOptions(Handle h)
{
    return drop_handle(h);
}
EXPORT Status ReleaseOcrPipeline(Handle h)
{
    return drop_handle(h);
}
EXPORT Status ReleaseOcrProcessOptions(Handle h)
{
    return drop_handle(h);
}
