/*
 * Lets tests run the settings dialog on small pages and a settings file of their own. The
 * fixture's constructor saves the shared appearance values, puts the page builders below into the
 * dialog's table and opens the store; make_dialog then builds a dialog on top of it. Each builder
 * yields a page as a coroutine, hanging its widgets under one scroll area and handing controls to
 * the PageContext, and some pause between sections so that a page can be built in steps. The
 * destructor drops the dialog before it puts the shared values back.
 */
#include "tests/settings_dialog/dialog_fixture.h"

#include "input/editors/hotkey_editor.h"
#include "settings_dialog/pages/page_scaffold.h"
#include "settings_dialog/pages/page_settings.h"
#include "settings_dialog/pages/startup_options.h"
#include "settings_dialog/settings_page_kit.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velqa::test {

// Goes up by one per finished section of the translation page, so a test can see how far a build
// has come. It is shared by all dialogs of a test and set to zero by the fixture's constructor.
int translation_sections_built = 0;

namespace {

QVBoxLayout* page_layout(PageScroll& page)
{
    // Giving the content widget as parent installs the layout on it, so groups added later become
    // its children.
    auto* layout = new QVBoxLayout(page.content);
    layout->setContentsMargins(0, 0, 10, 24);
    layout->setSpacing(14);
    return layout;
}

// Has to come last in a builder: the stretch must follow the final group to keep the groups at the
// top, and QScrollArea wants the content's layout in place before setWidget, which also takes
// ownership of the content.
QWidget* finish(PageScroll& page, QVBoxLayout* layout)
{
    layout->addStretch(1);
    page.area->setWidget(page.content);
    return page.area;
}

// A page of one group holding one label.
PageBuild label_page(PageContext* context, QString title)
{
    // title is taken by value, so the coroutine keeps its own copy and does not depend on the
    // caller's temporary, however late the body runs.
    PageScroll page = make_page_scroll(context);
    QVBoxLayout* layout = page_layout(page);
    auto* group = new SettingsCardGroup(title, page.content);
    group->addSettingCard(new QLabel(title, group));
    layout->addWidget(group);
    co_return finish(page, layout);
}

} // namespace

PageBuild create_hotkey_page(PageContext* context)
{
    PageScroll page = make_page_scroll(context);
    QVBoxLayout* layout = page_layout(page);
    auto* group = new SettingsCardGroup(QStringLiteral("Global Hotkeys"), page.content);
    // Plain pointers, as the group owns the editors through their Qt parent. The list only passes
    // them on to add_row.
    std::vector<HotkeyEdit*> editors;
    for (const QString& name : hotkey_editor_names(QStringLiteral("hotkey_input"))) {
        auto* editor = new HotkeyEdit(group);
        editor->setObjectName(name);
        group->addSettingCard(editor);
        context->register_named_control(name, editor);
        editors.push_back(editor);
    }
    auto part = std::make_unique<GlobalHotkeyEditors>(group);
    part->add_row(QStringLiteral("screenshot"), editors);
    // The row has to be added before this line, because the move gives up ownership of part.
    context->adopt_settings_page(std::move(part));
    layout->addWidget(group);
    // The in-app editors do not exist until the build is resumed here, while the global ones are
    // already registered. The page and layout variables live on in the coroutine's frame.
    co_await NextSection{};
    auto* inapp = new SettingsCardGroup(QStringLiteral("In-App Shortcuts"), page.content);
    auto keys = std::make_unique<InAppKeyEditors>(inapp);
    for (const QString& id : {QStringLiteral("inapp_pin"), QStringLiteral("inapp_pin_reset_size")}) {
        auto* editor = new QLineEdit(inapp);
        editor->setObjectName(id);
        inapp->addSettingCard(editor);
        keys->add(id, editor);
    }
    context->adopt_settings_page(std::move(keys));
    layout->addWidget(inapp);
    co_return finish(page, layout);
}

PageBuild create_general_page(PageContext* context)
{
    PageScroll page = make_page_scroll(context);
    QVBoxLayout* layout = page_layout(page);
    auto* group = new SettingsCardGroup(QStringLiteral("Saving"), page.content);
    // Label and stored value are the same text here, unlike the theme list, where "Light" is shown
    // and "light" is the value.
    std::vector<ComboItem> formats;
    for (const char* format : {"PNG", "JPG", "BMP", "WEBP", "PDF"})
        formats.push_back({QString::fromLatin1(format), QString::fromLatin1(format)});
    add_setting_combo_card(context, group, FluentIcon::Camera, "Image Format", nullptr, formats,
                           screenshot_format_setting());
    auto* slider = new ValueSlider(group);
    slider->setRange(1, 100);
    group->addSettingCard(slider);
    context->bind_setting(screenshot_quality_setting(), slider);
    context->add_switch_card(group, FluentIcon::Camera, "Magnifier Grid", nullptr, QStringLiteral("magnifier_grid"));
    layout->addWidget(group);
    co_return finish(page, layout);
}

