/*
 * Assembles the translation page in sections and keeps its status displays in step with the
 * provider in use. create_translation_page is a coroutine that builds the API, options and speech
 * groups, pausing between them, then works out which providers are configured, paints the marks
 * and registers the background refreshes. All parts share one TranslationPage, whose status map
 * caches the configured flag for each provider. A changed provider, edited fields or newly read
 * usage update that shared data first and then call the refresh functions, which read it to redraw
 * chips, cards and the engine summary.
 */
#include "settings_dialog/pages/translation/translation_page.h"

#include "core/target_languages.h"
#include "settings/enumerated_settings.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_context.h"
#include "settings_dialog/page_refresh.h"
#include "settings_dialog/pages/page_scaffold.h"
#include "settings_dialog/pages/page_settings.h"
#include "settings_dialog/pages/translation/provider_actions.h"
#include "settings_dialog/pages/translation/provider_card.h"
#include "settings_dialog/pages/translation/provider_picker.h"
#include "settings_dialog/pages/translation/provider_quota.h"
#include "settings_dialog/pages/translation/provider_state.h"
#include "settings_dialog/pages/translation/speech_group.h"
#include "settings_dialog/search/search_tags.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/labels.h"
#include "ui/kit/motion.h"
#include "ui/kit/setting_cards.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

const QString kTranslationCategory = QStringLiteral("translate");
const QString kSeparator = QStringLiteral(" \u00B7 ");

const ProviderMetadata* find_provider(const TranslationPage& page, const QString& id)
{
    // The pointer returned refers into page.providers, so it holds as long as that vector is not
    // changed.
    const auto it = std::find_if(page.providers.begin(), page.providers.end(),
                                 [&id](const ProviderMetadata& metadata) { return metadata.id == id; });
    return it == page.providers.end() ? nullptr : &*it;
}

// The trimmed text of the provider's first model field, or its placeholder when empty.
QString model_summary(const TranslationPage& page, const ProviderMetadata& metadata)
{
    // The first model field decides, even when its control is missing; later ones are not tried.
    // Without a usable line edit the summary has no model part.
    for (const ProviderField& field : all_fields(metadata)) {
        if (field.kind != ProviderFieldKind::Model)
            continue;
        const auto* edit = qobject_cast<QLineEdit*>(page.state->field_controls.value(field.key).data());
        if (!edit)
            return {};
        const QString text = edit->text().trimmed();
        return text.isEmpty() ? edit->placeholderText() : text;
    }
    return {};
}

// The picker and the chip may both be absent, in which case there is nothing to mark.
void refresh_chip(TranslationPage& page, const QString& id, bool current, bool configured)
{
    if (!page.picker)
        return;
    ProviderChip* chip = page.picker->chip(id);
    if (!chip)
        return;
    chip->setProperty("configured", configured);
    chip->setProperty("current", current);
    // Four cases from two flags. The provider in use that lacks its settings reads "Not configured
    // yet", while an unused one in the same state reads "Not Configured".
    const char* tip = current ? (configured ? QT_TRANSLATE_NOOP("SettingsDialog", "In Use")
                                            : QT_TRANSLATE_NOOP("SettingsDialog", "Not configured yet"))
                              : (configured ? QT_TRANSLATE_NOOP("SettingsDialog", "Configured")
                                            : QT_TRANSLATE_NOOP("SettingsDialog", "Not Configured"));
    chip->setToolTip(settings_tr(tip));
    chip->setAccessibleDescription(settings_tr(tip));
    chip->update();
}

// Every widget of a card is optional and checked by itself. The use button appears for a provider
// that is configured but not current, so it is never shown together with the in-use badge.
void refresh_card(TranslationPage& page, const QString& id, bool current, bool configured)
{
    ProviderStatus& status = page.status[id];
    if (status.in_use_badge)
        status.in_use_badge->setVisible(current);
    if (status.not_configured_badge)
        status.not_configured_badge->setVisible(!configured);
    if (status.use_button)
        status.use_button->setVisible(configured && !current);
    if (!status.quota_label)
        return;
    const ProviderQuotaInfo info = provider_quota_info(*page.state, id, known_usage(*page.state, id));
    // Without valid quota data the label and bar keep what they already show.
    if (!info.valid)
        return;
    status.quota_label->setText(provider_quota_text(*page.state, id, info.used));
    if (status.quota_bar)
        status.quota_bar->set_fraction(quota_fraction(info.used, info.limit));
}

