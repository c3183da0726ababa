// The capture editor's translation painted over its selection, against the engine's stand-ins
// and the installed PP-OCR models: the translate button starts it and then switches the layer,
// a wait is given up by the strip's Cancel or a second press and its answer never drawn, moving
// the selection re-translates after a drag or a quiet 300 ms (and a sub-pixel change does
// nothing), a translation that comes back empty is reported in the editor's message box, a pin
// made from the same selection takes the blocks with it, and the toolbar's strip reads on the
// screen in either theme.
#include "canvas/canvas_scene.h"
#include "canvas/items/background_item.h"
#include "canvas/selection_model.h"
#include "ocr/model_locations.h"
#include "save/image_delivery.h"
#include "screenshot/action_tools.h"
#include "screenshot/capture_hand_over.h"
#include "screenshot/screenshot_window.h"
#include "tests/ocr/ocr_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"
#include "tests/translation/standin.h"
#include "tests/translation_ui/pixel_contrast.h"
#include "tests/translation_ui/test_settings.h"
#include "toolbar/panel_controls.h"
#include "toolbar/toolbar.h"
#include "toolbar/translation_panel.h"
#include "toolbar/translation_strip.h"
#include "translation/memory_translation_config.h"
#include "translation_ui/overlay_translation_session.h"
#include "ui/kit/reorderable_rows.h"
#include "ui/kit/standard_dialog.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

namespace velqa {
namespace {

class InPlaceHandOffs : public CaptureHandOffs {
  public:
    explicit InPlaceHandOffs(std::shared_ptr<TranslationConfig> config) : config_(std::move(config))
    {
        set_capture_hand_offs(this);
    }
    ~InPlaceHandOffs() override { set_capture_hand_offs(nullptr); }
    bool accepts(HandOff kind) const override { return kind == HandOff::ImageTranslation; }
    void recognize_text(const QImage&, const QRect&, bool) override {}
    void scan_codes(const QImage&, bool, const std::function<void()>& close_editor) override { close_editor(); }
    void translate_image(const QImage&, const QVariantMap&) override {}
    void record_gif(const QRect&) override {}
    bool scroll_capture(const QRect&) override { return false; }
    InPlaceTranslation* make_in_place_translation(CanvasScene* scene, ToolSettingsManager* settings) override
    {
        OverlayTranslationSession* made = make_editor_overlay_session(scene, settings);
        made->service_factory = [config = config_] { return make_translation_service(config); };
        session = made;
        return made;
    }
    QPointer<OverlayTranslationSession> session;

  private:
    std::shared_ptr<TranslationConfig> config_;
};

// "Hello" twice on a white desktop picture, far enough apart to be two captures.
QImage desktop_picture()
{
    QImage image(800, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QImage word = test::render_page({"Hello"}, 300, 100, 40);
    painter.drawImage(100, 100, word);
    return image;
}

class EditorOverlay : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin.started());
        standin.reset();
        settings = test::translation_settings();
        settings->store()->clear();
        settings->set_value(QStringLiteral("screenshot_translate_mode"), QStringLiteral("overlay"));
        settings->set_value(QStringLiteral("smart_selection_mode"), QStringLiteral("off"));
        config->active_provider = "deepl";
        settings->set_translation_provider("deepl");
        config->provider_configs.insert("deepl", test::standin_config("deepl"));
        standin.set_answers("deepl", "ok", QJsonObject{{"Hello", "Bonjour"}});
        set_models_dir_override(test::installed_models_dir());
        window = new ScreenshotWindow(settings, desktop_picture(), QRectF(0, 0, 800, 400));
    }
    void TearDown() override
    {
        delete window.data();
        set_models_dir_override({});
    }
    OverlayTranslationSession* session() const { return hand_offs.session; }
    bool translated() const
    {
        return session() && !session()->is_busy() && !session()->painted_blocks().isEmpty() &&
               session()->painted_blocks()[0].has_value();
    }

    test::StandIn standin;
    ToolSettingsManager* settings = nullptr;
    std::shared_ptr<MemoryTranslationConfig> config = std::make_shared<MemoryTranslationConfig>();
    InPlaceHandOffs hand_offs{config};
    QPointer<ScreenshotWindow> window;
};

