/*
 * Asks for a watermark text that may hold time placeholders and shows how it will read.
 * ask_watermark_text() is the way in: it builds the dialog from the stored text and format, places
 * it by the anchor, runs it, and hands back the raw text. Inside the dialog, time_format_ is the
 * shared state: the time button inserts it as a token, and the menu changes it and then inserts.
 * Any edit, typed or inserted, reaches update_preview() through the text field's textChanged
 * signal.
 */
#include "toolbar/watermark_input_dialog.h"

#include "canvas/items/watermark_style.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/labels.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/standard_dialog.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velqa {

namespace {

const char* const kWatermarkInputContext = "WatermarkInputDialog";
const char* const kTimeFormatPath = "app/screenshot_watermark_time_format";

QString watermark_text(const char* source)
{
    return velqa::tr(source, kWatermarkInputContext);
}

// Compares the whole format string exactly. The result points into the static table, so it stays
// valid; null means the format is not one of the ready-made ones.
const WatermarkTimeFormat* find_format(const QString& format)
{
    for (const WatermarkTimeFormat& entry : watermark_time_formats()) {
        if (entry.format == format)
            return &entry;
    }
    return nullptr;
}

QString time_button_style(const UIThemeTokens& tokens)
{
    // Each arg() call fills the lowest-numbered markers still left, so the calls must keep this
    // order. Before scaling, the padding comes out as 4 top, 26 right, 4 bottom and 10 left; the
    // 26 on the right keeps the text clear of the 20 wide menu arrow.
    return QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3; border-radius: %4px; "
                          "padding: %5px %6px %5px %7px; min-height: %8px; }"
                          "QToolButton:hover { border-color: %9; background: %10; }"
                          "QToolButton::menu-button { width: %11px; border: none; }")
        .arg(tokens.text_primary, tokens.control_fill, tokens.control_stroke_secondary)
        .arg(dialog_px(4))
        .arg(dialog_px(4))
        .arg(dialog_px(26))
        .arg(dialog_px(10))
        .arg(dialog_px(22))
        .arg(tokens.control_stroke_secondary, tokens.control_fill_hover)
        .arg(dialog_px(20));
}

} // namespace

// The first entry is also the fallback for an unknown stored format, so reordering the table
// changes that default. Descriptions are kept as source texts and translated where they are shown.
const std::vector<WatermarkTimeFormat>& watermark_time_formats()
{
    static const std::vector<WatermarkTimeFormat> formats = {
        {"ISO 24h", QStringLiteral("yyyy-MM-dd HH:mm:ss"), "Year-month-day, 24-hour (China, Japan, Korea, ISO)"},
        {"Slash 24h", QStringLiteral("yyyy/MM/dd HH:mm:ss"), "Slash-separated date, 24-hour"},
        {"EU 24h", QStringLiteral("dd/MM/yyyy HH:mm:ss"), "Day/month/year, 24-hour (most of Europe)"},
        {"US 24h", QStringLiteral("MM/dd/yyyy HH:mm:ss"), "Month/day/year, 24-hour (United States)"},
        {"US 12h", QStringLiteral("MM/dd/yyyy hh:mm:ss AP"), "Month/day/year, 12-hour (United States and Canada)"},
        {"Date", QStringLiteral("yyyy-MM-dd"), "Date only"},
        {"Time", QStringLiteral("HH:mm:ss"), "Time only, 24-hour"},
        {"Time 12h", QStringLiteral("hh:mm:ss AP"), "Time only, 12-hour"},
        {"Weekday", QStringLiteral("ddd yyyy-MM-dd HH:mm:ss"), "Date and time with the weekday"},
        {"Millis", QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), "With milliseconds, for logs"},
        {"Compact", QStringLiteral("yyyyMMddHHmmss"), "Compact, for file names"},
    };
    return formats;
}

// Wraps the format in dollar signs: "HH:mm:ss" becomes "$HH:mm:ss$".
QString watermark_time_token(const QString& format)
{
    return QLatin1Char('$') + format + QLatin1Char('$');
}

