#include "clipboard/history/quick_edit_popup.h"

#include "clipboard/history/emoji_highlighter.h"
#include "clipboard/history/popup_placement.h"
#include "clipboard/item_text_edit.h"
#include "clipboard/theme/clipboard_style_sheets.h"
#include "ui/i18n.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"

#include <QBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>

namespace velqa::clipboard {

namespace {

constexpr const char* kQuickEditContext = "ClipboardQuickEdit";

QPushButton* make_button(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

using QuickEditChoice = std::optional<QuickEditEnding>;

template <QuickEditEnding ending> bool quick_edit_ends_with(QuickEditChoice& chosen, const NoCommandState&)
{
    chosen = ending;
    return true;
}

constexpr unsigned kQuickEditEditorKeys = 1;
constexpr int kQuickEditCancelKeys[] = {Qt::Key_Escape};

// In the order the editor's keys try them; the buttons show the first three. They are pressed in
// the text being edited, so the page records no key that edits text for them.
const QuickEditCommand kQuickEditCommands[] = {
    {.id = "save_and_paste",
     .label = VELQA_COMMAND_TEXT("ClipboardQuickEdit", "Save and Paste"),
     .page_label = VELQA_COMMAND_TEXT("SettingsDialog", "Save and Paste"),
     .icon = FluentIcon::Send,
     .page = ShortcutGroup::clipboard_window,
     .page_refuses = shortcut_refuses::text_keys,
     .key = SettingKeyId::inapp_clipboard_edit_save_paste,
     .key_scopes = kQuickEditEditorKeys,
     .run = quick_edit_ends_with<QuickEditEnding::save_and_paste>},
    {.id = "save",
     .label = VELQA_COMMAND_TEXT("ClipboardQuickEdit", "Save"),
     .page_label = VELQA_COMMAND_TEXT("SettingsDialog", "Save Edit"),
     .icon = FluentIcon::Save,
     .page = ShortcutGroup::clipboard_window,
     .page_refuses = shortcut_refuses::text_keys,
     .key = SettingKeyId::inapp_clipboard_edit_save,
     .key_scopes = kQuickEditEditorKeys,
     .run = quick_edit_ends_with<QuickEditEnding::save>},
    {.id = "paste",
     .label = VELQA_COMMAND_TEXT("ClipboardQuickEdit", "Paste"),
     .page_label = VELQA_COMMAND_TEXT("SettingsDialog", "Paste Without Saving"),
     .icon = FluentIcon::Paste,
     .page = ShortcutGroup::clipboard_window,
     .page_refuses = shortcut_refuses::text_keys,
     .key = SettingKeyId::inapp_clipboard_edit_paste,
     .key_scopes = kQuickEditEditorKeys,
     .run = quick_edit_ends_with<QuickEditEnding::paste>},
    // Taken also when no edit is open.
    {.id = "cancel",
     .fixed_keys = kQuickEditCancelKeys,
     .key_scopes = kQuickEditEditorKeys,
     .run = quick_edit_ends_with<QuickEditEnding::cancel>},
};

const QuickEditCommand& quick_edit_command(const char* id)
{
    return *find_command(quick_edit_commands(), QString::fromLatin1(id));
}

} // namespace

std::span<const QuickEditCommand> quick_edit_commands()
{
    return kQuickEditCommands;
}

std::vector<ShortcutRow> quick_edit_shortcut_rows()
{
    return shortcut_rows(quick_edit_commands());
}

QuickEditPopup::QuickEditPopup(QWidget* window, InAppShortcutReader read_shortcut)
    : QWidget(window, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      read_shortcut_(std::move(read_shortcut))
{
    setAttribute(Qt::WA_StyledBackground);
    editor_ = new ItemTextEdit(this);
    new EmojiHighlighter(editor_->document());
    editor_->installEventFilter(this);
    hint_ = new PlainLabel(this);
    hint_->hide();
    save_button_ = make_button(this);
    paste_button_ = make_button(this);
    save_paste_button_ = make_button(this);
    save_paste_button_->setObjectName(QStringLiteral("primary"));

    layout_ = new QVBoxLayout(this);
    layout_->addWidget(editor_);
    layout_->addWidget(hint_);
    button_row_ = new QHBoxLayout;
    button_row_->addStretch();
    button_row_->addWidget(save_button_);
    button_row_->addWidget(paste_button_);
    button_row_->addWidget(save_paste_button_);
    layout_->addLayout(button_row_);

    buttons_ = {{save_button_, &quick_edit_command("save")},
                {paste_button_, &quick_edit_command("paste")},
                {save_paste_button_, &quick_edit_command("save_and_paste")}};
    for (const auto& [button, command] : buttons_)
        connect(button, &QPushButton::clicked, this, [this, command] { run_command(*command); });
}

void QuickEditPopup::open(const ClipboardItem& item, QPoint anchor, const QRect& window_frame, const Theme& theme)
{
    // Replacing an open edit silently would drop what the user typed into it.
    commit();
    item_id_ = item.id;
    editing_ = true;
    ++session_;
    editor_->set_text(item.content);
    editor_->moveCursor(QTextCursor::End);
    bindings_ = CommandBindings(command_key_ids(quick_edit_commands()), read_shortcut_);
    set_texts(item);
    apply_look(theme);
    move(popup_position(size(), anchor, window_frame, QStringLiteral("left")));
    show();
    raise();
    activateWindow();
    editor_->setFocus(Qt::OtherFocusReason);
}

void QuickEditPopup::commit()
{
    if (editing_)
        finish(QuickEditEnding::dismissed);
}

void QuickEditPopup::set_texts(const ClipboardItem& item)
{
    // Each button shows its command's text and, as its tool tip, its key's binding.
    for (const auto& [button, command] : buttons_) {
        button->setText(command->label.translated());
        button->setToolTip(read_shortcut_ ? inapp_shortcut_display_text(read_shortcut_(command_key_id(*command->key)))
                                          : QString());
    }
    const bool has_html = item.html_content && !item.html_content->isEmpty();
    hint_->setText(has_html ? velqa::tr("Formatting will be removed", kQuickEditContext) : QString());
    hint_->setVisible(!hint_->text().isEmpty());
}

void QuickEditPopup::apply_look(const Theme& theme)
{
    QString sheet = quick_edit_style(theme);
    sheet.replace(QStringLiteral("QuickEditPopup {"), QStringLiteral("velqa--clipboard--QuickEditPopup {"));
    setStyleSheet(sheet);
    const int margin = ui_px(8);
    layout_->setContentsMargins(margin, margin, margin, margin);
    layout_->setSpacing(ui_px(6));
    button_row_->setSpacing(ui_px(6));
    resize(ui_px(420), ui_px(240));
}

void QuickEditPopup::finish(QuickEditEnding ending)
{
    if (!editing_)
        return;
    QuickEditResult result;
    result.item_id = item_id_;
    if (ending != QuickEditEnding::cancel)
        result.text = editor_->text();
    result.paste = ending == QuickEditEnding::paste || ending == QuickEditEnding::save_and_paste;
    result.save = ending != QuickEditEnding::paste;
    result.dismissed = ending == QuickEditEnding::dismissed;
    editing_ = false;
    hide();
    emit finished(result);
}

void QuickEditPopup::run_command(const QuickEditCommand& command)
{
    QuickEditChoice chosen;
    command.run(chosen, {});
    if (chosen)
        finish(*chosen);
}

bool QuickEditPopup::handle_key(QKeyEvent* event)
{
    QuickEditChoice chosen;
    if (!run_key_commands(quick_edit_commands(), kQuickEditEditorKeys, bindings_.press(event), chosen, NoCommandState{},
                          NoCommandState{}))
        return false;
    finish(*chosen);
    return true;
}

bool QuickEditPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != editor_)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress)
        return handle_key(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Checked on the next pass: a focus change inside the popup settles before it.
        QTimer::singleShot(0, this, [this, session = session_] {
            if (editing_ && session == session_ && !editor_->hasFocus())
                finish(QuickEditEnding::dismissed);
        });
    }
    return false;
}

} // namespace velqa::clipboard
