/*
 * Builds the message box, fills it and runs it. A blocking call creates the dialog on the heap,
 * adds buttons whose clicks record an answer, and hands it to run_and_release. Results needed
 * after that sit in shared pointers or in the exit code, because the dialog is gone before the
 * call returns. showNonModal returns at once instead and leaves deletion to the closing of the
 * dialog. Long texts and links go into a scrolling column that takes the place of the ordinary
 * text label. The remaining functions pick starting folders and run file dialogs, copying the
 * choice out before deletion.
 */
#include "ui/kit/standard_dialog.h"

#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/fluent_dialog.h"
#include "ui/kit/inputs.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/plain_label.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace velqa {
namespace {

constexpr const char* kContext = "StandardDialog";

// Colour and pixel size are baked into the string, so it has to be built again after a theme
// change. The weight carries its own trailing space: with dialog_px(20) at 20, bold gives "font:
// 600 20px", while regular text simply leaves the weight out.
QString text_style(int px, bool bold)
{
    return QStringLiteral("color: %1; font: %2%3px %4; background: transparent;")
        .arg(theme_tokens().text_primary, bold ? QStringLiteral("600 ") : QString(), QString::number(dialog_px(px)),
             ui_font_family_css);
}

// execWithButtons asks this twice, once to find the answer for closing the dialog and once to
// choose between reject() and accept(), so both decisions agree on what counts as a refusal.
bool closes_by_rejecting(int role)
{
    return role == QDialogButtonBox::RejectRole || role == QDialogButtonBox::NoRole;
}

// Has to run before exec(), which would otherwise make a non-modal dialog block every window of
// the application. A modality that was chosen explicitly is kept.
void make_window_modal(QDialog* dialog)
{
    if (dialog->windowModality() == Qt::NonModal)
        dialog->setWindowModality(Qt::WindowModal);
}

// Runs the dialog and deletes it afterwards unless its parent already took it along.
int run_and_release(QPointer<QDialog> dialog)
{
    make_window_modal(dialog);
    // If the parent destroys the dialog during the nested loop, exec() still returns, with
    // QDialog::Rejected, and the guarded pointer is null by then, which makes the delete below a
    // no-op.
    const int code = dialog->exec();
    delete dialog.data();
    return code;
}

} // namespace

// A bare host name without a scheme is refused because its scheme parses as empty, and so is
// "https:page", which names no host. showTextWithLink parses with the same TolerantMode, so the
// address tested here is the one it opens.
bool is_openable_link(const QString& address)
{
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QString link_label_html(const QString& address)
{
    // toHtmlEscaped() leaves apostrophes alone, hence the extra replacement. arg() fills both
    // places in one pass and does not scan the inserted text again, so a "%20" inside the address
    // survives.
    const QString escaped = address.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#x27;"));
    return QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped);
}

