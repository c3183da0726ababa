#include "translation_ui/translation_popup.h"

#include "core/target_languages.h"
#include "input/hub/input_hub.h"
#include "settings/tool_settings_manager.h"
#include "translation_ui/dashboard_buttons.h"
#include "translation_ui/dashboard_style.h"
#include "translation_ui/source_edit.h"
#include "translation_ui/speech_button.h"
#include "translation_ui/speech_service.h"
#include "translation_ui/translation_dialog.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/motion.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/text_edit.h"
#include "ui/ui_scale_manager.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

constexpr const char* kTranslationPopupContext = "TranslationDialog";
const QString kWatcher = QStringLiteral("translation_popup");
constexpr int kPopupWidth = 420, kPopupMinHeight = 132, kMaxHeight = 520, kDragStrip = 42, kEdge = 8;

QString translation_popup_t(const char* text)
{
    return velqa::tr(text, kTranslationPopupContext);
}

void translation_popup_repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

QString language_name(const QString& code)
{
    for (const auto& [language_code, name] : target_languages()) {
        if (language_code == code)
            return name;
    }
    return {};
}

TextEdit* make_box(QWidget* parent, const char* name, int max_height)
{
    auto* edit = new TextEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAcceptRichText(false);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edit->setMaximumHeight(dialog_px(max_height));
    return edit;
}

QPushButton* make_button(QWidget* parent, const QString& text, const char* name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

const char* const kPopupStyle = R"(
QWidget#translationPopup { background: transparent; color: @text; }
QLabel#popupBadge { color: @green; background: @accent_tint; border-radius: @s7px;
    padding: 0 @s8px; font-size: @s11px; font-weight: 600; }
QLabel#popupBadge[ready="false"] { color: @text_2; background: @fill; }
QPushButton#popupClose { color: @text_2; background: transparent; border: none;
    border-radius: @control_radiuspx; font-size: @s19px; }
QPushButton#popupClose:hover { color: @on_accent; background: @danger; }
QTextEdit#popupSource { color: @text; background: @field; border: @strokepx solid @fill_hover;
    border-radius: @control_radiuspx; padding: @s7px @s9px; font-size: @s14px; }
QTextEdit#popupSource:focus { border-color: @accent; }
QTextEdit#popupResult { color: @text; background: transparent; border: none;
    padding: @s2px @s3px; font-size: @s14px; font-weight: 550; }
QTextEdit#popupResult[error="true"] { color: @danger; font-weight: 500; }
QFrame#popupDivider { background: @fill_hover; border: none; }
QLabel#popupLangLabel { color: @text_3; font-size: @s11px; padding-left: @s3px; }
QPushButton#popupLangButton { color: @text_2; background: transparent; border: none;
    border-radius: @control_radiuspx; padding: @s4px @s8px; font-size: @s12px; font-weight: 600;
    text-align: left; }
QPushButton#popupLangButton:hover { color: @text; background: @fill; }
QPushButton#popupChip, QPushButton#popupCancel, QPushButton#popupPrimary { border: none; border-radius: @control_radiuspx;
    padding: @s6px @s10px; background: transparent; font-size: @s12px; font-weight: 600; }
QPushButton#popupChip, QPushButton#popupCancel { color: @text_2; }
QPushButton#popupChip:hover, QPushButton#popupCancel:hover { color: @text; background: @fill; }
QPushButton#popupChip:disabled { color: @text_3; background: transparent; }
QPushButton#popupPrimary { color: @accent; }
QPushButton#popupPrimary:hover { background: @accent_tint; }
QScrollBar:vertical { background: transparent; width: @s5px; margin: @s2px 0; }
QScrollBar::handle:vertical { background: @fill_hover; border-radius: @s2px; min-height: @s20px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QMenu#popupLangMenu { background: @surface_strong; border: @strokepx solid @fill_hover;
    border-radius: @control_radiuspx; padding: @s5px; }
QMenu#popupLangMenu::item { color: @text; background: transparent; padding: @s6px @s12px;
    border-radius: @control_radiuspx; font-size: @s12px; }
