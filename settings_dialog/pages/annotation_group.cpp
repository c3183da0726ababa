/*
 * Builds one group of cards, added in the order they are shown. Each per-tool switch is tied
 * through the context to a settings key made from the tool's id, and every change of a switch
 * works out the summary label anew from the switches' live state, not from the store. The Shift
 * angle travels as a position in SHIFT_LINE_ANGLES when it is read or reset, so the labels, the
 * list items and that table must keep the same order.
 */
#include "settings_dialog/pages/annotation_group.h"
#include "settings_dialog/pages/page_scaffold.h"
#include "settings_dialog/pages/page_settings.h"

#include "core/global_constants.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_context.h"
#include "settings_dialog/settings_page_kit.h"
#include "ui/kit/fold_box.h"
#include "ui/kit/inputs.h"
#include "ui/kit/plain_label.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace velqa {

namespace {

const char kContext[] = "SettingsDialog";
constexpr int kSummaryFontPx = 14;

// id is part of the stored settings key, so changing one cuts the switch off from the value saved
// under the old key. label is the source text, translated only when used.
struct AutoSelectTool {
    const char* id;
    const char* label;
};

const AutoSelectTool kAutoSelectTools[] = {
    {"highlighter", QT_TRANSLATE_NOOP("SettingsDialog", "Highlighter")},
    {"mosaic", QT_TRANSLATE_NOOP("SettingsDialog", "Mosaic")},
    {"spotlight", QT_TRANSLATE_NOOP("SettingsDialog", "Spotlight")},
    {"arrow", QT_TRANSLATE_NOOP("SettingsDialog", "Arrow")},
    {"number", QT_TRANSLATE_NOOP("SettingsDialog", "Number")},
    {"rect", QT_TRANSLATE_NOOP("SettingsDialog", "Rectangle")},
    {"ellipse", QT_TRANSLATE_NOOP("SettingsDialog", "Ellipse")},
};

// Shown in the order of SHIFT_LINE_ANGLES.
const char* const kShiftAngleLabels[] = {
    QT_TRANSLATE_NOOP("SettingsDialog", "Horizontal or Vertical"), QT_TRANSLATE_NOOP("SettingsDialog", "Every 45°"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Every 30°"), QT_TRANSLATE_NOOP("SettingsDialog", "Every 15°"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Any Angle")};

// The pointer turns null when the card is deleted, and the summary then skips that entry.
struct SummaryEntry {
    QString label;
    QPointer<SwitchSettingCard> card;
};
using SummaryList = std::vector<SummaryEntry>;

QString tools_off_text(int n)
{
    // The count picks the plural form of the translation and replaces %n: 3 gives "3 Off" in the
    // source language.
    return QCoreApplication::translate(kContext, QT_TRANSLATE_NOOP("SettingsDialog", "%n Off"), nullptr, n);
}

// With seven tools, none off gives "All On", one off gives "Off: Mosaic", three give "3 Off" and
// seven give "All Off". The full count is tested before the single one, so a list of just one tool
// that is off would read "All Off" and not name it.
QString summary_text(const QStringList& off, int tool_count)
{
    if (off.isEmpty())
        return settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "All On"));
    if (off.size() == tool_count)
        return settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "All Off"));
    if (off.size() == 1)
        return settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Off: %1")).arg(off.first());
    return tools_off_text(int(off.size()));
}

void update_auto_select_summary(QLabel* label, const SummaryList& tools)
{
    QStringList off;
    for (const SummaryEntry& entry : tools) {
        if (entry.card && !entry.card->isChecked())
            off << entry.label;
    }
    label->setText(summary_text(off, int(tools.size())));
}

// Wide enough for the longest summary, so the label never changes its width.
void fix_summary_width(QLabel* label, const QStringList& labels)
{
    // Made-up arguments bring out the two fixed texts: no tool off out of two gives "All On", two
    // nameless ones out of two give "All Off".
    QStringList candidates{summary_text({}, 2), summary_text({QString(), QString()}, 2)};
    for (const QString& tool : labels)
        candidates << summary_text({tool}, int(labels.size()));
    // Covers the counts not handled above: for seven tools n runs from 2 to 6, as 0, 1 and 7 have
    // texts of their own.
    for (int n = 2; n < int(labels.size()); ++n)
        candidates << tools_off_text(n);
    // Applies the style sheet's font now. Without it, a label not yet shown could be measured with
    // its unstyled font and come out too narrow.
    label->ensurePolished();
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& text : candidates)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    label->setMinimumWidth(widest + 1);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void add_auto_select_card(PageContext* context, SettingsCardGroup* group)
{
    auto* parent = new SettingCard(
        FluentIcon::Edit, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Select After Drawing")),
        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog",
                                      "Select a new annotation right away, so the wheel or its handles adjust it. "
                                      "For tools turned off, the wheel sizes the next annotation instead.")),
        group);
    auto* summary = new PlainLabel(parent);
    apply_text_style(summary, kSummaryFontPx, false, QString(), false);
    context->register_named_control(QStringLiteral("auto_select_summary"), summary);
    QStringList labels;
    for (const AutoSelectTool& tool : kAutoSelectTools)
        labels << settings_tr(tool.label);
    // Must follow apply_text_style, because the width is measured with the label's final font.
    fix_summary_width(summary, labels);
    parent->addWidget(summary, Qt::AlignRight | Qt::AlignVCenter);
    group->addSettingCard(parent);

    // The list is shared because it must outlive this function: each connected lambda holds a
    // reference to it, and the last one to go frees it.
    auto tools = std::make_shared<SummaryList>();
    for (const AutoSelectTool& tool : kAutoSelectTools) {
        // The id "mosaic" gives the key "auto_select_mosaic" and the control name
        // "auto_select_mosaic_toggle".
        const QString key = QStringLiteral("auto_select_") + QString::fromLatin1(tool.id);
        auto* card = new SubSwitchSettingCard(settings_tr(tool.label), QString(), group);
        // The stored state is set before the summary is connected, so filling in the switches does
        // not update the label seven times.
        card->setChecked(context->settings()->value(key).toBool());
        context->bind_control(key, card);
        context->register_named_control(key + QStringLiteral("_toggle"), card);
        group->addSettingCard(card);
        tools->push_back({settings_tr(tool.label), card});
    }
    // Connected in a second loop, once the list is complete, so that a change of one switch is
    // summed up over all of them.
    for (const SummaryEntry& entry : *tools)
        QObject::connect(entry.card, &SwitchSettingCard::checkedChanged, summary,
                         [summary, tools] { update_auto_select_summary(summary, *tools); });
    // No change signal has reached the label so far, so its first text has to be set by hand.
    update_auto_select_summary(summary, *tools);

    // Folded at first; the dialog tags every folded section when it adopts the page, so a search
    // hit inside still opens it.
    if (SettingExpander* expander = group->expanders_by_card.value(parent))
        expander->setExpanded(false, false);
}