StandardDialog::StandardDialog(QWidget* parent, const QString& title, const QString& text, Qt::TextFormat text_format)
    : FrostedFramelessDialog(parent)
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("standardDialog"));
    frame.resizable = false;
    scale_dialog_font(this);
    // windowIcon() falls back to the application's icon, so this one is used only when neither the
    // dialog nor the application has set any.
    if (windowIcon().isNull())
        setWindowIcon(svg_icon(QStringLiteral("托盘.svg"), 0));

    auto* bar = new FluentTitleBar(this);
    setTitleBar(bar);
    bar->minimize_button->hide();
    bar->maximize_button->hide();
    bar->icon_label->hide();
    bar->title_label->hide();
    bar->double_click_maximizes = false;
    apply_dialog_scale(bar);

    dialog_layout_ = new QVBoxLayout(this);
    dialog_layout_->setContentsMargins(0, 0, 0, 0);
    dialog_layout_->setSpacing(0);
    content = new QWidget(this);
    content->setObjectName(QStringLiteral("standard_dialog_content"));
    content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(dialog_px(24), dialog_px(22), dialog_px(24), dialog_px(24));
    content_layout->setSpacing(dialog_px(10));

    title_label = new PlainLabel(title, content);
    title_label->setObjectName(QStringLiteral("standard_dialog_title"));
    title_label->setTextFormat(Qt::PlainText);
    title_label->setWordWrap(true);
    // Keeps a wrapped title from running under the close button. The content margin already covers
    // part of the button, so only the excess is reserved: a 46 px button with a 24 px margin
    // leaves 22 px, and a button narrower than the margin leaves 0.
    title_label->setContentsMargins(0, 0, std::max(0, bar->close_button->width() - dialog_px(24)), 0);
    title_label->setVisible(!title.isEmpty());
    // Connected after the first setWindowTitle(), so the label takes its initial text from its
    // constructor. From here on setWindowTitle() is enough to change the visible heading, and an
    // empty title removes its space from the layout.
    connect(this, &QWidget::windowTitleChanged, title_label, [this](const QString& t) {
        title_label->setText(t);
        title_label->setVisible(!t.isEmpty());
    });
    text_label = new PlainLabel(text, content);
    text_label->setTextFormat(text_format);
    text_label->setWordWrap(true);
    content_layout->addWidget(title_label);
    content_layout->addWidget(text_label);
    // The stretch of 1 against 0 for the button row sends extra height to the content and keeps
    // the buttons at the bottom edge.
    dialog_layout_->addWidget(content, 1);
    button_row = new DialogButtonRow(this);
    dialog_layout_->addWidget(button_row, 0);
    // The content widget was created after the bar and would lie over it, covering the close
    // button, if the bar were not raised again.
    bar->raise();
    _apply_theme();
    follow_theme(this, [this] { _apply_theme(); });
}

// The label styles hold colours as text and are therefore rebuilt, whereas the frame reads the
// theme while painting and needs only the update().
void StandardDialog::_apply_theme()
{
    set_class_style_sheet(title_label, text_style(20, true));
    set_class_style_sheet(text_label, text_style(14, false));
    update();
}

// Wrapped labels grow taller as they get narrower, so the width is settled first and the height is
// then asked for at exactly that width. With dialog_px(440) at 440, a layout that needs 300 is
// measured at 440 and one that needs 520 at 520.
QSize StandardDialog::sizeHint() const
{
    const int w = std::max(dialog_layout_->minimumSize().width(), dialog_px(440));
    const int h = dialog_layout_->hasHeightForWidth() ? dialog_layout_->totalHeightForWidth(w)
                                                      : dialog_layout_->sizeHint().height();
    return {w, h};
}

void StandardDialog::paintEvent(QPaintEvent*)
{
    paint_dialog_frame(this, surface_radius(), content->geometry(), theme_tokens().card_fill);
}

// The returned value is dropped, since OK, Escape and the close button all mean the same here.
void StandardDialog::showMessage(QWidget* parent, const QString& title, const QString& text, Qt::TextFormat text_format)
{
    execWithButtons(parent, title, text,
                    {{QStringLiteral("ok"), velqa::tr("OK", kContext), QDialogButtonBox::AcceptRole}}, text_format);
}

// Closing the dialog without a click counts as No, because the NoRole entry supplies the closing
// answer. Only a variant that really holds a bool can turn into true.
bool StandardDialog::askYesNo(QWidget* parent, const QString& title, const QString& text, Qt::TextFormat text_format)
{
    const QVariant answer = execWithButtons(parent, title, text,
                                            {{true, velqa::tr("Yes", kContext), QDialogButtonBox::YesRole},
                                             {false, velqa::tr("No", kContext), QDialogButtonBox::NoRole}},
                                            text_format);
    return answer.typeId() == QMetaType::Bool && answer.toBool();
}

