#pragma once
// The global-hotkey editor of the settings pages and the first-run wizard: the recording field
// and the badge that tells whether the chord can be used. Pages set and read the text, watch
// textChanged, and call mark_duplicate_hotkeys and is_usable before they save. GUI thread only.

#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace velqa {

class HotkeyLineEdit;
class ShortcutManager;
class StatusIcon;

class HotkeyEdit : public QWidget {
    Q_OBJECT
  public:
    // manager: the shortcut manager whose probe answers the check; null means
    // ShortcutManager::instance().
    explicit HotkeyEdit(QWidget* parent = nullptr, ShortcutManager* manager = nullptr);
    ~HotkeyEdit() override;

    void setText(const QString& text);
    QString text() const;
    bool check_availability();
    // False while the duplicate mark shows, otherwise the answer of the availability check;
    // the save keeps the stored binding of a slot whose editor is not usable.
    bool is_usable();
    void refresh_status();

    // Whether the input hook can take a chord away from the program that holds it; where it
    // cannot (X11), such a chord is reported as held. Defaults to the platform's answer.
    void set_hook_can_take_over(bool can) { hook_can_take_over_ = can; }

    HotkeyLineEdit* line_edit() const { return line_edit_; }
    StatusIcon* status_icon() const { return status_icon_; }
    bool takeover() const { return takeover_; }
    QString duplicate_error() const { return duplicate_error_; }
    void set_duplicate_error(const QString& error) { duplicate_error_ = error; }
    bool check_pending() const { return check_timer_.isActive(); }

  signals:
    void textChanged(const QString& text);

  private:
    void on_text_changed(const QString& text);
    bool probe(const QString& text) const;

    HotkeyLineEdit* line_edit_ = nullptr;
    StatusIcon* status_icon_ = nullptr;
    bool available_ = false;
    bool check_done_ = false;
    int kind_ = 0;
    bool takeover_ = false;
    // The chord is held by another program and the hook cannot take it over.
    bool held_ = false;
    bool hook_can_take_over_ = true;
    QString duplicate_error_;
    QHBoxLayout* layout_ = nullptr;
    ShortcutManager* manager_ = nullptr;
    QTimer check_timer_;
};

// Marks every editor whose chord another editor of the list also holds; with check, also runs
// the availability check of every unmarked editor. True when nothing is wrong.
bool mark_duplicate_hotkeys(const QList<HotkeyEdit*>& editors, bool check);

// The platform's answer, asked once per process.
bool platform_hook_can_take_over();

} // namespace velqa
