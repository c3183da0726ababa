/*
 * Runs the modal save dialog: exec_save_image_dialog opens it and reads from it whether the image
 * was saved, dropped or sent to the classic dialog. The constructor builds the widgets, then
 * connects them. Changes of size, format, quality or limit lead to schedule_estimate, and the
 * debounce_ timer calls start_estimate. Save writes encoded_bytes_ once estimated_size_ is not
 * negative; until then the click is kept in save_pending_ and the panel is locked. target_size_
 * holds the wanted pixels, and the size fields are refilled from it.
 */
#include "save/save_image_dialog.h"

#include "save/image_writing.h"
#include "save/path_tag_bar.h"
#include "save/save_dialog_look.h"
#include "save/save_file_name_check.h"
#include "save/save_preview_view.h"
#include "settings/enumerated_settings.h"
#include "settings/tool_settings_manager.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/fluent_dialog.h"
#include "ui/kit/fluent_title_bar.h"
#include "ui/kit/inputs.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/segmented_widget.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/switch_button.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>
#include <utility>

namespace velqa {

namespace {

constexpr const char* kImageContext = "SaveImageDialog";
constexpr int kPanelWidth = 330;

QString tr_save(const char* text)
{
    return tr(text, kImageContext);
}

int nearest(double value)
{
    // Halves round away from zero: 562.5 gives 563, and 633.6 gives 634.
    return static_cast<int>(std::lround(value));
}

struct FormatRow {
    const char* text;
    const char* code;
};

// The format box's rows, in their order.
constexpr FormatRow kFormats[] = {
    {".PNG", "PNG"}, {".JPG", "JPG"}, {".WEBP", "WEBP"}, {".BMP", "BMP"}, {".PDF", "PDF"},
};

// The panel never scrolls unless the screen is too small: its size hint is the content's
// height, and it follows every layout change of the content.
class PanelScrollArea : public QScrollArea {
  public:
    using QScrollArea::QScrollArea;
    ~PanelScrollArea() override = default;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A layout request on the content means its height may have changed, for instance when the
        // quality block or a warning is shown. updateGeometry makes the dialog's layout ask for
        // the new hint.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
    QSize sizeHint() const override { return minimumSizeHint(); }
    QSize minimumSizeHint() const override
    {
        QSize size = QScrollArea::minimumSizeHint();
        if (QWidget* content = widget()) {
            int height = content->minimumSizeHint().height();
            // Wrapped labels make the height depend on the width, so the larger of the least
            // height and the height at the current width counts.
            if (content->hasHeightForWidth())
                height = std::max(height, content->heightForWidth(content->width()));
            size.setHeight(height);
        }
        return size;
    }
};

QLabel* make_label(const QString& text, const char* object_name, QWidget* parent)
{
    auto* label = new PlainLabel(text, parent);
    label->setObjectName(QString::fromLatin1(object_name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

QWidget* make_block(QWidget* parent, const QString& title, QVBoxLayout** layout)
{
    auto* block = new QWidget(parent);
    *layout = new QVBoxLayout(block);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(dialog_px(12));
    // An empty title adds no label; the resize block uses that to put its title in one row with
    // the unit switch.
    if (!title.isEmpty())
        (*layout)->addWidget(make_label(title, "blockTitle", block));
    return block;
}

// A spin box in the framed input look with its suffix label after it.
QFrame* make_size_input(QWidget* parent, QSpinBox** spin, QLabel** suffix, const QString& suffix_text)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("sizeInput"));
    frame->setFixedHeight(dialog_px(36));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, dialog_px(12), 0);
    row->setSpacing(0);
    *spin = new QSpinBox(frame);
    (*spin)->setButtonSymbols(QAbstractSpinBox::NoButtons);
    (*spin)->setFrame(false);
    *suffix = make_label(suffix_text, "sizeSuffix", frame);
    row->addWidget(*spin, 1);
    row->addWidget(*suffix);
    return frame;
}

QString lower_extension(const QString& format)
{
    return QLatin1Char('.') + format.toLower();
}

} // namespace

bool use_modern_save_dialog(ToolSettingsManager* settings)
{
    if (!settings)
        settings = ToolSettingsManager::instance();
    // Anything other than "classic" means the modern dialog, and so does having no settings
    // manager at all.
    return !settings || settings->save_dialog_style() != QLatin1String("classic");
}

SaveDialogResult exec_save_image_dialog(QWidget* parent, const QImage& image, const QString& suggested_name,
                                        ToolSettingsManager* settings)
{
    // The dialog divides by the image's width and height, so a null image is turned away here with
    // a message and counts as cancelled.
    if (image.isNull()) {
        StandardDialog::showMessage(parent, tr_save("Save Failed"), tr_save("There is no image to save."));
        return {SaveDialogStatus::Cancelled, {}};
    }
    // The dialog may be destroyed together with its parent while exec_dialog runs. The QPointer
    // then turns null, the result stays as it was initialised and the delete below does nothing.
    QPointer<SaveImageDialog> dialog = new SaveImageDialog(image, suggested_name, settings, parent);
    // With no parent window to sit above, the dialog raises and activates itself once the event
    // loop runs; passing the dialog as the context drops the call if it is destroyed first.
    if (!parent) {
        QTimer::singleShot(0, dialog, [dialog] {
            dialog->raise();
            dialog->activateWindow();
        });
    }
    const int code = exec_dialog(dialog, parent);
    // The result is read before the dialog is deleted. A rejected dialog may mean a switch to the
    // classic one, which use_classic tells from a plain cancel.
    SaveDialogResult result;
    if (dialog && code == QDialog::Accepted)
        result = {SaveDialogStatus::Saved, dialog->saved_path()};
    else if (dialog && dialog->use_classic())
        result = {SaveDialogStatus::UseClassic, {}};
    delete dialog.data();
    return result;
}

// The order of the steps matters. The title bar comes first since build_layout takes its height,
// and the controls are connected last so that filling them does not call slots whose widgets do
// not exist yet, such as validate, which needs save_button_.
SaveImageDialog::SaveImageDialog(const QImage& image, const QString& suggested_name, ToolSettingsManager* settings,
                                 QWidget* parent)
    : FrostedFramelessDialog(parent), image_(image), settings_(settings ? settings : ToolSettingsManager::instance()),
      target_size_(image.size())
{
    scale_dialog_font(this);
    title_bar_ = new FluentTitleBar(this);
    title_bar_->apply_scale();
    setTitleBar(title_bar_);
    title_bar_->maximize_button->hide();
    setWindowTitle(tr_save("Save Image"));

    build_preview();
    build_panel(suggested_name);
    build_layout();
    apply_dialog_scale_recursive(this);
    debounce_.setSingleShot(true);
    connect(&debounce_, &QTimer::timeout, this, &SaveImageDialog::start_estimate);

    preview_->set_source_image(image_);
    preview_->set_image(image_);
    update_size_fields();
    update_quality_availability();
    schedule_estimate();
    // The folder's text was set before its signal was connected, so the tag bar is told by hand.
    tag_bar_->set_current_path(folder_field_->text());
    apply_theme();
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, &SaveImageDialog::apply_theme);
    connect_controls();

