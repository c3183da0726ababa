#pragma once
// The process-wide OCR service: resolves the engine preference ("auto", "oneocr", "ppocr_rust")
// to an engine that can run, creates engines on demand, recognises on the caller's thread under
// the engine lock with one fallback, keeps the last failure for failure results, releases
// engines that stop being active, and releases idle engines after a configured time.
//
// Threads: recognitions run on worker threads and are serialised by engine_mutex (recursive,
// held for a whole recognition and every creation, release and reset); state_mutex guards the
// small state and is only ever taken inside engine_mutex, never while waiting for it. The idle
// timer lives on the GUI thread; its check runs as a background task and only tries the lock.

#include "core/log_message.h"
#include "ocr/ocr_result.h"
#include "ocr/oneocr_engine.h"
#include "ocr/oneocr_package.h"
#include "settings/recognition_constants.h"

#include <QImage>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

struct PpocrEngine;

namespace velqa {

inline constexpr std::array<QLatin1String, 3> OCR_ENGINE_IDS = {OCR_ENGINE_AUTO, OCR_ENGINE_ONEOCR, OCR_ENGINE_PPOCR};
bool is_valid_ocr_engine(const QString& id);

// Logs with the tag "OCR": "ERROR", "WARN", "DEBUG", anything else as info.
void log_ocr(const LogMessage& message, const QString& level);

struct PpocrModelFiles {
    QString det;
    QString rec;
    QString dict;
    bool operator==(const PpocrModelFiles&) const = default;
};
PpocrModelFiles ppocr_model_files(const QJsonObject& model);
QString ppocr_model_fingerprint(const QJsonObject& model);

// Sole owner of an engine library handle; destroying it frees the handle.
struct PpocrEngineDeleter {
    void operator()(PpocrEngine* engine) const;
};
using PpocrEngineOwner = std::unique_ptr<PpocrEngine, PpocrEngineDeleter>;

// Both throw std::runtime_error with the library's text.
PpocrEngineOwner create_ppocr_engine(const QString& runtime_path, const PpocrModelFiles& files);
QList<OcrLine> run_ppocr(PpocrEngine* engine, const QImage& rgb888, const std::atomic<bool>* cancel,
                         const OcrProgress& progress = {});

// The package lookup of the system OCR component, cached for 30 s.
class OneOcrLocator {
  public:
    using Lookup = std::function<std::optional<OneOcrLocation>()>;
    static constexpr std::chrono::milliseconds LIFETIME{30000};

    explicit OneOcrLocator(Lookup lookup);
    static OneOcrLocator& process();
    std::optional<OneOcrLocation> locate(bool force);

  private:
    std::mutex mutex_;
    Lookup lookup_;
    std::optional<OneOcrLocation> cached_;
    std::chrono::steady_clock::time_point last_lookup_{};
    bool looked_up_ = false;
};
std::optional<OneOcrLocation> locate_oneocr(bool force);

class OCRManager {
  public:
    static constexpr int BAND_HEIGHT = 2500;
    static constexpr int BAND_OVERLAP = 100;
    static constexpr std::chrono::milliseconds IDLE_RELEASE_TIME{1800000};
    static constexpr std::chrono::milliseconds BUSY_RETRY{1000};

    // What the service reads of the settings and the system; the process instance uses the
    // settings manager and the real component, tests put their own in.
    struct Environment {
        std::function<QString()> ocr_engine_setting;
        std::function<QString()> ppocr_model_setting;
        OneOcrLocator* locator = nullptr;
        std::function<std::unique_ptr<OneOcrEngine>(const OneOcrLocation&)> make_oneocr;
    };

    OCRManager();
    explicit OCRManager(Environment environment);
    // Frees the engines only when no recognition holds them (one may still run after the exit
    // wait gave up on it); a busy engine is left to the process's end.
    ~OCRManager();
    OCRManager(const OCRManager&) = delete;
    OCRManager& operator=(const OCRManager&) = delete;

    static OCRManager& instance();
    static OcrResult recognize(const QImage& image, const std::atomic<bool>* cancel, const OcrProgress& progress = {});
    static bool engine_available();

    // Service
    bool is_engine_available();
    QStringList available_engines();
    std::optional<QString> resolve_engine(const QString& requested);
    bool switch_engine(const QString& engine);
    void ensure_engine();
    bool warm_up(const QString& engine);
    OcrResult run_recognition(const QImage& image, const std::atomic<bool>* cancel, const OcrProgress& progress = {});
    OcrResult recognize_with_oneocr(const QImage& image, const std::atomic<bool>* cancel);
    bool initialize_oneocr();
    void release_inactive_engines();
    OcrResult failure_result(const QString& message);
    void set_last_error(const QString& text);
    void set_last_error_code(const QString& code);
    bool oneocr_usable(bool engine_ready);
    void set_preferred_model(const QString& id);

    // PP-OCR side
    std::optional<QJsonObject> preferred_ppocr_model();
    std::optional<QJsonObject> selected_ppocr_model();
    bool is_model_broken(const QJsonObject& model);
    QString ppocr_status();
    bool initialize_ppocr();
    OcrResult recognize_with_ppocr(const QImage& image, const std::atomic<bool>* cancel,
                                   const OcrProgress& progress = {});

    // Idle release
    void set_release_when_idle(std::chrono::milliseconds idle);
    void start_idle_timer(std::chrono::milliseconds ms);
    void mark_used();
    void release_if_idle();
    void reset();

    // The exit path gave up waiting: from now on recognitions and warm-ups that reach the engine
    // lock return at once, touching nothing that static destructors may have taken, and no call
    // goes into ONNX Runtime any more; a recognition inside it gets until that call returns.
    void begin_exit();
    bool is_closing() const { return closing.load(); }

    // Read-outs for the settings pages and tests.
    QString engine_preference();
    std::optional<QString> active_engine();
    QString last_error();
    QString last_error_code();
    bool has_engine();
    // True while some thread holds the engine lock (a recognition or an engine creation).
    bool is_busy();
    std::chrono::milliseconds release_when_idle() const { return idle_release.load(); }
    std::int64_t last_use_ms() const { return last_used_ms.load(); }
    // Placed with last_used_ms: the steady clock in milliseconds.
    static std::int64_t now_ms();

  private:
    void on_idle_timeout();
    OcrResult recognition_failure(const QString& prefix, const std::exception& e);
    void release_ppocr_locked();
    void release_oneocr_locked();
    void record_use() { last_used_ms = now_ms(); }

    Environment env;

    std::mutex state_mutex;
    QString last_error_text;
    QString last_error_word;
    QSet<QString> broken_models;
    QSet<QString> warned_models;
    std::optional<QString> preferred_engine;
    std::optional<QString> active_engine_id;
    std::optional<QString> preferred_model;
    PpocrModelFiles ppocr_files;

    PpocrEngineOwner ppocr_engine;
    std::unique_ptr<OneOcrEngine> oneocr_engine;
    std::atomic<bool> ppocr_ready{false};
    std::atomic<bool> oneocr_ready{false};
    std::atomic<std::chrono::milliseconds> idle_release{std::chrono::milliseconds(0)};
    std::atomic<std::int64_t> last_used_ms{0};
    std::atomic<bool> closing{false};
    QPointer<QTimer> idle_timer;
    std::recursive_mutex engine_mutex;
};

// Entry points of the process-wide service.
bool set_ocr_engine(const QString& engine);
void set_ppocr_model(const QString& id);
bool warm_up_ocr(const QString& engine);
bool oneocr_available();
QString ppocr_status();
bool onnx_runtime_available();

} // namespace velqa
