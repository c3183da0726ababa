/*
 * Checks a pin's size before it is made and puts a yes/no question only when a side is under the
 * limit.
 */
#include "ui/kit/pin_size_question.h"

#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"

namespace velqa {

namespace {

constexpr int MIN_PIN_SIDE = 30;

} // namespace

bool is_pin_too_small(QSize size)
{
    // Either side is enough: 29 × 200 asks, 30 × 30 does not.
    return size.width() < MIN_PIN_SIDE || size.height() < MIN_PIN_SIDE;
}

bool confirm_pin_size(QSize size, QWidget* parent)
{
    if (!is_pin_too_small(size))
        return true;
    return StandardDialog::askYesNo(
        parent, velqa::tr("Pin Too Small", "PinWindow"),
        velqa::tr("This pin is only %1 × %2 pixels. Pin it anyway?", "PinWindow").arg(size.width()).arg(size.height()));
}

} // namespace velqa