QMenu#popupLangMenu::item:selected { background: @accent; color: @on_accent; }
QMenu#popupLangMenu::item:checked { font-weight: 600; }
)";

} // namespace

TranslationPopup::TranslationPopup(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      palette_(&DashboardPalette::dark())
{
    setObjectName(QStringLiteral("translationPopup"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont font(QStringLiteral("Microsoft YaHei UI"));
    font.setPointSizeF(dialog_pxf(10));
    setFont(font);
    setFixedWidth(dialog_px(kPopupWidth));
    setMinimumHeight(dialog_px(kPopupMinHeight));
    build_ui();
    apply_theme(QStringLiteral("dark"));
    ellipsis_ = new EllipsisAnimator(this, [this](const QString& frame) { result_edit->setPlainText(frame); });
    debounce_ = new QTimer(this);
    debounce_->setSingleShot(true);
    // A coarse timer may fire up to 5 % early, before the pause has really passed.
    debounce_->setTimerType(Qt::PreciseTimer);
    debounce_->setInterval(450);
    connect(debounce_, &QTimer::timeout, this, &TranslationPopup::on_debounce_timeout);
    chip_reset_ = new QTimer(this);
    chip_reset_->setSingleShot(true);
    chip_reset_->setInterval(900);
    connect(chip_reset_, &QTimer::timeout, this,
            [this] { copy_chip->setText(translation_popup_t("Copy Translation")); });
    fade_ = new QPropertyAnimation(this, "windowOpacity", this);
    show_idle();
}

TranslationPopup::~TranslationPopup()
{
    set_outside_click_watch(false);
}

void TranslationPopup::build_ui()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(dialog_px(12), dialog_px(10), dialog_px(12), dialog_px(11));
    root->setSpacing(dialog_px(8));
    root->addLayout(build_header());
    root->addLayout(build_source_row());
    divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("popupDivider"));
    divider->setFixedHeight(1);
    root->addWidget(divider);
    root->addLayout(build_result_row());
    root->addLayout(build_footer());

    source_speech = new SpeechButton(
        speak_source_button, [this] { return source_edit->toPlainText().trimmed(); },
        [this] { return source_speech_language(); });
    result_speech = new SpeechButton(
        speak_result_button,
        [this] {
            if (result_edit->isHidden() || result_edit->property("error").toBool() || ellipsis_->is_running())
                return QString();
            return translation_.trimmed();
        },
        [this] { return result_lang_; });
    connect(source_edit, &QTextEdit::textChanged, this, [this] {
        source_speech->stop();
        source_speech->refresh();
    });
}

QLayout* TranslationPopup::build_header()
{
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(dialog_px(8));
    badge = new PlainLabel(translation_popup_t("Engine not configured"), this);
    badge->setObjectName(QStringLiteral("popupBadge"));
    badge->setFixedHeight(dialog_px(21));
    close_button = make_button(this, QStringLiteral("×"), "popupClose");
    close_button->setFixedSize(dialog_px(28), dialog_px(26));
    close_button->setAccessibleName(translation_popup_t("Close"));
    connect(close_button, &QPushButton::clicked, this, &TranslationPopup::close_popup);
    header->addWidget(badge);
    header->addStretch(1);
    header->addWidget(close_button);
    return header;
}

QLayout* TranslationPopup::build_source_row()
{
    auto* row = new QHBoxLayout;
    row->setSpacing(dialog_px(4));
    source_edit = make_box(this, "popupSource", 120);
    source_edit->setPlaceholderText(translation_popup_t("Enter text to translate..."));
    connect(source_edit, &QTextEdit::textChanged, this, &TranslationPopup::on_source_edited);
    speak_source_button = new VectorToolButton(QStringLiteral("speak"), translation_popup_t("Read Aloud"), this);
    row->addWidget(source_edit, 1);
    row->addWidget(speak_source_button, 0, Qt::AlignTop);
    return row;
}

QLayout* TranslationPopup::build_result_row()
{
    auto* row = new QHBoxLayout;
    row->setSpacing(dialog_px(4));
    result_edit = make_box(this, "popupResult", 208);
    result_edit->setReadOnly(true);
    result_edit->setTextInteractionFlags(Qt::TextSelectableByMouse);
    speak_result_button = new VectorToolButton(QStringLiteral("speak"), translation_popup_t("Read Aloud"), this);
    row->addWidget(result_edit, 1);
    row->addWidget(speak_result_button, 0, Qt::AlignTop);
    return row;
}

QLayout* TranslationPopup::build_footer()
{
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, dialog_px(1), 0, 0);
    footer->setSpacing(dialog_px(7));
    auto* label = new PlainLabel(translation_popup_t("Target") + QStringLiteral(": "), this);
    label->setObjectName(QStringLiteral("popupLangLabel"));
    lang_button = make_button(this, language_name(target_lang_), "popupLangButton");
    lang_button->setToolTip(translation_popup_t("Switch target language"));
    connect(lang_button, &QPushButton::clicked, this, &TranslationPopup::choose_target_language);
    copy_chip = make_button(this, translation_popup_t("Copy Translation"), "popupChip");
    connect(copy_chip, &QPushButton::clicked, this, &TranslationPopup::copy_translation);
    // In the copy chip's place while the translation is on its way, when there is nothing to copy.
    cancel_button = make_button(this, translation_popup_t("Cancel"), "popupCancel");
    cancel_button->setToolTip(translation_popup_t("Cancel the translation"));
    cancel_button->hide();
    connect(cancel_button, &QPushButton::clicked, this, &TranslationPopup::cancel_translation);
    open_full_button = make_button(this, translation_popup_t("Open full window"), "popupPrimary");
    connect(open_full_button, &QPushButton::clicked, this, &TranslationPopup::open_full_window);
    footer->addWidget(label);
    footer->addWidget(lang_button);
    footer->addStretch(1);
    footer->addWidget(copy_chip);
    footer->addWidget(cancel_button);
    footer->addWidget(open_full_button);
    return footer;
}

