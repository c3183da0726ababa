/*
 * Chooses between the OneOCR and PP-OCR engines, creates them on demand, and runs one recognition
 * at a time. A request stores a preference, resolve_engine turns it into an engine that can work
 * now, and run_recognition repeats that choice before each attempt. engine_mutex guards the engine
 * objects and is held through a whole recognition; state_mutex covers preferences, the active
 * engine and the last error, and is held only briefly. Methods holding engine_mutex call others
 * that lock it again on the same thread, so it has to be recursive.
 */
#include "ocr/ocr_manager.h"

#include "core/logger.h"
#include "ocr/engine_failure_log.h"
#include "ocr/model_locations.h"
#include "ocr/ocr_bands.h"
#include "ppocr.h"
#include "settings/tool_settings_manager.h"

#include <QElapsedTimer>

#include <QThread>
#include <algorithm>

namespace velqa {

namespace {

const QString TAG = QStringLiteral("OCR");

// The settings are passed as functions, so they are read when asked for and not when the service
// is built.
OCRManager::Environment process_environment()
{
    OCRManager::Environment e;
    e.ocr_engine_setting = [] { return ToolSettingsManager::instance()->ocr_engine(); };
    e.ppocr_model_setting = [] { return ToolSettingsManager::instance()->ppocr_model(); };
    e.locator = &OneOcrLocator::process();
    e.make_oneocr = [](const OneOcrLocation& location) { return std::make_unique<OneOcrEngine>(location); };
    return e;
}

QString engine_or_empty(const std::optional<QString>& engine)
{
    return engine.value_or(QString());
}

} // namespace

bool is_valid_ocr_engine(const QString& id)
{
    return std::find(OCR_ENGINE_IDS.begin(), OCR_ENGINE_IDS.end(), id) != OCR_ENGINE_IDS.end();
}

void log_ocr(const LogMessage& message, const QString& level)
{
    if (level == QLatin1String("ERROR"))
        log_error(message, TAG);
    else if (level == QLatin1String("WARN"))
        log_warning(message, TAG);
    else if (level == QLatin1String("DEBUG"))
        log_debug(message, TAG);
    else
        log_info(message, TAG);
}

// Location cache

OneOcrLocator::OneOcrLocator(Lookup lookup) : lookup_(std::move(lookup)) {}

OneOcrLocator& OneOcrLocator::process()
{
    // Never destroyed, like the service that uses it.
    static OneOcrLocator* const locator = new OneOcrLocator([] { return find_snipping_tool_package(); });
    return *locator;
}

// Within LIFETIME the last answer is returned, even when it was none. After that a known location
// only has its files checked, while a none is looked up again; force skips both shortcuts. The
// mutex stays held during the lookup, so threads that ask together wait for one result.
std::optional<OneOcrLocation> OneOcrLocator::locate(bool force)
{
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (!force && looked_up_ && now - last_lookup_ < LIFETIME)
        return cached_;
    // Read before the flag is set, so that the first outcome is logged even if it is none and
    // equals the initial cached_.
    const bool first = !looked_up_;
    looked_up_ = true;
    last_lookup_ = now;
    if (!force && cached_ && has_oneocr_files(cached_->second))
        return cached_;
    std::optional<OneOcrLocation> fresh = lookup_ ? lookup_() : std::nullopt;
    if (first || fresh != cached_) {
        if (fresh)
            log_ocr({"截图工具 OCR 可用: {package}", {{"package", fresh->first}}}, "DEBUG");
        else
            log_ocr("截图工具 OCR 不可用（未安装截图工具或缺少 OCR 文件）", "DEBUG");
    }
    cached_ = fresh;
    return cached_;
}

std::optional<OneOcrLocation> locate_oneocr(bool force)
{
    return OneOcrLocator::process().locate(force);
}

// Life of the service

OCRManager::OCRManager() : OCRManager(process_environment()) {}

// Fills in the locator and the factory when they are left out, because later code uses both
// without checking. A missing engine setting is allowed and reads as automatic.
OCRManager::OCRManager(Environment environment) : env(std::move(environment))
{
    if (!env.locator)
        env.locator = &OneOcrLocator::process();
    if (!env.make_oneocr)
        env.make_oneocr = [](const OneOcrLocation& location) { return std::make_unique<OneOcrEngine>(location); };
}

OCRManager::~OCRManager()
{
    // A Qt timer may only be stopped from its own thread, so on any other thread it is left alone.
    if (idle_timer && idle_timer->thread() == QThread::currentThread())
        delete idle_timer.data();
    if (!engine_mutex.try_lock()) {
        // A recognition still runs on its worker: its engine must stay valid to the end.
        (void)ppocr_engine.release();
        (void)oneocr_engine.release();
        return;
    }
    ppocr_ready = false;
    oneocr_ready = false;
    ppocr_engine.reset();
    oneocr_engine.reset();
    engine_mutex.unlock();
}

OCRManager& OCRManager::instance()
{
    // Never destroyed: a recognition that outlives the exit wait keeps using the service's
    // locks and state while static destructors run. The holder frees idle engines at exit.
    static OCRManager* const manager = new OCRManager();
    struct ExitRelease {
        ~ExitRelease()
        {
            OCRManager& m = *manager;
            // A busy lock means a recognition is still using an engine. Exit does not wait for it,
            // and since the manager itself is not destroyed, the engines can simply stay.
            if (!m.engine_mutex.try_lock())
                return;
            m.ppocr_ready = false;
            m.oneocr_ready = false;
            m.ppocr_engine.reset();
            m.oneocr_engine.reset();
            m.engine_mutex.unlock();
        }
    };
    static ExitRelease exit_release;
    return *manager;
}

OcrResult OCRManager::recognize(const QImage& image, const std::atomic<bool>* cancel, const OcrProgress& progress)
{
    return instance().run_recognition(image, cancel, progress);
}

bool OCRManager::engine_available()
{
    return instance().is_engine_available();
}

// Only asks whether an engine could run; it creates none and leaves the active choice as it is.
bool OCRManager::is_engine_available()
{
    if (oneocr_usable(oneocr_ready))
        return true;
    return selected_ppocr_model().has_value() && onnx_runtime_available();
}

// State

void OCRManager::set_last_error(const QString& text)
{
    std::lock_guard lock(state_mutex);
    last_error_text = text;
}

void OCRManager::set_last_error_code(const QString& code)
{
    std::lock_guard lock(state_mutex);
    last_error_word = code;
}

QString OCRManager::last_error()
{
    std::lock_guard lock(state_mutex);
    return last_error_text;
}

QString OCRManager::last_error_code()
{
    std::lock_guard lock(state_mutex);
    return last_error_word;
}

std::optional<QString> OCRManager::active_engine()
{
    std::lock_guard lock(state_mutex);
    return active_engine_id;
}

// A preference stored by switch_engine hides the setting from then on. The block ends the lock
// before the setting function runs, so outside code is not called under state_mutex.
QString OCRManager::engine_preference()
{
    {
        std::lock_guard lock(state_mutex);
        if (preferred_engine)
            return *preferred_engine;
    }
    return env.ocr_engine_setting ? env.ocr_engine_setting() : QString(OCR_ENGINE_AUTO);
}

// Waits for a running recognition to end, unlike is_busy, which answers at once.
bool OCRManager::has_engine()
{
    std::lock_guard lock(engine_mutex);
    return ppocr_engine || oneocr_engine;
}

// The answer can be outdated as soon as it is returned. Called from the thread that holds the
// recursive lock, it reports false.
bool OCRManager::is_busy()
{
    if (!engine_mutex.try_lock())
        return true;
    engine_mutex.unlock();
    return false;
}

// Counts from the steady clock's own start, so only differences between two values mean anything.
std::int64_t OCRManager::now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A loaded engine counts as usable without asking the locator. Passing false asks about the
// installed component alone.
bool OCRManager::oneocr_usable(bool engine_ready)
{
    return engine_ready || env.locator->locate(false).has_value();
}

// Resolution and switching

QStringList OCRManager::available_engines()
{
    QStringList engines;
    if (oneocr_usable(oneocr_ready))
        engines.append(QString(OCR_ENGINE_ONEOCR));
    if (selected_ppocr_model() && onnx_runtime_available())
        engines.append(QString(OCR_ENGINE_PPOCR));
    return engines;
}

// The requested engine is returned if it can work, otherwise the first available one. A request
// for PP-OCR without a runtime gives OneOCR when that is usable. An unknown id gives none, without
// a fallback.
std::optional<QString> OCRManager::resolve_engine(const QString& requested)
{
    if (!is_valid_ocr_engine(requested))
        return std::nullopt;
    if (requested == OCR_ENGINE_ONEOCR && oneocr_usable(oneocr_ready))
        return requested;
    if (requested == OCR_ENGINE_PPOCR) {
        const auto model = preferred_ppocr_model();
        if (model && !is_model_broken(*model) && onnx_runtime_available())
            return requested;
    }
    const QStringList engines = available_engines();
    return engines.isEmpty() ? std::nullopt : std::optional<QString>(engines.front());
}

// True means that some engine is active, not necessarily the requested one. The request is kept as
// the preference even when it resolves to another engine or to none, so a later call can still
// reach it once it becomes available.
bool OCRManager::switch_engine(const QString& engine)
{
    if (!is_valid_ocr_engine(engine)) {
        log_ocr({"不支持的引擎类型: {engine_type}", {{"engine_type", engine}}}, "ERROR");
        return false;
    }
    // Resolved before state_mutex is taken, because it may search for the component and reads
    // shared state itself.
    const std::optional<QString> resolved = resolve_engine(engine);
    std::optional<QString> old;
    {
        std::lock_guard lock(state_mutex);
        preferred_engine = engine;
        old = active_engine_id;
        active_engine_id = resolved;
    }
    // run_recognition calls this on every attempt, so an unchanged result must neither log nor
    // release anything.
    if (old != resolved) {
        log_ocr({"切换引擎: {old} -> {new}", {{"old", engine_or_empty(old)}, {"new", engine_or_empty(resolved)}}},
                "INFO");
        // Never wait here: the GUI thread may switch while a recognition runs, which then
        // releases the inactive engine itself when it ends.
        if (engine_mutex.try_lock()) {
            release_inactive_engines();
            engine_mutex.unlock();
        }
    }
    if (resolved)
        return true;
    const QString status = ppocr_status();
    QString text;
    if (engine == OCR_ENGINE_PPOCR)
        text = status == QLatin1String("missing_models") ? QStringLiteral("PP-OCR 缺少模型")
                                                         : QStringLiteral("PP-OCR 缺少引擎");
    else if (engine == OCR_ENGINE_ONEOCR)
        text = QStringLiteral("未找到带 OCR 的 Windows 截图工具");
    else
        text = QStringLiteral("没有可用的 OCR 引擎");
    {
        std::lock_guard lock(state_mutex);
        // The word follows the PP-OCR status, whichever engine was asked for, while the text above
        // follows the request. Both are stored under one lock so that failure_result reads a
        // matching pair.
        last_error_word =
            status == QLatin1String("missing_engine") ? QStringLiteral("no_runtime") : QStringLiteral("no_model");
        last_error_text = text;
    }
    log_ocr({"OCR 引擎不可用: {engine}", {{"engine", engine}}}, "WARN");
    return false;
}

// Applies the setting only until a preference has been stored. The lock ends before switch_engine,
// which takes state_mutex itself.
void OCRManager::ensure_engine()
{
    bool absent = false;
    {
        std::lock_guard lock(state_mutex);
        absent = !preferred_engine.has_value();
    }
    if (absent)
        switch_engine(env.ocr_engine_setting ? env.ocr_engine_setting() : QString(OCR_ENGINE_AUTO));
}

void OCRManager::set_preferred_model(const QString& id)
{
    std::optional<QString> preference;
    {
        std::lock_guard lock(state_mutex);
        preferred_model = id;
        preference = preferred_engine;
    }
    // Another model can change whether PP-OCR is usable, so the engine is resolved again. Without
    // a preference this is left to ensure_engine at the first use.
    if (preference)
        switch_engine(*preference);
}

// Creates the engine ahead of the first recognition. A named engine also becomes the preference,
// while an empty name keeps the present one. When the name cannot be served, the engine it fell
// back to is started instead.
bool OCRManager::warm_up(const QString& engine)
{
    if (closing)
        return false;
    if (!engine.isEmpty())
        switch_engine(engine);
    else
        ensure_engine();
    const std::optional<QString> active = this->active_engine();
    bool ok = false;
    if (active == OCR_ENGINE_PPOCR)
        ok = initialize_ppocr();
    else if (active == OCR_ENGINE_ONEOCR)
        ok = initialize_oneocr();
    if (ok)
        record_use();
    return ok;
}

// Recognition

namespace {

OcrResult closing_result()
{
    OcrResult r;
    r.code = OcrResult::CODE_FAILED;
    r.message = QStringLiteral("OCR 不可用");
    r.error_code = QStringLiteral("failed");
    return r;
}

} // namespace

OcrResult OCRManager::run_recognition(const QImage& image, const std::atomic<bool>* cancel, const OcrProgress& progress)
{
    if (closing)
        return closing_result();
    ensure_engine();
    std::lock_guard engine_lock(engine_mutex);
    // Asked a second time because closing may have been set while this thread waited for the lock.
    if (closing)
        return closing_result();
    // Drops the word of an earlier run, so that it does not end up in this run's failure.
    set_last_error_code({});
    OcrResult result;
    // The second round is for an engine that dropped out during the first; switch_engine then
    // resolves to what is left. If the second round fails too, its result stands.
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch_engine(engine_preference());
        const std::optional<QString> active = this->active_engine();
        if (active == OCR_ENGINE_ONEOCR) {
            result = recognize_with_oneocr(image, cancel);
            // A failure with the engine still usable concerns this image, and trying again would
            // only repeat it.
            if (result.code == OcrResult::CODE_OK || oneocr_usable(oneocr_ready))
                break;
        } else if (active == OCR_ENGINE_PPOCR) {
            // A grown set means that this run marked its model as broken, which is the one reason
            // to try again. The lock is taken only around the two counts, not during the
            // recognition.
            qsizetype broken_before = 0, broken_after = 0;
            {
                std::lock_guard lock(state_mutex);
                broken_before = broken_models.size();
            }
            result = recognize_with_ppocr(image, cancel, progress);
            {
                std::lock_guard lock(state_mutex);
                broken_after = broken_models.size();
            }
            if (broken_after == broken_before)
                break;
        } else {
            // The empty text makes failure_result use the message and word that switch_engine has
            // just stored.
            result = failure_result({});
            break;
        }
    }
    // A switch from another thread could not get engine_mutex during this run and left the old
    // engine loaded, so it is released here.
    release_inactive_engines();
    if (ppocr_engine || oneocr_engine)
        record_use();
    return result;
}

