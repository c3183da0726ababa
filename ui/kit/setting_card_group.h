#pragma once
// A titled group of setting cards on a settings page: keeps the cards' control columns equally
// wide, folds dependent switch rows under the row above them, shows and hides cards with their
// sections and keeps its height in step with its contents. GUI thread only.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

class QLabel;

namespace velqa {

class SettingExpander;

class ExpandLayout : public QVBoxLayout {
    Q_OBJECT
  public:
    using QVBoxLayout::QVBoxLayout;
    int heightForWidth(int width) const override;
};

class SettingCardGroup : public QWidget {
    Q_OBJECT
  public:
    SettingCardGroup(const QString& title, QWidget* parent = nullptr, const QString& page_key = {});

    void addSettingCard(QWidget* card);
    void setCardVisible(QWidget* card, bool visible);
    virtual void adjust_height();
    void align_control_columns();
    int header_height() const;
    QSize minimumSizeHint() const override;

    QVBoxLayout* main_layout = nullptr;
    QLabel* title_label = nullptr;
    ExpandLayout* card_layout = nullptr;
    QString page_key;
    QList<QWidget*> cards;
    QPointer<QWidget> last_card;
    QHash<QWidget*, SettingExpander*> expanders_by_card;
    QHash<QWidget*, SettingExpander*> expanders_by_sub_card;

  protected slots:
    void _apply_theme();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void fit_own_height();
};

} // namespace velqa
