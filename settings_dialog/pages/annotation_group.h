#pragma once
// The general page's "Annotation" group: which tools select a new annotation right after it is
// drawn (one switch per tool under a summary), Ctrl-click selection across tools, the angle steps
// of straight lines drawn with Shift, and text kept above the other annotations. GUI thread.

#include <QString>

class QVBoxLayout;
class QWidget;

namespace velqa {

class PageContext;

// Builds the group, registers its controls with the dialog and appends it to layout.
void add_annotation_group(PageContext* context, QWidget* parent, QVBoxLayout* layout);

} // namespace velqa
