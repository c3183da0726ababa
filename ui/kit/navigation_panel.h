#pragma once
// The kit's vertical side navigation: checkable item rows keyed by route key in a scrolling
// column, separators, rows pinned below it, and foldable sub-item lists under scrolling items,
// with one gliding selection indicator. It reports presses, arrow requests and hovering and
// leaves every decision to its owner, which answers through the setters. GUI thread only.

#include "ui/kit/fluent_icon.h"
#include "ui/kit/fold_box.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QButtonGroup;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace velqa {

class NavIndicator;
class NavItemButton;
class NavSubButton;

enum class NavigationItemPosition { Scroll = 0, Bottom = 1 };

class NavContent : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;
    std::function<QColor()> backgroundProvider;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class NavSubList : public FoldBox {
    Q_OBJECT
  public:
    explicit NavSubList(QWidget* parent);
    void setItems(const QList<QString>& texts, const std::function<void(int)>& callback);
    QList<QString> texts() const;

    std::vector<NavSubButton*> buttons;
    QVBoxLayout* layout = nullptr;
};

class NavigationInterface : public QWidget {
    Q_OBJECT
  public:
    explicit NavigationInterface(QWidget* parent = nullptr);

    QPushButton* addItem(const QString& key, const IconArg& icon, const QString& text,
                         std::function<void()> on_click = {},
                         NavigationItemPosition position = NavigationItemPosition::Scroll,
                         const QString& tool_tip = {});
    void addSeparator();
    void setSubItems(const QString& key, const QList<QString>& texts);
    void setItemExpandable(const QString& key, bool expandable);
    void setItemExpanded(const QString& key, bool expanded, bool animate);
    bool isItemExpanded(const QString& key) const;
    void setCurrentItem(const QString& key);
    void clearCurrentItem();
    void setCurrentSubItem(const QString& key, int index);
    void clearSubItemSelection();
    void setHighlightedItem(const QString& key);
    int subItemCount(const QString& key) const;
    QList<QString> subItemTexts(const QString& key) const;
    void setBackgroundProvider(std::function<QColor()> provider);

    Q_INVOKABLE void _apply_theme();

    // Written by the owner (the width it reserves for the panel and a spare offset); the
    // panel never reads them.
    int reserved_width = 0;
    int reserved_offset = 0;

    QMap<QString, NavItemButton*> items;
    QMap<QString, IconArg> icons;
    QMap<QString, bool> expandedKeys;
    QMap<QString, NavSubList*> subLists;
    QString currentKey;
    QString currentSubKey;
    int currentSubIndex = -1;
    QString highlightKey;
    QPointer<QWidget> pendingVisible;
    QButtonGroup* group = nullptr;
    QScrollArea* scrollArea = nullptr;
    NavContent* content = nullptr;
    NavIndicator* indicator = nullptr;
    QVBoxLayout* mainLayout = nullptr;
    QVBoxLayout* itemLayout = nullptr;
    QVBoxLayout* bottomLayout = nullptr;

  signals:
    void arrowClicked(const QString& key);
    void subItemClicked(const QString& key, int index);
    void itemHovered(const QString& key);

  private:
    void updateItemIcon(const QString& key);
    void refreshItemHighlights();
    void foldSubList(NavSubList* list, bool expanded, bool animate);
    void ensurePendingVisible();
    void onPressed(const QString& key, const std::function<void()>& on_click);
    void onClicked(const QString& key);
    void scrollToRow(QWidget* row, int y_margin = 0);
    NavItemButton* scrollingRow(const QString& key) const;
};

} // namespace velqa