    fit_to_screen(parent);
    name_field_->setFocus(Qt::OtherFocusReason);
    name_field_->selectAll();
    // Restarts the timer with no wait, so that the first estimate starts as soon as the event loop
    // runs.
    debounce_.start(0);
}

SaveImageDialog::~SaveImageDialog() = default;

void SaveImageDialog::build_preview()
{
    preview_ = new SavePreviewView(this);
    view_switch_ = new SegmentedWidget(preview_);
    view_switch_->setBackgroundVisible(true);
    view_switch_->setItemPadding(true, dialog_px(12));
    view_switch_->addItem(QStringLiteral("encoded"), tr_save("Adjusted"));
    view_switch_->addItem(QStringLiteral("original"), tr_save("Original Image"));
    view_switch_->addItem(QStringLiteral("split"), tr_save("Compare"));
    view_switch_->setCurrentItem(QStringLiteral("encoded"));
    preview_->set_mode(SavePreviewView::Mode::Encoded);
    preview_->update_cursor(preview_->mapFromGlobal(QCursor::pos()));
    // The switch is a child of the preview and stands in no layout, so it gets its size here and
    // its place in eventFilter when the preview is resized.
    view_switch_->resize(view_switch_->sizeHint());
    preview_->set_top_reserve(view_switch_->height() + dialog_px(12));
    preview_->fit_to_view();
    preview_->installEventFilter(this);
}

void SaveImageDialog::build_panel(const QString& suggested_name)
{
    panel_ = new QWidget;
    panel_->setObjectName(QStringLiteral("savePanel"));
    panel_->setFixedWidth(dialog_px(kPanelWidth));
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(dialog_px(12));
    layout->addWidget(build_path_block());
    layout->addWidget(build_name_block());
    layout->addWidget(build_resize_block());
    layout->addWidget(quality_block_ = build_quality_block());
    layout->addWidget(build_estimate_block());
    layout->addStretch(1);
    name_field_->setText(suggested_name);
}

QWidget* SaveImageDialog::build_path_block()
{
    QVBoxLayout* layout = nullptr;
    QWidget* block = make_block(panel_, tr_save("Save Path"), &layout);
    folder_field_ = new LineEdit(block, false);
    folder_field_->setObjectName(QStringLiteral("field"));
    const QString last = settings_->save_dialog_last_dir();
    // The last folder counts only while it is an absolute path to a folder that exists; a deleted
    // one or an empty setting falls back to the screenshot folder.
    const bool usable = !last.isEmpty() && is_absolute_save_path(last) && QFileInfo(last).isDir();
    folder_field_->setText(QDir::toNativeSeparators(usable ? last : settings_->screenshot_save_path()));
    folder_field_->setCursorPosition(0);
    change_button_ = new PushButton(tr_save("Change"), block);
    change_button_->setFixedHeight(dialog_px(34));
    auto* row = new QHBoxLayout;
    row->setSpacing(dialog_px(8));
    row->addWidget(folder_field_, 1);
    row->addWidget(change_button_);
    layout->addLayout(row);
    tag_bar_ = new PathTagBar(settings_, dialog_px(kPanelWidth), block);
    layout->addWidget(tag_bar_);
    return block;
}