TEST_F(EditorOverlay, TranslateStartsOnceThenSwitchesAndFollowsTheSelection)
{
    Toolbar* toolbar = window->toolbar();
    ASSERT_NE(toolbar, nullptr);
    window->start_screenshot_translate(); // no selection: nothing starts
    EXPECT_TRUE(!session() || !session()->is_shown());

    window->scene()->confirm_selection(QRectF(90, 90, 320, 120));
    window->start_screenshot_translate();
    ASSERT_NE(session(), nullptr);
    EXPECT_TRUE(session()->is_shown());
    EXPECT_TRUE(toolbar->translation().translation_mode());
    EXPECT_FALSE(toolbar->translation().translation_panel()->current_provider().isEmpty());
    ASSERT_TRUE(test::wait_until([&] { return translated(); }, 60000));
    EXPECT_EQ(session()->text_blocks()[0].translation, "Bonjour");
    const qsizetype requests = standin.requests("deepl").size();

    // A second press puts the strip away and starts nothing; the translation stays painted and
    // the strip, brought back by a third, still says so.
    TranslationPanel* panel = toolbar->translation().translation_panel();
    EXPECT_TRUE(panel->isVisible());
    window->start_screenshot_translate();
    EXPECT_FALSE(session()->is_busy());
    EXPECT_EQ(standin.requests("deepl").size(), requests);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(window->scene()->background_item()->overlay_visible());
    window->start_screenshot_translate();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->view_toggle->current, 0);
    EXPECT_FALSE(session()->shows_original());

    SelectionModel* selection = window->scene()->selection_model();
    selection->set_rect(QRectF(90.2, 90.1, 320, 120)); // the same pixels
    EXPECT_TRUE(window->scene()->background_item()->overlay_visible());

    // A drag hides the layer at once and translates the new pixels when it ends.
    selection->begin_drag();
    selection->set_rect(QRectF(80, 85, 330, 125));
    EXPECT_FALSE(window->scene()->background_item()->overlay_visible());
    EXPECT_TRUE(session()->is_shown());
    selection->end_drag();
    EXPECT_EQ(session()->current_image_rect(), QRect(80, 85, 330, 125));
    ASSERT_TRUE(test::wait_until([&] { return translated(); }, 60000));
    EXPECT_TRUE(window->scene()->background_item()->overlay_visible());

    // Without a drag the change waits until the selection has been quiet for 300 ms.
    selection->set_rect(QRectF(85, 85, 330, 125));
    EXPECT_FALSE(window->scene()->background_item()->overlay_visible());
    EXPECT_EQ(session()->current_image_rect(), QRect(80, 85, 330, 125));
    ASSERT_TRUE(test::wait_until([&] { return session()->current_image_rect() == QRect(85, 85, 330, 125); }));
    ASSERT_TRUE(test::wait_until([&] { return translated(); }, 60000));
}

