/*
 * Lets the user set one colour through a saturation/value square, sliders, text fields or a pick
 * from the screen, and keeps all of them in agreement. The state is held twice: hue_, saturation_
 * and value_ as fractions, and current_ as the 8-bit colour derived from or converted into them.
 * Every change updates the fractions first where they are affected and then goes through
 * set_color, which refreshes the controls and emits currentColorChanged. The ColorSource passed
 * along names the control being used, so that its own content is not rewritten under the user's
 * hand. Screen picking is a separate state between start_picking and stop_picking, during which
 * the dialog holds the mouse and the keyboard.
 */
#include "toolbar/color_picker_dialog.h"

#include "core/window_helpers.h"
#include "toolbar/color_widgets.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/fluent_dialog.h"
#include "ui/kit/fluent_title_bar.h"
#include "ui/kit/inputs.h"
#include "ui/kit/kit_style.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

const char* const kColorPickerContext = "ColorPickerDialog";

// The format last chosen, for the next dialog of this process.
int remembered_format = 0;

QString picker_text(const char* text)
{
    return velqa::tr(text, kColorPickerContext);
}

// The format chooser: painted in the theme's control look.
class FormatCombo : public QComboBox {
  public:
    using QComboBox::QComboBox;

  protected:
    void paintEvent(QPaintEvent*) override
    {
        const UIThemeTokens& tokens = theme_tokens();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool hovered = underMouse();
        QColor border = parse_color(tokens.control_stroke);
        // Focus or an open list wins over hover, so the accent border stays while the mouse is on
        // the control.
        if (hasFocus() || view()->isVisible())
            border = parse_color(tokens.accent);
        else if (hovered)
            border = parse_color(tokens.strong_stroke);
        painter.setPen(QPen(border, 1));
        painter.setBrush(parse_color(hovered ? tokens.control_fill_hover : tokens.control_fill));
        // The half-pixel inset puts the one-pixel pen on whole pixels; on integer coordinates the
        // antialiasing would smear it over two.
        painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), dialog_pxf(4), dialog_pxf(4));
        painter.setPen(parse_color(isEnabled() ? tokens.text_primary : tokens.text_disabled));
        painter.setFont(font());
        painter.drawText(QRect(dialog_px(9), 0, width() - dialog_px(9), height()), Qt::AlignLeft | Qt::AlignVCenter,
                         currentText());
        const double a = dialog_pxf(3.6);
        const double x = width() - dialog_pxf(11.5);
        const double y = height() / 2.0;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(
            QPen(parse_color(tokens.text_secondary), dialog_pxf(1.5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF chevron[] = {{x - a, y - a / 2}, {x, y + a / 2}, {x + a, y - a / 2}};
        painter.drawPolyline(chevron, 3);
    }
};

// Fixed to one pixel across and free along its length. The colour comes later, from the style
// sheet set in apply_theme.
QFrame* make_separator(QWidget* parent, bool vertical)
{
    auto* frame = new QFrame(parent);
    if (vertical)
        frame->setFixedWidth(1);
    else
        frame->setFixedHeight(1);
    return frame;
}

QLineEdit* make_input(QWidget* parent, int max_length)
{
    auto* input = new LineEdit(parent);
    input->setAlignment(Qt::AlignCenter);
    // Lets the fields shrink and share the width of the row evenly by their stretch factors.
    input->setMinimumWidth(0);
    input->setMaxLength(max_length);
    return input;
}

QHBoxLayout* padded_row(int spacing)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(dialog_px(9), 0, dialog_px(9), 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace

// The order matters. build runs before connect_parts because filling the format list changes its
// index, and the connected handler would then overwrite remembered_format before it is read. As no
// handler ran, update_input_layout is called by hand. The first colour comes after that, since
// set_color writes to every control. An invalid initial colour becomes white.
ColorPickerDialog::ColorPickerDialog(const QColor& initial, bool show_alpha, QWidget* parent)
    : FrostedFramelessDialog(parent), show_alpha_(show_alpha)
{
    build();
    connect_parts();
    apply_dialog_scale_recursive(this);
    update_input_layout();
    apply_theme();
    set_from_color(initial.isValid() ? initial : QColor(Qt::white), ColorSource::External);
    setFixedWidth(dialog_px(260));
    adjustSize();
    setFocusPolicy(Qt::StrongFocus);
    // Focus goes to the dialog itself rather than to a text field, so Space starts a pick at once.
    setFocus();
}

ColorPickerDialog::~ColorPickerDialog()
{
    // Gives back the mouse and keyboard if the dialog is deleted in the middle of a pick. The
    // child widgets still exist here, so the eyedropper button can be reset.
    stop_picking();
}

void ColorPickerDialog::build()
{
    scale_dialog_font(this);
    auto* bar = new FluentTitleBar(this);
    apply_dialog_scale(bar);
    setTitleBar(bar);
    bar->minimize_button->hide();
    bar->maximize_button->hide();
    setWindowTitle(picker_text("Select Color"));

    square_ = new ColorSquare(this);
    square_->setFixedSize(dialog_px(260), dialog_px(199) + 2 * dialog_px(8));
    eyedropper_ = new QToolButton(this);
    eyedropper_->setCheckable(true);
    eyedropper_->setCursor(Qt::PointingHandCursor);
    eyedropper_->setFixedSize(dialog_px(32), dialog_px(33));
    eyedropper_->setToolTip(picker_text("Pick color from screen") + "\n" + picker_text("Click to pick; Esc to cancel"));
    // The interval in milliseconds of the cursor polling; the timer runs only during a pick.
    tracking_timer_.setInterval(30);

    hue_slider_ = new ColorSlider(ColorSlider::Hue, this);
    hue_slider_->setToolTip(picker_text("Hue"));
    alpha_slider_ = new ColorSlider(ColorSlider::Opacity, this);
    alpha_slider_->setToolTip(picker_text("Opacity"));
    // Without alpha the slider and its field are created but hidden, so the rest of the code can
    // write to them without null checks.
    alpha_slider_->setVisible(show_alpha_);

    QFont input_font = font();
    input_font.setPixelSize(dialog_px(14));
    format_combo_ = new FormatCombo(this);
    format_combo_->setAttribute(Qt::WA_Hover);
    format_combo_->setFont(input_font);
    format_combo_->setCursor(Qt::PointingHandCursor);
    const std::pair<const char*, ColorTextFormat> formats[] = {{"Hex", ColorTextFormat::Hex},
                                                               {"RGB", ColorTextFormat::Rgb},
                                                               {"HSV", ColorTextFormat::Hsv},
                                                               {"HSL", ColorTextFormat::Hsl}};
    for (const auto& [label, format] : formats)
        format_combo_->addItem(QString::fromLatin1(label), int(format));
    // findData returns -1 for a value that is not in the list; max turns that into the first
    // entry.
    format_combo_->setCurrentIndex(std::max(0, format_combo_->findData(remembered_format)));
    format_combo_->setFixedSize(dialog_px(61), dialog_px(30));

    value_group_ = new QFrame(this);
    value_group_->setObjectName(QStringLiteral("valueGroup"));
    value_group_->setFixedHeight(dialog_px(30));
    auto* group_layout = new QHBoxLayout(value_group_);
    group_layout->setContentsMargins(1, 1, 1, 1);
    group_layout->setSpacing(0);
    hex_input_ = make_input(value_group_, 9);
    group_layout->addWidget(hex_input_, 1);
    static const QRegularExpression component_pattern(QStringLiteral("\\d{0,3}"));
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            component_separators_[i - 1] = make_separator(value_group_, true);
            group_layout->addWidget(component_separators_[i - 1]);
        }
        component_inputs_[i] = make_input(value_group_, 3);
        // This limits the length, not the range: 999 can be typed, and parse_color_text decides
        // whether the three numbers make a colour.
        component_inputs_[i]->setValidator(new QRegularExpressionValidator(component_pattern, component_inputs_[i]));
        group_layout->addWidget(component_inputs_[i], 1);
    }
    alpha_separator_ = make_separator(value_group_, true);
    group_layout->addWidget(alpha_separator_);
    // 32767 is QLineEdit's own default, so here the validator alone limits the text. It lets
    // through forms such as " 50 % ", which parse_alpha_text reads as 50.
    alpha_input_ = make_input(value_group_, 32767);
    alpha_input_->setFixedWidth(dialog_px(48));
    static const QRegularExpression alpha_pattern(QStringLiteral("\\s*\\d{0,3}\\s*%?\\s*"));
    alpha_input_->setValidator(new QRegularExpressionValidator(alpha_pattern, alpha_input_));
    alpha_input_->setToolTip(picker_text("Opacity"));
    group_layout->addWidget(alpha_input_);
    alpha_separator_->setVisible(show_alpha_);
    alpha_input_->setVisible(show_alpha_);
    // The dialog watches the fields to light the shared frame on focus and to stop Enter on
    // invalid text.
    for (QLineEdit* input : all_inputs())
        input->installEventFilter(this);

    line_ = make_separator(this, false);
    ok_button_ = new QPushButton(picker_text("OK"), this);
    ok_button_->setDefault(true);
    cancel_button_ = new QPushButton(picker_text("Cancel"), this);
    // Otherwise a focused Cancel would become the default button and take Enter from OK.
    cancel_button_->setAutoDefault(false);
    const QFontMetrics metrics(input_font);
    // Both buttons get the width of the wider label plus padding, at least 60. At scale 1, a label
    // of 70 pixels makes both 86 wide. The font measured here has the size that apply_theme sets
    // for the buttons.
    int button_width = dialog_px(60);
    for (QPushButton* button : {ok_button_, cancel_button_}) {
        button->setCursor(Qt::PointingHandCursor);
        button_width = std::max(button_width, metrics.horizontalAdvance(button->text()) + 2 * dialog_px(8));
    }
    ok_button_->setFixedSize(button_width, dialog_px(31));
    cancel_button_->setFixedSize(button_width, dialog_px(31));

    auto* main = new QVBoxLayout(this);
    // The 8 taken off the top margin is one of the two added to the square's height: at scale 1
    // the widget starts at 27, and a 199-high area centred in it starts at 35.
    main->setContentsMargins(0, dialog_px(35) - dialog_px(8), 0, dialog_px(9));
    main->setSpacing(0);
    main->addWidget(square_);
    main->addSpacing(dialog_px(12));
    auto* slider_row = padded_row(dialog_px(6));
    slider_row->addWidget(eyedropper_, 0, Qt::AlignVCenter);
    auto* sliders = new QVBoxLayout;
    sliders->setSpacing(0);
    sliders->addWidget(hue_slider_);
    sliders->addWidget(alpha_slider_);
    slider_row->addLayout(sliders, 1);
    main->addLayout(slider_row);
    main->addSpacing(dialog_px(2));
    auto* value_row = padded_row(0);
    value_row->addWidget(format_combo_);
    value_row->addWidget(value_group_, 1);
    main->addLayout(value_row);
    main->addSpacing(dialog_px(6));
    auto* line_row = padded_row(0);
    line_row->addWidget(line_);
    main->addLayout(line_row);
    main->addSpacing(dialog_px(7));
    auto* buttons = padded_row(dialog_px(5));
    buttons->addStretch();
    buttons->addWidget(ok_button_);
    buttons->addWidget(cancel_button_);
    main->addLayout(buttons);
}