QWidget* SaveImageDialog::build_name_block()
{
    QVBoxLayout* layout = nullptr;
    QWidget* block = make_block(panel_, tr_save("File Name"), &layout);
    name_field_ = new LineEdit(block, false);
    name_field_->setObjectName(QStringLiteral("field"));
    format_box_ = new ComboBox(block);
    format_box_->setFixedWidth(dialog_px(94));
    for (const FormatRow& row : kFormats)
        format_box_->addItem(QString::fromLatin1(row.text), QString::fromLatin1(row.code));
    // With no format stored for the dialog, the screenshot format is used. findData gives -1 for a
    // format that is not in the list, and the max turns that into row 0, PNG.
    QString stored = settings_->save_dialog_format();
    if (stored.isEmpty())
        stored = settings_->screenshot_format();
    format_box_->setCurrentIndex(std::max(0, format_box_->findData(normalize_image_format(stored))));
    auto* row = new QHBoxLayout;
    row->setSpacing(dialog_px(8));
    row->addWidget(name_field_, 1);
    row->addWidget(format_box_);
    layout->addLayout(row);
    name_warning_ = make_label({}, "warningHint", block);
    name_warning_->setWordWrap(true);
    name_warning_->hide();
    layout->addWidget(name_warning_);
    return block;
}

QWidget* SaveImageDialog::build_resize_block()
{
    QVBoxLayout* layout = nullptr;
    QWidget* block = make_block(panel_, {}, &layout);
    resize_switch_ = new SegmentedWidget(block);
    resize_switch_->addItem(QStringLiteral("value"), tr_save("Value"));
    resize_switch_->addItem(QStringLiteral("percent"), tr_save("Percentage"));
    resize_switch_->setCurrentItem(QStringLiteral("value"));
    auto* title_row = new QHBoxLayout;
    title_row->addWidget(make_label(tr_save("Resize"), "blockTitle", block));
    title_row->addStretch(1);
    title_row->addWidget(resize_switch_);
    layout->addLayout(title_row);

    width_frame_ = make_size_input(block, &width_field_, &width_suffix_, QStringLiteral("W"));
    height_frame_ = make_size_input(block, &height_field_, &height_suffix_, QStringLiteral("H"));
    aspect_lock_ = new QToolButton(block);
    aspect_lock_->setObjectName(QStringLiteral("sizeLock"));
    aspect_lock_->setCheckable(true);
    aspect_lock_->setAutoRaise(true);
    aspect_lock_->setFixedSize(dialog_px(16), dialog_px(16));
    aspect_lock_->setIconSize(QSize(dialog_px(16), dialog_px(16)));
    aspect_lock_->setToolTip(tr_save("Lock aspect ratio"));
    aspect_lock_->setChecked(settings_->save_dialog_aspect_locked());
    reset_size_ = new QToolButton(block);
    reset_size_->setObjectName(QStringLiteral("outlineIcon"));
    reset_size_->setFixedSize(dialog_px(34), dialog_px(34));
    reset_size_->setIconSize(QSize(dialog_px(16), dialog_px(16)));
    reset_size_->setToolTip(tr_save("Original size"));
    auto* size_row = new QHBoxLayout;
    size_row->setSpacing(dialog_px(8));
    size_row->addWidget(width_frame_, 1);
    size_row->addWidget(aspect_lock_);
    size_row->addWidget(height_frame_, 1);
    size_row->addWidget(reset_size_);
    layout->addLayout(size_row);
    resize_hint_ = make_label({}, "hint", block);
    resize_hint_->setWordWrap(true);
    layout->addWidget(resize_hint_);
    return block;
}