void TranslationPopup::apply_theme(const QString& mode)
{
    palette_ = mode == QLatin1String("light") ? &DashboardPalette::light() : &DashboardPalette::dark();
    speak_source_button->set_palette(palette_);
    speak_result_button->set_palette(palette_);
    setStyleSheet(expand_dashboard_style(QString::fromUtf8(kPopupStyle), *palette_));
    // Placeholders do not follow the style sheet.
    QPalette colours = source_edit->palette();
    colours.setColor(QPalette::All, QPalette::PlaceholderText, parse_color(palette_->text_3));
    source_edit->setPalette(colours);
    update();
}

void TranslationPopup::set_target_language(const QString& code)
{
    const QString name = language_name(code);
    if (name.isEmpty())
        return;
    target_lang_ = code;
    lang_button->setText(name);
}

void TranslationPopup::set_backend(const QString& name, bool ready)
{
    ready_ = ready;
    badge->setProperty("ready", ready);
    translation_popup_repolish(badge);
    set_elided_badge_text(badge, ready ? name : translation_popup_t("Engine not configured"), 8);
}

void TranslationPopup::show_at(const QString& text, std::optional<QPoint> position, bool activate)
{
    ellipsis_->stop();
    debounce_->stop();
    source_text_ = text.trimmed();
    translation_.clear();
    error_text_.clear();
    setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    {
        const QScopedValueRollback suppress(suppress_edit_, true);
        source_edit->setPlainText(source_text_);
    }
    if (source_text_.isEmpty())
        show_idle();
    else
        show_loading();
    adjust_height();
    move_near(position);
    set_outside_click_watch(ToolSettingsManager::instance()->translation_popup_auto_close());
    fade_in();
    if (!activate)
        return;
    activateWindow();
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            source_edit->setFocus(Qt::OtherFocusReason);
    });
}

