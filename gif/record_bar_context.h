#pragma once
// What the parts of the recording toolbar share. The toolbar owns one and hands it by reference
// to every part it makes, so that no part sees the toolbar's class: the toolbar's widget (the
// parent of the parts' menus and dialogs), its main row the parts put their buttons in, the store,
// the recording choices, the icon buttons drawn again for a new scale or theme, the recorded
// region and the side the popups open on, and the drawing tool that is current. What a part asks
// of the toolbar itself goes through RecordBarFrame. GUI thread.

#include <QRect>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QMenu;
class QPushButton;
class QWidget;

namespace velqa {

class RecordChoices;
class ToolSettingsManager;

// The context name of every text of the recording toolbar and its parts.
inline constexpr char kRecordToolbarContext[] = "GifRecordToolbar";

// What a part asks of the toolbar itself: its popups, its windows kept out of the recording, the
// controls a recording locks, and its end.
class RecordBarFrame {
  public:
    // Closes the open menu and the tool panels, then opens menu beside anchor; the toolbar holds
    // it as its open menu until it hides.
    virtual void show_menu(QMenu* menu, QWidget* anchor) = 0;
    virtual void hide_popups() = 0;
    // Keeps a window (a panel, menu or dialog of the toolbar) out of captures of the region.
    virtual void track_window(QWidget* window) = 0;
    // The controls a running recording must not change (delay, format, rate, video options, the
    // drag handle): off while it records.
    virtual void set_controls_enabled(bool on) = 0;
    virtual void request_close() = 0;

  protected:
    ~RecordBarFrame() = default;
};

// The icon buttons of the toolbar's rows: each keeps the name of its icon, drawn again at a new
// scale or theme.
class RecordBarIcons {
  public:
    // A flat button with the icon and tooltip at the end of row's layout.
    QPushButton* add(QWidget* row, const QString& icon, const QString& tooltip);
    void set_icon(QPushButton* button, const QString& icon);
    // Every button sized and its icon drawn for the current scale and theme.
    void apply_scale() const;

  private:
    std::vector<std::pair<QPushButton*, QString>> buttons_;
};

class RecordBarContext {
  public:
    RecordBarContext(QWidget& bar, ToolSettingsManager* settings, RecordBarFrame& frame, RecordChoices& choices);
    RecordBarContext(const RecordBarContext&) = delete;
    RecordBarContext& operator=(const RecordBarContext&) = delete;

    // The toolbar's window: the parent of the parts' menus and dialogs.
    QWidget& bar;
    // Null without a store (a toolbar made before the settings).
    ToolSettingsManager* const settings;
    RecordBarFrame& frame;
    RecordChoices& choices;
    // The row of controls the parts put their buttons in, in the order the toolbar builds them.
    QWidget* row = nullptr;
    RecordBarIcons icons;
    // The recorded region, in global coordinates.
    QRect capture_rect;
    // Menus and panels open below the toolbar (it stands below the region), else above it.
    bool popups_below = true;
    // The drawing tool whose button is checked; none for the cursor.
    std::optional<QString> active_tool;
};

} // namespace velqa
