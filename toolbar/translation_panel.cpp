/*
 * Builds the strip of translation controls and slides a drawer with the service chooser in and out
 * of it. Whatever moves the drawer ends in TranslationPanel::set_progress, which takes a value
 * from 0 (closed) to 1 (open) and passes it on to the drawer's width, the chevron's angle and the
 * strip's own size. expanded_ holds the state the drawer is heading for, progress_ where it stands
 * now, and the two differ while the animation runs. User choices leave as signals, while the
 * setters for the layer, the providers and the language change the controls without emitting. The
 * constructor creates the children first and then calls retranslate() and apply_style(), which use
 * them.
 */
#include "toolbar/translation_panel.h"

#include "core/target_languages.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/frosted_background.h"
#include "toolbar/panel_controls.h"
#include "toolbar/panel_helpers.h"
#include "toolbar/panel_style.h"
#include "ui/i18n.h"
#include "ui/kit/motion.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/reorderable_rows.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QSignalBlocker>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace velqa {

namespace {

constexpr const char* kTranslationPanelContext = "TranslationPanel";
// Serves twice in set_expanded(): it selects the store and is the key written in it.
const QString kExpandedPath = QStringLiteral("app/translation_panel_expanded");

QString translation_panel_text(const char* text)
{
    return velqa::tr(text, kTranslationPanelContext);
}

QStringList language_names()
{
    QStringList names;
    for (const auto& [code, name] : target_languages())
        names << name;
    return names;
}

} // namespace

// The width is the widest text plus 46 scaled pixels, cut to max_width. At a scale where ui_px(n)
// is n, a widest text of 60 gives 106, one of 200 with a limit of 160 gives 160, and an empty list
// gives 46.
void fit_combo_width(QComboBox* combo, const QStringList& texts, int max_width)
{
    QFont font = combo->font();
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun"), QStringLiteral("Arial")});
    font.setPixelSize(ui_px(12));
    combo->setFont(font);
    // Measured with the font just set on the combo; other metrics would give a width that does not
    // match the drawn text.
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    const int width = std::min(widest + ui_px(14) + ui_px(30) + ui_px(2), max_width);
    combo->setFixedWidth(width);
    // The popup list is at least as wide as the closed combo.
    combo->view()->setMinimumWidth(width);
}

TranslationPanelDrawer::TranslationPanelDrawer(QWidget* content, QWidget* parent) : QWidget(parent), content_(content)
{
    // A fixed horizontal policy makes the layout give the drawer exactly its sizeHint() width,
    // which is what the animation changes.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The drawer takes the content as its child, so the content is clipped to the drawer and
    // destroyed with it.
    content_->setParent(this);
}

void TranslationPanelDrawer::set_progress(double progress)
{
    progress_ = progress;
    // Tells the parent layout that sizeHint() has changed. The content is placed directly as well,
    // because a resize event comes only when the drawer's size really changes.
    updateGeometry();
    layout_content();
}

// Only the width follows the progress: content 200 wide at progress 0.25 gives a drawer 50 wide at
// full content height.
QSize TranslationPanelDrawer::sizeHint() const
{
    const QSize content = content_->sizeHint();
    return {int(std::round(content.width() * progress_)), content.height()};
}

void TranslationPanelDrawer::layout_content()
{
    const int width = content_->sizeHint().width();
    // The content keeps its full width and its left part falls outside the drawer. With a drawer
    // of 50 and content of 200, x is -150 and the rightmost 50 pixels show; fully open, x is 0.
    content_->setGeometry(this->width() - width, 0, width, height());
}

void TranslationPanelDrawer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layout_content();
}

TranslationPanelExpandButton::TranslationPanelExpandButton(QWidget* parent) : QPushButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

// The rotation is counted in half turns: 0 points right, 0.5 is 90 degrees, 1 points left.
void TranslationPanelExpandButton::set_rotation(double rotation)
{
    rotation_ = rotation;
    update();
}

