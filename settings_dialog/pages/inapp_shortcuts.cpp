#include "settings_dialog/pages/inapp_shortcuts.h"

#include "input/editors/hotkey_editor.h"
#include "input/editors/inapp_key_editor.h"
#include "settings/action_tables.h"
#include "settings/enumerated_settings.h"
#include "settings/input_constants.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/inapp_key_editors.h"
#include "settings_dialog/page_context.h"
#include "settings_dialog/pages/hotkey_page.h"
#include "settings_dialog/pages/page_scaffold.h"
#include "ui/i18n.h"
#include "ui/kit/inputs.h"
#include "ui/ui_scale_manager.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <functional>
#include <vector>

namespace velqa {

namespace {

constexpr const char* kScopeProperty = "_inapp_scope";
const QString kPinResetSize = QStringLiteral("inapp_pin_reset_size");
const QString kNudgeCombo = QStringLiteral("cursor_move_combo");
const QString kPickCombo = QStringLiteral("clipboard_pick_combo");
// The pick mode the page last accepted, kept on the pick combo box.
const char* const kAcceptedPickMode = "_accepted_pick_mode";

struct KeyRow {
    QString id;
    QString label;
};

std::vector<KeyRow> rows_of(const std::vector<InAppKeySpec>& specs)
{
    std::vector<KeyRow> rows;
    for (const InAppKeySpec& spec : specs)
        rows.push_back({spec.id, QString::fromUtf8(spec.label)});
    return rows;
}

std::vector<KeyRow> annotation_rows()
{
    std::vector<KeyRow> rows;
    for (const ToolShortcutSpec& spec : annotation_tool_shortcut_specs())
        rows.push_back({spec.settings_key, spec.label});
    rows.push_back({QStringLiteral("inapp_undo"), QStringLiteral("Undo")});
    rows.push_back({QStringLiteral("inapp_redo"), QStringLiteral("Redo")});
    return rows;
}

std::vector<KeyRow> clipboard_rows()
{
    std::vector<KeyRow> rows = rows_of(CLIPBOARD_QUICK_EDIT_KEYS);
    for (const auto* table : {&CLIPBOARD_EDIT_KEYS, &CLIPBOARD_SEARCH_KEYS}) {
        for (const KeyRow& row : rows_of(*table))
            rows.push_back(row);
    }
    return rows;
}

// Every in-app row in page order, built once.
const std::vector<KeyRow>& all_rows()
{
    static const std::vector<KeyRow> rows = [] {
        std::vector<KeyRow> out = rows_of(CAPTURE_INAPP_KEYS);
        for (const std::vector<KeyRow>& part : {annotation_rows(), rows_of(PIN_INAPP_KEYS), clipboard_rows()})
            out.insert(out.end(), part.begin(), part.end());
        return out;
    }();
    return rows;
}

// Labels of the rows that live in tables outside this file, so the translation files hold them.
[[maybe_unused]] constexpr const char* kRowLabels[] = {
    QT_TRANSLATE_NOOP("SettingsDialog", "Copy to Clipboard"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Pin to Screen"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Save to File"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Quick Save"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Upload"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Delete Selected"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Restore Last Region"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Magnifier Zoom In"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Magnifier Zoom Out"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Screenshot Translate"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Recognize Text"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Select / Cursor"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Pen"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Highlighter"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Mosaic"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Arrow"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Number"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Rectangle"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Ellipse"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Text"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Eraser"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Undo"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Redo"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Copy Pinned Image"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Copy All Text"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Reset Size"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Toggle Thumbnail"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Toggle Toolbar"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Hide Annotations"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Lock / Unlock Pin"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Pin as Text"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Toggle Text Selection"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Quick Edit"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Save Edit"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Save and Paste"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Paste Without Saving"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Search"),
};

QString scope_of(const QWidget* editor)
{
    return editor ? editor->property(kScopeProperty).toString() : QString();
}

QString normalized(const QString& text)
{
    return text.trimmed().toLower();
}

QString stored_shown(const PageContext* context, const QString& id)
{
    return inapp_editor_text(id, context->settings()->inapp_shortcut(id));
}

using ExtraRow = std::function<QWidget*(SettingCardGroup*)>;

struct Section {
    QString title;
    std::vector<KeyRow> rows;
    QString scope;
    bool middle_click;
    QSet<QString> refuse_plain_keys;
    ExtraRow extra;
    QString registered_as;
};

SettingsCardGroup* add_inapp_key_group(PageContext* context, PageFrame& frame, InAppKeyEditors& keys,
                                       const Section& section)
{
    auto* group = new SettingsCardGroup(section.title, frame.scroll.content, QStringLiteral("neutral"));
    for (const KeyRow& row : section.rows) {
        auto* editor = new InAppKeyEdit(nullptr, section.middle_click && row.id != kPinResetSize,
                                        !section.refuse_plain_keys.contains(row.id));
        editor->setText(stored_shown(context, row.id));
        editor->setProperty(kScopeProperty, section.scope);
        keys.add(row.id, editor);
        group->addSettingCard(make_key_row_card(group, inapp_key_icon(row.id), inapp_key_label(row.id), editor));
    }
    if (section.extra)
        group->addSettingCard(section.extra(group));
    if (!section.registered_as.isEmpty())
        context->register_named_control(section.registered_as, group);
    frame.layout->addWidget(group);
    return group;
}

// A key-set choice, stored at path as its item's value.
template <auto getter>
QComboBox* make_key_set_combo(PageContext* context, const QString& name, const char* key, const char* path,
                              const std::vector<ComboItem>& items)
{
    auto* combo = new ComboBox;
    for (const ComboItem& item : items)
        combo->addItem(item.label, item.data);
    SettingBinding binding = key_binding(name, QString::fromLatin1(key), ControlAdapter::combo_data);
    binding.read = &typed_read<getter>;
    binding.write = store_at(path);
    context->bind_setting(std::move(binding), combo);
    return combo;
}

} // namespace

QString inapp_key_label(const QString& id)
{
    for (const KeyRow& row : all_rows()) {
        if (row.id == id)
            return settings_tr(row.label.toUtf8().constData());
    }
    return id;
}

IconArg inapp_key_icon(const QString& id)
{
    static const QHash<QString, IconArg> icons{
        {QStringLiteral("inapp_confirm"), QStringLiteral("确定.svg")},
        {QStringLiteral("inapp_pin"), QStringLiteral("钉图.svg")},
        {QStringLiteral("inapp_save"), QStringLiteral("下载.svg")},
        {QStringLiteral("inapp_quick_save"), QStringLiteral("快速保存.svg")},
        {QStringLiteral("inapp_upload"), QStringLiteral("上传.svg")},
        {QStringLiteral("inapp_delete"), FluentIcon::Delete},
        {QStringLiteral("inapp_restore_last_region"), FluentIcon::History},
        {QStringLiteral("inapp_zoom_in"), FluentIcon::Search},
        {QStringLiteral("inapp_zoom_out"), FluentIcon::Search},
        {QStringLiteral("inapp_translate"), FluentIcon::Language},
        {QStringLiteral("inapp_text_recognize"), QStringLiteral("文字识别.svg")},
        {QStringLiteral("inapp_tool_cursor"), QStringLiteral("指针.svg")},
        {QStringLiteral("inapp_tool_pen"), QStringLiteral("画笔.svg")},
        {QStringLiteral("inapp_tool_highlighter"), QStringLiteral("荧光笔.svg")},
        {QStringLiteral("inapp_tool_mosaic"), QStringLiteral("马赛克.svg")},
        {QStringLiteral("inapp_tool_arrow"), QStringLiteral("箭头.svg")},
        {QStringLiteral("inapp_tool_number"), QStringLiteral("序号.svg")},
        {QStringLiteral("inapp_tool_rect"), QStringLiteral("方框.svg")},
        {QStringLiteral("inapp_tool_ellipse"), QStringLiteral("圆框.svg")},
        {QStringLiteral("inapp_tool_text"), QStringLiteral("文字.svg")},
        {QStringLiteral("inapp_tool_eraser"), QStringLiteral("橡皮.svg")},
        {QStringLiteral("inapp_undo"), QStringLiteral("撤回.svg")},
        {QStringLiteral("inapp_redo"), QStringLiteral("复原.svg")},
        {QStringLiteral("inapp_copy_pin"), QStringLiteral("copy.svg")},
        {QStringLiteral("inapp_copy_pin_text"), QStringLiteral("文字识别.svg")},
        {QStringLiteral("inapp_pin_reset_size"), QStringLiteral("重置大小.svg")},
        {QStringLiteral("inapp_thumbnail"), QStringLiteral("缩略图.svg")},
        {QStringLiteral("inapp_toggle_toolbar"), QStringLiteral("切换工具栏.svg")},
        {QStringLiteral("inapp_pin_hide_annotations"), QStringLiteral("隐藏标注.svg")},
        {QStringLiteral("inapp_pin_lock"), FluentIcon::Pin},
        {QStringLiteral("inapp_pin_text_mode"), QStringLiteral("文字.svg")},
        {QStringLiteral("inapp_pin_text_selection"), QStringLiteral("选择.svg")},
        {INAPP_CLIPBOARD_QUICK_EDIT, FluentIcon::Edit},
        {INAPP_CLIPBOARD_EDIT_SAVE, FluentIcon::Save},
        {INAPP_CLIPBOARD_EDIT_SAVE_PASTE, FluentIcon::Send},
        {INAPP_CLIPBOARD_EDIT_PASTE, FluentIcon::Paste},
        {INAPP_CLIPBOARD_SEARCH, FluentIcon::Search},
    };
    return icons.value(id, IconArg{});
}

QWidget* make_key_row_card(SettingCardGroup* group, const IconArg& icon, const QString& title, QWidget* editor)
{
    auto* card = new WhiteCard(group);
    QHBoxLayout* row = white_card_row_layout(card, icon, title);
    auto* holder = new QWidget(card);
    holder->setFixedWidth(dialog_px(196));
    auto* holder_layout = new QHBoxLayout(holder);
    holder_layout->setContentsMargins(0, 0, 0, 0);
    editor->setParent(holder);
    holder_layout->addWidget(editor);
    row->addWidget(holder, 0, Qt::AlignVCenter);
    row->addSpacing(dialog_px(30));
    return card;
}

InAppKeyEdit* inapp_key_edit(const PageContext* context, const QString& id)
{
    return qobject_cast<InAppKeyEdit*>(inapp_editor(context, id));
}

QString inapp_key_scope(const PageContext* context, const QString& id)
{
    return scope_of(inapp_editor(context, id));
}

void check_inapp_key_conflict(PageContext* context, const QString& id, const QString& text)
{
    if (context->loading())
        return;
    const QString typed = normalized(text);
    if (typed.isEmpty() || typed.endsWith(QLatin1Char('+')))
        return;
    QLineEdit* own = inapp_editor(context, id);
    const QString scope = scope_of(own);
    for (const InAppEditor& entry : inapp_entries(context)) {
        if (entry.id == id || !entry.editor || scope_of(entry.editor) != scope)
            continue;
        if (normalized(entry.editor->text()) != typed)
            continue;
        QLineEdit* other = entry.editor;
        const QSignalBlocker block_own(own);
        const QSignalBlocker block_other(other);
        if (confirm_shortcut_replace(context, typed, inapp_key_label(entry.id)))
            other->setText(QString());
        else if (own)
            own->setText(stored_shown(context, id));
        return;
    }
    if (scope == QLatin1String("clipboard"))
        check_pick_key_conflict(context, id, typed);
}

QSet<QString> global_hotkey_texts(const PageContext* context)
{
    QSet<QString> texts;
    for (const HotkeyEdit* editor : page_hotkey_edits(context)) {
        const QString text = normalized(editor->text());
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('+')))
            texts.insert(text);
    }
    return texts;
}

