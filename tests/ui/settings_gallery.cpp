// Renders a settings window built from the window kit (frosted dialog, title bar, side
// navigation, setting cards with switches, a foldable section, segments and a dialog card) in
// the light and the dark theme at 100 % and 150 % dialog scale: settings_gallery <folder>.
// Runs on any Qt platform (QT_QPA_PLATFORM=offscreen needs no display).
#include "platform/fake/fake_animation_preference.h"
#include "tests/ui/memory_kit_settings.h"
#include "ui/kit/buttons.h"
#include "ui/kit/fluent_dialog.h"
#include "ui/kit/fold_box.h"
#include "ui/kit/inputs.h"
#include "ui/kit/motion.h"
#include "ui/kit/navigation_panel.h"
#include "ui/kit/segmented_widget.h"
#include "ui/kit/setting_card_group.h"
#include "ui/kit/setting_cards.h"
#include "ui/kit/switch_button.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cstdio>

namespace velqa {
namespace {

class SettingsPreview : public FluentDialog {
  public:
    SettingsPreview()
    {
        setWindowTitle(QStringLiteral("Settings"));
        auto* row = new QHBoxLayout;
        row->setSpacing(dialog_px(12));
        body_layout->addLayout(row, 1);

        auto* nav = new NavigationInterface(body);
        nav->setFixedWidth(dialog_px(200));
        nav->addItem("general", FluentIcon::Setting, "General");
        nav->addItem("capture", FluentIcon::Camera, "Capture");
        nav->addItem("clipboard", FluentIcon::Paste, "Clipboard");
        nav->addItem("translate", FluentIcon::Language, "Translation");
        nav->addSeparator();
        nav->addItem("about", FluentIcon::Info, "About", {}, NavigationItemPosition::Bottom);
        nav->setItemExpandable("capture", true);
        nav->setSubItems("capture", {"Screenshot", "Pins", "Recording"});
        nav->setItemExpanded("capture", true, false);
        nav->setCurrentItem("capture");
        nav->setCurrentSubItem("capture", 1);
        row->addWidget(nav);

        auto* page = new QWidget(body);
        auto* page_layout = new QVBoxLayout(page);
        page_layout->setContentsMargins(0, 0, 0, 0);
        page_layout->setSpacing(dialog_px(12));
        auto* group = new SettingCardGroup("Pins", page);
        auto* top = new SwitchSettingCard(FluentIcon::Pin, "Keep pins on top",
                                          "Pinned images stay above other windows.", group);
        top->setChecked(true);
        group->addSettingCard(top);
        auto* shadow = new SubSwitchSettingCard("Show a shadow", QString(), group);
        shadow->setChecked(true);
        group->addSettingCard(shadow);
        group->addSettingCard(new SubSwitchSettingCard("Fade in when shown", QString(), group));
        auto* format = new SettingCard(FluentIcon::Save, "Image format", "Used when a pin is saved.", group);
        auto* combo = new ComboBox(format->controls_container);
        combo->addItems({"PNG", "JPEG", "WebP"});
        format->addWidget(combo);
        group->addSettingCard(format);
        auto* mode = new SettingCard(FluentIcon::Layout, "Opening mode", QString(), group);
        auto* segments = new SegmentedWidget(mode->controls_container);
        segments->addItem("window", "Window");
        segments->addItem("area", "Area");
        segments->setCurrentItem("area");
        mode->addWidget(segments, Qt::AlignRight);
        group->addSettingCard(mode);
        page_layout->addWidget(group);

        auto* card = new DialogCard("Reset all pin settings", page);
        card->addDescription("Restores the defaults of this page.");
        card->addWidget(new PushButton("Reset", card));
        page_layout->addWidget(card);
        page_layout->addStretch(1);
        row->addWidget(page, 1);

        auto* cancel = new PushButton("Cancel", footer);
        auto* save = new PrimaryPushButton("Save", footer);
        setFooterButtons({new LabeledSwitch("Sync across devices", footer)}, {save, cancel});
        finishLayout();
        resize(dialog_px(820), dialog_px(620));
    }
};

} // namespace
} // namespace velqa

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    velqa::test::MemoryKitSettings settings;
    velqa::motion::use_animation_preference(std::make_unique<velqa::platform::FakeAnimationPreference>(false));
    velqa::UIThemeManager::instance()->init(&settings, &app);
    velqa::DialogScaleManager::instance()->init(nullptr);
    for (const char* theme : {"light", "dark"}) {
        velqa::UIThemeManager::instance()->set_mode(theme, false);
        for (int percent : {100, 150}) {
            velqa::DialogScaleManager::instance()->set_percent(percent);
            velqa::SettingsPreview preview;
            preview.show();
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            const QString file = QStringLiteral("%1/settings_%2_%3.png").arg(folder, theme).arg(percent);
            preview.grab().save(file);
            std::printf("%s\n", qPrintable(file));
        }
    }
    return 0;
}