// Returns the plain text of the summary and reports through configured which colours it should
// get. An empty text means that no known provider is selected.
QString engine_summary_text(TranslationPage& page, bool& configured)
{
    const QString id = current_provider_id(page);
    const ProviderMetadata* metadata = find_provider(page, id);
    configured = false;
    if (!metadata)
        return {};
    configured = page.status.value(id).configured;
    if (!configured)
        return settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Not configured yet"));
    const ProviderQuotaInfo info = provider_quota_info(*page.state, id, known_usage(*page.state, id));
    QString extra;
    // The limit check also protects the division in usage_percent_text. With 210000 of 500000
    // characters used the text becomes "Configured · 42% used this month"; without a quota the
    // model name takes that place, and without a model the text is just "Configured".
    if (info.valid && info.limit >= 1)
        extra = settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "%1% used this month"))
                    .arg(usage_percent_text(info.used, info.limit));
    else
        extra = model_summary(page, *metadata);
    QString text = settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Configured"));
    if (!extra.isEmpty())
        text += kSeparator + extra;
    return text;
}

// One animation per scroll area, found again by its object name and owned by the area. Reusing it
// means a new scroll can stop the one still running, where two animations would pull the bar in
// different directions.
QVariantAnimation* scroll_animation(QScrollArea* area)
{
    auto* animation = area->findChild<QVariantAnimation*>(QStringLiteral("GroupScrollAnimation"));
    if (!animation) {
        animation = new QVariantAnimation(area);
        animation->setObjectName(QStringLiteral("GroupScrollAnimation"));
        animation->setEasingCurve(motion::fluent_easing());
    }
    return animation;
}

std::vector<ComboItem> provider_items(const TranslationPage& page)
{
    std::vector<ComboItem> items;
    for (const ProviderMetadata& metadata : page.providers)
        items.push_back({settings_tr(metadata.display_name.toUtf8().constData()), metadata.id});
    return items;
}

// Adds the provider combo, the configure button and the summary line. The button and the link
// inside the summary both lead to go_to_provider_settings.
void add_engine_card(const std::shared_ptr<TranslationPage>& page, SettingsCardGroup* group, const QString& current_id)
{
    PageContext* context = page->context;
    auto* card =
        new SettingCard(FluentIcon::Application, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Translation Engine")),
                        QString(), group);
    context->register_named_control(QStringLiteral("translation_engine_card"), card);
    page->engine_card = card;
    // refresh_engine_summary fills this label with an HTML link, which has to be rendered as rich
    // text for linkActivated to fire.
    card->content_label->setTextFormat(Qt::RichText);
    auto* combo = new ComboBox(card);
    for (const ComboItem& item : provider_items(*page))
        combo->addItem(item.label, item.data);
    // MatchFixedString compares without regard to case. An id that is not in the list gives -1,
    // which max turns into 0, the first provider.
    combo->setCurrentIndex(std::max(0, combo->findData(current_id, Qt::UserRole, Qt::MatchFixedString)));
    context->bind_setting(typed_binding<&ToolSettingsManager::translation_provider, QString,
                                        &ToolSettingsManager::set_translation_provider>(
                              QStringLiteral("translation_provider_combo"), QStringLiteral("translation_provider"),
                              ControlAdapter::combo_data),
                          combo);
    page->provider_combo = combo;
    card->addWidget(combo);

    auto* configure = new PushButton(QString(), card, FluentIcon::Setting);
    configure->setIconSize(dialog_px(16));
    configure->setFixedSize(dialog_px(32), dialog_px(32));
    const QString tip = settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Configure API"));
    configure->setToolTip(tip);
    configure->setAccessibleName(tip);
    context->register_named_control(QStringLiteral("translation_configure_button"), configure);
    card->addWidget(configure, Qt::AlignRight);
    // The handlers hold a weak reference, so a click does nothing once the page data is gone, and
    // these connections do not extend its life.
    const std::weak_ptr<TranslationPage> weak = page;
    QObject::connect(configure, &QPushButton::clicked, configure, [weak] { go_to_provider_settings(weak); });
    QObject::connect(card->content_label, &QLabel::linkActivated, card, [weak] { go_to_provider_settings(weak); });
    group->addSettingCard(card);
}

