/*
 * Shows saved folders as named chips that wrap over several rows, with a plus button after the
 * last one. A chip only reports clicks, edits and deletions; the bar owns the list of tags, and
 * choosing a chip just emits its path. Each change to the list ends in save_tags, which stores it
 * and has rebuild create all chips anew. That is why a chip may refer to its tag by index, and why
 * edits and deletions asked for by a chip are run from the event loop and not inside its signal.
 */
#include "save/path_tag_bar.h"

#include "save/path_tag_name_dialog.h"
#include "save/save_dialog_look.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/menus.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/standard_dialog.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velqa {

namespace {

// The translation context under which the texts of this file are looked up; a text moved to
// another context would lose its translations.
constexpr const char* kContext = "SaveImageDialog";

QString tr_tag(const char* text)
{
    return tr(text, kContext);
}

// The button starts hidden. The chip's enter and leave events show and hide it, and its fixed size
// lets rebuild reckon with its width before it was ever shown.
QToolButton* make_action_button(FluentIcon icon, const QString& color, const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("pathTagAction"));
    const IconArg arg = icon;
    button->setIcon(tinted_fluent_icon(&arg, color));
    button->setToolTip(tooltip);
    button->setFixedSize(dialog_px(16), dialog_px(16));
    button->setIconSize(QSize(dialog_px(14), dialog_px(14)));
    button->setAutoRaise(true);
    button->hide();
    return button;
}

} // namespace

// Keeps its own copy of the tag, so the chip does not depend on the bar's list. Colours are picked
// once here, which is why the bar builds new chips when the theme changes.
PathTagChip::PathTagChip(const PathTag& tag, QWidget* parent) : QFrame(parent), tag_(tag)
{
    setObjectName(QStringLiteral("pathTag"));
    setFixedHeight(dialog_px(26));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QDir::toNativeSeparators(tag.path));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(dialog_px(8), 0, dialog_px(8), 0);
    layout->setSpacing(dialog_px(4));

    auto* folder = new PlainLabel(this);
    const IconArg arg = FluentIcon::Folder;
    const int side = dialog_px(16);
    folder->setPixmap(tinted_fluent_icon(&arg, save_warning_color(theme_tokens())).pixmap(side, side));
    folder->setFixedSize(side, side);
    auto* name = new PlainLabel(tag.name, this);
    name->setObjectName(QStringLiteral("pathTagText"));
    // The name is typed by the user; as plain text, a name such as "<b>x</b>" is shown literally
    // and not as markup.
    name->setTextFormat(Qt::PlainText);
    edit_ = make_action_button(FluentIcon::Edit, QStringLiteral("#4A9AD0"), tr_tag("Edit"), this);
    delete_ = make_action_button(FluentIcon::Close, QStringLiteral("#D34D4D"), tr_tag("Delete"), this);
    connect(edit_, &QToolButton::clicked, this, &PathTagChip::edit_requested);
    connect(delete_, &QToolButton::clicked, this, &PathTagChip::delete_requested);
    layout->addWidget(folder);
    layout->addWidget(name);
    layout->addWidget(edit_);
    layout->addWidget(delete_);
}

PathTagChip::~PathTagChip() = default;

void PathTagChip::mouseReleaseEvent(QMouseEvent* event)
{
    // A click counts on release and only inside the chip, so the user can still cancel it by
    // dragging the pointer away before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QFrame::mouseReleaseEvent(event);
}

void PathTagChip::enterEvent(QEnterEvent* event)
{
    edit_->show();
    delete_->show();
    QFrame::enterEvent(event);
}

void PathTagChip::leaveEvent(QEvent* event)
{
    edit_->hide();
    delete_->hide();
    QFrame::leaveEvent(event);
}

void PathTagChip::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    style_menu(&menu, theme_tokens());
    apply_dialog_scale(&menu);
    QAction* edit = menu.addAction(tr_tag("Edit"));
    QAction* remove = menu.addAction(tr_tag("Delete"));
    // Blocks until the menu closes. Dismissing it returns null, which equals neither action, so
    // nothing is emitted.
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == edit)
        emit edit_requested();
    else if (chosen == remove)
        emit delete_requested();
}

PathTagBar::PathTagBar(ToolSettingsManager* settings, int wrap_width, QWidget* parent)
    : QWidget(parent), settings_(settings), tags_(load_path_tags(settings)), wrap_width_(wrap_width)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(dialog_px(8));
    add_ = new QToolButton(this);
    add_->setObjectName(QStringLiteral("pathTagAdd"));
    add_->setFixedSize(dialog_px(26), dialog_px(26));
    add_->setToolTip(tr_tag("Add path tag"));
    add_->setIconSize(QSize(dialog_px(16), dialog_px(16)));
    add_->setIcon(plus_icon(parse_color(theme_tokens().text_secondary)));
    // Reads current_path_ at the time of the click, so the button adds the folder last given to
    // set_current_path.
    connect(add_, &QToolButton::clicked, this, [this] { add_tag_for_path(current_path_); });
    // A rebuild makes new chips but reuses this button, so its icon has to be renewed separately.
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, [this](const UIThemeTokens& tokens) {
        add_->setIcon(plus_icon(parse_color(tokens.text_secondary)));
        rebuild();
    });
    // Has to come after the layout and the plus button exist, because rebuild fills the one and
    // places the other.
    rebuild();
}

