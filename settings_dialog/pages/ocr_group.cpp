/*
 * Builds the text recognition cards and keeps the engine combo in step with what is installed.
 * load_ocr_state gathers the facts, apply_ocr_state copies them onto the combo as dynamic
 * properties, and fill_ocr_engine_combo rebuilds the items from those properties; load, reset and
 * the model dialog end in the same fill. The combo's "selected" property holds the choice being
 * made, because one item opens a dialog instead of naming an engine. The hooks have to be set
 * before add_ocr_group runs, or the card for managing models is left out.
 */
#include "settings_dialog/pages/ocr_group.h"

#include "core/window_helpers.h"
#include "ocr/model_locations.h"
#include "ocr/ocr_manager.h"
#include "ocr/oneocr_package.h"
#include "ocr/onnx_runtime_version.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_context.h"
#include "settings_dialog/pages/page_scaffold.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/setting_cards.h"

#include <QDir>
#include <QJsonArray>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

namespace velqa {

// Splits a combo value into engine and model: "ppocr_rust:abc" gives "ppocr_rust" and "abc", while
// "auto" gives "auto" and no model. "ppocr_rust:" gives an empty model that still counts as
// present, so model_or_stored does not replace it with the stored one.
OcrEngineChoice parse_ocr_engine_choice(const QString& text)
{
    static const QString prefix = QStringLiteral("ppocr_rust:");
    if (text.startsWith(prefix))
        return {QStringLiteral("ppocr_rust"), text.mid(prefix.size())};
    return {text, std::nullopt};
}

QString ocr_engine_combo_value(const QComboBox* combo)
{
    if (!combo)
        return {};
    // While the item that opens the model dialog is current, the real choice is the one remembered
    // in "selected"; without this step a snapshot taken then would hold "manage_models" as an
    // engine.
    if (combo->currentData(Qt::UserRole).toString() == QLatin1String("manage_models"))
        return combo->property("selected").toString();
    return combo->currentData(Qt::UserRole).toString();
}

namespace {

const QString kEngineCombo = QStringLiteral("ocr_engine_combo");
const QString kManageModels = QStringLiteral("manage_models");
const QString kPpocrPrefix = QStringLiteral("ppocr_rust:");
// State entries copied onto the combo under the same names, which fill_ocr_engine_combo reads
// back. "oneocr_installable" is not among them because the unavailable card alone uses it.
const char* const kStateKeys[] = {"has_oneocr", "runtime_ready", "installed_models", "catalog_models"};
// The engine switch frees the old engine; the working set is trimmed once that has settled.
constexpr int kOcrEngineTrimDelayMs = 1500;

// One combo item before it is added: value becomes the item's data, and a disabled entry is listed
// but cannot be picked.
struct EngineEntry {
    QString label;
    QString value;
    bool enabled = true;
};

// The reverse of parse_ocr_engine_choice: "ppocr_rust" with "abc" gives "ppocr_rust:abc". For
// other engines the model is ignored.
QString wanted_choice(const QString& engine, const QString& model)
{
    return engine == QLatin1String("ppocr_rust") ? kPpocrPrefix + model : engine;
}

// The model of a parsed choice, or the stored one when it names none.
QString model_or_stored(const PageContext* context, const OcrEngineChoice& choice)
{
    return choice.model ? *choice.model : context->settings()->ppocr_model();
}

// Rebuilds the items from the remembered choice, which also moves the combo off the item that
// opened the dialog.
void refill_from_selection(PageContext* context)
{
    auto* combo = context->combo_control(kEngineCombo);
    if (!combo)
        return;
    const OcrEngineChoice choice = parse_ocr_engine_choice(combo->property("selected").toString());
    fill_ocr_engine_combo(context, choice.engine, model_or_stored(context, choice));
}

OcrEngineSetting* ocr_group_engine_setting(const PageContext* context)
{
    return context->page_part<OcrEngineSetting>();
}

void ocr_group_refresh(PageContext* context)
{
    // The refresh function is empty until ensure_ocr_refresh has registered it; before that this
    // does nothing.
    if (OcrEngineSetting* setting = ocr_group_engine_setting(context); setting && setting->refresh)
        setting->refresh();
}

void manage_ocr_models(PageContext* context)
{
    const OcrModelHooks& hooks = ocr_model_hooks();
    if (!hooks.open_model_dialog)
        return;
    // The page context can be destroyed while the dialog is open, so the callbacks and the code
    // after the call test this guard instead of relying on the raw pointer.
    QPointer<PageContext> guard(context);
    hooks.open_model_dialog(
        context->window(),
        [guard](const QString& id, const std::function<void(const QString&)>& status) {
            if (guard)
                on_ocr_model_removed(guard, id, status);
        },
        [guard] {
            if (guard)
                ocr_group_refresh(guard);
        });
    if (!guard)
        return;
    // The combo is first put right from the state already held, and then a new look at the
    // installed models is requested.
    refill_from_selection(context);
    ocr_group_refresh(context);
}

void on_ocr_engine_activated(PageContext* context, QComboBox* combo, int index)
{
    const QString value = combo->itemData(index, Qt::UserRole).toString();
    // The dialog item is not written to "selected", so the previous choice survives opening and
    // closing the dialog.
    if (value == kManageModels) {
        manage_ocr_models(context);
        return;
    }
    combo->setProperty("selected", value);
}

} // namespace

// One set of hooks for the whole process, returned by reference so that it can be filled in from
// outside. The code here tests a hook before calling it, so unset ones merely switch their feature
// off.
OcrModelHooks& ocr_model_hooks()
{
    static OcrModelHooks hooks;
    return hooks;
}

// Works from the two paths and touches no widget or page context, so it can serve as the loading
// half of the refresh.
QMap<QString, QVariant> load_ocr_state(const QString& models_folder, const QString& runtime_path)
{
    QMap<QString, QVariant> state;
    // A runtime file lying in the models folder counts as much as the one at the given path;
    // either one being supported makes the runtime ready.
    const QString carried = QDir(models_folder).filePath(ONNX_RUNTIME_FILE_NAME);
    state.insert(QStringLiteral("runtime_ready"),
                 is_supported_onnx_runtime(carried) || is_supported_onnx_runtime(runtime_path));
    state.insert(QStringLiteral("has_oneocr"), oneocr_available());
    state.insert(QStringLiteral("oneocr_installable"), oneocr_can_be_installed());
    state.insert(QStringLiteral("installed_models"), installed_models(models_folder).toVariantList());
    state.insert(QStringLiteral("catalog_models"),
                 model_catalog().value(QStringLiteral("models")).toArray().toVariantList());
    return state;
}

// The first call registers the refresh, and later calls just run it. The engine setting has to be
// adopted by the context beforehand, since the refresh function and the state are kept in it.
void ensure_ocr_refresh(PageContext* context)
{
    // Shows a state kept from earlier at once; on a setting without one this changes nothing.
    apply_ocr_state(context);
    OcrEngineSetting* setting = ocr_group_engine_setting(context);
    if (!setting)
        return;
    if (setting->refresh) {
        setting->refresh();
        return;
    }
    QPointer<PageContext> guard(context);
    // Both paths are copied at registration, so later refreshes look in the same places even if
    // the configured folders change.
    setting->refresh = context->add_external_refresh(
        [folder = models_dir(), runtime = onnx_runtime_path()] { return load_ocr_state(folder, runtime); },
        [guard](const QMap<QString, QVariant>& state) {
            // Looks the setting up again through the guard, because page and setting may be gone
            // by the time a result arrives.
            OcrEngineSetting* shown = guard ? ocr_group_engine_setting(guard) : nullptr;
            if (!shown)
                return;
            shown->state = std::make_shared<QVariantMap>(state);
            apply_ocr_state(guard);
        });
    // The watcher gets the same refresh function, and the early return above keeps a second call
    // from starting another watch.
    if (ocr_model_hooks().watch_installed_models)
        ocr_model_hooks().watch_installed_models(context, setting->refresh);
}

void apply_ocr_state(PageContext* context)
{
    const OcrEngineSetting* setting = ocr_group_engine_setting(context);
    // A missing or empty state means nothing is known yet, so the controls stay as they are
    // instead of showing OCR as unavailable.
    if (!setting || !setting->state || setting->state->isEmpty())
        return;
    const QVariantMap& state = *setting->state;
    // The system engine is enough by itself, whereas PP-OCR needs both a runtime and an installed
    // model. A ready runtime with an empty model list and no system engine therefore counts as
    // unavailable.
    const bool available = state.value(QStringLiteral("has_oneocr")).toBool() ||
                           (state.value(QStringLiteral("runtime_ready")).toBool() &&
                            !state.value(QStringLiteral("installed_models")).toList().isEmpty());
    auto* card = qobject_cast<SettingCard*>(context->named_control(QStringLiteral("ocr_unavailable_card")));
    auto* group = named_card_group(context, QStringLiteral("ocr_settings_group"));
    // The card's advice is to install the system OCR component, which some systems cannot have.
    const bool installable = state.value(QStringLiteral("oneocr_installable"), true).toBool();
    if (card && group) {
        // Stays hidden when OCR works, and also when it does not but the component cannot be
        // installed. The group's height is adjusted afterwards because its visible cards may have
        // changed.
        group->setCardVisible(card, !available && installable);
        group->adjust_height();
    }
    if (auto* combo = context->combo_control(kEngineCombo)) {
        // The properties have to be set before the fill below, which reads them rather than the
        // state map.
        for (const char* key : kStateKeys)
            combo->setProperty(key, state.value(QString::fromLatin1(key)));
        // Takes the choice from the combo and not from the store, so a pick that has not been
        // saved yet survives a refresh.
        const OcrEngineChoice choice = parse_ocr_engine_choice(ocr_engine_combo_value(combo));
        fill_ocr_engine_combo(context, choice.engine, model_or_stored(context, choice));
    }
    if (auto* toggle = qobject_cast<QWidget*>(context->named_control(QStringLiteral("ocr_enable_toggle"))))
        toggle->setEnabled(available);
}

void fill_ocr_engine_combo(PageContext* context, const QString& engine, const QString& model)
{
    fill_ocr_engine_combo(context->combo_control(kEngineCombo), engine, model);
}

// Needs just the combo and its properties. The list is built aside in full and then swapped in, in
// this order: Auto, the system engine, installed models, a missing choice, and the dialog item.
void fill_ocr_engine_combo(QComboBox* combo, const QString& engine, const QString& model)
{
    if (!combo)
        return;
    std::vector<EngineEntry> entries;
    // A property that was never set reads as false, so before the first state arrives no engine is
    // listed as installed.
    if (combo->property("has_oneocr").toBool())
        entries.push_back(
            {settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Snipping Tool OCR")), QStringLiteral("oneocr"), true});
    const bool runtime_ready = combo->property("runtime_ready").toBool();
    QHash<QString, int> catalog_position;
    const QVariantList catalog = combo->property("catalog_models").toList();
    for (int i = 0; i < catalog.size(); ++i)
        catalog_position.insert(catalog[i].toMap().value(QStringLiteral("id")).toString(), i);
    QVariantList installed = combo->property("installed_models").toList();
    const auto position = [&](const QVariant& model_entry) {
        // A model that is not in the catalog gets the position after its last entry. With catalog
        // a, b, c and installed c, x, a the positions are 2, 3 and 0, which sorts to a, c, x.
        return catalog_position.value(model_entry.toMap().value(QStringLiteral("catalog_id")).toString(),
                                      static_cast<int>(catalog.size()));
    };
    // Stable, so models outside the catalog, which share one position, keep the order in which
    // they were listed.
    std::stable_sort(installed.begin(), installed.end(),
                     [&](const QVariant& a, const QVariant& b) { return position(a) < position(b); });
    for (const QVariant& entry : installed) {
        const QVariantMap record = entry.toMap();
        // Without a supported runtime the models are still shown, but disabled.
        entries.push_back({record.value(QStringLiteral("name")).toString(),
                           kPpocrPrefix + record.value(QStringLiteral("id")).toString(), runtime_ready});
    }
    // Has to be worked out before Auto is inserted: Auto can be picked when at least one real
    // engine can.
    const bool any_enabled =
        std::any_of(entries.begin(), entries.end(), [](const EngineEntry& e) { return e.enabled; });
    entries.insert(entries.begin(), {settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Auto (Recommended)")),
                                     QStringLiteral("auto"), any_enabled});
    const QString wanted = wanted_choice(engine, model);
    // A wanted engine or model that is not installed is added as a disabled item, so the combo
    // still shows the choice instead of silently switching to another. Auto does not get here,
    // because it is in the list already.
    if (std::none_of(entries.begin(), entries.end(), [&](const EngineEntry& e) { return e.value == wanted; })) {
        const QString name = engine == QLatin1String("ppocr_rust")
                                 ? (model.isEmpty() ? QStringLiteral("PP-OCRv6 small") : model)
                                 : settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Snipping Tool OCR"));
        entries.push_back(
            {settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "%1 (not installed)")).arg(name), wanted, false});
    }
    // Clearing and refilling would emit currentIndexChanged several times; blocked, the rebuild
    // does not look like a change by the user.
    const QSignalBlocker blocker(combo);
    combo->clear();
    // Single items can be disabled through a QStandardItemModel, which is QComboBox's default
    // model; with another model the entries stay enabled.
    auto* items = qobject_cast<QStandardItemModel*>(combo->model());
    for (const EngineEntry& entry : entries) {
        combo->addItem(entry.label, entry.value);
        if (!entry.enabled && items)
            items->item(combo->count() - 1)->setEnabled(false);
    }
    const OcrModelHooks& hooks = ocr_model_hooks();
    if (hooks.open_model_dialog && hooks.downloads_available && hooks.downloads_available()) {
        combo->insertSeparator(combo->count());
        combo->addItem(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Download more models...")), kManageModels);
    }
    // The step above made sure that wanted is in the list, so findData finds it. A disabled item
    // can still be made current by code.
    combo->setCurrentIndex(combo->findData(wanted));
    // Set by hand, since activated, which otherwise records the choice, is not emitted for changes
    // made by code.
    combo->setProperty("selected", wanted);
}

// Falls back to Auto when the removed model was in use. If the store named it, the change is saved
// at once; if it was merely picked in the combo, the store is left alone; otherwise nothing
// happens.
void on_ocr_model_removed(PageContext* context, const QString& id, const std::function<void(const QString&)>& status)
{
    auto* combo = context->combo_control(kEngineCombo);
    ToolSettingsManager* store = context->settings();
    const bool stored_choice = store->ocr_engine() == QLatin1String("ppocr_rust") && store->ppocr_model() == id;
    if (stored_choice) {
        // The store, the running engine and the context's cached value change together here,
        // without waiting for the dialog to be saved.
        store->set_ocr_engine(QStringLiteral("auto"));
        set_ocr_engine(QStringLiteral("auto"));
        context->update_cached_value(kEngineCombo, QStringLiteral("auto"));
    } else if (!combo || combo->property("selected").toString() != kPpocrPrefix + id) {
        return;
    }
    // Changes the remembered choice without rebuilding the items; manage_ocr_models refills the
    // combo from it once the dialog has closed.
    if (combo)
        combo->setProperty("selected", QStringLiteral("auto"));
    if (status)
        status(settings_tr(
            QT_TRANSLATE_NOOP("SettingsDialog", "The deleted model was selected for OCR, so OCR now uses Auto.")));
}

OcrEngineSetting::OcrEngineSetting(PageContext* context, QComboBox* combo) : context_(context), combo_(combo) {}

const QWidget* OcrEngineSetting::anchor() const
{
    return combo_;
}

QString OcrEngineSetting::save_name() const
{
    return kEngineCombo;
}

void OcrEngineSetting::load(const ToolSettingsManager& store)
{
    if (context_)
        fill_ocr_engine_combo(combo_, store.ocr_engine(), store.ppocr_model());
}

void OcrEngineSetting::snapshot(QVariantMap& values) const
{
    // Uses the same key as save_name(), which is also the one apply looks for in the changed set.
    values.insert(kEngineCombo, ocr_engine_combo_value(combo_));
}

QSet<QString> OcrEngineSetting::apply(ToolSettingsManager& store, const QSet<QString>& changed)
{
    if (!combo_ || !changed.contains(kEngineCombo))
        return {};
    const OcrEngineChoice choice = parse_ocr_engine_choice(ocr_engine_combo_value(combo_));
    // The model is set before the engine, so a switch to PP-OCR starts with the right one. Choices
    // without a model leave the stored one untouched, and it is there again when the user returns
    // to PP-OCR.
    if (choice.model && *choice.model != store.ppocr_model()) {
        store.set_ppocr_model(*choice.model);
        set_ppocr_model(*choice.model);
    }
    // Store and running engine are updated as a pair, and the trim is scheduled for a change of
    // engine but not for a change of model alone.
    if (choice.engine != store.ocr_engine()) {
        store.set_ocr_engine(choice.engine);
        set_ocr_engine(choice.engine);
        schedule_working_set_trim(kOcrEngineTrimDelayMs);
    }
    return {};
}

void OcrEngineSetting::reset(const ToolSettingsManager& store)
{
    // Shows the default engine and model in the combo; the store keeps its values until apply
    // runs.
    if (context_)
        fill_ocr_engine_combo(combo_, store.defaults().value(QStringLiteral("ocr_engine")).toString(),
                              store.defaults().value(QStringLiteral("ppocr_model")).toString());
}

void add_ocr_group(PageContext* context, QWidget* content, QVBoxLayout* layout)
{
    auto* group = new SettingsCardGroup(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Text Recognition")), content,
                                        QStringLiteral("capture"));
    context->register_named_control(QStringLiteral("ocr_settings_group"), group);

    auto* engine_card =
        new SettingCard(resolve_icon(FluentIcon::Font), settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "OCR Engine")),
                        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Switch OCR engines here.")), group);
    auto* engine = new ComboBox(engine_card);
    engine_card->addWidget(engine);
    group->addSettingCard(engine_card);
    context->register_named_control(kEngineCombo, engine);
    // Has to come before ensure_ocr_refresh at the end, which finds the setting through the
    // context and gives up without it.
    context->adopt_settings_page(std::make_unique<OcrEngineSetting>(context, engine));
    // Listens to activated, so refills by code do not pass through the handler. The context is the
    // receiver, which ends the connection when it is destroyed.
    QObject::connect(engine, qOverload<int>(&QComboBox::activated), context,
                     [context, engine](int index) { on_ocr_engine_activated(context, engine, index); });

    // Tested once while the page is built; a hook set later does not add the card to a page that
    // already exists.
    if (ocr_model_hooks().open_model_dialog) {
        auto* models_card =
            new SettingCard(resolve_icon(FluentIcon::Download),
                            settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Manage PP-OCR Models")),
                            settings_tr(QT_TRANSLATE_NOOP(
                                "SettingsDialog", "Download models for other languages or speeds, or add your own.")),
                            group);
        auto* manage = new PushButton(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Manage Models")), models_card);
        QObject::connect(manage, &QPushButton::clicked, context, [context] { manage_ocr_models(context); });
        models_card->addWidget(manage);
        group->addSettingCard(models_card);
        context->register_named_control(QStringLiteral("ocr_manage_models_btn"), manage);
    }

    context->add_switch_card(
        group, FluentIcon::StopWatch, QT_TRANSLATE_NOOP("SettingsDialog", "Release OCR Models When Idle"),
        QT_TRANSLATE_NOOP("SettingsDialog", "Frees the models after 30 minutes without text recognition to use less "
                                            "memory. The next recognition then takes a little longer."),
        QStringLiteral("ocr_release_when_idle"));
    std::vector<ComboItem> positions;
    // Pairs a label, translated when the page is built, with the value kept as the item's data, so
    // the language does not affect what is saved.
    for (const auto& [label, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {QT_TRANSLATE_NOOP("SettingsDialog", "Capture display center"), "region_screen"},
             {QT_TRANSLATE_NOOP("SettingsDialog", "Primary display center"), "primary_screen"},
             {QT_TRANSLATE_NOOP("SettingsDialog", "Beside capture area"), "beside_region"},
             {QT_TRANSLATE_NOOP("SettingsDialog", "Near cursor"), "near_cursor"},
             {QT_TRANSLATE_NOOP("SettingsDialog", "Last position"), "last_position"}})
        positions.push_back({settings_tr(label), QString::fromLatin1(value)});
    add_setting_combo_card(
        context, group, FluentIcon::Layout, QT_TRANSLATE_NOOP("SettingsDialog", "OCR Result Window Position"),
        QT_TRANSLATE_NOOP("SettingsDialog", "Where the text recognition result window appears."), positions,
        typed_binding<&ToolSettingsManager::ocr_result_position, QString,
                      &ToolSettingsManager::set_ocr_result_position>(QStringLiteral("ocr_result_position_combo"),
                                                                     QStringLiteral("ocr_result_position"),
                                                                     ControlAdapter::combo_data));
    add_setting_switch_card(
        context, group, FluentIcon::Document, QT_TRANSLATE_NOOP("SettingsDialog", "Copy Recognized Text Directly"),
        QT_TRANSLATE_NOOP("SettingsDialog", "Copy the recognized text straight to the clipboard "
                                            "instead of opening the result window."),
        typed_binding<&ToolSettingsManager::ocr_copy_directly, bool, &ToolSettingsManager::set_ocr_copy_directly>(
            QStringLiteral("ocr_copy_directly_toggle"), QStringLiteral("ocr_copy_directly"), ControlAdapter::toggle));
    add_setting_switch_card(
        context, group, FluentIcon::Search, QT_TRANSLATE_NOOP("SettingsDialog", "Copy a Single Code Directly"),
        QT_TRANSLATE_NOOP("SettingsDialog", "When only one QR code or barcode is found, copy its content instead of "
                                            "opening the result window. Multiple codes still open it."),
        typed_binding<&ToolSettingsManager::barcode_copy_single, bool, &ToolSettingsManager::set_barcode_copy_single>(
            QStringLiteral("barcode_copy_single_toggle"), QStringLiteral("barcode_copy_single"),
            ControlAdapter::toggle));
    auto* unavailable = new SettingCard(
        resolve_icon(FluentIcon::Info),
        settings_tr(QT_TRANSLATE_NOOP(
            "SettingsDialog",
            "OCR unavailable: install the Snipping Tool from the Microsoft Store, or download the full version")),
        QString(), group);
    group->addSettingCard(unavailable);
    // Hidden until a state shows that OCR is unavailable, so the warning does not flash up while
    // nothing is known yet.
    group->setCardVisible(unavailable, false);
    context->register_named_control(QStringLiteral("ocr_unavailable_card"), unavailable);
    // Runs after the combo and the unavailable card are registered, because applying a state looks
    // both up by name.
    ensure_ocr_refresh(context);
    layout->addWidget(group);
}

} // namespace velqa
