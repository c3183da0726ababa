#pragma once
// The in-app keyboard (and middle-button) shortcuts of pins. Two handlers registered with the
// process-wide ShortcutManager act on the pin a shortcut is meant for: the normal handler while
// the pin shows its image, the edit handler while a drawing tool is current. The controller
// keeps the open pins in registration order and finds the target pin: the pin of the widget the
// event came from, else the one under the pointer, else the active one; a click-through pin is
// never a target. GUI thread.

#include "input/command.h"
#include "input/inapp_binding_text.h"
#include "input/shortcut_handler.h"
#include "input/shortcut_matching.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace velqa {

class PinShortcutController;
class PinWindow;

// The shortcut ids the pin handlers load, the annotation tools' ids last.
const QStringList& pin_shortcut_ids();

class PinHandlerBase : public ShortcutHandler {
  public:
    explicit PinHandlerBase(PinShortcutController& controller) : controller_(controller) {}

    bool owns_widget(QWidget* widget) override;
    bool is_active() override { return true; }
    bool handle_mouse(QInputEvent* event) override { return handle_key(event); }
    // The translation hotkey translates the text selected on the pin instead of capturing.
    bool handle_hotkey(int id, const std::function<void()>& action) override;

    void reload_bindings(const InAppShortcutReader& read);

  protected:
    // The pin commands of the scope whose key the event is (see pin_commands).
    bool run_keys(PinWindow& pin, QInputEvent* event, unsigned scope) const;
    static bool blocked_by_modal_or_popup(QInputEvent* event);

    PinShortcutController& controller_;
    CommandBindings bindings_;
};

class PinNormalShortcutHandler : public PinHandlerBase {
  public:
    using PinHandlerBase::PinHandlerBase;
    bool handle_key(QInputEvent* event) override;
    QString name() override { return QStringLiteral("PinNormal"); }
};

class PinEditShortcutHandler : public PinHandlerBase {
  public:
    using PinHandlerBase::PinHandlerBase;
    bool handle_key(QInputEvent* event) override;
    QString name() override { return QStringLiteral("PinEdit"); }
};

class PinShortcutController : public QObject {
  public:
    static PinShortcutController* instance();
    // Null until the first pin asked for it.
    static PinShortcutController* current();

    void register_pin(PinWindow* pin);
    void unregister_pin(PinWindow* pin);
    // Reads every binding again through read (the settings store's in-app shortcuts).
    void reload_bindings(const InAppShortcutReader& read);
    bool bindings_loaded() const { return bindings_loaded_; }

    PinWindow* pin_of_widget(QWidget* widget) const;
    PinWindow* target_pin(QInputEvent* event);
    PinWindow* pin_under_cursor();
    QList<PinWindow*> pins() const;

    PinHandlerBase* normal_handler() const { return normal_handler_.get(); }
    PinHandlerBase* edit_handler() const { return edit_handler_.get(); }

  private:
    PinShortcutController();

    QList<QPointer<PinWindow>> pins_;
    std::unique_ptr<PinEditShortcutHandler> edit_handler_;
    std::unique_ptr<PinNormalShortcutHandler> normal_handler_;
    bool bindings_loaded_ = false;
};

} // namespace velqa
