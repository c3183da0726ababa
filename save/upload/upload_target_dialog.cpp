/*
 * Lets the user edit one upload target, try it with a test upload, and accept it only when its
 * fields pass validation. The constructor builds the rows, fills them from a preset or from the
 * given target, and connects the signals last, so the filling sets off no handler. From then on
 * the widgets hold the edited values, and target() collects them for the preview, the validation
 * and the test. Choosing a service overwrites region, endpoint and addressing, while typing a
 * region changes the endpoint only as long as it still has the preset's form.
 */
#include "save/upload/upload_target_dialog.h"

#include "save/upload/upload_flow.h"
#include "save/upload/upload_presets.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/labels.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGuiApplication>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velqa {

namespace {

// Preset labels and validation messages arrive as English source text and are looked up under this
// context, so it must match the one named in their headers.
constexpr const char* kUploadTargetContext = "UploadTargetDialog";

QString tr_target(const char* text)
{
    return tr(text, kUploadTargetContext);
}

QString small_text_style(const QString& color)
{
    return QStringLiteral("color: %1; font-size: %2px; background: transparent;").arg(color).arg(dialog_px(12));
}

} // namespace

// Shows its text elided in the middle to its width, again on every resize, with the full text
// as its tooltip.
class ElidedLabel : public CaptionLabel {
  public:
    using CaptionLabel::CaptionLabel;

    void set_full_text(const QString& text)
    {
        full_text_ = text;
        setToolTip(text);
        elide();
    }

  protected:
    void resizeEvent(QResizeEvent* event) override
    {
        CaptionLabel::resizeEvent(event);
        elide();
    }

  private:
    // The width is provisional until the layout has run; the resize that follows elides again.
    void elide() { setText(fontMetrics().elidedText(full_text_, Qt::ElideMiddle, contentsRect().width())); }

    // Kept apart from text(), which holds only the shortened form: eliding that again could not
    // bring the lost middle back when the label grows.
    QString full_text_;
};

