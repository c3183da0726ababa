// The About page: the program's mark, name and version, a manual update check, the source,
// licence and feedback buttons and the invitation to star the project. It holds no setting.
#include "settings_dialog/pages/page_scaffold.h"
#include "settings_dialog/pages/settings_pages.h"

#include "core/global_constants.h"
#include "core/logger.h"
#include "settings_dialog/page_context.h"
#include "settings_dialog/search/search_tags.h"
#include "ui/kit/buttons.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/link_opening.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/standard_dialog.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"
#include "ui/ui_theme_tokens.h"
#include "update/release_checker.h"
#include "update/release_info.h"
#include "update/update_controller.h"
#include "update/updater_cache.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSvgRenderer>
#include <QUrl>
#include <QVBoxLayout>

namespace velqa {

namespace {

// Compares addresses, not contents: the answer is true only while theme_tokens() refers to the
// very object that UIThemeTokens::dark() returns. A copy of the dark tokens would count as light.
bool dark_theme()
{
    return &theme_tokens() == &UIThemeTokens::dark();
}

// value(0) gives an empty string when the list has no entry, where at(0) would require one.
QString font_family_css()
{
    return ui_font_families().value(0);
}

// The tray mark on a rounded tile with a soft shadow, in the colours of the current theme.
class AppMarkTile : public QWidget {
  public:
    explicit AppMarkTile(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("AboutAppMark"));
        setFixedSize(dialog_px(128), dialog_px(128));
        // The SVG source is read once and kept with its colour placeholders. The colours go in at
        // paint time, so a theme change needs no second read, only the repaint requested below.
        QFile file(resource_path(QStringLiteral("svg/托盘.svg")));
        // When the file cannot be opened, svg_ stays empty and paintEvent stops after drawing the
        // bare tile.
        if (file.open(QIODevice::ReadOnly))
            svg_ = file.readAll();
        // Passing this as the context object ends the connection with the widget, so the lambda
        // never runs on a deleted tile.
        connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, [this] { update(); });
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        const bool dark = dark_theme();
        const QColor fill = dark ? QColor(QStringLiteral("#2D2D2D")) : QColor(Qt::white);
        const QColor mark = dark ? QColor(Qt::white) : QColor(QStringLiteral("#1B1B1B"));
        const QColor shadow = dark ? QColor(0, 0, 0, 9) : QColor(0, 0, 0, 3);
        const QColor border = dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 18);
        // The margin is the room for the shadow, since a widget cannot paint outside its own
        // rectangle. Where dialog_px returns its argument unchanged, the tile is 112 by 112 inside
        // 128, and the widest shadow layer grows by 6 and moves down by 2, which just fills the 8
        // below the tile. A larger spread or offset needs a larger margin.
        const qreal m = dialog_px(8);
        const qreal r = dialog_px(26);
        const QRectF tile(m, m, width() - 2 * m, height() - 2 * m);

        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Eight nearly transparent rectangles, drawn from the widest to the narrowest, add up to
        // the soft shadow: a point close to the tile lies under all of them, one at the outer rim
        // under a single layer, so the shadow fades outwards. The corner radius grows by the same
        // t as the sides, which keeps the corners concentric.
        for (int n = 8; n >= 1; --n) {
            const qreal t = 0.75 * dialog_px(n);
            painter.setBrush(shadow);
            painter.drawRoundedRect(tile.adjusted(-t, -t, t, t).translated(0, dialog_px(2)), r + t, r + t);
        }
        painter.setBrush(fill);
        // The pen is set only now, because the shadow layers above must have no outline.
        painter.setPen(QPen(border, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        // The pen is one pixel wide and centred on the path. The half-pixel inset puts the line on
        // whole pixels; on the pixel edge, antialiasing would spread it over two.
        painter.drawRoundedRect(QRectF(m + 0.5, m + 0.5, width() - 2 * m - 1, height() - 2 * m - 1), r, r);
        if (svg_.isEmpty())
            return;
        // The replacements work on a copy, so svg_ keeps its placeholders for the next paint,
        // which may be in the other theme.
        QByteArray svg = svg_;
        // name() writes the colour as #rrggbb. In the dark theme the mark is therefore "#ffffff",
        // which the next replacement, looking for the word white, leaves alone.
        svg.replace("currentColor", mark.name().toLatin1());
        // The white knock-outs of the mark take the tile's colour in either theme.
        svg.replace("fill=\"white\"", "fill=\"" + fill.name().toLatin1() + "\"");
        QSvgRenderer renderer(svg);
        QSizeF size = renderer.defaultSize();
        const qreal side = dialog_px(66);
        // Fits the mark into the square without distorting it: a default size of 24 by 12 becomes
        // 66 by 33 when side is 66. Taking half of the result off the tile's centre then centres
        // it on both axes.
        size.scale(side, side, Qt::KeepAspectRatio);
        renderer.render(&painter, QRectF(tile.center() - QPointF(size.width() / 2, size.height() / 2), size));
    }

  private:
    QByteArray svg_;
};

// The version on a pill-shaped background.
class VersionChip : public QLabel {
  public:
    VersionChip(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        setObjectName(QStringLiteral("AboutVersion"));
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        // The padding is what gives the pill its room around the text, since paintEvent fills the
        // label's whole rectangle.
        apply_text_style(this, 13, false,
                         QStringLiteral("font-family: %1; padding: %2px %3px;")
                             .arg(font_family_css())
                             .arg(dialog_px(2))
                             .arg(dialog_px(11)),
                         true);
    }

  protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // This painter must be gone before QLabel::paintEvent opens its own on the same
            // widget, as a paint device takes one active painter at a time. The inner block ends
            // it, and the order also puts the pill behind the text.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(dark_theme() ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 14));
            // Half the height turns both ends into half circles: a chip 24 high gets a radius of
            // 12. Taken at each paint, it follows the font and the scale.
            const qreal radius = height() / 2.0;
            painter.drawRoundedRect(QRectF(rect()), radius, radius);
        }
        QLabel::paintEvent(event);
    }
};

// Undoes the disabled "Checking..." state. Both result handlers call this first, so the button
// works again whichever way they go on.
void reset_check_button(QPushButton* button)
{
    button->setEnabled(true);
    button->setText(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Check for Updates")));
}

// The detailed reason goes to the log only; the user sees a general text. on_release_found also
// ends here when an exception interrupts it.
void on_check_failed(PageContext* context, QPushButton* button, const QString& reason)
{
    reset_check_button(button);
    log_warning({"检查更新失败: {reason}", {{"reason", reason}}}, QStringLiteral("Update"));
    StandardDialog::showMessage(
        context->window(), settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Update Check Failed")),
        settings_tr(QT_TRANSLATE_NOOP(
            "SettingsDialog", "Unable to check for updates. Please check your network connection and try again.")));
}

void show_release_link(PageContext* context, const ReleaseInfo& release)
{
    // The empty string becomes a blank line between the versions and the notes once the lines are
    // joined.
    const QStringList lines{
        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Current version: %1")).arg(APP_VERSION),
        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Latest version: %1")).arg(release.tag_name),
        QString(),
        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "What's new:")),
        release.notes.isEmpty() ? settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "No release notes provided."))
                                : release.notes,
    };
    StandardDialog::showTextWithLink(
        context->window(), settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Update Available")),
        lines.join(QLatin1Char('\n')), settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Download:")), release.url,
        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Open Download Page")));
}

// Takes one of three ways: a message when nothing newer exists, the update controller when it can
// handle the release, or else a dialog with a download link. An exception on the way is reported
// as a failed check; the button is then reset twice, which changes nothing.
void on_release_found(PageContext* context, QPushButton* button, const ReleaseInfo& release)
{
    reset_check_button(button);
    try {
        // A verdict that comes with the release wins, even when it is false. The tag is compared
        // with APP_VERSION only when there is none.
        const bool newer =
            release.update_available ? *release.update_available : is_newer_version(release.tag_name, APP_VERSION);
        if (!newer) {
            StandardDialog::showMessage(
                context->window(), settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Update Check")),
                settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "You're using the latest version (%1)."))
                    .arg(APP_VERSION));
            return;
        }
        // The controller is looked up by a property on the application object. The cast yields
        // null when the property is unset or holds an object of another type, and the link dialog
        // takes over.
        auto* controller = qobject_cast<UpdateController*>(qApp->property("_update_controller").value<QObject*>());
        // Both conditions count: a release that names no asset goes to the link dialog even when a
        // controller exists.
        if (controller && !release.asset_name.isEmpty()) {
            controller->show_release(release);
            return;
        }
        show_release_link(context, release);
    } catch (const std::exception& error) {
        on_check_failed(context, button, QString::fromUtf8(error.what()));
    }
}