PageBuild create_clipboard_page(PageContext* context)
{
    // Not a coroutine itself: it only passes on the build that label_page started. The other
    // one-label pages work the same way.
    return label_page(context, QStringLiteral("Clipboard"));
}

PageBuild create_appearance_page(PageContext* context)
{
    PageScroll page = make_page_scroll(context);
    QVBoxLayout* layout = page_layout(page);
    auto* group = new SettingsCardGroup(QStringLiteral("Theme"), page.content);
    add_setting_combo_card(context, group, FluentIcon::Brush, "Theme", nullptr,
                           {{QStringLiteral("Light"), QStringLiteral("light")},
                            {QStringLiteral("Dark"), QStringLiteral("dark")},
                            {QStringLiteral("System"), QStringLiteral("system")}},
                           ui_theme_setting());
    // The labels are strings but the values are ints, so a lookup by value has to compare numbers.
    add_setting_combo_card(context, group, FluentIcon::Brush, "Border", nullptr,
                           {{QStringLiteral("2"), 2}, {QStringLiteral("4"), 4}, {QStringLiteral("6"), 6}},
                           selection_border_setting());
    // Elements of an initializer list are const, so the loop takes each binding by value to have a
    // copy it can move from.
    for (SettingBinding binding : {theme_color_setting(), mask_color_setting()}) {
        auto* button = new ColorSwatchButton(group);
        group->addSettingCard(button);
        context->bind_setting(std::move(binding), button);
    }
    layout->addWidget(group);
    co_return finish(page, layout);
}

PageBuild create_translation_page(PageContext* context)
{
    PageScroll page = make_page_scroll(context);
    QVBoxLayout* layout = page_layout(page);
    for (int i = 0; i < kTranslationSections; ++i) {
        // A slow section, so a prefetch has to spread the page over several idle slices.
        QElapsedTimer clock;
        clock.start();
        // Spins instead of sleeping through an event loop, so the thread stays busy and handles no
        // events until the time is up.
        while (clock.elapsed() < kSlowSectionMs) {
        }
        auto* group = new SettingsCardGroup(QStringLiteral("Section %1").arg(i), page.content);
        group->addSettingCard(new QLabel(QStringLiteral("Row %1").arg(i), group));
        layout->addWidget(group);
        // Counted before the pause, so a test that looks in between two steps sees the section
        // that was just built.
        ++translation_sections_built;
        co_await NextSection{};
    }
    co_return finish(page, layout);
}

PageBuild create_log_page(PageContext* context)
{
    PageScroll page = make_page_scroll(context);
    QVBoxLayout* layout = page_layout(page);
    auto* group = new SettingsCardGroup(QStringLiteral("Log"), page.content);
    add_setting_combo_card(context, group, FluentIcon::History, "Log Retention", nullptr,
                           {{QStringLiteral("3"), 3}, {QStringLiteral("7"), 7}, {QStringLiteral("30"), 30}},
                           log_retention_setting());
    auto* toggle = new ToggleSwitch(group);
    group->addSettingCard(toggle);
    context->bind_setting(log_enabled_setting(), toggle);
    layout->addWidget(group);
    co_await NextSection{};
    // Enough rows that the page scrolls.
    auto* filler = new SettingsCardGroup(QStringLiteral("More"), page.content);
    // Thirty rows of at least 40 pixels make 1200 pixels before any spacing.
    for (int i = 0; i < 30; ++i) {
        auto* label = new QLabel(QStringLiteral("Row %1").arg(i), filler);
        label->setMinimumHeight(40);
        filler->addSettingCard(label);
    }
    layout->addWidget(filler);
    co_return finish(page, layout);
}