UploadTargetDialog::UploadTargetDialog(const upload::Target& target, const QList<upload::Target>& others, bool is_new,
                                       QWidget* parent)
    : FluentDialog(parent), target_(target), others_(others)
{
    setObjectName(QStringLiteral("upload_target_dialog"));
    setWindowTitle(is_new ? tr_target("Add Upload Target") : tr_target("Edit Upload Target"));

    scroll_ = new QScrollArea(body);
    scroll_->setObjectName(QStringLiteral("upload_target_scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the content follow the viewport's width, which the wrapping labels need because
    // horizontal scrolling is off.
    scroll_->setWidgetResizable(true);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; } QScrollArea > "
                                          "QWidget > QWidget { background: transparent; }") +
                           scroll_bar_style_sheet());
    auto* content = new QWidget(scroll_);
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(0, 0, 0, 0);
    content_layout->setSpacing(0);
    auto* panel = new DialogPanel(content);
    grid_ = new QGridLayout(panel);
    grid_->setContentsMargins(dialog_px(16), dialog_px(14), dialog_px(16), dialog_px(10));
    grid_->setHorizontalSpacing(dialog_px(12));
    grid_->setVerticalSpacing(dialog_px(8));
    grid_->setColumnStretch(1, 1);
    content_layout->addWidget(panel);
    // Takes up the spare height, so the panel stays at the top instead of being stretched.
    content_layout->addStretch(1);
    scroll_->setWidget(content);
    body_layout->addWidget(scroll_, 1);

    // The parent given here is provisional: adding the widget to the grid moves it under the
    // panel.
    const auto line = [this](const char* name, const QString& placeholder = {}) {
        auto* edit = new LineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setPlaceholderText(placeholder);
        return edit;
    };
    // The row keys must equal the field names in validate_target's errors, or an error finds no
    // label to appear in.
    add_row(QStringLiteral("name"), "Name", line("upload_name"));
    preset_box_ = new ComboBox(this);
    preset_box_->setObjectName(QStringLiteral("upload_preset"));
    // The item's position and its data are both the preset index: the constructor selects by
    // position, on_region_edited reads the data.
    for (int i = 0; i < upload::kPresetCount; ++i)
        preset_box_->addItem(tr_target(upload::upload_preset(i).label), i);
    add_row({}, "Service", preset_box_);
    add_row(QStringLiteral("endpoint"), "Endpoint",
            line("upload_endpoint", upload::preset_endpoint(upload::upload_preset(0), QStringLiteral("us-east-1"))));
    add_row(QStringLiteral("region"), "Region", line("upload_region", QStringLiteral("us-east-1")));
    add_row(QStringLiteral("bucket"), "Bucket", line("upload_bucket"));
    add_row(QStringLiteral("access_key_id"), "Access Key ID", line("upload_access_key"));
    QLineEdit* secret = line("upload_secret");
    secret->setEchoMode(QLineEdit::Password);
    add_row(QStringLiteral("secret_access_key"), "Secret Access Key", secret);
    add_row(QStringLiteral("path_prefix"), "Path Prefix",
            line("upload_prefix", QStringLiteral("screenshots/{yyyy}/{MM}")));
    addressing_box_ = new ComboBox(this);
    addressing_box_->setObjectName(QStringLiteral("upload_addressing"));
    addressing_box_->addItem(tr_target("Path-style"), QStringLiteral("path"));
    addressing_box_->addItem(tr_target("Virtual-hosted"), QStringLiteral("virtual"));
    add_row({}, "Addressing", addressing_box_);
    add_row(QStringLiteral("public_url"), "Public Address (optional)",
            line("upload_public", QStringLiteral("https://cdn.example.com")));
    preview_ = new ElidedLabel(QString(), this);
    preview_->setObjectName(QStringLiteral("upload_preview"));
    preview_->setWordWrap(false);
    preview_->setTextFormat(Qt::PlainText);
    preview_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Ignoring the size hint keeps a long link from widening the dialog; the label takes the
    // column's width and elides to it.
    preview_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    add_row({}, "Link Preview", preview_);

    test_result_ = new PlainLabel(panel);
    test_result_->setObjectName(QStringLiteral("upload_test_result"));
    test_result_->setWordWrap(true);
    test_result_->setTextFormat(Qt::PlainText);
    test_result_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    test_result_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    grid_->addWidget(test_result_, grid_->rowCount(), 1);

    test_button_ = new PushButton(tr_target("Test Upload"), this);
    test_button_->setObjectName(QStringLiteral("upload_test"));
    // Push buttons in a dialog are auto-default, so Enter on this focused button would start a
    // test. With that off, Enter goes to Save.
    test_button_->setAutoDefault(false);
    save_button_ = new PrimaryPushButton(tr_target("Save"), this);
    save_button_->setObjectName(QStringLiteral("upload_save"));
    save_button_->setDefault(true);
    cancel_button_ = new PushButton(tr_target("Cancel"), this);
    cancel_button_->setObjectName(QStringLiteral("upload_cancel"));
    cancel_button_->setAutoDefault(false);
    setFooterButtons({test_button_}, {save_button_, cancel_button_});

    // A new target shows only the preset's region, endpoint and addressing. The other fields start
    // blank, whatever the given target holds.
    if (is_new) {
        preset_box_->setCurrentIndex(0);
        apply_preset(0);
    } else {
        field(QStringLiteral("name"))->setText(target.name);
        field(QStringLiteral("endpoint"))->setText(target.endpoint);
        field(QStringLiteral("region"))->setText(target.region);
        field(QStringLiteral("bucket"))->setText(target.bucket);
        field(QStringLiteral("access_key_id"))->setText(target.access_key_id);
        field(QStringLiteral("secret_access_key"))->setText(target.secret_access_key);
        field(QStringLiteral("path_prefix"))->setText(target.path_prefix);
        field(QStringLiteral("public_url"))->setText(target.public_url);
        select_addressing(target.addressing);
        preset_box_->setCurrentIndex(upload::preset_for_endpoint(target.endpoint));
        // on_region_edited compares the endpoint with the one built from this region. If it stayed
        // empty, a stored endpoint would not follow a change of region.
        last_region_ = target.region;
    }

    // Emitted for a choice by the user, not for setCurrentIndex. Choosing the current entry again
    // also counts and restores the preset's values.
    connect(preset_box_, &QComboBox::activated, this, [this](int index) { apply_preset(index); });
    for (const auto& [edit, key] : rows_) {
        // Typing hides only this field's error. The label keeps its text until validate_fields
        // clears it.
        connect(edit, &QLineEdit::textChanged, this, [this, key = key] {
            error_labels_.value(key)->hide();
            refresh_preview();
        });
    }
    // textEdited reports typing but not setText, so apply_preset can fill the region without
    // running this handler.
    connect(field(QStringLiteral("region")), &QLineEdit::textEdited, this, &UploadTargetDialog::on_region_edited);
    connect(addressing_box_, &QComboBox::currentIndexChanged, this, &UploadTargetDialog::refresh_preview);
    connect(save_button_, &QPushButton::clicked, this, [this] {
        if (validate_fields())
            accept();
    });
    connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
    connect(test_button_, &QPushButton::clicked, this, &UploadTargetDialog::run_test);

    finishLayout();
    // Fixed to their text once the dialog's scaled font is in place.
    for (QLabel* caption : std::as_const(captions_)) {
        // Applies the style sheet now; otherwise the metrics below could come from a font the
        // caption is not drawn with.
        caption->ensurePolished();
        caption->setFixedWidth(caption->fontMetrics().horizontalAdvance(caption->text()) + dialog_px(4));
    }
    // Reserves three lines before there is any result, because the dialog's height is settled
    // below.
    test_result_->setMinimumHeight(3 * test_result_->fontMetrics().lineSpacing() + 4);
    refresh_preview();
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    const int width = std::min(avail.width() - 40, dialog_px(600));
    // With the fallback screen of 1280 × 800 the dialog is at most 1240 wide and 740 high; taller
    // content scrolls.
    resize(width, std::min(avail.height() - 60, contentHeightForWidth(scroll_, width)));
}

