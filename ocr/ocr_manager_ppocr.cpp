// The "ppocr_rust" side of the OCR service: model choice, the runtime check, creation, running
// and release of the engine library's engine, and the memory of broken models.
#include "ocr/engine_failure_log.h"
#include "ocr/engine_text.h"
#include "ocr/model_locations.h"
#include "ocr/ocr_manager.h"
#include "ocr/onnx_runtime_version.h"
#include "ppocr.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <array>
#include <stdexcept>

namespace velqa {

namespace {

constexpr std::size_t MANAGER_PPOCR_ERROR_BUFFER_SIZE = 512;
// Only fills in the log text of initialize_ppocr; the decision itself is made by
// is_supported_onnx_runtime.
constexpr int MINIMUM_RUNTIME_MINOR = 24;
// One session load or one tile's run, on a loaded machine.
constexpr uint32_t RUNTIME_CLOSE_WAIT_MS = 5000;

using ErrorBuffer = std::array<char, MANAGER_PPOCR_ERROR_BUFFER_SIZE>;

// The message is carried as UTF-8, which is how initialize_ppocr reads what() back.
std::runtime_error library_error(const ErrorBuffer& error)
{
    return std::runtime_error(error_text(error.data(), error.size()).toStdString());
}

// Called by the engine library during a run; flag is the caller's atomic, passed through run_ppocr
// as plain user data. Without a cancel flag run_ppocr passes no callback, so flag is not null
// here.
uint8_t poll_cancel(void* flag)
{
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

// report points to the local function object in run_ppocr, which outlives the library call. Every
// stage other than detection is reported as reading lines.
void tell_progress(void* report, uint32_t stage, size_t done, size_t total)
{
    (*static_cast<const OcrProgress*>(report))(
        stage == PPOCR_STAGE_DETECTION ? OcrStage::finding_text : OcrStage::reading_lines, qint64(done), qint64(total));
}

// Copies everything out of the library's memory, so the result stays valid after ppocr_lines_free.
// Corners are stored as x, y pairs: corner 2 is points[4] and points[5].
OcrLine line_from_engine(const VqOcrLine& in)
{
    OcrLine line;
    for (int i = 0; i < 4; ++i)
        line.polygon.append(QPointF(in.points[2 * i], in.points[2 * i + 1]));
    line.text = QString::fromUtf8(in.text);
    line.score = in.score;
    line.vertical = in.vertical != 0;
    // Character positions are optional; without them line.chars stays empty.
    if (in.chars) {
        line.chars.reserve(qsizetype(in.char_count));
        for (size_t i = 0; i < in.char_count; ++i)
            line.chars.append({in.chars[i].start, in.chars[i].centre, in.chars[i].end});
    }
    return line;
}

} // namespace

void PpocrEngineDeleter::operator()(PpocrEngine* engine) const
{
    ppocr_engine_free(engine);
}

// A missing or non-string key gives an empty path. For dict, that makes create_ppocr_engine pass
// null.
PpocrModelFiles ppocr_model_files(const QJsonObject& model)
{
    return {model.value(QStringLiteral("det")).toString(), model.value(QStringLiteral("rec")).toString(),
            model.value(QStringLiteral("dict")).toString()};
}

// Identifies a model by each file's path, size and modification time, so a replaced file gives a
// new fingerprint and an earlier "broken" mark no longer matches. A file of 2048 bytes gives
// "path|2048|<time in ms>", a missing one "path|-|-"; empty paths are left out.
QString ppocr_model_fingerprint(const QJsonObject& model)
{
    const PpocrModelFiles files = ppocr_model_files(model);
    QStringList lines;
    for (const QString& path : {files.det, files.rec, files.dict}) {
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        lines.append(
            info.exists()
                ? QStringLiteral("%1|%2|%3").arg(path).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch())
                : path + QStringLiteral("|-|-"));
    }
    return lines.join(QLatin1Char('\n'));
}

PpocrEngineOwner create_ppocr_engine(const QString& runtime_path, const PpocrModelFiles& files)
{
    load_onnx_runtime(runtime_path);
    ErrorBuffer error{};
    // Named so that the bytes outlive the call; the det and rec temporaries last until the end of
    // that full expression.
    const QByteArray dict = native_path_utf8(files.dict);
    PpocrEngine* engine =
        ppocr_engine_new(native_path_utf8(files.det).constData(), native_path_utf8(files.rec).constData(),
                         files.dict.isEmpty() ? nullptr : dict.constData(), error.data(), error.size());
    if (!engine)
        throw library_error(error);
    return PpocrEngineOwner(engine);
}

QList<OcrLine> run_ppocr(PpocrEngine* engine, const QImage& rgb, const std::atomic<bool>* cancel,
                         const OcrProgress& progress)
{
    // A stage's start goes to the debug log, whoever asked for the recognition.
    const OcrProgress report = [&progress](OcrStage stage, qint64 done, qint64 total) {
        // A stage counts as started when its done count is 0; later reports of the stage are not
        // logged.
        if (done == 0)
            log_ocr(stage == OcrStage::finding_text
                        ? LogMessage("文字识别开始查找文字: {count} 块", {{"count", total}})
                        : LogMessage("文字识别开始读取文字行: {count} 行", {{"count", total}}),
                    "DEBUG");
        // The caller may pass no progress function, and calling an empty std::function throws.
        if (progress)
            progress(stage, done, total);
    };
    ErrorBuffer error{};
    VqOcrLine* lines = nullptr;
    size_t count = 0;
    // The stride is passed separately because QImage pads each row to a multiple of 4 bytes: a 5
    // pixel wide RGB888 image has 15 bytes of pixels per row but a stride of 16. The casts drop
    // const only to fit the void* parameters; both callbacks cast it back.
    const bool ok = ppocr_engine_recognize_with_progress(
        engine, rgb.constBits(), size_t(rgb.sizeInBytes()), size_t(rgb.width()), size_t(rgb.height()),
        size_t(rgb.bytesPerLine()), cancel ? poll_cancel : nullptr,
        cancel ? const_cast<void*>(static_cast<const void*>(cancel)) : nullptr, tell_progress,
        const_cast<void*>(static_cast<const void*>(&report)), &lines, &count, error.data(), error.size());
    if (!ok)
        throw library_error(error);
    QList<OcrLine> out;
    out.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i)
        out.append(line_from_engine(lines[i]));
    // The array belongs to the library and must go back to it, after the copies above are made.
    ppocr_lines_free(lines, count);
    return out;
}