// A given message is paired with the word "failed". An empty one takes the stored message and word
// together, for example the missing runtime text with "no_runtime".
OcrResult OCRManager::failure_result(const QString& given)
{
    QString message = given;
    QString code;
    {
        std::lock_guard lock(state_mutex);
        if (message.isEmpty()) {
            message = last_error_text;
            code = last_error_word;
        }
    }
    OcrResult r;
    r.code = OcrResult::CODE_FAILED;
    r.message = message.isEmpty() ? QStringLiteral("OCR 不可用") : message;
    r.error_code = code.isEmpty() ? QStringLiteral("failed") : code;
    return r;
}

OcrResult OCRManager::recognition_failure(const QString& prefix, const std::exception& e)
{
    const QString what = QString::fromUtf8(e.what());
    // The template is the prefix followed by the error and an empty trace.
    log_ocr({prefix + QStringLiteral("{e}\n{tb}"), {{"e", engine_failure_log_text(what)}, {"tb", QString()}}}, "ERROR");
    // The result carries the full error text, while the log line above gets the form made by
    // engine_failure_log_text.
    return failure_result(prefix + what);
}

void OCRManager::release_ppocr_locked()
{
    if (!ppocr_engine)
        return;
    // The caller holds engine_mutex. The flag goes down before the engine does, because
    // availability checks read such flags without that lock.
    ppocr_ready = false;
    ppocr_engine_release(ppocr_engine.get());
    ppocr_engine.reset();
}