// A slow service's answer, given up while it is on its way by the strip's Cancel or by pressing
// translate again: the request is cancelled, the editor leaves translation, and the answer that
// the service still sends is never painted; the next press translates as ever.
TEST_F(EditorOverlay, AWaitGivenUpByCancelOrASecondPressIsNeverDrawn)
{
    struct Case {
        const char* name;
        std::function<void(Toolbar*)> give_up;
    };
    const Case cases[] = {
        {"the strip's Cancel",
         [](Toolbar* toolbar) { toolbar->translation().translation_panel()->cancel_button->click(); }},
        {"translate again", [](Toolbar* toolbar) { toolbar->button(QStringLiteral("screenshot_translate"))->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete window.data();
        standin.reset();
        standin.set_answers("deepl", "ok", QJsonObject{{"Hello", "Bonjour"}}, 3);
        window = new ScreenshotWindow(settings, desktop_picture(), QRectF(0, 0, 800, 400));
        Toolbar* toolbar = window->toolbar();
        ASSERT_NE(toolbar, nullptr);
        const test::LogCapture log;
        window->scene()->confirm_selection(QRectF(90, 90, 320, 120));
        toolbar->button(QStringLiteral("screenshot_translate"))->click();
        ASSERT_TRUE(standin.wait_in_flight(1, 60000));
        ASSERT_TRUE(session()->is_busy());
        TranslationPanel* panel = toolbar->translation().translation_panel();
        EXPECT_TRUE(panel->cancel_button->isVisibleTo(panel));

        c.give_up(toolbar);
        EXPECT_FALSE(session()->is_busy());
        EXPECT_FALSE(session()->is_shown());
        EXPECT_FALSE(toolbar->translation().translation_mode());
        EXPECT_FALSE(toolbar->button(QStringLiteral("screenshot_translate"))->isChecked());
        EXPECT_FALSE(panel->cancel_button->isVisibleTo(panel));
        // The service answers after all, to a request the program no longer waits for.
        ASSERT_TRUE(test::wait_until(
            [&] {
                return log.text().contains("Translation request cancelled") && !standin.requests("deepl").isEmpty();
            },
            20000))
            << log.text().toStdString();
        QCoreApplication::processEvents();
        EXPECT_FALSE(window->scene()->background_item()->overlay_visible());
        EXPECT_TRUE(session()->layer_image().isNull());
        for (const auto& plan : session()->painted_blocks())
            EXPECT_FALSE(plan.has_value());
        for (const OverlayTextBlock& block : session()->text_blocks())
            EXPECT_TRUE(block.translation.isEmpty());
        EXPECT_FALSE(log.text().contains("[ERROR]")) << log.text().toStdString();

        standin.set_answers("deepl", "ok", QJsonObject{{"Hello", "Bonjour"}});
        toolbar->button(QStringLiteral("screenshot_translate"))->click();
        ASSERT_TRUE(test::wait_until([&] { return translated(); }, 60000));
        EXPECT_EQ(session()->text_blocks()[0].translation, "Bonjour");
        EXPECT_TRUE(window->scene()->background_item()->overlay_visible());
    }
}

TEST_F(EditorOverlay, AnEmptyAnswerIsReportedInABoxTitledTranslation)
{
    standin.set_answers("deepl", "ok", QJsonObject{{"Hello", ""}});
    window->toolbar();
    window->scene()->confirm_selection(QRectF(90, 90, 320, 120));
    window->start_screenshot_translate();
    StandardDialog* box = nullptr;
    ASSERT_TRUE(test::wait_until(
        [&] {
            for (StandardDialog* shown : window->findChildren<StandardDialog*>())
                if (shown->isVisible())
                    box = shown;
            return box != nullptr;
        },
        60000));
    EXPECT_EQ(box->windowTitle(), "Translation");
    EXPECT_FALSE(box->text_label->text().isEmpty());
    EXPECT_FALSE(session()->painted_blocks().value(0).has_value());
    box->close();
}

TEST_F(EditorOverlay, APinOfTheTranslatedSelectionTakesTheBlocksAndThePlainImage)
{
    window->toolbar();
    const QRectF rect(90, 90, 320, 120);
    window->scene()->confirm_selection(rect);
    window->start_screenshot_translate();
    ASSERT_TRUE(test::wait_until([&] { return translated(); }, 60000));

    PinHandOver handed;
    set_pin_receiver([&](const PinHandOver& pin) { handed = pin; });
    window->actions()->handle_pin(false);
    set_pin_receiver({});
    ASSERT_TRUE(handed.translation_blocks.isValid());
    const auto blocks = handed.translation_blocks.value<QList<OverlayTextBlock>>();
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0].translation, "Bonjour");
    EXPECT_FALSE(handed.translation_shows_original);
    EXPECT_FALSE(handed.translation_busy);
    EXPECT_EQ(handed.image.convertToFormat(QImage::Format_RGB32), desktop_picture().copy(rect.toRect()));
    EXPECT_TRUE(window->scene()->background_item()->overlay_visible()); // shown again after the render

    // Another selection gets no translation with its pin.
    window->scene()->confirm_selection(QRectF(500, 50, 100, 100));
    set_pin_receiver([&](const PinHandOver& pin) { handed = pin; });
    window->actions()->handle_pin(false);
    set_pin_receiver({});
    EXPECT_FALSE(handed.translation_blocks.isValid());
    EXPECT_TRUE(wait_for_clipboard_writes(5.0)); // the pins' copies are written before the test ends
}

// The strip as the editor shows it, read off the screen: the target language on its pill, with
// the capture under the strip, in either theme and at two interface scales.
TEST_F(EditorOverlay, TheStripsTargetLanguageReadsOnTheScreenInEitherTheme)
{
    for (const int percent : {100, 150})
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(dark ? "dark " : "light ") + std::to_string(percent));
            UIScaleManager::instance()->set_percent(percent);
            UIThemeManager::instance()->set_mode(dark ? QStringLiteral("dark") : QStringLiteral("light"), false);
            delete window.data();
            window = new ScreenshotWindow(settings, desktop_picture(), QRectF(0, 0, 800, 400));
            ASSERT_TRUE(test::wait_until([&] {
                const QWindow* shown = window->window()->windowHandle();
                return window->isVisible() && shown != nullptr && shown->isExposed();
            }));
            window->scene()->confirm_selection(QRectF(90, 90, 320, 120));
            window->start_screenshot_translate();
            ASSERT_TRUE(test::wait_until([&] { return translated(); }, 60000));
            const PillComboBox* target = window->toolbar()->translation().translation_panel()->target_combo;
            ASSERT_TRUE(test::wait_until([&] { return target->isVisible(); }));
            // The text's part of the pill, inside its rounded ends and short of its arrow.
            const QRect text(target->mapToGlobal(QPoint(ui_px(14), 1)),
                             QSize(target->width() - ui_px(44), target->height() - 2));
            double best = 1;
            test::wait_until(
                [&] {
                    const QImage shown = QGuiApplication::primaryScreen()
                                             ->grabWindow(0, text.x(), text.y(), text.width(), text.height())
                                             .toImage();
                    best = test::strongest_contrast(shown);
                    return best >= 4.5;
                },
                3000);
            EXPECT_GE(best, 4.5) << target->currentText().toStdString();
        }
    UIScaleManager::instance()->set_percent(100);
    UIThemeManager::instance()->set_mode(QStringLiteral("light"), false);
}

} // namespace
} // namespace velqa
