#include "ocr/oneocr_engine.h"

#include "ocr/oneocr_abi.h"
#include "ocr/text_line_geometry.h"
#include "platform/integration.h"

#include <QDir>
#include <QPainter>

#include <algorithm>
#include <stdexcept>

namespace velqa {

namespace abi = oneocr_abi;

namespace {

constexpr int MIN_SIDE = 50;
constexpr int MAX_SIDE = 10000;
constexpr qsizetype MODEL_KEY_LENGTH = 32;

std::runtime_error status_error(const char* step, abi::Status status)
{
    return std::runtime_error(QStringLiteral("%1 (Code: %2)").arg(QLatin1String(step)).arg(status).toStdString());
}

void check(abi::Status status, const char* step)
{
    if (status != 0)
        throw status_error(step, status);
}

QList<QPointF> corners(const abi::BoxRecord& b)
{
    return {QPointF(b.x1, b.y1), QPointF(b.x2, b.y2), QPointF(b.x3, b.y3), QPointF(b.x4, b.y4)};
}

// The process loader, shared by every engine object: a loaded library stays for the process.
platform::SharedLibraryLoader& process_loader()
{
    return *platform::integration().shared_libraries();
}

QImage prepared_image(const QImage& source)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    if (image.width() < MIN_SIDE || image.height() < MIN_SIDE) {
        QImage padded(std::max(image.width(), MIN_SIDE), std::max(image.height(), MIN_SIDE), QImage::Format_ARGB32);
        padded.fill(image.isNull() ? QColor(Qt::white) : QColor::fromRgba(image.pixel(0, 0)));
        QPainter painter(&padded);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, image);
        painter.end();
        image = padded;
    }
    return image;
}

} // namespace

struct OneOcrEngine::EntryPoints {
    abi::CreateOcrInitOptions create_init_options = nullptr;
    abi::OcrInitOptionsSetUseModelDelayLoad set_delay_load = nullptr;
    abi::CreateOcrPipeline create_pipeline = nullptr;
    abi::CreateOcrProcessOptions create_process_options = nullptr;
    abi::OcrProcessOptionsSetMaxRecognitionLineCount set_max_lines = nullptr; // optional
    abi::RunOcrPipeline run_pipeline = nullptr;
    abi::GetOcrLineCount line_count = nullptr;
    abi::GetOcrLine line = nullptr;
    abi::GetOcrLineContent line_content = nullptr;
    abi::GetOcrLineBoundingBox line_box = nullptr;
    abi::GetOcrLineWordCount word_count = nullptr;
    abi::GetOcrWord word = nullptr;
    abi::GetOcrWordConfidence word_confidence = nullptr;
    abi::GetOcrWordContent word_content = nullptr; // optional
    abi::GetOcrWordBoundingBox word_box = nullptr; // optional
    abi::ReleaseOcrResult release_result = nullptr;
    abi::ReleaseOcrInitOptions release_init_options = nullptr;
    abi::ReleaseOcrPipeline release_pipeline = nullptr;
    abi::ReleaseOcrProcessOptions release_process_options = nullptr;

    void resolve_all(const platform::SharedLibrary& module)
    {
        auto bind = [&](auto& slot, const char* name, bool required) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(module.resolve(name));
            if (!slot && required)
                throw std::runtime_error(std::string("DLL initialization failed: Missing DLL function: ") + name);
        };
        bind(create_init_options, "CreateOcrInitOptions", true);
        bind(set_delay_load, "OcrInitOptionsSetUseModelDelayLoad", true);
        bind(create_pipeline, "CreateOcrPipeline", true);
        bind(create_process_options, "CreateOcrProcessOptions", true);
        bind(set_max_lines, "OcrProcessOptionsSetMaxRecognitionLineCount", false);
        bind(run_pipeline, "RunOcrPipeline", true);
        bind(line_count, "GetOcrLineCount", true);
        bind(line, "GetOcrLine", true);
        bind(line_content, "GetOcrLineContent", true);
        bind(line_box, "GetOcrLineBoundingBox", true);
        bind(word_count, "GetOcrLineWordCount", true);
        bind(word, "GetOcrWord", true);
        bind(word_confidence, "GetOcrWordConfidence", true);
        bind(word_content, "GetOcrWordContent", false);
        bind(word_box, "GetOcrWordBoundingBox", false);
        bind(release_result, "ReleaseOcrResult", true);
        bind(release_init_options, "ReleaseOcrInitOptions", true);
        bind(release_pipeline, "ReleaseOcrPipeline", true);
        bind(release_process_options, "ReleaseOcrProcessOptions", true);
    }
};

QByteArray oneocr_model_key()
{
    const QByteArray key = qgetenv("VELQA_ONEOCR_MODEL_KEY");
    if (key.size() != MODEL_KEY_LENGTH)
        return {};
    for (char c : key)
        if (c < 0x20 || c > 0x7E)
            return {};
    return key;
}

