#include "pin/toolbar/pin_toolbar_holder.h"

#include "pin/content/pin_content.h"
#include "pin/content/pin_pixels.h"
#include "pin/pin_context.h"
#include "pin/pin_parts.h"
#include "pin/recognition/pin_window_translation.h"
#include "pin/toolbar/pin_toolbar.h"
#include "toolbar/translation_strip.h"
#include "ui/i18n.h"
#include "ui/svg_icons.h"
#include "ui/widget_helpers.h"

#include <QPushButton>
#include <QTimer>

namespace velqa {

namespace {

const char* const TOOLBAR_HOLDER_CONTEXT = "PinWindow";

// The property that holds a control button's style sheet until it is first shown.
constexpr char CONTROL_STYLE[] = "velqa_control_style";

// A hover button of the pin's top-right corner, hidden at first; rgb tints its hover and press.
QPushButton* make_control_button(QWidget* parent, const QString& icon, const QString& tooltip, const QString& rgb)
{
    auto* button = new QPushButton(parent);
    button->setFixedSize(24, 24);
    button->setIconSize(QSize(24, 24));
    button->setIcon(load_svg_icon(resource_path(icon)));
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    // Styled when first shown (show_control_button): a styled widget keeps its own style and
    // rules, which a pin never hovered would hold for nothing.
    button->setProperty(CONTROL_STYLE, QStringLiteral("QPushButton { background: transparent; border: 2px solid "
                                                      "transparent; border-radius: 14px; padding: 0px; }"
                                                      "QPushButton:hover { background: rgba(%1, 40); border-color: "
                                                      "rgba(%1, 120); }"
                                                      "QPushButton:pressed { background: rgba(%1, 80); "
                                                      "border-color: rgba(%1, 180); }")
                                           .arg(rgb));
    button->hide();
    return button;
}

void show_control_button(QPushButton* button, bool shown)
{
    if (shown && button->styleSheet().isEmpty())
        button->setStyleSheet(button->property(CONTROL_STYLE).toString());
    if (button->isVisible() != shown)
        button->setVisible(shown);
    if (shown)
        button->raise();
}

const PinCommand TOOLBAR_ROWS[] = {
    {.id = "toolbar",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Toolbar"),
     .page_label = VELQA_COMMAND_TEXT("SettingsDialog", "Toggle Toolbar"),
     .icon = "切换工具栏.svg",
     .page = PIN_PAGE,
     .key = SettingKeyId::inapp_toggle_toolbar,
     .key_scopes = pin_key_scope::common,
     .menu = PIN_MENU,
     .separator_before = pin_shown::always,
     .shown = pin_shown::takes_toolbar,
     .checked = [](const PinMenuState& s) { return s.toolbar_visible; },
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.toolbar->rule().toggle_toolbar(); }>},
};

} // namespace

std::span<const PinCommand> PinToolbarHolder::commands()
{
    return TOOLBAR_ROWS;
}

PinToolbarHolder::PinToolbarHolder(PinParts& parts)
    : parts_(parts), context_(parts.context),
      rule_(parts.context.modes, parts.context.settings, *this, &parts.context.window)
{
    QWidget* window = &context_.window;
    close_button_ =
        make_control_button(window, QStringLiteral("pin/svg/关闭.svg"),
                            velqa::tr("Close (ESC)", TOOLBAR_HOLDER_CONTEXT), QStringLiteral("231, 76, 60"));
    QObject::connect(close_button_, &QPushButton::clicked, window, [this] {
        if (!context_.lock_refuses(QStringLiteral("click_close")))
            context_.frame.close_pin();
    });
    toolbar_button_ =
        make_control_button(window, QStringLiteral("pin/svg/工具栏.svg"),
                            velqa::tr("Show toolbar", TOOLBAR_HOLDER_CONTEXT), QStringLiteral("52, 152, 219"));
    QObject::connect(toolbar_button_, &QPushButton::clicked, window, [this] { rule_.toggle_toolbar(); });
}

PinToolbarHolder::~PinToolbarHolder() = default;

void PinToolbarHolder::place_buttons()
{
    const int width = context_.window.width();
    close_button_->move(width - 29, 5);
    toolbar_button_->move(width - 63, 5);
}

void PinToolbarHolder::close()
{
    rule_.stop_timers();
    if (!toolbar_)
        return;
    toolbar_->panels().hide_settings_panels();
    toolbar_->close();
    toolbar_->deleteLater();
    toolbar_ = nullptr;
    context_.toolbar = nullptr;
}

bool PinToolbarHolder::pointer_over() const
{
    return context_.pointer_over();
}

bool PinToolbarHolder::animated() const
{
    return context_.animated();
}

bool PinToolbarHolder::toolbar_visible() const
{
    return toolbar_ && toolbar_->isVisible();
}

void PinToolbarHolder::show_toolbar()
{
    const PinModes& modes = context_.modes;
    if (modes.closing || modes.click_through || !context_.content->takes_annotations() || modes.thumbnail)
        return;
    if (!toolbar_) {
        toolbar_ = new PinToolbar(parts_, rule_);
        context_.toolbar = toolbar_;
        parts_.translation->attach_toolbar(&toolbar_->translation(), toolbar_->button(QStringLiteral("mosaic")));
    }
    toolbar_->setVisible(true);
}

void PinToolbarHolder::hide_toolbar()
{
    if (!toolbar_)
        return;
    toolbar_->panels().hide_settings_panels();
    toolbar_->hide();
    // Releases the pressed tool button and tells the canvas to return to the cursor.
    toolbar_->set_current_tool(QStringLiteral("cursor"), false);
    if (!release_) {
        release_ = new QTimer(&context_.window);
        release_->setSingleShot(true);
        QObject::connect(release_, &QTimer::timeout, &context_.window, [this] { release_hidden_toolbar(); });
    }
    release_->start(PinPixels::idle_time());
}

void PinToolbarHolder::release_hidden_toolbar()
{
    // A toolbar holds megabytes (its buttons' icons, its settings panels, its windows) and a pin
    // left alone shows none: it is made again when next shown. Once hidden it keeps no tool; one
    // the user moved keeps its place, so it stays.
    if (context_.modes.closing || !toolbar_ || toolbar_->isVisible() || toolbar_->user_moved())
        return;
    toolbar_->panels().hide_settings_panels();
    toolbar_->deleteLater();
    toolbar_ = nullptr;
    context_.toolbar = nullptr;
}

void PinToolbarHolder::set_hover_buttons(bool close_shown, bool toolbar_shown)
{
    // Without a settings store the pin shows no hover buttons.
    close_shown = close_shown && context_.settings;
    toolbar_shown = toolbar_shown && context_.settings;
    for (auto [button, shown] : {std::pair{close_button_, close_shown}, std::pair{toolbar_button_, toolbar_shown}})
        show_control_button(button, shown);
}

} // namespace velqa