// The handlers of the square and the hue slider change only their own fractions and leave the
// others alone. The text fields use textEdited, which setText does not emit, so the rewriting done
// by sync_inputs cannot start another round.
void ColorPickerDialog::connect_parts()
{
    connect(square_, &ColorSquare::sv_changed, this, [this](double s, double v) {
        saturation_ = s;
        value_ = v;
        update_from_hsv(ColorSource::Square);
    });
    connect(hue_slider_, &ColorSlider::value_changed, this, [this](double v) {
        hue_ = v;
        update_from_hsv(ColorSource::HueSlider);
    });
    connect(alpha_slider_, &ColorSlider::value_changed, this, [this](double v) {
        QColor c = current_;
        // Turns the fraction into 8 bits: 0.5 gives 127.5, rounded to 128. The change is made on a
        // copy because set_color compares it with current_.
        c.setAlpha(int(std::lround(v * 255)));
        set_color(c, ColorSource::AlphaSlider);
    });
    connect(format_combo_, &QComboBox::currentIndexChanged, this, [this] {
        // Stored at once, so the next dialog opens with this format even if this one is cancelled.
        // The fields are refilled because their text still belongs to the previous format.
        remembered_format = int(format());
        update_input_layout();
        sync_inputs(ColorSource::External);
    });
    connect(hex_input_, &QLineEdit::textEdited, this, [this] { apply_text(true); });
    // Leaving the field or pressing Enter settles what live typing held back, such as three hex
    // digits. apply_text reads the fields of the current format, hence the check. The sync then
    // replaces any unusable leftover with the current colour.
    connect(hex_input_, &QLineEdit::editingFinished, this, [this] {
        if (format() == ColorTextFormat::Hex)
            apply_text(false);
        sync_inputs(ColorSource::External);
    });
    for (QLineEdit* input : component_inputs_) {
        connect(input, &QLineEdit::textEdited, this, [this] { apply_text(true); });
        connect(input, &QLineEdit::editingFinished, this, [this] { sync_inputs(ColorSource::External); });
    }
    connect(alpha_input_, &QLineEdit::textEdited, this, [this] {
        // Text that is not a whole percentage from 0 to 100 leaves the colour alone. 50 gives
        // 127.5, so alpha 128, which sync_inputs shows as 50% again.
        if (const auto percent = parse_alpha_text()) {
            QColor c = current_;
            c.setAlpha(int(std::lround(*percent * 255.0 / 100)));
            set_color(c, ColorSource::AlphaText);
        }
    });
    connect(alpha_input_, &QLineEdit::editingFinished, this, [this] { sync_inputs(ColorSource::External); });
    connect(eyedropper_, &QToolButton::clicked, this, &ColorPickerDialog::start_picking);
    connect(&tracking_timer_, &QTimer::timeout, this, &ColorPickerDialog::track_cursor);
    // Space starts a pick and, during one, takes the colour under the cursor.
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    space->setContext(Qt::WidgetWithChildrenShortcut);
    connect(space, &QShortcut::activated, this, [this] {
        if (!picking_)
            return eyedropper_->click();
        stop_picking();
        pick_at(QCursor::pos());
    });
    connect(ok_button_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, [this] { apply_theme(); });
}

