// The screen annotation page: how a session starts and whether its drawings stay, where its
// toolbar goes and whether captures see it, which buttons the toolbar carries, and the pointer
// highlight with its click rings; also the mode's global hotkey with a way to its editor.
#include "settings_dialog/pages/page_jumps.h"
#include "settings_dialog/pages/page_scaffold.h"
#include "settings_dialog/pages/screen_annotation_hotkey.h"
#include "settings_dialog/pages/settings_pages.h"

#include "annotation/annotation_toolbar.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_context.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"

#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace velqa {

namespace {

const QString kCaptureCategory = QStringLiteral("capture");

using ScreenAnnotationChoice = std::pair<const char*, const char*>;

void add_choice_card(PageContext* context, SettingsCardGroup* group, const IconArg& icon, const char* title,
                     const char* hint, const QString& key, std::initializer_list<ScreenAnnotationChoice> choices)
{
    auto* card = new SettingCard(resolve_icon(icon), settings_tr(title), settings_tr(hint), group);
    std::vector<ComboItem> items;
    for (const auto& [label, value] : choices)
        items.push_back({settings_tr(label), QString::fromLatin1(value)});
    context->bind_combo_box(card, key, items);
    group->addSettingCard(card);
}

SettingCard* add_button_card(SettingsCardGroup* group, const IconArg& icon, const char* title, const QString& hint,
                             const char* button_text, QPushButton** button)
{
    auto* card = new SettingCard(resolve_icon(icon), settings_tr(title), hint, group);
    *button = new PushButton(settings_tr(button_text), card);
    card->addWidget(*button);
    group->addSettingCard(card);
    return card;
}

void build_annotation_general_group(PageContext* context, SettingsCardGroup* group)
{
    add_choice_card(context, group, QStringLiteral("画笔.svg"), QT_TRANSLATE_NOOP("SettingsDialog", "Start With"),
                    QT_TRANSLATE_NOOP("SettingsDialog", "What screen annotation starts with. In pass-through the mouse "
                                                        "keeps working the windows below until a tool is picked."),
                    QStringLiteral("screen_annotation_start_tool"),
                    {{QT_TRANSLATE_NOOP("SettingsDialog", "Pass-Through"), "cursor"},
                     {QT_TRANSLATE_NOOP("SettingsDialog", "Pen"), "pen"},
                     {QT_TRANSLATE_NOOP("SettingsDialog", "Last Used Tool"), "last"}});
    context->add_switch_card(group, FluentIcon::Brush, QT_TRANSLATE_NOOP("SettingsDialog", "Keep Screen Annotations"),
                             QT_TRANSLATE_NOOP("SettingsDialog",
                                               "Ending the screen annotation keeps its drawings; they "
                                               "come back the next time it starts."),
                             QStringLiteral("screen_annotation_keep_drawings"));
    QPushButton* edit = nullptr;
    SettingCard* hotkey =
        add_button_card(group, QStringLiteral("热键.svg"), QT_TRANSLATE_NOOP("SettingsDialog", "Global Hotkey"),
                        QString(), QT_TRANSLATE_NOOP("SettingsDialog", "Edit"), &edit);
    context->register_named_control(QStringLiteral("screen_annotation_hotkey_card"), hotkey);
    QObject::connect(edit, &QPushButton::clicked, context,
                     [context] { show_hotkey_editor(context, QStringLiteral("screen_annotation_hotkey_edit")); });
    context->adopt_settings_page(std::make_unique<AnnotationHotkeyCard>(context, hotkey));
}

void build_annotation_toolbar_group(PageContext* context, SettingsCardGroup* group)
{
    add_choice_card(context, group, FluentIcon::Layout, QT_TRANSLATE_NOOP("SettingsDialog", "Toolbar Position"),
                    QT_TRANSLATE_NOOP("SettingsDialog", "Where the toolbar appears when screen annotation starts."),
                    QStringLiteral("screen_annotation_toolbar_position"),
                    {{QT_TRANSLATE_NOOP("SettingsDialog", "Where It Was Last"), "last"},
                     {QT_TRANSLATE_NOOP("SettingsDialog", "Bottom Center of the Screen"), "bottom"},
                     {QT_TRANSLATE_NOOP("SettingsDialog", "Top Center of the Screen"), "top"}});
    context->add_switch_card(
        group, FluentIcon::Camera, QT_TRANSLATE_NOOP("SettingsDialog", "Toolbar Invisible to Screen Capture"),
        QT_TRANSLATE_NOOP("SettingsDialog",
                          "Keeps the toolbar and its panels out of recordings, screenshots, screen sharing, remote "
                          "desktop and other screen capture; you still see them. Turn off to let them be captured, for "
                          "example when recording a tutorial."),
        QStringLiteral("screen_annotation_hide_toolbar_in_captures"));
    QPushButton* adjust = nullptr;
    add_button_card(group, FluentIcon::Setting, QT_TRANSLATE_NOOP("SettingsDialog", "Toolbar Buttons"),
                    settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Choose and order the buttons of the screen "
                                                                    "annotation toolbar. Saved at once.")),
                    QT_TRANSLATE_NOOP("SettingsDialog", "Adjust"), &adjust);
    // The layout dialog saves by itself; nothing of it goes through the dialog's save.
    QObject::connect(adjust, &QPushButton::clicked, context, [] { AnnotationToolbar::customize_standalone(); });
}

