#pragma once
// The pieces every settings page is built from: the page's scroll area and painted content, the
// card group that keeps its height in step with its cards, the switch, the plain card, the hint
// row, text styles that follow the light or dark theme, a wheel filter that keeps the wheel
// scrolling the page rather than changing values, and the menu style of the settings windows.
// Lengths go through the dialog scale. GUI thread only.

#include "ui/kit/fluent_icon.h"
#include "ui/kit/setting_card_group.h"
#include "ui/kit/setting_cards.h"
#include "ui/kit/switch_button.h"
#include "ui/kit/themed_text_styles.h"

#include <QString>
#include <QVariant>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace velqa {

class PageContext;

class SettingsCardGroup : public SettingCardGroup {
    Q_OBJECT
  public:
    SettingsCardGroup(const QString& title, QWidget* parent = nullptr, const QString& category = {});
    void adjust_height() override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
};

class ToggleSwitch : public SwitchButton {
    Q_OBJECT
  public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
};

class WhiteCard : public CardSurface {
    Q_OBJECT
  public:
    explicit WhiteCard(QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;
};

class WheelPassThrough : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class PageContent : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

struct PageScroll {
    QScrollArea* area = nullptr;
    PageContent* content = nullptr;
};

PageScroll make_page_scroll(PageContext* context);
int page_bottom_margin();
QWidget* make_hint_row(QWidget* parent, const QString& text);
// An SVG file name becomes its full path; every other icon is copied as it is.
IconArg resolve_icon(const IconArg& icon);
QLabel* make_search_title_label(QWidget* owner, const QString& text);
void fit_min_width(QWidget* widget, int minimum, int extra);
void install_wheel_pass_through(QWidget* root);

} // namespace velqa