std::vector<ComboItem> target_items()
{
    // The automatic entry stores an empty string, the value translation_target_setting passes
    // through unchanged.
    std::vector<ComboItem> items{{settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Auto (System)")), QString()}};
    for (const auto& [code, name] : target_languages())
        items.push_back({name, code});
    return items;
}

std::vector<ComboItem> screenshot_mode_items()
{
    static const char* const labels[] = {QT_TRANSLATE_NOOP("SettingsDialog", "Replace the original text"),
                                         QT_TRANSLATE_NOOP("SettingsDialog", "Side-by-side window")};
    std::vector<ComboItem> items;
    // Labels and options are paired by index, so their order must agree. The loop stops at the
    // shorter of the two; a new option needs a label and a higher bound to appear.
    for (int i = 0; i < screenshot_translate_mode_options.size() && i < 2; ++i)
        items.push_back({settings_tr(labels[i]), screenshot_translate_mode_options.at(i)});
    return items;
}

void register_refreshes(const std::shared_ptr<TranslationPage>& page)
{
    PageContext* context = page->context;
    add_speech_refresh(context);
    const QSettings* file = context->settings()->store();
    const std::weak_ptr<TranslationPage> weak = page;
    // The loader receives the settings file's name and format instead of the live QSettings
    // object, which belongs to the GUI thread.
    add_page_refresh(context, make_monthly_usage_loader(file->fileName(), file->format(), page->providers),
                     [weak](const MonthlyUsage& usage) {
                         if (const auto held = weak.lock()) {
                             // Stored before the refreshes, because both the cards and the summary
                             // read the usage back through known_usage.
                             held->state->monthly_usage = usage;
                             refresh_all_marks(*held);
                             refresh_engine_summary(*held);
                         }
                     });
}

} // namespace

// Gives whole percents, with "<1" for a small but real use: 1 of 500000 is 0.0002 and shows "<1",
// 7500 is 1.5 and rounds to "2". The result is not capped, so 600000 shows "120". The limit must
// not be zero.
QString usage_percent_text(qint64 used, qint64 limit)
{
    if (used < 1)
        return QStringLiteral("0");
    const double percent = double(used) * 100.0 / double(limit);
    return percent >= 1 ? QString::number(std::llround(percent)) : QStringLiteral("<1");
}

// Each co_await hands control back to whoever drives the build, so the page appears section by
// section. Marks and refreshes wait until the end because they need the provider combo, the cards
// and the status entries that the sections create.
PageBuild create_translation_page(PageContext* context)
{
    auto page = std::make_shared<TranslationPage>();
    page->context = context;
    page->state = std::make_shared<ProviderState>();
    page->state->settings = context->settings();
    page->state->registry = make_translation_service()->registry;
    page->providers = page->state->registry->list_metadata();
    const QString current_id = context->settings()->translation_provider();
    PageFrame frame = begin_page(context);

    PageBuild api = build_api_group(page, frame.scroll.content, current_id);
    // The API group is a coroutine too. It is resumed by hand and its pauses are passed on, one
    // for each provider card, and its result is read after it is done.
    api.resume();
    while (!api.done()) {
        co_await NextSection{};
        api.resume();
    }
    frame.layout->addWidget(api.result());
    co_await NextSection{};

    frame.layout->addWidget(build_options_group(page, frame.scroll.content, current_id));
    co_await NextSection{};

    // Starts without voices, since listing them is left to the refresh; rebuild_speech_group later
    // replaces this group.
    frame.layout->addWidget(build_speech_group(context, frame.scroll.content, {}));
    co_await NextSection{};

    // The flags are computed once for all providers before any mark is drawn. refresh_all_marks
    // reads the cached values and does not check the settings itself.
    for (const ProviderMetadata& metadata : page->providers)
        page->status[metadata.id].configured = is_provider_configured(*page->state, metadata.id);
    refresh_all_marks(*page);
    refresh_engine_summary(*page);
    // Connected after the first refresh, so setting up the combo does not trigger it. Changing the
    // provider moves the current mark but leaves the configured flags as they are. The captured
    // shared pointer keeps the page data alive as long as this connection.
    QObject::connect(page->provider_combo, &QComboBox::currentIndexChanged, page->provider_combo, [page] {
        refresh_all_marks(*page);
        refresh_engine_summary(*page);
    });
    register_refreshes(page);
    co_return finish_page(frame);
}

// The page and the id are taken by value because a coroutine's frame keeps its own copies;
// references could dangle while it is suspended between cards.
PageBuild build_api_group(std::shared_ptr<TranslationPage> page, QWidget* parent, QString current_id)
{
    PageContext* context = page->context;
    auto* group = new SettingsCardGroup(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "API Services")), parent,
                                        kTranslationCategory);
    page->api_group = group;
    context->register_named_control(QStringLiteral("translation_api_group"), group);
    context->adopt_settings_page(std::make_unique<ProviderFields>(page->state, group));
    auto* picker = new ProviderPicker(group);
    page->picker = picker;
    context->register_named_control(QStringLiteral("translation_provider_picker"), picker);
    std::vector<std::pair<QString, QString>> web, models;
    // Large language models and plain translation services go to separate picker sections, each
    // keeping the registry's order.
    for (const ProviderMetadata& metadata : page->providers)
        (metadata.is_llm ? models : web)
            .emplace_back(metadata.id, settings_tr(metadata.display_name.toUtf8().constData()));
    picker->add_section(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Translation API")), web);
    picker->add_section(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Large Language Models")), models);
    group->addSettingCard(picker);

    auto* switcher = new PageSwitcher(group);
    QStringList keys;
    for (const ProviderMetadata& metadata : page->providers) {
        QWidget* card = build_provider_card(page, metadata, switcher);
        switcher->add_page(card);
        // The ids are gathered in the same order as the cards are added, so position i in keys
        // names page i of the switcher.
        keys.append(metadata.id);
        page->state->cards.insert(metadata.id, card);
        co_await NextSection{};
    }
    group->addSettingCard(switcher);
    const QPointer<SettingsCardGroup> guard(group);
    // A provider card can change its height after the build; the group then has to be measured
    // again.
    switcher->on_layout_request = [guard] {
        if (guard)
            guard->adjust_height();
    };
    picker->on_select = [switcher, keys, guard](const QString& id) { switcher->show_page(keys, id, guard); };
    const QPointer<ProviderPicker> picker_guard(picker);
    // Gives the search access to cards that are not on show: it can list the pages, name each by
    // its chip text and select the one that holds a match.
    set_search_pages(
        switcher, [switcher] { return switcher->live_pages(); }, keys,
        [picker_guard](const QString& key) { return picker_guard ? picker_guard->chip_text(key) : QString(); },
        [picker_guard](const QString& key) {
            if (picker_guard)
                picker_guard->select(key);
        });
    // Comes last, when the cards exist and on_select is set. A stored id that no provider has
    // falls back to the first one, and an empty provider list selects nothing.
    picker->select(keys.contains(current_id) ? current_id : (keys.isEmpty() ? QString() : keys.first()));
    co_return group;
}

// Starts from a plain key binding and replaces both directions: writing goes through the typed
// setter, reading through the raw value, so that an empty text selects the "Auto (System)" entry.
SettingBinding translation_target_setting()
{
    SettingBinding binding = key_binding(QStringLiteral("translation_target_combo"),
                                         QStringLiteral("translation_target_lang"), ControlAdapter::combo_data);
    binding.write = typed_write<QString, &ToolSettingsManager::set_translation_target_lang>();
    // The stored text itself: an empty one must not become the interface language.
    binding.read = [](const ToolSettingsManager& store) -> QVariant {
        return store.raw_translation_target_lang().toString();
    };
    return binding;
}

QWidget* build_options_group(const std::shared_ptr<TranslationPage>& page, QWidget* parent, const QString& current_id)
{
    PageContext* context = page->context;
    ToolSettingsManager* store = context->settings();
    auto* group = new SettingsCardGroup(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "General")), parent,
                                        kTranslationCategory);
    page->options_group = group;
    context->register_named_control(QStringLiteral("translation_options_group"), group);
    add_engine_card(page, group, current_id);

    // Kept in the shared state because the provider cards need the target language currently
    // chosen, which may not be saved yet.
    page->state->target_combo = add_setting_combo_card(context, group, FluentIcon::Language,
                                                       QT_TRANSLATE_NOOP("SettingsDialog", "Target Language"), nullptr,
                                                       target_items(), translation_target_setting());

    auto* mode = add_setting_combo_card(
        context, group, FluentIcon::Camera, QT_TRANSLATE_NOOP("SettingsDialog", "Screenshot Translation"),
        QT_TRANSLATE_NOOP("SettingsDialog",
                          "What the translate button on the capture and long screenshot toolbars does"),
        screenshot_mode_items(),
        typed_binding<&ToolSettingsManager::screenshot_translate_mode, QString,
                      &ToolSettingsManager::set_screenshot_translate_mode>(
            QStringLiteral("screenshot_translate_mode_combo"), QStringLiteral("screenshot_translate_mode"),
            ControlAdapter::combo_data));
    // The position in the option list is also the combo index, as screenshot_mode_items adds the
    // entries in that order. A stored mode outside the list gives -1, which leaves the combo
    // without a selection.
    mode->setCurrentIndex(
        static_cast<int>(screenshot_translate_mode_options.indexOf(store->screenshot_translate_mode())));

    add_setting_switch_card(
        context, group, FluentIcon::Hide, QT_TRANSLATE_NOOP("SettingsDialog", "Close When Clicking Outside"),
        QT_TRANSLATE_NOOP("SettingsDialog", "The translation popup opened by the shortcut closes when you "
                                            "click outside it or switch windows"),
        typed_binding<&ToolSettingsManager::translation_popup_auto_close, bool,
                      &ToolSettingsManager::set_translation_popup_auto_close>(
            QStringLiteral("translation_auto_close_toggle"), QStringLiteral("translation_popup_auto_close"),
            ControlAdapter::toggle));
    return group;
}

