// Renders the settings window on its translation page, light and dark, at 100 % and 150 %: the
// page top with the picker and one provider card with its "Advanced" section unfolded, the rest
// of the page a screenful at a time, and the model menu under a model field:
// translation_page_gallery <folder> [--twice]. With --twice the page is also pictured after the
// window was hidden and shown again ("_second" pictures).
#include "../../../ui/memory_kit_settings.h"
#include "settings_dialog/pages/settings_pages.h"
#include "settings_dialog/pages/translation/provider_card.h"
#include "settings_dialog/pages/translation/provider_picker.h"
#include "settings_dialog/pages/translation/provider_state.h"
#include "tests/settings_dialog/dialog_fixture.h"
#include "tests/settings_dialog/dialog_widgets.h"
#include "tests/support/gallery_page.h"
#include "tests/support/wait_until.h"

#include "settings/appearance_settings.h"
#include "ui/i18n.h"
#include "ui/kit/fold_box.h"
#include "ui/kit/menus.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace velqa;

namespace {

using Shot = velqa::test::GalleryShot;
constexpr int kTranslation = 4;

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

velqa::ProviderState& gallery_providers(const velqa::SettingsDialog& dialog)
{
    return dialog.page_context()->page_part<velqa::ProviderFields>()->state();
}

// The model menu as it pops up under the custom endpoint's model field.
QImage model_menu_shot(SettingsDialog& dialog)
{
    auto* edit =
        qobject_cast<QLineEdit*>(gallery_providers(dialog).field_controls.value(QStringLiteral("custom_llm_model")));
    if (!edit)
        return {};
    QMenu menu(edit);
    style_menu(&menu, theme_tokens());
    for (const char* model : {"gpt-4o-mini", "llama3.1:8b", "qwen2.5:7b"})
        menu.addAction(QString::fromLatin1(model));
    QImage image;
    QTimer::singleShot(200, &menu, [&menu, &image] {
        image = menu.grab().toImage();
        menu.close();
    });
    menu.exec(edit->mapToGlobal(QPoint(0, edit->height())));
    return image;
}

QList<Shot> grab_page(SettingsDialog& dialog)
{
    dialog.show_page(kTranslation, QStringLiteral("translation"));
    velqa::test::wait_for_navigation_at_rest(&dialog);
    auto* area = qobject_cast<QScrollArea*>(page_stack(dialog)->widget(kTranslation));
    QList<Shot> shots;
    if (!area)
        return shots;
    auto* picker = area->findChild<ProviderPicker*>();
    for (const char* id : {"tencent", "custom_llm"}) {
        picker->select(QString::fromLatin1(id));
        if (QString::fromLatin1(id) == QLatin1String("custom_llm")) {
            QWidget* card = gallery_providers(dialog).cards.value(QStringLiteral("custom_llm"));
            if (auto* row = card ? card->findChild<DisclosureRow*>() : nullptr)
                row->setChecked(true);
            if (auto* fold = card ? card->findChild<FoldBox*>() : nullptr)
                velqa::test::wait_until([fold] { return !fold->isAnimating(); });
        }
        area->verticalScrollBar()->setValue(0);
        settle();
        shots.append({QStringLiteral("Card: %1").arg(QString::fromLatin1(id)), velqa::test::settled_grab(&dialog)});
    }
    // The "General" group, the start of "Read Aloud" and the page's end (espeak-ng lists many
    // languages, so the middle of the voice list is left out).
    QScrollBar* bar_v = area->verticalScrollBar();
    const auto shoot_at = [&](const QString& title, int top) {
        bar_v->setValue(top);
        settle();
        shots.append({title, velqa::test::settled_grab(&dialog)});
    };
    if (auto* general =
            qobject_cast<QWidget*>(dialog.page_context()->named_control(QStringLiteral("translation_options_group"))))
        shoot_at(QStringLiteral("General"), general->y());
    shoot_at(QStringLiteral("Page end"), bar_v->maximum());
    bar_v->setValue(0);
    settle();
    shots.append({QStringLiteral("Model menu"), model_menu_shot(dialog)});
    return shots;
}

// The pictures of the first opening and, when asked, of the second.
QList<QList<Shot>> render_all(bool twice)
{
    velqa::test::DialogFixture fixture;
    install_settings_pages();
    AppearanceSettings::instance().attach(fixture.settings.get());
    fixture.settings->set_value(QStringLiteral("translation_provider"), QStringLiteral("tencent"));
    fixture.settings->set_value(QStringLiteral("custom_llm_base_url"), QStringLiteral("http://example.org/v1"));
    fixture.store->setValue(QStringLiteral("translation/usage/") +
                                QDate::currentDate().toString(QStringLiteral("yyyyMM")) + QStringLiteral("/tencent"),
                            123456);
    SettingsDialog& dialog = fixture.make_dialog();
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        std::fprintf(stderr, "settings window not exposed\n");
    const QList<QList<Shot>> openings = velqa::test::take_openings(&dialog, twice, [&] { return grab_page(dialog); });
    dialog.hide();
    return openings;
}

} // namespace

int main(int argc, char** argv)
{
    const bool twice = test::take_twice_option(argc, argv);
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("translation_page_gallery");
    QDir().mkpath(folder);
    test::MemoryKitSettings settings;
    UIThemeManager::instance()->init(&settings, &app);
    DialogScaleManager::instance()->init(nullptr);
    set_language(QStringLiteral("en"));
    for (const char* theme : {"light", "dark"}) {
        UIThemeManager::instance()->set_mode(theme, false);
        for (int percent : {100, 150}) {
            UIScaleManager::instance()->set_percent(percent);
            DialogScaleManager::instance()->set_percent(percent);
            const QString heading =
                QStringLiteral("Translation page: %1, %2 %").arg(QString::fromLatin1(theme)).arg(percent);
            const QString file =
                QStringLiteral("%1/translation_page_%2_%3.png").arg(folder, QString::fromLatin1(theme)).arg(percent);
            velqa::test::save_openings(heading, render_all(twice), file);
        }
    }
    return 0;
}