QWidget* SaveImageDialog::build_quality_block()
{
    QVBoxLayout* layout = nullptr;
    QWidget* block = make_block(panel_, tr_save("Quality"), &layout);
    layout->setSpacing(dialog_px(6));
    quality_slider_ = new QSlider(Qt::Horizontal, block);
    quality_slider_->setRange(1, 100);
    quality_slider_->setValue(settings_->save_dialog_quality());
    quality_value_ = make_label(QString::number(quality_slider_->value()), "hint", block);
    // Room for three digits is reserved, so the slider does not change its length as the number
    // goes from 9 to 100.
    quality_value_->setMinimumWidth(quality_value_->fontMetrics().horizontalAdvance(QStringLiteral("100")) + 6);
    quality_value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* slider_row = new QHBoxLayout;
    slider_row->setSpacing(dialog_px(8));
    slider_row->addWidget(quality_slider_, 1);
    slider_row->addWidget(quality_value_);
    layout->addLayout(slider_row);
    auto* scale_row = new QHBoxLayout;
    scale_row->addWidget(make_label(tr_save("Low"), "hint", block));
    scale_row->addStretch(1);
    scale_row->addWidget(make_label(tr_save("High"), "hint", block));
    // Skips the width of the number and the gap before it, so that "High" ends under the slider's
    // right end.
    scale_row->addSpacing(quality_value_->minimumWidth() + dialog_px(8));
    layout->addLayout(scale_row);
    layout->addSpacing(dialog_px(6));

    size_limit_box_ = new CheckBox(tr_save("Default size limit"), block);
    size_limit_box_->setChecked(settings_->save_dialog_size_limited());
    auto* limit_frame = new QFrame(block);
    limit_frame->setObjectName(QStringLiteral("sizeInput"));
    limit_frame->setFixedSize(dialog_px(116), dialog_px(36));
    auto* limit_row = new QHBoxLayout(limit_frame);
    limit_row->setContentsMargins(0, 0, dialog_px(12), 0);
    limit_row->setSpacing(0);
    size_limit_input_ = new QSpinBox(limit_frame);
    size_limit_input_->setRange(10, 100000);
    size_limit_input_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    size_limit_input_->setFrame(false);
    // The value is reported when the entry is finished, not at each key. Typing 5000 would
    // otherwise store 50 and 500 as limits on the way and ask for an estimate of each.
    size_limit_input_->setKeyboardTracking(false);
    size_limit_input_->setValue(std::clamp(settings_->save_dialog_size_limit_kb(), 10, 100000));
    limit_row->addWidget(size_limit_input_, 1);
    limit_row->addWidget(make_label(QStringLiteral("KB"), "sizeSuffix", limit_frame));
    auto* box_row = new QHBoxLayout;
    box_row->setSpacing(dialog_px(8));
    box_row->addWidget(size_limit_box_);
    box_row->addStretch(1);
    box_row->addWidget(limit_frame);
    layout->addLayout(box_row);
    quality_warning_ = make_label(
        tr_save("Even the lowest quality is larger than this. Make the image smaller to fit."), "warningHint", block);
    quality_warning_->setWordWrap(true);
    quality_warning_->hide();
    layout->addWidget(quality_warning_);
    return block;
}

QWidget* SaveImageDialog::build_estimate_block()
{
    auto* block = new QWidget(panel_);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(dialog_px(4));
    layout->addWidget(make_label(tr_save("Estimated Size"), "hint", block));
    size_value_ = make_label(QStringLiteral("--"), "sizeValue", block);
    layout->addWidget(size_value_);
    return block;
}

void SaveImageDialog::build_layout()
{
    auto* area = new PanelScrollArea(this);
    panel_area_ = area;
    area->setFrameShape(QFrame::NoFrame);
    // The area is 12 dialog pixels wider than the panel, which leaves room for the vertical scroll
    // bar; the grid's right margin and the link row's margin make up for it.
    area->setFixedWidth(dialog_px(kPanelWidth) + dialog_px(12));
    area->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    area->setWidget(panel_);
    area->viewport()->setAutoFillBackground(false);
    // setWidget turns on the panel's background fill, so switching it off has to come afterwards
    // for the dialog's painted surface to show through.
    panel_->setAutoFillBackground(false);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } "
                                       "QScrollArea > QWidget > QWidget#savePanel { background: transparent; }"));
    panel_->installEventFilter(area);

    save_button_ = new PrimaryPushButton(tr_save("Save"), this);
    save_button_->setFixedSize(dialog_px(kPanelWidth), dialog_px(34));
    save_button_->setDefault(true);
    save_button_->setAutoDefault(true);
    zoom_label_ = make_label({}, "hint", this);
    image_size_label_ = make_label(tr_save("Original: %1 x %2").arg(image_.width()).arg(image_.height()), "hint", this);
    classic_link_ = new PlainLabel(this);
    classic_link_->setTextFormat(Qt::RichText);
    classic_link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);

    auto* grid = new QGridLayout(this);
    // The layout covers the whole dialog, title bar included, so the top margin starts the content
    // below the bar. The right margin is 16 less the 12 the scroll area adds, which leaves the
    // panel 16 from the edge.
    grid->setContentsMargins(dialog_px(16), title_bar_->height() + dialog_px(4),
                             std::max(dialog_px(16) - dialog_px(12), 0), dialog_px(10));
    grid->setHorizontalSpacing(dialog_px(16));
    grid->setVerticalSpacing(dialog_px(8));
    grid->addWidget(preview_, 0, 0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, dialog_px(24));
    column->setSpacing(dialog_px(12));
    column->addWidget(area);
    column->addWidget(save_button_);
    column->addStretch(1);
    grid->addLayout(column, 0, 1);
    auto* info = new QHBoxLayout;
    info->setSpacing(dialog_px(16));
    info->addWidget(zoom_label_);
    info->addWidget(image_size_label_);
    info->addStretch(1);
    grid->addLayout(info, 1, 0);
    auto* link_row = new QHBoxLayout;
    link_row->setContentsMargins(0, 0, dialog_px(12), 0);
    link_row->addStretch(1);
    link_row->addWidget(classic_link_);
    grid->addLayout(link_row, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);
}

