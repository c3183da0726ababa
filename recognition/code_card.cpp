/*
 * Builds the card for one code and keeps it live: the text field follows the height of its
 * document, and the buttons change their caption for a moment after a click. The card does not
 * mark itself. It emits hovered, and the window answers by setting the "active" property that the
 * border rule in apply_style tests.
 */
#include "recognition/code_card.h"

#include "core/logger.h"
#include "platform/file_shell.h"
#include "platform/integration.h"
#include "recognition/code_image_view.h"
#include "settings/appearance_settings.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/labels.h"
#include "ui/kit/link_opening.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/toast.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace velqa {

namespace {

// Milliseconds for which "Copied" and "Opened" stand before the button returns to its usual
// caption.
constexpr int kCopiedShownMs = 1500;

QString tr_card(const char* text)
{
    return tr(text, "BarcodeResultWindow");
}

// The desktop takes the link over and may take a moment to show a browser: the button says that
// the link went there once the handler took it, or the user learns why nothing could open it.
void open_code_link(PrimaryPushButton* button, const QUrl& url)
{
    // The answer may come after the window has closed and taken the button with it, so the
    // callback holds a guarded pointer and checks it before each use.
    open_link_or_say(button, url, "Barcode", [guarded = QPointer<PrimaryPushButton>(button)] {
        if (!guarded)
            return;
        guarded->setText(tr_card("Opened"));
        QTimer::singleShot(kCopiedShownMs, guarded, [guarded] {
            if (guarded)
                guarded->setText(tr_card("Open link"));
        });
    });
}

} // namespace

CodeBadge::CodeBadge(int number, QWidget* parent) : QWidget(parent), number_(number) {}

void CodeBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint_code_badge(p, QPointF(width() / 2.0, height() / 2.0), number_);
}

CodeCard::CodeCard(int index, const BarcodeResult& code, QWidget* parent) : SimpleCardWidget(parent), index_(index)
{
    // Set before the style sheet is applied, so its selector has a value to test from the start;
    // set_active_index compares against it as well.
    setProperty("active", false);
    apply_style();

    auto* header = new QHBoxLayout;
    header->setSpacing(dialog_px(8));
    auto* badge = new CodeBadge(index + 1, this);
    // The badge is painted with a radius of dialog_px(10), so this square holds the circle
    // exactly.
    badge->setFixedSize(dialog_px(20), dialog_px(20));
    header->addWidget(badge, 0);
    auto* format = new CaptionLabel(code.format, this);
    apply_dialog_scale(format);
    header->addWidget(format, 1);

    text_ = new CodeText(this);
    text_->setReadOnly(true);
    text_->setFrameShape(QFrame::NoFrame);
    // Neither bar is needed: lines wrap at the width and the field grows to the full height.
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A long link has no spaces to break at; it is split anywhere rather than running out of sight
    // past the edge.
    text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without a margin the document's height is the text's height, which the field then takes
    // over.
    text_->document()->setDocumentMargin(0);
    // Connected before the text is set, so the first layout already sizes the field; a new width
    // wraps the lines anew and reports again. The height is rounded up, 33.2 to 34, since 33 would
    // cut into the last line.
    connect(text_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, text_,
            [field = text_](const QSizeF& size) { field->setFixedHeight(int(std::ceil(size.height()))); });
    text_->setPlainText(code.text);
    style_code_text(text_);
    // With the field as context the connection ends when the field does.
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, text_,
            [field = text_] { style_code_text(field); });

    copy_button_ = new PushButton(tr_card("Copy"), this);
    apply_dialog_scale(copy_button_);
    // Copies the text as it was read, held by the lambda, not what the field shows. The button is
    // the context of both connection and timer, so a card deleted within the delay gets no late
    // call.
    connect(copy_button_, &QPushButton::clicked, copy_button_, [button = copy_button_, text = code.text] {
        QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
        button->setText(tr_card("Copied"));
        QTimer::singleShot(kCopiedShownMs, button, [button] { button->setText(tr_card("Copy")); });
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(copy_button_);
    // Codes without a web link get no second button and link_button_ stays null. The lambda copies
    // the address, because the optional ends with this block.
    if (const std::optional<QUrl> link = barcode_link(code)) {
        link_button_ = new PrimaryPushButton(tr_card("Open link"), this);
        apply_dialog_scale(link_button_);
        connect(link_button_, &QPushButton::clicked, link_button_,
                [button = link_button_, url = *link] { open_code_link(button, url); });
        buttons->addWidget(link_button_);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(dialog_px(12), dialog_px(10), dialog_px(12), dialog_px(10));
    layout->setSpacing(dialog_px(6));
    layout->addLayout(header);
    layout->addWidget(text_);
    layout->addLayout(buttons);
}

void CodeCard::apply_style()
{
    // The base goes first, as the border rule is appended to the sheet it leaves. The colour is
    // read at this moment, so a changed theme colour shows only after another call.
    SimpleCardWidget::apply_style();
    const QString active = QStringLiteral("QFrame#RovedoDoriSimpleCard[active=\"true\"] { border: 2px solid %1; }")
                               .arg(AppearanceSettings::instance().theme_color.name(QColor::HexRgb));
    setStyleSheet(styleSheet() + active);
}

void CodeCard::enterEvent(QEnterEvent* event)
{
    // Going onto a button inside the card is no leave in Qt, so the card stays marked over its
    // whole area. Passing from card 0 to card 2 emits -1 and then 2.
    emit hovered(index_);
    SimpleCardWidget::enterEvent(event);
}

void CodeCard::leaveEvent(QEvent* event)
{
    emit hovered(-1);
    SimpleCardWidget::leaveEvent(event);
}

// Colours and size are fixed into the sheet when this runs, hence the repeat on theme_changed. The
// last arg call fills %3 to %5 in one pass, so no inserted value is searched for placeholders of
// the others.
void style_code_text(QTextEdit* field)
{
    const UIThemeTokens& t = theme_tokens();
    field->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; color: %1; font: %2px %3; "
                                        "selection-background-color: %4; selection-color: %5; }")
                             .arg(t.text_primary)
                             .arg(dialog_px(13))
                             .arg(ui_font_family_css, kit_accent, t.text_on_accent));
}

} // namespace velqa
