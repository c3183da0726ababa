#include "clipboard/clipboard_data_notifier.h"

namespace velqa::clipboard {

ClipboardDataNotifier& ClipboardDataNotifier::instance()
{
    // Never destroyed: a window may still be connected while the program ends.
    static ClipboardDataNotifier* notifier = new ClipboardDataNotifier;
    return *notifier;
}

} // namespace velqa::clipboard