void SaveImageDialog::connect_controls()
{
    connect(name_field_, &QLineEdit::textChanged, this, &SaveImageDialog::validate);
    // Text set by code arrives here as well, so a picked folder or a clicked tag needs just to
    // change the field.
    connect(folder_field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        tag_bar_->set_current_path(text);
        validate();
    });
    connect(change_button_, &QPushButton::clicked, this, &SaveImageDialog::choose_folder);
    connect(tag_bar_, &PathTagBar::path_chosen, this, [this](const QString& path) {
        folder_field_->setText(QDir::toNativeSeparators(path));
        folder_field_->setCursorPosition(0);
    });
    connect(format_box_, &QComboBox::currentIndexChanged, this, &SaveImageDialog::on_format_changed);
    connect(view_switch_, &SegmentedWidget::currentItemChanged, this, [this](const QString& key) {
        using Mode = SavePreviewView::Mode;
        preview_->set_mode(key == QLatin1String("split")     ? Mode::Split
                           : key == QLatin1String("encoded") ? Mode::Encoded
                                                             : Mode::Source);
        preview_->update_cursor(preview_->mapFromGlobal(QCursor::pos()));
    });
    connect(resize_switch_, &SegmentedWidget::currentItemChanged, this, &SaveImageDialog::update_size_fields);
    // The guard is set while update_size_fields writes both fields; without it the first write
    // would start a new calculation with the second field still old.
    connect(width_field_, &QSpinBox::valueChanged, this, [this] {
        if (!size_fields_guard_)
            sync_target_size(true);
    });
    connect(height_field_, &QSpinBox::valueChanged, this, [this] {
        if (!size_fields_guard_)
            sync_target_size(false);
    });
    // Locking takes the width as it is and works out the height: for a 1920 x 1080 image, 800 x
    // 800 becomes 800 x 450. Unlocking changes no size. apply_theme is called for the lock's new
    // icon.
    connect(aspect_lock_, &QToolButton::toggled, this, [this](bool on) {
        settings_->set_value(QStringLiteral("save_dialog_aspect_locked"), on);
        apply_theme();
        if (on)
            sync_target_size(true);
    });
    connect(reset_size_, &QToolButton::clicked, this, [this] { set_target_size(image_.size()); });
    connect(quality_slider_, &QSlider::valueChanged, this, [this](int value) {
        quality_value_->setText(QString::number(value));
        if (!slider_guard_)
            schedule_estimate();
    });
    connect(size_limit_box_, &QCheckBox::toggled, this, &SaveImageDialog::on_size_limit_changed);
    connect(size_limit_input_, &QSpinBox::valueChanged, this, &SaveImageDialog::on_size_limit_changed);
    connect(save_button_, &QPushButton::clicked, this, &SaveImageDialog::on_save_clicked);
    connect(classic_link_, &QLabel::linkActivated, this, &SaveImageDialog::on_classic_link);
    connect(preview_, &SavePreviewView::zoom_changed, this, &SaveImageDialog::update_size_labels);
}

bool SaveImageDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == preview_ && event->type() == QEvent::Resize)
        view_switch_->move((preview_->width() - view_switch_->width()) / 2, dialog_px(12));
    return FrostedFramelessDialog::eventFilter(watched, event);
}

void SaveImageDialog::paintEvent(QPaintEvent*)
{
    const int top = title_bar_ ? title_bar_->geometry().bottom() : 0;
    paint_dialog_frame(this, surface_radius(), QRect(0, top, width(), height() - top), theme_tokens().layer_fill);
}

QString SaveImageDialog::current_format() const
{
    return format_box_->currentData().toString();
}

bool SaveImageDialog::is_percent_mode() const
{
    return resize_switch_->currentItem() == QLatin1String("percent");
}

void SaveImageDialog::set_target_size(QSize size)
{
    // Both sides are kept between 1 and 4 times the image's, the same bound as 400 percent in the
    // fields: an image 300 wide may become 1200 at most. The inner max keeps std::clamp's upper
    // bound from falling below its lower one.
    const QSize clamped(std::clamp(size.width(), 1, std::max(1, 4 * image_.width())),
                        std::clamp(size.height(), 1, std::max(1, 4 * image_.height())));
    const bool changed = clamped != target_size_;
    target_size_ = clamped;
    // The fields are refilled even when the size did not change, because an entry may have been
    // clamped or rounded to the size already held.
    update_size_fields();
    if (changed)
        schedule_estimate();
}