// Reads the combo, not the store, so marks and summary follow a choice before it is saved. Empty
// when there is no combo or no selection.
QString current_provider_id(const TranslationPage& page)
{
    return page.provider_combo ? page.provider_combo->currentData(Qt::UserRole).toString() : QString();
}

// Builds a provider from the pending configuration and asks it, so each provider decides for
// itself what it needs. An exception on the way counts as not configured and does not reach the
// page build.
bool is_provider_configured(const ProviderState& state, const QString& provider_id)
{
    try {
        const std::shared_ptr<TranslationConfig> config = make_pending_config(state, provider_id);
        return state.registry->create(provider_id, config->translation_provider_config(provider_id))->is_configured();
    } catch (const std::exception&) {
        return false;
    }
}

// Uses the cached flag, so a change to the fields must go through on_provider_fields_changed to
// become visible here.
void refresh_provider_marks(TranslationPage& page, const QString& provider_id)
{
    const bool current = provider_id == current_provider_id(page);
    const bool configured = page.status.value(provider_id).configured;
    refresh_chip(page, provider_id, current, configured);
    refresh_card(page, provider_id, current, configured);
}

void refresh_all_marks(TranslationPage& page)
{
    for (const ProviderMetadata& metadata : page.providers)
        refresh_provider_marks(page, metadata.id);
}

