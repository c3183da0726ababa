/*
 * Recognises a library message by its fixed words, cuts out the variable parts and puts them into
 * the matching interface text. The table of message pairs is compiled once into anchored regular
 * expressions, which are then tried in table order until one matches. Each captured part goes
 * through the same function again, so a library text nested inside another is translated too. A
 * message or part that matches no entry is returned unchanged, which is how paths and system error
 * texts pass through.
 */
#include "ocr/ui/model_messages.h"

#include "ui/i18n.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace velqa {

namespace {

// Must equal the context written in the QT_TRANSLATE_NOOP entries: a translation is looked up by
// context and source text together, so a different name here would leave the texts untranslated.
// The entries repeat it as a literal because Qt's extraction tool reads the source and does not
// follow constants.
constexpr char MESSAGES_CONTEXT[] = "PpocrModelDialog";

// A library text with "{}" where its parts go, and its interface text with %1, %2, ... there.
struct LibraryMessage {
    // Must match the library's wording character for character, spaces and punctuation included; a
    // message that differs anywhere in its fixed words is shown untranslated.
    const char* library;
    // The first "{}" fills %1, the second %2 and so on, so a translation may change the order of
    // the parts by moving the numbers.
    const char* text;
};

// The installer's and the model load check's fixed texts (and the refusal of a task while an
// update is prepared, which the import meets).
const LibraryMessage LIBRARY_MESSAGES[] = {
    {"清单里没有模型 {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "The catalogue has no model %1.")},
    {"下载的文件不完整: {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "A downloaded file is incomplete: %1")},
    {"下载的文件校验失败: {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "A downloaded file failed its checksum: %1")},
    {"模型文件就位失败: {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "Could not move the model files into place: %1")},
    {"默认模型就位后读取失败",
     QT_TRANSLATE_NOOP("PpocrModelDialog", "The default model could not be read after it was put in place.")},
    {"写入 {} 失败: {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "Could not write %1: %2")},
    {"替换旧模型失败: {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "Could not remove the older copy of the model: %1")},
    {"模型目录就位失败: {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "Could not move the model folder into place: %1")},
    {"模型目录就位后读取失败",
     QT_TRANSLATE_NOOP("PpocrModelDialog", "The model folder could not be read after it was put in place.")},
    {"运行库就位失败: {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "Could not put the runtime in place: %1")},
    {"清单里没有本机架构的运行库",
     QT_TRANSLATE_NOOP("PpocrModelDialog", "the catalogue has no runtime for this machine")},
    {"模型名称不能为空", QT_TRANSLATE_NOOP("PpocrModelDialog", "The model needs a name.")},
    {"清理临时目录失败: {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "Could not remove the temporary folder: %1")},
    {"创建模型目录失败: {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "Could not create the model folder: %1")},
    {"文件名无效: {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "The file name cannot be used: %1")},
    {"复制 {} 失败: {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "Could not copy %1: %2")},
    {"导入的文件名重复: {}",
     QT_TRANSLATE_NOOP("PpocrModelDialog", "Two of the files would be stored under the same name: %1")},
    {"删除模型失败: {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "Could not delete the model: %1")},
    {"模型 id 无效: {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "The model id is not valid: %1")},
    {"不是模型目录: {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "Not a model folder: %1")},
    {"不是目录或是链接: {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "Not a folder, or a link: %1")},
    {"invalid argument", QT_TRANSLATE_NOOP("PpocrModelDialog", "A name or path is not valid UTF-8 text.")},
    {"invalid dictionary path",
     QT_TRANSLATE_NOOP("PpocrModelDialog", "The dictionary's path is not valid UTF-8 text.")},
    {"path contains invalid UTF-8 characters",
     QT_TRANSLATE_NOOP("PpocrModelDialog", "A path contains characters that are not valid UTF-8.")},
    {"unknown failure", QT_TRANSLATE_NOOP("PpocrModelDialog", "An unexpected failure occurred.")},
    {"ONNX Runtime 尚未加载", QT_TRANSLATE_NOOP("PpocrModelDialog", "ONNX Runtime is not loaded.")},
    {"找不到 ONNX Runtime: {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "ONNX Runtime was not found: %1")},
    {"ONNX Runtime 路径不是绝对路径: {}",
     QT_TRANSLATE_NOOP("PpocrModelDialog", "The ONNX Runtime path is not absolute: %1")},
    {"加载 ONNX Runtime 失败: {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "Could not load ONNX Runtime: %1")},
    {"{}: 没有导出 OrtGetApiBase", QT_TRANSLATE_NOOP("PpocrModelDialog", "%1 does not export OrtGetApiBase")},
    {"{}: 需要 ONNX Runtime 1.{} 或更高版本，找到的是 {}",
     QT_TRANSLATE_NOOP("PpocrModelDialog", "%1: ONNX Runtime 1.%2 or later is needed, found %3")},
    {"未知版本", QT_TRANSLATE_NOOP("PpocrModelDialog", "an unknown version")},
    {"{}: 不支持接口版本 {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "%1 does not support API version %2")},
    {"ONNX Runtime 已关闭: 程序正在退出",
     QT_TRANSLATE_NOOP("PpocrModelDialog", "ONNX Runtime is closed: the program is exiting.")},
    {"加载 {} 模型失败: {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "Could not load the %1 model: %2")},
    {"模型没有输入或输出", QT_TRANSLATE_NOOP("PpocrModelDialog", "the model has no input or no output")},
    {"读取字典失败: {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "Could not read the dictionary: %1")},
    {"文件不是有效的 UTF-8 文本", QT_TRANSLATE_NOOP("PpocrModelDialog", "the file is not valid UTF-8 text")},
    {"字典文件是空的", QT_TRANSLATE_NOOP("PpocrModelDialog", "The dictionary file is empty.")},
    {"识别模型没有字典：模型元数据里没有 character，也没有提供字典文件",
     QT_TRANSLATE_NOOP("PpocrModelDialog", "The recognition model has no dictionary: its metadata has no “character” "
                                           "entry and no dictionary file was given.")},
    {"字典有 {} 个字符，识别模型输出 {} 类，二者对不上",
     QT_TRANSLATE_NOOP(
         "PpocrModelDialog",
         "The dictionary has %1 characters but the recognition model gives %2 classes: they do not belong together.")},
    {"路径无效: {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "The path is not valid: %1")},
    {"det 推理失败: {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "The detection model failed to run: %1")},
    {"rec 推理失败: {}", QT_TRANSLATE_NOOP("PpocrModelDialog", "The recognition model failed to run: %1")},
    {"rec 输出形状无效",
     QT_TRANSLATE_NOOP("PpocrModelDialog", "The recognition model's output has an unexpected shape.")},
    {"rec 输出形状无效: {}",
     QT_TRANSLATE_NOOP("PpocrModelDialog", "The recognition model's output has an unexpected shape: %1")},
    {"输出张量不是 float 类型", QT_TRANSLATE_NOOP("PpocrModelDialog", "The model's output is not of type float.")},
    {"模型元数据不是有效的 UTF-8", QT_TRANSLATE_NOOP("PpocrModelDialog", "The model's metadata is not valid UTF-8.")},
    {"Application is preparing to update",
     QT_TRANSLATE_NOOP("PpocrModelDialog",
                       "The program is preparing an update. Add the model after it has restarted.")},
};

// The compiled form of one table entry; text points at the table's string literal, which lives as
// long as the program.
struct MessagePattern {
    QRegularExpression expression;
    const char* text;
};

// Each text as a whole-text pattern, a part wherever "{}" stands. The parts take as much as
// they can: a path may hold anything, a system's error text holds none of the words around it.
const QList<MessagePattern>& message_patterns()
{
    // Built on the first call and kept, since compiling every expression for each message, and
    // again for each part of it, would be wasted work.
    static const QList<MessagePattern> made = [] {
        QList<MessagePattern> list;
        for (const LibraryMessage& message : LIBRARY_MESSAGES) {
            QStringList pieces;
            // Only the pieces between the placeholders are escaped, so dots and other special
            // characters in the fixed words match literally while the joined groups keep their
            // meaning.
            for (const QString& piece : QString::fromUtf8(message.library).split(QStringLiteral("{}")))
                pieces << QRegularExpression::escape(piece);
            // Apart from the escaping, "复制 {} 失败: {}" becomes \A复制 (.*) 失败: (.*)\z. The anchors
            // keep a short text from claiming a longer one: "rec 输出形状无效" does not match when a
            // colon and details follow. Unlike $, \z does not accept a line break left over at the
            // end.
            const QString whole = QStringLiteral("\\A") + pieces.join(QStringLiteral("(.*)")) + QStringLiteral("\\z");
            // Without this option a dot stops at a line break, and an error text of several lines
            // would match no entry.
            list.append({QRegularExpression(whole, QRegularExpression::DotMatchesEverythingOption), message.text});
        }
        return list;
    }();
    return made;
}

} // namespace

QString model_message_text(const QString& library_message)
{
    // The first matching entry wins, so order matters where patterns overlap. "加载 ONNX Runtime 失败:
    // /x: 没有导出 OrtGetApiBase" fits two entries; the earlier one reads it as a load failure, and
    // the rest is translated as its part.
    for (const MessagePattern& pattern : message_patterns()) {
        const QRegularExpressionMatch match = pattern.expression.match(library_message);
        if (!match.hasMatch())
            continue;
        QStringList parts;
        // Capture 0 is the whole message, so the parts start at 1; an entry without placeholders
        // has none. The recursion ends because every entry has fixed words, which makes a part
        // shorter than the message it came from. For "/x: 需要 ONNX Runtime 1.24 或更高版本，找到的是 未知版本"
        // the parts are "/x", "24" and "未知版本", and the last becomes "an unknown version".
        for (int part = 1; part <= match.lastCapturedIndex(); ++part)
            parts << model_message_text(match.captured(part));
        // arg() with all parts at once fills them in one pass: a part holding "%1" stays as it is.
        const QString text = tr(pattern.text, MESSAGES_CONTEXT);
        switch (parts.size()) {
        case 0:
            return text;
        case 1:
            return text.arg(parts[0]);
        case 2:
            return text.arg(parts[0], parts[1]);
        // Three is the largest number of placeholders in the table; an entry with four needs a
        // case of its own here, or its last part would not be filled in.
        default:
            return text.arg(parts[0], parts[1], parts[2]);
        }
    }
    return library_message;
}

} // namespace velqa