// Works out a target size from the two fields; width_changed names the field that leads when the
// ratio is locked.
void SaveImageDialog::sync_target_size(bool width_changed)
{
    int width = width_field_->value();
    int height = height_field_->value();
    const bool locked = aspect_lock_->isChecked();
    if (is_percent_mode()) {
        if (locked) {
            if (width_changed)
                height = width;
            else
                width = height;
        }
        // Percentages apply to the original image, not to the current target: 33 percent of 1920 x
        // 1080 is 633.6 x 356.4, stored as 634 x 356. A result that rounds to 0 becomes 1.
        set_target_size(QSize(std::max(1, nearest(image_.width() * width / 100.0)),
                              std::max(1, nearest(image_.height() * height / 100.0))));
        return;
    }
    // The other side follows the original ratio: a width of 1000 for a 1920 x 1080 image gives
    // 562.5, so a height of 563. The cast to double keeps the fraction that integer division would
    // drop.
    if (locked && width_changed)
        height = std::max(1, nearest(double(image_.height()) * width / image_.width()));
    else if (locked)
        width = std::max(1, nearest(double(height) * image_.width() / image_.height()));
    set_target_size(QSize(width, height));
}

void SaveImageDialog::update_size_fields()
{
    // Ranges are set before values, since a spin box bounds a value to its range. Both can emit
    // valueChanged, which the guard mutes.
    size_fields_guard_ = true;
    if (is_percent_mode()) {
        width_field_->setRange(1, 400);
        height_field_->setRange(1, 400);
        // A target set in pixels is shown as the nearest whole percentage: 1000 of 1920 is 52.08,
        // shown as 52. target_size_ itself keeps the 1000, so switching the unit back loses
        // nothing.
        width_field_->setValue(nearest(target_size_.width() * 100.0 / image_.width()));
        height_field_->setValue(nearest(target_size_.height() * 100.0 / image_.height()));
        width_suffix_->setText(QStringLiteral("W %"));
        height_suffix_->setText(QStringLiteral("H %"));
    } else {
        width_field_->setRange(1, std::max(1, image_.width() * 400 / 100));
        height_field_->setRange(1, std::max(1, 4 * image_.height()));
        width_field_->setValue(target_size_.width());
        height_field_->setValue(target_size_.height());
        width_suffix_->setText(QStringLiteral("W"));
        height_suffix_->setText(QStringLiteral("H"));
    }
    size_fields_guard_ = false;
    reset_size_->setEnabled(target_size_ != image_.size());
    update_view_modes();
}

void SaveImageDialog::update_view_modes()
{
    // A format without a quality at the original size is taken to give the same picture, so there
    // is nothing to compare: the switch is disabled and goes back to "encoded".
    const bool differs = format_supports_quality(current_format()) || target_size_ != image_.size();
    view_switch_->setEnabled(differs);
    if (!differs)
        view_switch_->setCurrentItem(QStringLiteral("encoded"));
}

void SaveImageDialog::on_format_changed()
{
    update_quality_availability();
    schedule_estimate();
}

void SaveImageDialog::update_quality_availability()
{
    const QString format = current_format();
    const bool lossy = format_supports_quality(format);
    quality_block_->setVisible(lossy);
    resize_hint_->setVisible(!lossy);
    quality_slider_->setEnabled(!size_limit_box_->isChecked());
    if (!lossy) {
        quality_warning_->hide();
        resize_hint_->setText(
            format == QLatin1String("PDF")
                ? tr_save("PDF has no quality setting.")
                : tr_save("%1 format is lossless and does not support quality adjustment.").arg(format));
    }
    update_view_modes();
}

void SaveImageDialog::on_size_limit_changed()
{
    // Both settings are stored at once, even if the dialog is cancelled later; folder, format and
    // quality wait for a finished save in write_encoded_file.
    settings_->set_value(QStringLiteral("save_dialog_size_limited"), size_limit_box_->isChecked());
    settings_->set_value(QStringLiteral("save_dialog_size_limit_kb"), size_limit_input_->value());
    // With a limit the quality comes from a search, so the slider is out of use.
    quality_slider_->setEnabled(!size_limit_box_->isChecked());
    if (!size_limit_box_->isChecked())
        quality_warning_->hide();
    schedule_estimate();
}

void SaveImageDialog::validate()
{
    // One error is shown at a time, the name's before the folder's. Both are in English here and
    // translated just below.
    QString error = validate_save_file_name(name_field_->text());
    if (error.isEmpty() && !is_absolute_save_path(folder_field_->text().trimmed()))
        error = QStringLiteral("Choose a full folder path.");
    name_warning_->setText(error.isEmpty() ? QString() : velqa::tr(error, kImageContext));
    name_warning_->setVisible(!error.isEmpty());
    // A running or waiting estimate does not block Save, since on_save_clicked can keep the click
    // until the bytes are there. A failed estimate blocks it, as there is nothing to write.
    save_button_->setEnabled(error.isEmpty() && !save_pending_ && !estimate_failed());
}

