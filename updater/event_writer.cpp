/*
 * Builds an event's JSON text, checks its size and hands it to the sink with its newline, in one
 * call under a lock, so that lines from several threads do not mix.
 */
#include "updater/event_writer.h"

namespace velqa::updater {

Result<std::string> event_line(std::string_view event, std::string_view transaction, const Json& data)
{
    Json line;
    line["protocol"] = 1;
    line["event"] = std::string(event);
    line["transaction"] = std::string(transaction);
    line["data"] = data;
    std::string text;
    try {
        // A string that is not valid UTF-8 makes dump throw.
        text = line.dump();
    } catch (const Json::exception& error) {
        return Failure{"protocol", error.what()};
    }
    // The "\n" is not counted: a full line is written as 65537 bytes.
    if (text.size() > kMaxLineBytes)
        return Failure{"protocol", "事件消息长度超限"};
    return text;
}

Status EventWriter::write(std::string_view event, std::string_view transaction, const Json& data)
{
    Result<std::string> line = event_line(event, transaction, data);
    if (!line.ok())
        return line.failure();
    line.value() += '\n';
    const std::lock_guard<std::mutex> hold(lock_);
    if (!sink_(line.value()))
        return Failure{"io", "无法写入标准输出"};
    return std::nullopt;
}

} // namespace velqa::updater