QVariant StandardDialog::execWithButtons(QWidget* parent, const QString& title, const QString& text,
                                         const std::vector<StandardDialogButton>& buttons, Qt::TextFormat text_format)
{
    QPointer<StandardDialog> dialog = new StandardDialog(parent, title, text, text_format);
    // Kept outside the dialog so that the closing answer survives a dialog its parent deleted.
    auto answer = std::make_shared<QVariant>();
    // The first button with a rejecting role lends its value to Escape and the close button. With
    // Save (accept), Discard (destructive) and Cancel (reject), closing returns Cancel's value.
    // Without such a button the result is an invalid QVariant, which callers must be ready for.
    const auto closing = std::find_if(buttons.begin(), buttons.end(),
                                      [](const StandardDialogButton& b) { return closes_by_rejecting(b.role); });
    if (closing != buttons.end())
        *answer = closing->value;
    dialog->answer = *answer;
    for (const StandardDialogButton& entry : buttons) {
        PushButton* button = dialog->button_row->add_button(entry.label, entry.role);
        StandardDialog* raw = dialog;
        // The handler owns a copy of the entry and a share of the answer, and passing raw as
        // context ends the connection with the dialog. The answer is stored before accept() or
        // reject(), so code reacting to the dialog's finish already reads the new value.
        connect(button, &QAbstractButton::clicked, raw, [raw, answer, entry] {
            *answer = entry.value;
            raw->answer = entry.value;
            if (closes_by_rejecting(entry.role))
                raw->reject();
            else
                raw->accept();
        });
    }
    run_and_release(dialog.data());
    // The exit code is ignored on purpose: several buttons may accept, and only the stored value
    // tells them apart.
    return *answer;
}

std::pair<bool, bool> StandardDialog::askYesNoWithCheck(QWidget* parent, const QString& title, const QString& text,
                                                        const QString& check_text, bool checked)
{
    QPointer<StandardDialog> dialog = new StandardDialog(parent, title, text);
    auto* box = new QCheckBox(check_text, dialog->content);
    box->setChecked(checked);
    dialog->content_layout->addWidget(box);
    // Starts from the initial state because setChecked() ran before the connection. The box is
    // deleted before the return, so its state is mirrored here. The second result is the last
    // state of the box even when the answer was No or the dialog was closed.
    auto final_state = std::make_shared<bool>(checked);
    connect(box, &QCheckBox::toggled, dialog.data(), [final_state](bool on) { *final_state = on; });
    StandardDialog* raw = dialog;
    connect(dialog->button_row->add_button(velqa::tr("Yes", kContext), QDialogButtonBox::YesRole),
            &QAbstractButton::clicked, raw, &QDialog::accept);
    connect(dialog->button_row->add_button(velqa::tr("No", kContext), QDialogButtonBox::NoRole),
            &QAbstractButton::clicked, raw, &QDialog::reject);
    const int code = run_and_release(dialog.data());
    return {code == QDialog::Accepted, *final_state};
}

// The returned pointer is valid only until the dialog closes, as it then deletes itself; a caller
// that keeps it needs a guarded pointer. With selectable set, the text goes into a line edit as it
// is, so text_format has no visible effect.
StandardDialog* StandardDialog::showNonModal(QWidget* parent, const QString& title, const QString& text,
                                             bool selectable, Qt::TextFormat text_format)
{
    auto* dialog = new StandardDialog(parent, title, text, text_format);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAttribute(Qt::WA_ShowWithoutActivating);
    PushButton* ok = dialog->button_row->add_button(velqa::tr("OK", kContext), QDialogButtonBox::AcceptRole);
    connect(ok, &QAbstractButton::clicked, dialog, &QDialog::accept);
    if (selectable) {
        dialog->text_label->hide();
        auto* line = new LineEdit(dialog->content);
        line->setText(text);
        line->setReadOnly(true);
        line->setFrame(false);
        line->setFocusPolicy(Qt::ClickFocus);
        line->setStyleSheet(QStringLiteral("background: transparent; border: none; padding: 0; color: %1; "
                                           "font: %2px %3;")
                                .arg(theme_tokens().text_primary, QString::number(dialog_px(14)), ui_font_family_css));
        // setText() leaves the cursor at the end, which would scroll a long text so that its
        // beginning is out of sight.
        line->setCursorPosition(0);
        dialog->content_layout->addWidget(line);
        // Widens the dialog so the single line fits: the 56 covers the two content margins of 24
        // plus 8 to spare. A text 600 px wide asks for 656, one of 300 px stays at the usual
        // width, and the screen limit below wins over both.
        int w =
            std::max(dialog->sizeHint().width(), QFontMetrics(line->font()).horizontalAdvance(text) + dialog_px(56));
        if (QScreen* screen = dialog->screen())
            w = std::min(w, screen->availableGeometry().width() - dialog_px(40));
        dialog->resize(w, dialog->sizeHint().height());
        // Keeps the keyboard on OK; the line takes focus only by a click, for selecting text.
        ok->setFocus(Qt::OtherFocusReason);
    }
    dialog->show();
    return dialog;
}

