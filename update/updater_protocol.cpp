#include "update/updater_protocol.h"

#include "ui/i18n.h"

#include <QRegularExpression>
#include <QStringList>

#include <string_view>

namespace velqa {

namespace {

constexpr char UPDATER_PROTOCOL_CONTEXT[] = "UpdaterProcess";

struct CodeText {
    std::string_view code;
    const char* text;
};

// Codes that share a text are listed one after another; a code not here gets the generic text.
constexpr CodeText CODE_TEXTS[] = {
    {"network", "Could not download the update. Check your network connection and try again."},
    {"source", "Could not download the update. Check your network connection and try again."},
    {"release", "The latest release has no package for this edition and architecture."},
    {"asset", "The latest release has no package for this edition and architecture."},
    {"archive", "The downloaded package is invalid."},
    {"size", "The downloaded package is invalid."},
    {"architecture", "The downloaded package is invalid."},
    {"signature", "The update could not be verified, so it was not installed."},
    {"version", "The downloaded update does not match this installation."},
    {"busy", "Another update or recovery is already running."},
    {"pending_recovery", "An earlier update was not finished. Recover it from the .velqa-update folder first."},
    {"file_in_use", "The application did not close or its file is in use. Close it and try again."},
    {"process", "The application did not close or its file is in use. Close it and try again."},
    {"exit_timeout", "The application did not close or its file is in use. Close it and try again."},
    {"permission", "No permission to write to the installation folder."},
    {"conflict", "The application file was changed by another program. The update was stopped."},
    {"recovery_failed",
     "The previous version could not be restored automatically. Its backup was kept in the .velqa-update folder."},
    {"cancelled", "The update was cancelled."},
    {"timeout", "The update was cancelled."},
};

// Every failure message the helper writes, as it composes it: a fixed text, or one around the
// values put in where the fields stand.
constexpr const char* HELPER_MESSAGES[] = {
    "下载结果不属于当前安装或版本",
    "进程号无效",
    "调用进程不属于当前主程序",
    "无法启动更新 worker: {detail}",
    "等待进程失败",
    "交接已取消或超时",
    "更新已取消",
    "更新交接超时",
    "参数无效或重复",
    "参数缺少值",
    "缺少 {name}",
    "无效控制消息",
    "控制消息长度超限",
    "控制通道已关闭",
    "下载版本或架构不匹配",
    "新版 EXE 架构与已安装应用不匹配",
    "原子替换 {path}: {detail}",
    "事件消息长度超限",
    "无法写入标准输出",
    "文件不是 ELF 可执行文件",
    "文件不是有效的 64 位 ELF 可执行文件",
    "仅支持 x64/ARM64",
    "文件不是 Windows PE",
    "PE 偏移无效",
    "文件不是有效的 64 位 Windows EXE",
    "仅支持 Windows x64/ARM64",
    "更新包签名无效",
    "下载包过大",
    "下载内容不完整",
    "没有下载源",
    "下载失败",
    "无效事务标识",
    "更新 worker 已结束",
    "下载已取消",
    "无法创建 HTTP 请求",
    "恢复记录无效",
    "更新目录不允许链接或重解析点",
    "已有更新或恢复正在进行",
    "请先恢复未完成事务 {folder}",
    "无法读取文件权限",
    "主程序架构不匹配",
    "下载结果已改变",
    "主程序被重新打开，取消替换",
    "主程序或事务内容已改变",
    "恢复事务不属于当前主程序",
    "主程序被外部修改，保留备份供手动恢复",
    "备份损坏，保留事务记录",
    "无法启动新版本: {detail}",
    "进程身份记录无效",
    "无法校验同名程序路径: {detail}",
    "无法确认交接进程身份",
    "无法打开原程序进程，不能确认退出",
    "无法校验进程身份",
    "原程序 PID 已复用或路径不匹配",
    "原程序尚未退出，取消升级",
    "压缩包读取失败",
    "压缩包里没有 {name}",
    "压缩包里的 {name} 不完整",
    "压缩包里的 {name} 无效",
    "模型目录必须是绝对路径",
    "下载的文件校验失败: {name}",
    "下载的压缩包校验失败: {name}",
    "模型下载请求的 files 不是数组",
    "模型下载请求无效",
    "模型文件描述无效: {name}",
    "ZIP 读取失败",
    "ZIP 根目录必须包含唯一的 {name}",
    "目标 EXE 内容不完整",
    "ZIP 条目已加密",
    "目标 EXE 无效",
    "恢复前请关闭主程序",
    "下载地址缺失",
    "Release 响应过大",
    "Release 响应不是 JSON 对象",
    "只支持公开稳定版本",
    "Release 缺少版本号",
    "Release 没有下载包",
    "Release 没有唯一匹配架构的下载包",
    "下载包大小无效",
    "版本类型无效，应为 full 或 lite",
    "Release 记录缺少字段 {field}",
    "Release 记录不是 JSON 对象",
    "下载地址无效",
    "下载源必须使用 HTTPS",
    "未知命令",
    "无法读取系统随机数",
    "主程序路径必须为绝对路径",
    "主程序路径无效",
    "缓存路径必须为绝对路径",
    "XDG_DATA_HOME 不可用",
    "无效内部路径",
    "缓存包含非普通文件，跳过清理",
    "版本号无效",
    "更新请求无效",
};

// form with each field a group (the last one greedy, the others as short as they can be), or
// nothing when form has no field.
QRegularExpression form_pattern(const QString& form, QStringList& fields)
{
    static const QRegularExpression field(QStringLiteral("\\{(\\w+)\\}"));
    QString pattern;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = field.globalMatch(form); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        pattern += QRegularExpression::escape(form.mid(at, match.capturedStart() - at));
        pattern += it.hasNext() ? QStringLiteral("(.+?)") : QStringLiteral("(.+)");
        fields << match.captured(1);
        at = match.capturedEnd();
    }
    if (fields.isEmpty())
        return {};
    pattern += QRegularExpression::escape(form.mid(at));
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

LogMessage updater_message_for_log(const QString& message)
{
    for (const char* entry : HELPER_MESSAGES) {
        const QString form = QString::fromUtf8(entry);
        QStringList fields;
        const QRegularExpression pattern = form_pattern(form, fields);
        if (fields.isEmpty()) {
            if (form == message)
                return LogMessage(form);
            continue;
        }
        const QRegularExpressionMatch match = pattern.match(message);
        if (!match.hasMatch())
            continue;
        std::vector<LogMessage::Arg> values;
        for (qsizetype i = 0; i < fields.size(); ++i)
            values.emplace_back(fields[i], match.captured(int(i) + 1));
        return LogMessage(form, std::move(values), true);
    }
    return LogMessage(message, {}, false);
}

QString updater_error_text(const QString& code)
{
    const QByteArray key = code.toUtf8();
    for (const CodeText& entry : CODE_TEXTS) {
        if (entry.code == std::string_view(key.constData(), size_t(key.size())))
            return tr(entry.text, UPDATER_PROTOCOL_CONTEXT);
    }
    return tr("The updater stopped with an error (%1).", UPDATER_PROTOCOL_CONTEXT)
        .arg(code.isEmpty() ? QStringLiteral("unknown") : code);
}

} // namespace velqa
