/*
 * Sets up the language and theme choices and applies each one as soon as it is picked. A new
 * language is set, stored and then spread through the wizard's retranslate(); a new theme is
 * stored and passed to the theme manager. Both combos keep a code as item data next to the visible
 * name, so the handlers do not depend on translated text. The illustration stacks a logo and the
 * product name over a fireworks widget.
 */
#include "welcome/welcome_page.h"

#include "core/global_constants.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/inputs.h"
#include "ui/kit/plain_label.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"
#include "welcome/fireworks.h"
#include "welcome/welcome_wizard.h"
#include "welcome/wizard_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velqa {
namespace {

QString welcome_page_title_text()
{
    // The emoji is part of the lookup key, so it is removed from the translated result and not
    // from the source text; changing the key would miss its translation.
    return normalize_product_name(welcome_tr("欢迎使用Velqa 👋")).remove(QStringLiteral("👋"));
}

QString welcome_page_subtitle_text()
{
    return welcome_tr("截图、文字识别、钉图、录屏、屏幕标注、剪贴板和翻译，一站搞定");
}

QString language_label_text()
{
    return welcome_tr("🌐 界面语言").remove(QStringLiteral("🌐"));
}

QString theme_label_text()
{
    // This word is looked up in another window's translation context, so the context string has to
    // stay as it is for the lookup to match.
    return velqa::tr("Theme", "ClipboardWindow");
}

} // namespace

QList<QPair<QString, QString>> language_choices()
{
    QList<QPair<QString, QString>> out;
    for (const char* code : {"ja", "en", "ko", "zh", "zh_TW"}) {
        const QString id = QString::fromLatin1(code);
        out.append({id, supported_languages().value(id)});
    }
    return out;
}

void WelcomeIllus::build_content()
{
    // Kept out of the layout and lowered, so the fireworks fill the whole area behind the logo and
    // the name.
    demo = new welcome_demo::Fireworks(this);
    demo->lower();
    demo->setGeometry(rect());
    auto* logo = new PlainLabel(this);
    logo->setAlignment(Qt::AlignCenter);
    const QIcon icon = load_svg_icon(resource_path(QStringLiteral("svg/托盘.svg")));
    // If the icon cannot be loaded the label stays empty, and the name below is still shown.
    if (!icon.isNull())
        logo->setPixmap(icon.pixmap(dialog_px(96), dialog_px(96)));
    auto* name = new PlainLabel(product_display_name, this);
    name->setAlignment(Qt::AlignCenter);
    set_welcome_text_style(name, QStringLiteral("primary"), 30, 700);
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->addStretch();
    column->addWidget(logo);
    column->addSpacing(dialog_px(14));
    column->addWidget(name);
    column->addStretch();
}

void WelcomeIllus::resizeEvent(QResizeEvent* event)
{
    IllustrationArea::resizeEvent(event);
    // No layout manages the fireworks, so they are resized by hand. The check covers a resize that
    // arrives before build_content has created them.
    if (demo)
        demo->setGeometry(0, 0, width(), height());
}

WelcomePage::WelcomePage(ToolSettingsManager& settings, WelcomeWizard* wizard, QWidget* parent)
    : BasePage(welcome_page_title_text(), welcome_page_subtitle_text(), parent), settings_(settings), wizard_(wizard),
      language_code_(current_language_code())
{
    // build_controls reads language_code_ and settings_, so this call has to follow the
    // initialisers.
    build_body();
}

IllustrationArea* WelcomePage::create_illustration()
{
    return new WelcomeIllus(this);
}

void WelcomePage::build_controls(QVBoxLayout* layout)
{
    layout->setSpacing(0);
    language_combo = new ComboBox;
    language_combo->setFixedSize(dialog_px(168), dialog_px(34));
    language_combo->setCursor(Qt::PointingHandCursor);
    for (const auto& [code, name] : language_choices())
        language_combo->addItem(name, code);
    // findData returns -1 for a language outside the five offered; the combo then keeps the first
    // entry it selected when it was filled.
    const int current = language_combo->findData(language_code_);
    if (current >= 0)
        language_combo->setCurrentIndex(current);
    // Connected after the initial selection, so building the page neither sets nor stores a
    // language.
    connect(language_combo, &QComboBox::currentIndexChanged, this, &WelcomePage::on_language_chosen);
    language_label_ = add_list_row(layout, language_label_text(), language_combo, true);

    theme_combo = new ComboBox;
    theme_combo->setFixedSize(dialog_px(168), dialog_px(34));
    theme_combo->setCursor(Qt::PointingHandCursor);
    fill_themes();
    connect(theme_combo, &QComboBox::currentIndexChanged, this, &WelcomePage::on_theme_chosen);
    theme_label_ = add_list_row(layout, theme_label_text(), theme_combo, false);
}

void WelcomePage::fill_themes()
{
    // On a refill the user's current choice is kept. On the first fill the combo is empty, so the
    // configured mode is used instead.
    QString wanted = theme_combo->count() ? theme_combo->currentData().toString() : QString();
    if (wanted.isEmpty())
        wanted = theme_mode_name(UIThemeManager::instance()->configured_mode());
    // clear() and addItem() change the current index; unblocked, a refill on a language change
    // would run on_theme_chosen and store a theme nobody picked.
    const QSignalBlocker blocker(theme_combo);
    theme_combo->clear();
    theme_combo->addItem(velqa::tr("System", "SettingsDialog"), QStringLiteral("system"));
    theme_combo->addItem(velqa::tr("Light", "SettingsDialog"), QStringLiteral("light"));
    theme_combo->addItem(velqa::tr("Dark", "SettingsDialog"), QStringLiteral("dark"));
    // An unknown mode gives -1, which is raised to 0 and selects "system".
    theme_combo->setCurrentIndex(std::max(0, theme_combo->findData(wanted)));
}

void WelcomePage::on_language_chosen()
{
    const QString code = language_combo->currentData().toString();
    if (code.isEmpty())
        return;
    // The language has to change before retranslate() runs, or the wizard would fetch its texts in
    // the old one. With a null wizard_ the choice is still stored.
    set_language(code);
    settings_.set_value(QStringLiteral("language"), code);
    if (wizard_)
        wizard_->retranslate();
}

void WelcomePage::on_theme_chosen()
{
    const QString mode = theme_combo->currentData().toString();
    if (mode.isEmpty())
        return;
    // The setting is written first, so if that throws, the theme stays as it is. Standard
    // exceptions are logged here and do not travel on into Qt's signal code.
    try {
        settings_.set_value(QStringLiteral("ui_theme_mode"), mode);
        UIThemeManager::instance()->set_mode(mode, false);
    } catch (const std::exception& e) {
        log_exception(e, "切换界面主题", true);
    }
}

void WelcomePage::retranslate()
{
    if (title_label)
        title_label->setText(welcome_page_title_text());
    if (subtitle_label)
        subtitle_label->setText(welcome_page_subtitle_text());
    if (language_label_)
        language_label_->setText(language_label_text());
    if (theme_label_)
        theme_label_->setText(theme_label_text());
    // The theme names are translated, so the list is filled again, while the language list keeps
    // its entries.
    if (theme_combo)
        fill_themes();
}

} // namespace velqa