UploadTargetDialog::~UploadTargetDialog() = default;

// A line edit with a key is entered in fields_, error_labels_ and rows_ together, so the
// constructor can count on an error label for each tracked field. Without a key, or with another
// kind of widget, the row gets only its caption.
void UploadTargetDialog::add_row(const QString& key, const char* label, QWidget* widget)
{
    const int row = grid_->rowCount();
    auto* caption = new CaptionLabel(tr_target(label), this);
    caption->setWordWrap(false);
    caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    captions_.append(caption);
    grid_->addWidget(caption, row, 0);
    grid_->addWidget(widget, row, 1);
    auto* edit = qobject_cast<QLineEdit*>(widget);
    if (edit)
        edit->setAccessibleName(tr_target(label));
    if (key.isEmpty() || !edit)
        return;
    fields_.insert(key, edit);
    auto* error = new PlainLabel(this);
    error->setObjectName(QStringLiteral("upload_error_") + key);
    error->setWordWrap(true);
    error->setTextFormat(Qt::PlainText);
    set_class_style_sheet(error, small_text_style(theme_tokens().danger));
    error->hide();
    // The error sits in its own grid row below the field. The next call reads rowCount() afresh
    // and so continues under it.
    grid_->addWidget(error, row + 1, 1);
    error_labels_.insert(key, error);
    rows_.append({edit, key});
}

// An unknown key gives null, and the callers use the result unchecked, so ask only for keys that
// were passed to add_row with a line edit.
QLineEdit* UploadTargetDialog::field(const QString& key) const
{
    return fields_.value(key);
}

void UploadTargetDialog::select_addressing(upload::Addressing addressing)
{
    addressing_box_->setCurrentIndex(addressing_box_->findData(
        addressing == upload::Addressing::VirtualHosted ? QStringLiteral("virtual") : QStringLiteral("path")));
}

// Starts from the given target so that the id, which has no field, is kept. Trimming removes the
// stray blanks of pasted text, which validate_target would refuse inside the bucket or the keys.
upload::Target UploadTargetDialog::target() const
{
    upload::Target result = target_;
    const auto text = [this](const char* key) { return field(QString::fromLatin1(key))->text().trimmed(); };
    result.name = text("name");
    result.endpoint = text("endpoint");
    result.region = text("region");
    result.bucket = text("bucket");
    result.access_key_id = text("access_key_id");
    result.secret_access_key = text("secret_access_key");
    result.path_prefix = text("path_prefix");
    result.public_url = text("public_url");
    result.addressing = addressing_box_->currentData().toString() == QLatin1String("virtual")
                            ? upload::Addressing::VirtualHosted
                            : upload::Addressing::Path;
    return result;
}

