#include "settings_dialog/pages/clipboard_appearance.h"

#include "clipboard/theme/clipboard_theme.h"
#include "clipboard/theme/theme_manager.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_context.h"
#include "settings_dialog/pages/page_scaffold.h"
#include "settings_dialog/pages/page_settings.h"
#include "settings_dialog/settings_page_kit.h"
#include "ui/kit/buttons.h"
#include "ui/kit/kit_style.h"
#include "ui/ui_scale_manager.h"

#include <QMenu>
#include <QPointer>
#include <QWidgetAction>

namespace velqa {

namespace {

using clipboard::ThemeManager;

constexpr int kMenuPadding = 4;
constexpr int kSwatchIconSize = 14;
const QString kClipboardAppearanceThemeName = QStringLiteral("_clip_theme_name");
constexpr char kClipboardAppearanceFontName[] = "_clip_font_combo";
constexpr char kClipboardAppearanceOpacityName[] = "_clip_opacity_combo";

// The built-in choices of an option-list key, each labelled by format ("%1px", "%1%"); a 0 takes
// zero_label when one is given. What the store holds at the key's path is never read.
std::vector<ComboItem> option_items(const PageContext* context, const char* key, const QString& format,
                                    const QString& zero_label = {})
{
    std::vector<ComboItem> items;
    for (const QVariant& value : context->settings()->defaults().value(QString::fromLatin1(key)).toList()) {
        const int v = value.toInt();
        items.push_back({v == 0 && !zero_label.isEmpty() ? zero_label : format.arg(v), v});
    }
    return items;
}

void on_theme_swatch_clicked(PageContext* context, QWidget* theme_button, QMenu* menu, const QString& id)
{
    if (auto* choice = context->page_part<ClipboardThemeChoice>())
        choice->choose(id);
    else
        update_theme_swatch(theme_button, id);
    menu->close();
    context->schedule_save();
}

// One number of the clipboard window's look: written where the window reads it, and the window
// told, only when it differs from what is stored.
SettingBinding clipboard_look_number(std::shared_ptr<const ClipboardLookHooks> look, const char* name, const char* key,
                                     int (ToolSettingsManager::*stored)() const, const char* path,
                                     std::function<void(int)> ClipboardLookHooks::*notify)
{
    SettingBinding binding =
        key_binding(QString::fromLatin1(name), QString::fromLatin1(key), ControlAdapter::combo_data);
    binding.read = [stored](const ToolSettingsManager& store) -> QVariant { return (store.*stored)(); };
    const QString where = QString::fromLatin1(path);
    binding.write = [look, stored, where, notify](const SaveContext& context, const QVariant& value) {
        if (!value.isValid())
            return;
        const int n = value.toInt();
        if (n == (context.store.*stored)())
            return;
        context.store.store_value(where, n);
        if (look && (*look).*notify)
            ((*look).*notify)(n);
    };
    return binding;
}

void add_theme_card(PageContext* context, SettingCardGroup* group, std::shared_ptr<const ClipboardLookHooks> look)
{
    auto* card = new SettingCard(resolve_icon(FluentIcon::Brush),
                                 settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Theme")), QString(), group);
    auto* button = new ColorSwatchButton(card);
    context->register_named_control(QStringLiteral("_clip_theme_btn"), button);
    context->adopt_settings_page(std::make_unique<ClipboardThemeChoice>(button, std::move(look)));
    QPointer<ColorSwatchButton> guarded = button;
    QObject::connect(button, &QPushButton::clicked, context, [context, guarded] {
        if (guarded)
            show_clipboard_theme_menu(context, guarded);
    });
    card->addWidget(button);
    group->addSettingCard(card);
}

} // namespace

std::shared_ptr<const ClipboardLookHooks> theme_manager_look()
{
    return std::make_shared<const ClipboardLookHooks>(ClipboardLookHooks{
        [] { return ThemeManager::instance()->theme().name; },
        [](const QString& id) { ThemeManager::instance()->set_theme(id); },
        [](int size) { emit ThemeManager::instance()->font_size_changed(size); },
        [](int percent) { emit ThemeManager::instance()->opacity_changed(percent); },
    });
}

ClipboardThemeChoice::ClipboardThemeChoice(QWidget* button, std::shared_ptr<const ClipboardLookHooks> look)
    : look_(std::move(look)), button_(button)
{
}

void ClipboardThemeChoice::choose(const QString& id)
{
    theme_ = id;
    update_theme_swatch(button_, id);
}

const QWidget* ClipboardThemeChoice::anchor() const
{
    return button_;
}

QString ClipboardThemeChoice::save_name() const
{
    return kClipboardAppearanceThemeName;
}

void ClipboardThemeChoice::load(const ToolSettingsManager& store)
{
    choose(store.clipboard_theme());
}

void ClipboardThemeChoice::snapshot(QVariantMap& values) const
{
    values.insert(kClipboardAppearanceThemeName, theme_);
}

QSet<QString> ClipboardThemeChoice::apply(ToolSettingsManager& store, const QSet<QString>& changed)
{
    if (!changed.contains(kClipboardAppearanceThemeName) &&
        !changed.contains(QLatin1String(kClipboardAppearanceFontName)) &&
        !changed.contains(QLatin1String(kClipboardAppearanceOpacityName)))
        return {};
    store.store_value(QStringLiteral("clipboard/theme"), theme_);
    if (!look_)
        return {};
    const ClipboardLookHooks& look = *look_;
    const QString current = look.current_theme ? look.current_theme() : QString();
    if (theme_ != current && look.set_theme)
        look.set_theme(theme_);
    return {};
}

void ClipboardThemeChoice::reset(const ToolSettingsManager& store)
{
    choose(store.defaults().value(QStringLiteral("clipboard_theme")).toString());
}

void update_theme_swatch(QObject* widget, const QString& id)
{
    auto* swatch = qobject_cast<ColorSwatchButton*>(widget);
    if (!swatch)
        return;
    for (const clipboard::ThemePreset& preset : clipboard::theme_presets()) {
        if (preset.id != id)
            continue;
        swatch->setSwatch(QStringLiteral("qlineargradient(x1:0,y1:0,x2:1,y2:0, stop:0 %1, stop:0.5 %1, "
                                         "stop:0.5 %2, stop:1 %2)")
                              .arg(preset.first, preset.second));
        return;
    }
}

void mark_current_theme_swatch(const ThemeSwatchList& swatches, const QString& id)
{
    for (const auto& [preset_id, swatch] : swatches) {
        const bool current = preset_id == id;
        if (current) {
            const IconArg check(FluentIcon::CheckWhite);
            swatch->setIcon(tinted_fluent_icon(&check, preset_id == QLatin1String("dark") ? QStringLiteral("#FFFFFF")
                                                                                          : QStringLiteral("#333333")));
        } else {
            swatch->setIcon(QIcon());
        }
        swatch->setSelected(current);
    }
}

QMenu* show_clipboard_theme_menu(PageContext* context, QWidget* theme_button)
{
    auto* menu = new QMenu(context->window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(settings_menu_style_sheet() +
                        QStringLiteral(" QMenu { padding: %1px; }").arg(dialog_px(kMenuPadding)));
    auto swatches = std::make_shared<ThemeSwatchList>();
    QPointer<QWidget> button = theme_button;
    for (const clipboard::ThemePreset& preset : clipboard::theme_presets()) {
        auto* action = new QWidgetAction(menu);
        auto* swatch = new ColorSwatchButton(menu);
        swatch->setFixedWidth(theme_button->width());
        swatch->setIconSize(kSwatchIconSize);
        update_theme_swatch(swatch, preset.id);
        QObject::connect(swatch, &QPushButton::clicked, menu, [context, button, menu, swatches, id = preset.id] {
            on_theme_swatch_clicked(context, button, menu, id);
        });
        action->setDefaultWidget(swatch);
        menu->addAction(action);
        swatches->emplace_back(preset.id, swatch);
    }
    apply_dialog_scale_recursive(menu);
    const ClipboardThemeChoice* choice = context->page_part<ClipboardThemeChoice>();
    mark_current_theme_swatch(*swatches, choice ? choice->theme() : QString());
    menu->popup(theme_button->mapToGlobal(QPoint(0, theme_button->height() - 1)));
    return menu;
}

void build_clipboard_appearance_cards(PageContext* context, SettingCardGroup* group)
{
    const std::shared_ptr<const ClipboardLookHooks> look = theme_manager_look();
    add_theme_card(context, group, look);
    add_setting_combo_card(context, group, FluentIcon::FontSize, QT_TRANSLATE_NOOP("SettingsDialog", "Font Size"),
                           nullptr, option_items(context, "clipboard_font_size_options", QStringLiteral("%1px")),
                           clipboard_font_size_setting(look));
    add_setting_combo_card(context, group, FluentIcon::Transparent, QT_TRANSLATE_NOOP("SettingsDialog", "Opacity"),
                           nullptr,
                           option_items(context, "clipboard_window_opacity_options", QStringLiteral("%1%"),
                                        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Opaque"))),
                           clipboard_window_opacity_setting(look));
}

SettingBinding clipboard_font_size_setting(std::shared_ptr<const ClipboardLookHooks> look)
{
    return clipboard_look_number(std::move(look), kClipboardAppearanceFontName, "clipboard_font_size",
                                 &ToolSettingsManager::clipboard_font_size, "clipboard/font_size",
                                 &ClipboardLookHooks::font_size_changed);
}

SettingBinding clipboard_window_opacity_setting(std::shared_ptr<const ClipboardLookHooks> look)
{
    return clipboard_look_number(std::move(look), kClipboardAppearanceOpacityName, "clipboard_window_opacity",
                                 &ToolSettingsManager::clipboard_window_opacity, "clipboard/window_opacity",
                                 &ClipboardLookHooks::opacity_changed);
}

} // namespace velqa
