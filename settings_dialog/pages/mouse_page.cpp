// The mouse-shortcut page: every mouse-bindable action in five sections, one row per action with
// a mouse binding editor bound by its settings key; one row per builder step.
#include "settings_dialog/pages/inapp_shortcuts.h"
#include "settings_dialog/pages/mouse_conflicts.h"
#include "settings_dialog/pages/page_scaffold.h"
#include "settings_dialog/pages/settings_pages.h"

#include "input/editors/mouse_binding_editor.h"
#include "settings/action_tables.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_context.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

namespace velqa {

namespace {

using IconOf = IconArg (*)(const QString& id);
using BindingOf = QString (*)(const ToolSettingsManager* settings, const QString& id);

// An id that is missing from the map gives a default-constructed IconArg instead of failing, so an
// action added to a table without an icon here still gets its row.
IconArg icon_from(const QHash<QString, IconArg>& icons, const QString& id)
{
    return icons.value(id, IconArg{});
}

IconArg quick_capture_action_icon(const QString& id)
{
    // The map is a function-local static: it is built on the first call, so inapp_key_icon runs
    // when a page first needs an icon rather than at program start, and it is then kept until
    // exit. The keys have to equal the row ids of quick_capture_action_specs().
    static const QHash<QString, IconArg> icons{
        {QStringLiteral("copy"), inapp_key_icon(SettingKeyId::inapp_confirm)},
        {QStringLiteral("pin"), inapp_key_icon(SettingKeyId::inapp_pin)},
        {QStringLiteral("copy_pin"), inapp_key_icon(SettingKeyId::inapp_copy_pin)},
        {QStringLiteral("ocr"), inapp_key_icon(SettingKeyId::inapp_text_recognize)},
        {QStringLiteral("translate"), inapp_key_icon(SettingKeyId::inapp_translate)},
        {QStringLiteral("scan_code"), QStringLiteral("扫码.svg")},
        {QStringLiteral("edit"), FluentIcon::Edit},
        {QStringLiteral("long_screenshot"), QStringLiteral("长截图.svg")},
    };
    return icon_from(icons, id);
}

// Serves both the "Screenshot Window" and the "Long Screenshot Window" sections, so an id used in
// both tables shows the same icon in both.
IconArg capture_action_icon(const QString& id)
{
    static const QHash<QString, IconArg> icons{
        {QStringLiteral("copy"), inapp_key_icon(SettingKeyId::inapp_confirm)},
        {QStringLiteral("pin"), inapp_key_icon(SettingKeyId::inapp_pin)},
        {QStringLiteral("save"), inapp_key_icon(SettingKeyId::inapp_save)},
        {QStringLiteral("quick_save"), inapp_key_icon(SettingKeyId::inapp_quick_save)},
        {QStringLiteral("close"), FluentIcon::Close},
    };
    return icon_from(icons, id);
}

IconArg pin_action_icon(const QString& id)
{
    // "zoom" and "fine_zoom" share one icon on purpose of lookup by id: the two rows are told
    // apart by their labels alone.
    static const QHash<QString, IconArg> icons{
        {QStringLiteral("zoom"), FluentIcon::Search},
        {QStringLiteral("fine_zoom"), FluentIcon::Search},
        {QStringLiteral("opacity"), FluentIcon::Transparent},
        {QStringLiteral("close"), FluentIcon::Close},
        {QStringLiteral("reset"), inapp_key_icon(SettingKeyId::inapp_pin_reset_size)},
        {QStringLiteral("thumbnail"), inapp_key_icon(SettingKeyId::inapp_thumbnail)},
        {QStringLiteral("region"), QStringLiteral("选择.svg")},
        {QStringLiteral("drag_out"), FluentIcon::Send},
        {QStringLiteral("copy_text"), inapp_key_icon(SettingKeyId::inapp_copy_pin_text)},
    };
    return icon_from(icons, id);
}

IconArg clipboard_action_icon(const QString& id)
{
    static const QHash<QString, IconArg> icons{
        {QStringLiteral("paste"), FluentIcon::Paste},
        {QStringLiteral("pin"), FluentIcon::Pin},
        {QStringLiteral("quick_edit"), FluentIcon::Edit},
        {QStringLiteral("menu"), FluentIcon::Layout},
    };
    return icon_from(icons, id);
}

} // namespace

// Named, not anonymous: the page's build is a coroutine, and its frame holds the sections.
namespace mouse_page_parts {

// One section of the page as data, which lets a single loop in create_mouse_page build all five.
struct MouseShortcutSection {
    QString title;
    // Held by reference, so the table has to outlive the section. The sections stay in the
    // coroutine frame across its suspensions, which rules out a table that is a temporary.
    const MouseActionTable& table;
    IconOf icon;
    // A plain function pointer that takes the store as its first argument. The ToolSettingsManager
    // functions named in mouse_sections() convert to it because they are static members; a
    // non-static one would not compile here.
    BindingOf binding;
    // Name under which the finished group is registered with the context; empty means the group is
    // not registered.
    QString registered_as;
};

} // namespace mouse_page_parts

namespace {

using MouseShortcutSection = mouse_page_parts::MouseShortcutSection;

// The order of the entries is the order of the groups on the page. The titles are translated
// during the call, so a page built after a language change gets the new texts.
std::vector<MouseShortcutSection> mouse_sections()
{
    return {
        {velqa::tr("Global Mouse Shortcuts", "ShortcutTabs"),
         quick_capture_action_specs(),
         quick_capture_action_icon,
         &ToolSettingsManager::quick_capture_binding,
         {}},
        {velqa::tr("Screenshot Window", "ShortcutTabs"),
         capture_mouse_action_specs(),
         capture_action_icon,
         &ToolSettingsManager::mouse_capture_binding,
         {}},
        {velqa::tr("Long Screenshot Window", "ShortcutTabs"),
         long_screenshot_mouse_action_specs(),
         capture_action_icon,
         &ToolSettingsManager::mouse_long_binding,
         {}},
        {velqa::tr("Pinned Window", "ShortcutTabs"), pin_mouse_action_specs(), pin_action_icon,
         &ToolSettingsManager::mouse_pin_binding, QStringLiteral("mouse_pin_group")},
        {velqa::tr("Clipboard Window", "ShortcutTabs"),
         clipboard_mouse_action_specs(),
         clipboard_action_icon,
         &ToolSettingsManager::mouse_clipboard_binding,
         {}},
    };
}

// Labels of the action tables, which live in the settings store, for the translation files.
[[maybe_unused]] constexpr const char* kActionLabels[] = {
    QT_TRANSLATE_NOOP("SettingsDialog", "Screenshot"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Copy and Pin"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Region Text Recognition"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Region Translation"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Scan QR code / barcode"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Capture and Edit"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Long Screenshot"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Close Screenshot"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Zoom Pinned Image"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Fine Zoom Pinned Image"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Adjust Opacity"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Close Pinned Image"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Reset Pinned Image Size"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Toggle Pin Thumbnail"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Select Thumbnail Region"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Drag Out Content"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Copy Selected Text"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Paste"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Quick Edit Text"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Open Context Menu"),
};

// A capture's copy by double click also closes the capture: the flag follows that binding.
SettingBinding mouse_row_binding(const QString& key)
{
    // Starts from the ordinary binding for the key; the copy action below replaces its write step
    // and keeps the rest.
    SettingBinding binding = by_key(key, ControlAdapter::mouse_binding);
    if (key == QLatin1String("mouse_capture_copy")) {
        // The lambda copies key because it runs at save time, long after the caller's string is
        // gone. Saving "doubleleft" turns the flag on, and saving another value turns it off, so
        // both settings change in the same write.
        binding.write = [key](const SaveContext& context, const QVariant& value) {
            context.store.set_value(key, value);
            context.store.set_double_click_copy_close(value.toString() == QLatin1String("doubleleft"));
        };
    }
    return binding;
}

void add_mouse_shortcut_row(PageContext* context, SettingCardGroup* group, const MouseActionSpec& row,
                            const MouseShortcutSection& section)
{
    auto* card = new WhiteCard(group);
    QHBoxLayout* layout =
        white_card_row_layout(card, section.icon(row.id), settings_tr(row.label.toUtf8().constData()));
    // At this point the title is the last item in the row's layout, so this lookup has to come
    // before the editor is added below. Wrapping lets a long translated label grow downwards
    // instead of pushing the editor aside.
    if (auto* title = qobject_cast<QLabel*>(layout->itemAt(layout->count() - 1)->widget()))
        title->setWordWrap(true);
    auto* editor = new MouseBindingEditor(row.kind, card);
    editor->fit_every_choice(320);
    // Fixes the width to the editor's size hint and keeps its own vertical policy, so spare width
    // in the row does not stretch the editor.
    editor->setSizePolicy(QSizePolicy::Fixed, editor->sizePolicy().verticalPolicy());
    editor->set_binding(section.binding(context->settings(), row.id));
    // The table derives the settings key from the row, and mouse_row_binding compares that same
    // key with "mouse_capture_copy", so renaming the key in the table means changing it there too.
    context->bind_setting(mouse_row_binding(section.table.settings_key(row)), editor);
    layout->addWidget(editor, 0);
    group->addSettingCard(card);
}

} // namespace

// Coroutine that suspends after each row and again after each group. The context pointer is used
// after every suspension, so the context has to outlive the build.
PageBuild create_mouse_page(PageContext* context)
{
    PageFrame frame = begin_page(context);
    // Ownership of the check passes to the context, and this happens before the first row exists,
    // so the check is in place however far the build has got.
    context->adopt_settings_page(std::make_unique<MouseConflictCheck>(context, frame.scroll.content));
    // Kept as a local so that it lives in the coroutine frame; the loop references into it stay
    // valid after each co_await.
    const std::vector<MouseShortcutSection> sections = mouse_sections();
    for (const MouseShortcutSection& section : sections) {
        auto* group = new SettingsCardGroup(section.title, frame.scroll.content, QStringLiteral("neutral"));
        for (const MouseActionSpec& row : section.table.rows) {
            add_mouse_shortcut_row(context, group, row, section);
            co_await NextSection{};
        }
        // Registration waits until the rows are in, so a lookup by this name does not find a
        // half-filled group.
        if (!section.registered_as.isEmpty())
            context->register_named_control(section.registered_as, group);
        // Until this line the group is a child of the content widget without a place in its
        // layout; it joins the layout once its rows are complete.
        frame.layout->addWidget(group);
        co_await NextSection{};
    }
    co_return finish_page(frame);
}

} // namespace velqa
