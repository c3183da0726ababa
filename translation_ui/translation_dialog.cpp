/*
 * Shows a source text and its translation side by side, with language choosers, copy and
 * read-aloud buttons and a badge for the engine. The dialog does no translating:
 * request_translation puts the target pane in its waiting state and emits translate_requested, and
 * whoever listens answers through apply_result, which ends in show_translation or show_error. The
 * loading and error properties of target_edit carry that state to the style sheet, to read-aloud
 * and to retranslate, so they are set together with the text. Construction runs in a fixed order:
 * title bar, widgets, theme, texts, then position on the screen.
 */
#include "translation_ui/translation_dialog.h"

#include "core/logger.h"
#include "core/target_languages.h"
#include "core/window_helpers.h"
#include "settings/tool_settings_manager.h"
#include "translation_ui/dashboard_buttons.h"
#include "translation_ui/dashboard_style.h"
#include "translation_ui/dashboard_title_bar.h"
#include "translation_ui/source_edit.h"
#include "translation_ui/speech_button.h"
#include "translation_ui/speech_service.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/plain_label.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace velqa {

namespace {

constexpr const char* kTranslationContext = "TranslationDialog";
const QString kTranslationTag = QStringLiteral("Translation");
constexpr int kMinWidth = 860, kMinHeight = 560, kWidth = 1000, kHeight = 700;

// Looks a text up under this dialog's context in the language current at the call. Nothing updates
// a widget afterwards by itself, so a text that stays on screen has to be set again in
// retranslate.
QString t(const char* text)
{
    return velqa::tr(text, kTranslationContext);
}

void plain_debug(const QString& text)
{
    log_debug(LogMessage(text, {}, false), kTranslationTag);
}

// Qt does not evaluate property selectors such as [error="true"] again when a dynamic property
// changes. Removing and reapplying the style makes the new value visible, so this has to follow
// the setProperty calls.
void repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// The @ tokens are no Qt syntax; apply_theme has expand_dashboard_style replace them before the
// sheet is set. Selectors with # match the object names given in the build methods, and those in
// square brackets match dynamic properties, so renaming either side silently drops the rule.
const char* const kDialogStyle = R"(
QWidget { color: @text; font-size: @s13px; }
QLabel#appLogo { color: @on_accent; background: @accent; border: none; border-radius: @s7px;
    font-size: @s9px; font-weight: 700; }
QLabel#appName { font-size: @s13px; font-weight: 600; padding-left: @s3px; }
QLabel#backendBadge { color: @accent; background: @accent_tint;
    border-radius: @s11px; padding: 0 @s10px; font-size: @s11px; font-weight: 600; }
QLabel#backendBadge[configured="true"] { color: @green; }
QComboBox#languageCombo { color: @text; background: @fill; border: none; border-radius: @s18px;
    padding: 0 @s14px; }
QComboBox#languageCombo:hover { background: @fill_hover; }
QComboBox#languageCombo::drop-down { border: none; width: @s24px; }
QComboBox#languageCombo QAbstractItemView { color: @text; background: @surface_strong;
    border: @strokepx solid @fill_hover; border-radius: @control_radiuspx; padding: @s5px;
    outline: none; selection-color: @on_accent; selection-background-color: @accent; }
QPushButton#swapButton { background: @accent_tint; border: none; border-radius: @s18px; }
QPushButton#swapButton:hover { background: @fill_hover; }
QFrame#sourcePane, QFrame#targetPane { background: @field; border: @strokepx solid transparent;
    border-radius: @surface_radiuspx; }
QFrame#sourcePane[focused="true"] { border-color: @accent; }
QTextEdit#sourceEdit, QTextEdit#targetEdit { color: @text; background: transparent; border: none;
    padding: @s1px @s3px; font-size: @s15px;
    selection-color: @on_accent; selection-background-color: @accent; }
QTextEdit#targetEdit[error="true"] { color: @danger; }
QTextEdit#targetEdit[loading="true"] { color: @text_2; font-style: italic; }
QLabel#characterCount { color: @text_3; font-size: @s11px; padding-right: @s5px; }
QScrollBar:vertical { background: transparent; width: @s7px; margin: @s2px; }
QScrollBar::handle:vertical { background: @fill; min-height: @s28px; border-radius: @s3px; }
QScrollBar::handle:vertical:hover { background: @fill_hover; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
)";

