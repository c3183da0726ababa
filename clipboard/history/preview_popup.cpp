#include "clipboard/history/preview_popup.h"

#include "clipboard/history/clipboard_item_delegate.h"

#include "clipboard/history/popup_placement.h"
#include "clipboard/history/preview_image_source.h"
#include "clipboard/item_display.h"
#include "clipboard/item_row_assets.h"
#include "core/logger.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/text_edit.h"
#include "ui/ui_scale_manager.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace velqa::clipboard {

namespace {

constexpr const char* kPreviewPopupContext = "ClipboardPreview";
constexpr qsizetype kTextLimit = 2000;

QPixmap swatch_pixmap(const QColor& color)
{
    const QSize size(ui_px(240), ui_px(128));
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    const int cell = ui_px(12);
    for (int row = 0; row * cell < size.height(); ++row)
        for (int column = 0; column * cell < size.width(); ++column)
            if ((row + column) % 2 == 1)
                painter.fillRect(column * cell, row * cell, cell, cell, QColor(0xD8, 0xD8, 0xD8));
    painter.fillRect(pixmap.rect(), color);
    painter.setPen(QColor(0x99, 0x99, 0x99));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

} // namespace

PreviewPopup* PreviewPopup::instance()
{
    // Lives until exit: the window enables and disables it, never destroys it.
    static PreviewPopup* popup = new PreviewPopup;
    return popup;
}

PreviewPopup::PreviewPopup() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_StyledBackground);
    delay_.setSingleShot(true);
    connect(&delay_, &QTimer::timeout, this, &PreviewPopup::on_delay_elapsed);
    build_ui();
    apply_style();
}

void PreviewPopup::build_ui()
{
    layout_ = new QVBoxLayout(this);
    layout_->setSpacing(0);
    layout_->setSizeConstraint(QLayout::SetFixedSize);
    title_ = new PlainLabel(this);
    title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    title_->hide();
    separator_ = new QWidget(this);
    separator_->setAutoFillBackground(true);
    QPalette line = separator_->palette();
    line.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    separator_->setPalette(line);
    separator_->hide();
    swatch_ = new PlainLabel(this);
    swatch_->hide();
    text_view_ = new TextEdit(this);
    text_view_->setReadOnly(true);
    text_view_->setWordWrapMode(QTextOption::WordWrap);
    text_view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    image_label_ = new PlainLabel(this);
    image_label_->setAlignment(Qt::AlignCenter);
    image_label_->hide();
    layout_->addWidget(title_);
    layout_->addWidget(separator_);
    layout_->addWidget(swatch_);
    layout_->addWidget(text_view_);
    layout_->addWidget(image_label_);
}

void PreviewPopup::apply_style()
{
    if (source_)
        source_->clear_cache();
    setStyleSheet(QStringLiteral("velqa--clipboard--PreviewPopup {\n    background: #FAFAFA;\n    border: 1px solid "
                                 "#D0D0D0;\n    border-radius: %1px;\n}\n")
                      .arg(ui_px(8)));
    const int m = ui_px(2);
    layout_->setContentsMargins(m, m, m, m);
    separator_->setFixedHeight(1);
    title_->setStyleSheet(
        QStringLiteral("font-size: %1px; color: #666; font-weight: bold; padding: %2px %3px %4px %3px;")
            .arg(ui_px(12))
            .arg(ui_px(4))
            .arg(ui_px(10))
            .arg(ui_px(6)));
    text_view_->setStyleSheet(QStringLiteral("QTextEdit {\n    background: #FAFAFA;\n    border: none;\n    padding: "
                                             "%1px %2px;\n    font-size: %3px;\n    color: #333;\n}\n")
                                  .arg(ui_px(4))
                                  .arg(ui_px(8))
                                  .arg(ui_px(13)));
    text_view_->document()->setDocumentMargin(ui_px(2));
    text_view_->setMaximumSize(ui_px(500), ui_px(400));
    set_class_style_sheet(image_label_, QStringLiteral("background: #F0F0F0; border: 1px solid #E0E0E0; "
                                                       "border-radius: %1px;")
                                            .arg(ui_px(4)));
}

void PreviewPopup::set_image_source(PreviewImageSource* source)
{
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    reset();
    source_ = source;
    if (source_)
        connect(source_, &PreviewImageSource::loaded, this, &PreviewPopup::on_loaded);
}

void PreviewPopup::set_enabled(bool enabled)
{
    enabled_ = enabled;
    if (enabled)
        return;
    reset();
    if (isVisible())
        hide();
    if (source_)
        source_->clear_cache();
}