void OCRManager::release_oneocr_locked()
{
    if (!oneocr_engine)
        return;
    oneocr_ready = false;
    oneocr_engine->release();
    oneocr_engine.reset();
}

// With no active engine both comparisons are true, so both engines are released.
void OCRManager::release_inactive_engines()
{
    std::lock_guard engine_lock(engine_mutex);
    const std::optional<QString> active = this->active_engine();
    if (active != OCR_ENGINE_PPOCR && ppocr_engine) {
        release_ppocr_locked();
        log_ocr({"已释放 OCR 引擎: {engine}", {{"engine", OCR_ENGINE_PPOCR}}}, "INFO");
    }
    if (active != OCR_ENGINE_ONEOCR && oneocr_engine) {
        release_oneocr_locked();
        log_ocr({"已释放 OCR 引擎: {engine}", {{"engine", OCR_ENGINE_ONEOCR}}}, "INFO");
    }
}

// The system OCR component

bool OCRManager::initialize_oneocr()
{
    // Tested before the lock, so a missing component is reported without waiting for a running
    // recognition.
    if (!oneocr_usable(oneocr_ready)) {
        set_last_error(QStringLiteral("截图工具 OCR 不可用"));
        return false;
    }
    if (oneocr_ready)
        return true;
    std::lock_guard engine_lock(engine_mutex);
    // Another thread may have created the engine while this one waited for the lock.
    if (oneocr_engine)
        return true;
    std::optional<OneOcrLocation> location = env.locator->locate(false);
    bool retried = false;
    // Runs at most twice. The cached location can be out of date, for instance after a package
    // update moved the files, so a failed start forces a new lookup and tries once more.
    for (;;) {
        if (!location) {
            set_last_error(QStringLiteral("截图工具 OCR 不可用"));
            return false;
        }
        try {
            log_ocr("正在初始化截图工具 OCR...", "DEBUG");
            oneocr_engine = env.make_oneocr(*location);
            oneocr_ready = true;
            mark_used();
            log_ocr("截图工具 OCR 初始化成功", "DEBUG");
            return true;
        } catch (const std::exception& e) {
            const QString what = QString::fromUtf8(e.what());
            set_last_error(QStringLiteral("截图工具 OCR 初始化失败: ") + what);
            log_ocr({"截图工具 OCR 初始化失败: {e}\n{tb}", {{"e", what}, {"tb", QString()}}}, "ERROR");
            oneocr_engine.reset();
        }
        if (retried)
            return false;
        std::optional<OneOcrLocation> fresh = env.locator->locate(true);
        // The same location would fail the same way. A fresh none does differ, so it goes round
        // once more and ends in the "not available" error above.
        if (fresh == location)
            return false;
        location = std::move(fresh);
        retried = true;
    }
}

