/*
 * Edits a mouse binding such as "ctrl+dragleft" through two combo boxes, one for the modifiers and
 * one for the action. The kind given at construction selects the choices; binding() joins the data
 * of the two current rows and set_binding() looks the rows up again. For the "global" kind the
 * boxes are tied: the change handlers and set_binding() do not accept an action without a
 * modifier. Row 0 stands for the empty choice, which the handlers, set_binding() and retranslate()
 * depend on. Once fit_every_choice() has run, the size hints make room for the widest choice.
 */
#include "input/editors/mouse_binding_editor.h"

#include "settings/input_constants.h"
#include "ui/i18n.h"
#include "ui/kit/inputs.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/themed_text_styles.h"
#include "ui/ui_scale_manager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace velqa {

namespace {

// The editor's texts belong to the settings window's translations.
QString text(const char* source)
{
    return velqa::tr(source, "SettingsDialog");
}

// The order in which set_binding() rebuilds a modifier text before looking it up, whatever order
// the given text had.
const QStringList& modifier_order()
{
    static const QStringList order{QStringLiteral("ctrl"), QStringLiteral("shift"), QStringLiteral("alt"),
                                   QStringLiteral("win")};
    return order;
}

int index_of(const QComboBox* box, const QString& data)
{
    // Searches the stored token, not the shown text, so the result does not depend on the
    // language; -1 when no row has it.
    return box->findData(data, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

} // namespace

// Built once and kept. Labels stay untranslated source strings that are passed through text() at
// each use, so a language change does not make the table stale. Callers look kinds up with at(),
// which throws std::out_of_range for an unknown one.
const std::map<QString, std::vector<MouseActionOption>>& mouse_actions_by_kind()
{
    static const MouseActionOption left{QStringLiteral("left"), QT_TRANSLATE_NOOP("SettingsDialog", "Left Click")};
    static const MouseActionOption middle{QStringLiteral("middle"),
                                          QT_TRANSLATE_NOOP("SettingsDialog", "Middle Click")};
    static const MouseActionOption right{QStringLiteral("right"), QT_TRANSLATE_NOOP("SettingsDialog", "Right Click")};
    static const MouseActionOption double_left{QStringLiteral("doubleleft"),
                                               QT_TRANSLATE_NOOP("SettingsDialog", "Left Double-click")};
    static const MouseActionOption drag_left{QStringLiteral("dragleft"),
                                             QT_TRANSLATE_NOOP("SettingsDialog", "Left Drag")};
    static const MouseActionOption drag_middle{QStringLiteral("dragmiddle"),
                                               QT_TRANSLATE_NOOP("SettingsDialog", "Middle Drag")};
    static const MouseActionOption drag_right{QStringLiteral("dragright"),
                                              QT_TRANSLATE_NOOP("SettingsDialog", "Right Drag")};
    static const std::map<QString, std::vector<MouseActionOption>> kinds{
        {QStringLiteral("capture"), {middle, right, double_left}},
        {QStringLiteral("click"),
         {left,
          middle,
          right,
          double_left,
          {QStringLiteral("doublemiddle"), QT_TRANSLATE_NOOP("SettingsDialog", "Middle Double-click")},
          {QStringLiteral("doubleright"), QT_TRANSLATE_NOOP("SettingsDialog", "Right Double-click")}}},
        {QStringLiteral("drag"), {drag_left, drag_middle, drag_right}},
        {QStringLiteral("global"),
         {drag_left,
          drag_middle,
          drag_right,
          {QStringLiteral("dragx1"), QT_TRANSLATE_NOOP("SettingsDialog", "Back Button Drag")},
          {QStringLiteral("dragx2"), QT_TRANSLATE_NOOP("SettingsDialog", "Forward Button Drag")}}},
        {QStringLiteral("wheel"), {{QStringLiteral("wheel"), QT_TRANSLATE_NOOP("SettingsDialog", "Mouse Wheel")}}},
    };
    return kinds;
}

QString modifier_display_text(const QString& modifiers)
{
    QString out = modifiers;
    bool in_word = false;
    for (QChar& c : out) {
        // A character that is not a letter ends the word, so the next letter is a capital again:
        // "ctrl+shift" becomes "Ctrl+Shift".
        if (!c.isLetter()) {
            in_word = false;
            continue;
        }
        c = in_word ? c.toLower() : c.toUpper();
        in_word = true;
    }
    return out;
}

MouseBindingEditor::MouseBindingEditor(const QString& kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    is_global = kind == QLatin1String("global");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(dialog_px(8));
    modifier_combo = new ComboBox(this);
    for (const QString& modifiers : is_global ? GLOBAL_MOUSE_MODIFIER_CHOICES : INAPP_MOUSE_MODIFIER_CHOICES) {
        QString shown = modifier_display_text(modifiers);
        if (modifiers.isEmpty())
            shown = is_global ? QStringLiteral("\u2014") : text(QT_TRANSLATE_NOOP("SettingsDialog", "No Modifier"));
        // The raw modifier text goes in as item data; binding() and index_of() work on that, never
        // on the shown form.
        modifier_combo->addItem(shown, modifiers);
    }
    layout->addWidget(modifier_combo, 1);
    action_combo = new ComboBox(this);
    // Must stay the first row: option i of the kind sits in row i + 1, and index 0 is read as "no
    // action".
    action_combo->addItem(text(QT_TRANSLATE_NOOP("SettingsDialog", "No Action")), QString());
    for (const MouseActionOption& option : mouse_actions_by_kind().at(kind))
        action_combo->addItem(text(option.label), option.token);
    auto* plus = new PlainLabel(QStringLiteral("+"), this);
    plus->setAlignment(Qt::AlignCenter);
    apply_text_style(plus, 14, false, QString(), true);
    // Added between the two boxes, which makes it layout item 1, the one sizeHint() measures.
    layout->addWidget(plus);
    layout->addWidget(action_combo, 1);
    // Connected after both boxes are filled, because adding the first row already changes the
    // current index. Other kinds stay unconnected: there an action without a modifier is valid.
    if (is_global) {
        connect(modifier_combo, &QComboBox::currentIndexChanged, this, &MouseBindingEditor::on_modifier_changed);
        connect(action_combo, &QComboBox::currentIndexChanged, this, &MouseBindingEditor::on_action_changed);
    }
}

void MouseBindingEditor::retranslate()
{
    if (!is_global) {
        // Changes texts in place, which keeps the selection and the data. Modifier names are not
        // translated, so only the empty choice needs a new text.
        const int none = index_of(modifier_combo, QString());
        if (none >= 0)
            modifier_combo->setItemText(none, text(QT_TRANSLATE_NOOP("SettingsDialog", "No Modifier")));
    }
    action_combo->setItemText(0, text(QT_TRANSLATE_NOOP("SettingsDialog", "No Action")));
    const std::vector<MouseActionOption>& options = mouse_actions_by_kind().at(kind_);
    for (int i = 0; i < int(options.size()); ++i)
        action_combo->setItemText(i + 1, text(options[size_t(i)].label));
    updateGeometry();
}

void MouseBindingEditor::fit_every_choice(int least_width)
{
    // Two equal halves whatever the texts, so that the boxes of rows one under another line up;
    // the editor's hint makes the halves wide enough.
    if (!least_width_) {
        // Runs on the first call only, while no least width is set; later calls just replace the
        // minimum.
        for (ComboBox* box : {modifier_combo, action_combo}) {
            QSizePolicy policy = box->sizePolicy();
            // Ignored makes the layout disregard each box's own hint, so the equal stretch factors
            // alone divide the width.
            policy.setHorizontalPolicy(QSizePolicy::Ignored);
            box->setSizePolicy(policy);
            box->installEventFilter(this);
        }
    }
    // Kept unscaled; sizeHint() applies the window scale, so a scale change needs no new call.
    least_width_ = least_width;
    updateGeometry();
}

int MouseBindingEditor::half_width() const
{
    // Every choice of every kind and scope, so that editors of different kinds are as wide.
    QStringList choices{text(QT_TRANSLATE_NOOP("SettingsDialog", "No Action")),
                        text(QT_TRANSLATE_NOOP("SettingsDialog", "No Modifier")), QStringLiteral("\u2014")};
    for (const auto& [kind, options] : mouse_actions_by_kind())
        for (const MouseActionOption& option : options)
            choices << text(option.label);
    for (const QStringList* scope : {&GLOBAL_MOUSE_MODIFIER_CHOICES, &INAPP_MOUSE_MODIFIER_CHOICES})
        for (const QString& modifiers : *scope)
            choices << modifier_display_text(modifiers);
    // One font measures the choices of both boxes.
    const QFontMetrics metrics = action_combo->fontMetrics();
    int widest = 0;
    for (const QString& choice : choices)
        widest = std::max(widest, metrics.horizontalAdvance(choice));
    // The box's frame, padding and arrow, the same at any width; one pixel more, as the box's own
    // hint gives.
    const int frame = action_combo->width() - action_combo->text_rect().width();
    // A box 120 wide with a text area of 90 has a frame of 30; with a widest text of 80 the half
    // is 80 + 30 + 1 = 111.
    return widest + frame + 1;
}

bool MouseBindingEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The boxes take the window's font and style only once they are polished in it: the width
    // they need changes then, and the row that holds the editor asks again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
    // The event is only observed: the base returns false, so the box still handles it.
    return QWidget::eventFilter(watched, event);
}

QSize MouseBindingEditor::sizeHint() const
{
    const QSize natural = QWidget::sizeHint();
    if (!least_width_)
        return natural;
    const QMargins margins = layout()->contentsMargins();
    const int plus = layout()->itemAt(1)->sizeHint().width();
    // Three items have two gaps between them. With halves of 111, a plus of 10, spacing 8 and no
    // margins, this is 222 + 10 + 16 = 248; the scaled least width wins if it is larger.
    const int width = 2 * half_width() + plus + 2 * layout()->spacing() + margins.left() + margins.right();
    return {std::max(width, dialog_px(*least_width_)), natural.height()};
}

QSize MouseBindingEditor::minimumSizeHint() const
{
    if (!least_width_)
        return QWidget::minimumSizeHint();
    // The hint's width is also the minimum, since boxes with an Ignored policy would otherwise let
    // a layout squeeze them below their texts.
    return {sizeHint().width(), QWidget::minimumSizeHint().height()};
}

QString MouseBindingEditor::binding() const
{
    const QString modifiers = modifier_combo->currentData(Qt::UserRole).toString();
    const QString action = action_combo->currentData(Qt::UserRole).toString();
    // A modifier without an action is no binding: the action, which is then empty, is returned
    // alone.
    if (!modifiers.isEmpty() && !action.isEmpty())
        return modifiers + QLatin1Char('+') + action;
    return action;
}

void MouseBindingEditor::set_binding(const QString& text)
{
    const QStringList parts = text.toLower().split(QLatin1Char('+'));
    // Splitting an empty text still gives one empty part, so back() is valid and the action is
    // then the empty one.
    const QString action = parts.back();
    const QStringList given = parts.mid(0, parts.size() - 1);
    QStringList modifiers;
    // "Win+Ctrl+dragleft" yields "ctrl+win"; repeated names collapse into one, and names outside
    // the list are left out.
    for (const QString& name : modifier_order()) {
        if (given.contains(name))
            modifiers << name;
    }
    int modifier_index = index_of(modifier_combo, modifiers.join(QLatin1Char('+')));
    int action_index = index_of(action_combo, action);
    const bool one_missing = (modifier_index == 0) != (action_index == 0);
    // A binding these boxes cannot show resets both of them instead of leaving half of it. For the
    // global kind "dragleft" alone also counts as such, while a "drag" editor accepts it.
    if (modifier_index < 0 || action_index < 0 || (is_global && one_missing)) {
        modifier_index = 0;
        action_index = 0;
    }
    // Modifier first: with the action first, a global editor that was empty would have
    // on_action_changed() select row 1 for a moment.
    modifier_combo->setCurrentIndex(modifier_index);
    action_combo->setCurrentIndex(action_index);
}

void MouseBindingEditor::on_modifier_changed()
{
    // Clearing the modifier clears the action too. Choosing a modifier leaves the action empty,
    // and binding() returns an empty text until one is picked.
    if (modifier_combo->currentData(Qt::UserRole).toString().isEmpty() && action_combo->currentIndex() != 0)
        action_combo->setCurrentIndex(0);
}

void MouseBindingEditor::on_action_changed()
{
    const bool no_modifier = modifier_combo->currentData(Qt::UserRole).toString().isEmpty();
    const bool no_action = action_combo->currentData(Qt::UserRole).toString().isEmpty();
    // Both set or both empty needs no correction. This also ends the chain of signals, as the
    // change below brings the boxes into agreement.
    if (no_modifier == no_action)
        return;
    // Clearing the action clears the modifier; picking an action without a modifier selects row 1,
    // the first choice after the empty one.
    modifier_combo->setCurrentIndex(no_action ? 0 : 1);
}

} // namespace velqa