void refresh_inapp_global_warnings(PageContext* context)
{
    if (inapp_entries(context).empty())
        return;
    const QSet<QString> globals = global_hotkey_texts(context);
    const QString warning = settings_tr(QT_TRANSLATE_NOOP(
        "SettingsDialog",
        "This is the same as a global hotkey — the system intercepts it first, so it won't work here."));
    for (const InAppEditor& entry : inapp_entries(context)) {
        auto* editor = qobject_cast<KeyChipLineEdit*>(entry.editor);
        if (!editor)
            continue;
        const QString text = normalized(editor->text());
        const bool clash = !text.isEmpty() && globals.contains(text);
        editor->set_error_highlight(clash);
        editor->setToolTip(clash ? warning : QString());
    }
}

QString pick_key_of(const QString& text)
{
    const QStringList parts = normalized(text).split(QLatin1Char('+'));
    for (int i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] != QLatin1String("shift"))
            return {};
    }
    const QString key = parts.back();
    if (key.size() == 1 && clipboard_pick_key_alphabet(QStringLiteral("both")).contains(key))
        return key;
    return {};
}

void set_pick_mode(PageContext* context, const QString& mode)
{
    auto* combo = context->combo_control(kPickCombo);
    if (!combo)
        return;
    {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(combo->findData(mode, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    combo->setProperty(kAcceptedPickMode, mode);
}

namespace {

QString accepted_pick_mode(const PageContext* context)
{
    auto* combo = context->combo_control(kPickCombo);
    return combo ? combo->property(kAcceptedPickMode).toString() : QString();
}

} // namespace

void check_pick_key_conflict(PageContext* context, const QString& id, const QString& text)
{
    const QString key = pick_key_of(text);
    if (key.isEmpty() || !clipboard_pick_key_alphabet(accepted_pick_mode(context)).contains(key))
        return;
    if (confirm_shortcut_replace(context, text, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Direct Pick Keys")))) {
        set_pick_mode(context, key.front().isDigit() ? QStringLiteral("letters") : QStringLiteral("digits"));
        return;
    }
    if (QLineEdit* editor = inapp_editor(context, id)) {
        const QSignalBlocker block(editor);
        editor->setText(stored_shown(context, id));
    }
}

void on_pick_mode_changed(PageContext* context)
{
    auto* combo = context->combo_control(kPickCombo);
    if (!combo)
        return;
    const QString mode = combo->currentData(Qt::UserRole).toString();
    if (context->loading()) {
        combo->setProperty(kAcceptedPickMode, mode);
        return;
    }
    const QString keys = clipboard_pick_key_alphabet(mode);
    for (const InAppEditor& entry : inapp_entries(context)) {
        if (!entry.editor || scope_of(entry.editor) != QLatin1String("clipboard"))
            continue;
        const QString key = pick_key_of(entry.editor->text());
        if (key.isEmpty() || !keys.contains(key))
            continue;
        if (!confirm_shortcut_replace(context, entry.editor->text(), inapp_key_label(entry.id))) {
            set_pick_mode(context, accepted_pick_mode(context));
            return;
        }
        const QSignalBlocker block(entry.editor);
        entry.editor->setText(QString());
    }
    combo->setProperty(kAcceptedPickMode, mode);
}

void add_inapp_sections(PageContext* context, PageFrame& frame)
{
    auto keys = std::make_unique<InAppKeyEditors>(frame.scroll.content);
    QComboBox* nudge = make_key_set_combo<&ToolSettingsManager::inapp_cursor_move_mode>(
        context, kNudgeCombo, "inapp_cursor_move_mode", "inapp/inapp_cursor_move_mode",
        {{QStringLiteral("WASD+↑↓←→"), QStringLiteral("both")},
         {QStringLiteral("↑↓←→"), QStringLiteral("arrows")},
         {QStringLiteral("WASD"), QStringLiteral("wasd")}});
    const ExtraRow nudge_row = [nudge](SettingCardGroup* group) {
        return make_key_row_card(group, QStringLiteral("移动窗口.svg"),
                                 settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Mouse Nudge Keys")), nudge);
    };
    add_inapp_key_group(context, frame, *keys,
                        {velqa::tr("Screenshot Window", "ShortcutTabs"),
                         rows_of(CAPTURE_INAPP_KEYS),
                         QStringLiteral("screenshot"),
                         true,
                         {},
                         nudge_row,
                         {}});
    add_inapp_key_group(context, frame, *keys,
                        {velqa::tr("Annotation Tools", "ShortcutTabs"),
                         annotation_rows(),
                         QStringLiteral("screenshot"),
                         true,
                         {},
                         {},
                         {}});
    add_inapp_key_group(context, frame, *keys,
                        {velqa::tr("Pinned Window", "ShortcutTabs"),
                         rows_of(PIN_INAPP_KEYS),
                         QStringLiteral("pin"),
                         true,
                         {},
                         {},
                         QStringLiteral("inapp_pin_group")});

    QComboBox* pick = make_key_set_combo<&ToolSettingsManager::inapp_clipboard_pick_mode>(
        context, kPickCombo, "inapp_clipboard_pick_mode", "inapp/inapp_clipboard_pick_mode",
        {{settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Digits + Letters")), QStringLiteral("both")},
         {settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Letters")), QStringLiteral("letters")},
         {settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Digits")), QStringLiteral("digits")}});
    const ExtraRow pick_row = [pick](SettingCardGroup* group) {
        return make_key_row_card(group, FluentIcon::Paste,
                                 settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Direct Pick Keys")), pick);
    };
    QSet<QString> refuse_plain;
    for (const auto* table : {&CLIPBOARD_EDIT_KEYS, &CLIPBOARD_SEARCH_KEYS}) {
        for (const InAppKeySpec& spec : *table)
            refuse_plain.insert(spec.id);
    }
    add_inapp_key_group(context, frame, *keys,
                        {velqa::tr("Clipboard Window", "ShortcutTabs"),
                         clipboard_rows(),
                         QStringLiteral("clipboard"),
                         false,
                         refuse_plain,
                         pick_row,
                         {}});

    context->adopt_settings_page(std::move(keys));
    for (const InAppEditor& entry : inapp_entries(context)) {
        const QString id = entry.id;
        QObject::connect(entry.editor, &QLineEdit::textChanged, context, [context, id](const QString& text) {
            check_inapp_key_conflict(context, id, text);
            refresh_inapp_global_warnings(context);
        });
    }
    refresh_inapp_global_warnings(context);
    pick->setProperty(kAcceptedPickMode, pick->currentData(Qt::UserRole).toString());
    QObject::connect(pick, &QComboBox::currentIndexChanged, context, [context] { on_pick_mode_changed(context); });
}

} // namespace velqa