void PreviewPopup::reset()
{
    delay_.stop();
    if (source_)
        source_->cancel();
    request_id_ = 0;
    loaded_.reset();
    ready_ = false;
    pending_.reset();
    anchor_ = {};
    placement_ = QStringLiteral("auto");
    rect_.reset();
    shown_ = false;
}

void PreviewPopup::hide_preview()
{
    reset();
    hide();
}

void PreviewPopup::show_preview(const ClipboardItem& item, QPoint anchor, int delay_ms, const QString& side,
                                std::optional<QRect> window_frame)
{
    show_preview(std::optional<ClipboardItem>(item), anchor, delay_ms, side, window_frame);
}

void PreviewPopup::show_preview(const std::optional<ClipboardItem>& item, QPoint anchor, int delay_ms,
                                const QString& placement, const std::optional<QRect>& rect)
{
    if (!enabled_)
        return;
    if (!item) {
        hide_preview();
        return;
    }
    if (isVisible() && shown_ && shown_id_ == item->id)
        return;
    const bool outstanding = request_id_ != 0 && !loaded_;
    if (pending_ && pending_->id == item->id && outstanding) {
        pending_ = item;
    } else {
        pending_ = item;
        if (source_)
            source_->cancel();
        loaded_.reset();
        const std::optional<PreviewImageRequest> request = image_request_for(*item);
        request_id_ = request && source_ ? source_->request(*request) : 0;
    }
    anchor_ = anchor;
    placement_ = placement;
    rect_ = rect;
    ready_ = delay_ms < 1;
    if (delay_ms > 0) {
        delay_.start(delay_ms);
        return;
    }
    delay_.stop();
    if (ready_ && (request_id_ == 0 || loaded_))
        show_pending();
}

void PreviewPopup::on_delay_elapsed()
{
    ready_ = true;
    if (request_id_ == 0 || loaded_)
        show_pending();
}

void PreviewPopup::on_loaded(quint64 request_id, const QImage& image)
{
    if (request_id == 0 || request_id != request_id_)
        return;
    loaded_ = image;
    if (ready_)
        show_pending();
}

std::optional<PreviewImageRequest> PreviewPopup::image_request_for(const ClipboardItem& item)
{
    const QSize bounds(ui_px(400), ui_px(300));
    if (item.content_type == ContentKind::Image) {
        const QString image_id = item.image_id.value_or(QString());
        const QString thumbnail = item.thumbnail.value_or(QString());
        if (image_id.isEmpty() && thumbnail.isEmpty())
            return std::nullopt;
        return PreviewImageRequest{image_id, QString(), thumbnail, bounds};
    }
    if (item.content_type == ContentKind::File) {
        const QStringList paths = item_file_paths(item);
        if (paths.size() == 1)
            return PreviewImageRequest{QString(), paths.first(), QString(), bounds};
    }
    return std::nullopt;
}

void PreviewPopup::show_pending()
{
    if (!enabled_) {
        hide_preview();
        return;
    }
    if (!pending_)
        return;
    const ClipboardItem item = *pending_;
    shown_id_ = item.id;
    swatch_->hide();
    const QImage image = loaded_.value_or(QImage());
    if (item.content_type == ContentKind::Image) {
        if (!show_image(image))
            show_text(item);
    } else if (item.content_type == ContentKind::File) {
        if (!show_image(image))
            show_file_list(item);
    } else if (item.content_type == ContentKind::Text) {
        show_text(item);
    } else {
        return;
    }
    layout_->activate();
    adjustSize();
    const QString placement = placement_.isEmpty() ? QStringLiteral("auto") : placement_;
    move(popup_position(size(), anchor_, rect_, placement));
    show();
    shown_ = true;
}

bool PreviewPopup::show_image(const QImage& image)
{
    title_->hide();
    separator_->hide();
    text_view_->hide();
    image_label_->hide();
    if (image.isNull())
        return false;
    const QPixmap pixmap = QPixmap::fromImage(image);
    image_label_->setPixmap(pixmap);
    image_label_->setFixedSize(pixmap.size());
    image_label_->show();
    return true;
}

void PreviewPopup::show_text(const ClipboardItem& item)
{
    QString title = item.created_at.isValid() ? item.created_at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                              : velqa::tr("📝 文本", kPreviewPopupContext);
    const QString source = source_app_display_name(item.source_app.value_or(QString()));
    if (!source.isEmpty())
        title += QStringLiteral(" · ") + source;
    title_->setText(title);
    title_->show();
    separator_->show();
    image_label_->hide();
    show_plain(left_code_points(item.content, kTextLimit));
    if (item.color) {
        const QPixmap swatch = swatch_pixmap(*item.color);
        swatch_->setFixedSize(swatch.size());
        swatch_->setPixmap(swatch);
        swatch_->show();
        text_view_->setFixedWidth(swatch.width());
    }
}