void TranslationPanelExpandButton::paintEvent(QPaintEvent* event)
{
    // The base class paints the button first, so that the chevron lies on top of it.
    QPushButton::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the centre before rotating, so the chevron, whose points are given
    // around (0, 0), turns on the spot.
    p.translate(QRectF(rect()).center());
    p.rotate(rotation_ * 180.0);
    const double s1 = ui_pxf(2.25), s2 = ui_pxf(4.5);
    // The panel's own text colour: #2a3243 on the light toolbar, light on the dark one, where a
    // fixed dark chevron would vanish into the background.
    p.setPen(QPen(QColor(panel_text_color()), ui_pxf(1.5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF points[] = {{-s1, -s2}, {s1, 0}, {-s1, s2}};
    p.drawPolyline(points, 3);
}

TranslationPanel::TranslationPanel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(this);
    view_toggle = new SegmentedToggle(this);
    to_label = new PlainLabel(this);
    target_combo = new PillComboBox(this, Qt::AlignLeft);
    // Each item shows the name and carries the code as its data; the signal and
    // set_target_language() work with the code.
    for (const auto& [code, name] : target_languages())
        target_combo->addItem(name, code);
    target_combo->setMaxVisibleItems(12);
    expand_button = new TranslationPanelExpandButton(this);
    // Created without a parent: the drawer's constructor adopts it below.
    drawer_content_ = new QWidget;
    auto* drawer_layout = new QHBoxLayout(drawer_content_);
    provider_combo = new PillComboBox(drawer_content_, Qt::AlignLeft);
    provider_combo->setMaxVisibleItems(12);
    drawer_layout->addWidget(make_panel_separator());
    drawer_layout->addWidget(provider_combo);
    drawer = new TranslationPanelDrawer(drawer_content_, this);
    drawer->set_progress(0);
    layout->addWidget(view_toggle);
    layout->addWidget(make_panel_separator());
    layout->addWidget(to_label);
    layout->addWidget(target_combo);
    // The drawer and the chevron sit in a row of their own without spacing. The gap between them
    // is the right margin of the drawer's content, so it slides in with the drawer instead of
    // appearing at once.
    auto* tail = new QHBoxLayout;
    tail->setContentsMargins(0, 0, 0, 0);
    tail->setSpacing(0);
    tail->addWidget(drawer);
    tail->addWidget(expand_button);
    layout->addLayout(tail);
    cancel_separator = make_panel_separator();
    cancel_button = new QPushButton(this);
    cancel_button->setObjectName(QStringLiteral("translationCancel"));
    cancel_button->setCursor(Qt::PointingHandCursor);
    cancel_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(cancel_separator);
    layout->addWidget(cancel_button);
    cancel_separator->hide();
    cancel_button->hide();

    animation_ = new QVariantAnimation(this);
    animation_->setEasingCurve(motion::fluent_easing());
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { set_progress(value.toDouble()); });
    // Index 1 is the original image, following the item order given in retranslate().
    connect(view_toggle, &SegmentedToggle::current_changed, this,
            [this](int index) { emit original_shown_changed(index == 1); });
    connect(target_combo, &QComboBox::currentIndexChanged, this,
            [this] { emit target_language_changed(target_combo->currentData().toString()); });
    connect(provider_combo, &QComboBox::currentIndexChanged, this, [this] {
        const QString id = provider_combo->currentData().toString();
        // An empty id comes from a combo with nothing selected, and a repeated id is no change;
        // neither is reported.
        if (id.isEmpty() || id == current_provider_)
            return;
        current_provider_ = id;
        emit provider_changed(id);
    });
    connect(expand_button, &QPushButton::clicked, this, [this] { set_expanded(!expanded_); });
    connect(cancel_button, &QPushButton::clicked, this, &TranslationPanel::cancel_requested);
    // Read before the two calls below: retranslate() picks the chevron's tooltip by it and
    // apply_style() the drawer's position.
    expanded_ = ToolSettingsManager::instance()->translation_panel_expanded();
    retranslate();
    apply_style();
}

// Writes the toggle's index directly and repaints it, so current_changed is not raised from here.
// An index beyond the toggle's items is ignored.
void TranslationPanel::set_original_shown(bool shown)
{
    const int index = shown ? 1 : 0;
    if (index >= view_toggle->items.size() || index == view_toggle->current)
        return;
    view_toggle->current = index;
    view_toggle->update();
}

// A current id that is not in the list leaves the combo with no selection and current_provider()
// empty, so whichever service the user then picks is reported.
void TranslationPanel::set_providers(const std::vector<Provider>& providers, const QString& current)
{
    providers_ = providers;
    const bool known = std::any_of(providers_.begin(), providers_.end(),
                                   [&current](const Provider& provider) { return provider.first == current; });
    current_provider_ = known ? current : QString();
    {
        // Clearing and filling move the current index: the first item added to an empty combo
        // becomes current and would be reported as the user's choice.
        const QSignalBlocker block(provider_combo);
        provider_combo->clear();
        for (const auto& [id, name] : providers_)
            provider_combo->addItem(name, id);
        provider_combo->setCurrentIndex(
            current_provider_.isEmpty()
                ? -1
                : provider_combo->findData(current_provider_, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    fit_provider_combo();
    // The combo's width may have changed, so the drawer is laid out again at its present position.
    // A running animation does this with its next step.
    if (animation_->state() != QAbstractAnimation::Running)
        set_progress(progress_);
}

void TranslationPanel::set_target_language(const QString& code)
{
    // The code is upper-cased and then matched exactly, so "de" finds an item whose data is "DE".
    // An unknown code leaves the selection as it was.
    const int index = target_combo->findData(code.toUpper(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return;
    const QSignalBlocker block(target_combo);
    target_combo->setCurrentIndex(index);
}

void TranslationPanel::set_busy(bool busy)
{
    // isVisibleTo() tells whether the button would show if the strip did, so the comparison also
    // holds while the strip itself is hidden.
    if (cancel_button->isVisibleTo(this) == busy)
        return;
    cancel_separator->setVisible(busy);
    cancel_button->setVisible(busy);
    // Recalculates the layout at once, so that the size hint read next counts the button and
    // separator just shown or hidden.
    layout()->activate();
    resize(sizeHint());
}

// Applies theme and scale again to every part. A slide in progress is cut short: at 0.4 on the way
// to open, the drawer jumps to 1.
void TranslationPanel::apply_style()
{
    setStyleSheet(build_panel_style_sheet(false, 0, 0) + combo_popup_style_sheet());
    layout()->setContentsMargins(ui_px(12), ui_px(6), ui_px(12), ui_px(6));
    layout()->setSpacing(ui_px(10));
    drawer_content_->layout()->setContentsMargins(0, 0, ui_px(10), 0);
    drawer_content_->layout()->setSpacing(ui_px(10));
    view_toggle->update_font();
    to_label->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px;").arg(theme_tokens().text_secondary).arg(ui_px(12)));
    // Fitted to all language names without a limit, so the width does not change with the
    // selection.
    fit_combo_width(target_combo, language_names(), QWIDGETSIZE_MAX);
    fit_provider_combo();
    expand_button->setFixedSize(ui_px(28), ui_px(28));
    cancel_button->setStyleSheet(QStringLiteral("padding: %1px %2px;").arg(ui_px(4)).arg(ui_px(10)));
    animation_->stop();
    set_progress(expanded_ ? 1.0 : 0.0);
    resize(sizeHint());
    update();
}

void TranslationPanel::retranslate()
{
    // The order matters: index 0 is the translated layer and 1 the original, as
    // set_original_shown() and the toggle's handler assume.
    view_toggle->set_items({translation_panel_text("Translated"), translation_panel_text("Original")});
    view_toggle->setToolTip(translation_panel_text("Show original image"));
    to_label->setText(translation_panel_text("To"));
    target_combo->setToolTip(translation_panel_text("Target language"));
    provider_combo->setToolTip(translation_panel_text("Translation service"));
    cancel_button->setText(translation_panel_text("Cancel"));
    cancel_button->setToolTip(translation_panel_text("Cancel the translation"));
    // The switch and the icon button have no words of their own: a screen reader names them by
    // their tooltips, as it does the two choosers.
    for (QWidget* control : std::initializer_list<QWidget*>{view_toggle, target_combo, provider_combo})
        control->setAccessibleName(control->toolTip());
    update_expand_tooltip();
    resize(sizeHint());
}

void TranslationPanel::update_expand_tooltip()
{
    expand_button->setToolTip(expanded_ ? translation_panel_text("Collapse") : translation_panel_text("Expand"));
    expand_button->setAccessibleName(expand_button->toolTip());
}

void TranslationPanel::fit_provider_combo()
{
    QStringList names;
    for (const auto& provider : providers_)
        names << provider.second;
    fit_combo_width(provider_combo, names, ui_px(160));
}

// A closed drawer is hidden, not just made zero wide. With content 120 wide, progress 0.5 gives a
// drawer of 60 and a chevron at 90 degrees. The layout is activated before the resize so that the
// size hint includes the new drawer width.
void TranslationPanel::set_progress(double progress)
{
    progress_ = progress;
    drawer->setVisible(progress > 0);
    drawer->set_progress(progress);
    expand_button->set_rotation(progress);
    layout()->activate();
    resize(sizeHint());
}

void TranslationPanel::set_expanded(bool expanded)
{
    // Stored before the check for a change, so the setting is written even when the state stays
    // the same.
    ToolSettingsManager::instance()->store_for_path(kExpandedPath)->setValue(kExpandedPath, expanded);
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    update_expand_tooltip();
    animation_->stop();
    const double target = expanded ? 1.0 : 0.0;
    // Nobody would see a hidden strip slide, so it goes straight to the end position.
    if (!isVisible()) {
        set_progress(target);
        return;
    }
    animation_->setDuration(std::max(1, motion::effective_duration(motion::kMediumDuration)));
    // Starts from the present position: a click at 0.4 while opening closes from 0.4 to 0, without
    // a jump.
    animation_->setStartValue(progress_);
    animation_->setEndValue(target);
    animation_->start();
}

void TranslationPanel::paintEvent(QPaintEvent*)
{
    // The strip stands over the capture, whatever the capture shows there: its texts are drawn
    // for the card of the toolbar's theme, so they need that card under them.
    paint_frosted_background(this);
}

void TranslationPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Each step of the slide that changes the strip's size comes through here. TranslationStrip
    // answers by placing a visible strip again.
    emit resized();
}

} // namespace velqa