ColorTextFormat ColorPickerDialog::format() const
{
    return ColorTextFormat(format_combo_->currentData().toInt());
}

// Converts a colour into the fractions, keeping what the colour cannot tell. Black has neither hue
// nor saturation, so both stay; a grey reports a negative hue, so the old hue stays. Raising the
// value or saturation afterwards returns to the hue the user had.
void ColorPickerDialog::set_from_color(const QColor& color, ColorSource source)
{
    const QColor hsv = color.toHsv();
    const double v = hsv.valueF();
    if (v > 0) {
        saturation_ = hsv.hsvSaturationF();
        const double h = hsv.hsvHueF();
        // Hue 0 and hue 1 are the same red. A slider standing at its far end would jump to the
        // other end without this test.
        if (h >= 0 && !(h == 0 && hue_ == 1))
            hue_ = h;
    }
    value_ = v;
    const QColor rgb = color.toRgb();
    // Rebuilt from 8-bit RGB parts because QColor's comparison also looks at the colour model and
    // at finer component values; otherwise set_color would see changes where there are none.
    set_color(QColor(rgb.red(), rgb.green(), rgb.blue(), rgb.alpha()), source);
}

// The other direction: derives the 8-bit colour from the fractions. They are not read back from
// the rounded result, so dragging the value to 0 and up again loses no hue. Alpha is carried over
// from current_, or is 255 before there is a colour.
void ColorPickerDialog::update_from_hsv(ColorSource source)
{
    const QColor hsv = QColor::fromHsvF(float(hue_), float(saturation_), float(value_), 1).toRgb();
    QColor c(hsv.red(), hsv.green(), hsv.blue());
    c.setAlpha(current_.isValid() ? current_.alpha() : 255);
    set_color(c, source);
}

