/*
 * Builds one card of the model list and keeps its download display and selection outline up to
 * date. The constructor decides which optional widgets exist, and the progress bar and its caption
 * are created together or not at all. Later reports only change those widgets, while selection is
 * a flag that the paint handler reads.
 */
#include "ocr/ui/model_row.h"

#include "ocr/ui/ppocr_model_dialog.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/labels.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

namespace velqa {

namespace {

// The bar counts in thousandths because its range is int, while sizes are 64-bit byte counts that
// may exceed it.
constexpr int PROGRESS_STEPS = 1000;

} // namespace

ModelRow::ModelRow(const QString& title, const QString& caption_text, const QString& button_text, bool downloading,
                   QWidget* parent)
    : DialogCard(title, parent)
{
    setObjectName(QStringLiteral("ppocr_model_row"));
    caption = new CaptionLabel(caption_text, this);
    caption->setWordWrap(true);
    addToColumn(caption);
    if (downloading) {
        auto* column = new QWidget(this);
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(dialog_px(2));
        progress_bar = new QProgressBar(column);
        progress_bar->setTextVisible(false);
        // An empty range makes Qt show a busy bar; the first report sets a real one.
        progress_bar->setRange(0, 0);
        progress_bar->setFixedWidth(dialog_px(180));
        progress_caption = new CaptionLabel(QString(), column);
        layout->addWidget(progress_bar);
        layout->addWidget(progress_caption);
        addWidget(column);
    }
    if (!button_text.isEmpty()) {
        button = new PushButton(button_text, this);
        addWidget(button, 0);
    }
}

void ModelRow::show_progress(qint64 received, qint64 total, std::optional<double> bytes_per_second)
{
    // A row built without a download ignores reports; this check covers progress_caption as well.
    if (progress_bar == nullptr)
        return;
    // A total of zero would divide by zero below.
    const qint64 whole = std::max<qint64>(total, 1);
    progress_bar->setRange(0, PROGRESS_STEPS);
    // 50 of 200 bytes gives 250 steps; the clamp holds the bar at its end when more arrives than
    // announced.
    progress_bar->setValue(int(std::clamp<qint64>(received * PROGRESS_STEPS / whole, 0, PROGRESS_STEPS)));
    QString text = PpocrModelDialog::format_megabytes(received) + QStringLiteral(" / ") +
                   PpocrModelDialog::format_megabytes(total);
    if (bytes_per_second)
        text += QStringLiteral(" · ") +
                velqa::tr("%1 MB/s", "PpocrModelDialog").arg(QString::number(*bytes_per_second / 1048576.0, 'f', 1));
    progress_caption->setText(text);
}

void ModelRow::set_selected(bool selected)
{
    selected_ = selected;
    update();
}

void ModelRow::paintEvent(QPaintEvent* event)
{
    DialogCard::paintEvent(event);
    if (!selected_)
        return;
    // Drawn over the card's own border, in the colour of the moment, so a theme switch keeps it.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is drawn centred on its path, so the rectangle is inset by half the pen to keep
    // the whole stroke inside the widget.
    const qreal pen = std::max<qreal>(2, widget_px(this, 2));
    painter.setPen(QPen(QColor(theme_tokens().accent), pen));
    painter.setBrush(Qt::NoBrush);
    const qreal radius = widget_px(this, 4);
    painter.drawRoundedRect(QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), radius, radius);
}

} // namespace velqa