PathTagBar::~PathTagBar() = default;

// Reads the rows back from the layouts, in display order. The plus button is among the widgets;
// the stretch that closes a row has no widget and is left out.
std::vector<std::vector<QWidget*>> PathTagBar::rows() const
{
    std::vector<std::vector<QWidget*>> rows;
    for (int i = 0; i < layout_->count(); ++i) {
        auto* row = qobject_cast<QHBoxLayout*>(layout_->itemAt(i)->layout());
        if (!row)
            continue;
        std::vector<QWidget*>& widgets = rows.emplace_back();
        for (int j = 0; j < row->count(); ++j)
            if (QWidget* widget = row->itemAt(j)->widget())
                widgets.push_back(widget);
    }
    return rows;
}

void PathTagBar::clear_rows()
{
    for (PathTagChip* chip : chips_) {
        // deleteLater leaves the chip alive until the event loop runs again, so it is hidden now
        // to keep it from showing among its successors.
        chip->hide();
        chip->deleteLater();
    }
    chips_.clear();
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            // Deleting a layout item leaves its widget alone. The plus button therefore survives
            // and can be placed again, while the chips are disposed of by the loop above.
            while (QLayoutItem* inner = row->takeAt(0))
                delete inner;
        }
        delete item;
    }
}

// Puts the widget in the current row or opens a new one; row and row_width carry the state from
// call to call. With a wrap width of 300, spacing 8 and slots of 140, the second widget fits (140
// + 8 + 140 = 288), while the third would need 436 and starts a new row. A widget wider than the
// wrap width gets a row of its own.
void PathTagBar::place(QWidget* widget, int slot_width, QHBoxLayout*& row, int& row_width)
{
    const int s = dialog_px(8);
    const bool fits = row && (row->count() == 0 || row_width + s + slot_width <= wrap_width_);
    if (!fits) {
        // The stretch takes up the space left in the finished row, so that its widgets stay
        // together at the start and are not spread out.
        if (row)
            row->addStretch(1);
        row = new QHBoxLayout;
        row->setSpacing(s);
        layout_->addLayout(row);
        row_width = 0;
    }
    // The width is added before the widget: count() must still tell whether another one precedes
    // it and spacing is due.
    row_width += (row->count() > 0 ? s : 0) + slot_width;
    row->addWidget(widget);
}

void PathTagBar::rebuild()
{
    clear_rows();
    QHBoxLayout* row = nullptr;
    int row_width = 0;
    for (int i = 0; i < int(tags_.size()); ++i) {
        auto* chip = new PathTagChip(tags_[i], this);
        // Copied into the lambda, so the chip's click does not depend on the list at that later
        // time.
        const QString path = tags_[i].path;
        connect(chip, &PathTagChip::clicked, this, [this, path] { emit path_chosen(path); });
        // Deferred so that a chip is never destroyed inside its own signal.
        connect(chip, &PathTagChip::edit_requested, this,
                [this, i] { QTimer::singleShot(0, this, [this, i] { edit_tag(i); }); });
        connect(chip, &PathTagChip::delete_requested, this,
                [this, i] { QTimer::singleShot(0, this, [this, i] { remove_tag(i); }); });
        chips_.push_back(chip);
        // The hidden action buttons are counted, so that showing them on hover never reflows.
        const int slot = chip->sizeHint().width() + 2 * (chip->layout()->spacing() + chip->edit_button()->width());
        place(chip, slot, row, row_width);
    }
    // place opens a row when there is none, so row is not null after this call, even without any
    // tags.
    place(add_, add_->width(), row, row_width);
    row->addStretch(1);
    // The new chips do not carry the mark of the current folder yet.
    set_current_path(current_path_);
}

void PathTagBar::set_current_path(const QString& path)
{
    current_path_ = path;
    for (PathTagChip* chip : chips_) {
        chip->setProperty("current", same_tag_path(chip->tag().path, path));
        // Qt does not reapply a style sheet when a dynamic property changes. Without unpolish and
        // polish, a rule that depends on "current" would keep the old look.
        chip->style()->unpolish(chip);
        chip->style()->polish(chip);
    }
}