void add_shift_angle_card(PageContext* context, SettingsCardGroup* group)
{
    auto* card = new SettingCard(
        FluentIcon::Edit, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Straight Lines with Shift")),
        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog",
                                      "Hold Shift while drawing with the pen or highlighter to draw a straight line "
                                      "from that point. Release Shift to keep drawing freely.")),
        group);
    auto* angles = new ComboBox(card);
    // One index serves both tables, so kShiftAngleLabels needs an entry for each angle. The angle
    // itself is stored as the item's data.
    for (int i = 0; i < SHIFT_LINE_ANGLES.size(); ++i)
        angles->addItem(settings_tr(kShiftAngleLabels[i]), SHIFT_LINE_ANGLES[i]);
    // The items come first, since the binding names its choice by position and a position means
    // nothing in an empty list.
    context->bind_setting(shift_line_angle_setting(), angles);
    card->addWidget(angles);
    group->addSettingCard(card);
}

} // namespace

SettingBinding shift_line_angle_setting()
{
    SettingBinding binding = key_binding(QStringLiteral("shift_line_angle_combo"), QStringLiteral("shift_line_angle"),
                                         ControlAdapter::combo_position);
    // The list is the capture editor's; an angle it does not hold shows its first item.
    binding.read = [](const ToolSettingsManager& store) -> QVariant {
        // indexOf returns -1 for an unknown angle, and max turns that into 0.
        return std::max(0, static_cast<int>(SHIFT_LINE_ANGLES.indexOf(store.shift_line_angle())));
    };
    binding.write = typed_write<int, &ToolSettingsManager::set_shift_line_angle>();
    // A default the list does not hold selects nothing.
    binding.reset = [](const ToolSettingsManager& store) -> QVariant {
        // Here the -1 passes through on purpose, unlike in read: a Qt combo box takes index -1 as
        // no selection.
        return static_cast<int>(
            SHIFT_LINE_ANGLES.indexOf(store.defaults().value(QStringLiteral("shift_line_angle")).toInt()));
    };
    return binding;
}

// The order of the calls is the order on the page. The auto-select part adds its parent card and
// then its switches, so a card meant to stand apart from them goes before or after that call.
void add_annotation_group(PageContext* context, QWidget* parent, QVBoxLayout* layout)
{
    auto* group = new SettingsCardGroup(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Annotation")), parent,
                                        QStringLiteral("capture"));
    add_auto_select_card(context, group);
    add_setting_switch_card(
        context, group, FluentIcon::Edit, QT_TRANSLATE_NOOP("SettingsDialog", "Enable Ctrl Cross-Tool Selection"),
        QT_TRANSLATE_NOOP("SettingsDialog", "Hold Ctrl and click any editable annotation to adjust it "
                                            "without switching tools."),
        typed_binding<&ToolSettingsManager::cross_tool_selection, bool, &ToolSettingsManager::set_cross_tool_selection>(
            QStringLiteral("cross_tool_selection_toggle"), QStringLiteral("cross_tool_selection"),
            ControlAdapter::toggle));
    add_shift_angle_card(context, group);
    add_setting_switch_card(
        context, group, FluentIcon::Font, QT_TRANSLATE_NOOP("SettingsDialog", "Keep Text Annotations on Top"),
        QT_TRANSLATE_NOOP("SettingsDialog", "Keep text above other annotations, including ones drawn later."),
        typed_binding<&ToolSettingsManager::text_always_on_top, bool, &ToolSettingsManager::set_text_always_on_top>(
            QStringLiteral("text_always_on_top_toggle"), QStringLiteral("text_always_on_top"), ControlAdapter::toggle));
    layout->addWidget(group);
}

} // namespace velqa
