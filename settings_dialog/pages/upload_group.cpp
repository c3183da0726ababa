/*
 * Builds the cards of the upload group and carries out the edits made through them. Adding,
 * editing and deleting share one path: the stored list is parsed afresh, changed in memory and
 * written back together with the default id, and then a rebuild is queued. Cards are not patched
 * in place; a rebuild drops the group's two bindings, builds a new group and puts it at the old
 * one's place in the layout. The context carries the shared state: the settings, the named
 * controls by which a later call finds the present group, and the bindings of the two choice
 * boxes.
 */
#include "settings_dialog/pages/upload_group.h"

#include "save/upload/upload_target_dialog.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_context.h"
#include "settings_dialog/pages/page_scaffold.h"
#include "ui/kit/buttons.h"
#include "ui/kit/standard_dialog.h"

#include <QComboBox>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace velqa {

namespace {

const QString kUploadGroupGroupName = QStringLiteral("upload_group");
// These two keys are also the names of their bindings, by which drop_bindings picks them out.
// Another bound box in this group needs its key there and in the loop that ends the rebuild.
const QString kDefaultKey = QStringLiteral("upload_default_target");
const QString kFormatKey = QStringLiteral("upload_link_format");
// Dynamic property with the raw stored text the group was built from; refresh_upload_group
// compares it with the store.
constexpr const char* kTargetsJson = "targets_json";

// Parses on every call and keeps nothing, so an edit starts from the list as stored now, not from
// the one the cards were built with.
QList<upload::Target> stored_targets(const PageContext* context)
{
    return upload::parse_targets(context->settings()->upload_targets());
}

// Expects the source text marked with QT_TRANSLATE_NOOP in the SettingsDialog context; the
// translation is looked up here, when the button is made.
PushButton* make_button(SettingCard* card, const char* text, const QString& name)
{
    auto* button = new PushButton(settings_tr(text), card);
    button->setObjectName(name);
    fit_min_width(button, 60, 28);
    card->addWidget(button);
    return button;
}

SettingCard* make_card(SettingsCardGroup* group, const QString& title, const QString& description)
{
    return new SettingCard(resolve_icon(QStringLiteral("上传.svg")), title, description, group);
}

void add_target_cards(PageContext* context, SettingsCardGroup* group, const QList<upload::Target>& targets)
{
    for (const upload::Target& target : targets) {
        SettingCard* card = make_card(group, target.name, upload_target_description(target));
        card->setObjectName(QStringLiteral("upload_target_") + target.id);
        // Copied for the lambdas, which run long after the loop's reference is gone. They hold the
        // id and not the target, so a click works on the target as it is stored at that moment.
        const QString id = target.id;
        QObject::connect(
            make_button(card, QT_TRANSLATE_NOOP("SettingsDialog", "Edit"), QStringLiteral("upload_edit_") + id),
            &QPushButton::clicked, context, [context, id] { edit_upload_target(context, id); });
        QObject::connect(
            make_button(card, QT_TRANSLATE_NOOP("SettingsDialog", "Delete"), QStringLiteral("upload_delete_") + id),
            &QPushButton::clicked, context, [context, id] { delete_upload_target(context, id); });
        group->addSettingCard(card);
    }
}

// Has to run before the group is built again: the new boxes are bound under the same names, so a
// later call would remove their bindings too.
void drop_bindings(PageContext* context)
{
    context->drop_bindings(
        [](const SettingBinding& binding) { return binding.name == kDefaultKey || binding.name == kFormatKey; });
}

} // namespace

QString upload_target_description(const upload::Target& target)
{
    QString host = QUrl(target.endpoint).host(QUrl::FullyDecoded);
    // U+200B is a zero-width space: a host a.b.c looks unchanged but can wrap after "a." and after
    // "b.".
    host.replace(QLatin1Char('.'), QStringLiteral(".\u200b"));
    return target.bucket + QStringLiteral(" · ") + host;
}