bool SaveImageDialog::estimate_failed() const
{
    // No size, none being worked out and none waiting: together these mean the last attempt gave
    // no bytes. Without the last two tests, the wait for the first estimate would count as a
    // failure.
    return estimated_size_ < 0 && !estimating_ && !debounce_.isActive();
}

QString SaveImageDialog::target_path() const
{
    const QString extension = lower_extension(current_format());
    QString name = name_field_->text().trimmed();
    // The chosen format's extension is not doubled, whatever its case: Photo.JPG becomes
    // Photo.jpg. Another extension stays part of the name, so photo.png saved as JPG becomes
    // photo.png.jpg.
    if (name.endsWith(extension, Qt::CaseInsensitive))
        name.chop(extension.size());
    QString folder = folder_field_->text().trimmed();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(folder).filePath(name + extension);
}

void SaveImageDialog::on_save_clicked()
{
    // Checked again because the suggested name was put in before validate was connected to the
    // field.
    validate();
    if (!save_button_->isEnabled())
        return;
    const QString path = target_path();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        StandardDialog::showMessage(this, tr_save("Save Failed"),
                                    tr_save("Cannot create the folder:\n%1").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    if (QFileInfo::exists(path) &&
        !StandardDialog::askYesNo(this, tr_save("Replace File"),
                                  tr_save("%1 already exists.\nReplace it?").arg(QFileInfo(path).fileName())))
        return;
    // The path is kept from the moment of the answer, so a save that has to wait writes to the
    // file the user agreed to.
    target_path_ = path;
    if (estimated_size_ >= 0) {
        const SaveOptions now = save_options_from_settings(*settings_);
        // These three options come from the settings and have no control in this dialog, so a
        // change to them starts no estimate by itself. Bytes made with other values are out of
        // date and are asked for anew.
        if (now.png_compression != bytes_options_.png_compression || now.pdf_page != bytes_options_.pdf_page ||
            now.dpi != bytes_options_.dpi)
            schedule_estimate();
        // The size is read again because schedule_estimate may have withdrawn it; if it still
        // stands, the bytes are written at once.
        if (estimated_size_ >= 0) {
            write_encoded_file();
            return;
        }
    }
    // The bytes are not ready, so the save waits. The panel is disabled to keep the format and
    // size from changing under target_path_, whose extension is already fixed.
    save_pending_ = true;
    panel_->setEnabled(false);
    validate();
    // An estimate still waiting on the timer is started now; one already running is left to
    // finish.
    if (debounce_.isActive()) {
        debounce_.stop();
        start_estimate();
    }
}

void SaveImageDialog::cancel_pending_save()
{
    // save_pending_ is cleared before validate, which would otherwise keep Save disabled. The
    // panel is usable again so that another size or format can be picked.
    save_pending_ = false;
    panel_->setEnabled(true);
    validate();
    StandardDialog::showMessage(this, tr_save("Save Failed"),
                                tr_save("This format cannot hold an image of this size."));
}

void SaveImageDialog::write_encoded_file()
{
    save_pending_ = false;
    panel_->setEnabled(true);
    // Through a temporary file beside the target, renamed over it only when complete: a full
    // disk or a refused write leaves the file the user agreed to replace as it was.
    QString why;
    if (!write_file_bytes(target_path_, encoded_bytes_, &why)) {
        validate();
        StandardDialog::showMessage(this, tr_save("Save Failed"), save_failure_text(target_path_, why));
        return;
    }
    const QString format = current_format();
    // Remembered after a successful write, so a failed or cancelled save leaves the last folder
    // and format as they were.
    settings_->set_value(QStringLiteral("save_dialog_last_dir"),
                         QDir::toNativeSeparators(QFileInfo(target_path_).absolutePath()));
    settings_->set_value(QStringLiteral("save_dialog_format"), format);
    // With a limit in force the quality was found by the search rather than picked, so the stored
    // quality is left alone.
    const bool limited =
        size_limit_box_->isChecked() && format_supports_quality(format) && size_limit_input_->value() > 0;
    if (!limited)
        settings_->set_value(QStringLiteral("save_dialog_quality"), std::clamp(quality_slider_->value(), 1, 100));
    saved_path_ = QDir::toNativeSeparators(target_path_);
    accept();
}

void SaveImageDialog::choose_folder()
{
    QString current = folder_field_->text().trimmed();
    current.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString chosen = get_existing_directory(this, tr_save("Select Folder"), current);
    if (chosen.isEmpty())
        return;
    folder_field_->setText(QDir::toNativeSeparators(chosen));
    folder_field_->setCursorPosition(0);
}

void SaveImageDialog::on_classic_link()
{
    if (!StandardDialog::askYesNo(this, tr_save("Use Classic Dialog"),
                                  tr_save("Use the system Save As dialog for this and every later image save? You can "
                                          "change this back in Settings > Screenshot > Save Dialog.")))
        return;
    // The style setting makes later saves skip this dialog through use_modern_save_dialog.
    // use_classic_ has to be set before reject ends the dialog, as it is what tells this rejection
    // from a cancel.
    settings_->set_value(QStringLiteral("save_dialog_style"), QStringLiteral("classic"));
    use_classic_ = true;
    reject();
}

void SaveImageDialog::fit_to_screen(QWidget* parent)
{
    // Layouts are settled from the innermost outwards: the list names a parent before its
    // descendants and is walked backwards. The hints below would otherwise be measured from stale
    // geometry.
    const QList<QWidget*> children = findChildren<QWidget*>();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (QLayout* layout = (*it)->layout())
            layout->activate();
    panel_area_->updateGeometry();
    if (layout())
        layout()->activate();

    // The parent's screen comes first, then the one under the cursor, then the primary one; with
    // no screen at all the size is left alone.
    QScreen* screen = nullptr;
    if (parent && parent->window()->windowHandle())
        screen = parent->window()->windowHandle()->screen();
    if (!screen)
        screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    const QMargins margins = layout()->contentsMargins();
    // The warning is hidden and so not part of the least height; its wrapped height is added
    // beforehand. heightForWidth may give -1, which the max drops. On a low screen the screen's
    // own height is the bound.
    const int warning = quality_warning_->heightForWidth(dialog_px(kPanelWidth));
    const int min_height = std::min(avail.height(), minimumSizeHint().height() + std::max(0, warning) + dialog_px(12));
    setMinimumHeight(min_height);
    // When the bounds cross, the upper one wins, a case std::clamp does not allow. With
    // dialog_px(860) equal to 860, a screen 1000 wide gives an upper bound of 800, and the dialog
    // takes 800.
    const auto bounded = [](int wanted, int low, int high) {
        return high < low ? high : std::clamp(wanted, low, high);
    };
    const int wanted_width =
        margins.left() + margins.right() + panel_area_->width() + dialog_px(16) + image_.width() + dialog_px(24);
    const int wide = bounded(wanted_width, dialog_px(860), int(0.8 * avail.width()));
    const int wanted_height =
        margins.top() + margins.bottom() + dialog_px(40) + dialog_px(70) + image_.height() + dialog_px(24);
    // The least height goes into both bounds, so 80 percent of a low screen does not push the
    // dialog below it.
    const int high =
        bounded(wanted_height, std::max(dialog_px(600), min_height), std::max(int(0.8 * avail.height()), min_height));
    const QSize size(std::min(avail.width(), wide), std::min(avail.height(), high));
    resize(size);
    // Centred with the size the dialog took: its least size may exceed a small screen's share.
    move((avail.left() + avail.right()) / 2 - (width() - 1) / 2,
         (avail.top() + avail.bottom()) / 2 - (height() - 1) / 2);
}

void SaveImageDialog::apply_theme()
{
    const UIThemeTokens& tokens = theme_tokens();
    set_style_sheet_if_changed(panel_, save_panel_style_sheet(tokens));
    panel_area_->verticalScrollBar()->setStyleSheet(scroll_bar_style_sheet());
    const QString info = QStringLiteral("QLabel { color: %1; font-size: %2px; background: transparent; }")
                             .arg(tokens.text_secondary)
                             .arg(dialog_px(12));
    zoom_label_->setStyleSheet(info);
    image_size_label_->setStyleSheet(info);
    save_button_->setFixedHeight(dialog_px(34));
    change_button_->setFixedHeight(dialog_px(34));
    // 78 wide unless the kit's padding needs more for the text in its polished font.
    change_button_->setMinimumWidth(0);
    change_button_->setMaximumWidth(QWIDGETSIZE_MAX);
    change_button_->ensurePolished();
    change_button_->setFixedWidth(std::max(dialog_px(78), change_button_->sizeHint().width()));
    const bool locked = aspect_lock_->isChecked();
    aspect_lock_->setIcon(lock_icon(parse_color(locked ? tokens.accent : tokens.text_secondary), locked));
    const IconArg sync = FluentIcon::Sync;
    reset_size_->setIcon(tinted_fluent_icon(&sync, tokens.text_secondary));
    reset_size_->setIconSize(QSize(dialog_px(16), dialog_px(16)));
    // The link carries its colour itself, since a label's style sheet colour does not reach links.
    // The translation is escaped because the label reads rich text.
    classic_link_->setText(QStringLiteral("<a href=\"classic\" style=\"color: %1; text-decoration: underline;\">%2</a>")
                               .arg(tokens.text_secondary, tr_save("Use classic dialog").toHtmlEscaped()));
    classic_link_->setStyleSheet(
        QStringLiteral("QLabel { font-size: %1px; background: transparent; }").arg(dialog_px(12)));
    update();
}

} // namespace velqa