// The single point where current_ changes. The square and hue slider are set from the fractions,
// not from the argument, so a caller that changes more than alpha must update hue_, saturation_
// and value_ first.
void ColorPickerDialog::set_color(QColor color, ColorSource source)
{
    if (!show_alpha_)
        color.setAlpha(255);
    const double h = std::clamp(hue_, 0.0, 1.0);
    const double s = std::clamp(saturation_, 0.0, 1.0);
    const double v = std::clamp(value_, 0.0, 1.0);
    if (square_->hue != h || square_->saturation != s || square_->value != v) {
        square_->hue = h;
        square_->saturation = s;
        square_->value = v;
        square_->update();
    }
    hue_slider_->set_value_silent(h);
    if (alpha_slider_->color != color) {
        alpha_slider_->color = color;
        alpha_slider_->update();
    }
    // While the user drags this slider its position is left alone: 0.5 is stored as 128, and
    // writing back 128 / 255 would nudge it to about 0.502.
    if (source != ColorSource::AlphaSlider)
        alpha_slider_->set_value_silent(color.alpha() / 255.0);
    const bool changed = color != current_;
    // current_ is assigned before sync_inputs, which reads it, and the signal comes last, when all
    // the controls already agree. A colour equal to the old one still refreshes them but is not
    // announced.
    current_ = color;
    sync_inputs(source);
    if (changed)
        emit currentColorChanged(current_);
}