OcrResult OCRManager::recognize_with_oneocr(const QImage& image, const std::atomic<bool>* cancel)
{
    std::lock_guard engine_lock(engine_mutex);
    if (!oneocr_engine && !initialize_oneocr())
        return failure_result({});
    // Started after the engine is ready, so its start-up time is not counted.
    QElapsedTimer timer;
    timer.start();
    try {
        // A null image is an image without text, not a failure.
        if (image.isNull())
            return OcrResult::no_text();
        OneOcrEngine& engine = *oneocr_engine;
        // A cancelled run reaches from_lines as an empty list and not as an error.
        QList<OcrLine> lines = recognize_in_bands(
            image, BAND_HEIGHT, BAND_OVERLAP, [&engine](const QImage& band) { return engine.recognize(band); }, cancel);
        return OcrResult::from_lines(std::move(lines), timer.nsecsElapsed());
    } catch (const std::exception& e) {
        // The engine stays loaded after a failed recognition, so run_recognition still finds it
        // usable and does not retry.
        return recognition_failure(QStringLiteral("截图工具 OCR 识别失败: "), e);
    }
}

// Entry points of the process-wide service

bool set_ocr_engine(const QString& engine)
{
    return OCRManager::instance().switch_engine(engine);
}

void set_ppocr_model(const QString& id)
{
    OCRManager::instance().set_preferred_model(id);
}

bool warm_up_ocr(const QString& engine)
{
    return OCRManager::instance().warm_up(engine);
}

// Passing false leaves out a loaded engine, so the answer tells whether the component can be
// located.
bool oneocr_available()
{
    return OCRManager::instance().oneocr_usable(false);
}

QString ppocr_status()
{
    return OCRManager::instance().ppocr_status();
}

} // namespace velqa