SettingsCardGroup* build_upload_group(PageContext* context, QWidget* parent)
{
    const QList<upload::Target> targets = stored_targets(context);
    auto* group = new SettingsCardGroup(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Upload")), parent,
                                        QStringLiteral("capture"));
    context->register_named_control(kUploadGroupGroupName, group);
    group->setProperty(kTargetsJson, context->settings()->upload_targets());

    SettingCard* default_card =
        make_card(group, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Default Upload Target")),
                  settings_tr(QT_TRANSLATE_NOOP("SettingsDialog",
                                                "The target the upload buttons and the upload shortcut send to.")));
    // The empty id stands for no default target. It is also what remains when the default target
    // is deleted, so the box has an entry for that state.
    std::vector<ComboItem> choices{{settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Not Configured")), QString()}};
    for (const upload::Target& target : targets)
        choices.push_back({target.name, target.id});
    // A page reset keeps the chosen target: it names one of the user's own targets.
    QComboBox* default_box = context->bind_combo_box(default_card, kDefaultKey, choices, std::nullopt, false);
    default_card->addWidget(default_box);
    context->register_named_control(QStringLiteral("upload_default_combo"), default_box);
    group->addSettingCard(default_card);

    SettingCard* list_card = make_card(
        group, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Upload Targets")),
        settings_tr(QT_TRANSLATE_NOOP(
            "SettingsDialog",
            "S3-compatible storage such as AWS S3, Cloudflare R2, Alibaba Cloud OSS, Tencent Cloud COS or MinIO.")));
    QObject::connect(
        make_button(list_card, QT_TRANSLATE_NOOP("SettingsDialog", "Add"), QStringLiteral("upload_add_button")),
        &QPushButton::clicked, context, [context] { edit_upload_target(context, QString()); });
    group->addSettingCard(list_card);
    add_target_cards(context, group, targets);

    SettingCard* format_card =
        make_card(group, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Link Format")),
                  settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "What is copied after an upload.")));
    // The lowercase strings are the items' data, which the rebuild reads back through
    // Qt::UserRole; the shown texts can change without touching them.
    QComboBox* format_box =
        context->bind_combo_box(format_card, kFormatKey,
                                {{settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Link")), QStringLiteral("url")},
                                 {QStringLiteral("Markdown"), QStringLiteral("markdown")},
                                 {QStringLiteral("HTML"), QStringLiteral("html")}});
    format_card->addWidget(format_box);
    context->register_named_control(QStringLiteral("upload_format_combo"), format_box);
    group->addSettingCard(format_card);
    return group;
}

// The layout must be the parent's own, because a rebuild reaches it through the group's parent
// widget and gives up when it finds no QVBoxLayout there.
void add_upload_group(PageContext* context, QWidget* parent, QVBoxLayout* layout)
{
    layout->addWidget(build_upload_group(context, parent));
}

void edit_upload_target(PageContext* context, const QString& id)
{
    QList<upload::Target> targets = stored_targets(context);
    upload::Target edited;
    const bool is_new = id.isEmpty();
    if (is_new) {
        // A new target has its id before the dialog opens, so the filter below can compare ids in
        // both cases.
        edited.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    } else if (std::optional<upload::Target> found = upload::find_target(targets, id)) {
        edited = *found;
    } else {
        return;
    }
    // The dialog gets the list without the target being edited: of a, b and c, editing b passes a
    // and c, while adding passes all three.
    QList<upload::Target> others;
    for (const upload::Target& target : targets) {
        if (target.id != edited.id)
            others.append(target);
    }
    UploadTargetDialog editor(edited, others, is_new, context->window());
    if (exec_dialog(&editor, context->window()) != QDialog::Accepted)
        return;
    const upload::Target accepted = editor.target();
    QString default_id = context->settings()->upload_default_target();
    if (is_new) {
        // The first target becomes the default by itself; later ones leave the default alone. The
        // test has to come before the append, after which the list is never empty.
        if (targets.isEmpty())
            default_id = accepted.id;
        targets.append(accepted);
    } else {
        for (upload::Target& target : targets) {
            if (target.id == id)
                target = accepted;
        }
    }
    store_upload_targets(context, targets, default_id);
    schedule_upload_group_rebuild(context);
}

void delete_upload_target(PageContext* context, const QString& id)
{
    QList<upload::Target> targets = stored_targets(context);
    const std::optional<upload::Target> found = upload::find_target(targets, id);
    if (!found)
        return;
    QString question = settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Delete the upload target \"%1\"?"));
    // The name goes in after the translation, since the lookup needs the constant text with its
    // %1.
    question.replace(QStringLiteral("%1"), found->name);
    if (!StandardDialog::askYesNo(context->window(),
                                  settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Delete Upload Target")), question))
        return;
    // With targets a and b and a as default, deleting a leaves b and no default, and deleting b
    // keeps a. No other target moves up to be the default.
    QString default_id = context->settings()->upload_default_target();
    if (default_id == id)
        default_id.clear();
    targets.erase(
        std::remove_if(targets.begin(), targets.end(), [&id](const upload::Target& target) { return target.id == id; }),
        targets.end());
    store_upload_targets(context, targets, default_id);
    schedule_upload_group_rebuild(context);
}

// Writes both values on every call, so a caller passes the default id even when it has not
// changed. An empty list is stored as an empty string, not as the JSON of an empty list.
void store_upload_targets(PageContext* context, const QList<upload::Target>& targets, const QString& default_id)
{
    // Through the settings store, which seals the list: it holds the secret access keys.
    context->settings()->store_value(QStringLiteral("upload/targets"),
                                     targets.isEmpty() ? QString() : upload::targets_to_json(targets));
    context->settings()->store_value(QStringLiteral("upload/default_target"), default_id);
}

void schedule_upload_group_rebuild(PageContext* context)
{
    // Edit and delete start in the clicked signal of a button inside the group, so the group must
    // not be replaced until that signal has returned. The zero timer waits for the event loop and
    // is dropped if the context goes first.
    QPointer<PageContext> guarded(context);
    QTimer::singleShot(0, context, [guarded] {
        if (guarded)
            rebuild_upload_group(guarded);
    });
}

void rebuild_upload_group(PageContext* context)
{
    // Fetched before the build below, which registers the new group under the same name.
    auto* old_group = qobject_cast<SettingsCardGroup*>(context->named_control(kUploadGroupGroupName));
    if (!old_group || !old_group->parentWidget())
        return;
    auto* layout = qobject_cast<QVBoxLayout*>(old_group->parentWidget()->layout());
    if (!layout)
        return;
    // Taken while the old group is still in the layout, so the new one lands in the same slot and
    // its neighbours keep their order.
    const int index = layout->indexOf(old_group);
    drop_bindings(context);
    SettingsCardGroup* group = build_upload_group(context, old_group->parentWidget());
    layout->removeWidget(old_group);
    layout->insertWidget(index, group);
    // deleteLater acts only once control is back in the event loop; hiding takes the old group off
    // the screen until then.
    old_group->hide();
    old_group->deleteLater();
    context->adopt_page(group);
    group->show();
    group->adjust_height();
    // The new boxes may show another choice than the old ones, for example after the default
    // target was deleted, so the cached values are set to what they show now.
    for (const QString& key : {kDefaultKey, kFormatKey}) {
        if (auto* box = qobject_cast<QComboBox*>(context->bound_widget(key)))
            context->update_cached_value(key, box->currentData(Qt::UserRole));
    }
}

// Compares only the target list; a changed default target or link format alone causes no rebuild.
// After a rebuild the property equals the store again, so a further call does nothing.
void refresh_upload_group(PageContext* context)
{
    auto* group = qobject_cast<SettingsCardGroup*>(context->named_control(kUploadGroupGroupName));
    if (group && group->property(kTargetsJson).toString() != context->settings()->upload_targets())
        rebuild_upload_group(context);
}

} // namespace velqa
