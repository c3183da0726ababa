#pragma once
// The "Appearance" group of the clipboard page: the clipboard window's colour theme, picked from
// a menu of preset swatches, its font size and its opacity. The page only records the choices;
// the dialog's save writes them and tells the clipboard window's look. GUI thread only.

#include "settings_dialog/settings_page.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QMenu;
class QObject;
class QWidget;

namespace velqa {

class ColorSwatchButton;
class SettingCardGroup;
class PageContext;

using ThemeSwatchList = std::vector<std::pair<QString, ColorSwatchButton*>>;

// The clipboard window's live look as the save reaches it: the clipboard theme manager's, unless
// a test gives its own. Each may be left empty.
struct ClipboardLookHooks {
    std::function<QString()> current_theme;
    std::function<void(const QString& name)> set_theme;
    std::function<void(int size)> font_size_changed;
    std::function<void(int percent)> opacity_changed;
};
// The look the page's cards and its theme choice tell; the theme manager's by default.
std::shared_ptr<const ClipboardLookHooks> theme_manager_look();

// The theme picked for the clipboard window, shown on the theme button. The save writes it and
// sends it to the window when it or a number of the window's look changed: a changed number
// re-sends the theme, so the window restyles once with all of its look.
class ClipboardThemeChoice : public SettingsPage {
  public:
    ClipboardThemeChoice(QWidget* button, std::shared_ptr<const ClipboardLookHooks> look);

    const QString& theme() const { return theme_; }
    // Shows the preset id on the button; the next save writes it.
    void choose(const QString& id);

    const QWidget* anchor() const override;
    QString save_name() const override;
    void load(const ToolSettingsManager& store) override;
    void snapshot(QVariantMap& values) const override;
    QSet<QString> apply(ToolSettingsManager& store, const QSet<QString>& changed) override;
    void reset(const ToolSettingsManager& store) override;

  private:
    std::shared_ptr<const ClipboardLookHooks> look_;
    QPointer<QWidget> button_;
    QString theme_;
};

// Makes the three cards in group, telling the theme manager what their save changes.
void build_clipboard_appearance_cards(PageContext* context, SettingCardGroup* group);

// Shows the preset named id on a swatch button; an unknown id or another widget changes nothing.
void update_theme_swatch(QObject* widget, const QString& id);
// The preset menu under the theme button, deleted when it closes; returned for tests.
QMenu* show_clipboard_theme_menu(PageContext* context, QWidget* theme_button);
void mark_current_theme_swatch(const ThemeSwatchList& swatches, const QString& id);

} // namespace velqa
