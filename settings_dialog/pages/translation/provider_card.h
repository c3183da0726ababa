#pragma once
// The configuration card of one translation provider: name, state badges and "Use This", a
// description with the provider's link, the monthly usage where there is a quota, one row per
// setting field of its metadata (the rarely needed ones folded under "Advanced"), the text
// options it supports, and a footer with the status line and "Test Connection". Every field
// control is kept in the page's provider state under its settings key. GUI thread only.

#include "translation/translation_provider.h"

#include <QAbstractButton>
#include <QString>

#include <memory>
#include <utility>

class QBoxLayout;
class QLabel;

namespace velqa {

class SwitchButton;
struct ProviderState;
struct TranslationPage;

class DisclosureRow : public QAbstractButton {
    Q_OBJECT
  public:
    DisclosureRow(const QString& summary, QWidget* parent);
    QSize sizeHint() const override;
    QString summary;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

QWidget* build_provider_card(const std::shared_ptr<TranslationPage>& page, const ProviderMetadata& metadata,
                             QWidget* parent);
std::pair<QWidget*, QWidget*> build_field_row(const std::shared_ptr<ProviderState>& state, QWidget* parent,
                                              const ProviderField& field, const QString& provider_id);
std::pair<QWidget*, SwitchButton*> build_switch_row(QWidget* parent, const QString& title, const QString& description,
                                                    bool checked);
void add_split_option(const std::shared_ptr<TranslationPage>& page, QBoxLayout* layout, QWidget* parent,
                      const QString& option_name);
void add_surface_widget(QBoxLayout* layout, QWidget* widget);
QLabel* make_badge(QWidget* parent, const QString& text, bool in_use);
QString describe_provider(const ProviderMetadata& metadata);
// Puts a word joiner between the characters of every address, so it never wraps.
QString keep_urls_whole(const QString& text);

} // namespace velqa