// Writes the current colour into the fields, except those the user is typing in: Text spares the
// colour fields, AlphaText the opacity. External rewrites both.
void ColorPickerDialog::sync_inputs(ColorSource source)
{
    auto set_text = [](QLineEdit* input, const QString& text) {
        // setText moves the cursor to the end and clears the undo history, so equal text is not
        // set again.
        if (input->text() != text)
            input->setText(text);
    };
    if (source != ColorSource::Text) {
        const ColorTextFormat f = format();
        const QColor shown =
            f == ColorTextFormat::Hsv ? QColor::fromHsvF(float(hue_), float(saturation_), float(value_), 1) : current_;
        const QString text = format_color_text(shown, f, hue_);
        if (f == ColorTextFormat::Hex) {
            set_text(hex_input_, text);
        } else {
            // Splits the text into bare numbers, as the component fields accept digits only: "210,
            // 50%, 80%" fills 210, 50 and 80.
            const QStringList parts = QString(text).remove(QLatin1Char('%')).split(QStringLiteral(", "));
            for (int i = 0; i < 3 && i < parts.size(); ++i)
                set_text(component_inputs_[i], parts[i]);
        }
    }
    if (source != ColorSource::AlphaText)
        set_text(alpha_input_, QStringLiteral("%1%").arg(std::lround(current_.alpha() * 100.0 / 255)));
}

QString ColorPickerDialog::input_text() const
{
    if (format() == ColorTextFormat::Hex)
        return hex_input_->text();
    // Joined with the same separator that sync_inputs splits on.
    return QStringList{component_inputs_[0]->text(), component_inputs_[1]->text(), component_inputs_[2]->text()}.join(
        QStringLiteral(", "));
}

// Trims twice because a space may stand before the percent sign: "50 %" loses the sign, then the
// space. Empty text and values above 100 give no result.
std::optional<int> ColorPickerDialog::parse_alpha_text() const
{
    QString text = alpha_input_->text().trimmed();
    if (text.endsWith(QLatin1Char('%')))
        text.chop(1);
    text = text.trimmed();
    bool ok = false;
    const int percent = text.toInt(&ok, 10);
    if (!ok || percent < 0 || percent > 100)
        return std::nullopt;
    return percent;
}

// Takes over the typed colour if it parses, and otherwise leaves the current one as it is. live is
// true for each keystroke and false once editing has finished, when a three-digit hex value is
// accepted as well.
void ColorPickerDialog::apply_text(bool live)
{
    const ColorTextFormat f = format();
    ColorParseResult parsed = parse_color_text(f, input_text());
    if (!parsed.valid)
        return;
    if (live && f == ColorTextFormat::Hex && QString(hex_input_->text()).remove(QLatin1Char('#')).trimmed().size() == 3)
        return; // three digits may still become six
    if (f == ColorTextFormat::Hsv) {
        // The fractions are taken straight from the fields, because a conversion through RGB would
        // lose them: 210, 0, 50 is a grey, yet hue_ becomes 210 / 360, about 0.583, and is there
        // when saturation is raised.
        hue_ = component_inputs_[0]->text().toDouble() / 360;
        saturation_ = component_inputs_[1]->text().toDouble() / 100;
        value_ = component_inputs_[2]->text().toDouble() / 100;
        update_from_hsv(ColorSource::Text);
        return;
    }
    // Text without an alpha part must not reset the opacity.
    if (!parsed.has_alpha)
        parsed.color.setAlpha(current_.alpha());
    // Skipping an equal colour also keeps the exact fractions, which set_from_color would replace
    // with values from the rounded RGB.
    if (parsed.color != current_)
        set_from_color(parsed.color, ColorSource::Text);
}

void ColorPickerDialog::update_input_layout()
{
    const ColorTextFormat f = format();
    const bool hex = f == ColorTextFormat::Hex;
    hex_input_->setVisible(hex);
    for (QLineEdit* input : component_inputs_)
        input->setVisible(!hex);
    for (QFrame* separator : component_separators_)
        separator->setVisible(!hex);
    const char* const rgb[] = {"R", "G", "B"};
    const char* const hsv[] = {"H (0–360)", "S (0–100%)", "V (0–100%)"};
    const char* const hsl[] = {"H (0–360)", "S (0–100%)", "L (0–100%)"};
    // Hex also ends up with the last set of names, which has no effect because its component
    // fields are hidden.
    const char* const* names = f == ColorTextFormat::Rgb ? rgb : f == ColorTextFormat::Hsv ? hsv : hsl;
    for (int i = 0; i < 3; ++i) {
        component_inputs_[i]->setToolTip(QString::fromUtf8(names[i]));
        component_inputs_[i]->setAccessibleName(QString::fromUtf8(names[i]));
    }
}

