// The clipboard page: monitoring and what is recorded, the history with its data location,
// storage mode, limit and size, the window's appearance, the list, pasting, pasting several items
// together, the special-paste menu, and the hint to the clipboard hotkey. One card group per builder step; every value
// is read from the dialog's store, and only the data move, the storage switch and clearing act at once.
#include "settings_dialog/pages/clipboard_page.h"

#include "settings_dialog/pages/clipboard_appearance.h"
#include "settings_dialog/pages/multi_paste_separator.h"
#include "settings_dialog/pages/page_scaffold.h"
#include "settings_dialog/pages/page_settings.h"
#include "settings_dialog/pages/settings_pages.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/paste/paste_options.h"
#include "clipboard/paste/paste_options_dialog.h"
#include "clipboard/storage/clipboard_data_location.h"
#include "clipboard/storage/clipboard_storage_actions.h"
#include "clipboard/storage/storage_paths.h"
#include "platform/integration.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_context.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/labels.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace velqa {

namespace {

using clipboard::ClipboardManager;

const QString kCategory = QStringLiteral("clipboard");
const QString kStorageCardName = QStringLiteral("_clipboard_storage_card");
const QString kSizeLabelName = QStringLiteral("_clipboard_size_label");

struct Choice {
    const char* label;
    const char* value;
};

// A card bound to its settings key: a switch, or a combo of choices (or of computed items).
struct BoundCard {
    FluentIcon icon;
    const char* title;
    const char* description;
    const char* key;
    std::vector<Choice> choices; // empty and no items: a switch
    std::vector<ComboItem> (*items)() = nullptr;
};

std::vector<ComboItem> display_line_items()
{
    std::vector<ComboItem> items;
    for (int n = 1; n <= 5; ++n)
        items.push_back({QCoreApplication::translate("ClipboardWindow", "%n line(s)", nullptr, n), n});
    return items;
}

const std::vector<BoundCard>& general_cards()
{
    static const std::vector<BoundCard> cards{
        {FluentIcon::Hide,
         QT_TRANSLATE_NOOP("SettingsDialog", "Record Content Marked Private"),
         QT_TRANSLATE_NOOP("SettingsDialog",
                           "Copies from private browser windows and password managers are skipped by default. When "
                           "on, they are recorded too, passwords included, in plain text."),
         "clipboard_record_private",
         {}},
        {FluentIcon::Layout,
         QT_TRANSLATE_NOOP("SettingsDialog", "Window Position"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Where the clipboard window appears when it opens"),
         "clipboard_open_position",
         {{QT_TRANSLATE_NOOP("SettingsDialog", "Follow Mouse"), "cursor"},
          {QT_TRANSLATE_NOOP("SettingsDialog", "Last Position"), "previous"}}},
        {FluentIcon::Layout,
         QT_TRANSLATE_NOOP("SettingsDialog", "Group Bar Position"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Where the group bar sits in the clipboard window"),
         "clipboard_group_bar_position",
         {{QT_TRANSLATE_NOOP("SettingsDialog", "Right"), "right"},
          {QT_TRANSLATE_NOOP("SettingsDialog", "Left"), "left"},
          {QT_TRANSLATE_NOOP("SettingsDialog", "Top"), "top"}}},
        {FluentIcon::Search,
         QT_TRANSLATE_NOOP("SettingsDialog", "Preserve Search on Reopen"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Keep the search text when the clipboard window opens again"),
         "clipboard_preserve_search",
         {}},
    };
    return cards;
}

const std::vector<BoundCard>& list_display_cards()
{
    static const std::vector<BoundCard> cards{
        {FluentIcon::DateTime,
         QT_TRANSLATE_NOOP("SettingsDialog", "Show Time"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Show when each item was copied"),
         "clipboard_show_metadata",
         {}},
        {FluentIcon::Alignment,
         QT_TRANSLATE_NOOP("SettingsDialog", "Max Display Lines"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Longer text wraps onto at most this many lines"),
         "clipboard_display_lines",
         {},
         display_line_items},
        {FluentIcon::Camera,
         QT_TRANSLATE_NOOP("SettingsDialog", "Image Size"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Size of image thumbnails in the list"),
         "clipboard_image_size",
         {{QT_TRANSLATE_NOOP("SettingsDialog", "Small"), "small"},
          {QT_TRANSLATE_NOOP("SettingsDialog", "Medium"), "medium"},
          {QT_TRANSLATE_NOOP("SettingsDialog", "Large"), "large"}}},
        {FluentIcon::Hide,
         QT_TRANSLATE_NOOP("SettingsDialog", "Hide Grouped Items from History"),
         QT_TRANSLATE_NOOP("SettingsDialog",
                           "Items in a group no longer show in Clipboard History; filter groups still list them"),
         "clipboard_hide_grouped_in_history",
         {}},
        {FluentIcon::Sync,
         QT_TRANSLATE_NOOP("SettingsDialog", "Placement in Groups"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Where an item goes when added to a group; pinned items stay on top"),
         "clipboard_group_add_position",
         {{QT_TRANSLATE_NOOP("SettingsDialog", "At the Top"), "top"},
          {QT_TRANSLATE_NOOP("SettingsDialog", "At the Bottom"), "bottom"}}},
    };
    return cards;
}

const std::vector<BoundCard>& paste_cards()
{
    static const std::vector<BoundCard> cards{
        {FluentIcon::Paste,
         QT_TRANSLATE_NOOP("SettingsDialog", "Auto Paste After Selection"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Automatically send Ctrl+V after selecting an item"),
         "clipboard_auto_paste",
         {}},
        {FluentIcon::Close,
         QT_TRANSLATE_NOOP("SettingsDialog", "Close After Paste"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Turn off to paste several items in a row"),
         "clipboard_close_after_paste",
         {}},
        {FluentIcon::History,
         QT_TRANSLATE_NOOP("SettingsDialog", "Move to Top After Paste"),
         QT_TRANSLATE_NOOP("SettingsDialog", "A pasted item moves to the top of the history"),
         "clipboard_move_to_top_on_paste",
         {}},
        {FluentIcon::Font,
         QT_TRANSLATE_NOOP("SettingsDialog", "Paste with Format"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Keep fonts, colors and links when pasting formatted text"),
         "clipboard_paste_with_html",
         {}},
    };
    return cards;
}

const std::vector<BoundCard>& multi_paste_cards()
{
    static const std::vector<BoundCard> cards{
        {FluentIcon::Sync,
         QT_TRANSLATE_NOOP("SettingsDialog", "Paste Order"),
         QT_TRANSLATE_NOOP("SettingsDialog", "The order the selected items are pasted in"),
         "clipboard_multi_paste_order",
         {{QT_TRANSLATE_NOOP("SettingsDialog", "First Selected First"), "oldest_first"},
          {QT_TRANSLATE_NOOP("SettingsDialog", "Last Selected First"), "newest_first"}}},
        {FluentIcon::Save,
         QT_TRANSLATE_NOOP("SettingsDialog", "Record Merged Content"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Add the combined content to the history as a new item"),
         "clipboard_multi_paste_keep_merged",
         {}},
    };
    return cards;
}

void add_bound_cards(PageContext* context, SettingCardGroup* group, const std::vector<BoundCard>& cards)
{
    for (const BoundCard& row : cards) {
        const QString key = QString::fromLatin1(row.key);
        if (row.choices.empty() && !row.items) {
            context->add_switch_card(group, row.icon, row.title, row.description, key);
            continue;
        }
        auto* card =
            new SettingCard(resolve_icon(row.icon), settings_tr(row.title), settings_tr(row.description), group);
        std::vector<ComboItem> items = row.items ? row.items() : std::vector<ComboItem>{};
        for (const Choice& choice : row.choices)
            items.push_back({settings_tr(choice.label), QString::fromLatin1(choice.value)});
        context->bind_combo_box(card, key, items);
        group->addSettingCard(card);
    }
}

void build_general_group(PageContext* context, SettingsCardGroup* group)
{
    add_setting_switch_card(
        context, group, FluentIcon::Paste, QT_TRANSLATE_NOOP("SettingsDialog", "Enable Clipboard Manager"),
        QT_TRANSLATE_NOOP("SettingsDialog", "Monitor and manage clipboard history"), clipboard_enabled_setting());
    add_bound_cards(context, group, general_cards());
}

PushButton* add_button(SettingCard* card, const char* text, bool primary = false)
{
    PushButton* button =
        primary ? new PrimaryPushButton(settings_tr(text), card) : new PushButton(settings_tr(text), card);
    card->addWidget(button);
    return button;
}

void add_location_card(PageContext* context, SettingCardGroup* group)
{
    auto* card = new SettingCard(resolve_icon(FluentIcon::Folder),
                                 settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Data Storage Location")),
                                 clipboard_location_text(), group);
    context->register_named_control(kStorageCardName, card);
    QObject::connect(add_button(card, QT_TRANSLATE_NOOP("SettingsDialog", "Change")), &QPushButton::clicked, context,
                     [context] {
                         change_clipboard_data_location(
                             context->window(), [guarded = QPointer<PageContext>(context)](const QString& path) {
                                 if (guarded)
                                     on_clipboard_location_changed(guarded, path);
                             });
                     });
    QObject::connect(add_button(card, QT_TRANSLATE_NOOP("SettingsDialog", "Open")), &QPushButton::clicked, context,
                     [context] { open_clipboard_data_folder(context->window(), clipboard_location_text()); });
    group->addSettingCard(card);
}

// The description names the sync folders of the system the program runs on.
QString single_file_description()
{
    if (platform::integration().capabilities().windows_build_number != 0)
        return settings_tr(QT_TRANSLATE_NOOP("SettingsDialog",
                                             "Recommended when the data folder is in OneDrive or another sync folder: "
                                             "the database stays one complete file. Saving is slightly slower."));
    return settings_tr(QT_TRANSLATE_NOOP("SettingsDialog",
                                         "Recommended when the data folder is in Nextcloud, Dropbox or another sync "
                                         "folder: the database stays one complete file. Saving is slightly slower."));
}

void add_single_file_card(PageContext* context, SettingCardGroup* group)
{
    auto* card = new SwitchSettingCard(resolve_icon(FluentIcon::Document),
                                       settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Single-File Database")),
                                       single_file_description(), group);
    context->register_named_control(QString::fromLatin1(kSingleFileToggleName), card);
    sync_single_file_switch(card);
    QObject::connect(card, &SwitchSettingCard::checkedChanged, context,
                     [card](bool checked) { on_single_file_toggled(card, checked); });
    group->addSettingCard(card);
}

void add_history_limit_card(PageContext* context, SettingCardGroup* group)
{
    auto* card = new SettingCard(
        resolve_icon(FluentIcon::History), settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "History Limit")),
        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Maximum number of items to keep (0 = unlimited)")), group);
    auto* spin = new SpinBox(card);
    spin->setSingleStep(1);
    context->bind_setting(clipboard_history_limit_setting(), spin);
    card->addWidget(spin);
    group->addSettingCard(card);
}

void add_clear_card(PageContext* context, SettingCardGroup* group)
{
    auto* card = new SettingCard(
        resolve_icon(FluentIcon::Delete), settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Clear Clipboard History")),
        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Delete all clipboard history records")), group);
    // Left of the button, outside the capped controls column, so a long size never squeezes it.
    auto* size = new CaptionLabel(QStringLiteral("…"), card);
    size->setWordWrap(false);
    size->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    card->main_layout->insertWidget(card->main_layout->count() - 1, size);
    context->register_named_control(kSizeLabelName, size);
    QPointer<QLabel> guarded = size;
    context->set_clipboard_size_refresh(
        add_page_refresh(context, compute_clipboard_storage_size, [guarded](const QString& text) {
            if (guarded)
                show_clipboard_size_text(guarded, text);
        }));
    QObject::connect(add_button(card, QT_TRANSLATE_NOOP("SettingsDialog", "Clear History"), true),
                     &QPushButton::clicked, context, [context] {
                         clear_clipboard_history_confirmed(context->window(), [context](int delay_ms) {
                             context->schedule_clipboard_size_refresh(delay_ms);
                         });
                     });
    group->addSettingCard(card);
}

void build_history_group(PageContext* context, SettingsCardGroup* group)
{
    add_location_card(context, group);
    add_single_file_card(context, group);
    add_history_limit_card(context, group);
    add_clear_card(context, group);
}

void build_appearance_group(PageContext* context, SettingsCardGroup* group)
{
    build_clipboard_appearance_cards(context, group);
}

void build_list_display_group(PageContext* context, SettingsCardGroup* group)
{
    add_bound_cards(context, group, list_display_cards());
}

void build_paste_group(PageContext* context, SettingsCardGroup* group)
{
    add_bound_cards(context, group, paste_cards());
}

void build_multi_paste_group(PageContext* context, SettingsCardGroup* group)
{
    build_separator_card(context, group);
    add_bound_cards(context, group, multi_paste_cards());
}

// The special-paste arrangement the Manage dialog edits, compared as its stored text; written by
// the dialog's next save. Loaded once, when the page is built.
class SpecialPastePart : public SettingsPage {
  public:
    SpecialPastePart(std::shared_ptr<clipboard::SpecialPasteList> pending, QWidget* anchor)
        : pending_(std::move(pending)), anchor_(anchor)
    {
    }
    const QWidget* anchor() const override { return anchor_; }
    QString save_name() const override { return kEntriesName; }
    void load(const ToolSettingsManager&) override {}
    void snapshot(QVariantMap& values) const override
    {
        values.insert(kEntriesName, clipboard::serialize_special_paste_options(*pending_));
    }
    QSet<QString> apply(ToolSettingsManager& store, const QSet<QString>& changed) override
    {
        if (changed.contains(kEntriesName))
            clipboard::save_special_paste_options(&store, *pending_);
        return {};
    }
    void reset(const ToolSettingsManager&) override { *pending_ = clipboard::default_special_paste_options(); }

  private:
    inline static const QString kEntriesName = QStringLiteral("clipboard_special_paste_entries");
    std::shared_ptr<clipboard::SpecialPasteList> pending_;
    QPointer<QWidget> anchor_;
};

void build_special_paste_group(PageContext* context, SettingsCardGroup* group)
{
    using clipboard::SpecialPasteList;
    auto pending = std::make_shared<SpecialPasteList>(clipboard::load_special_paste_options(context->settings()));

    auto* card = new SettingCard(
        resolve_icon(FluentIcon::Paste), settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Special Paste Menu")),
        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Choose which paste options appear and arrange their order.")),
        group);
    PushButton* manage = add_button(card, QT_TRANSLATE_NOOP("SettingsDialog", "Manage"));
    context->register_named_control(QStringLiteral("special_paste_manage_btn"), manage);
    context->adopt_settings_page(std::make_unique<SpecialPastePart>(pending, manage));
    QObject::connect(manage, &QPushButton::clicked, context, [context, pending] {
        if (std::optional<SpecialPasteList> edited =
                clipboard::edit_special_paste_options(context->window(), *pending)) {
            *pending = *edited;
            context->schedule_save();
        }
    });
    group->addSettingCard(card);
}

// The page's groups in order, one per builder step.
constexpr CardGroupStep kSteps[] = {
    {QT_TRANSLATE_NOOP("SettingsDialog", "General"), build_general_group},
    {QT_TRANSLATE_NOOP("SettingsDialog", "History"), build_history_group},
    {QT_TRANSLATE_NOOP("SettingsDialog", "Appearance"), build_appearance_group},
    {QT_TRANSLATE_NOOP("SettingsDialog", "List Display"), build_list_display_group},
    {QT_TRANSLATE_NOOP("SettingsDialog", "Paste"), build_paste_group},
    {QT_TRANSLATE_NOOP("SettingsDialog", "Multi-Select Paste"), build_multi_paste_group},
    {QT_TRANSLATE_NOOP("SettingsDialog", "Special Paste"), build_special_paste_group},
};

} // namespace

SettingBinding clipboard_enabled_setting()
{
    SettingBinding binding = key_binding("clipboard_enabled_toggle", "clipboard_enabled", ControlAdapter::toggle);
    binding.read = &typed_read<&ToolSettingsManager::clipboard_enabled>;
    binding.write = store_at("clipboard/enabled");
    return binding;
}

SettingBinding clipboard_history_limit_setting()
{
    SettingBinding binding =
        key_binding("clipboard_history_limit_spin", "clipboard_history_limit", ControlAdapter::spin);
    binding.read = &typed_read<&ToolSettingsManager::clipboard_history_limit>;
    // Anything below one is no limit.
    binding.write = [](const SaveContext& context, const QVariant& value) {
        context.store.store_value(QStringLiteral("clipboard/history_limit"), value.toInt() < 1 ? 0 : value.toInt());
    };
    return binding;
}

qint64 measure_clipboard_storage(const QString& db_path, const QString& images_dir)
{
    qint64 total = 0;
    if (!db_path.isEmpty()) {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const QFileInfo file(db_path + QLatin1String(suffix));
            if (file.isFile())
                total += file.size();
        }
    }
    if (!images_dir.isEmpty() && QFileInfo(images_dir).isDir()) {
        // One flat, unsorted listing: the folder may hold a hundred thousand images.
        QDirIterator it(images_dir, QDir::Files | QDir::Hidden | QDir::System);
        while (it.hasNext()) {
            it.next();
            total += it.fileInfo().size();
        }
    }
    return total;
}

QString compute_clipboard_storage_size()
{
    ClipboardManager& store = ClipboardManager::instance();
    if (!store.is_available())
        return {};
    const QString db = store.database_path().value_or(QString());
    const QString images = store.images_dir().value_or(QString());
    return format_storage_size(measure_clipboard_storage(db, images));
}

void show_clipboard_size_text(QLabel* label, const QString& text)
{
    label->setText(text.isEmpty() ? QStringLiteral("—") : text);
}

void show_clipboard_location(PageContext* context, const QString& text)
{
    auto* card = qobject_cast<SettingCard*>(context->named_control(kStorageCardName));
    if (!card)
        return;
    card->setContent(text);
    // A longer path may wrap onto another line.
    if (auto* group = qobject_cast<SettingCardGroup*>(card->parentWidget()))
        group->adjust_height();
}

void on_clipboard_location_changed(PageContext* context, const QString& db_path)
{
    show_clipboard_location(context, db_path);
    sync_single_file_switch(context->named_control(QString::fromLatin1(kSingleFileToggleName)));
    context->schedule_clipboard_size_refresh(0);
}

PageBuild create_clipboard_page(PageContext* context)
{
    PageFrame frame = begin_page(context);
    for (const CardGroupStep& step : kSteps) {
        add_card_group_step(context, frame, step, kCategory);
        co_await NextSection{};
    }
    frame.layout->addWidget(make_hint_row(
        frame.scroll.content,
        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "💡 Hint: Set clipboard hotkey in Shortcuts settings."))));
    co_return finish_page(frame);
}

} // namespace velqa
