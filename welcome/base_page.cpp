/*
 * Builds the common frame of a wizard page and restyles it when the theme changes. The constructor
 * makes the header; build_body then asks the derived page for its illustration and controls, puts
 * the controls in a scroll area and subscribes to the theme manager. Text styles and the current
 * state of rows are kept as dynamic properties on the widgets themselves. apply_page_theme can
 * therefore walk the page's children and rebuild each look from what it finds there, with no list
 * of rows or labels to maintain.
 */
#include "welcome/base_page.h"

#include "ui/color_text.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"
#include "welcome/looping_demo.h"
#include "welcome/wizard_theme.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velqa {
namespace {

// Names of the dynamic properties that hold a widget's text style. The setter and the reader must
// use the same ones.
const char kRole[] = "welcomeTextRole";
const char kSize[] = "welcomeFontSize";
const char kWeight[] = "welcomeFontWeight";
const char kExtra[] = "welcomeStyleExtra";

// "primary" has no branch of its own: it takes the final return, as does a role that matches none
// of the names.
QString role_color(const WizardTheme& theme, const QString& role)
{
    if (role == QLatin1String("muted"))
        return theme.text_muted;
    if (role == QLatin1String("soft"))
        return theme.text_soft;
    if (role == QLatin1String("accent"))
        return theme.accent;
    return theme.text;
}

// indexOfMethod wants the normalized signature with its parentheses, and finds only what the
// meta-object lists: signals, slots and invokable methods.
bool offers(QObject* object, const char* signature)
{
    return object->metaObject()->indexOfMethod(signature) >= 0;
}

// A wheel over a box of the page that has not the focus scrolls the page, as over any other row.
class PageWheelFilter : public QObject {
  public:
    // The scroll area is also the parent, so the filter is destroyed with it and area_ does not
    // outlive its target while boxes still send events here.
    explicit PageWheelFilter(QScrollArea* area) : QObject(area), area_(area) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto* box = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Wheel || !box || box->hasFocus())
            return false;
        // The viewport gets the event in place of the box, and returning true stops the box from
        // seeing it and changing its choice. A box with the focus took the return above and
        // handles its own wheel.
        QCoreApplication::sendEvent(area_->viewport(), event);
        return true;
    }

  private:
    QScrollArea* area_;
};

} // namespace

// ---- illustration ------------------------------------------------------------------------

