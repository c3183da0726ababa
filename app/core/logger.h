#pragma once
// The process-wide logger: levelled, tagged lines in the daily log file and on the console.

#include "app/core/log_message.h"

#include <exception>

namespace velqa {

void log_debug(const LogMessage& msg, const QString& tag = {});
void log_info(const LogMessage& msg, const QString& tag = {});
void log_warning(const LogMessage& msg, const QString& tag = {});
void log_error(const LogMessage& msg, const QString& tag = {});

// A caught failure; silent ones go to the file only.
void log_exception(const std::exception& e, const LogMessage& context, bool silent = false);
void log_exception_text(const QString& description, const LogMessage& context, bool silent = false);

// The final text of a message: translated when asked, placeholders filled.
QString render_log_message(const LogMessage& msg);

}  // namespace velqa
