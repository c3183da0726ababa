/*
 * Runs the one shared question and sends its answer out.
 */
#include "clipboard/small_pin_question.h"

#include "ui/kit/pin_size_question.h"

namespace velqa::clipboard {

SmallPinQuestion& SmallPinQuestion::instance()
{
    static SmallPinQuestion question;
    return question;
}

bool SmallPinQuestion::ask(QSize size)
{
    open_ = true;
    const bool yes = confirm_pin_size(size, nullptr);
    // Closed before the signal, so receivers no longer find it open.
    open_ = false;
    emit answered(yes);
    return yes;
}

} // namespace velqa::clipboard