IllustrationArea::IllustrationArea(QWidget* page) : QFrame(page)
{
    // The style sheet in apply_theme selects by this name, so the background and rounded corners
    // stay on the frame and do not spread to the widgets inside.
    setObjectName(QStringLiteral("IllustrationArea"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(dialog_px(22), dialog_px(22), dialog_px(22), dialog_px(22));
    layout->setSpacing(dialog_px(12));
    layout->setAlignment(Qt::AlignCenter);
}

void IllustrationArea::apply_theme()
{
    const WizardTheme theme = WizardTheme::current();
    setStyleSheet(QStringLiteral("#IllustrationArea { background: %1; border: none; border-radius: %2px; }")
                      .arg(theme.accent_tint)
                      .arg(dialog_px(16)));
    // The labels an illustration carries left the page when the wizard moved it.
    for (QLabel* label : findChildren<QLabel*>())
        apply_welcome_text_style(label);
    update();
    if (demo)
        demo->update();
}

// Draws an L-shaped mark near each corner, over whatever the frame itself painted.
void IllustrationArea::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = parse_color(WizardTheme::current().accent);
    color.setAlpha(150);
    QPen pen(color, dialog_pxf(2), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double d = dialog_pxf(16);
    const double a = dialog_pxf(18);
    const double w = width();
    const double h = height();
    const QPointF corners[] = {{d, d}, {w - d, d}, {d, h - d}, {w - d, h - d}};
    for (const QPointF& c : corners) {
        // Both arms point inwards from the corner. At scale 1 the top left one runs (16, 34), (16,
        // 16), (34, 16); on the right the x arm turns negative, and at the bottom the y arm does.
        const double towards_x = c.x() < w / 2 ? a : -a;
        const double towards_y = c.y() < h / 2 ? a : -a;
        QPainterPath path(QPointF(c.x(), c.y() + towards_y));
        path.lineTo(c);
        path.lineTo(c.x() + towards_x, c.y());
        painter.drawPath(path);
    }
}

// ---- page --------------------------------------------------------------------------------

BasePage::BasePage(const QString& title, const QString& subtitle, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BasePage"));
    root_layout = new QVBoxLayout(this);
    root_layout->setContentsMargins(0, 0, 0, 0);
    root_layout->setSpacing(dialog_px(22));
    auto* header = new QWidget(this);
    set_class_style_sheet(header, QStringLiteral("background: transparent;"));
    auto* header_layout = new QVBoxLayout(header);
    header_layout->setContentsMargins(0, 0, 0, 0);
    header_layout->setSpacing(dialog_px(7));
    // An empty title or subtitle gets no label and its pointer stays null, so code that changes
    // the texts later has to check.
    if (!title.isEmpty()) {
        title_label = new PlainLabel(title, header);
        title_label->setWordWrap(true);
        set_welcome_text_style(title_label, QStringLiteral("primary"), 27, 700);
        header_layout->addWidget(title_label);
    }
    if (!subtitle.isEmpty()) {
        subtitle_label = new PlainLabel(subtitle, header);
        subtitle_label->setWordWrap(true);
        set_welcome_text_style(subtitle_label, QStringLiteral("muted"), 13, 400);
        header_layout->addWidget(subtitle_label);
    }
    root_layout->addWidget(header);
}

IllustrationArea* BasePage::create_illustration()
{
    return new IllustrationArea(this);
}

// Called from the BasePage constructor, the virtual calls below would reach the base versions, and
// the page would get a plain illustration and no controls. Call it once: a second call would add a
// second body and another theme connection.
void BasePage::build_body()
{
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(dialog_px(18));
    illustration = create_illustration();
    // The content comes first, because apply_theme styles the labels it finds at that moment.
    illustration->build_content();
    illustration->apply_theme();
    // The stretch factors 4 here and 5 for the scroll area divide the width between the two
    // columns.
    body->addWidget(illustration, 4);
    content_panel = new QFrame(this);
    content_panel->setObjectName(QStringLiteral("ContentPanel"));
    content_panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    content_layout = new QVBoxLayout(content_panel);
    content_layout->setContentsMargins(0, 0, 0, 0);
    content_layout->setSpacing(dialog_px(10));
    build_controls(content_layout);
    // Takes up the spare height, so that the rows stay together at the top of a tall panel.
    content_layout->addStretch();
    content_scroll = new QScrollArea(this);
    content_scroll->setObjectName(QStringLiteral("ContentScroll"));
    content_scroll->setFrameShape(QFrame::NoFrame);
    content_scroll->setWidgetResizable(true);
    content_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area now owns the panel and resizes it to the viewport. With the horizontal bar
    // switched off, wrapped labels must fit the width and grow downwards instead.
    content_scroll->setWidget(content_panel);
    // The column scrolls, so a box changes its choice by the wheel only once a click or Tab gave
    // it the focus; the wheel alone no longer gives it.
    auto* wheel = new PageWheelFilter(content_scroll);
    // Runs after build_controls, so a combo box added to the panel later gets neither the focus
    // policy nor the filter.
    for (QComboBox* box : content_panel->findChildren<QComboBox*>()) {
        box->setFocusPolicy(Qt::StrongFocus);
        box->installEventFilter(wheel);
    }
    // A gap between the rows and the scroll bar, only while there is one.
    connect(content_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this](int, int maximum) { content_layout->setContentsMargins(0, 0, maximum > 0 ? dialog_px(8) : 0, 0); });
    body->addWidget(content_scroll, 5);
    root_layout->addLayout(body, 1);
    // The page is the context object, so the connection ends with it. The signal tells only of
    // later changes, hence the direct call that follows.
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, [this] { apply_page_theme(this); });
    apply_page_theme(this);
}

