#pragma once
// The system OCR component ("oneocr"): loaded from the per-user staged copy through its exported
// functions, one recognition pipeline per engine object, results as OcrLine records with word
// boxes and fitted character positions.
//
// Threads: no locking of its own; the OCR service calls it only under its engine lock.

#include "ocr/ocr_result.h"
#include "ocr/oneocr_package.h"
#include "platform/shared_library.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <memory>

namespace velqa {

// The model key the component needs to create its pipeline: VELQA_ONEOCR_MODEL_KEY, supplied by
// whoever deploys the program; empty when unset or not 32 printable ASCII characters.
QByteArray oneocr_model_key();

class OneOcrEngine {
  public:
    struct EntryPoints;

    // Stages, loads and creates the pipeline; throws std::runtime_error after releasing what was
    // created. loader must outlive the engine.
    OneOcrEngine(const OneOcrLocation& location, platform::SharedLibraryLoader& loader, const QString& staging_root,
                 const QByteArray& model_key);
    explicit OneOcrEngine(const OneOcrLocation& location);
    ~OneOcrEngine();
    OneOcrEngine(const OneOcrEngine&) = delete;
    OneOcrEngine& operator=(const OneOcrEngine&) = delete;

    void release();
    bool is_closed() const { return !entry_points_; }
    // Throws "engine closed" and "Unsupported image size".
    QList<OcrLine> recognize(const QImage& image);

  private:
    void create(const QString& folder, const QByteArray& model_key);
    OcrLine read_line(void* line_handle, bool& ok) const;

    std::shared_ptr<platform::SharedLibrary> module_; // never unloaded
    std::unique_ptr<EntryPoints> entry_points_;
    void* init_options_ = nullptr;
    void* pipeline_ = nullptr;
    void* process_options_ = nullptr;
};

} // namespace velqa
