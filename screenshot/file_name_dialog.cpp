/*
 * Builds a scrolling column with one card per rule, each holding an edit and a preview, above a
 * line that shows either help or an error. A change in one edit runs refresh(), which checks all
 * rules, renews all previews and enables or disables OK; accept() relies on that button state. The
 * member lists are indexed by kind, while kDisplayOrder sets the order of the cards and which
 * error is shown first.
 */
#include "screenshot/file_name_dialog.h"

#include "save/file_naming.h"
#include "save/image_format.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/fluent_icon.h"
#include "ui/kit/inputs.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <array>

namespace velqa {

namespace {

const char* const kFileNameContext = "FileNameDialog";

// Kinds in the order their cards appear.
constexpr std::array<int, kFileNameKindCount> kDisplayOrder = {Screenshot, OriginalSuffix, Pinned, LongScreenshot,
                                                               Gif,        Recording};

// Indexed by kind, not by card order: "Original Suffix" stands last here although its card is the
// second. The texts are translation keys, looked up by the constructor.
const char* kind_title(int kind)
{
    static const std::array<const char*, kFileNameKindCount> titles = {"Screenshot", "Pinned Image", "Long Screenshot",
                                                                       "GIF",        "MP4",          "Original Suffix"};
    return titles[kind];
}

// The two recording kinds have a fixed extension; the others follow the image format the dialog
// was given.
QString kind_extension(int kind, const QString& image_extension)
{
    if (kind == Gif)
        return QStringLiteral(".gif");
    if (kind == Recording)
        return QStringLiteral(".mp4");
    return image_extension;
}

} // namespace

FileNamePreview::FileNamePreview(QWidget* parent) : CaptionLabel({}, parent)
{
    // With the width ignored, a long name cannot widen the card; the label takes the width it gets
    // and elide() fits the text to it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void FileNamePreview::set_full_text(const QString& text)
{
    full_text_ = text;
    elide();
}

void FileNamePreview::resizeEvent(QResizeEvent* event)
{
    CaptionLabel::resizeEvent(event);
    elide();
}

void FileNamePreview::elide()
{
    // Starts from full_text_ and not from the shown text, so a wider label gets back what a narrow
    // one had cut. Eliding in the middle keeps the start of the name and its extension in sight.
    setText(fontMetrics().elidedText(full_text_, Qt::ElideMiddle, contentsRect().width()));
}

FileNameDialog::FileNameDialog(const QStringList& rules, QWidget* parent, const QString& image_format)
    : FluentDialog(parent)
{
    setObjectName(QStringLiteral("file_name_dialog"));
    setWindowTitle(velqa::tr("File Name Settings", kFileNameContext));
    extension_ = image_format_extension(image_format);
    // Taken once, so the times in the previews stand still while the user types and agree between
    // cards.
    preview_time_ = QDateTime::currentDateTime();

    auto* scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("filename_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(scroll_bar_style_sheet() +
                          QStringLiteral(" QScrollArea { background: transparent; border: none; } QScrollArea > "
                                         "QWidget > QWidget { background: transparent; }"));
    auto* content = new QWidget(scroll);
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(0, 0, 0, 0);
    content_layout->setSpacing(dialog_px(4));
    // Holds the content at its layout's minimum size, so a low dialog scrolls the cards instead of
    // squeezing them.
    content_layout->setSizeConstraint(QLayout::SetMinimumSize);
    scroll->setWidget(content);
    body_layout->addWidget(scroll);

    const QStringList defaults = default_file_name_rules();
    // The cards are made in display order but stored by kind, so each slot must exist before the
    // next loop assigns to it.
    for (int i = 0; i < kFileNameKindCount; ++i) {
        rule_edits_.append(nullptr);
        previews_.append(nullptr);
        titles_.append(QString());
    }
    for (const int kind : kDisplayOrder) {
        titles_[kind] = velqa::tr(kind_title(kind), kFileNameContext);
        auto* card = new DialogCard(titles_[kind], content);
        auto* preview = new FileNamePreview(card);
        preview->setObjectName(QStringLiteral("filename_preview_%1").arg(kind));
        card->addToColumn(preview);
        auto* edit = new LineEdit(card);
        edit->setObjectName(QStringLiteral("filename_rule_%1").arg(kind));
        edit->setAccessibleName(titles_[kind]);
        // With four rules given, kinds 0 to 3 take them and 4 and 5 take the defaults. A rule
        // given as an empty text counts as given.
        edit->setText(kind < rules.size() ? rules[kind] : defaults.value(kind));
        // setText leaves the cursor at the end, which would show only the tail of a long rule.
        edit->setCursorPosition(0);
        edit->setMinimumWidth(dialog_px(240));
        card->addWidget(edit);
        rule_edits_[kind] = edit;
        previews_[kind] = preview;
        content_layout->addWidget(card);
        // Connected after setText: refresh() reads the edits of all kinds, and the later ones are
        // still null during this loop.
        connect(edit, &QLineEdit::textChanged, this, &FileNameDialog::refresh);
    }

    // Page 0 is the help and page 1 the error row; refresh() selects them by index, so they must
    // be added in this order. The stack is sized for the larger page, so switching does not move
    // the cards.
    message_stack_ = new QStackedWidget(body);
    message_stack_->addWidget(createHeaderRow(
        message_stack_,
        velqa::tr("Edit ordinary text directly, such as the name of a long screenshot. Use {time} for date "
                  "and time, {ms} for milliseconds, and {direction} for long screenshot direction. "
                  "Extensions are added automatically.",
                  kFileNameContext)));
    message_stack_->addWidget(make_error_row());
    body_layout->setSpacing(dialog_px(8));
    body_layout->addWidget(message_stack_);

    auto* restore = new TransparentPushButton(velqa::tr("Restore defaults", kFileNameContext), this);
    // A push button in a dialog takes over Enter when focused; without auto-default, Enter stays
    // with OK.
    restore->setAutoDefault(false);
    ok_button_ = new PrimaryPushButton(velqa::tr("OK", kFileNameContext), this);
    ok_button_->setObjectName(QStringLiteral("filename_ok"));
    ok_button_->setDefault(true);
    auto* cancel = new PushButton(velqa::tr("Cancel", kFileNameContext), this);
    cancel->setAutoDefault(false);
    setFooterButtons({restore}, {ok_button_, cancel});
    connect(ok_button_, &QPushButton::clicked, this, &FileNameDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(restore, &QPushButton::clicked, this, &FileNameDialog::restore_defaults);

    finishLayout();
    // The previews get their text only in refresh() below, so a line's height is reserved here for
    // the height computed next.
    for (FileNamePreview* preview : previews_)
        preview->setMinimumHeight(preview->fontMetrics().height() + dialog_px(2));
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    // Where dialog_px(n) equals n, a 1920 wide screen gives a width of 640 and a minimum of 520;
    // one 500 wide gives 460 for both, so the minimum never exceeds the width.
    const int width = std::min(available.width() - dialog_px(40), dialog_px(640));
    setMinimumWidth(std::min(available.width() - dialog_px(40), dialog_px(520)));
    resize(width, std::min(contentHeightForWidth(scroll, width), available.height() - dialog_px(60)));
    refresh();
}

// Also sets error_label_, which refresh() writes to, so it must run before the first refresh().
// The icon is aligned to the top to stay beside the first line when the message wraps.
QWidget* FileNameDialog::make_error_row()
{
    const QString error_colour = theme_tokens().danger;
    auto* row = new QWidget(message_stack_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(dialog_px(4), 0, 0, 0);
    layout->setSpacing(dialog_px(8));
    auto* icon = new PlainLabel(row);
    icon->setFixedSize(dialog_px(16), dialog_px(16));
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(tinted_icon(fluent_icon_path(FluentIcon::Info), error_colour).pixmap(dialog_px(14)));
    layout->addWidget(icon, 0, Qt::AlignTop);
    error_label_ = new PlainLabel(row);
    error_label_->setObjectName(QStringLiteral("filename_error"));
    error_label_->setWordWrap(true);
    error_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    set_class_style_sheet(error_label_, QStringLiteral("color: %1; font: %2px %3; background: transparent;")
                                            .arg(error_colour)
                                            .arg(dialog_px(12))
                                            .arg(ui_font_family_css));
    layout->addWidget(error_label_, 1);
    return row;
}

// Goes through all kinds even if one edit changed, as the original suffix's preview also depends
// on the screenshot rule.
void FileNameDialog::refresh()
{
    const QString prefix = velqa::tr("Long Screenshot", "ScrollCaptureWindow") + QLatin1Char('_') +
                           velqa::tr("Vertical", "ScrollCaptureWindow");
    QString message;
    for (const int kind : kDisplayOrder) {
        LineEdit* edit = rule_edits_[kind];
        const QString error = validate_file_name_rule(edit->text(), kind);
        const QString shown = error.isEmpty() ? QString() : velqa::tr(error, kFileNameContext);
        edit->setToolTip(shown);
        edit->setAccessibleDescription(shown);
        // Only the first error in card order reaches the message line; every invalid edit still
        // carries its own as tool tip and accessible description.
        if (message.isEmpty() && !shown.isEmpty())
            message = titles_[kind] + QStringLiteral(": ") + shown;
        QString name;
        // The suffix is appended to the rendered screenshot name as typed: a name "Shot" with
        // suffix "orig" and extension ".png" gives "Shot_orig.png".
        if (kind == OriginalSuffix)
            name = render_file_name_rule(rule_edits_[Screenshot]->text(), QString(), preview_time_) + QLatin1Char('_') +
                   edit->text() + extension_;
        else
            name = render_file_name_rule(edit->text(), prefix, preview_time_) + kind_extension(kind, extension_);
        const QString preview_text = velqa::tr("Preview: %1", kFileNameContext).arg(name);
        previews_[kind]->set_full_text(preview_text);
        previews_[kind]->setToolTip(plain_tool_tip(preview_text));
    }
    error_label_->setText(message);
    message_stack_->setCurrentIndex(message.isEmpty() ? 0 : 1);
    ok_button_->setEnabled(message.isEmpty());
}

// In kind order, as the constructor takes them, so the result can be passed back in unchanged.
QStringList FileNameDialog::rules() const
{
    QStringList list;
    for (const LineEdit* edit : rule_edits_)
        list.append(edit->text());
    return list;
}

// Guards calls that do not come from a click on OK. The button state is current, since refresh()
// runs within each text change.
void FileNameDialog::accept()
{
    if (ok_button_->isEnabled())
        FluentDialog::accept();
}

void FileNameDialog::restore_defaults()
{
    const QStringList defaults = default_file_name_rules();
    for (int kind = 0; kind < kFileNameKindCount; ++kind) {
        // Each text that really changes runs refresh(), so the last of them sees all the defaults
        // in place.
        rule_edits_[kind]->setText(defaults.value(kind));
        rule_edits_[kind]->setCursorPosition(0);
    }
}

} // namespace velqa
