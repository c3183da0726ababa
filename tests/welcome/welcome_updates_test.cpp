// The finish page of a program that can update itself: the start-up row also offers automatic
// updates, and finishing switches the running automatic updater at once.
#include "tests/welcome/wizard_fixture.h"

#include "tests/update/quiet_host.h"
#include "update/auto_updater.h"
#include "update/update_controller.h"
#include "update/updater_cache.h"
#include "welcome/finish_page.h"

#include <QLabel>

#include <memory>

namespace velqa::test {
namespace {

class FinishPageWithUpdates : public WizardFixture {
  protected:
    void SetUp() override
    {
        WizardFixture::SetUp();
        updater = std::make_unique<AutoUpdater>(settings.get(), &controller);
        // No check may run while the test looks: the first one would come after an hour.
        updater->start_delay_ms = 3600000;
        qApp->setProperty("_auto_updater", QVariant::fromValue<QObject*>(updater.get()));
        set_welcome_startup_services({[] { return QStringLiteral("standard"); }, {}});
    }
    void TearDown() override
    {
        qApp->setProperty("_auto_updater", QVariant());
        set_welcome_startup_services({});
    }

    // Saves the page with the automatic-update switch in the given state.
    static bool save_with(FinishPage& page, bool on)
    {
        page.shortcut_switch->setChecked(false);
        page.auto_update_switch->setChecked(on);
        return save_finish_page(page);
    }

    QuietHost host;
    UpdateController controller{&host, nullptr};
    std::unique_ptr<AutoUpdater> updater;
};

TEST_F(FinishPageWithUpdates, TheStartUpRowOffersAutomaticUpdates)
{
    ASSERT_TRUE(updates_supported());
    FinishPage page(*settings);
    ASSERT_NE(page.auto_update_switch, nullptr);
    EXPECT_EQ(page.auto_update_switch->objectName(), QStringLiteral("autoUpdateSwitch"));
    ASSERT_NE(page.startup_update_title, nullptr);
    EXPECT_EQ(page.startup_update_title->text(), QStringLiteral("开机自启和更新"));
    EXPECT_EQ(page.autostart_description, nullptr) << "the combined row has no description line";
    EXPECT_EQ(page.auto_update_switch->toolTip(), QStringLiteral("在后台下载新版本，下次启动时安装。"));
    EXPECT_EQ(page.autostart_switch->toolTip(), QStringLiteral("开机后在后台静默启动。"));
    EXPECT_EQ(page.startup_update_title->parentWidget()->objectName(), QStringLiteral("SettingRow"));
}

TEST_F(FinishPageWithUpdates, FinishingSwitchesTheRunningUpdaterAtOnce)
{
    settings->set_value(QStringLiteral("auto_update"), false);
    updater->start();
    EXPECT_FALSE(updater->timer().isActive());

    FinishPage page(*settings);
    EXPECT_FALSE(page.auto_update_switch->isChecked()) << "the switch shows the stored choice";
    ASSERT_TRUE(save_with(page, true));
    EXPECT_EQ(stored("app/auto_update").toBool(), true);
    EXPECT_TRUE(updater->timer().isActive()) << "checking starts without a new start";

    ASSERT_TRUE(save_with(page, false));
    EXPECT_EQ(stored("app/auto_update").toBool(), false);
    EXPECT_FALSE(updater->timer().isActive());

    // Without an updater to reach, the choice is still written.
    qApp->setProperty("_auto_updater", QVariant());
    ASSERT_TRUE(save_with(page, true));
    EXPECT_EQ(stored("app/auto_update").toBool(), true);
}

} // namespace
} // namespace velqa::test