// The default size shrunk to the available area, but not below the minimum, even if the area is
// smaller. With dialog_px at 1:1, an available width of 1920 gives 1000, 900 gives 900, and 800
// gives 860, which is wider than the area; place_on_screen copes with that case.
QSize size_for(const QRect& available)
{
    return {std::max(dialog_px(kMinWidth), std::min(available.width(), dialog_px(kWidth))),
            std::max(dialog_px(kMinHeight), std::min(available.height(), dialog_px(kHeight)))};
}

} // namespace

// Cuts the text to the label's inner width: with a padding of 10, 220 - 2 * 10 leaves 200 units
// for the text. The padding must match the horizontal padding in the style sheet, or the text is
// cut too early or clipped.
void set_elided_badge_text(QLabel* label, const QString& text, int padding)
{
    label->setMaximumWidth(dialog_px(220));
    // Applies the style sheet font first; the metrics below would otherwise measure with a font
    // the label is not drawn in.
    label->ensurePolished();
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, dialog_px(220 - 2 * padding));
    label->setText(shown);
    // The full text is offered as a tool tip only when it was cut; otherwise an earlier tip is
    // cleared.
    label->setToolTip(shown == text ? QString() : plain_tool_tip(text));
}

QString character_count_text(const QString& text)
{
    // Counts code points, not UTF-16 units, so an emoji stored as a surrogate pair counts as one
    // where QString::size() would give two.
    const qsizetype n = text.toUcs4().size();
    if (n == 0)
        return {};
    // The C locale leaves out group separators by default; clearing that option gives "12,345" for
    // 12345, whatever the system locale is.
    QLocale grouped = QLocale::c();
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return t("%1 characters").replace(QStringLiteral("%1"), grouped.toString(n));
}

