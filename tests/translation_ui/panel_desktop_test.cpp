// The toolbar's translation strip: its target languages, the provider list and which choices
// it reports, the drawer's opening (animated, at once when hidden or with animations off, and
// remembered), the combo widths, its chevron on either theme, and the pictures for review
// (VELQA_PICTURE_DIR).
#include "platform/fake/fake_integration.h"
#include "tests/support/gallery_page.h"
#include "tests/support/wait_until.h"
#include "tests/translation_ui/pixel_contrast.h"
#include "tests/translation_ui/test_settings.h"
#include "toolbar/panel_controls.h"
#include "toolbar/translation_panel.h"
#include "ui/kit/reorderable_rows.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace velqa {
namespace {

// Each test drives a TranslationPanel through its setters or its child widgets, then checks the
// signals, widths or rendered pixels that result. The settings store is the shared state: a click
// on the expand button writes the open flag there, and the next panel built reads it back. Tests
// that look at pixels put the panel inside an OnToolbar and grab that host. Theme and scale belong
// to process-wide managers, so they are set before a panel is built and put back to light and 100
// % at the end.
class Panel : public ::testing::Test {
  protected:
    // The open flag outlives a panel, so without this a test could start with the drawer already
    // open; the picture test, for one, leaves the flag true.
    void SetUp() override { test::translation_settings()->store()->clear(); }
    // A missing key gives an invalid QVariant, which converts to false, so a cleared store reads
    // as closed.
    bool stored_expanded() const
    {
        return test::translation_settings()->store()->value("app/translation_panel_expanded").toBool();
    }