// Rewrites the line under the engine card's title: a coloured dot and the summary, together one
// link. Without a known provider the line is cleared.
void refresh_engine_summary(TranslationPage& page)
{
    if (!page.engine_card)
        return;
    bool configured = false;
    const QString text = engine_summary_text(page, configured);
    if (text.isEmpty()) {
        page.engine_card->setContent(QString());
    } else {
        const UIThemeTokens& tokens = theme_tokens();
        const QString link = configured ? tokens.text_secondary : tokens.danger;
        const QString dot = configured ? tokens.success : tokens.danger;
        // The two colours go in together, then the dot size, and the text last, so a percent sign
        // in it is not taken for a placeholder. The text is escaped because a model name typed by
        // the user ends up inside HTML.
        page.engine_card->setContent(
            QStringLiteral("<a href=\"configure\" style=\"color: %1; text-decoration: none;\"><span style=\"color: %2; "
                           "font-size: %3px;\">&#9679;</span>&nbsp;%4</a>")
                .arg(link, dot)
                .arg(dialog_px(9))
                .arg(text.toHtmlEscaped()));
    }
    // New content can change the card's height, and the group does not take that over by itself
    // here.
    if (page.options_group)
        page.options_group->adjust_height();
}

// Checks again just the provider whose fields changed and stores the flag before redrawing. The
// summary describes the provider in use, so edits to another one leave it alone.
void on_provider_fields_changed(TranslationPage& page, const QString& provider_id)
{
    page.status[provider_id].configured = is_provider_configured(*page.state, provider_id);
    refresh_provider_marks(page, provider_id);
    if (provider_id == current_provider_id(page))
        refresh_engine_summary(page);
}

