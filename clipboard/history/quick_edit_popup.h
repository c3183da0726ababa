#pragma once
// The small frameless popup in which the user edits a text item in place and saves it, pastes
// it, or both. It knows nothing of the store: every ending is reported once through finished,
// and the clipboard window stores and pastes accordingly. The window makes one on first use and
// reuses it. GUI thread.

#include "clipboard/clipboard_item.h"
#include "clipboard/theme/clipboard_theme.h"
#include "input/inapp_binding_text.h"
#include "input/shortcut_matching.h"

#include <QHash>
#include <QMetaType>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace velqa {
class TextEdit;
}

namespace velqa::clipboard {

struct QuickEditResult {
    qint64 item_id = 0;
    std::optional<QString> text; // empty when the edit was cancelled
    bool paste = false;
    bool save = false;      // the window stores only a text that differs from the content
    bool dismissed = false; // ended by focus loss or the window hiding, not by a command
};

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
    enum class Ending { save, save_and_paste, paste, cancel, dismissed };

    void finish(Ending ending);
    bool handle_key(QKeyEvent* event);
    void set_texts(const ClipboardItem& item);
    void apply_look(const Theme& theme);

    TextEdit* editor_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QPushButton* paste_button_ = nullptr;
    QPushButton* save_paste_button_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QHBoxLayout* button_row_ = nullptr;
    InAppShortcutReader read_shortcut_;
    QHash<QString, InAppKeyBinding> key_bindings_;
    qint64 item_id_ = 0;
    bool editing_ = false;
    // Counts edits, so a focus check scheduled during one edit never ends the next.
    quint64 session_ = 0;
};

} // namespace velqa::clipboard

Q_DECLARE_METATYPE(velqa::clipboard::QuickEditResult)
