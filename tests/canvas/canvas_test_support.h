#pragma once
// Shared fixture of the canvas tests: a settings store in a throw-away sandbox, a fresh scene
// over a small picture, and a snapshot of the drawing items to compare scene states.

#include "canvas/canvas_scene.h"
#include "tests/support/log_capture.h"
#include "tests/support/print_qstring.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QSettings;

namespace velqa::test {

// The process-wide settings store over a file of this test run; tool records reset to the
// shipped defaults.
ToolSettingsManager* settings_store();
void reset_tool_settings();

std::unique_ptr<CanvasScene> make_scene(QSize size = {400, 300}, bool confirm = true);

// One line per drawing item (class, position, geometry, style, number, text), in stacking order.
QStringList scene_state(const QGraphicsScene& scene);

} // namespace velqa::test