WelcomeToggleSwitch::WelcomeToggleSwitch(QWidget* parent) : SwitchButton(parent)
{
    // One signal is connected straight to the other, so toggled carries the same value as
    // checkedChanged.
    connect(this, &SwitchButton::checkedChanged, this, &WelcomeToggleSwitch::toggled);
}

// ---- text styles, rows and cards -----------------------------------------------------------

void set_welcome_text_style(QWidget* widget, const QString& role, int size, int weight, const QString& extra)
{
    // The size is stored as the unscaled design size; apply_welcome_text_style scales it anew each
    // time it runs.
    widget->setProperty(kRole, role);
    widget->setProperty(kSize, size);
    widget->setProperty(kWeight, weight);
    widget->setProperty(kExtra, extra);
    apply_welcome_text_style(widget);
}

// A widget without a role is left alone, which lets callers run this over every label they find,
// styled here or not.
void apply_welcome_text_style(QWidget* widget)
{
    const QString role = widget->property(kRole).toString();
    if (role.isEmpty())
        return;
    const WizardTheme theme = WizardTheme::current();
    // toInt gives 0 for a property that was never set, so 0 means unset here and falls back to 13,
    // and the weight likewise to 400.
    const int size = widget->property(kSize).toInt() ? widget->property(kSize).toInt() : 13;
    const int weight = widget->property(kWeight).toInt() ? widget->property(kWeight).toInt() : 400;
    // Small sizes gain one design pixel before scaling: 13 becomes 14, while 27 stays 27. Because
    // of the limit, 19 and 20 both come out as 20.
    const int pixels = dialog_px(size < 20 ? size + 1 : size);
    // The extra declarations stand last, so they override an earlier one for the same property.
    // Colour and extra are filled in by a single arg call, so a percent sign in one is not taken
    // for a placeholder of the other.
    set_class_style_sheet(widget, QStringLiteral("font-size: %1px; font-weight: %2; color: %3; background: "
                                                 "transparent; border: none; %4")
                                      .arg(pixels)
                                      .arg(weight)
                                      .arg(role_color(theme, role), widget->property(kExtra).toString()));
}

// Each row but the first puts a separator above itself, so three rows have two lines between them.
// The returned label is the handle for set_list_row_current, which reaches the row through the
// label's parent.
QLabel* add_list_row(QVBoxLayout* layout, const QString& text, QWidget* control, bool first)
{
    if (!first) {
        auto* separator = new QFrame;
        separator->setObjectName(QStringLiteral("ListSeparator"));
        separator->setFixedHeight(1);
        set_class_style_sheet(separator,
                              QStringLiteral("background: %1; border: none;").arg(WizardTheme::current().separator));
        layout->addWidget(separator);
    }
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("ListRow"));
    // Has Qt draw the style sheet background on this plain widget; the tint of the current row
    // depends on it.
    row->setAttribute(Qt::WA_StyledBackground);
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(dialog_px(12), dialog_px(6), dialog_px(8), dialog_px(6));
    row_layout->setSpacing(dialog_px(16));
    auto* label = new PlainLabel(text, row);
    set_welcome_text_style(label, QStringLiteral("primary"), 13, 500);
    row_layout->addWidget(label, 1);
    row_layout->addWidget(control, 0);
    layout->addWidget(row);
    // Needs the label already inside the row. It also writes the listRowCurrent property that a
    // theme change reads back.
    set_list_row_current(label, false);
    return label;
}

