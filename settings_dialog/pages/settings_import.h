#pragma once
// The Import Settings action of the Other page: pick a settings file, read it, and hand the values
// to the dialog, which shows them in its controls and saves them like edits by hand. GUI thread.

#include <QVariantMap>

#include <functional>

namespace velqa {

class PageContext;

// What shows an imported map in the dialog (the dialog's own apply step, installed by the code
// that owns the dialog); false when the user chose to keep the settings as they are. While none
// is installed the page offers no import.
using ImportApplier = std::function<bool(PageContext* context, const QVariantMap& imported)>;
ImportApplier& imported_settings_applier();
// Makes the dialog's own import (its values shown, then saved like an edit by hand) the applier.
void install_settings_import();

void import_settings_file(PageContext* context);

// The import without the file picker: false when the file is not a settings file (with the
// damaged-file message shown) or the user kept the settings as they are.
bool import_settings_from(PageContext* context, const QString& path);

} // namespace velqa