QList<QLineEdit*> ColorPickerDialog::all_inputs() const
{
    return {hex_input_, component_inputs_[0], component_inputs_[1], component_inputs_[2], alpha_input_};
}

// The opacity field is judged by itself. Any other field is judged by the whole colour text, so
// one bad component makes all three invalid.
bool ColorPickerDialog::input_text_valid(QObject* input) const
{
    if (input == alpha_input_)
        return parse_alpha_text().has_value();
    return parse_color_text(format(), input_text()).valid;
}

// Handles input during a pick; true means the event goes no further. Moves preview the colour,
// while a mouse release, Space or Enter ends the pick with the colour under the cursor. Picking is
// stopped first, so listeners to the colour change run with the mouse and keyboard already
// released.
bool ColorPickerDialog::filter_picking_event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        stop_picking();
        pick_at(QCursor::pos());
        return true;
    case QEvent::MouseMove:
        pick_at(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Cancel)) {
            stop_picking();
            // The fractions are restored before set_color, which positions the controls from them.
            // Deriving them from the saved colour would lose the hue of a grey.
            hue_ = saved_hue_;
            saturation_ = saved_saturation_;
            value_ = saved_value_;
            set_color(saved_color_, ColorSource::External);
        } else if (key->key() == Qt::Key_Space) {
            stop_picking();
            pick_at(QCursor::pos());
        } else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            stop_picking();
            pick_at(QCursor::pos());
            accept();
        }
        // All other keys are swallowed too. Esc in particular must end only the pick and not go on
        // to reject the dialog.
        return true;
    }
    default:
        return false;
    }
}

bool ColorPickerDialog::filter_input_event(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        bool focused = false;
        // All the fields are asked, not just the sender: when focus moves from one to another, the
        // frame stays lit.
        for (QLineEdit* input : all_inputs())
            focused = focused || input->hasFocus();
        value_group_->setProperty("focused", focused);
        // Style sheet rules on a dynamic property are evaluated when a widget is polished, so the
        // new value shows only after this pair of calls.
        value_group_->style()->unpolish(value_group_);
        value_group_->style()->polish(value_group_);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter on unusable text puts the current colour back and stops there; passed on, it would
    // press the default OK button. With valid text Enter goes through, so the field finishes
    // editing before the dialog accepts.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !input_text_valid(watched)) {
        sync_inputs(ColorSource::External);
        return true;
    }
    return false;
}

bool ColorPickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The dialog filters its own events only during a pick. Events that the picking filter
    // declines, such as painting, take the normal way below.
    if (watched == this && picking_ && filter_picking_event(event))
        return true;
    const QList<QLineEdit*> inputs = all_inputs();
    if (std::find(inputs.begin(), inputs.end(), watched) != inputs.end())
        return filter_input_event(watched, event);
    return FrostedFramelessDialog::eventFilter(watched, event);
}

// accept and reject both end here, so the grabs are released on either way out. The chosen colour
// is stored before the signal and before the base class closes the dialog; a cancel leaves
// selected_ untouched.
void ColorPickerDialog::done(int result)
{
    stop_picking();
    if (result == QDialog::Accepted) {
        selected_ = current_;
        emit colorSelected(selected_);
    }
    FrostedFramelessDialog::done(result);
}

void ColorPickerDialog::showEvent(QShowEvent* event)
{
    FrostedFramelessDialog::showEvent(event);
    set_window_topmost(winId(), true);
}

void ColorPickerDialog::paintEvent(QPaintEvent*)
{
    // QRect::bottom() is the last row inside the rectangle: a 28-high bar at 0 has bottom 27, so
    // the content starts at 28. Without a title bar it starts at 0.
    const int top = title_bar ? title_bar->geometry().bottom() + 1 : 0;
    paint_dialog_frame(this, surface_radius(), QRect(0, top, width(), height() - top), theme_tokens().layer_fill);
}