SettingRow make_setting_row(const QString& title, QWidget* control, const QString& description)
{
    SettingRow out;
    out.row = new QWidget;
    out.row->setObjectName(QStringLiteral("SettingRow"));
    // Marks the card for apply_page_theme, which gives it its background and border. Rows made in
    // build_controls get them at the end of build_body; one made later has to be passed to
    // set_setting_row_current.
    out.row->setProperty("welcomeSettingRow", true);
    auto* layout = new QVBoxLayout(out.row);
    layout->setContentsMargins(dialog_px(14), dialog_px(11), dialog_px(12), dialog_px(11));
    layout->setSpacing(dialog_px(4));
    auto* top = new QHBoxLayout;
    top->setSpacing(dialog_px(12));
    out.title = new PlainLabel(title, out.row);
    set_welcome_text_style(out.title, QStringLiteral("primary"), 14, 600);
    top->addWidget(out.title);
    top->addStretch();
    top->addWidget(control);
    layout->addLayout(top);
    if (!description.isEmpty()) {
        out.description = new PlainLabel(description, out.row);
        out.description->setWordWrap(true);
        set_welcome_text_style(out.description, QStringLiteral("muted"), 12, 400);
        layout->addWidget(out.description);
    }
    return out;
}

void set_list_row_current(QLabel* label, bool current)
{
    // apply_page_theme passes on the result of findChild, which is null for a row without a label.
    if (!label)
        return;
    QWidget* row = label->parentWidget();
    if (row) {
        row->setProperty("listRowCurrent", current);
        set_class_style_sheet(row,
                              QStringLiteral("background: %1; border: none; border-radius: %2px;")
                                  .arg(current ? WizardTheme::current().accent_tint : QStringLiteral("transparent"))
                                  .arg(dialog_px(8)));
    }
    // The weight goes through the property, so a current row is still at 600 after the next theme
    // change.
    label->setProperty(kWeight, current ? 600 : 500);
    apply_welcome_text_style(label);
}

void set_setting_row_current(QWidget* row, bool current)
{
    const WizardTheme theme = WizardTheme::current();
    row->setProperty("welcomeRowCurrent", current);
    // The name in the selector keeps the border on the card; a bare declaration would also draw it
    // around the labels and the control inside.
    set_style_sheet_if_changed(row, QStringLiteral("#SettingRow { background: %1; border: 1px solid %2; "
                                                   "border-radius: %3px; }")
                                        .arg(current ? theme.accent_tint : theme.card, theme.card_border)
                                        .arg(dialog_px(10)));
}

// May run before build_body or after the illustration is gone, which is why the three members are
// checked. It passes stored states back to the setters, so colours change while the current row
// stays the same.
void apply_page_theme(BasePage* page)
{
    const WizardTheme theme = WizardTheme::current();
    page->setStyleSheet(QStringLiteral("#BasePage { background: %1; }").arg(theme.surface));
    if (page->content_panel)
        page->content_panel->setStyleSheet(QStringLiteral("#ContentPanel { background: transparent; border: none; }"));
    if (page->content_scroll)
        set_style_sheet_if_changed(page->content_scroll,
                                   QStringLiteral("#ContentScroll, #ContentScroll > QWidget { background: transparent; "
                                                  "border: none; }") +
                                       scroll_bar_style_sheet());
    // Called directly because an illustration moved to another parent is no longer reached by the
    // two searches below.
    if (page->illustration)
        page->illustration->apply_theme();
    for (QLabel* label : page->findChildren<QLabel*>())
        apply_welcome_text_style(label);
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (widget->property("welcomeSettingRow").toBool())
            set_setting_row_current(widget, widget->property("welcomeRowCurrent").toBool());
        if (widget->objectName() == QLatin1String("ListSeparator"))
            set_class_style_sheet(widget, QStringLiteral("background: %1; border: none;").arg(theme.separator));
        // findChild looks at direct children first, and add_list_row creates its label before it
        // adds the control, so the row's own text is found even if the control is or holds a
        // label.
        if (widget->objectName() == QLatin1String("ListRow"))
            set_list_row_current(widget->findChild<QLabel*>(), widget->property("listRowCurrent").toBool());
        // A widget with colours of its own joins in by declaring this method as a slot or
        // invokable. Asking first avoids the warning invokeMethod prints for a missing one.
        if (offers(widget, "apply_welcome_child_theme()"))
            QMetaObject::invokeMethod(widget, "apply_welcome_child_theme");
    }
    page->update();
}

} // namespace velqa
