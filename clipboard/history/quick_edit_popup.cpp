#include "clipboard/history/quick_edit_popup.h"

#include "clipboard/history/popup_placement.h"
#include "clipboard/theme/clipboard_style_sheets.h"
#include "settings/input_constants.h"
#include "ui/i18n.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/text_edit.h"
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

} // namespace

QuickEditPopup::QuickEditPopup(QWidget* window, InAppShortcutReader read_shortcut)
    : QWidget(window, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      read_shortcut_(std::move(read_shortcut))
{
    setAttribute(Qt::WA_StyledBackground);
    editor_ = new TextEdit(this);
    editor_->setAcceptRichText(false);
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

    connect(save_button_, &QPushButton::clicked, this, [this] { finish(Ending::save); });
    connect(paste_button_, &QPushButton::clicked, this, [this] { finish(Ending::paste); });
    connect(save_paste_button_, &QPushButton::clicked, this, [this] { finish(Ending::save_and_paste); });
}

void QuickEditPopup::open(const ClipboardItem& item, QPoint anchor, const QRect& window_frame, const Theme& theme)
{
    // Replacing an open edit silently would drop what the user typed into it.
    commit();
    item_id_ = item.id;
    editing_ = true;
    ++session_;
    editor_->setPlainText(item.content);
    editor_->moveCursor(QTextCursor::End);
    key_bindings_ = load_inapp_key_bindings(
        {INAPP_CLIPBOARD_EDIT_SAVE, INAPP_CLIPBOARD_EDIT_SAVE_PASTE, INAPP_CLIPBOARD_EDIT_PASTE}, read_shortcut_);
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
        finish(Ending::dismissed);
}

void QuickEditPopup::set_texts(const ClipboardItem& item)
{
    const auto tool_tip = [this](const QString& id) {
        return read_shortcut_ ? inapp_shortcut_display_text(read_shortcut_(id)) : QString();
    };
    save_button_->setText(velqa::tr("Save", kQuickEditContext));
    paste_button_->setText(velqa::tr("Paste", kQuickEditContext));
    save_paste_button_->setText(velqa::tr("Save and Paste", kQuickEditContext));
    save_button_->setToolTip(tool_tip(INAPP_CLIPBOARD_EDIT_SAVE));
    paste_button_->setToolTip(tool_tip(INAPP_CLIPBOARD_EDIT_PASTE));
    save_paste_button_->setToolTip(tool_tip(INAPP_CLIPBOARD_EDIT_SAVE_PASTE));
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

void QuickEditPopup::finish(Ending ending)
{
    if (!editing_)
        return;
    QuickEditResult result;
    result.item_id = item_id_;
    if (ending != Ending::cancel)
        result.text = editor_->toPlainText();
    result.paste = ending == Ending::paste || ending == Ending::save_and_paste;
    result.save = ending != Ending::paste;
    result.dismissed = ending == Ending::dismissed;
    editing_ = false;
    hide();
    emit finished(result);
}

bool QuickEditPopup::handle_key(QKeyEvent* event)
{
    const QHash<QString, InAppMouseBinding> no_clicks;
    if (shortcut_matches(event, INAPP_CLIPBOARD_EDIT_SAVE_PASTE, key_bindings_, no_clicks)) {
        finish(Ending::save_and_paste);
    } else if (shortcut_matches(event, INAPP_CLIPBOARD_EDIT_SAVE, key_bindings_, no_clicks)) {
        finish(Ending::save);
    } else if (shortcut_matches(event, INAPP_CLIPBOARD_EDIT_PASTE, key_bindings_, no_clicks)) {
        finish(Ending::paste);
    } else if (event->key() == Qt::Key_Escape) {
        finish(Ending::cancel);
    } else {
        return false;
    }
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
                finish(Ending::dismissed);
        });
    }
    return false;
}

} // namespace velqa::clipboard