// Enters the picking state. A second call returns at once, as it would replace the saved colour
// with one already picked. The colour and its fractions are saved before the first pick changes
// them, so that Esc can restore them.
void ColorPickerDialog::start_picking()
{
    if (picking_)
        return;
    picking_ = true;
    saved_color_ = current_;
    saved_hue_ = hue_;
    saved_saturation_ = saturation_;
    saved_value_ = value_;
    eyedropper_->setChecked(true);
    installEventFilter(this);
    state_connection_ =
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            // When another application becomes active the grabs must not stay in force. The pick
            // ends there and the last colour seen is kept.
            if (s != Qt::ApplicationActive)
                stop_picking();
        });
    grabMouse(Qt::CrossCursor);
    last_cursor_ = QPoint(0, 0);
    // A mouse grab may not report moves over windows of other programs, so the cursor is polled as
    // well.
    tracking_timer_.start();
    grabKeyboard();
    saved_mouse_tracking_ = hasMouseTracking();
    // With tracking on, moves arrive without a pressed button; the earlier setting is put back
    // when picking stops.
    setMouseTracking(true);
    // Shows the colour under the cursor right away instead of waiting for the first move or tick.
    pick_at(QCursor::pos());
}

// Undoes everything start_picking set up and does nothing when no pick is running, so done, the
// destructor and the event handlers can all call it freely. It does not touch the colour;
// restoring that is left to the Esc branch.
void ColorPickerDialog::stop_picking()
{
    if (!picking_)
        return;
    picking_ = false;
    removeEventFilter(this);
    disconnect(state_connection_);
    releaseMouse();
    tracking_timer_.stop();
    releaseKeyboard();
    setMouseTracking(saved_mouse_tracking_);
    eyedropper_->setChecked(false);
}

void ColorPickerDialog::track_cursor()
{
    const QPoint position = QCursor::pos();
    if (position == last_cursor_)
        return;
    last_cursor_ = position;
    // Positions over the dialog are left to the mouse-move events, which it receives itself. The
    // position is remembered before this test, so a resting cursor costs no screen grab.
    if (frameGeometry().contains(position))
        return;
    pick_at(position);
}

void ColorPickerDialog::pick_at(QPoint global)
{
    QScreen* screen = QGuiApplication::screenAt(global);
    // A point that lies on no screen, possible with screens of unequal size, falls back to the
    // primary one.
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    // The grab takes coordinates relative to the screen: with a screen starting at (1920, 0), the
    // global point (2000, 50) becomes (80, 50).
    const QPoint local = global - screen->geometry().topLeft();
    const QImage image = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
    // A failed grab yields a null image; the current colour then stays.
    if (image.isNull())
        return;
    QColor color = image.pixelColor(0, 0);
    // A screen pixel says nothing about opacity, so the chosen one is kept.
    color.setAlpha(current_.alpha());
    set_from_color(color, ColorSource::External);
}