void go_to_provider_settings(const std::weak_ptr<TranslationPage>& weak)
{
    const auto page = weak.lock();
    if (!page)
        return;
    // The card is selected before scrolling, so the group shows the right provider when it comes
    // into view.
    if (page->picker)
        page->picker->select(current_provider_id(*page));
    if (page->api_group)
        scroll_to_widget(page->api_group);
}

// Scrolls the nearest enclosing scroll area so the widget sits a small margin below its top edge.
// Does nothing for a null widget or one outside a scroll area.
void scroll_to_widget(QWidget* widget)
{
    QScrollArea* area = nullptr;
    for (QWidget* up = widget ? widget->parentWidget() : nullptr; up && !area; up = up->parentWidget())
        area = qobject_cast<QScrollArea*>(up);
    if (!area || !area->widget())
        return;
    QScrollBar* bar = area->verticalScrollBar();
    // The position is measured in the scrolled content, so it does not depend on the current
    // scroll offset. With a widget at 500 and a scaled margin of 12 the target is 488, or 300 if
    // the bar ends there.
    const int target =
        std::clamp(widget->mapTo(area->widget(), QPoint(0, 0)).y() - dialog_px(12), bar->minimum(), bar->maximum());
    // An area that is not on screen jumps straight to the target, as nobody would see the
    // movement.
    if (!area->isVisible()) {
        bar->setValue(target);
        return;
    }
    QVariantAnimation* animation = scroll_animation(area);
    animation->stop();
    // The animation is reused, and an earlier call's handler still holds its old start and target.
    // Without the disconnect both handlers would set the bar on every step.
    animation->disconnect();
    // Kept at 1 ms or more, so the animation still runs and reaches its end value when the
    // effective duration is 0.
    animation->setDuration(std::max(1, motion::effective_duration(250)));
    const int start = bar->value();
    // The animated value is a fraction of the way, not a position: from 100 to 300 a value of 0.5
    // puts the bar at 200. Rounding lands exactly on the target at 1.0, also when scrolling
    // upwards.
    QObject::connect(animation, &QVariantAnimation::valueChanged, area, [bar, start, target](const QVariant& t) {
        bar->setValue(start + static_cast<int>(std::lround((target - start) * t.toDouble())));
    });
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->start();
}

} // namespace velqa
