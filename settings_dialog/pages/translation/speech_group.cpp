/*
 * Builds the voice, rate and volume cards from a list of installed voices and swaps the whole
 * group when that list changes. build_speech_group sorts the voices, makes one card per language
 * found among them and hands a VoiceChoice to the context; the card combos report to that object.
 * rebuild_speech_group compares list signatures, reads the user's current selections, deletes the
 * old group and puts them into the new one, in that order. add_speech_refresh supplies the voices
 * that start this. Each preview button holds a request id of its own, by which it recognises its
 * speech in the shared SpeechService.
 */
#include "settings_dialog/pages/translation/speech_group.h"

#include "core/target_languages.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_context.h"
#include "settings_dialog/page_refresh.h"
#include "settings_dialog/pages/page_scaffold.h"
#include "settings_dialog/voice_selection.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/labels.h"
#include "ui/kit/setting_cards.h"
#include "ui/ui_scale_manager.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QMap>
#include <QPointer>

#include <algorithm>

namespace velqa {

namespace {

const QString kGroupName = QStringLiteral("speech_group");
const QString kRateKey = QStringLiteral("speech_rate");
const QString kVolumeKey = QStringLiteral("speech_volume");
const QString kPlayIcon = QStringLiteral("录制声音.svg");
const QString kStopIcon = QStringLiteral("结束录制.svg");

QString language_code(const VoiceInfo& voice)
{
    return SpeechService::language_key(voice.locale);
}

QString locale_name(const QLocale& locale)
{
    return locale.name();
}

// Pairs each shown speed with the integer stored under speech_rate. The steps are not
// proportional: 1.25× stores 2, 2× stores 6 and 0.5× stores -6, while 0 is normal speed and
// matches the fallback in speech_style_from_controls.
std::vector<ComboItem> rate_items()
{
    static const std::pair<const char*, int> rates[] = {{"0.5×", -6}, {"0.75×", -3}, {"1×", 0},
                                                        {"1.25×", 2}, {"1.5×", 4},   {"2×", 6}};
    std::vector<ComboItem> items;
    for (const auto& [label, value] : rates)
        items.push_back({QString::fromUtf8(label), value});
    return items;
}

std::vector<ComboItem> volume_items()
{
    std::vector<ComboItem> items;
    for (int value : {100, 80, 60, 40, 20})
        items.push_back({QStringLiteral("%1%").arg(value), value});
    return items;
}

// The fallback covers a key with no bound combo box. A combo box that exists but has nothing
// selected yields 0 instead, because an invalid QVariant converts to 0.
int combo_value(const PageContext* context, const QString& key, int fallback)
{
    const auto* combo = qobject_cast<const QComboBox*>(context->bound_widget(key));
    return combo ? combo->currentData(Qt::UserRole).toInt() : fallback;
}

// Titles by language code: the target list's own names first, then the voices' languages.
QMap<QString, QString> language_titles(const std::vector<VoiceInfo>& voices, QStringList& languages)
{
    // Two target codes can share one language key; the contains check lets the first name in the
    // list win.
    QMap<QString, QString> titles;
    for (const auto& [code, name] : target_languages()) {
        const QString key = SpeechService::language_key(code);
        if (!titles.contains(key))
            titles.insert(key, name);
    }
    // The languages list is filled from the voices alone, so a target language without a voice has
    // a title here but gets no card.
    for (const VoiceInfo& voice : voices) {
        const QString code = language_code(voice);
        if (!languages.contains(code))
            languages.append(code);
        // A few espeak-ng languages have no native name in the locale data; the code stands in.
        if (!titles.contains(code)) {
            const QString native = voice.locale.nativeLanguageName();
            titles.insert(code, native.isEmpty() ? code : native);
        }
    }
    // Languages follow the target list, and those outside it share the last rank, where the code
    // breaks the tie. With ranks en 1, ja 3 and two unlisted codes cy and af, the result is en,
    // ja, af, cy.
    std::stable_sort(languages.begin(), languages.end(), [](const QString& a, const QString& b) {
        const int oa = voice_language_order(a), ob = voice_language_order(b);
        return oa != ob ? oa < ob : a < b;
    });
    return titles;
}

void add_language_card(PageContext* context, SettingCardGroup* group, VoiceChoice* choice, const QString& code,
                       const QString& title, const std::vector<VoiceInfo>& voices)
{
    auto* card = new SettingCard(FluentIcon::Language, title, QString(), group);
    // A name written right to left (Arabic script, Hebrew) keeps beside its icon like the others
    // instead of flipping to the far side of the card.
    card->title_label->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    auto* combo = new ComboBox(card);
    // The first entry carries an empty voice id, which stands for no particular voice.
    combo->addItem(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Auto")), QString());
    for (const VoiceInfo& voice : voices) {
        if (language_code(voice) == code)
            combo->addItem(voice_display_name(voice), voice.id);
    }
    // The choice is the dialog's page part and lives as long as the dialog.
    QObject::connect(combo, &QComboBox::currentIndexChanged, context,
                     [choice, code] { choice->take_from_combo(code); });
    // Qt emits activated for a pick by the user, even of the entry already shown. Saving hangs on
    // this signal, so filling or restoring the combo does not write settings.
    QObject::connect(combo, &QComboBox::activated, context, [context, choice, code] {
        choice->take_from_combo(code);
        context->schedule_save();
    });
    card->addWidget(combo);
    card->addWidget(make_voice_preview_button(context, card, combo, QLocale(code)));
    group->addSettingCard(card);
    choice->add_combo(code, combo);
}

void add_speech_combo_card(PageContext* context, SettingCardGroup* group, const IconArg& icon, const char* title,
                           const QString& key, const std::vector<ComboItem>& items)
{
    auto* card = new SettingCard(icon, settings_tr(title), QString(), group);
    context->bind_combo_box(card, key, items);
    group->addSettingCard(card);
}

// Acts as a toggle: a press while this owner is speaking stops it, any other press starts a
// preview. Rate and volume come from the combos as they stand, so a choice not yet saved is
// already heard.
void toggle_voice_preview(PageContext* context, const QPointer<QComboBox>& combo, const QLocale& locale,
                          const QPointer<SpeechService>& service, quint64 owner)
{
    if (!service)
        return;
    if (service->is_active(owner)) {
        service->stop(owner);
        return;
    }
    // Both a deleted combo and the Auto entry give an empty voice id.
    const QString voice = combo ? combo->currentData(Qt::UserRole).toString() : QString();
    service->preview(owner, preview_sentence(locale), locale_name(locale), voice, speech_style_from_controls(context));
}

} // namespace

// "Microsoft Huihui Desktop - Chinese (Simplified)" is first cut at " - " and then loses its ten
// leading characters, leaving "Huihui Desktop". The size check keeps a name made of the prefix
// alone from turning empty.
QString voice_display_name(const VoiceInfo& voice)
{
    QString name = voice.name.section(QStringLiteral(" - "), 0, 0);
    if (name.startsWith(QLatin1String("Microsoft "), Qt::CaseInsensitive) && name.size() > 10)
        name = name.mid(10);
    return name;
}

// Sorted, so the same voices listed in another order give the same signature and cause no rebuild.
// A changed id, name or locale does alter it.
QStringList voice_list_signature(const std::vector<VoiceInfo>& voices)
{
    QStringList out;
    for (const VoiceInfo& voice : voices)
        out.append(voice.id + '|' + voice.name + '|' + locale_name(voice.locale));
    std::sort(out.begin(), out.end());
    return out;
}

// Returns the position of the first target language with this key. An unknown language gets the
// list's size, one past the last index, and so sorts after every listed one.
int voice_language_order(const QString& language_code)
{
    const auto& languages = target_languages();
    for (size_t i = 0; i < languages.size(); ++i) {
        if (SpeechService::language_key(languages[i].first) == language_code)
            return static_cast<int>(i);
    }
    return static_cast<int>(languages.size());
}

// Languages without a sentence of their own speak their native name, which may be empty when the
// locale data has none.
QString preview_sentence(const QLocale& locale)
{
    const QString code = SpeechService::language_key(locale);
    if (code == QLatin1String("zh"))
        return QStringLiteral("你好，这是朗读音色的试听。");
    if (code == QLatin1String("ja"))
        return QStringLiteral("こんにちは。読み上げ音声のテストです。");
    if (code == QLatin1String("ko"))
        return QStringLiteral("안녕하세요. 읽기 음성 미리 듣기입니다.");
    if (code == QLatin1String("en"))
        return QStringLiteral("Hello, this is a preview of the reading voice.");
    return locale.nativeLanguageName();
}

SpeechStyle speech_style_from_controls(const PageContext* context)
{
    SpeechStyle style;
    style.rate = combo_value(context, kRateKey, 0);
    style.volume = combo_value(context, kVolumeKey, 100);
    return style;
}

// With no voices the result holds just the rate and volume cards, which is how the page first
// shows it. The voices are taken by value because they are sorted here.
QWidget* build_speech_group(PageContext* context, QWidget* parent, std::vector<VoiceInfo> voices)
{
    auto* group = new SettingsCardGroup(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Read Aloud")), parent,
                                        QStringLiteral("translate"));
    // rebuild_speech_group compares a new list with this property to decide whether the group is
    // out of date.
    group->setProperty("voice_tokens", voice_list_signature(voices));
    context->register_named_control(kGroupName, group);
    // Sorted by the shown name, ignoring case, so each language's combo lists its voices
    // alphabetically. Voices with equal names keep the order they came in.
    std::stable_sort(voices.begin(), voices.end(), [](const VoiceInfo& a, const VoiceInfo& b) {
        return voice_display_name(a).compare(voice_display_name(b), Qt::CaseInsensitive) < 0;
    });
    QStringList languages;
    const QMap<QString, QString> titles = language_titles(voices, languages);
    auto choice = std::make_unique<VoiceChoice>(group);
    for (const QString& code : std::as_const(languages))
        add_language_card(context, group, choice.get(), code, titles.value(code), voices);
    // Ownership moves to the context after the cards are built. The combo connections hold the raw
    // pointer, which stays valid because moving a unique_ptr does not move the object.
    context->adopt_settings_page(std::move(choice));
    add_speech_combo_card(context, group, FluentIcon::StopWatch, QT_TRANSLATE_NOOP("SettingsDialog", "Speech Rate"),
                          kRateKey, rate_items());
    add_speech_combo_card(context, group, FluentIcon::FontSize, QT_TRANSLATE_NOOP("SettingsDialog", "Volume"),
                          kVolumeKey, volume_items());
    return group;
}

// Returns the new group already placed in the old one's layout slot, or null with the page
// unchanged. Every check that can refuse comes before the delete.
QWidget* rebuild_speech_group(PageContext* context, std::vector<VoiceInfo> voices)
{
    SettingsCardGroup* old_group = named_card_group(context, kGroupName);
    if (!old_group || voice_list_signature(voices) == old_group->property("voice_tokens").toStringList())
        return nullptr;
    QWidget* parent = old_group->parentWidget();
    auto* layout = parent ? qobject_cast<QBoxLayout*>(parent->layout()) : nullptr;
    if (!layout)
        return nullptr;
    // The selection, rate and volume are read while the old controls still exist. The choice on
    // screen is preferred to the stored voices because it may hold a pick that is not saved yet.
    const VoiceChoice* old_choice = context->page_part<VoiceChoice>();
    const QStringList selection = old_choice ? old_choice->sorted() : context->settings()->speech_voices();
    const SpeechStyle style = speech_style_from_controls(context);
    // The slot has to be taken before the delete, which removes the group from the layout and
    // leaves nothing to look up.
    const int index = layout->indexOf(old_group);
    delete old_group;
    // Deleting the group leaves its bindings without a control. They are dropped before the new
    // group binds speech_rate and speech_volume again.
    context->drop_bindings([](const SettingBinding& binding) { return !binding.control; });
    QWidget* group = build_speech_group(context, parent, std::move(voices));
    layout->insertWidget(index, group);
    // The build adopted a new VoiceChoice, so it is looked up again; old_choice is not used after
    // the group is replaced.
    if (VoiceChoice* choice = context->page_part<VoiceChoice>())
        choice->show(selection);
    for (const auto& [key, value] : {std::pair{kRateKey, style.rate}, std::pair{kVolumeKey, style.volume}}) {
        if (auto* combo = qobject_cast<QComboBox*>(context->bound_widget(key))) {
            // Restored by value, not by position: a rate of 2 finds index 3, the 1.25× entry. A
            // value missing from the list gives -1 and leaves the new combo as it was built.
            const int found = combo->findData(value);
            if (found >= 0)
                combo->setCurrentIndex(found);
        }
    }
    return group;
}

void add_speech_refresh(PageContext* context)
{
    // The roots are fetched here and copied into the loader, so the loader carries its own list
    // and touches no widget.
    const QStringList roots = SpeechService::voice_registry_roots();
    add_page_refresh(
        context, [roots] { return SpeechService::list_installed_voices(roots); },
        [guard = QPointer<PageContext>(context)](const std::vector<VoiceInfo>& voices) {
            if (!guard)
                return;
            if (QWidget* group = rebuild_speech_group(guard, voices))
                guard->adopt_page(group);
        });
}

QPushButton* make_voice_preview_button(PageContext* context, SettingCard* card, QComboBox* combo, const QLocale& locale)
{
    const QString preview = settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Preview"));
    const QString stop = settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Stop"));
    auto* button = new PushButton(QString(), card, resolve_icon(kPlayIcon));
    button->setFixedSize(dialog_px(32), dialog_px(32));
    button->setIconSize(dialog_px(16));
    button->setToolTip(preview);
    button->setAccessibleName(preview);
    // One id per button for its whole life. All buttons listen to the same service, and the id
    // tells each whether the running speech is its own.
    const quint64 owner = SpeechService::next_request_id();
    const QPointer<SpeechService> service(SpeechService::instance());
    const QPointer<QComboBox> guard(combo);
    QObject::connect(button, &QPushButton::clicked, button, [context, guard, locale, service, owner] {
        toggle_voice_preview(context, guard, locale, service, owner);
    });
    // The look follows the service rather than the click, so the button also returns to the play
    // icon when speech ends by itself or another preview takes over.
    QObject::connect(service, &SpeechService::state_changed, button, [button, service, owner, preview, stop] {
        const bool speaking = service && service->is_active(owner);
        button->setIcon(resolve_icon(speaking ? kStopIcon : kPlayIcon));
        button->setToolTip(speaking ? stop : preview);
        button->setAccessibleName(speaking ? stop : preview);
    });
    // Speech must not outlive the button that can stop it. This also ends a preview when
    // rebuild_speech_group deletes the group.
    QObject::connect(button, &QObject::destroyed, service, [service, owner] {
        if (service)
            service->stop(owner);
    });
    return button;
}

} // namespace velqa
