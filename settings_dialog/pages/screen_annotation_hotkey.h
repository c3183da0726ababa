#pragma once
// The screen annotation page's "Global Hotkey" card: its description names the mode's bindings as
// the key page's editors hold them (saved or not), or the stored ones while that page is not built.
// GUI thread.

#include "settings_dialog/settings_page.h"

#include <QPointer>
#include <QString>
#include <QStringList>

namespace velqa {

class PageContext;

// "ctrl+alt+a" reads "Ctrl + Alt + A"; bindings joined with "  /  "; empty bindings skipped.
QString hotkey_summary(const QStringList& bindings);
void refresh_annotation_hotkey_card(PageContext* context);
// The same on the given card, a SettingCard; nothing for another object.
void show_annotation_hotkey_summary(PageContext* context, QObject* shown_on);

// The card as a part of its page: every load of the dialog, an import's among them, shows the
// bindings again. It holds no value of its own.
class AnnotationHotkeyCard : public SettingsPage {
  public:
    AnnotationHotkeyCard(PageContext* context, QWidget* card);

    const QWidget* anchor() const override;
    void load(const ToolSettingsManager& store) override;
    void snapshot(QVariantMap& values) const override;
    QSet<QString> apply(ToolSettingsManager& store, const QSet<QString>& changed) override;
    void reset(const ToolSettingsManager& store) override;

  private:
    QPointer<PageContext> context_;
    QPointer<QWidget> card_;
};

} // namespace velqa