void PathTagBar::add_tag_for_path(const QString& path)
{
    const QString cleaned = clean_tag_path(path);
    if (cleaned.isEmpty() || cleaned == QLatin1String("."))
        return;
    // Proposes the last folder name, "Shots" for "/home/me/Shots". A root such as "/" has none, so
    // the whole path is proposed.
    QString proposal = QFileInfo(cleaned).fileName();
    if (proposal.isEmpty())
        proposal = QDir::toNativeSeparators(cleaned);
    // Asks until the name is stored, the user cancels, or a message ends the attempt. A name that
    // was taken is offered again, so the user can alter it instead of retyping it.
    for (;;) {
        const std::optional<QString> answer = ask_tag_name(proposal);
        if (!answer || try_store_tag(*answer, path) != StoreResult::AskAgain)
            return;
        proposal = *answer;
    }
}

// A path has one tag and a name belongs to one path. A free name renames the path's existing tag
// after a question, or adds a new one; a name in use changes nothing. AskAgain means that another
// path has the name and the user wants to try a different one; Done means that the list was left
// as it was.
PathTagBar::StoreResult PathTagBar::try_store_tag(const QString& name, const QString& path)
{
    const int index = find_tag_by_name(name);
    if (index < 0) {
        for (PathTag& tag : tags_) {
            if (!same_tag_path(tag.path, path))
                continue;
            if (!confirm_choice(tr_tag("Path Already Exists"),
                                tr_tag("This path already exists with the name \"%1\". Do you want to change its name "
                                       "to \"%2\"?")
                                    .arg(tag.name, name)))
                return StoreResult::Done;
            tag.name = name;
            save_tags();
            return StoreResult::Stored;
        }
        tags_.push_back({name, QDir::toNativeSeparators(clean_tag_path(path))});
        save_tags();
        return StoreResult::Stored;
    }
    if (same_tag_path(tags_[index].path, path)) {
        StandardDialog::showMessage(this, tr_tag("Notice"), tr_tag("This path already has this name"));
        return StoreResult::Done;
    }
    const bool again = confirm_choice(tr_tag("Name Already Exists"),
                                      tr_tag("This name is already used by another path \"%1\". Please choose a "
                                             "different name for the current path.")
                                          .arg(QDir::toNativeSeparators(tags_[index].path)));
    return again ? StoreResult::AskAgain : StoreResult::Done;
}

void PathTagBar::edit_tag(int index)
{
    // The call comes from a timer, after the signal that carried the index, so the index is
    // checked against the list as it is now.
    if (index < 0 || index >= int(tags_.size()))
        return;
    std::optional<QString> answer = ask_tag_name(tags_[index].name);
    while (answer) {
        const int taken = find_tag_by_name(*answer);
        // Finding the tag itself means that the name was left unchanged, which is no conflict.
        if (taken < 0 || taken == index) {
            tags_[index].name = *answer;
            save_tags();
            return;
        }
        if (!confirm_choice(tr_tag("Name Already Exists"),
                            tr_tag("The name \"%1\" is already used by path \"%2\". Do you want to set a new name for "
                                   "the current path?")
                                .arg(*answer, QDir::toNativeSeparators(tags_[taken].path))))
            return;
        answer = ask_tag_name(*answer);
    }
}

void PathTagBar::remove_tag(int index)
{
    if (index < 0 || index >= int(tags_.size()))
        return;
    tags_.erase(tags_.begin() + index);
    save_tags();
}

// Compares exactly, so "Shots" and "shots" are two different names. Returns -1 when no tag has the
// name.
int PathTagBar::find_tag_by_name(const QString& name) const
{
    for (int i = 0; i < int(tags_.size()); ++i)
        if (tags_[i].name == name)
            return i;
    return -1;
}

void PathTagBar::save_tags()
{
    store_path_tags(settings_, tags_);
    // After the last tag is removed the list is read back, so the bar shows what the settings
    // yield for an empty list.
    if (tags_.empty())
        tags_ = load_path_tags(settings_);
    rebuild();
}

std::optional<QString> PathTagBar::ask_tag_name(const QString& initial)
{
    auto* dialog = new PathTagNameDialog(initial, this);
    const QPoint centre = window()->frameGeometry().center();
    dialog->move(centre - QPoint(dialog->width() / 2, dialog->height() / 2));
    // The dialog is a child of the bar and is destroyed with it if that happens while exec_dialog
    // runs its event loop. The guard is then null: no name is read, and the delete below does
    // nothing.
    QPointer<PathTagNameDialog> guard(dialog);
    const int result = exec_dialog(dialog, this);
    std::optional<QString> name;
    if (guard && result == QDialog::Accepted)
        name = guard->name();
    delete guard.data();
    return name;
}

bool PathTagBar::confirm_choice(const QString& title, const QString& text)
{
    const QVariant answer = StandardDialog::execWithButtons(
        this, title, text,
        {{0, tr_tag("Cancel"), QDialogButtonBox::RejectRole}, {1, tr_tag("OK"), QDialogButtonBox::AcceptRole}});
    // Only the OK button carries 1. Cancel gives 0, and so does an answer without a value, so both
    // count as no.
    return answer.toInt() == 1;
}

} // namespace velqa