bool onnx_runtime_available()
{
    const QString path = onnx_runtime_path();
    return QFileInfo::exists(path) && is_supported_onnx_runtime(path);
}

std::optional<QJsonObject> OCRManager::preferred_ppocr_model()
{
    QString id;
    {
        std::lock_guard lock(state_mutex);
        // The setting is read once and then kept, even when it is empty; later calls use the
        // stored id. The lookup of the model runs after state_mutex is released.
        if (!preferred_model)
            preferred_model = env.ppocr_model_setting ? env.ppocr_model_setting() : QString();
        id = *preferred_model;
    }
    return find_installed_model(id);
}

// In auto mode the library's pick is returned as it is. Otherwise the user's model wins if it is
// installed and not marked broken, then the library's pick under the same test. If neither passes,
// the user's model is returned even if broken, or nothing if it is not installed.
std::optional<QJsonObject> OCRManager::selected_ppocr_model()
{
    if (engine_preference() == OCR_ENGINE_AUTO)
        return preferred_installed_model();
    const std::optional<QJsonObject> chosen = preferred_ppocr_model();
    if (chosen && !is_model_broken(*chosen))
        return chosen;
    const std::optional<QJsonObject> library_choice = preferred_installed_model();
    if (library_choice && !is_model_broken(*library_choice)) {
        QString id;
        bool first_warning = false;
        {
            std::lock_guard lock(state_mutex);
            id = preferred_model.value_or(QString());
            // Tested before the insert, so each model id is warned about once, however many
            // recognitions fall back.
            first_warning = !warned_models.contains(id);
            warned_models.insert(id);
        }
        if (first_warning)
            log_ocr({"所选 PP-OCR 模型不可用，改用自动选择: {model}",
                     {{"model", id.isEmpty() ? QStringLiteral("default") : id}}},
                    "WARN");
        return library_choice;
    }
    return chosen;
}

bool OCRManager::is_model_broken(const QJsonObject& model)
{
    // Computed before locking, because it reads file information from disk and state_mutex is
    // meant to be held briefly.
    const QString fingerprint = ppocr_model_fingerprint(model);
    std::lock_guard lock(state_mutex);
    return broken_models.contains(fingerprint);
}

QString OCRManager::ppocr_status()
{
    // Models are checked first, so with both parts absent the answer is "missing_models".
    if (!selected_ppocr_model())
        return QStringLiteral("missing_models");
    return onnx_runtime_available() ? QStringLiteral("available") : QStringLiteral("missing_engine");
}

