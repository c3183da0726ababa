#pragma once
// The drawing tools of the recording toolbar: six tool buttons (a checked one goes back to the
// cursor), undo and redo. Choosing a tool opens its settings panel beside the toolbar. GUI
// thread.

#include <QObject>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QPushButton;

namespace velqa {

class RecordBarContext;
class RecordToolPanels;

class RecordDrawingControls : public QObject {
    Q_OBJECT

  public:
    RecordDrawingControls(RecordBarContext& context, RecordToolPanels& panels);

    // The tool buttons, after the first separator.
    void add_tool_buttons();
    // Undo and redo, after the second separator.
    void add_history_buttons();

    const std::optional<QString>& active_tool() const;
    // The tool the drawing layer now has (none: the cursor), shown without announcing it.
    void set_current_tool(const std::optional<QString>& tool);
    // A tool chosen by its id ("cursor" leaves drawing); false for a tool without a button.
    bool request_tool(const QString& tool_id);
    // No tool checked, nothing announced.
    void clear_tool();
    QPushButton* tool_button(const QString& tool_id) const;

  signals:
    void tool_selected(const QString& tool_id);
    void deactivate_requested();
    void undo_requested();
    void redo_requested();

  private:
    void update_tool_buttons();

    RecordBarContext& context_;
    RecordToolPanels& panels_;
    std::vector<std::pair<QString, QPushButton*>> tool_buttons_;
};

} // namespace velqa
