#pragma once
// Words of the text-recognition service and its result window, the request constants of the web
// translation providers and the words of the clipboard-history window. Built before main, never
// changed.

#include <QList>
#include <QString>
#include <QStringList>

class QColor;

namespace velqa {

// OCR engines. Constant data with nothing to destroy: a recognition that outlives the exit wait
// still reads them while static destructors run.
inline constexpr QLatin1String OCR_ENGINE_AUTO("auto");
inline constexpr QLatin1String OCR_ENGINE_ONEOCR("oneocr");
inline constexpr QLatin1String OCR_ENGINE_PPOCR("ppocr_rust");
inline const QStringList OCR_ENGINES = {OCR_ENGINE_AUTO, OCR_ENGINE_ONEOCR, OCR_ENGINE_PPOCR};
inline const QString OCR_RUNTIME_ITEM_ID = QStringLiteral("runtime");

// Why a recognition run gave no text
inline const QString OCR_REASON_FAILED = QStringLiteral("failed");
inline const QString OCR_REASON_NO_MODEL = QStringLiteral("no_model");
inline const QString OCR_REASON_NO_RUNTIME = QStringLiteral("no_runtime");
inline const QString OCR_REASON_UNAVAILABLE = QStringLiteral("unavailable");
inline const QString OCR_REASON_NO_TEXT = QStringLiteral("no_text");

// The system OCR component of the Windows Snipping Tool package
inline const QString SNIPPING_TOOL_PACKAGE_FAMILY = QStringLiteral("Microsoft.ScreenSketch_8wekyb3d8bbwe");
inline const QStringList ONEOCR_FILES = {QStringLiteral("oneocr.dll"), QStringLiteral("oneocr.onemodel"),
                                         QStringLiteral("onnxruntime.dll")};

// Recognition result window
inline const QString OCR_LAYOUT_AUTO = QStringLiteral("auto");
inline const QString OCR_LAYOUT_SINGLE_LINE = QStringLiteral("single_line");
inline const QString OCR_LAYOUT_MULTILINE = QStringLiteral("multiline");
inline const QString OCR_PUNCTUATION_KEEP = QStringLiteral("keep");
inline const QString OCR_PUNCTUATION_HALFWIDTH = QStringLiteral("halfwidth");
inline const QString OCR_PUNCTUATION_FULLWIDTH = QStringLiteral("fullwidth");
inline const QString RECOGNITION_VIEW_TABLE = QStringLiteral("table");
inline const QString RECOGNITION_VIEW_TEXT = QStringLiteral("text");

// Translation providers
inline const QString AZURE_TRANSLATE_URL = QStringLiteral("https://api.cognitive.microsofttranslator.com/translate");
inline const QString BAIDU_TRANSLATE_URL = QStringLiteral("https://fanyi-api.baidu.com/ait/api/aiTextTranslate");
inline const QString GOOGLE_TRANSLATE_URL = QStringLiteral("https://translation.googleapis.com/language/translate/v2");
inline const QString TENCENT_TMT_URL = QStringLiteral("https://tmt.tencentcloudapi.com");
inline const QString TENCENT_TMT_ACTION = QStringLiteral("TextTranslate");
inline const QString VOLCENGINE_TRANSLATE_ACTION = QStringLiteral("TranslateText");
inline const QString AWS_SIGV4_ALGORITHM = QStringLiteral("AWS4-HMAC-SHA256");

// One colour text format: placeholders {r} {g} {b} {hex} {h} {s} {l}.
struct ColorFormat {
    QString name;
    QString pattern;
    bool enabled = false;
    // The pattern with the colour filled in (settings/color_formats.cpp).
    QString format_color(const QColor& color) const;
};

namespace clipboard {

inline const QString TEXT_KIND_COLOR = QStringLiteral("color");
inline const QString TEXT_KIND_PATH = QStringLiteral("path");
inline const QString TEXT_KIND_URL = QStringLiteral("url");
inline const QString GROUP_BAR_OBJECT_NAME = QStringLiteral("clipboardBar");

inline const QList<ColorFormat> DEFAULT_COLOR_FORMATS = {
    {QStringLiteral("RGB"), QStringLiteral("{r}, {g}, {b}"), false},
    {QStringLiteral("CSS rgb()"), QStringLiteral("rgb({r}, {g}, {b})"), false},
    {QStringLiteral("HEX"), QStringLiteral("#{hex}"), false},
    {QStringLiteral("HEX without #"), QStringLiteral("{hex}"), false},
    {QStringLiteral("CSS hsl()"), QStringLiteral("hsl({h}, {s}%, {l}%)"), false},
};

} // namespace clipboard

} // namespace velqa
