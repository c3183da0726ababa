/*
 * Carries a log template and its values unrendered, so that render_log_message can look the
 * template up in the translation table before filling it in.
 */
#pragma once
// A log text with named placeholders ("{count}", "{ms:.1f}") and their values.

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>
#include <vector>

namespace velqa {

struct LogMessage {
    using Arg = std::pair<QString, QVariant>;

    LogMessage(QString text_, std::initializer_list<Arg> args_ = {}) : text(std::move(text_)), args(args_) {}
    LogMessage(const char* text_, std::initializer_list<Arg> args_ = {}) : text(QString::fromUtf8(text_)), args(args_)
    {
    }
    LogMessage(QString text_, std::vector<Arg> args_, bool translate_)
        : text(std::move(text_)), args(std::move(args_)), translate(translate_)
    {
    }

    QString text;
    std::vector<Arg> args;
    // False for text that is already rendered and must not be looked up again.
    bool translate = true;
};

} // namespace velqa
