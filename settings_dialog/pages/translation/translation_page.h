#pragma once
// The translation page of the settings window: the provider picker over the card of the chosen
// provider ("API Services"), the engine in use with its status line, the target language, the
// screenshot translation mode and the popup's outside-click switch ("General"), and the reading
// voices ("Read Aloud"). The page writes nothing itself; the dialog's save does. One
// TranslationPage holds the state of one build; the slots of its controls hold it weakly.
// GUI thread only.

#include "settings_dialog/page_build.h"
#include "translation/translation_provider.h"

#include <QMap>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace velqa {

class ProviderPicker;
class QuotaBar;
class SettingCard;
class SettingsCardGroup;
class PageContext;
class SwitchButton;
struct ProviderState;

struct ProviderStatus {
    bool configured = false;
    QPointer<QLabel> in_use_badge;
    QPointer<QLabel> not_configured_badge;
    QPointer<QPushButton> use_button;
    QPointer<QuotaBar> quota_bar;
    QPointer<QLabel> quota_label;
};

struct TranslationPage {
    PageContext* context = nullptr;
    // Shared with the page's ProviderFields part, which the dialog owns.
    std::shared_ptr<ProviderState> state;
    std::vector<ProviderMetadata> providers;
    QPointer<QComboBox> provider_combo;
    QPointer<SettingCard> engine_card;
    QPointer<SettingsCardGroup> options_group;
    QPointer<SettingsCardGroup> api_group;
    QPointer<ProviderPicker> picker;
    QMap<QString, ProviderStatus> status;
    QMap<QString, QList<QPointer<SwitchButton>>> option_switches;
};

PageBuild create_translation_page(PageContext* context);
PageBuild build_api_group(std::shared_ptr<TranslationPage> page, QWidget* parent, QString current_id);
QWidget* build_options_group(const std::shared_ptr<TranslationPage>& page, QWidget* parent, const QString& current_id);

QString current_provider_id(const TranslationPage& page);
// Whether the provider is configured with the values typed into its card; false on any failure.
bool is_provider_configured(const ProviderState& state, const QString& provider_id);
void refresh_provider_marks(TranslationPage& page, const QString& provider_id);
void refresh_all_marks(TranslationPage& page);
void refresh_engine_summary(TranslationPage& page);
void on_provider_fields_changed(TranslationPage& page, const QString& provider_id);
void go_to_provider_settings(const std::weak_ptr<TranslationPage>& page);
void scroll_to_widget(QWidget* widget);
// The "0"/"<1"/rounded percentage of the status line; limit is at least 1.
QString usage_percent_text(qint64 used, qint64 limit);

} // namespace velqa
