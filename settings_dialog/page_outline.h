#pragma once
// The outline of the settings pages in the side navigation: the titled sections of a page (its
// card groups) are the sub-items under the page's item. The outline keeps them in step with the
// page's layout, marks the section in view while the user scrolls, scrolls smoothly to a section
// whose sub-item is clicked (opening its page first when it belongs to another), expands an item
// when its arrow is clicked (building the page first), and serves the search's jumps. Every page
// and section is held weakly: a destroyed one counts as absent. GUI thread only.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantAnimation>

#include <functional>
#include <vector>

class QScrollArea;
class QTimer;
class QWidget;

namespace velqa {

class NavigationInterface;

class PageOutline : public QObject {
    Q_OBJECT
  public:
    struct Section {
        QPointer<QWidget> widget;
        QString title;
    };
    struct Collected {
        std::vector<Section> sections;
        std::vector<QPointer<QWidget>> titled;
    };

    PageOutline(NavigationInterface* navigation, QObject* parent);

    // Supplied by the dialog.
    std::function<QScrollArea*(const QString& route_key)> page_for;
    std::function<void(const QString& route_key)> open_page;
    std::function<void(const QString& route_key, std::function<void()> done)> load_page;

    // page null and key empty for a page without an outline.
    void set_page(QScrollArea* page, const QString& route_key);
    void refresh_item(const QString& route_key);
    void scroll_to_section_of(QWidget* widget);
    void select_section_of(QWidget* widget);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The sorted sections and every titled section widget of a page.
    static Collected collect_sections(QScrollArea* page);

    // Read by tests.
    const std::vector<Section>& current_sections() const { return sections_; }
    int current_index() const { return applied_index_; }
    bool animating() const { return scroll_animation_.state() == QAbstractAnimation::Running; }
    int animation_duration() const { return scroll_animation_.duration(); }

  private:
    void toggle(const QString& route_key);
    void open_section(const QString& route_key, int index);
    void rebuild();
    void scroll_to_section(int index);
    void update_current_section();
    void expand_item(const QString& route_key);
    int scroll_target(int index) const;
    int section_top(const Section& section) const;
    int index_of_widget(QWidget* widget) const;
    void animation_step(double progress);
    void user_scrolled();
    void start_refresh();
    void stop_animation();

    NavigationInterface* navigation_ = nullptr;
    QPointer<QScrollArea> page_;
    QString route_key_;
    std::vector<Section> sections_;
    std::vector<QPointer<QWidget>> watched_;
    QPointer<QWidget> watched_content_;
    QMetaObject::Connection scroll_connection_;
    int applied_index_ = -1;
    int selected_index_ = -1;
    bool programmatic_ = false;
    QString pending_title_;
    QSet<QString> pending_expand_;
    int start_value_ = 0;
    int target_index_ = -1;
    QTimer* refresh_timer_ = nullptr;
    QVariantAnimation scroll_animation_;
};

} // namespace velqa