QScrollArea* make_text_scroll_area(QWidget* dialog)
{
    auto* area = new QScrollArea(dialog);
    // Lets the column follow the width of the viewport, so its labels wrap instead of running off
    // to the side, where no scroll bar would reach them.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(QStringLiteral("QScrollArea { border: none; background: transparent; } "
                                       "QScrollArea > QWidget > QWidget { background: transparent; }") +
                        scroll_bar_style_sheet());
    return area;
}

// The text format is left to the label, so a caller that must rule out markup sets it afterwards,
// as showTextWithLink does.
QLabel* make_body_label(const QString& text, QWidget* parent)
{
    auto* label = new PlainLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    set_class_style_sheet(label, text_style(14, false));
    return label;
}

namespace {

// The resizable scrolling form of the message box; returns the layout of the scrolled column.
QVBoxLayout* make_scrolling_body(StandardDialog* dialog, int width, int height)
{
    // Undoes two choices of the constructor: the fixed size and the plain text label, which would
    // otherwise take up room above the scroll area.
    dialog->resize(dialog_px(width), dialog_px(height));
    dialog->frame.resizable = true;
    dialog->text_label->hide();
    QScrollArea* area = make_text_scroll_area(dialog);
    auto* column = new QWidget;
    auto* column_layout = new QVBoxLayout(column);
    column_layout->setContentsMargins(0, 0, 0, 0);
    // The scroll area takes ownership of the column here. The layout has to be installed before
    // this call, and callers reach the column again through the layout's parentWidget().
    area->setWidget(column);
    dialog->content_layout->addWidget(area, 1);
    return column_layout;
}

} // namespace

void StandardDialog::showLongText(QWidget* parent, const QString& title, const QString& text)
{
    QPointer<StandardDialog> dialog = new StandardDialog(parent, title, QString());
    QVBoxLayout* column = make_scrolling_body(dialog, 620, 430);
    column->addWidget(make_body_label(text, column->parentWidget()));
    // Takes up the spare height, so a short text stays at the top.
    column->addStretch(1);
    connect(dialog->button_row->add_button(velqa::tr("OK", kContext), QDialogButtonBox::AcceptRole),
            &QAbstractButton::clicked, dialog.data(), &QDialog::accept);
    run_and_release(dialog.data());
}

void StandardDialog::showTextWithLink(QWidget* parent, const QString& title, const QString& body,
                                      const QString& caption, const QString& link, const QString& link_label)
{
    QPointer<StandardDialog> dialog = new StandardDialog(parent, title, QString());
    QVBoxLayout* column = make_scrolling_body(dialog, 660, 480);
    column->setSpacing(dialog_px(8));
    QWidget* holder = column->parentWidget();
    QLabel* body_label = make_body_label(body, holder);
    body_label->setTextFormat(Qt::PlainText);
    column->addWidget(body_label);
    auto* caption_label = new PlainLabel(caption, holder);
    caption_label->setTextFormat(Qt::PlainText);
    set_class_style_sheet(caption_label, text_style(14, true));
    column->addWidget(caption_label);
    auto* link_view = new PlainLabel(holder);
    link_view->setWordWrap(true);
    // Decided once for both the label and the button below: a refused address is shown as
    // selectable plain text and gets no button to open it.
    const bool openable = is_openable_link(link);
    if (openable) {
        link_view->setTextFormat(Qt::RichText);
        link_view->setText(link_label_html(link));
        link_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                           Qt::LinksAccessibleByKeyboard);
        link_view->setOpenExternalLinks(true);
    } else {
        link_view->setTextFormat(Qt::PlainText);
        link_view->setText(link);
        link_view->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    column->addWidget(link_view);
    column->addStretch(1);
    StandardDialog* raw = dialog;
    if (openable) {
        const QUrl url(link, QUrl::TolerantMode);
        connect(dialog->button_row->add_button(link_label, QDialogButtonBox::AcceptRole), &QAbstractButton::clicked,
                raw, [raw, url] {
                    QDesktopServices::openUrl(url);
                    raw->accept();
                });
    }
    // OK has the rejecting role because the link button, when present, is the accepting one.
    // Neither outcome is reported to the caller.
    connect(dialog->button_row->add_button(velqa::tr("OK", kContext), QDialogButtonBox::RejectRole),
            &QAbstractButton::clicked, raw, &QDialog::reject);
    run_and_release(dialog.data());
}