void UploadTargetDialog::apply_preset(int index)
{
    const upload::UploadPreset& preset = upload::upload_preset(index);
    last_region_ = QString::fromLatin1(preset.default_region);
    field(QStringLiteral("region"))->setText(last_region_);
    field(QStringLiteral("endpoint"))->setText(upload::preset_endpoint(preset, last_region_));
    select_addressing(preset.addressing);
}

void UploadTargetDialog::on_region_edited(const QString& region)
{
    const upload::UploadPreset& preset = upload::upload_preset(std::max(0, preset_box_->currentData().toInt()));
    if (!preset.endpoint_follows_region)
        return;
    QLineEdit* endpoint = field(QStringLiteral("endpoint"));
    // An endpoint the user changed by hand is left alone.
    if (endpoint->text().trimmed() != upload::preset_endpoint(preset, last_region_))
        return;
    last_region_ = region.trimmed();
    endpoint->setText(upload::preset_endpoint(preset, last_region_));
}

void UploadTargetDialog::refresh_preview()
{
    const upload::Target current = target();
    bool incomplete = false;
    // Only errors in fields that shape the link hold back the preview; a missing name, region or
    // key does not. The list of other targets is empty because a used name does not affect the
    // link.
    for (const upload::FieldError& error : upload::validate_target(current, {}))
        incomplete = incomplete || error.field == QLatin1String("endpoint") || error.field == QLatin1String("bucket") ||
                     error.field == QLatin1String("public_url");
    if (incomplete) {
        preview_text_ = tr_target("Fill in the endpoint and the bucket to see the link.");
    } else {
        // Name, suffix and extension are fixed samples; only date placeholders in the prefix
        // follow the clock.
        const QString key =
            upload::object_key(current.path_prefix, QStringLiteral("Screenshot"), QStringLiteral("1a2b3c4d"),
                               QStringLiteral(".png"), QDateTime::currentDateTime());
        preview_text_ = upload::object_url(current, key);
    }
    preview_->set_full_text(preview_text_);
}

// Shows the errors of the current input and returns whether there were none. Both Save and the
// test upload go through it.
bool UploadTargetDialog::validate_fields()
{
    for (QLabel* label : std::as_const(error_labels_)) {
        label->hide();
        // Clearing matters as well as hiding: below, an empty text marks a label that has no
        // message yet.
        label->clear();
    }
    const QList<upload::FieldError> errors = upload::validate_target(target(), others_);
    for (const upload::FieldError& error : errors) {
        QLabel* label = error_labels_.value(error.field);
        // The first message of a field wins. An error without a label is skipped here, but the
        // result is still false.
        if (!label || !label->text().isEmpty())
            continue;
        // Qualified because inside this class a plain tr would find the member inherited from
        // QObject.
        label->setText(velqa::tr(error.message, kUploadTargetContext));
        label->show();
    }
    if (errors.isEmpty())
        return true;
    if (QLabel* first = error_labels_.value(errors.first().field)) {
        // A label that was just shown has no valid position until the layout has run, and the
        // scroll area would move to the wrong place.
        scroll_->widget()->layout()->activate();
        scroll_->ensureWidgetVisible(first, 50, 50);
    }
    return false;
}

void UploadTargetDialog::run_test()
{
    if (!validate_fields())
        return;
    // Button and message must be set before the upload starts: if the task cannot start, the
    // callback runs inside the call below, and setting them afterwards would overwrite its result
    // and leave the button disabled.
    test_button_->setEnabled(false);
    show_test_result(tr_target("Uploading..."), false);
    // The upload can outlast the dialog. The pointer turns null when the dialog is destroyed, and
    // the callback checks it before touching a widget.
    QPointer<UploadTargetDialog> self(this);
    // Tests the values now in the fields, which need not have been saved.
    upload::upload_test_image(target(), this, [self](const upload::Report& report) {
        if (!self)
            return;
        self->test_button_->setEnabled(true);
        if (report.status == upload::UploadStatus::Ok)
            self->show_test_result(tr_target("Test upload succeeded: %1").arg(report.link), false);
        else
            self->show_test_result(report.message, true);
    });
}

// Reads the theme's colours on each call, so every result replaces the colour of the one before.
void UploadTargetDialog::show_test_result(const QString& text, bool error)
{
    const UIThemeTokens& tokens = theme_tokens();
    set_class_style_sheet(test_result_, small_text_style(error ? tokens.danger : tokens.text_secondary));
    test_result_->setText(text);
}

} // namespace velqa