WatermarkInputDialog::WatermarkInputDialog(const QString& text, const QString& time_format, QWidget* parent)
    : QDialog(parent)
{
    const UIThemeTokens& tokens = theme_tokens();
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    scale_dialog_font(this);
    setWindowTitle(watermark_text("Input Watermark"));
    setStyleSheet(QStringLiteral("QDialog { background: %1; }").arg(tokens.window_background));

    // A format that is empty or not in the table is replaced by the first entry, "yyyy-MM-dd
    // HH:mm:ss".
    time_format_ = find_format(time_format) != nullptr ? time_format : watermark_time_formats().front().format;

    text_edit_ = new QTextEdit(this);
    // Pasted text loses its formatting, as the result is read back as plain text.
    text_edit_->setAcceptRichText(false);
    text_edit_->setPlaceholderText(
        watermark_text("Type the watermark. Use the time button to insert the capture time."));
    text_edit_->setPlainText(text);
    text_edit_->setFixedHeight(dialog_px(110));
    text_edit_->setStyleSheet(text_edit_style_sheet(text_edit_));
    // Connected after the initial text is set: update_preview() uses preview_, which does not
    // exist yet at this point.
    connect(text_edit_, &QTextEdit::textChanged, this, &WatermarkInputDialog::update_preview);

    preview_ = new CaptionLabel(QString(), this);
    preview_->setWordWrap(true);
    // Shows typed markup such as "<b>" as it is instead of interpreting it.
    preview_->setTextFormat(Qt::PlainText);

    auto* time_label = new PlainLabel(watermark_text("Time:"), this);
    time_button_ = new QToolButton(this);
    // Splits the button: a click on the text inserts the current format, the arrow opens the menu.
    time_button_->setPopupMode(QToolButton::MenuButtonPopup);
    time_button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    time_button_->setCursor(Qt::PointingHandCursor);
    connect(time_button_, &QToolButton::clicked, this, &WatermarkInputDialog::insert_time_token);
    time_menu_ = new QMenu(time_button_);
    time_menu_->setToolTipsVisible(true);
    // Filled each time it opens, so the examples show the present time and the check mark the
    // present format.
    connect(time_menu_, &QMenu::aboutToShow, this, &WatermarkInputDialog::rebuild_time_menu);
    time_button_->setMenu(time_menu_);
    time_button_->setStyleSheet(time_button_style(tokens));

    auto* apply = new PrimaryPushButton(watermark_text("Apply"), this);
    auto* cancel = new PushButton(watermark_text("Cancel"), this);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // one. Here accepting by keyboard takes Ctrl as well.
    for (QPushButton* button : {static_cast<QPushButton*>(apply), static_cast<QPushButton*>(cancel)}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Return is the main key and Enter the one on the keypad; Qt tells them apart, so both are
    // bound.
    for (const char* keys : {"Ctrl+Return", "Ctrl+Enter"}) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QDialog::accept);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(dialog_px(16), dialog_px(14), dialog_px(16), dialog_px(14));
    layout->setSpacing(dialog_px(8));
    layout->addWidget(text_edit_);
    layout->addWidget(preview_);
    auto* row = new QHBoxLayout;
    row->setSpacing(dialog_px(8));
    row->addWidget(time_label);
    row->addWidget(time_button_);
    row->addStretch();
    row->addWidget(apply);
    row->addWidget(cancel);
    layout->addLayout(row);

    apply_dialog_scale_recursive(this);
    setFixedWidth(dialog_px(420));
    // The first fill of the button and the preview, since no signal has done it during
    // construction.
    update_time_button();
    update_preview();
    // With the cursor at the end, a token inserted straight away is added after the existing text.
    text_edit_->moveCursor(QTextCursor::End);
    text_edit_->setFocus();
}

// Expands the text with the present time. It runs on edits and not on a timer, so the time shown
// is that of the last change.
void WatermarkInputDialog::update_preview()
{
    const QString expanded = expand_watermark_text(text_edit_->toPlainText(), QDateTime::currentDateTime());
    // With nothing to show the label is hidden, which frees its row in the layout.
    if (expanded.isEmpty()) {
        preview_->clear();
        preview_->hide();
        return;
    }
    QString line = watermark_text("Preview: %1");
    // The template is translated first and the user's text put in afterwards: "Shop" gives
    // "Preview: Shop" in English.
    line.replace(QStringLiteral("%1"), expanded);
    preview_->setText(line);
    preview_->show();
}