PageBuild create_misc_page(PageContext* context)
{
    PageScroll page = make_page_scroll(context);
    QVBoxLayout* layout = page_layout(page);
    auto* group = new SettingsCardGroup(QStringLiteral("Language"), page.content);
    add_setting_combo_card(context, group, FluentIcon::Language, "Language", nullptr,
                           {{QStringLiteral("English"), QStringLiteral("en")},
                            {QStringLiteral("日本語"), QStringLiteral("ja")},
                            {QStringLiteral("简体中文"), QStringLiteral("zh")}},
                           language_setting());
    auto* autostart = new ToggleSwitch(group);
    group->addSettingCard(autostart);
    context->register_named_control(QStringLiteral("autostart_toggle"), autostart);
    // The autostart switch is handed to StartupOptions instead of being bound to a setting like
    // the two toggles below.
    context->adopt_settings_page(std::make_unique<StartupOptions>(context, autostart, nullptr));
    for (SettingBinding binding : {show_main_window_setting(), auto_update_setting()}) {
        auto* toggle = new ToggleSwitch(group);
        group->addSettingCard(toggle);
        context->bind_setting(std::move(binding), toggle);
    }
    auto* limit = new QSpinBox(group);
    // QSpinBox starts with a range of 0 to 99 and cuts values to it, so the range has to be
    // widened before the binding: a limit of 500 would otherwise become 99.
    limit->setRange(0, 100000);
    group->addSettingCard(limit);
    context->bind_setting(clipboard_history_limit_setting(), limit);
    layout->addWidget(group);
    co_return finish(page, layout);
}

PageBuild create_developer_page(PageContext* context)
{
    return label_page(context, QStringLiteral("Developer"));
}
PageBuild create_about_page(PageContext* context)
{
    return label_page(context, QStringLiteral("About velqa"));
}
PageBuild create_mouse_page(PageContext* context)
{
    return label_page(context, QStringLiteral("Mouse"));
}
PageBuild create_pin_page(PageContext* context)
{
    return label_page(context, QStringLiteral("Pin"));
}
PageBuild create_screen_annotation_page(PageContext* context)
{
    return label_page(context, QStringLiteral("Screen Annotation"));
}

void install_test_pages()
{
    PageBuilderTable& table = settings_page_builders();
    // Builders are found by position, so the order matters and the empty PageBuilder() must stay
    // to hold index 9; without it the mouse, pin and annotation pages would each move down by one.
    table = {create_hotkey_page,
             create_general_page,
             create_clipboard_page,
             create_appearance_page,
             create_translation_page,
             create_log_page,
             create_misc_page,
             create_developer_page,
             create_about_page,
             PageBuilder(),
             create_mouse_page,
             create_pin_page,
             create_screen_annotation_page};
}

DialogFixture::DialogFixture()
{
    const AppearanceSettings& look = AppearanceSettings::instance();
    // Filled by position, so the order here has to match the members of look_before_. It is done
    // first, before anything the fixture creates can change the shared instance.
    look_before_ = {look.settings,
                    look.theme_color,
                    look.mask_color,
                    look.selection_border_width,
                    look.selection_handle_style,
                    look.selection_handle_size};
    install_test_pages();
    translation_sections_built = 0;
    store = std::make_unique<QSettings>(ini_path(), QSettings::IniFormat);
    // The manager gets a plain pointer to the store, so the store has to be created first and
    // outlive it.
    settings = std::make_unique<ToolSettingsManager>(store.get(), nullptr);
}

DialogFixture::~DialogFixture()
{
    // The dialog works on the settings manager, which is still alive here because members are
    // destroyed only after this body. It also goes before the appearance values are restored, so
    // nothing it does while closing can overwrite them.
    dialog.reset();
    // A test's start-up hooks reach what it owns; the next test starts without them.
    startup_hooks() = {};
    AppearanceSettings& look = AppearanceSettings::instance();
    look.settings = look_before_.settings;
    look.theme_color = look_before_.theme_color;
    look.mask_color = look_before_.mask_color;
    look.selection_border_width = look_before_.selection_border_width;
    look.selection_handle_style = look_before_.selection_handle_style;
    look.selection_handle_size = look_before_.selection_handle_size;
}

SettingsDialog& DialogFixture::make_dialog()
{
    // A second call replaces the dialog and makes the reference returned earlier invalid. The new
    // dialog is built before the old one is destroyed, so both exist for a moment.
    dialog = std::make_unique<SettingsDialog>(settings.get(), settings->hotkey());
    return *dialog;
}

QVariant DialogFixture::stored(const QString& path) const
{
    // QSettings objects on the same file within one process see each other's changes at once, so
    // no sync is needed first. A key that was never written gives an invalid QVariant, which tells
    // it from a stored default.
    QSettings reader(ini_path(), QSettings::IniFormat);
    return reader.value(path);
}

QStringList DialogFixture::stored_keys() const
{
    QSettings reader(ini_path(), QSettings::IniFormat);
    // Keys inside groups come with their full path, in the form that stored() takes.
    return reader.allKeys();
}

} // namespace velqa::test