    platform::FakeIntegration fake;
};

TEST_F(Panel, TargetsInTableOrderAndSettingOneEmitsNothing)
{
    TranslationPanel panel;
    ASSERT_EQ(panel.target_combo->count(), 19);
    EXPECT_EQ(panel.target_combo->itemData(0).toString(), "ZH");
    EXPECT_EQ(panel.target_combo->itemData(18).toString(), "UK");
    QSignalSpy target(&panel, &TranslationPanel::target_language_changed);
    panel.set_target_language("zh-hant");
    EXPECT_EQ(panel.target_combo->currentText(), QString::fromUtf8("繁体中文"));
    // An unknown code leaves the selection where it was instead of clearing it.
    panel.set_target_language("XX");
    EXPECT_EQ(panel.target_combo->currentText(), QString::fromUtf8("繁体中文"));
    EXPECT_EQ(target.count(), 0);
    // Changing the combo itself takes the path of a user's choice, which does report. The index
    // has to differ from the current one, because QComboBox signals only real changes.
    panel.target_combo->setCurrentIndex(2);
    ASSERT_EQ(target.count(), 1);
    EXPECT_EQ(target.at(0).at(0).toString(), "EN");
}

TEST_F(Panel, ProviderChoicesAreReportedOnlyWhenTheyChangeTheProvider)
{
    TranslationPanel panel;
    QSignalSpy provider(&panel, &TranslationPanel::provider_changed);
    // No entry has the id "missing", so nothing is selected, and picking index 0 below counts as a
    // change.
    panel.set_providers({{"google", "Google"}, {"deepl", "DeepL API"}, {"", "Unnamed"}}, "missing");
    EXPECT_TRUE(panel.current_provider().isEmpty());
    EXPECT_EQ(panel.provider_combo->currentIndex(), -1);
    struct Case {
        int index;
        QStringList reported;
    };
    // The lists are cumulative, as the spy is never cleared: index 0 reports google, 0 again adds
    // nothing, 2 is selected without a report, and 1 adds deepl.
    const Case cases[] = {{0, {"google"}}, {0, {"google"}}, {2, {"google"}}, {1, {"google", "deepl"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        panel.provider_combo->setCurrentIndex(c.index);
        QStringList reported;
        for (const auto& args : provider)
            reported << args.at(0).toString();
        EXPECT_EQ(reported, c.reported);
    }
    panel.set_providers({{"google", "Google"}, {"deepl", "DeepL API"}}, "deepl");
    EXPECT_EQ(panel.provider_combo->currentData().toString(), "deepl");
    // Still the two reports from the loop: refilling the list and preselecting deepl is silent.
    EXPECT_EQ(provider.count(), 2);
}

TEST_F(Panel, TheToggleReportsTheOriginalAndIsSetSilently)
{
    TranslationPanel panel;
    QSignalSpy original(&panel, &TranslationPanel::original_shown_changed);
    panel.set_original_shown(true);
    EXPECT_EQ(panel.view_toggle->current, 1);
    EXPECT_EQ(original.count(), 0);
    // Raises the toggle's own signal in place of a click; segment 0 arrives at the panel's
    // listeners as false, segment 1 being the original.
    emit panel.view_toggle->current_changed(0);
    ASSERT_EQ(original.count(), 1);
    EXPECT_FALSE(original.at(0).at(0).toBool());
}

TEST_F(Panel, TheDrawerOpensOverItsDurationAtOnceWhenHiddenOrStillAndIsRemembered)
{
    struct Case {
        const char* name;
        bool shown;
        bool animations;
    };
    const Case cases[] = {{"shown", true, true}, {"hidden", false, true}, {"animations off", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.animation->enabled = c.animations;
        TranslationPanel panel;
        // Holds on every pass because the previous one ended by closing its second panel, which
        // stored false.
        ASSERT_FALSE(panel.expanded());
        EXPECT_FALSE(panel.drawer->isVisible());
        if (c.shown) {
            panel.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        }
        QElapsedTimer elapsed;
        // Started before the click, so the measured time covers the whole opening.
        elapsed.start();
        panel.expand_button->click();
        // The flag is written during the click, without waiting for the drawer to finish moving.
        EXPECT_TRUE(stored_expanded());
        if (!c.shown) {
            EXPECT_EQ(panel.progress(), 1.0); // no animation at all
        }
        ASSERT_TRUE(test::wait_until([&] { return panel.progress() == 1.0; }));
        if (c.shown && c.animations) {
            // Only a lower bound in milliseconds: a busy machine may take longer, but finishing
            // sooner would mean the drawer jumped.
            EXPECT_GE(elapsed.elapsed(), 167);
        }
        EXPECT_EQ(panel.expand_button->toolTip(), "Collapse");
        // The controls without words of their own are named by their tooltips.
        EXPECT_EQ(panel.expand_button->accessibleName(), "Collapse");
        EXPECT_EQ(panel.view_toggle->accessibleName(), "Show original image");
        EXPECT_EQ(panel.target_combo->accessibleName(), "Target language");
        EXPECT_EQ(panel.drawer->width(), panel.drawer->sizeHint().width());

        // The next panel opens as this one was left, and closing is written too.
        TranslationPanel next;
        EXPECT_TRUE(next.expanded());
        // A remembered open state applies during construction, with neither show() nor an
        // animation.
        EXPECT_EQ(next.progress(), 1.0);
        next.expand_button->click();
        EXPECT_FALSE(stored_expanded());
    }
}

TEST_F(Panel, TheProviderComboNeverGrowsPastItsLimit)
{
    TranslationPanel panel;
    // Measured before any providers are set, so the width comes from the target languages alone.
    const int targets = panel.target_combo->width();
    panel.set_providers({{"custom_llm", QString(80, 'W')}}, "custom_llm");
    // Eighty wide letters would need far more room, so the width lands exactly on the limit, taken
    // at the current UI scale.
    EXPECT_EQ(panel.provider_combo->width(), ui_px(160));
    const QFontMetrics metrics(panel.target_combo->font());
    EXPECT_GE(targets, metrics.horizontalAdvance(QString::fromUtf8("Tiếng Việt")));
}

// The panel as the toolbar hosts it: a child over the capture, here the worst one for each
// theme (a dark picture under the light strip, a light one under the dark strip).
struct OnToolbar {
    explicit OnToolbar(bool dark)
    {
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, background(dark));
        host.setPalette(palette);
        host.setAutoFillBackground(true);
        // The host owns the panel through Qt's parent link, so the raw pointer is never deleted
        // here. It is created before host.show(), since a child added to a visible parent stays
        // hidden until shown itself.
        panel = new TranslationPanel(&host);
        panel->set_providers({{"google", "Google"}, {"deepl", "DeepL API"}}, "deepl");
        host.resize(panel->sizeHint());
        host.show();
    }
    static QColor background(bool dark) { return dark ? QColor(Qt::white) : QColor("#30343c"); }
    // Grabbing the host rather than the panel renders the backdrop and the strip together, as they
    // appear on screen. The rectangle is in host coordinates.
    QImage grab(const QRect& part) { return host.grab(part).toImage(); }

    QWidget host;
    TranslationPanel* panel = nullptr;
};

TEST_F(Panel, TheChevronStandsOutOnTheToolbarOfEitherTheme)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        UIThemeManager::instance()->set_mode(dark ? QStringLiteral("dark") : QStringLiteral("light"), false);
        OnToolbar shown(dark);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.host));
        // geometry() is relative to the button's parent, so it fits the host only while that
        // parent sits at the host's origin.
        const QImage chevron = shown.grab(shown.panel->expand_button->geometry());
        ASSERT_NE(chevron.pixel(0, 0), OnToolbar::background(dark).rgb()) << "the strip's own card";
        // The corner pixel serves as the card's colour, which is why the backdrop had to be ruled
        // out first.
        const int ground = QColor(chevron.pixel(0, 0)).lightness();
        int strongest = 0;
        for (int y = 0; y < chevron.height(); ++y)
            for (int x = 0; x < chevron.width(); ++x)
                strongest = std::max(strongest, std::abs(QColor(chevron.pixel(x, y)).lightness() - ground));
        // Its stroke differs from the card at least as much as half of black from white.
        EXPECT_GE(strongest, 128);
    }
    UIThemeManager::instance()->set_mode(QStringLiteral("light"), false);
}