void connect_update_check(PageContext* context, QPushButton* button)
{
    auto* checker = new GitHubReleaseChecker(context, 10000);
    // The result connections are tied to context, not to the button, so an answer can arrive after
    // the button is deleted. QPointer turns null then, and the handlers drop the answer.
    QPointer<QPushButton> guarded = button;
    QObject::connect(checker, &GitHubReleaseChecker::release_found, context, [context, guarded](const ReleaseInfo& r) {
        if (guarded)
            on_release_found(context, guarded, r);
    });
    QObject::connect(checker, &GitHubReleaseChecker::failed, context, [context, guarded](const QString& reason) {
        if (guarded)
            on_check_failed(context, guarded, reason);
    });
    // With the checker as context object, the connection ends when the checker is destroyed, so
    // the plain checker pointer in the lambda stays valid for as long as it can run.
    QObject::connect(button, &QPushButton::clicked, checker, [checker, guarded] {
        if (guarded && checker->check()) {
            // A start that failed at once has already reported and reset the button.
            if (checker->is_checking()) {
                // Disabling the button after such an early report would undo its reset. In the
                // normal case it stays disabled, which holds off a second click, until one of the
                // two result handlers resets it.
                guarded->setEnabled(false);
                guarded->setText(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Checking...")));
            }
        }
    });
}

// text is the untranslated source string and is translated here. Callers wrap the literal in
// QT_TRANSLATE_NOOP, because the translation tools cannot find a string that reaches settings_tr
// through a variable.
QPushButton* add_link_button(QVBoxLayout* column, QWidget* parent, const char* text, FluentIcon icon,
                             const char* object_name)
{
    auto* button = new PushButton(settings_tr(text), parent, icon);
    button->setObjectName(QString::fromLatin1(object_name));
    column->addWidget(button);
    return button;
}

QWidget* make_button_column(PageContext* context, QWidget* parent)
{
    auto* column = new QWidget(parent);
    column->setMinimumWidth(dialog_px(200));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(dialog_px(8));
    // Without update support the column holds just the three buttons below, and no checker is
    // created.
    if (updates_supported()) {
        const IconArg sync = FluentIcon::Sync;
        auto* check = new PrimaryPushButton(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Check for Updates")),
                                            column, tinted_fluent_icon(&sync, QStringLiteral("#FFFFFF")));
        check->setObjectName(QStringLiteral("checkUpdateButton"));
        // The update check has no card of its own: the search finds it by the button.
        set_search_button(check);
        layout->addWidget(check);
        connect_update_check(context, check);
    }
    QPushButton* source = add_link_button(layout, column, QT_TRANSLATE_NOOP("SettingsDialog", "Source Code"),
                                          FluentIcon::GitHub, "aboutSourceButton");
    // The lambda may hold the plain button pointer, as it runs only on that button's own click.
    QObject::connect(source, &QPushButton::clicked, context,
                     [source] { open_link_or_say(source, QUrl(PROJECT_PAGE_URL), "Settings"); });
    QPushButton* license = add_link_button(layout, column, QT_TRANSLATE_NOOP("SettingsDialog", "License"),
                                           FluentIcon::Certificate, "aboutLicenseButton");
    QObject::connect(license, &QPushButton::clicked, context, [context] {
        StandardDialog::showLongText(
            context->window(), settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "License")),
            settings_tr(QT_TRANSLATE_NOOP(
                "SettingsDialog",
                "velqa is released under the MIT License.\n\nYou may use, copy, modify, merge, "
                "publish, distribute, sublicense and sell copies of it, provided the copyright notice "
                "and this permission notice are kept in all copies.\n\nThe software is provided "
                "\"as is\", without warranty of any kind.")));
    });
    QPushButton* feedback = add_link_button(layout, column, QT_TRANSLATE_NOOP("SettingsDialog", "Feedback"),
                                            FluentIcon::Edit, "aboutFeedbackButton");
    QObject::connect(feedback, &QPushButton::clicked, context, [feedback] {
        open_link_or_say(feedback, QUrl(PROJECT_PAGE_URL + QStringLiteral("/issues")), "Settings");
    });
    return column;
}

} // namespace

// The co_return at the end makes this a coroutine, but nothing in the body suspends it midway:
// once started, the page is built in one go. Only the pointer is kept in the coroutine's frame, so
// the context itself must live until the body has run.
PageBuild create_about_page(PageContext* context)
{
    PageFrame frame = begin_page(context);
    QVBoxLayout* layout = frame.layout;
    QWidget* content = frame.scroll.content;
    layout->setContentsMargins(0, dialog_px(80), dialog_px(10), page_bottom_margin());
    layout->setSpacing(0);

    layout->addWidget(new AppMarkTile(content), 0, Qt::AlignHCenter);
    layout->addSpacing(dialog_px(14));
    auto* name = new PlainLabel(QStringLiteral("velqa"), content);
    name->setObjectName(QStringLiteral("AboutName"));
    name->setAlignment(Qt::AlignHCenter);
    name->setWordWrap(true);
    apply_text_style(name, 30, true, QStringLiteral("font-family: %1;").arg(font_family_css()), false);
    layout->addWidget(name);
    layout->addSpacing(dialog_px(14));
    layout->addWidget(new VersionChip(QStringLiteral("%1 %2").arg(
                                          settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Version")), APP_VERSION),
                                      content),
                      0, Qt::AlignHCenter);
    layout->addSpacing(dialog_px(26));
    layout->addWidget(make_button_column(context, content), 0, Qt::AlignHCenter);
    // The stretch takes up the spare height, which keeps the link below it at the bottom of the
    // page.
    layout->addStretch(1);
    auto* star = new HyperlinkButton(
        PROJECT_PAGE_URL,
        QStringLiteral("☆ %1").arg(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Enjoying velqa? Give it a Star"))),
        content);
    star->setObjectName(QStringLiteral("aboutRepositoryLink"));
    layout->addWidget(star, 0, Qt::AlignHCenter);
    frame.scroll.area->setWidget(content);
    co_return frame.scroll.area;
}

} // namespace velqa
