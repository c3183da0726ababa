#pragma once
// Widgets of the manage dialog's forms: a checkable card with an icon, a title and a one-line
// description (the group types), a grid that lays such cards out in up to four equal columns
// and sets its own height, and the group-type icons the cards draw. They hold no clipboard
// data: the form puts the cards in a button group and reads their checked state. Sizes are
// dialog pixels, colours the kit theme's. GUI thread only.

#include <QAbstractButton>
#include <QList>
#include <QString>

class QPainter;

namespace velqa::clipboard {

// The icon keys of the four group types.
const QString& group_type_key_normal();
const QString& group_type_key_file();
const QString& group_type_key_hidden();
const QString& group_type_key_filter();

class OptionCard : public QAbstractButton {
    Q_OBJECT

  public:
    OptionCard(const QString& title, const QString& description, const QString& icon_key, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    const QString& description() const { return description_; }
    const QString& icon_key() const { return icon_key_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QString title_;
    QString description_;
    QString icon_key_;
};

class CardGrid : public QWidget {
    Q_OBJECT

  public:
    // Takes the cards over (reparents them) in this order.
    explicit CardGrid(const QList<QWidget*>& cards, QWidget* parent = nullptr);

    const QList<QWidget*>& cards() const { return cards_; }
    int spacing() const { return spacing_; }
    // The widest card that shows its texts whole: what makes four columns drop to two.
    int preferred_card_width() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QList<QWidget*> visible_cards() const;
    int card_height(const QList<QWidget*>& visible) const;

    QList<QWidget*> cards_;
    int spacing_;
};

// Draws the key's icon ("file" bolt, "hidden" struck eye, "filter" funnel, anything else a
// folder) in the colour, its alpha dropped, scaled into target. One SVG renderer per key and
// colour, built on first use and kept until exit.
void render_group_type_icon(QPainter* painter, const QRectF& target, const QString& icon_key, const QColor& color);
// How many icon renderers exist (for tests of the cache).
int group_type_icon_renderer_count();

} // namespace velqa::clipboard
