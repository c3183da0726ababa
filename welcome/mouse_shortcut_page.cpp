#include "welcome/mouse_shortcut_page.h"

#include "input/editors/mouse_binding_editor.h"
#include "settings/action_tables.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/inputs.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"
#include "welcome/gesture_demo.h"
#include "welcome/wizard_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QVBoxLayout>

namespace velqa {
namespace {

const char kMouseShortcutContext[] = "SettingsDialog";

// The quick-capture action labels as the settings table names them.
[[maybe_unused]] const char* const kActionLabels[] = {
    QT_TRANSLATE_NOOP("SettingsDialog", "Screenshot"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Pin to Screen"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Copy and Pin"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Region Text Recognition"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Region Translation"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Scan QR code / barcode"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Capture and Edit"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Long Screenshot"),
};

QString mouse_shortcut_hint_text()
{
    return welcome_tr("截图、钉图和剪贴板窗口里的鼠标操作，可以在设置的「鼠标快捷键」页调整。");
}

QString mouse_shortcut_title_text()
{
    return welcome_tr("鼠标快捷键");
}

QString mouse_shortcut_subtitle_text()
{
    return welcome_tr("按住修饰键拖动鼠标框选，松开就直接完成动作，不用先按截图快捷键。");
}

void shape_combo(ComboBox* combo)
{
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(3);
    combo->setArrowVisible(false);
}

} // namespace

void GestureIllus::build_content()
{
    build_with(new welcome_demo::GestureDemo(this), QMargins(14, 16, 14, 14), 11);
}

QString GestureIllus::caption_text() const
{
    return welcome_tr("按住修饰键拖出一个框，松开即可钉图、复制、识别文字或翻译。");
}

MouseShortcutPage::MouseShortcutPage(ToolSettingsManager& settings, QWidget* parent)
    : BasePage(mouse_shortcut_title_text(), mouse_shortcut_subtitle_text(), parent), settings_(settings)
{
    build_body();
}

IllustrationArea* MouseShortcutPage::create_illustration()
{
    return new GestureIllus(this);
}

void MouseShortcutPage::build_controls(QVBoxLayout* layout)
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(dialog_px(20));
    grid->setVerticalSpacing(dialog_px(4));
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    const std::vector<MouseActionSpec>& rows = quick_capture_action_specs().rows;
    for (int u = 0; u < int(rows.size()); ++u) {
        const MouseActionSpec& spec = rows[u];
        auto* label = new PlainLabel(velqa::tr(spec.label, kMouseShortcutContext));
        label->setWordWrap(true);
        set_welcome_text_style(label, QStringLiteral("primary"), 13, 600);
        auto* editor = new MouseBindingEditor(QStringLiteral("global"));
        editor->setObjectName(QStringLiteral("WizardMouse_%1").arg(spec.id));
        editor->setMinimumHeight(dialog_px(36));
        shape_combo(editor->modifier_combo);
        shape_combo(editor->action_combo);
        editor->modifier_combo->setFixedWidth(dialog_px(84));
        if (auto* row_layout = qobject_cast<QHBoxLayout*>(editor->layout())) {
            row_layout->setSpacing(dialog_px(6));
            row_layout->setStretchFactor(editor->modifier_combo, 0);
            row_layout->setStretchFactor(editor->action_combo, 1);
        }
        editor->set_binding(ToolSettingsManager::quick_capture_binding(&settings_, spec.id));
        connect(editor->modifier_combo, &QComboBox::currentIndexChanged, this, &MouseShortcutPage::validate);
        connect(editor->action_combo, &QComboBox::currentIndexChanged, this, &MouseShortcutPage::validate);
        const int top = 3 * (u / 2);
        grid->addWidget(label, top, u % 2);
        grid->addWidget(editor, top + 1, u % 2);
        grid->setRowMinimumHeight(top + 2, dialog_px(4));
        entries.append({spec.id, editor});
        labels_.append({label, spec.label});
    }
    layout->addLayout(grid);
    layout->addSpacing(dialog_px(4));
    error_label = new PlainLabel;
    error_label->setWordWrap(true);
    set_welcome_text_style(error_label, QStringLiteral("primary"), 12, 400, QStringLiteral("color: #D9534F;"));
    layout->addWidget(error_label);
    layout->addSpacing(dialog_px(4));
    hint_ = new PlainLabel(mouse_shortcut_hint_text());
    hint_->setObjectName(QStringLiteral("WizardMouseHint"));
    hint_->setWordWrap(true);
    set_welcome_text_style(hint_, QStringLiteral("muted"), 12, 400);
    layout->addWidget(hint_);
    validate();
}

QSet<QString> MouseShortcutPage::conflicting_actions() const
{
    QMap<QString, QStringList> by_gesture;
    for (const auto& [id, editor] : entries) {
        const QString gesture = editor->binding();
        if (!gesture.isEmpty())
            by_gesture[gesture] << id;
    }
    QSet<QString> out;
    for (const QStringList& ids : std::as_const(by_gesture))
        if (ids.size() >= 2)
            for (const QString& id : ids)
                out.insert(id);
    return out;
}

void MouseShortcutPage::validate()
{
    if (!error_label)
        return;
    const QSet<QString> conflicts = conflicting_actions();
    QStringList names;
    for (int i = 0; i < entries.size(); ++i)
        if (conflicts.contains(entries[i].first))
            names << velqa::tr(labels_[i].second, kMouseShortcutContext);
    if (names.isEmpty()) {
        error_label->clear();
        error_label->hide();
        return;
    }
    error_label->setText(welcome_tr("%1 用了同一个手势，重复的不会保存。").arg(names.join(QStringLiteral(" / "))));
    error_label->show();
}

void MouseShortcutPage::save()
{
    const QSet<QString> conflicts = conflicting_actions();
    for (const auto& [id, editor] : entries)
        if (!conflicts.contains(id))
            settings_.set_value(QStringLiteral("quick_capture_") + id, editor->binding());
}

void MouseShortcutPage::retranslate()
{
    if (title_label)
        title_label->setText(mouse_shortcut_title_text());
    if (subtitle_label)
        subtitle_label->setText(mouse_shortcut_subtitle_text());
    for (const auto& [label, source] : labels_)
        label->setText(velqa::tr(source, kMouseShortcutContext));
    for (const auto& entry : entries)
        entry.second->retranslate();
    if (hint_)
        hint_->setText(mouse_shortcut_hint_text());
    validate();
    if (illustration)
        illustration->update_caption();
}

} // namespace velqa