// Unlike exec_file_dialog, this leaves the dialog to its owner and does not delete it.
int exec_dialog(QDialog* dialog, QWidget* parent)
{
    make_window_modal(dialog);
    if (parent && !dialog->parent()) {
        if (QWindow* owner = parent->window()->windowHandle()) {
            // Window modality blocks the windows up the transient chain, so a dialog without a
            // parent has to be tied to its owner by hand. windowHandle() is null until a native
            // window exists, and winId() forces its creation.
            dialog->winId();
            dialog->windowHandle()->setTransientParent(owner);
        }
    }
    return dialog->exec();
}

QString user_documents_folder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The test for empty matters, since QDir treats an empty path as the working folder, which
    // would pass exists().
    if (!documents.isEmpty() && QDir(documents).exists())
        return documents;
    return QDir::homePath();
}

std::pair<QString, QString> exec_file_dialog(QFileDialog* file_dialog)
{
    QPointer<QFileDialog> dialog = file_dialog;
    make_window_modal(dialog);
    const int code = dialog->exec();
    std::pair<QString, QString> result;
    // Cancelling, or losing the dialog with its parent, gives two empty strings. On success the
    // pair holds the first selected file and the chosen name filter, both read before the delete.
    if (dialog && code == QDialog::Accepted) {
        const QStringList files = dialog->selectedFiles();
        result = {files.isEmpty() ? QString() : files.first(), dialog->selectedNameFilter()};
    }
    delete dialog.data();
    return result;
}

QString nearest_existing_folder(const QString& path)
{
    // A folder not made yet (the default save folder before the first save) or a relative text
    // would otherwise open the dialog in the working folder, which means nothing to the user.
    QFileInfo info(QDir::cleanPath(QDir::fromNativeSeparators(path.trimmed())));
    if (path.trimmed().isEmpty() || info.isRelative())
        return QDir::homePath();
    QString folder = info.absoluteFilePath();
    // Climbs one level at a time. If only "/data" exists, "/data/a/b" goes to "/data/a" and then
    // "/data". A path to a file ends in the folder holding it, as isDir() is false for files.
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        // A root is its own parent, so without this test a missing drive would keep the loop
        // running forever.
        if (parent == folder)
            return QDir::homePath();
        folder = parent;
    }
    return folder;
}

// Returns an empty string when the user cancels.
QString get_existing_directory(QWidget* parent, const QString& caption, const QString& directory)
{
    auto* dialog = new QFileDialog(parent, caption, nearest_existing_folder(directory));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    return exec_file_dialog(dialog).first;
}

std::pair<QString, QString> get_open_file_name(QWidget* parent, const QString& caption, const QString& directory,
                                               const QString& filter)
{
    auto* dialog = new QFileDialog(parent, caption, directory, filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return exec_file_dialog(dialog);
}

// The file mode stays at its default, so a name that does not exist yet can be chosen.
std::pair<QString, QString> get_save_file_name(QWidget* parent, const QString& caption, const QString& directory,
                                               const QString& filter)
{
    auto* dialog = new QFileDialog(parent, caption, directory, filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    return exec_file_dialog(dialog);
}

} // namespace velqa