void PreviewPopup::show_plain(const QString& text)
{
    text_view_->setMinimumSize(0, 0);
    text_view_->setMaximumSize(ui_px(500), ui_px(400));
    // Drawn as the history's rows draw it: a keycap or an emoji whole in the emoji font, not a
    // digit beside a box. The line breaks are the document's own, so positions match the text's.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Its control characters by the signs the rows show them with, not as boxes.
    const ShapedRowLine shaped = shaped_row_line(visible_control_characters(shown, true));
    text_view_->setPlainText(shaped.text);
    QTextCursor cursor(text_view_->document());
    for (const QTextLayout::FormatRange& range : shaped.formats) {
        cursor.setPosition(range.start);
        cursor.setPosition(range.start + range.length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(range.format);
    }
    fit_text();
    text_view_->show();
}

void PreviewPopup::fit_text()
{
    const QFontMetrics metrics(text_view_->font());
    const int line_height = metrics.height();
    const QStringList lines = text_view_->toPlainText().split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Emoji are drawn in their own font, wider than the view's font measures them.
    QTextDocument* document = text_view_->document();
    document->setTextWidth(-1);
    widest = std::max(widest, int(std::ceil(document->idealWidth() - 2 * document->documentMargin())));
    const int h_extra = 2 * (ui_px(8) + ui_px(2)) + ui_px(4);
    const int v_extra = 2 * (ui_px(4) + ui_px(2)) + ui_px(4);
    const int max_width = ui_px(500);
    const int min_width = ui_px(80);
    const int max_height = ui_px(550);
    int width = 0;
    int content_height = 0;
    if (widest + h_extra > max_width) {
        text_view_->setLineWrapMode(QTextEdit::FixedPixelWidth);
        text_view_->setLineWrapColumnOrWidth(max_width - h_extra);
        text_view_->document()->setTextWidth(max_width - h_extra);
        width = max_width;
        content_height = int(std::ceil(text_view_->document()->size().height()));
    } else {
        text_view_->setLineWrapMode(QTextEdit::NoWrap);
        width = std::max(widest + h_extra, min_width);
        content_height = line_height * int(lines.size());
    }
    text_view_->setFixedSize(width, std::max(line_height + v_extra, std::min(max_height, content_height + v_extra)));
}

QStringList PreviewPopup::file_list_lines(const QStringList& paths)
{
    QStringList folders;
    QHash<QString, QStringList> names;
    QHash<QString, QString> full_path;
    for (const QString& path : paths) {
        const QFileInfo info(QDir::fromNativeSeparators(path));
        const QString folder = info.path();
        if (!names.contains(folder))
            folders << folder;
        names[folder] << info.fileName();
        full_path.insert(folder + QLatin1Char('/') + info.fileName(), path);
    }
    QStringList lines;
    if (paths.size() == 1) {
        lines << names.value(folders.first()).first() << QString() << paths.first();
        return lines;
    }
    if (folders.size() == 1) {
        lines << names.value(folders.first()) << QString() << QDir::toNativeSeparators(folders.first());
        return lines;
    }
    for (int n = 0; n < folders.size(); ++n) {
        const QString& folder = folders[n];
        const QStringList& files = names[folder];
        if (files.size() == 1) {
            lines << QStringLiteral("[%1] %2").arg(n + 1).arg(files.first());
            lines << QDir::toNativeSeparators(QDir(folder).filePath(files.first()));
        } else {
            lines << QStringLiteral("[%1]").arg(n + 1);
            for (const QString& file : files)
                lines << QStringLiteral("  ") + file;
            lines << QDir::toNativeSeparators(folder);
        }
        lines << QString();
    }
    lines.removeLast();
    return lines;
}

void PreviewPopup::show_file_list(const ClipboardItem& item)
{
    title_->hide();
    separator_->hide();
    image_label_->hide();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(item.content.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        const QString reason = error.error != QJsonParseError::NoError ? error.errorString()
                                                                       : QStringLiteral("content is not a JSON object");
        log_exception_text(reason, "加载文本预览", true);
        show_plain(item.content);
        return;
    }
    QStringList paths;
    for (const QJsonValue& value : document.object().value(QStringLiteral("files")).toArray())
        paths << visible_file_name(value.toString());
    show_plain(paths.isEmpty() ? velqa::tr("无文件信息", kPreviewPopupContext)
                               : file_list_lines(paths).join(QLatin1Char('\n')));
}

} // namespace velqa::clipboard
