#include "welcome/hotkey_page.h"

#include "core/logger.h"
#include "input/editors/hotkey_editor.h"
#include "input/editors/hotkey_line_edit.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"
#include "welcome/hotkey_scene.h"
#include "welcome/wizard_theme.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace velqa {
namespace {

const char kContext[] = "SettingsDialog";

QString hint_text()
{
    return welcome_tr("点击输入框后，按下快捷键或鼠标侧键即可录入。备用快捷键可以在设置的「快捷键」页添加。");
}

welcome_demo::HotkeyScene* scene_of(IllustrationArea* illustration)
{
    return illustration ? qobject_cast<welcome_demo::HotkeyScene*>(illustration->demo.data()) : nullptr;
}

} // namespace

const QList<HotkeyFunctionRow>& HotkeyPage::function_rows()
{
    static const QList<HotkeyFunctionRow> rows = {
        {"screenshot", QT_TRANSLATE_NOOP("SettingsDialog", "Screenshot"), true},
        {"pin_clipboard", QT_TRANSLATE_NOOP("SettingsDialog", "Pin"), false},
        {"clipboard", QT_TRANSLATE_NOOP("SettingsDialog", "Clipboard"), false},
        {"translation", QT_TRANSLATE_NOOP("SettingsDialog", "Translation"), false},
        {"screen_annotation", QT_TRANSLATE_NOOP("SettingsDialog", "Screen Annotation"), false},
    };
    return rows;
}

void HotkeyIllus::build_content()
{
    layout()->setContentsMargins(dialog_px(22), dialog_px(22), dialog_px(22), dialog_px(22));
    auto* scene = new welcome_demo::HotkeyScene(this);
    static_cast<QVBoxLayout*>(layout())->addWidget(scene, 1);
    demo = scene;
}

HotkeyPage::HotkeyPage(ToolSettingsManager& settings, QWidget* parent)
    : BasePage(welcome_tr("快捷键"), welcome_tr("截图、钉图、剪贴板、翻译和屏幕标注各设一个快捷键。"), parent),
      settings_(settings)
{
    build_body();
}

HotkeyPage::~HotkeyPage()
{
    disconnect(focus_connection_);
}

IllustrationArea* HotkeyPage::create_illustration()
{
    return new HotkeyIllus(this);
}

void HotkeyPage::build_controls(QVBoxLayout* layout)
{
    layout->setSpacing(0);
    bool first = true;
    for (const HotkeyFunctionRow& row : function_rows()) {
        auto* editor = new HotkeyEdit;
        const QStringList stored = settings_.global_hotkeys(QString::fromLatin1(row.function));
        editor->setText(stored.isEmpty() ? QString() : stored.first());
        editor->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row_labels << add_list_row(layout, velqa::tr(row.label, kContext), editor, first);
        editors << editor;
        first = false;
    }
    if (auto* scene = scene_of(illustration))
        scene->on_function_changed = [this](int index) {
            for (int i = 0; i < row_labels.size(); ++i)
                set_list_row_current(row_labels[i], i == index);
        };
    layout->addSpacing(dialog_px(16));
    hint_ = new PlainLabel(hint_text());
    hint_->setObjectName(QStringLiteral("WizardHotkeyHint"));
    hint_->setWordWrap(true);
    set_welcome_text_style(hint_, QStringLiteral("muted"), 12, 400);
    layout->addWidget(hint_);
    for (HotkeyEdit* editor : editors)
        connect(editor, &HotkeyEdit::textChanged, this, [this] {
            check_duplicates();
            sync_scene();
        });
    check_duplicates();
    sync_scene();
    focus_connection_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        focused_.clear();
        for (HotkeyEdit* editor : editors)
            if (now && static_cast<QWidget*>(editor->line_edit()) == now)
                focused_ = editor;
        sync_scene();
    });
}

bool HotkeyPage::check_duplicates()
{
    return mark_duplicate_hotkeys(editors, false);
}

void HotkeyPage::sync_scene()
{
    auto* scene = scene_of(illustration);
    if (!scene)
        return;
    int focus = -1;
    scene->sequence.clear();
    for (int i = 0; i < editors.size(); ++i) {
        if (!editors[i]->text().isEmpty() && scene->sequence.size() < 5)
            scene->sequence << i;
        if (focused_ && editors[i] == focused_.data())
            focus = i;
    }
    scene->set_duration(std::max<int>(scene->sequence.size(), 1) * welcome_demo::HotkeyScene::TURN_MS);
    scene->on_tick(scene->elapsed_ms(), scene->elapsed_ms());
    scene->update();
    scene->forced_index = focus;
    scene->on_tick(scene->elapsed_ms(), scene->elapsed_ms());
    scene->update();
}

void HotkeyPage::save()
{
    const bool clean = check_duplicates();
    const QList<HotkeyFunctionRow>& rows = function_rows();
    for (int i = 0; i < rows.size() && i < editors.size(); ++i) {
        HotkeyEdit* editor = editors[i];
        if (!clean && !editor->duplicate_error().isEmpty())
            continue;
        const QString text = editor->text();
        if (rows[i].required && text.isEmpty())
            continue;
        const QString function = QString::fromLatin1(rows[i].function);
        try {
            QStringList bindings = settings_.global_hotkeys(function);
            while (bindings.size() < 4)
                bindings << QString();
            bindings[0] = text;
            settings_.set_global_hotkeys(function, bindings);
        } catch (const std::exception& e) {
            log_exception(e, {"保存全局快捷键 {accessor}", {{"accessor", function}}}, true);
        }
    }
}

void HotkeyPage::retranslate()
{
    if (title_label)
        title_label->setText(welcome_tr("快捷键"));
    if (subtitle_label)
        subtitle_label->setText(welcome_tr("截图、钉图、剪贴板、翻译和屏幕标注各设一个快捷键。"));
    const QList<HotkeyFunctionRow>& rows = function_rows();
    for (int i = 0; i < row_labels.size() && i < rows.size(); ++i)
        row_labels[i]->setText(velqa::tr(rows[i].label, kContext));
    if (hint_)
        hint_->setText(hint_text());
    sync_scene();
    check_duplicates();
}

} // namespace velqa