QPoint TranslationPopup::placement(QPoint anchor, QSize size, const QRect& a)
{
    int x = anchor.x() + 14;
    int y = anchor.y() + 22;
    if (x + size.width() > a.right() - kEdge)
        x = a.right() - kEdge - size.width();
    if (y + size.height() > a.bottom() - kEdge)
        y = anchor.y() - 16 - size.height();
    return {std::max(x, a.left() + kEdge), std::max(y, a.top() + kEdge)};
}

void TranslationPopup::move_near(std::optional<QPoint> position)
{
    const QPoint anchor = position.value_or(QCursor::pos());
    QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    move(screen ? placement(anchor, size(), screen->availableGeometry()) : anchor);
}

void TranslationPopup::fade_in()
{
    setWindowOpacity(0.0);
    show();
    raise();
    fade_->stop();
    fade_->setDuration(std::max(1, motion::effective_duration(motion::kMediumDuration)));
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    fade_->start();
}

void TranslationPopup::refresh_speech()
{
    speak_result_button->setVisible(!result_edit->isHidden());
    source_speech->refresh();
    result_speech->refresh();
}

void TranslationPopup::show_idle()
{
    ellipsis_->stop();
    result_edit->clear();
    result_edit->setProperty("error", false);
    translation_popup_repolish(result_edit);
    divider->hide();
    result_edit->hide();
    copy_chip->hide();
    cancel_button->hide();
    result_speech->stop();
    refresh_speech();
}

void TranslationPopup::show_loading()
{
    show_result_text(translation_popup_t("Translating..."), false, false);
    copy_chip->hide();
    cancel_button->show();
    ellipsis_->start();
    refresh_speech();
}

void TranslationPopup::cancel_translation()
{
    if (!cancel_button->isVisibleTo(this))
        return;
    debounce_->stop();
    // A click gave the button the focus, which would pass to the next button as it hides: the
    // typing that follows goes on in the text, never to "Open full window".
    const bool had_focus = cancel_button->hasFocus();
    show_idle();
    if (had_focus)
        source_edit->setFocus(Qt::OtherFocusReason);
    adjust_height();
    emit cancel_requested();
}

void TranslationPopup::show_result_text(const QString& text, bool error, bool chip)
{
    ellipsis_->stop();
    result_speech->stop();
    divider->show();
    result_edit->show();
    cancel_button->hide();
    copy_chip->show();
    copy_chip->setEnabled(chip);
    result_edit->setProperty("error", error);
    result_edit->setPlainText(text);
    translation_popup_repolish(result_edit);
    refresh_speech();
}

void TranslationPopup::show_translation(const QString& translation, const QString& detected)
{
    translation_ = translation;
    result_lang_ = target_lang_;
    if (!detected.isEmpty()) {
        detected_source_lang_ = detected;
        detected_for_text_ = source_edit->toPlainText();
    }
    const QString none = translation_popup_t("No translation result");
    error_text_ = translation.isEmpty() ? none : QString();
    show_result_text(translation.isEmpty() ? none : translation, false, !translation.isEmpty());
    adjust_height();
}

void TranslationPopup::show_error(const QString& message)
{
    translation_.clear();
    error_text_ = message;
    show_result_text(message, true, false);
    adjust_height();
}

QString TranslationPopup::source_speech_language() const
{
    const QString text = source_edit->toPlainText();
    if (!detected_source_lang_.isEmpty() && text == detected_for_text_)
        return detected_source_lang_;
    return SpeechService::detect_language(text);
}

void TranslationPopup::on_source_edited()
{
    if (suppress_edit_)
        return;
    source_text_ = source_edit->toPlainText().trimmed();
    translation_.clear();
    error_text_.clear();
    emit manual_input_changed();
    debounce_->stop();
    if (source_text_.isEmpty()) {
        show_idle();
    } else if (ready_) {
        // Each keystroke restarts the wait: a request leaves once the user pauses.
        debounce_->start();
    } else {
        error_text_ = translation_popup_t("API key not configured");
        show_result_text(error_text_, true, false);
    }
    adjust_height();
}

