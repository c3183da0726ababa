#include "ocr/engine_failure_log.h"

#include "core/logger.h"

#include <QList>
#include <QRegularExpression>

namespace velqa {

namespace {

// Every text the engine throws from a load or a run, written as its log template. The names of
// the placeholders are the template's; the matching takes them in order.
constexpr const char* ENGINE_FAILURE_FORMS[] = {
    "rec 推理失败: {detail}",
    "det 推理失败: {detail}",
    "rec 输出形状无效",
    "rec 输出形状无效: {shape}",
    "det 输出形状 {shape} 与输入 {size} 不符",
    "输出张量不是 float 类型",
    "ONNX Runtime 尚未加载",
    "ONNX Runtime 已关闭: 程序正在退出",
    "图像数据不足: {size}, stride {stride}, {bytes} 字节",
    "加载 {label} 模型失败: {detail}",
};

struct EngineFailureForm {
    QString form;
    QStringList names;
    QRegularExpression expression;
};

// Made once and never destroyed: a recognition cancelled by the process's exit logs its failure
// (the runtime closed because the program is exiting) on its own thread while the exit handlers
// run, and a list they destroyed under it was freed twice.
const QList<EngineFailureForm>& engine_failure_forms()
{
    static const QList<EngineFailureForm>* const forms = new QList<EngineFailureForm>([] {
        const QRegularExpression placeholder(QStringLiteral("\\{([a-z_]+)\\}"));
        QList<EngineFailureForm> made;
        for (const char* text : ENGINE_FAILURE_FORMS) {
            EngineFailureForm entry{QString::fromUtf8(text), {}, {}};
            QString pattern = QStringLiteral("\\A");
            qsizetype at = 0;
            for (const QRegularExpressionMatch& m : placeholder.globalMatch(entry.form)) {
                pattern +=
                    QRegularExpression::escape(entry.form.mid(at, m.capturedStart() - at)) + QStringLiteral("(.*)");
                entry.names << m.captured(1);
                at = m.capturedEnd();
            }
            pattern += QRegularExpression::escape(entry.form.mid(at)) + QStringLiteral("\\z");
            entry.expression = QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption);
            made << entry;
        }
        return made;
    }());
    return *forms;
}

} // namespace

QString engine_failure_log_text(const QString& what)
{
    for (const EngineFailureForm& entry : engine_failure_forms()) {
        const QRegularExpressionMatch match = entry.expression.match(what);
        if (!match.hasMatch())
            continue;
        std::vector<LogMessage::Arg> args;
        for (qsizetype i = 0; i < entry.names.size(); ++i)
            args.emplace_back(entry.names[i], match.captured(static_cast<int>(i) + 1));
        return render_log_message(LogMessage(entry.form, std::move(args), true));
    }
    return what;
}

} // namespace velqa
