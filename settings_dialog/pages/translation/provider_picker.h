#pragma once
// The chooser at the top of the translation page's "API Services" group: titled sections of
// equal chips, one per provider, in a grid of at most four columns, each chip marking whether its
// provider is the engine in use and configured; and the switcher below it that shows the card of
// the chosen provider. GUI thread only.

#include <QAbstractButton>
#include <QLayout>
#include <QList>
#include <QMap>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

class QButtonGroup;
class QLabel;
class QVBoxLayout;

namespace velqa {

class SettingsCardGroup;

class ProviderChip : public QAbstractButton {
    Q_OBJECT
  public:
    ProviderChip(const QString& id, const QString& text, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class ChipGrid : public QLayout {
  public:
    explicit ChipGrid(QWidget* parent);
    ~ChipGrid() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect& rect) override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // Places the items when apply is set; returns the height the grid needs at rect's width.
    int do_layout(const QRect& rect, bool apply) const;
    int columns_for(int width) const;

    int min_cell_width = 0;

  private:
    QList<QLayoutItem*> items_;
};

class ProviderPicker : public QWidget {
    Q_OBJECT
  public:
    explicit ProviderPicker(QWidget* parent);

    void add_section(const QString& title, const std::vector<std::pair<QString, QString>>& items);
    void select(const QString& id);
    QString chip_text(const QString& id) const;
    ProviderChip* chip(const QString& id) const { return chips_.value(id); }
    QString current_id() const { return current_id_; }
    const QList<ChipGrid*>& grids() const { return grids_; }
    void apply_style();

    std::function<void(const QString&)> on_select;

  private:
    QVBoxLayout* layout_ = nullptr;
    QButtonGroup* group_ = nullptr;
    QMap<QString, ProviderChip*> chips_;
    QList<QLabel*> titles_;
    QList<ChipGrid*> grids_;
    QString current_id_;
    int widest_chip_ = 0;
};

class PageSwitcher : public QWidget {
    Q_OBJECT
  public:
    explicit PageSwitcher(QWidget* parent);

    void add_page(QWidget* page);
    void show_page(const QStringList& keys, const QString& id, const QPointer<SettingsCardGroup>& group);
    QList<QWidget*> live_pages() const;
    int current_index() const { return current_; }

    std::function<void()> on_layout_request;

  protected:
    bool event(QEvent* event) override;

  private:
    QVBoxLayout* layout_ = nullptr;
    QList<QPointer<QWidget>> pages_;
    int current_ = 0;
};

} // namespace velqa
