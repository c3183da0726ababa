// Renders the settings window on its pages, each with its whole page shown a screenful at a time, light and
// dark, at 100 % and 150 %: settings_pages_gallery <folder> [general|other] [language] [--twice]. "general" (the
// default) shows the general, hotkey, mouse-shortcut and appearance pages; "other" the log, other, developer, about,
// pin and screen annotation pages. The language is "en" unless another code is given (its pictures then carry it in
// their names). With --twice the pages are also pictured after the window was hidden and shown again ("_second"
// pictures).
#include "../ui/memory_kit_settings.h"
#include "settings_dialog/pages/settings_pages.h"
#include "tests/settings_dialog/dialog_fixture.h"
#include "tests/settings_dialog/dialog_widgets.h"
#include "tests/support/gallery_page.h"
#include "tests/support/wait_until.h"

#include "settings/appearance_settings.h"
#include "settings_dialog/settings_page_kit.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <cstdio>
#include <vector>

using namespace velqa;

namespace {

using Shot = velqa::test::GalleryShot;

struct GalleryPage {
    int index;
    const char* route;
    const char* title;
};

const std::vector<GalleryPage>& gallery_pages(bool other)
{
    static const std::vector<GalleryPage> general{
        {1, "capture", "Screenshot"},
        {0, "shortcuts", "Shortcuts"},
        {10, "mouse", "Mouse Shortcuts"},
        {3, "appearance", "Interface"},
    };
    // An empty route shows the developer page, which has no navigation entry.
    static const std::vector<GalleryPage> others{
        {5, "log", "Log"},     {6, "other", "Other"}, {7, "", "Developer Options"},
        {8, "about", "About"}, {11, "pin", "Pin"},    {12, "screen_annotation", "Screen Annotation"},
    };
    return other ? others : general;
}

QList<Shot> grab_pages(SettingsDialog& dialog, bool other)
{
    QList<Shot> shots;
    for (const GalleryPage& page : gallery_pages(other)) {
        if (*page.route)
            dialog.show_page(page.index, QString::fromLatin1(page.route));
        else
            dialog.show_developer_page();
        velqa::test::wait_for_navigation_at_rest(&dialog);
        auto* area = qobject_cast<QScrollArea*>(page_stack(dialog)->widget(page.index));
        if (!area)
            continue;
        // The page as the user scrolls through it, one screenful at a time.
        QScrollBar* bar_v = area->verticalScrollBar();
        int part = 1;
        for (int top = 0;; top += area->viewport()->height()) {
            bar_v->setValue(top);
            QCoreApplication::processEvents();
            shots.append({QStringLiteral("%1 (%2)").arg(QString::fromLatin1(page.title)).arg(part++),
                          velqa::test::settled_grab(&dialog)});
            if (bar_v->value() >= bar_v->maximum())
                break;
        }
    }
    return shots;
}

// The pictures of the first opening and, when asked, of the second.
QList<QList<Shot>> render_all(bool other, bool twice)
{
    velqa::test::DialogFixture fixture;
    install_settings_pages();
    AppearanceSettings::instance().attach(fixture.settings.get());
    SettingsDialog& dialog = fixture.make_dialog();
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        std::fprintf(stderr, "settings window not exposed\n");
    const QList<QList<Shot>> openings =
        velqa::test::take_openings(&dialog, twice, [&] { return grab_pages(dialog, other); });
    dialog.hide();
    return openings;
}

} // namespace

int main(int argc, char** argv)
{
    const bool twice = test::take_twice_option(argc, argv);
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("settings_pages_gallery");
    const bool other = argc > 2 && qstrcmp(argv[2], "other") == 0;
    const QString language = argc > 3 ? QString::fromLatin1(argv[3]) : QStringLiteral("en");
    QString prefix = other ? QStringLiteral("settings_other_pages") : QStringLiteral("settings_pages");
    if (language != QLatin1String("en"))
        prefix += QLatin1Char('_') + language;
    QDir().mkpath(folder);
    test::MemoryKitSettings settings;
    UIThemeManager::instance()->init(&settings, &app);
    DialogScaleManager::instance()->init(nullptr);
    set_language(language);
    for (const char* theme : {"light", "dark"}) {
        UIThemeManager::instance()->set_mode(theme, false);
        for (int percent : {100, 150}) {
            UIScaleManager::instance()->set_percent(percent);
            DialogScaleManager::instance()->set_percent(percent);
            const QString heading =
                QStringLiteral("Settings pages: %1, %2 %").arg(QString::fromLatin1(theme)).arg(percent);
            const QString file =
                QStringLiteral("%1/%2_%3_%4.png").arg(folder, prefix, QString::fromLatin1(theme)).arg(percent);
            velqa::test::save_openings(heading, render_all(other, twice), file);
        }
    }
    return 0;
}