void TranslationPopup::on_debounce_timeout()
{
    const QString text = source_edit->toPlainText().trimmed();
    if (text.isEmpty())
        return;
    source_text_ = text;
    translation_.clear();
    error_text_.clear();
    show_loading();
    adjust_height();
    emit manual_translate_requested(text);
}

void TranslationPopup::choose_target_language()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("popupLangMenu"));
    for (const auto& [code, name] : target_languages()) {
        QAction* action = menu.addAction(name);
        action->setData(code);
        if (code == target_lang_) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
    const QAction* chosen = menu.exec(lang_button->mapToGlobal(lang_button->rect().bottomLeft()));
    if (!chosen || chosen->data().toString() == target_lang_)
        return;
    set_target_language(chosen->data().toString());
    emit target_lang_changed(target_lang_);
    if (source_text_.isEmpty())
        return;
    show_loading();
    emit manual_translate_requested(source_text_);
}

void TranslationPopup::copy_translation()
{
    if (translation_.isEmpty())
        return;
    QApplication::clipboard()->setText(translation_);
    copy_chip->setText(translation_popup_t("Copied"));
    chip_reset_->start();
}

void TranslationPopup::open_full_window()
{
    debounce_->stop();
    source_text_ = source_edit->toPlainText().trimmed();
    emit open_full_requested(source_text_, translation_, error_text_);
}

void TranslationPopup::close_popup()
{
    debounce_->stop();
    ellipsis_->stop();
    hide();
}

void TranslationPopup::adjust_height()
{
    const auto fit = [](TextEdit* edit, int low, int high) {
        const int document = int(std::ceil(edit->document()->size().height()));
        edit->setFixedHeight(std::clamp(document + dialog_px(10), dialog_px(low), dialog_px(high)));
    };
    fit(source_edit, 44, 120);
    if (!result_edit->isHidden())
        fit(result_edit, 44, 208);
    layout()->activate();
    setFixedHeight(std::clamp(sizeHint().height(), dialog_px(kPopupMinHeight), dialog_px(kMaxHeight)));
}

void TranslationPopup::set_outside_click_watch(bool on)
{
    if (on == watching_clicks_)
        return;
    InputHub* hub = on ? InputHub::instance() : InputHub::existing();
    watching_clicks_ = on;
    if (!hub)
        return;
    if (on) {
        mouse_connection_ = connect(hub, &InputHub::mouse_button, this, &TranslationPopup::on_global_mouse_button,
                                    Qt::QueuedConnection);
        hub->watch_mouse(kWatcher);
    } else {
        disconnect(mouse_connection_);
        hub->unwatch_mouse(kWatcher);
    }
}

void TranslationPopup::on_global_mouse_button(const QString& id, const QString&, bool pressed, int x, int y)
{
    if (id != kWatcher || !pressed || !watching_clicks_ || !isVisible())
        return;
    const QPoint point(x, y);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->frameGeometry().contains(point))
            continue;
        // The popup itself or one of its own menus: the click is inside.
        if (window == this || isAncestorOf(window))
            return;
    }
    close_popup();
}

void TranslationPopup::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !watching_clicks_ || !isVisible())
        return;
    if (isActiveWindow() || QApplication::activePopupWidget())
        return;
    close_popup();
}

void TranslationPopup::hideEvent(QHideEvent* event)
{
    source_speech->stop();
    result_speech->stop();
    set_outside_click_watch(false);
    QWidget::hideEvent(event);
}

void TranslationPopup::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && event->position().y() < dialog_px(kDragStrip)) {
        dragging_ = true;
        drag_offset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TranslationPopup::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - drag_offset_);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void TranslationPopup::mouseReleaseEvent(QMouseEvent* event)
{
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

void TranslationPopup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const double pen_width = std::max(1.0, dialog_pxf(1));
    QPen pen(palette_->fill_hover_color, pen_width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    p.setPen(pen);
    p.setBrush(parse_color(palette_->surface));
    const double inset = pen_width / 2;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), dialog_pxf(8), dialog_pxf(8));
}

} // namespace velqa