void build_annotation_cursor_group(PageContext* context, SettingsCardGroup* group)
{
    const QString icon = QStringLiteral("光标高亮.svg");
    context->add_switch_card(group, icon, QT_TRANSLATE_NOOP("SettingsDialog", "Cursor Highlight at Start"),
                             QT_TRANSLATE_NOOP("SettingsDialog",
                                               "Starts with a light around the pointer. The toolbar button turns it on "
                                               "and off during a session, and that choice is kept."),
                             QStringLiteral("screen_annotation_cursor_highlight"));
    add_choice_card(
        context, group, icon, QT_TRANSLATE_NOOP("SettingsDialog", "Highlight Size"),
        QT_TRANSLATE_NOOP("SettingsDialog", "The size of the light around the pointer and of the click rings."),
        QStringLiteral("screen_annotation_highlight_size"),
        {{QT_TRANSLATE_NOOP("SettingsDialog", "Small"), "small"},
         {QT_TRANSLATE_NOOP("SettingsDialog", "Medium"), "medium"},
         {QT_TRANSLATE_NOOP("SettingsDialog", "Large"), "large"}});
    context->add_switch_card(
        group, icon, QT_TRANSLATE_NOOP("SettingsDialog", "Click Rings"),
        QT_TRANSLATE_NOOP("SettingsDialog",
                          "A ring spreads from every click: yellow for the left button, blue for the right."),
        QStringLiteral("screen_annotation_click_ripples"));
}

// Each showing of the page reads the hotkeys again: one edited on the key page and not yet saved
// shows here.
class HotkeyCardRefresher : public QObject {
  public:
    HotkeyCardRefresher(PageContext* context, QWidget* page) : QObject(page), context_(context)
    {
        page->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && context_)
            refresh_annotation_hotkey_card(context_);
        return QObject::eventFilter(watched, event);
    }

  private:
    QPointer<PageContext> context_;
};

const CardGroupStep kAnnotationGroups[] = {
    {QT_TRANSLATE_NOOP("SettingsDialog", "General"), build_annotation_general_group},
    {QT_TRANSLATE_NOOP("SettingsDialog", "Toolbar"), build_annotation_toolbar_group},
    {QT_TRANSLATE_NOOP("SettingsDialog", "Cursor Highlight"), build_annotation_cursor_group},
};

} // namespace

PageBuild create_screen_annotation_page(PageContext* context)
{
    PageFrame frame = begin_page(context);
    new HotkeyCardRefresher(context, frame.scroll.area);
    for (const CardGroupStep& step : kAnnotationGroups) {
        add_card_group_step(context, frame, step, kCaptureCategory);
        co_await NextSection{};
    }
    co_return finish_page(frame);
}

} // namespace velqa
