/*
 * Connects an animated pin to its player and carries the animation out of the pin. PinAnimation
 * hands frames to show_frame, which makes them the pin's image, while its seek_progress signal
 * drives a wait bar. Copy, save, quick save and drag-out work from the private file in the
 * animation's source, so the bytes leave without being encoded again; upload and frame copy take
 * the current frame instead. The menu rows reach these methods and the player through PinParts.
 * Once modes.closing is set, new frames and progress are ignored.
 */
#include "pin/content/animation_pin_content.h"

#include "core/logger.h"
#include "pin/content/pin_animation.h"
#include "pin/content/pin_content_frame.h"
#include "pin/content/pin_pixels.h"
#include "pin/output/animation_file_output.h"
#include "pin/output/pin_drag_out.h"
#include "pin/pin_context.h"
#include "pin/pin_parts.h"
#include "pin/toolbar/pin_context_menu.h"
#include "save/file_naming.h"
#include "save/file_reservation.h"
#include "save/image_delivery.h"
#include "save/quick_save.h"
#include "save/save_service.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/busy_indicators.h"
#include "ui/kit/standard_dialog.h"
#include "ui/ui_scale_manager.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace velqa {

namespace {

const char* const ANIMATION_CONTENT_LOG_TAG = "PinWindow";
const char* const ANIMATION_CONTENT_CONTEXT = "PinWindow";
constexpr int WAIT_BAR_DELAY_MS = 150;
// Larger animations go to the clipboard as a file only.
constexpr qint64 CLIPBOARD_BYTES_LIMIT = 0x2000000;

// A name chosen for an animation keeps the animation's extension: the bytes are copied as they
// are, so a name such as "2024.05.01 notes" gets ".gif" appended rather than becoming a format.
QString animation_target(const QString& chosen, const QString& extension)
{
    // The comparison ignores case: "clip.GIF" is kept as chosen, while "clip.png" becomes
    // "clip.png.gif".
    if (QFileInfo(chosen).suffix().compare(extension, Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen + QLatin1Char('.') + extension;
}

ToolSettingsManager* settings_of(const PinContext& context)
{
    // The pin's own settings win over the shared instance. The result can still be tested for
    // null, as save_animation does.
    return context.settings ? context.settings : ToolSettingsManager::instance();
}

// The animation's own calls, on the pin's content.
AnimationPinContent& animation_of(PinParts& p)
{
    // The pointer is dereferenced unchecked, so a caller must already know that the pin holds an
    // animation. The same goes for playback_of.
    return *p.context.content->animation_content();
}

PinAnimation& playback_of(PinParts& p)
{
    return *p.context.content->animation();
}

bool not_a_text_pin_animated(const PinMenuState& s)
{
    // Kind 1 is the value AnimationPinContent::describe writes, so the two must change together.
    return !s.text_pin && s.kind == 1;
}

// The pin menu's rows for an animation. Each row's shown test decides from the PinMenuState that
// describe() fills, and text_of replaces the fixed label where the wording depends on that state.
// The step and speed rows pass a direction: 1 forward or faster, -1 back or slower, and 0 for
// normal speed.
const PinCommand ANIMATION_PIN_ROWS[] = {
    {.id = "copy_animation",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Copy animation"),
     .key = SettingKeyId::inapp_copy_pin,
     .menu = PIN_MENU,
     .shown = not_a_text_pin_animated,
     .run = taken<[](PinParts& p, const PinCommandCall&) { animation_of(p).copy_animation(); }>},
    {.id = "copy_current_frame",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Copy current frame"),
     .menu = PIN_MENU,
     .shown = not_a_text_pin_animated,
     .run = taken<[](PinParts& p, const PinCommandCall&) { animation_of(p).copy_current_frame(); }>},
    {.id = "pause",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Pause"),
     .menu = PIN_MENU,
     .separator_before = pin_shown::animated,
     .shown = pin_shown::animated,
     .text_of =
         [](const PinMenuState& s) {
             // The row names what a click will do, so a paused animation offers "Play". Its run
             // asks for the opposite of the same paused state.
             return s.paused ? velqa::tr("Play", ANIMATION_CONTENT_CONTEXT)
                             : velqa::tr("Pause", ANIMATION_CONTENT_CONTEXT);
         },
     .run = taken<[](PinParts& p, const PinCommandCall& c) { playback_of(p).set_paused(!c.state.paused); }>},
    {.id = "next_frame",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Next frame"),
     .menu = PIN_MENU,
     .shown = pin_shown::animated,
     .run = taken<[](PinParts& p, const PinCommandCall&) { playback_of(p).step_frames(1); }>},
    {.id = "previous_frame",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Previous frame"),
     .menu = PIN_MENU,
     .shown = pin_shown::animated,
     .run = taken<[](PinParts& p, const PinCommandCall&) { playback_of(p).step_frames(-1); }>},
    {.id = "faster",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Faster"),
     .menu = PIN_MENU,
     .separator_before = pin_shown::animated,
     .shown = pin_shown::animated,
     .run = taken<[](PinParts& p, const PinCommandCall&) { playback_of(p).change_speed(1); }>},
    {.id = "slower",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Slower"),
     .menu = PIN_MENU,
     .shown = pin_shown::animated,
     .run = taken<[](PinParts& p, const PinCommandCall&) { playback_of(p).change_speed(-1); }>},
    {.id = "normal_speed",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Normal speed"),
     .menu = PIN_MENU,
     .shown = pin_shown::animated,
     .run = taken<[](PinParts& p, const PinCommandCall&) { playback_of(p).change_speed(0); }>},
    // Lines of information: they run nothing.
    {.id = "speed",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Speed: %1"),
     .menu = PIN_MENU,
     .shown = pin_shown::animated,
     .enabled = [](const PinMenuState&) { return false; },
     .text_of =
         [](const PinMenuState& s) {
             return velqa::tr("Speed: %1", ANIMATION_CONTENT_CONTEXT).arg(animation_speed_text(s.speed));
         }},
    {.id = "frame",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Frame: %1"),
     .menu = PIN_MENU,
     .shown = pin_shown::animated,
     .enabled = [](const PinMenuState&) { return false; },
     .text_of =
         [](const PinMenuState& s) {
             return velqa::tr("Frame: %1", ANIMATION_CONTENT_CONTEXT)
                 .arg(animation_frame_text(s.frame_number, s.frame_count));
         }},
};

} // namespace

std::span<const PinCommand> AnimationPinContent::commands()
{
    // The span points into a static array, so it stays valid after the call.
    return ANIMATION_PIN_ROWS;
}

AnimationPinContent::AnimationPinContent(const PinContext& context, PinContentFrame& frame, AnimationSource source,
                                         QPixmap first)
    : ImagePinContent(context, PinPixels::make(first, false)), frame_(frame)
{
    // The lambda and the connection both capture this object. animation_ stays null until the
    // PinAnimation constructor has returned, which is why show_frame tests it before asking about
    // a seek.
    animation_ = new PinAnimation(
        std::move(source), [this](const QImage& frame) { show_frame(frame); }, this);
    connect(animation_, &PinAnimation::seek_progress, this, &AnimationPinContent::on_seek_progress);
}

AnimationPinContent::~AnimationPinContent() = default;

// Takes a frame from the player and makes it the pin's image. A null frame leaves the last image
// in place.
void AnimationPinContent::show_frame(const QImage& frame)
{
    if (frame.isNull() || context_.modes.closing)
        return;
    // The pixels are replaced before the background is invalidated and refreshed, so the refresh
    // works from the new frame.
    replace_pixels(QPixmap::fromImage(frame));
    invalidate_background();
    frame_.refresh_background_for_scale();
    // A frame that arrives while a seek is still running leaves the bar up; the first one after it
    // ends the bar.
    if (wait_bar_ && animation_ && !animation_->seeking())
        wait_bar_->finish();
}

void AnimationPinContent::on_seek_progress(int done, int target)
{
    if (context_.modes.closing)
        return;
    // The bar is made at the first progress report, so an animation that never has to skip frames
    // has none.
    if (!wait_bar_)
        wait_bar_ = new WaitBar(&context_.window, QSize(ui_px(260), ui_px(14)));
    place_wait_bar();
    wait_bar_->setProgress(done, target);
    // The bar is asked to appear only after a delay, so a short seek need not flash it.
    wait_bar_->showDelayed(WAIT_BAR_DELAY_MS);
}

void AnimationPinContent::place_wait_bar()
{
    // Every window resize comes here too, often before any seek has made a bar.
    if (!wait_bar_)
        return;
    const int width = context_.window.width();
    // The bar keeps a margin on both sides and is at least one pixel wide. If ui_px returns its
    // argument, a window 200 wide gives min(176, 260) = 176, and one 20 wide gives -4, raised to
    // 1.
    wait_bar_->setFixedWidth(std::max(1, std::min(width - 2 * ui_px(12), ui_px(260))));
    wait_bar_->centerAt(QPoint((width - 1) / 2, (context_.window.height() - 1) / 2));
    // Raising keeps the bar above sibling widgets in the window.
    wait_bar_->raise();
}

void AnimationPinContent::shutdown()
{
    // The decoder is stopped before the base class shuts down the content that its frames are
    // shown in.
    animation_->stop_decoder();
    ImagePinContent::shutdown();
}

bool AnimationPinContent::copy()
{
    copy_animation();
    // True means the command was taken here, whether or not there was a file to copy.
    return true;
}

bool AnimationPinContent::save()
{
    save_animation();
    return true;
}

std::optional<QImage> AnimationPinContent::upload_frame() const
{
    // The upload is a still: the frame on screen, not the animation's file.
    return animation_->current_frame();
}

void AnimationPinContent::copy_current_frame()
{
    if (context_.modes.closing)
        return;
    // Only the frame is needed here, so unlike copy_animation this does not ask for the private
    // file.
    deliver_image_async(animation_->current_frame(), true);
}

// Puts the animation on the clipboard as a file URL and, up to the size limit, also as raw bytes
// under its image type, so a program that takes only one of the two can still paste it.
void AnimationPinContent::copy_animation()
{
    if (context_.modes.closing || !animation_->source().file)
        return;
    const AnimationSource& source = animation_->source();
    const QString file = source.file->path();
    auto* mime = new QMimeData;
    // The private copy is deleted with its last holder, so the URL goes through
    // make_clipboard_file_link instead of naming that path directly.
    mime->setUrls({QUrl::fromLocalFile(make_clipboard_file_link(file))});
    QFile in(file);
    // The size is tested before the file is opened, so a large one is never read into memory. The
    // limit is 33554432 bytes, or 32 MiB, and a file of exactly that size still counts as small
    // enough.
    if (in.size() <= CLIPBOARD_BYTES_LIMIT && in.open(QIODevice::ReadOnly))
        mime->setData(QStringLiteral("image/") + QString::fromLatin1(source.format), in.readAll());
    // The clipboard takes ownership of mime, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    log_info({"已复制动图: {file_path}", {{"file_path", QDir::toNativeSeparators(file)}}}, ANIMATION_CONTENT_LOG_TAG);
}

// Asks for a name and copies the private file there byte for byte. A cancelled dialog ends it
// quietly; a failed copy is logged and shown to the user.
void AnimationPinContent::save_animation()
{
    if (context_.modes.closing || !animation_->source().file)
        return;
    ToolSettingsManager* settings = settings_of(context_);
    if (!settings)
        return;
    // The file stays while this copy of its source holds it, even if the pin closes meanwhile.
    const AnimationSource source = animation_->source();
    const QString extension = QString::fromLatin1(source.format).toLower();
    // The original's name is offered first. A source without a path gets a generated name plus the
    // extension.
    QString name = QFileInfo(source.path).fileName();
    if (name.isEmpty())
        name = capture_file_name(*settings, FileNameKind::Pinned, QString()) + QLatin1Char('.') + extension;
    // For a gif this gives "GIF (*.gif)".
    const QString filter = QStringLiteral("%1 (*.%2)").arg(extension.toUpper(), extension);
    // The window may be destroyed while the dialog is open. The QPointer then turns null, and the
    // failure message is shown without a parent.
    QPointer<QWidget> self(&context_.window);
    const auto [chosen, selected] =
        get_save_file_name(&context_.window, velqa::tr("Save Animation", ANIMATION_CONTENT_CONTEXT),
                           ensure_save_directory(*settings, name), filter);
    if (chosen.isEmpty())
        return;
    const QString path = animation_target(chosen, extension);
    const bool ok = copy_file_replacing(source.file->path(), path);
    log_pin_save(ok, path);
    if (!ok)
        StandardDialog::showMessage(self, velqa::tr("Save Failed", ANIMATION_CONTENT_CONTEXT),
                                    QDir::toNativeSeparators(path));
}

// Saves without asking. No private file gives nullopt, a target path that could not be made gives
// an empty path, and a failed copy gives a path with written false, so a caller can tell the three
// apart.
std::optional<QuickSaveResult> AnimationPinContent::quick_save(ToolSettingsManager& settings)
{
    if (!animation_->source().file)
        return std::nullopt;
    const AnimationSource& source = animation_->source();
    QuickSaveResult result;
    try {
        result.path = SaveService(&settings).target_path(settings.screenshot_save_path(), QStringLiteral("pinned"),
                                                         QString(), QString::fromLatin1(source.format));
    } catch (const std::exception&) {
        // An empty path also skips both the copy and the clean-up below.
        result.path.clear();
    }
    // The copy takes the reserved name only once it is complete.
    result.written = !result.path.isEmpty() && copy_file_replacing(source.file->path(), result.path);
    // A failed copy must not leave the empty file that holds the reserved name.
    if (!result.path.isEmpty() && !result.written)
        discard_empty_file(result.path);
    return result;
}

void AnimationPinContent::describe(PinMenuState& state) const
{
    state.kind = 1;
    state.paused = animation_->paused();
    state.speed = animation_->speed();
    // The index counts from 0 and the menu from 1, so the first frame reads as 1.
    state.frame_number = animation_->current_index() + 1;
    state.frame_count = animation_->known_frames();
}

// The animation leaves as its file, and as its bytes when they are few enough to hold.
QRectF AnimationPinContent::fill_drag_out(DragOutContent& content, QPoint, const QString& file_base)
{
    // The same 32 MiB as the clipboard limit.
    constexpr qint64 BYTES_HELD_AT_MOST = 0x2000000;
    const AnimationSource& source = animation_->source();
    if (!source.file)
        return {};
    QString name = QFileInfo(source.path).fileName();
    if (name.isEmpty())
        name = file_base + QLatin1Char('.') + QString::fromLatin1(source.format).toLower();
    const QString file = source.file->path();
    // Nothing is written yet: the producer links or copies the file when it is called with a
    // target path.
    content.file_producers.emplace_back(name, [file](const QString& path) { return link_or_copy_file(file, path); });
    // The read is handed to a pool, so starting a drag does not wait for the disk here.
    if (QFileInfo(file).size() <= BYTES_HELD_AT_MOST)
        content.extra_formats.emplace_back(QStringLiteral("image/") + QString::fromLatin1(source.format),
                                           read_file_on_pool(file));
    return {};
}

} // namespace velqa