// Selects by the code stored as item data, case-sensitively, so "zh" does not find "ZH" and the
// fallback is tried. If neither is in the list, the selection stays. A change of index emits
// currentIndexChanged, so slots already connected to the combo run.
void select_language(QComboBox* combo, const QString& code, const QString& fallback)
{
    int index = combo->findData(code, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        index = combo->findData(fallback, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

TranslationDialog::TranslationDialog(const QString& source_text, const QString& translation, QWidget* parent,
                                     std::optional<QPoint> position, const QString& source_lang,
                                     const QString& target_lang)
    : FramelessWindow(parent), source_text_(source_text), translation_(translation),
      source_lang_(source_lang.isEmpty() ? QStringLiteral("auto") : source_lang), theme_mode_("dark"),
      dashboard_palette_(&DashboardPalette::dark())
{
    auto* settings = ToolSettingsManager::instance();
    // The saved choice wins over the caller's.
    const QString saved = settings->raw_translation_target_lang().toString();
    // The last resort is "ZH". A saved "EN" beats a caller's "JA", and "JA" is used only while
    // nothing is saved.
    target_lang_ = !saved.isEmpty() ? saved : !target_lang.isEmpty() ? target_lang : QStringLiteral("ZH");
    on_top_ = settings->translation_on_top();

    setObjectName(QStringLiteral("dashboardWindow"));
    setWindowTitle(QStringLiteral("velqa"));
    setMinimumSize(dialog_px(kMinWidth), dialog_px(kMinHeight));
    resize(dialog_px(kWidth), dialog_px(kHeight));
    QFont font(QStringLiteral("Microsoft YaHei UI"));
    font.setPointSizeF(dialog_pxf(10));
    setFont(font);
    // The dialog deletes itself once closed, so a pointer kept elsewhere dangles unless it is
    // guarded, for instance by a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // The window has no background of its own; paintEvent draws all of it, and this attribute lets
    // the area outside the rounded corners show what lies behind.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);

    dashboard_title_bar = new DashboardTitleBar(this);
    apply_dialog_scale(dashboard_title_bar);
    setTitleBar(dashboard_title_bar);
    dashboard_title_bar->pin_button->setChecked(on_top_);
    // Connected to clicked, which setChecked does not emit, so restoring the saved state above
    // does not write the setting back.
    connect(dashboard_title_bar->pin_button, &QAbstractButton::clicked, this, &TranslationDialog::set_on_top);
    update_pin_tooltip();

    // Comes after the title bar, whose height goes into the layout's top margin, and before
    // apply_theme and retranslate, which dereference the widgets created here.
    build_ui();
    apply_theme(QStringLiteral("dark"));
    if (auto* signals_object = i18n_state().signals_object)
        connect(signals_object, &I18nSignals::language_changed, this, &TranslationDialog::retranslate);

    backend_configured_ = false;
    backend_badge->setProperty("configured", false);
    repolish(backend_badge);
    set_elided_badge_text(backend_badge, t("Engine not configured"), 10);
    // Sets the texts that the build methods leave out, such as the placeholders and the swap
    // button's tool tip.
    retranslate();
    place_on_screen(position);
    plain_debug(QStringLiteral("Translation dashboard created"));
}

void TranslationDialog::build_ui()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(dialog_px(18), dashboard_title_bar->height() + dialog_px(6), dialog_px(18), dialog_px(15));
    root->setSpacing(0);
    root->addLayout(build_top_bar(), 0);
    auto* content = new QHBoxLayout;
    content->setSpacing(dialog_px(13));
    content->addWidget(build_source_pane(), 1);
    content->addWidget(build_target_pane(), 1);
    root->addLayout(content, 1);
    root->addLayout(build_bottom_bar(), 0);

    // The speech buttons get their text and language through callbacks, which read the dialog's
    // state at the time of the call instead of holding a copy.
    source_speech = new SpeechButton(
        speak_source_button, [this] { return source_edit->toPlainText().trimmed(); },
        [this] { return source_speech_language(); });
    target_speech = new SpeechButton(
        speak_target_button,
        [this] {
            // While waiting or after a failure the pane holds a status message, not a translation.
            // Returning nothing keeps it from being read aloud.
            if (target_edit->property("loading").toBool() || target_edit->property("error").toBool())
                return QString();
            return target_edit->toPlainText().trimmed();
        },
        [this] { return result_lang_; });
    // Each frame of the animation rewrites the whole target text. Whoever ends the waiting state
    // must therefore stop the animator before setting the final text, or a later frame would
    // replace it.
    ellipsis_ =
        new EllipsisAnimator(this, [this](const QString& frame) { target_edit->setPlainText(waiting_text(frame)); });

    connect(source_edit, &SourceEdit::translate_shortcut, this, &TranslationDialog::request_translation);
    // One button serves both purposes: it cancels while a translation is pending and starts one
    // otherwise. The shortcut above goes straight to request_translation.
    connect(translate_button, &QAbstractButton::clicked, this, [this] {
        if (loading_)
            cancel_translation();
        else
            request_translation();
    });
    connect(copy_source_button, &QAbstractButton::clicked, this,
            [this] { copy_text(source_edit->toPlainText(), "Copied original text"); });
    connect(copy_target_button, &QAbstractButton::clicked, this,
            [this] { copy_text(target_edit->toPlainText(), "Copied translation"); });
    // Clearing needs no more than this, since the textChanged handler below brings the count and
    // the speech button up to date.
    connect(clear_source_button, &QAbstractButton::clicked, source_edit, &QTextEdit::clear);
    // Speech stops at any change of the text, as what is being read would no longer match what is
    // shown. source_speech must exist before this is connected.
    connect(source_edit, &QTextEdit::textChanged, this, [this] {
        update_char_count();
        source_speech->stop();
        source_speech->refresh();
    });
    connect(source_combo, &QComboBox::currentIndexChanged, this, [this] { source_speech->refresh(); });

    update_char_count();
    // A translation passed to the constructor is taken to be in the language selected at this
    // point; result_lang_ supplies the language for reading it aloud.
    result_lang_ = target_combo->currentData().toString();
    source_speech->refresh();
    target_speech->refresh();
}

QLayout* TranslationDialog::build_top_bar()
{
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, dialog_px(2), 0, dialog_px(14));
    top->setSpacing(dialog_px(12));
    source_combo = make_language_combo(true);
    target_combo = make_language_combo(false);
    select_language(source_combo, source_lang_, QStringLiteral("auto"));
    select_language(target_combo, target_lang_, QStringLiteral("ZH"));
    swap_button = new QPushButton(this);
    swap_button->setObjectName(QStringLiteral("swapButton"));
    swap_button->setIconSize(QSize(dialog_px(18), dialog_px(18)));
    swap_button->setCursor(Qt::PointingHandCursor);
    swap_button->setFixedSize(dialog_px(36), dialog_px(36));
    connect(swap_button, &QPushButton::clicked, this, &TranslationDialog::swap_languages);
    // Connected only after the initial selection, so that opening the dialog does not save a
    // target language the user never chose.
    connect(target_combo, &QComboBox::currentIndexChanged, this, &TranslationDialog::save_target_language);
    top->addStretch();
    top->addWidget(source_combo);
    top->addWidget(swap_button);
    top->addWidget(target_combo);
    top->addStretch();
    return top;
}

QFrame* TranslationDialog::build_source_pane()
{
    source_pane = new FocusPane(this);
    source_pane->setObjectName(QStringLiteral("sourcePane"));
    auto* layout = new QVBoxLayout(source_pane);
    layout->setContentsMargins(dialog_px(10), dialog_px(10), dialog_px(10), dialog_px(8));
    layout->setSpacing(dialog_px(2));
    source_edit = new SourceEdit(source_pane);
    source_edit->setObjectName(QStringLiteral("sourceEdit"));
    source_edit->setAcceptRichText(false);
    source_edit->setPlainText(source_text_);
    // Lets the pane watch the editor's events, as the focus goes to the editor and not to the
    // frame around it.
    source_edit->installEventFilter(source_pane);
    layout->addWidget(source_edit, 1);
    auto* tools = new QHBoxLayout;
    tools->setSpacing(dialog_px(3));
    copy_source_button = make_tool_button("copy", t("Copy Original"), source_pane);
    clear_source_button = make_tool_button("trash", t("Clear Original"), source_pane);
    speak_source_button = make_tool_button("speak", t("Read Aloud"), source_pane);
    char_count_label = new PlainLabel(source_pane);
    char_count_label->setObjectName(QStringLiteral("characterCount"));
    for (QWidget* w : std::initializer_list<QWidget*>{copy_source_button, clear_source_button, speak_source_button})
        tools->addWidget(w);
    tools->addStretch();
    tools->addWidget(char_count_label);
    layout->addLayout(tools);
    return source_pane;
}

QFrame* TranslationDialog::build_target_pane()
{
    target_pane = new QFrame(this);
    target_pane->setObjectName(QStringLiteral("targetPane"));
    auto* layout = new QVBoxLayout(target_pane);
    layout->setContentsMargins(dialog_px(10), dialog_px(10), dialog_px(10), dialog_px(8));
    layout->setSpacing(dialog_px(2));
    target_edit = new TextEdit(target_pane);
    target_edit->setObjectName(QStringLiteral("targetEdit"));
    target_edit->setAcceptRichText(false);
    target_edit->setReadOnly(true);
    target_edit->setPlainText(translation_);
    layout->addWidget(target_edit, 1);
    auto* tools = new QHBoxLayout;
    tools->setSpacing(dialog_px(3));
    copy_target_button = make_tool_button("copy", t("Copy Translation"), target_pane);
    speak_target_button = make_tool_button("speak", t("Read Aloud"), target_pane);
    tools->addWidget(copy_target_button);
    tools->addWidget(speak_target_button);
    tools->addStretch();
    layout->addLayout(tools);
    return target_pane;
}

QLayout* TranslationDialog::build_bottom_bar()
{
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(dialog_px(2), dialog_px(13), dialog_px(2), 0);
    backend_badge = new PlainLabel(t("Engine not configured"), this);
    backend_badge->setObjectName(QStringLiteral("backendBadge"));
    backend_badge->setAlignment(Qt::AlignCenter);
    backend_badge->setFixedHeight(dialog_px(22));
    translate_button = new TranslateButton(this);
    bottom->addWidget(backend_badge);
    bottom->addStretch();
    bottom->addWidget(translate_button);
    return bottom;
}

// Both choosers share one table and differ only in the "auto" row. That row must stay the first,
// because retranslate relabels item 0 of the source chooser; the language names themselves are not
// translated.
QComboBox* TranslationDialog::make_language_combo(bool with_auto)
{
    auto* combo = new QComboBox(this);
    combo->setObjectName(QStringLiteral("languageCombo"));
    if (with_auto)
        combo->addItem(t("Auto Detect"), QStringLiteral("auto"));
    for (const auto& [code, name] : target_languages())
        combo->addItem(name, code);
    combo->setFixedSize(dialog_px(150), dialog_px(36));
    return combo;
}

// Besides creating the button it records it in tool_buttons_, the list apply_theme walks to hand
// out the palette. A tool button made without this method would miss theme changes. The parent
// widget owns the button, the list only points to it.
VectorToolButton* TranslationDialog::make_tool_button(const QString& icon_name, const QString& label, QWidget* parent)
{
    auto* button = new VectorToolButton(icon_name, label, parent);
    tool_buttons_.push_back(button);
    return button;
}

// An explicit choice wins. Under "auto", the language reported with the last translation is used
// as long as the text is still exactly the one it was recorded for; after an edit the language is
// guessed from the scripts of the text, which may yield an empty code.
QString TranslationDialog::source_speech_language() const
{
    const QString chosen = source_combo->currentData().toString();
    if (chosen != QLatin1String("auto"))
        return chosen;
    const QString text = source_edit->toPlainText();
    if (!detected_source_lang_.isEmpty() && text == detected_for_text_)
        return detected_source_lang_;
    return SpeechService::detect_language(text);
}

// Text that is blank after trimming sends no request and only moves the focus to the editor.
void TranslationDialog::request_translation()
{
    const QString text = source_edit->toPlainText().trimmed();
    if (text.isEmpty()) {
        source_edit->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString source = source_combo->currentData().toString();
    const QString target = target_combo->currentData().toString();
    // The waiting state is entered before the signal goes out. A directly connected slot may
    // deliver its result during the emit, and in the reverse order that result would be
    // overwritten by the waiting text.
    start_loading();
    emit translate_requested(text, source, target);
}

// Also clears an earlier error, since both properties are set in one call. The clock is started
// before the animator because waiting_text reads it for every frame, and the speech button is
// refreshed last, when the properties already say that there is nothing to read.
void TranslationDialog::start_loading()
{
    target_speech->stop();
    loading_ = true;
    waited_.start();
    set_state_properties(false, true);
    target_edit->setPlainText(t("Translating..."));
    ellipsis_->start();
    translate_button->set_loading(true);
    target_speech->refresh();
}

// Adds the whole seconds waited, rounded down: after 2500 ms the frame is followed by two spaces
// and "2 s". During the first second, or if the clock was never started, the frame stands alone.
QString TranslationDialog::waiting_text(const QString& frame) const
{
    const qint64 seconds = waited_.isValid() ? waited_.elapsed() / 1000 : 0;
    if (seconds < 1)
        return frame;
    return frame + QStringLiteral("  ") + t("%1 s").arg(seconds);
}

// Does nothing unless a translation is pending. It brings back translation_, which is the last
// successful result or the constructor's text, so a cancelled or failed attempt does not lose it.
// The signal comes last, so a slot finds the dialog idle again.
void TranslationDialog::cancel_translation()
{
    if (!loading_)
        return;
    loading_ = false;
    ellipsis_->stop();
    set_state_properties(false, false);
    target_edit->setPlainText(translation_);
    translate_button->set_loading(false);
    target_speech->refresh();
    emit cancel_requested();
}

// Ends the waiting state with a result. A detected language is recorded together with the full,
// untrimmed editor text, which is what source_speech_language compares against. It is then
// selected in the source chooser, so the next request names that language instead of "auto"; a
// code missing from the table selects "auto".
void TranslationDialog::show_translation(const QString& translation, const QString& detected)
{
    target_speech->stop();
    loading_ = false;
    ellipsis_->stop();
    set_state_properties(false, false);
    target_edit->setPlainText(translation);
    translation_ = translation;
    result_lang_ = target_combo->currentData().toString();
    if (!detected.isEmpty()) {
        detected_source_lang_ = detected;
        detected_for_text_ = source_edit->toPlainText();
        select_language(source_combo, detected, QStringLiteral("auto"));
    }
    translate_button->set_loading(false);
    source_speech->refresh();
    target_speech->refresh();
}

void TranslationDialog::show_error(const QString& message)
{
    target_speech->stop();
    loading_ = false;
    ellipsis_->stop();
    // The bare message is kept apart from its translated prefix, so that retranslate can rebuild
    // the line in another language. translation_ is left alone and remains available to
    // cancel_translation.
    error_message_ = message;
    set_state_properties(true, false);
    target_edit->setPlainText(t("Translation failed:") + ' ' + message);
    translate_button->set_loading(false);
    target_speech->refresh();
}

void TranslationDialog::apply_result(bool success, const QString& translation, const QString& error,
                                     const QString& detected_source_lang)
{
    if (success)
        show_translation(translation, detected_source_lang);
    else
        show_error(error);
}

// Sets both flags at once, so that one of them cannot linger when the other changes, and restyles
// the editor a single time.
void TranslationDialog::set_state_properties(bool error, bool loading)
{
    target_edit->setProperty("error", error);
    target_edit->setProperty("loading", loading);
    repolish(target_edit);
}

// Exchanges the languages and, if there is a translation, the texts. With "auto" selected, "EN"
// detected and "ZH" as target, the choosers end up as ZH to EN. If nothing was ever detected,
// there is no language to swap in and nothing changes.
void TranslationDialog::swap_languages()
{
    QString source = source_combo->currentData().toString();
    const QString target = target_combo->currentData().toString();
    if (source == QLatin1String("auto"))
        source = detected_source_lang_;
    if (source.isEmpty())
        return;
    // Both positions are looked up before either chooser moves, so a code missing from one of them
    // leaves the pair untouched instead of half swapped.
    const int in_source = source_combo->findData(target);
    const int in_target = target_combo->findData(source);
    if (in_source < 0 || in_target < 0)
        return;
    source_combo->setCurrentIndex(in_source);
    // This runs save_target_language through the chooser's signal, so the swapped target also
    // becomes the saved preference.
    target_combo->setCurrentIndex(in_target);
    const QString old_source = source_edit->toPlainText();
    const QString old_target = target_edit->toPlainText();
    if (old_target.isEmpty())
        return;
    target_speech->stop();
    source_edit->setPlainText(old_target);
    target_edit->setPlainText(old_source);
    set_state_properties(false, false);
    // The target pane now holds the former source text, so it has to be read aloud in the former
    // source language.
    result_lang_ = source;
    target_speech->refresh();
}

// Runs when the user picks a target and for each other index change whose signals are not blocked.
// result_lang_ stays as it is on purpose: the translation on display is still in its old language
// until a new one arrives.
void TranslationDialog::save_target_language()
{
    const QString code = target_combo->currentData().toString();
    if (code.isEmpty())
        return;
    const QString path = QStringLiteral("app/translation_target_lang");
    ToolSettingsManager::instance()->store_for_path(path)->setValue(path, code);
    target_lang_ = code;
    plain_debug("Target language saved: " + code);
}

QString TranslationDialog::target_language() const
{
    return target_combo->currentData().toString();
}

void TranslationDialog::set_target_language(const QString& code)
{
    // With the signals blocked, the selection does not reach save_target_language and the saved
    // preference is kept. target_lang_ therefore has to be updated by hand below, from the
    // chooser, because an unknown code leaves the selection where it was.
    const QSignalBlocker block(target_combo);
    select_language(target_combo, code, target_combo->currentData().toString());
    target_lang_ = target_combo->currentData().toString();
}

// An empty language code leaves its chooser as it is. An unknown source falls back to "auto" and
// an unknown target keeps the current one. Signals are not blocked here, so a changed target is
// also saved as the preference.
void TranslationDialog::set_source(const QString& text, const QString& target, const QString& source)
{
    source_text_ = text;
    source_edit->setPlainText(text);
    if (!source.isEmpty()) {
        source_lang_ = source;
        select_language(source_combo, source, QStringLiteral("auto"));
    }
    if (!target.isEmpty())
        select_language(target_combo, target, target_combo->currentData().toString());
}

void TranslationDialog::set_backend(const QString& name, bool configured)
{
    backend_configured_ = configured;
    backend_badge->setProperty("configured", configured);
    repolish(backend_badge);
    set_elided_badge_text(backend_badge, name, 10);
}

// Stores the choice and applies it to the native window at once; showEvent applies it again
// whenever the window is shown.
void TranslationDialog::set_on_top(bool checked)
{
    on_top_ = checked;
    const QString path = QStringLiteral("app/translation_on_top");
    ToolSettingsManager::instance()->store_for_path(path)->setValue(path, checked);
    update_pin_tooltip();
    set_window_topmost(winId(), checked);
    plain_debug(QStringLiteral("Always on top: %1").arg(checked ? "True" : "False"));
}

void TranslationDialog::update_pin_tooltip()
{
    dashboard_title_bar->pin_button->setToolTip(on_top_ ? t("Always on top: ON") : t("Always on top: OFF"));
}

void TranslationDialog::update_char_count()
{
    char_count_label->setText(character_count_text(source_edit->toPlainText()));
}

// Empty text leaves the clipboard as it was. The log gets the fixed line only, not the copied
// text.
void TranslationDialog::copy_text(const QString& text, const char* log_line) const
{
    if (text.isEmpty())
        return;
    QApplication::clipboard()->setText(text);
    log_info(LogMessage(QString::fromLatin1(log_line), {}, false), kTranslationTag);
}

void TranslationDialog::apply_theme(const QString& mode)
{
    // Anything other than "light" counts as dark, so an unknown mode still gives a complete
    // palette.
    theme_mode_ = mode == QLatin1String("light") ? QStringLiteral("light") : QStringLiteral("dark");
    dashboard_palette_ = theme_mode_ == QLatin1String("light") ? &DashboardPalette::light() : &DashboardPalette::dark();
    setStyleSheet(expand_dashboard_style(QString::fromUtf8(kDialogStyle), *dashboard_palette_));
    swap_button->setIcon(tinted_icon(svg_path(QStringLiteral("swap.svg")), dashboard_palette_->accent));
    dashboard_title_bar->set_palette(dashboard_palette_);
    for (VectorToolButton* button : tool_buttons_)
        button->set_palette(dashboard_palette_);
    // The icon and the custom widgets above get their colours directly, not through the style
    // sheet, so a new themed widget of that kind has to be added here too.
    translate_button->set_palette(dashboard_palette_);
    // Placeholders do not follow the style sheet.
    for (QTextEdit* edit : {static_cast<QTextEdit*>(source_edit), static_cast<QTextEdit*>(target_edit)}) {
        QPalette colours = edit->palette();
        colours.setColor(QPalette::All, QPalette::PlaceholderText, parse_color(dashboard_palette_->text_3));
        edit->setPalette(colours);
    }
    update();
}

// Sets every text of the dialog again after a language change. It also runs once at the end of
// construction, so it must cope with any state: idle, waiting or failed. A finished translation is
// left alone, as it is content and not interface text.
void TranslationDialog::retranslate()
{
    dashboard_title_bar->retranslate();
    update_pin_tooltip();
    swap_button->setToolTip(t("Swap languages"));
    // The shortcut under the key names of Windows and Linux keyboards (SourceEdit takes Ctrl+Enter).
    source_edit->setPlaceholderText(t("Enter or paste text...") + QStringLiteral("\n\nCtrl+Enter ") + t("Translate"));
    target_edit->setPlaceholderText(t("Translation will appear here..."));
    // The read-aloud buttons are not in this table; they are brought up to date through the
    // refresh calls on their SpeechButton objects.
    const std::pair<VectorToolButton*, const char*> labels[] = {{copy_source_button, "Copy Original"},
                                                                {clear_source_button, "Clear Original"},
                                                                {copy_target_button, "Copy Translation"}};
    for (const auto& [button, label] : labels) {
        button->setToolTip(t(label));
        button->setAccessibleName(t(label));
    }
    source_speech->refresh();
    target_speech->refresh();
    source_combo->setItemText(0, t("Auto Detect"));
    translate_button->set_loading(loading_);
    update_char_count();
    if (!backend_configured_)
        backend_badge->setText(t("Engine not configured"));
    // Status messages live in the editor's text and have to be rebuilt from their parts. The time
    // waited so far is kept, because the clock is not restarted.
    if (target_edit->property("loading").toBool())
        target_edit->setPlainText(waiting_text(t("Translating...")));
    else if (target_edit->property("error").toBool() && error_message_)
        target_edit->setPlainText(t("Translation failed:") + ' ' + *error_message_);
}

void TranslationDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Source mode replaces the pixels including their alpha. Under the usual SourceOver, painting
    // with a transparent colour would change nothing and old content would show through at the
    // corners.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(Qt::NoPen);
    const bool maximized = isMaximized();
    // Half a pixel of inset keeps the antialiased edge inside the window. Maximized, the area
    // reaches the screen edges, with no inset and no rounding.
    const QRectF area = maximized ? QRectF(rect()) : QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const auto& palette = *dashboard_palette_;
    if (palette.gradient_top == palette.gradient_bottom) {
        p.setBrush(parse_color(palette.surface));
    } else {
        // The gradient covers at most the top 190 pixels, and the pad spread continues the bottom
        // colour below. In a window 700 high, the lower 510 are one flat colour.
        QLinearGradient gradient(0, 0, 0, std::min(height(), 190));
        gradient.setColorAt(0, parse_color(palette.gradient_top));
        gradient.setColorAt(1, parse_color(palette.gradient_bottom));
        gradient.setSpread(QGradient::PadSpread);
        p.setBrush(gradient);
    }
    const double radius = maximized ? 0 : dialog_pxf(8);
    p.drawRoundedRect(area, radius, radius);
}

// The speech service is shared by the whole process and would go on reading after the window is
// gone, so both buttons stop their speech first.
void TranslationDialog::closeEvent(QCloseEvent* event)
{
    source_speech->stop();
    target_speech->stop();
    FramelessWindow::closeEvent(event);
}

// The constructor only loads on_top_ and checks the pin button; here the saved state first reaches
// the native window.
void TranslationDialog::showEvent(QShowEvent* event)
{
    FramelessWindow::showEvent(event);
    set_window_topmost(winId(), on_top_);
}

QSize TranslationDialog::preferred_size(const QRect& available)
{
    return size_for(available);
}

// The requested position, or else the mouse pointer, decides which screen is used, with the
// primary screen as substitute for a point outside all of them. Without a position the window is
// centred: 1000 x 700 in an area of 1920 x 1040 at the origin lands at (460, 170).
void TranslationDialog::place_on_screen(std::optional<QPoint> position)
{
    const QPoint anchor = position.value_or(QCursor::pos());
    QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all there is no area to fit into, so the size stays and only an explicit
    // position is applied.
    if (!screen) {
        if (position)
            move(*position);
        return;
    }
    const QRect a = screen->availableGeometry();
    const QSize size = size_for(a);
    resize(size);
    QPoint top_left = position.value_or(
        QPoint(a.left() + (a.width() - size.width()) / 2, a.top() + (a.height() - size.height()) / 2));
    // The left or top edge wins when the window is larger than the area.
    top_left.setX(std::max(a.left(), std::min(top_left.x(), a.right() - size.width() + 1)));
    // QRect::right() and bottom() are the last pixel inside, hence the + 1. In an area 1920 wide
    // starting at 0, a window 1000 wide can start at 1919 - 1000 + 1 = 920 at most.
    top_left.setY(std::max(a.top(), std::min(top_left.y(), a.bottom() - size.height() + 1)));
    move(top_left);
}

// Opens already waiting, for a translation the caller has under way. translate_requested is not
// emitted, so the caller must deliver the outcome itself through apply_result. With blank source
// text it opens idle like the base dialog.
TranslationLoadingDialog::TranslationLoadingDialog(const QString& source_text, QWidget* parent,
                                                   std::optional<QPoint> position, const QString& source_lang,
                                                   const QString& target_lang)
    : TranslationDialog(source_text, QString(), parent, position, source_lang, target_lang)
{
    if (!source_text.trimmed().isEmpty())
        start_loading();
}

} // namespace velqa