OneOcrEngine::OneOcrEngine(const OneOcrLocation& location, platform::SharedLibraryLoader& loader,
                           const QString& staging_root, const QByteArray& model_key)
{
    const QString folder = stage_oneocr_files(location, staging_root);
    loader.set_search_folder(QDir::toNativeSeparators(folder));
    try {
        QString error;
        module_ = loader.load(QDir(folder).filePath(QStringLiteral("oneocr.dll")), &error);
        if (!module_)
            throw std::runtime_error("DLL initialization failed");
        entry_points_ = std::make_unique<EntryPoints>();
        entry_points_->resolve_all(*module_);
        create(folder, model_key);
    } catch (...) {
        loader.set_search_folder({});
        release();
        throw;
    }
    loader.set_search_folder({});
}

OneOcrEngine::OneOcrEngine(const OneOcrLocation& location)
    : OneOcrEngine(location, process_loader(), oneocr_cache_root(), oneocr_model_key())
{
}

OneOcrEngine::~OneOcrEngine()
{
    release();
}

void OneOcrEngine::create(const QString& folder, const QByteArray& model_key)
{
    if (model_key.size() != MODEL_KEY_LENGTH)
        throw std::runtime_error("Pipeline creation failed: no model key is configured");
    const EntryPoints& e = *entry_points_;
    check(e.create_init_options(&init_options_), "Init options creation failed");
    check(e.set_delay_load(init_options_, 0), "Model loading config failed");
    const QByteArray model = QDir(folder).filePath(QStringLiteral("oneocr.onemodel")).toUtf8();
    check(e.create_pipeline(model.constData(), model_key.constData(), init_options_, &pipeline_),
          "Pipeline creation failed");
    check(e.create_process_options(&process_options_), "Process options creation failed");
    if (e.set_max_lines)
        check(e.set_max_lines(process_options_, abi::MAX_RECOGNITION_LINES), "Line count config failed");
}

void OneOcrEngine::release()
{
    if (entry_points_) {
        if (process_options_)
            entry_points_->release_process_options(process_options_);
        if (pipeline_)
            entry_points_->release_pipeline(pipeline_);
        if (init_options_)
            entry_points_->release_init_options(init_options_);
        entry_points_.reset();
    }
    process_options_ = pipeline_ = init_options_ = nullptr;
}

OcrLine OneOcrEngine::read_line(void* handle, bool& ok) const
{
    const EntryPoints& e = *entry_points_;
    OcrLine line;
    ok = false;
    const char* text = nullptr;
    if (e.line_content(handle, &text) != 0 || !text)
        return line;
    line.text = QString::fromUtf8(text);
    const abi::BoxRecord* box = nullptr;
    if (line.text.isEmpty() || e.line_box(handle, &box) != 0 || !box)
        return line;
    line.polygon = corners(*box);

    bool complete = e.word_content && e.word_box;
    double confidence_sum = 0;
    int confidences = 0;
    QList<OcrWord> words;
    std::int64_t count = 0;
    if (e.word_count(handle, &count) != 0)
        count = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        void* word = nullptr;
        if (e.word(handle, i, &word) != 0) {
            complete = false;
            continue;
        }
        float confidence = 0;
        if (e.word_confidence(word, &confidence) == 0) {
            confidence_sum += confidence;
            ++confidences;
        }
        if (!complete)
            continue;
        const char* word_text = nullptr;
        const abi::BoxRecord* word_box = nullptr;
        if (e.word_content(word, &word_text) != 0 || !word_text || e.word_box(word, &word_box) != 0 || !word_box) {
            complete = false;
            continue;
        }
        words.append({QString::fromUtf8(word_text), QPolygonF(corners(*word_box))});
    }
    line.score = confidences > 0 ? confidence_sum / confidences : 1.0;
    if (complete && !words.isEmpty()) {
        line.vertical = text_runs_along_second_edge(line.polygon, words);
        line.chars = fit_char_positions(line.text, oriented_frame_from_quad(line.polygon, line.vertical), words);
        line.words = words;
    }
    ok = true;
    return line;
}

QList<OcrLine> OneOcrEngine::recognize(const QImage& source)
{
    if (is_closed())
        throw std::runtime_error("engine closed");
    const QImage image = prepared_image(source);
    if (image.width() < MIN_SIDE || image.height() < MIN_SIDE || image.width() > MAX_SIDE || image.height() > MAX_SIDE)
        throw std::runtime_error("Unsupported image size");
    const EntryPoints& e = *entry_points_;
    const abi::ImageRecord record{abi::IMAGE_TYPE_BGRA, image.width(),    image.height(), 0,
                                  image.bytesPerLine(), image.constBits()};
    void* result = nullptr;
    if (e.run_pipeline(pipeline_, &record, process_options_, &result) != 0)
        return {};
    QList<OcrLine> lines;
    std::int64_t count = 0;
    if (e.line_count(result, &count) == 0) {
        for (std::int64_t i = 0; i < count; ++i) {
            void* handle = nullptr;
            if (e.line(result, i, &handle) != 0)
                continue;
            bool ok = false;
            OcrLine line = read_line(handle, ok);
            if (ok)
                lines.append(std::move(line));
        }
    }
    e.release_result(result);
    return lines;
}

} // namespace velqa
