#include "app/pin_wiring.h"

#include "app/app_context.h"
#include "app/capture_triggers.h"
#include "app/pin_request_queue.h"
#include "app/tray_menu.h"
#include "clipboard/clipboard_pins.h"
#include "core/logger.h"
#include "pin/content/animation_source.h"
#include "pin/content/text_pin_jobs.h"
#include "pin/output/pin_save_all.h"
#include "pin/pin_manager.h"
#include "pin/pin_window.h"
#include "pin/recognition/pin_window_translation.h"
#include "screenshot/capture_hand_over.h"
#include "screenshot/screenshot_window.h"
#include "translation_ui/overlay_block.h"
#include "ui/i18n.h"
#include "ui/kit/busy_indicators.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/toast.h"
#include "ui/ui_scale_manager.h"

#include <QClipboard>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>

#include <algorithm>

namespace velqa {

namespace {

const char* const PIN_WIRING_TAG = "PinManager";
const char* const TRAY_CONTEXT = "SystemTray";
constexpr int SAVE_ALL_BAR_DELAY_MS = 400;

// Told only when some pin could not be saved.
void report_save_all(int saved, int failed)
{
    if (failed == 0)
        return;
    StandardDialog::showMessage(nullptr, tr("Save Failed", TRAY_CONTEXT),
                                tr("Saved {saved} pinned images, failed {failed}.", TRAY_CONTEXT)
                                    .replace(QStringLiteral("{saved}"), QString::number(saved))
                                    .replace(QStringLiteral("{failed}"), QString::number(failed)));
}

} // namespace

void save_all_pins_as(PinManager& manager)
{
    // The pins stay on top of everything: a plain dialog would open under them, out of sight.
    auto* chooser = new QFileDialog(nullptr, tr("Choose folder to save pinned images", TRAY_CONTEXT), QDir::homePath());
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setOption(QFileDialog::ShowDirsOnly);
    chooser->setWindowFlag(Qt::WindowStaysOnTopHint);
    const QString folder = exec_file_dialog(chooser).first;
    if (folder.isEmpty())
        return;
    const QString prefix = QDateTime::currentDateTime().toString(QStringLiteral("'pins_'yyyyMMdd_HHmmss"));
    try {
        // The pins are encoded in the background: a bar at the pointer shows the progress of a
        // save that takes a while, and the outcome is told when the last file is written.
        PinSaveAll* job = manager.start_save_all(folder, prefix);
        auto* bar = new WaitBar(nullptr, QSize(ui_px(260), ui_px(14)));
        bar->setProgress(0, job->total());
        bar->centerAt(QCursor::pos());
        bar->showDelayed(SAVE_ALL_BAR_DELAY_MS);
        QObject::connect(job, &PinSaveAll::progress, bar, &WaitBar::setProgress);
        QObject::connect(job, &PinSaveAll::finished, bar, [bar](int saved, int failed) {
            bar->finish();
            bar->deleteLater();
            report_save_all(saved, failed);
        });
    } catch (const std::exception& e) {
        log_exception(e, "Save all pins", true);
        StandardDialog::showMessage(nullptr, tr("Save Failed", TRAY_CONTEXT), QString::fromUtf8(e.what()));
    }
}

void add_pin_tray_actions(TrayMenuActions& actions)
{
    PinManager* pins = PinManager::instance();
    actions.center_pins = [pins] { pins->center_all_on_screen(); };
    actions.thumbnail_pins = [pins](bool on) { pins->set_all_thumbnail(on); };
    actions.hide_pins = [pins](bool on) { pins->set_all_hidden(on); };
    actions.close_pins = [pins] { pins->close_all(); };
    actions.save_pins = [pins] { save_all_pins_as(*pins); };
}

void add_pin_tray_state(TrayMenuState& state)
{
    state.pin_count = PinManager::instance()->count();
    state.pins_hidden = PinManager::instance()->all_hidden();
}

PinWiring::PinWiring(AppContext& app, CaptureTriggers& capture) : app_(app), capture_(capture)
{
    queue_ = new PinRequestQueue(
        [this](const QStringList& batch) {
            log_info({"收到钉图请求: {count} 个文件 {files}",
                      {{"count", batch.size()}, {"files", pin_batch_summary(batch)}}},
                     "SingleInstance");
            pin_files(batch);
        },
        300, &app_.owner);
    // A text pin still being built would hold the quit's wait on its pool for as long as its
    // build takes: it is cancelled. Pins release their canvases and cancel their recognitions
    // before the quit's waits; their windows go with the process.
    app.ends.add(EndStepId::cancel_text_pin_builds, [] { cancel_text_pin_builds(); });
    app.ends.add(EndStepId::end_pins, [] { PinManager::instance()->end_all_with_program(); });
}

void PinWiring::install()
{
    // The receiver makes the pin at once: the editor's items are copied before it goes.
    set_pin_receiver([settings = app_.settings](const PinHandOver& pin) {
        PinWindow* made = PinManager::instance()->create_pin(pin.image, pin.position, settings, pin.items, pin.position,
                                                             pin.next_number);
        if (made && pin.translation_blocks.isValid())
            made->parts().translation->adopt_overlay_translation(
                pin.translation_blocks.value<QList<OverlayTextBlock>>(), pin.translation_shows_original,
                pin.translation_busy);
        if (made && pin.translate_in_place)
            made->parts().translation->show_overlay_translation();
    });
    PinManager* pins = PinManager::instance();
    // The tray shows the number of pins and whether they are hidden: built anew when that changes.
    for (auto signal : {&PinManager::pin_created, &PinManager::pin_closed})
        connect(pins, signal, this, [this] { emit pins_changed(); });
    connect(pins, &PinManager::all_hidden_changed, this, [this] { emit pins_changed(); });
    connect(pins, &PinManager::all_pins_closed, this, [this] { emit pins_changed(); });
    app_.ends.add(EndStepId::remove_pin_receiver, [this] { remove(); });
}

void PinWiring::remove()
{
    set_pin_receiver({});
}

void PinWiring::enqueue(const QStringList& paths)
{
    queue_->enqueue(paths);
}

void PinWiring::pin_files(const QStringList& paths)
{
    clipboard::pin_explorer_files(paths, QCursor::pos(), clipboard::kExplorerTextBytes);
}

void PinWiring::pin_clipboard_image()
{
    if (app_.preparing_update)
        return;
    try {
        // The editor pins its own selection.
        ScreenshotWindow* editor = capture_.screenshot_window();
        if (editor && editor->session_running()) {
            editor->pin_from_hotkey();
            return;
        }
        if (!clipboard::pin_system_clipboard(QCursor::pos()))
            show_toast(velqa::tr("Nothing on the clipboard to pin", "MainApp"));
    } catch (const std::exception& e) {
        log_exception(e, "钉住剪贴板图片失败", true);
    }
}

} // namespace velqa
