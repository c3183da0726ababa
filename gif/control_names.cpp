/*
 * Writes one text to both properties, replacing what they held.
 */
#include "gif/control_names.h"

#include <QWidget>

namespace velqa {

void set_control_tip(QWidget* control, const QString& tip)
{
    control->setToolTip(tip);
    control->setAccessibleName(tip);
}

} // namespace velqa
