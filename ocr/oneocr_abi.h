#pragma once
// The binary interface of the system OCR component as the engine calls it: the records it reads
// and writes and the signatures of its exports. Every export returns 0 on success.
#include <cstdint>

namespace velqa::oneocr_abi {

using Status = std::int64_t;
using Handle = void*;

struct ImageRecord {
    std::int32_t type; // 3: 32-bit pixels, in memory blue, green, red, alpha
    std::int32_t width;
    std::int32_t height;
    std::int32_t reserved;
    std::int64_t bytes_per_line;
    const void* pixels;
};
static_assert(sizeof(ImageRecord) == 32);

struct BoxRecord {
    float x1, y1, x2, y2, x3, y3, x4, y4;
};

inline constexpr std::int32_t IMAGE_TYPE_BGRA = 3;
inline constexpr std::int64_t MAX_RECOGNITION_LINES = 1000;

using CreateOcrInitOptions = Status (*)(Handle* out);
using OcrInitOptionsSetUseModelDelayLoad = Status (*)(Handle init_options, char flag);
using CreateOcrPipeline = Status (*)(const char* model_path, const char* model_key, Handle init_options, Handle* out);
using CreateOcrProcessOptions = Status (*)(Handle* out);
using OcrProcessOptionsSetMaxRecognitionLineCount = Status (*)(Handle process_options, std::int64_t count);
using RunOcrPipeline = Status (*)(Handle pipeline, const ImageRecord* image, Handle process_options, Handle* out);
using GetOcrLineCount = Status (*)(Handle result, std::int64_t* count);
using GetOcrLine = Status (*)(Handle result, std::int64_t index, Handle* line);
using GetOcrLineContent = Status (*)(Handle line, const char** text);
using GetOcrLineBoundingBox = Status (*)(Handle line, const BoxRecord** box);
using GetOcrLineWordCount = Status (*)(Handle line, std::int64_t* count);
using GetOcrWord = Status (*)(Handle line, std::int64_t index, Handle* word);
using GetOcrWordConfidence = Status (*)(Handle word, float* confidence);
using GetOcrWordContent = Status (*)(Handle word, const char** text);
using GetOcrWordBoundingBox = Status (*)(Handle word, const BoxRecord** box);
using ReleaseOcrResult = Status (*)(Handle result);
using ReleaseOcrInitOptions = Status (*)(Handle init_options);
using ReleaseOcrPipeline = Status (*)(Handle pipeline);
using ReleaseOcrProcessOptions = Status (*)(Handle process_options);

} // namespace velqa::oneocr_abi