// Makes sure an engine for the currently selected model exists, replacing one made from other
// files. On failure it records the last error text and code, then returns false.
bool OCRManager::initialize_ppocr()
{
    const std::optional<QJsonObject> model = selected_ppocr_model();
    if (!model) {
        {
            std::lock_guard lock(state_mutex);
            last_error_text = QStringLiteral("PP-OCR 缺少模型");
            last_error_word = QStringLiteral("no_model");
        }
        log_ocr("ppocr_rust 已安装但缺少模型文件", "DEBUG");
        return false;
    }
    if (!onnx_runtime_available()) {
        {
            std::lock_guard lock(state_mutex);
            last_error_text = QStringLiteral("ppocr_rust 引擎不可用");
            last_error_word = QStringLiteral("no_runtime");
        }
        log_ocr({"PP-OCR 缺少可用的 ONNX Runtime（需要 1.{minor} 或更新）: {path}",
                 {{"minor", MINIMUM_RUNTIME_MINOR}, {"path", QDir::toNativeSeparators(onnx_runtime_path())}}},
                "DEBUG");
        return false;
    }
    const PpocrModelFiles files = ppocr_model_files(*model);
    {
        // Fast path without the engine lock. A caller that goes on to use the engine must already
        // hold engine_mutex, as recognize_with_ppocr does, or a release could come in between.
        std::lock_guard lock(state_mutex);
        if (ppocr_ready && ppocr_files == files)
            return true;
    }
    std::lock_guard engine_lock(engine_mutex);
    // Checked again under the lock, since another thread may have created the same engine while
    // this one waited. An engine for other files is released before the new one is built.
    if (ppocr_engine) {
        {
            std::lock_guard lock(state_mutex);
            if (ppocr_files == files)
                return true;
        }
        release_ppocr_locked();
    }
    log_ocr("正在初始化 ppocr_rust 引擎...", "DEBUG");
    try {
        ppocr_engine = create_ppocr_engine(onnx_runtime_path(), files);
    } catch (const std::exception& e) {
        const QString what = QString::fromUtf8(e.what());
        set_last_error(QStringLiteral("ppocr_rust 初始化失败: ") + what);
        {
            std::lock_guard lock(state_mutex);
            last_error_word = QStringLiteral("model_broken");
            // Marks the files as they are now; outside auto mode selected_ppocr_model passes over
            // this model until one of them changes.
            broken_models.insert(ppocr_model_fingerprint(*model));
        }
        log_ocr({"ppocr_rust 初始化失败: {e}\n{tb}", {{"e", engine_failure_log_text(what)}, {"tb", QString()}}},
                "ERROR");
        ppocr_engine.reset();
        return false;
    }
    {
        std::lock_guard lock(state_mutex);
        ppocr_files = files;
    }
    // Set after ppocr_files, so the fast path does not see a ready engine with the previous
    // model's paths.
    ppocr_ready = true;
    // Creation counts as a use, so a warmed-up engine gets a full idle period.
    mark_used();
    log_ocr("ppocr_rust 引擎初始化成功", "DEBUG");
    return true;
}

OcrResult OCRManager::recognize_with_ppocr(const QImage& image, const std::atomic<bool>* cancel,
                                           const OcrProgress& progress)
{
    // Held through the whole run so that the engine cannot be released under it; initialize_ppocr
    // locks it again, which needs the recursive mutex.
    std::lock_guard engine_lock(engine_mutex);
    if (!initialize_ppocr())
        return failure_result({});
    // Started after initialisation, so the reported time leaves out loading the model.
    QElapsedTimer timer;
    timer.start();
    try {
        if (image.isNull())
            return OcrResult::no_text();
        const QImage rgb =
            image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
        // The fast path above tests ppocr_ready, not the pointer itself.
        if (!ppocr_engine)
            return failure_result(QStringLiteral("ppocr_rust 引擎已释放"));
        QList<OcrLine> lines = run_ppocr(ppocr_engine.get(), rgb, cancel, progress);
        // If only empty lines were found the list becomes empty, and from_lines then returns the
        // no-text result instead of a success.
        lines.removeIf([](const OcrLine& line) { return line.text.isEmpty(); });
        return OcrResult::from_lines(std::move(lines), timer.nsecsElapsed());
    } catch (const std::exception& e) {
        return recognition_failure(QStringLiteral("ppocr_rust 识别失败: "), e);
    }
}

void OCRManager::begin_exit()
{
    // Set before the wait below, so a thread that gets the engine lock meanwhile already sees it.
    // engine_mutex is not taken here, because a recognition still running would hold up the exit
    // beyond the time limit.
    closing = true;
    // The exit then tears down the runtime library's own objects, which a recognition the exit
    // wait gave up on must not be inside.
    if (!ppocr_close_runtime(RUNTIME_CLOSE_WAIT_MS))
        log_ocr("退出时 ONNX Runtime 调用未在期限内返回", "WARN");
}

} // namespace velqa