// Sets the sizes and style sheets that depend on the theme, once during construction and again on
// each theme change. It touches nearly every control, so build must have run.
void ColorPickerDialog::apply_theme()
{
    const UIThemeTokens& k = theme_tokens();
    if (auto* bar = qobject_cast<FluentTitleBar*>(title_bar.data())) {
        bar->setFixedHeight(dialog_px(28));
        bar->close_button->setFixedSize(dialog_px(40), dialog_px(28));
        bar->icon_label->setFixedSize(dialog_px(16), dialog_px(16));
        bar->icon_label->setVisible(!windowIcon().isNull());
    }
    QIcon dropper;
    dropper.addPixmap(eyedropper_icon_pixmap(dialog_px(22), parse_color(k.text_primary)), QIcon::Normal, QIcon::Off);
    // The On pixmap is used while the button is checked, that is during a pick, when its
    // background is the accent colour.
    dropper.addPixmap(eyedropper_icon_pixmap(dialog_px(22), parse_color(k.text_on_accent)), QIcon::Normal, QIcon::On);
    eyedropper_->setIcon(dropper);
    eyedropper_->setIconSize(QSize(dialog_px(22), dialog_px(22)));
    // Each arg call fills the lowest-numbered markers still left, so the chain must follow the
    // numbering: two strings for %1 and %2, the radius for %3, then %4 to %6.
    set_style_sheet_if_changed(eyedropper_, QStringLiteral("QToolButton { background: %1; border: 1px solid %2; "
                                                           "border-radius: %3px; }QToolButton:hover { border-color: "
                                                           "%4; }QToolButton:checked { background: %5; border-color: "
                                                           "%6; }")
                                                .arg(k.control_fill, k.control_stroke)
                                                .arg(dialog_px(4))
                                                .arg(k.strong_stroke, k.accent_fill, k.accent_fill));
    set_style_sheet_if_changed(format_combo_,
                               QStringLiteral("QComboBox QAbstractItemView { background: %1; color: %2; "
                                              "border: 1px solid %3; outline: none; "
                                              "selection-background-color: %4; selection-color: %2; }")
                                   .arg(k.flyout_fill, k.text_primary, k.control_stroke, k.flyout_item_hover));
    set_style_sheet_if_changed(value_group_, QStringLiteral("QFrame#valueGroup { background: %1; border: 1px solid %2; "
                                                            "border-radius: %3px; }QFrame#valueGroup[focused=\"true\"] "
                                                            "{ border-color: %4; }")
                                                 .arg(k.control_fill, k.control_stroke)
                                                 .arg(dialog_px(4))
                                                 .arg(k.accent));
    const QString input_sheet = QStringLiteral("QLineEdit { border: none; background: transparent; color: %1; font: "
                                               "%2px %3; padding: 0 %4px; selection-background-color: %5; "
                                               "selection-color: %6; }")
                                    .arg(k.text_primary)
                                    .arg(dialog_px(14))
                                    .arg(ui_font_family_css)
                                    .arg(dialog_px(4))
                                    .arg(k.accent, k.text_on_accent);
    for (QLineEdit* input : all_inputs())
        set_style_sheet_if_changed(input, input_sheet);
    const QString separator_sheet = QStringLiteral("QFrame { background: %1; border: none; }");
    for (QFrame* separator : {component_separators_[0], component_separators_[1], alpha_separator_})
        set_style_sheet_if_changed(separator, separator_sheet.arg(k.control_stroke));
    set_style_sheet_if_changed(line_, separator_sheet.arg(k.divider));
    const QString button_base = QStringLiteral("QPushButton { border-radius: %1px; font: %2px %3; padding: 0; "
                                               "outline: none; }")
                                    .arg(dialog_px(4))
                                    .arg(dialog_px(14))
                                    .arg(ui_font_family_css);
    // button_base already has its values, and arg here applies to the second literal alone, so
    // that literal can number its markers from %1 again.
    set_style_sheet_if_changed(ok_button_, button_base + QStringLiteral("QPushButton { background: %1; color: %2; "
                                                                        "border: none; }QPushButton:hover { "
                                                                        "background: %3; } QPushButton:pressed { "
                                                                        "background: %4; }")
                                                             .arg(k.accent_fill, k.text_on_accent, k.accent_fill_hover,
                                                                  k.accent_fill_pressed));
    set_style_sheet_if_changed(cancel_button_,
                               button_base + QStringLiteral("QPushButton { background: %1; color: %2; border: 1px "
                                                            "solid %3; }QPushButton:hover { border-color: %4; } "
                                                            "QPushButton:pressed { background: %5; }")
                                                 .arg(k.control_fill, k.text_primary, k.control_stroke, k.strong_stroke,
                                                      k.control_fill_pressed));
    update();
    square_->update();
    hue_slider_->update();
    alpha_slider_->update();
    // The combo paints itself from the theme tokens, so it needs an explicit repaint to pick up
    // new colours.
    format_combo_->update();
}

// Puts the window below the anchor, or above it when there is no room, and keeps it inside the
// screen's available area. The window must already have its final size. With an area bottom of
// 1040, a gap of 4, a 30-high anchor at y 1000 and a 400-high window, top is first 1034; as 1434
// exceeds 1039, it becomes 1000 - 400 - 4 = 596.
void position_near_anchor(QWidget* window, QWidget* anchor)
{
    const int gap = dialog_px(4);
    const QPoint origin = anchor->mapToGlobal(QPoint(0, 0));
    QScreen* screen = QGuiApplication::screenAt(anchor->mapToGlobal(anchor->rect().center()));
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    // Computed from the width because QRect::right() is one less than left plus width; the same
    // holds for the bottom.
    const int right = area.left() + area.width();
    const int bottom = area.top() + area.height();
    int top = origin.y() + anchor->height() + gap;
    if (top + window->height() > bottom - 1)
        top = origin.y() - window->height() - gap;
    int left = origin.x();
    // The outer max wins, so a window larger than the area keeps its top left corner visible. In
    // an area from 0 to 1920, a 260-wide window for an anchor at 1800 moves left to 1659.
    left = std::max(area.left(), std::min(left, right - 1 - window->width()));
    top = std::max(area.top(), std::min(top, bottom - 1 - window->height()));
    window->move(left, top);
}

} // namespace velqa
