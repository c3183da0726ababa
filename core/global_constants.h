#pragma once
// The words of velqa's vocabulary that more than one function compares or writes: product
// identity, settings-store names, the value lists of enumerated settings, log and crash file
// names, drag-out and clipboard formats, font choices and update names. Each is built once
// before main (inline variables, so that any static built after this header is included sees
// them ready), never changed, and read from any thread without locking.
//
// Besides the constants this header holds the one mutable process-wide value the core reads
// everywhere: the current interface language code.

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <utility>

namespace velqa {

// Product identity
inline const QString APP_NAME = QStringLiteral("Velqa");
inline const QString APP_ID = QStringLiteral("velqa");
inline const QString APP_VERSION = QStringLiteral("2.2.5");
inline const QString PROJECT_PAGE_URL = QStringLiteral("https://github.com/velqa/velqa");

// Settings store
inline const QString SETTINGS_FILE_NAME = QStringLiteral("settings.ini");
inline const QString MACHINE_STORE_KEY = QStringLiteral("HKEY_CURRENT_USER\\Software\\Velqa\\ToolSettings");
inline const QString HKCU_PREFIX = QStringLiteral("HKEY_CURRENT_USER\\");
inline const QString CLIPBOARD_WINDOW_GROUP = QStringLiteral("clipboard_window");
inline const QString STARTUP_NOTICE_TAG = QStringLiteral("Data");
inline const QString SETTINGS_FILE_FORMAT = QStringLiteral("velqa-settings");

// Value lists of enumerated settings. A typed getter lower-cases the stored text and returns it
// only when it is in its list (see normalized_choice), otherwise the setting's default.
inline const QStringList CAPTURE_ENGINES = {QStringLiteral("auto"), QStringLiteral("mss"), QStringLiteral("hdr")};
inline const QStringList OCR_ENGINE_CHOICES = {QStringLiteral("auto"), QStringLiteral("oneocr"),
                                               QStringLiteral("ppocr_rust")};
inline const QStringList OCR_LAYOUT_MODES = {QStringLiteral("auto"), QStringLiteral("single_line"),
                                             QStringLiteral("multiline")};
inline const QStringList OCR_PUNCTUATION_MODES = {QStringLiteral("keep"), QStringLiteral("halfwidth"),
                                                  QStringLiteral("fullwidth")};
inline const QStringList OCR_RESULT_POSITIONS = {QStringLiteral("region_screen"), QStringLiteral("primary_screen"),
                                                 QStringLiteral("beside_region"), QStringLiteral("near_cursor"),
                                                 QStringLiteral("last_position")};
inline const QStringList PDF_PAGE_SIZES = {QStringLiteral("image"), QStringLiteral("a4_portrait"),
                                           QStringLiteral("a4_landscape")};
inline const QStringList PNG_COMPRESSION_LEVELS = {QStringLiteral("low"), QStringLiteral("medium"),
                                                   QStringLiteral("high")};
inline const QStringList SCREENSHOT_TRANSLATE_MODES = {QStringLiteral("overlay"), QStringLiteral("compare")};
inline const QStringList SMART_SELECTION_MODES = {QStringLiteral("off"), QStringLiteral("window"),
                                                  QStringLiteral("element")};
inline const QStringList STORED_SMART_SELECTION_MODES = {QStringLiteral("window"), QStringLiteral("element")};
inline const QStringList CLIPBOARD_IMAGE_SIZES = {QStringLiteral("small"), QStringLiteral("medium"),
                                                  QStringLiteral("large")};
inline const QStringList CLIPBOARD_MULTI_PASTE_ORDERS = {QStringLiteral("oldest_first"),
                                                         QStringLiteral("newest_first")};
inline const QList<int> SHIFT_LINE_ANGLES = {90, 45, 30, 15, 0};

// Custom chat-completion slots of the translation providers
inline const QStringList CUSTOM_LLM_PROVIDER_IDS = {QStringLiteral("custom_llm"), QStringLiteral("custom_llm_2"),
                                                    QStringLiteral("custom_llm_3")};
inline const QStringList CUSTOM_LLM_FIELDS = {QStringLiteral("name"),         QStringLiteral("base_url"),
                                              QStringLiteral("api_key"),      QStringLiteral("model"),
                                              QStringLiteral("temperature"),  QStringLiteral("timeout"),
                                              QStringLiteral("instructions"), QStringLiteral("extra_body")};

// Elevation of the running process
inline const QString ELEVATION_ELEVATED = QStringLiteral("elevated");
inline const QString ELEVATION_CAN_ELEVATE = QStringLiteral("can_elevate");
inline const QString ELEVATION_STANDARD = QStringLiteral("standard");

// Logs and crash reports
inline const QString LOG_FILE_PREFIX = QStringLiteral("runtime_cpp_");
inline const QString CRASH_LOG_FILE_NAME = QStringLiteral("crash_cpp.log");
inline const QString FAULT_LOG_FILE_NAME = QStringLiteral("faulthandler_cpp.log");

// Drag-out formats
inline const QString DRAG_FILES_MIME_TYPE = QStringLiteral("application/x-velqa-drag-files");
inline const QString QT_IMAGE_MIME_TYPE = QStringLiteral("application/x-qt-image");

// The clipboard format a copied colour carries beside its text; the clipboard history stores
// items that offer it as colours.
inline const QString COLOR_CLIPBOARD_FORMAT = QStringLiteral("Velqa.Color");

// Font families offered for text, in the program's (Windows) vocabulary; the platform maps them
// onto installed families (platform/base/font_families.h).
inline const QStringList FONT_FAMILY_CHOICES = {QStringLiteral("Microsoft YaHei UI"),
                                                QStringLiteral("SimSun"),
                                                QStringLiteral("Segoe UI"),
                                                QStringLiteral("Arial"),
                                                QStringLiteral("Yu Gothic UI"),
                                                QStringLiteral("Meiryo"),
                                                QStringLiteral("Microsoft JhengHei UI"),
                                                QStringLiteral("PMingLiU")};

// Updates
inline const QString UPDATER_RESOURCE_PATH = QStringLiteral(":/updater/velqa_updater.exe");
inline const QString AUTO_INSTALL_KEY = QStringLiteral("auto_install");

// stored lower-cased when it is one of choices, else fallback.
QString normalized_choice(const QString& stored, const QStringList& choices, const QString& fallback);

// A mutable process-wide value read and replaced from any thread (copies out, never a reference).
template <class T> class ProcessValue {
  public:
    explicit ProcessValue(T start = {}) : value_(std::move(start)) {}
    T get() const
    {
        QMutexLocker lock(&mutex_);
        return value_;
    }
    void set(T value)
    {
        QMutexLocker lock(&mutex_);
        value_ = std::move(value);
    }

  private:
    mutable QMutex mutex_;
    T value_;
};

// The current interface language code: "ja" until the first language switch. Only the
// interface-language switch sets it; the logger and the default font read it from any thread.
QString current_language_code();
void set_current_language_code(const QString& code);

} // namespace velqa
