#pragma once
// The editor's three toggle features behind the selection information panel's buttons: the
// aspect-ratio lock, rounded corners and border or shadow. Each is made for one session over the
// panel's own button (its popup opens from it) and removed from the selection and the export when
// the session detaches them. GUI thread.

#include "screenshot/selection_info_host.h"

class QWidget;

namespace velqa {

class ExportService;
class MaskOverlayWidget;
class SelectionInfoPanel;
class SelectionItem;
class SelectionModel;
class ToolSettingsManager;

struct SelectionFeatureParts {
    QWidget* window = nullptr; // the editor: parent of the popups
    SelectionInfoPanel* panel = nullptr;
    SelectionItem* item = nullptr;
    SelectionModel* model = nullptr;
    MaskOverlayWidget* mask = nullptr;
    ExportService* export_service = nullptr; // outlives the features' detach
    ToolSettingsManager* settings = nullptr;
};

SelectionFeatures make_selection_features(const SelectionFeatureParts& parts);

} // namespace velqa
