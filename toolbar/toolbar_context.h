#pragma once
// What the parts of a toolbar share. The button row owns one and hands it by reference to every
// part it makes (the settings panels, the translation strip, the "more" popup, the drag), so that
// no part sees the row's class: the row as a widget, its buttons and their measures, and the tool
// whose button is checked. The row writes this state; the parts read it. What a part asks the row
// itself to do goes through ToolbarFrame. GUI thread.

#include <QHash>
#include <QString>

class QAbstractButton;
class QWidget;

namespace velqa {

class ToolSettingsManager;

// What a part asks the button row itself: where a popup of it stands, the host's placement of the
// row, the host the row serves, the tool to check, the mark of a row moved by hand and the layout
// dialog.
class ToolbarFrame {
  public:
    virtual void place_popup(QWidget* popup, bool right_aligned) = 0;
    virtual void request_reposition() = 0;
    virtual QWidget* host_widget() const = 0;
    virtual void set_current_tool(const QString& tool_id, bool toggle) = 0;
    virtual void set_user_moved(bool moved) = 0;
    virtual void customize_layout() = 0;

  protected:
    ~ToolbarFrame() = default;
};

class ToolbarContext {
  public:
    ToolbarContext(QWidget& row, ToolbarFrame& frame);
    ToolbarContext(const ToolbarContext&) = delete;
    ToolbarContext& operator=(const ToolbarContext&) = delete;

    // The row itself: the widget its popups are placed against and raised over.
    QWidget& row;
    ToolbarFrame& frame;

    // The tool whose button is checked; empty for the cursor.
    QString current_tool;
    // Every button by id, "more" included, and the widths they take at the current scale.
    QHash<QString, QAbstractButton*> buttons;
    QHash<QString, int> scaled_widths;
    int button_height = 0;

    QAbstractButton* button(const QString& id) const { return buttons.value(id); }
    // The row's parent, which the popups share (none for a row that is a window of its own).
    QWidget* popup_parent() const;
    // A popup made a window the way the row is one.
    void setup_popup_window(QWidget* popup) const;
    // Where stored tool options and layouts go.
    ToolSettingsManager* settings() const;
};

// The store of the tool options and layouts of every toolbar; the process-wide manager unless set.
void set_toolbar_settings(ToolSettingsManager* settings);
ToolSettingsManager* toolbar_settings();

// The window flags and attributes of the row (self) or of one of its popups, for a row under
// parent or, without one, a tool window of its own.
void apply_toolbar_window_setup(QWidget* widget, const QWidget* parent, bool self);

} // namespace velqa
