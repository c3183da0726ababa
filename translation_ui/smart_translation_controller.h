#pragma once
// Selected-text translation: where the system keeps every program's selection, the hotkey reads
// it and trusts it only when the window in front holds it and it is not marked secret;
// elsewhere it makes the application in front copy its selection and takes the copied text
// from the clipboard only when the copy is proven (the clipboard changed after the keystrokes,
// its owner is that application, and it is not marked secret). The text is shown translated in
// the popup at the pointer; otherwise the popup opens empty for typing.
// A caller that already holds the selected text hands it in through SelectionTranslator.
// GUI thread; the waits are timers owned by the controller, so they end with it.

#include "platform/selection_copy.h"

#include <QObject>
#include <QPoint>

#include <cstdint>
#include <functional>
#include <optional>

namespace velqa {

class ToolSettingsManager;

class SelectionTranslator {
  public:
    virtual ~SelectionTranslator() = default;
    virtual void translate_selection(const QString& text) = 0;
};

} // namespace velqa

Q_DECLARE_INTERFACE(velqa::SelectionTranslator, "SelectionTranslator")

namespace velqa {

// The action the "translation" hotkey runs.
struct SelectionTranslationHotkey {
    SelectionTranslator* translator = nullptr;
    std::function<void()> trigger;
    void operator()() const { trigger(); }
};

class SmartTranslationController : public QObject, public SelectionTranslator {
    Q_OBJECT
    Q_INTERFACES(velqa::SelectionTranslator)
  public:
    explicit SmartTranslationController(QObject* parent = nullptr);
    ~SmartTranslationController() override;

    SelectionTranslationHotkey hotkey();
    void probe_selection();
    // A clipboard-history item (content type "text" for plain text).
    void on_clipboard_item(const QString& content_type, const QString& content);
    void translate_selection(const QString& text) override;

    // True while the clipboard history watches the clipboard.
    std::function<bool()> monitoring_check;

  private:
    bool is_current(int token) const { return pending_ && token == token_; }
    void send_copy_keys(int token);
    void read_kept_selection(int token);
    void take_kept_selection(int token, const std::optional<platform::SelectedText>& selected);
    void read_clipboard_directly(int token);
    void on_probe_timeout(int token);
    // Whether the clipboard now holds the copy the keystrokes asked for.
    bool copy_proven() const;
    void translate_captured(const QString& text);
    void fall_back_to_manual(int token, const char* reason);
    bool monitoring() const { return monitoring_check && monitoring_check(); }

    ToolSettingsManager* settings_;
    bool pending_ = false;
    bool copy_sent_ = false;
    int token_ = 0;
    QPoint anchor_pos_;
    std::uint32_t changes_before_copy_ = 0;
};

} // namespace velqa
