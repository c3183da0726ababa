// The Developer Options page, reached from the dialog's context menu and its search only: the
// scrolling screenshot's stitching engine and ignored top rows, the wizard again, the start-up
// warm-ups and the selection information panel while dragging. Each setting is bound where its
// control is built; the warm-ups take effect at the next start.
#include "settings_dialog/pages/page_scaffold.h"
#include "settings_dialog/pages/settings_pages.h"

#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_context.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"

#include <QVBoxLayout>

namespace velqa {

namespace {

// Given to make_card_group for the four groups of this page, so one change here reaches them
// together.
const QString kNeutral = QStringLiteral("neutral");

// One preload switch as plain data. The texts stay const char* because QT_TRANSLATE_NOOP only
// marks them for extraction and yields the source string, so the table can be filled at program
// load without a translator.
struct WarmUpRow {
    const char* name;
    FluentIcon icon;
    const char* title;
    const char* content;
    // The stored setting's key. These rows are wired by key_binding alone; the other settings on
    // this page also set their own read and write.
    const char* key;
};

// Rows become cards from top to bottom. A further row needs no other change in this file, but its
// name and key must differ from the rest, since they identify the control and the stored value.
const WarmUpRow kWarmUps[] = {
    {"preload_screenshot_toggle", FluentIcon::Camera, QT_TRANSLATE_NOOP("SettingsDialog", "Preload Screenshot Modules"),
     QT_TRANSLATE_NOOP("SettingsDialog", "Pre-load the capture engine, canvas and tools"), "preload_screenshot"},
    {"preload_toolbar_toggle", FluentIcon::Layout, QT_TRANSLATE_NOOP("SettingsDialog", "Preload Toolbar"),
     QT_TRANSLATE_NOOP("SettingsDialog", "Pre-create toolbar widgets to avoid first-capture lag"), "preload_toolbar"},
    {"preload_ocr_toggle", FluentIcon::Search, QT_TRANSLATE_NOOP("SettingsDialog", "Preload OCR Engine"),
     QT_TRANSLATE_NOOP("SettingsDialog", "Pre-load OCR model in background thread"), "preload_ocr"},
    {"preload_settings_toggle", FluentIcon::Setting, QT_TRANSLATE_NOOP("SettingsDialog", "Preload Settings Window"),
     QT_TRANSLATE_NOOP("SettingsDialog", "Pre-create the settings dialog on startup"), "preload_settings"},
    {"preload_clipboard_toggle", FluentIcon::Paste, QT_TRANSLATE_NOOP("SettingsDialog", "Preload Clipboard Manager"),
     QT_TRANSLATE_NOOP("SettingsDialog", "Initialize clipboard monitoring on startup"), "preload_clipboard"},
};

void add_long_screenshot_group(PageContext* context, PageFrame& frame)
{
    ToolSettingsManager* store = context->settings();
    auto* group = make_card_group(frame, QT_TRANSLATE_NOOP("SettingsDialog", "Long Screenshot"), kNeutral);
    auto* engine_card = new SettingCard(
        FluentIcon::Setting, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Stitching Engine")), QString(), group);
    // The single row carries the store's default engine id as its data, the part a combo_data
    // binding works with; the label is only for display and is not translated.
    auto* engines = new ComboBox(engine_card);
    // The one engine there is, whatever the file says.
    engines->addItem(QStringLiteral("Row Hash"), store->defaults().value(QStringLiteral("long_stitch_engine")));
    engines->setCurrentIndex(0);
    // key_binding supplies the name, key and adapter; read and write are then replaced, so the
    // value comes from the typed getter and goes to a full path. The key has no prefix, while the
    // written path starts with "app/".
    SettingBinding engine = key_binding("engine_combo", "long_stitch_engine", ControlAdapter::combo_data);
    engine.read = &typed_read<&ToolSettingsManager::long_stitch_engine>;
    engine.write = store_at("app/long_stitch_engine");
    context->bind_setting(std::move(engine), engines);
    engine_card->addWidget(engines);
    group->addSettingCard(engine_card);

    auto* pixels_card =
        new SettingCard(FluentIcon::Filter, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Ignore Top Pixels")),
                        settings_tr(QT_TRANSLATE_NOOP(
                            "SettingsDialog", "Skip this many top pixels on subsequent captures during matching")),
                        group);
    auto* pixels = new SpinBox(pixels_card);
    pixels->setSingleStep(1);
    SettingBinding ignored =
        key_binding("ignore_top_pixels_spinbox", "long_stitch_ignore_top_pixels", ControlAdapter::spin);
    ignored.read = &typed_read<&ToolSettingsManager::long_stitch_ignore_top_pixels>;
    // The prefix is "screenshot/" here but "app/" for the engine, although both cards share one
    // group. Carrying the engine's prefix over would write a different entry.
    ignored.write = store_at("screenshot/long_stitch_ignore_top_pixels");
    // The binding is moved away, so read and write must be set before this call and ignored must
    // not be used after it.
    context->bind_setting(std::move(ignored), pixels);
    pixels_card->addWidget(pixels);
    group->addSettingCard(pixels_card);
    frame.layout->addWidget(group);
}

void add_tools_group(PageContext* context, PageFrame& frame)
{
    auto* group = make_card_group(frame, QT_TRANSLATE_NOOP("SettingsDialog", "Tools"), kNeutral);
    auto* card =
        new SettingCard(FluentIcon::Setting, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Setup Wizard")),
                        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Re-run the initial setup guide.")), group);
    auto* open = new PrimaryPushButton(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Open Wizard")), card);
    // The context is the receiver as well as the captured pointer, so Qt drops the connection when
    // it is destroyed and the lambda cannot run on a dead context.
    QObject::connect(open, &QPushButton::clicked, context, [context] { context->open_wizard(); });
    card->addWidget(open);
    group->addSettingCard(card);
    frame.layout->addWidget(group);
}

void add_warm_up_group(PageContext* context, PageFrame& frame)
{
    auto* group = make_card_group(frame, QT_TRANSLATE_NOOP("SettingsDialog", "Startup Preload"), kNeutral);
    for (const WarmUpRow& row : kWarmUps)
        add_setting_switch_card(context, group, row.icon, row.title, row.content,
                                key_binding(row.name, row.key, ControlAdapter::toggle));
    frame.layout->addWidget(group);
    // The hint's parent is the scroll content, not the group, and it is added after the group, so
    // it stands below the cards rather than among them.
    frame.layout->addWidget(make_hint_row(
        frame.scroll.content,
        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Control which modules are preloaded at startup. Disable to "
                                                        "speed up launch. Changes take effect after restart."))));
}

void add_info_panel_group(PageContext* context, PageFrame& frame)
{
    auto* group = make_card_group(frame, QT_TRANSLATE_NOOP("SettingsDialog", "Selection Info Panel"), kNeutral);
    SettingBinding hide =
        key_binding("info_hide_on_drag_toggle", "screenshot_info_hide_on_drag", ControlAdapter::toggle);
    // Read through the typed getter and written under "app/", as the stitching engine is; the
    // preload switches above have neither override.
    hide.read = &typed_read<&ToolSettingsManager::screenshot_info_hide_on_drag>;
    hide.write = store_at("app/screenshot_info_hide_on_drag");
    add_setting_switch_card(
        context, group, FluentIcon::Hide, QT_TRANSLATE_NOOP("SettingsDialog", "Hide Panel on Drag"),
        QT_TRANSLATE_NOOP("SettingsDialog", "Hide the info panel while dragging the selection area"), std::move(hide));
    frame.layout->addWidget(group);
}

} // namespace

// A coroutine that builds one group per step. Each co_await is a point where control can go back
// to whoever drives the build, so frame lives in the coroutine and the helpers, which borrow it by
// reference, finish before the next pause. The order of the calls is the order on screen.
PageBuild create_developer_page(PageContext* context)
{
    PageFrame frame = begin_page(context);
    add_long_screenshot_group(context, frame);
    co_await NextSection{};
    add_tools_group(context, frame);
    co_await NextSection{};
    add_warm_up_group(context, frame);
    co_await NextSection{};
    add_info_panel_group(context, frame);
    co_await NextSection{};
    co_return finish_page(frame);
}

} // namespace velqa
