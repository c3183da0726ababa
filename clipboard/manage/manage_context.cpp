/*
 * Looks a text up under the dialog's one translation context.
 */
#include "clipboard/manage/manage_context.h"

#include "ui/i18n.h"

namespace velqa::clipboard {

QString manage_tr(const char* source_text)
{
    return velqa::tr(source_text, "ManageDialog");
}

} // namespace velqa::clipboard