TEST_F(Panel, TheUnselectedHalfOfTheSwitchAndTheToLabelReadOnEitherTheme)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        UIThemeManager::instance()->set_mode(dark ? QStringLiteral("dark") : QStringLiteral("light"), false);
        OnToolbar shown(dark);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.host));
        SegmentedToggle* toggle = shown.panel->view_toggle;
        // Segment 0 being current makes segment 1, measured below, the unselected one.
        ASSERT_EQ(toggle->current, 0);
        // Inside the segment's rounded ends, so the first pixel is the track behind the text.
        const QRect original = toggle->segment_rect(1).adjusted(toggle->height() / 2, 2, -toggle->height() / 2, -2);
        // segment_rect() is in the toggle's coordinates, so it is shifted to the host's before the
        // grab. With a toggle 28 px high, the trimming takes 14 px off each end and 2 px off top
        // and bottom.
        const QImage unselected = shown.grab(original.translated(toggle->mapTo(&shown.host, QPoint(0, 0))));
        EXPECT_GE(test::strongest_contrast(unselected), 4.5) << "the unselected half";
        const QImage label = shown.grab(shown.panel->to_label->geometry());
        EXPECT_GE(test::strongest_contrast(label), 4.5) << "the \"To\" label";
    }
    UIThemeManager::instance()->set_mode(QStringLiteral("light"), false);
}

TEST_F(Panel, PicturesLightAndDarkAtTwoScales)
{
    const QByteArray folder = qgetenv("VELQA_PICTURE_DIR");
    // Leaves before scale or theme is touched, so a skipped run has nothing to restore.
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELQA_PICTURE_DIR to write the pictures";
    QList<test::GalleryShot> shots;
    for (const int percent : {100, 150}) {
        UIScaleManager::instance()->set_percent(percent);
        for (const bool dark : {false, true}) {
            UIThemeManager::instance()->set_mode(dark ? QStringLiteral("dark") : QStringLiteral("light"), false);
            for (const bool open : {false, true}) {
                // Stored before the panel is built, so it starts open or closed and no animation
                // has to be awaited.
                test::translation_settings()->store()->setValue("app/translation_panel_expanded", open);
                OnToolbar shown(dark);
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&shown.host));
                // Two scales, two themes and two drawer states make eight shots, captioned like
                // "dark, open, 150 %". The two-string arg() fills %1 and %2 together, leaving %3
                // for the number. A size of -1 by -1 makes grab() take the whole widget.
                shots.push_back(
                    {QStringLiteral("%1, %2, %3 %").arg(dark ? "dark" : "light", open ? "open" : "closed").arg(percent),
                     shown.grab(QRect(QPoint(0, 0), QSize(-1, -1)))});
            }
        }
    }
    UIScaleManager::instance()->set_percent(100);
    UIThemeManager::instance()->set_mode(QStringLiteral("light"), false);
    const QImage page = test::compose_gallery_page("Translation panel", shots);
    // QImage::save does not create directories, so the folder must already exist or this fails.
    ASSERT_TRUE(page.save(QDir(QString::fromLocal8Bit(folder)).filePath("translation_panel.png")));
}

} // namespace
} // namespace velqa