// A format outside the table, which choose_time_format() accepts, is shown as its raw string and
// leaves the tooltip as it was.
void WatermarkInputDialog::update_time_button()
{
    const WatermarkTimeFormat* entry = find_format(time_format_);
    time_button_->setText(entry != nullptr ? QString::fromLatin1(entry->short_name) : time_format_);
    if (entry != nullptr)
        time_button_->setToolTip(watermark_text("Insert the capture time") + QLatin1Char('\n') +
                                 watermark_text(entry->description));
}

void WatermarkInputDialog::insert_time_token()
{
    // Goes in at the cursor and replaces a selection if there is one. The change raises
    // textChanged, which refreshes the preview.
    text_edit_->insertPlainText(watermark_time_token(time_format_));
    text_edit_->setFocus(Qt::OtherFocusReason);
}

void WatermarkInputDialog::rebuild_time_menu()
{
    time_menu_->clear();
    // Taken once, so that all examples show the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    for (const WatermarkTimeFormat& entry : watermark_time_formats()) {
        // Built through the same token and expansion as the real text, so the example matches what
        // the choice will insert.
        const QString example = expand_watermark_text(watermark_time_token(entry.format), now);
        QAction* action =
            time_menu_->addAction(QStringLiteral("%1\t%2").arg(QString::fromLatin1(entry.short_name), example));
        action->setCheckable(true);
        action->setToolTip(watermark_text(entry.description));
        action->setChecked(entry.format == time_format_);
        // The lambda keeps its own copy of the format, independent of the loop's reference.
        const QString format = entry.format;
        connect(action, &QAction::triggered, this, [this, format] { choose_time_format(format); });
    }
}

// A choice both becomes the button's format and is inserted at once. An empty format keeps the
// present one, which is still inserted.
void WatermarkInputDialog::choose_time_format(const QString& format)
{
    if (!format.isEmpty()) {
        time_format_ = format;
        update_time_button();
    }
    insert_time_token();
}

// An anchor at top 100 and 30 high gives y = 136. At top 1000, with a frame 200 high and the
// area's bottom at 1079, 1036 + 200 is too low, so y becomes 1000 - 6 - 200 = 794. A left edge of
// 1800 with a frame 420 wide and a right edge of 1919 moves to x = 1499.
QPoint watermark_dialog_position(const QRect& anchor, const QSize& frame, const QRect& available)
{
    const int gap = 6;
    int y = anchor.top() + anchor.height() + gap;
    if (y + frame.height() > available.bottom())
        y = anchor.top() - gap - frame.height();
    int x = std::min(anchor.left(), available.right() - frame.width());
    // The left and top limits come last and so win: a frame larger than the area keeps its top
    // left corner inside and runs over on the right or bottom.
    x = std::max(x, available.left());
    y = std::max(y, available.top());
    return {x, y};
}

std::optional<QString> ask_watermark_text(QWidget* anchor, ToolSettingsManager* settings)
{
    WatermarkInputDialog dialog(settings->screenshot_watermark_text(), settings->screenshot_watermark_time_format());
    // Gives the dialog its real size before it is shown; the placement below depends on it.
    dialog.adjustSize();
    if (anchor != nullptr) {
        const QPoint g = anchor->mapToGlobal(QPoint(0, 0));
        QScreen* screen = QGuiApplication::screenAt(g);
        // The anchor's corner may lie on no screen, for instance when its window is partly dragged
        // out of view.
        if (screen == nullptr)
            screen = QGuiApplication::primaryScreen();
        dialog.move(watermark_dialog_position(QRect(g, anchor->size()), dialog.frameGeometry().size(),
                                              screen->availableGeometry()));
    }
    const int result = exec_dialog(&dialog, anchor);
    settings->store_for_path(QString::fromLatin1(kTimeFormatPath))
        ->setValue(QString::fromLatin1(kTimeFormatPath), dialog.time_format());
    if (result != QDialog::Accepted)
        return std::nullopt;
    // The text goes back with its tokens unexpanded. An accepted empty text is an empty string,
    // distinct from the nullopt of a cancelled dialog.
    return dialog.text_edit()->toPlainText();
}

} // namespace velqa
