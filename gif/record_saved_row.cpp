/*
 * Swaps the toolbar between its main row and a row of actions for the saved file. The constructor
 * builds the row hidden in the bar's layout, which must therefore exist by then; show_video_saved
 * and hide then exchange the two rows' visibility. The action buttons only forward their clicks as
 * signals, so playing, copying and the rest are left to the receivers.
 */
#include "gif/record_saved_row.h"
#include "gif/control_names.h"

#include "gif/record_bar_context.h"
#include "gif/toolbar_theme.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace velqa {

RecordSavedRow::RecordSavedRow(RecordBarContext& context) : context_(context)
{
    row_ = new QWidget(&context_.bar);
    auto* row = new QHBoxLayout(row_);
    context_.bar.layout()->addWidget(row_);
    label_ = new PlainLabel(velqa::tr("视频已保存", kRecordToolbarContext), row_);
    row->addWidget(label_);
    // Pairs a button's text with the signal its click sends on; a signal is a member function, so
    // connect takes it as a target.
    struct SavedAction {
        const char* label;
        void (RecordSavedRow::*signal)();
    };
    // The order matters beyond the layout: show_video_saved and show_copied reach the copy button
    // as buttons_[2]. The macro marks the texts for translation, and tr looks them up when the
    // buttons are made.
    const SavedAction actions[] = {
        {QT_TRANSLATE_NOOP("GifRecordToolbar", "播放视频"), &RecordSavedRow::video_open_requested},
        {QT_TRANSLATE_NOOP("GifRecordToolbar", "打开文件夹"), &RecordSavedRow::video_folder_requested},
        {QT_TRANSLATE_NOOP("GifRecordToolbar", "复制文件"), &RecordSavedRow::video_copy_requested},
        {QT_TRANSLATE_NOOP("GifRecordToolbar", "重新录制"), &RecordSavedRow::video_rerecord_requested},
    };
    for (const SavedAction& action : actions) {
        auto* button = new QPushButton(velqa::tr(action.label, kRecordToolbarContext), row_);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, action.signal);
        row->addWidget(button);
        buttons_.push_back(button);
    }
    // The close button is not put in buttons_, so apply_style does not give this icon button the
    // height and padding of the text buttons.
    auto* close = new QPushButton(row_);
    close->setFocusPolicy(Qt::NoFocus);
    set_control_tip(close, velqa::tr("关闭", kRecordToolbarContext));
    context_.icons.set_icon(close, QStringLiteral("结束截图.svg"));
    connect(close, &QPushButton::clicked, this, [this] { context_.frame.request_close(); });
    row->addWidget(close);
    row_->hide();
}

void RecordSavedRow::show_video_saved(const QString& path)
{
    // Popups go first, since the buttons they belong to are about to be hidden with the main row.
    context_.frame.hide_popups();
    label_->setText(velqa::tr("视频已保存", kRecordToolbarContext));
    label_->setToolTip(plain_tool_tip(path));
    // Undoes the text show_copied may have left from an earlier file.
    buttons_[2]->setText(velqa::tr("复制文件", kRecordToolbarContext));
    context_.row->hide();
    row_->show();
    // Sized after the swap, because the two rows need different widths.
    context_.bar.adjustSize();
}

void RecordSavedRow::show_copied()
{
    buttons_[2]->setText(velqa::tr("已复制", kRecordToolbarContext));
}

void RecordSavedRow::hide()
{
    row_->hide();
    context_.row->show();
}

void RecordSavedRow::apply_style(int margin)
{
    // The sheet on the row also reaches its children; the padding set on a button below adds to
    // it.
    row_->setStyleSheet(themed_toolbar_sheet(record_control_style_sheet()));
    row_->layout()->setContentsMargins(ui_px(12), margin, ui_px(12), margin);
    row_->layout()->setSpacing(ui_px(8));
    for (QPushButton* button : buttons_) {
        button->setMinimumHeight(ui_px(34));
        button->setStyleSheet(QStringLiteral("padding: 0 %1px;").arg(ui_px(9)));
    }
    label_->setStyleSheet(QStringLiteral("color: #3e7960; font-size: %1px;").arg(ui_px(12)));
}

} // namespace velqa
