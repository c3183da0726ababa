#pragma once
// The small frameless popup in which the user edits a text item in place and saves it, pastes
// it, or both. It knows nothing of the store: every ending is reported once through finished,
// and the clipboard window stores and pastes accordingly. The window makes one on first use and
// reuses it. GUI thread.

#include "clipboard/clipboard_item.h"
#include "clipboard/theme/clipboard_theme.h"
#include "input/command.h"
#include "input/shortcut_matching.h"

#include <QMetaType>
#include <QWidget>

#include <optional>
#include <span>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace velqa::clipboard {

class ItemTextEdit;

struct QuickEditResult {
    qint64 item_id = 0;
    std::optional<QString> text; // empty when the edit was cancelled
    bool paste = false;
    bool save = false;      // the window stores only a text that differs from the content
    bool dismissed = false; // ended by focus loss or the window hiding, not by a command
};

// How a quick edit ends.
enum class QuickEditEnding { save, save_and_paste, paste, cancel, dismissed };

// The popup's commands: its buttons' texts and the keys its editor takes, which the In-App
// Shortcuts page shows in the group "Clipboard Window". A row chooses the ending.
using QuickEditCommand = Command<std::optional<QuickEditEnding>, NoCommandState, NoCommandState>;

// The rows in the order the editor's keys try them.
std::span<const QuickEditCommand> quick_edit_commands();
// The rows the In-App Shortcuts page shows.
std::vector<ShortcutRow> quick_edit_shortcut_rows();

class QuickEditPopup : public QWidget {
    Q_OBJECT
  public:
    // read_shortcut gives the binding text of an in-app shortcut id (the settings store's).
    QuickEditPopup(QWidget* window, InAppShortcutReader read_shortcut);

    // anchor: global top-left of the item's row (or the pointer); window_frame: the clipboard
    // window's frame, beside which the popup opens. An edit already open ends as dismissed first,
    // so its typed text reaches the window.
    void open(const ClipboardItem& item, QPoint anchor, const QRect& window_frame, const Theme& theme);
    // Ends an open edit as dismissed; the window calls it when it hides.
    void commit();

    bool is_editing() const { return editing_; }

  signals:
    void finished(const velqa::clipboard::QuickEditResult& result);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void finish(QuickEditEnding ending);
    // A button's command: the ending its row chooses.
    void run_command(const QuickEditCommand& command);
    bool handle_key(QKeyEvent* event);
    void set_texts(const ClipboardItem& item);
    void apply_look(const Theme& theme);

    ItemTextEdit* editor_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QPushButton* paste_button_ = nullptr;
    QPushButton* save_paste_button_ = nullptr;
    // Each button with the command it runs and shows.
    std::vector<std::pair<QPushButton*, const QuickEditCommand*>> buttons_;
    QVBoxLayout* layout_ = nullptr;
    QHBoxLayout* button_row_ = nullptr;
    InAppShortcutReader read_shortcut_;
    CommandBindings bindings_;
    qint64 item_id_ = 0;
    bool editing_ = false;
    // Counts edits, so a focus check scheduled during one edit never ends the next.
    quint64 session_ = 0;
};

} // namespace velqa::clipboard

Q_DECLARE_METATYPE(velqa::clipboard::QuickEditResult)
