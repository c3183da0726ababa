/*
 * Turns a selected rectangle of the background image into translated blocks painted on a
 * transparent layer above it. A run takes its blocks from the recognizer or the worker; each
 * translation then goes through a pending list and a timer into a new plan, a partial repaint and
 * the background item. The block list and the painted plans share one index, so replacing the
 * first must resize the second. Work is stopped without waiting: worker identity and generation
 * numbers keep late answers out, and a new worker starts only after the last stopped one has
 * ended.
 */
#include "translation_ui/overlay_translation_session.h"

#include "canvas/canvas_scene.h"
#include "canvas/items/background_item.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"
#include "translation_ui/overlay_block_builder.h"
#include "translation_ui/overlay_page_plan.h"
#include "translation_ui/overlay_painting.h"
#include "translation_ui/overlay_translation_worker.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"

#include <QGraphicsView>
#include <QPainter>

#include <algorithm>
#include <exception>

namespace velqa {

namespace {

const char* const kOverlayTranslationContext = "OverlayTranslation";
// The providers' names are translated where the translation windows list them.
const char* const kProviderContext = "TranslationDialog";

QString provider_name_text(const QString& name)
{
    return velqa::tr(name, kProviderContext);
}

// Decides in flush_pending whether a block's pixels can stay. A field that affects painting but is
// not compared here would leave the old drawing on the layer.
bool same_plan(const OverlayPaintedBlock& a, const OverlayPaintedBlock& b)
{
    return a.cover_region == b.cover_region && a.background == b.background && a.text_color == b.text_color &&
           a.font == b.font && a.lines == b.lines && a.baselines == b.baselines && a.transform == b.transform &&
           a.bold_words == b.bold_words;
}

QImage transparent_layer(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so without the fill the unpainted parts would show
    // garbage over the image.
    image.fill(Qt::transparent);
    return image;
}

// Entries without a plan are dropped, so positions in the result no longer match block indices.
QList<OverlayPaintedBlock> present(const QList<std::optional<OverlayPaintedBlock>>& painted)
{
    QList<OverlayPaintedBlock> list;
    for (const auto& entry : painted)
        if (entry)
            list << *entry;
    return list;
}

} // namespace

OverlayTranslationSession::OverlayTranslationSession(CanvasScene* canvas_scene, ToolSettingsManager* settings_manager,
                                                     QObject* parent)
    : InPlaceTranslation(parent), scene(canvas_scene), settings(settings_manager)
{
    // Captures the settings pointer and not the session. Without settings the service is made with
    // a null configuration.
    service_factory = [settings = settings_manager] {
        return make_translation_service(settings ? make_settings_translation_config(settings) : nullptr);
    };
    repaint_timer.setSingleShot(true);
    repaint_timer.setInterval(REPAINT_MS);
    connect(&repaint_timer, &QTimer::timeout, this, &OverlayTranslationSession::flush_pending);
}

OverlayTranslationSession::~OverlayTranslationSession()
{
    // Translations already received still reach the background item, which keeps the layer it was
    // last given.
    if (!pending.isEmpty())
        flush_pending();
    stop_worker();
    if (recognizing) {
        recognizing = false;
        ++recognition_generation;
    }
}

BackgroundItem* OverlayTranslationSession::background() const
{
    // Looked up on each use because the scene is a QPointer and can become null; callers have to
    // accept null.
    return scene ? scene->background_item() : nullptr;
}

bool OverlayTranslationSession::is_busy() const
{
    // A run waiting for a stopped worker counts as busy, but a stopped worker that nothing waits
    // for does not.
    return !worker.isNull() || run_pending || recognizing;
}

bool OverlayTranslationSession::has_translation() const
{
    return std::any_of(blocks.begin(), blocks.end(), [](const auto& b) { return !b.translation.isEmpty(); });
}

QRect OverlayTranslationSession::image_rect(const QRectF& selection) const
{
    BackgroundItem* item = background();
    if (!item)
        return {};
    // Scene coordinates become image pixels by subtracting the scene's top left: with the origin
    // at -100, a left edge of 20 becomes 120. Position and size are rounded separately, so left
    // 10.4 and width 20.4 give 10 and 20, although the right edge lies at 30.8.
    const QSize size = item->image_size;
    const QPointF origin = scene->sceneRect().topLeft();
    const QRect mapped(int(round_half_even(selection.left() - origin.x())),
                       int(round_half_even(selection.top() - origin.y())), int(round_half_even(selection.width())),
                       int(round_half_even(selection.height())));
    // The part outside the image is cut off: in an 800 pixel wide image, a left of 790 with width
    // 50 keeps 10 columns. A selection wholly outside gives an empty rectangle, which callers
    // treat as nothing to show.
    return mapped.intersected(QRect(QPoint(0, 0), size));
}

QString OverlayTranslationSession::configured_target_language() const
{
    if (!settings)
        return QStringLiteral("ZH");
    return settings->translation_options().value(QStringLiteral("target_lang"), QStringLiteral("ZH")).toString();
}

bool OverlayTranslationSession::show_for_selection(const QRectF& selection)
{
    BackgroundItem* item = background();
    if (!item)
        return false;
    const QImage image = item->image();
    if (image.isNull())
        return false;
    const QRect wanted = image_rect(selection);
    if (wanted.isEmpty())
        return false;
    // An unchanged rectangle keeps its blocks and translations. For a new one, work is aborted
    // first, because that may flush pending translations, which must be planned against the old
    // source and blocks. The blocks are cleared before the reset so that the painted list is sized
    // to none.
    if (wanted != rect) {
        abort_work();
        rect = wanted;
        source = wanted == image.rect() ? image : image.copy(wanted);
        dark_background = is_dark_image(source, source.rect());
        blocks.clear();
        reset_translations();
    }
    show_original = false;
    if (!shown) {
        shown = true;
        emit shown_changed(true);
    }
    item->set_overlay_visible(true);
    // Any block still without a translation starts another run, so showing the same selection
    // again after a partial failure retries it. A fully translated selection is just shown.
    const bool untranslated =
        std::any_of(blocks.begin(), blocks.end(), [](const auto& b) { return b.translation.isEmpty(); });
    if (!is_busy() && (blocks.isEmpty() || untranslated))
        run();
    update_busy();
    return true;
}

bool OverlayTranslationSession::restore(const QRectF& selection, const QList<OverlayTextBlock>& given, bool original)
{
    BackgroundItem* item = background();
    if (!item)
        return false;
    const QImage image = item->image();
    const QRect wanted = image.isNull() ? QRect() : image_rect(selection);
    if (wanted.isEmpty())
        return false;
    // Must come before the source and blocks are replaced, since it may flush translations that
    // belong to the old ones.
    abort_work();
    rect = wanted;
    source = wanted == image.rect() ? image : image.copy(wanted);
    dark_background = is_dark_image(source, source.rect());
    // Planning needs the language, and no worker is started here to set it.
    target_language = configured_target_language();
    blocks = given;
    clear_painted();
    pending.clear();
    plan_overlay_blocks(source, blocks, target_language, painted, 0, &plan_cache);
    show_original = original;
    if (!shown) {
        shown = true;
        emit shown_changed(true);
    }
    rebuild_layer();
    update_busy();
    return true;
}

void OverlayTranslationSession::hide()
{
    // Blocks, plans and layer are kept, so showing the same rectangle again needs no new
    // recognition.
    abort_work();
    if (BackgroundItem* item = background())
        item->set_overlay_visible(false);
    if (shown) {
        shown = false;
        emit shown_changed(false);
    }
    update_busy();
}

// Differs from hide in leaving the shown state set and emitting no shown_changed, so is_shown
// stays true while the overlay is invisible.
void OverlayTranslationSession::suspend()
{
    abort_work();
    if (BackgroundItem* item = background())
        item->set_overlay_visible(false);
    update_busy();
}

void OverlayTranslationSession::cancel()
{
    if (!is_busy())
        return;
    // Translations that have arrived are painted and stay; the other blocks remain untranslated
    // until a later run.
    abort_work();
    update_busy();
}

void OverlayTranslationSession::set_show_original(bool original)
{
    if (original == show_original)
        return;
    show_original = original;
    // Only visibility changes; a running worker continues and its results are still painted on the
    // hidden layer. The update_busy call makes the indicator read sweep_geometry again, which is
    // empty while the original is shown.
    apply_layer_visibility();
    update_busy();
}

void OverlayTranslationSession::set_provider(const QString& id)
{
    if (!settings || id.isEmpty() || id == settings->translation_provider())
        return;
    // Stored before the run, because start_worker reads the provider from the settings. The
    // recognised blocks survive the reset, so only translation is repeated.
    settings->set_translation_provider(id);
    reset_translations();
    if (shown)
        run();
    update_busy();
}

void OverlayTranslationSession::set_target_language(const QString& code)
{
    if (!settings || code.isEmpty() || code == settings->translation_target_lang())
        return;
    const QString path = QStringLiteral("app/translation_target_lang");
    // The same order as in set_provider: start_worker reads the language back from the settings.
    settings->store_for_path(path)->setValue(path, code);
    reset_translations();
    if (shown)
        run();
    update_busy();
}

std::pair<int, int> OverlayTranslationSession::progress() const
{
    if (!is_busy())
        return {0, 0};
    // With 2 of 5 blocks translated this gives {2, 5}. While recognition is under way there are no
    // blocks yet, so the result is {0, 0} even though the session is busy.
    const auto translated =
        std::count_if(blocks.begin(), blocks.end(), [](const auto& b) { return !b.translation.isEmpty(); });
    return {int(translated), int(blocks.size())};
}

std::vector<InPlaceTranslation::Provider> OverlayTranslationSession::available_providers() const
{
    std::vector<Provider> providers;
    const std::shared_ptr<TranslationService> made = service_factory();
    const QString active = made->active_provider_id();
    for (const ProviderMetadata& metadata : made->registry->list_metadata()) {
        // The active provider is listed even when it is not configured, so the current choice does
        // not vanish from the list.
        if (metadata.id != active && !made->is_configured(metadata.id))
            continue;
        QString label;
        try {
            label = made->provider_label(provider_name_text, metadata.id);
        } catch (const std::exception&) {
            // A label that cannot be made falls back to the display name, so one provider does not
            // cost the whole list.
            label = metadata.display_name;
        }
        providers.emplace_back(metadata.id, label);
    }
    return providers;
}

OverlaySweepGeometry OverlayTranslationSession::sweep_geometry() const
{
    if (!is_busy() || !shown || show_original || !scene || !background())
        return {};
    // The reverse of image_rect: the scene origin is added back to the rectangle in image pixels.
    const QPointF origin = scene->sceneRect().topLeft();
    return {QRectF(origin + QPointF(rect.topLeft()), QSizeF(rect.size())), dark_background};
}

void OverlayTranslationSession::run()
{
    // Two workers are not run side by side: if the stopped one is still ending, the run is only
    // noted, and on_retired_worker_finished calls this method again.
    stop_worker();
    if (retiring_worker) {
        run_pending = true;
        return;
    }
    run_pending = false;
    // Known blocks skip recognition. Without blocks and without a recognizer, the worker starts
    // with no blocks and reports those it finds.
    if (!blocks.isEmpty() || !recognizer) {
        start_worker();
        return;
    }
    // Set before the call because a recognizer may answer before it returns, and the callback
    // ignores answers while this is false.
    recognizing = true;
    // Identifies this request: if it is number 3 and an abort raises the counter to 4, the late
    // answer carrying 3 is dropped. The QPointer covers a session deleted in the meantime.
    const quint64 generation = ++recognition_generation;
    QPointer<OverlayTranslationSession> self(this);
    recognizer([self, generation](const QList<OverlayTextBlock>& recognised, const QString& error) {
        if (self && self->recognizing && self->recognition_generation == generation)
            self->on_recognized(recognised, error);
    });
}

void OverlayTranslationSession::on_recognized(const QList<OverlayTextBlock>& recognised, const QString& error)
{
    recognizing = false;
    if (!recognised.isEmpty()) {
        // The plans are cleared right after the list is replaced, so that painted has one slot per
        // block before translations arrive.
        blocks = split_blocks_by_text_size(source, recognised);
        clear_painted();
        start_worker();
        update_busy();
        return;
    }
    // Reported before the failure, so that a listener to failed already finds the session idle.
    update_busy();
    emit failed(error.isEmpty() ? velqa::tr("No text was recognized in the selection.", kOverlayTranslationContext)
                                : error);
}

void OverlayTranslationSession::start_worker()
{
    QVariantMap options = settings ? settings->translation_options() : QVariantMap{{"target_lang", "ZH"}};
    target_language = options.value(QStringLiteral("target_lang"), QStringLiteral("ZH")).toString();
    service = service_factory();
    // Translations are remembered under this key. The separator keeps the parts distinct: "ab"
    // with "c" and "a" with "bc" would otherwise share one key.
    memory_key = QStringList{settings ? settings->translation_provider() : QString(), service->active_provider_id(),
                             target_language}
                     .join(QChar(0x1F));
    auto* made = new OverlayTranslationWorker(source, options, service);
    if (!blocks.isEmpty())
        made->set_blocks(blocks);
    // An unknown key gives an empty hash. It must be set before the thread starts, as must the
    // blocks.
    made->translation_cache = translation_memory.value(memory_key);
    worker = made;
    // A queued signal can still be delivered after disconnect, so the handlers also check that
    // their worker is the current one; otherwise an old index could be applied to a new block
    // list.
    connect(made, &OverlayTranslationWorker::recognized, this, [this, made](const QList<OverlayTextBlock>& found) {
        if (worker == made)
            on_worker_recognized(found);
    });
    connect(made, &OverlayTranslationWorker::block_translated, this, [this, made](int index, const QString& text) {
        if (worker == made)
            on_block_translated(index, text);
    });
    connect(made, &OverlayTranslationWorker::finished_signal, this, [this, made](bool ok) {
        if (worker == made)
            on_worker_finished(ok);
    });
    // The worker has no parent and deletes itself when its thread ends, even if the session is
    // gone by then. The QPointers to it then become null.
    connect(made, &QThread::finished, made, &QObject::deleteLater);
    made->start(QThread::InheritPriority);
}

void OverlayTranslationSession::on_worker_recognized(const QList<OverlayTextBlock>& recognised)
{
    // Indices in later block_translated signals refer to this list.
    blocks = recognised;
    clear_painted();
    update_busy();
}

void OverlayTranslationSession::on_block_translated(int index, const QString& text)
{
    if (index < 0 || index >= blocks.size())
        return;
    blocks[index].translation = text;
    // An empty text is not remembered, so the block counts as untranslated and can be sent again.
    if (!text.isEmpty())
        translation_memory[memory_key].insert(blocks[index].text, text);
    pending << index;
    // A running timer is not restarted: at 33 ms, translations arriving at 0, 10 and 30 ms are
    // painted together at 33, and a steady stream cannot postpone painting.
    if (!repaint_timer.isActive())
        repaint_timer.start();
}

void OverlayTranslationSession::flush_pending()
{
    repaint_timer.stop();
    if (pending.isEmpty())
        return;
    // Planning starts at the lowest changed index: for pending 7, 4 and 9 that is 4. Repeated
    // indices do no harm.
    const int first = *std::min_element(pending.begin(), pending.end());
    pending.clear();
    const QList<std::optional<OverlayPaintedBlock>> before = painted;
    // A paragraph's translation can change the size of those of its run before it too.
    plan_overlay_blocks(source, blocks, target_language, painted, first, &plan_cache);
    QRegion dirty;
    for (qsizetype i = 0; i < painted.size(); ++i) {
        const std::optional<OverlayPaintedBlock>& old = i < before.size() ? before[i] : std::nullopt;
        const std::optional<OverlayPaintedBlock>& plan = painted[i];
        // A block that had no plan and still has none needs no repaint.
        const bool unchanged = (!old && !plan) || (old && plan && same_plan(*old, *plan));
        if (unchanged)
            continue;
        // Both the old and the new region are needed: if a cover shrinks from 100 to 60 pixels in
        // width, the new region alone would leave 40 columns of the old fill.
        if (old)
            dirty += old->cover_region;
        if (plan)
            dirty += plan->cover_region;
    }
    repaint_region(dirty);
    update_busy();
}

void OverlayTranslationSession::repaint_region(const QRegion& region)
{
    if (region.isEmpty())
        return;
    // Includes blocks whose own plan did not change but which reach into the region, because
    // clearing it erases part of them too.
    QList<OverlayPaintedBlock> list;
    for (const auto& entry : painted)
        if (entry && entry->cover_region.intersects(region))
            list << *entry;
    if (layer.isNull()) {
        if (list.isEmpty())
            return;
        layer = transparent_layer(source.size());
    } else {
        // QImage shares its data, so painting while the item still holds the layer would first
        // copy the whole image.
        take_layer_away();
        QPainter painter(&layer);
        // Under the default mode, filling with a transparent colour changes nothing; Clear really
        // erases the old pixels.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        for (const QRect& r : region)
            painter.fillRect(r, Qt::transparent);
    }
    paint_overlay_blocks(layer, list, region);
    publish_layer();
}

// Callers have to finish with publish_layer, since the item has no overlay until then.
void OverlayTranslationSession::take_layer_away()
{
    // The item then holds no reference to the layer, which is painted in place.
    if (BackgroundItem* item = background())
        item->set_overlay(QImage(), QPoint());
}

void OverlayTranslationSession::rebuild_layer()
{
    // Used when all plans may have changed. With no plan the layer stays null, and publishing that
    // removes the former overlay.
    take_layer_away();
    layer = QImage();
    const QList<OverlayPaintedBlock> list = present(painted);
    if (!list.isEmpty()) {
        layer = transparent_layer(source.size());
        paint_overlay_blocks(layer, list, QRegion());
    }
    publish_layer();
}

void OverlayTranslationSession::publish_layer()
{
    if (BackgroundItem* item = background())
        item->set_overlay(layer, rect.topLeft());
    apply_layer_visibility();
    emit layer_changed();
}

void OverlayTranslationSession::apply_layer_visibility()
{
    if (BackgroundItem* item = background())
        item->set_overlay_visible(shown && !show_original);
}

void OverlayTranslationSession::on_worker_finished(bool ok)
{
    OverlayTranslationWorker* finished = worker;
    // Cleared before the flush, so that the update_busy inside it no longer counts this worker.
    // The flush comes before the counts below, which would otherwise miss the last translations.
    worker = nullptr;
    flush_pending();
    update_busy();
    if (!finished)
        return;
    // On failure only the error is reported; blocks translated before it stay painted.
    if (!ok) {
        emit failed(finished->error_message);
        return;
    }
    // The characters were counted by the worker itself, on every outcome.
    const QString notice = finished->partial_failure_message();
    log_info({"覆盖翻译完成: {count} 个段落已替换", {{"count", present(painted).size()}}}, "ScreenshotTranslate");
    if (!notice.isEmpty())
        emit partly_failed(notice);
    else if (present(painted).isEmpty())
        emit nothing_to_translate();
}

void OverlayTranslationSession::abort_work()
{
    // Has to precede stop_worker, which stops the timer and would leave received translations
    // unpainted.
    if (!pending.isEmpty())
        flush_pending();
    stop_worker();
    // Otherwise the end of the stopped worker would start the run that was just aborted.
    run_pending = false;
    if (recognizing) {
        // The recognizer itself cannot be stopped from here; its answer is ignored when it comes.
        recognizing = false;
        ++recognition_generation;
    }
}

void OverlayTranslationSession::stop_worker()
{
    repaint_timer.stop();
    if (!worker)
        return;
    OverlayTranslationWorker* stopped = worker;
    worker = nullptr;
    // Removes only the connections to this session, so the worker's own deleteLater connection
    // stays.
    disconnect(stopped, nullptr, this, nullptr);
    stopped->cancel();
    // Made after the disconnect, which would have removed it. The number lets a late end signal
    // from an earlier worker be told from that of the latest one.
    const int generation = ++worker_generation;
    connect(stopped, &QThread::finished, this, [this, generation] { on_retired_worker_finished(generation); });
    retiring_worker = stopped->isFinished() ? nullptr : stopped;
}

void OverlayTranslationSession::on_retired_worker_finished(int generation)
{
    if (generation != worker_generation)
        return;
    // Must be null before run, which would otherwise see a worker still ending and postpone itself
    // again.
    retiring_worker = nullptr;
    if (run_pending)
        run();
    update_busy();
}

void OverlayTranslationSession::clear_painted()
{
    // Leaves the layer untouched; callers that need old pixels gone must also rebuild it. The
    // cache goes too, because it holds only for one source and block list.
    painted = QList<std::optional<OverlayPaintedBlock>>(blocks.size());
    plan_cache.clear();
}

void OverlayTranslationSession::reset_translations()
{
    // Comes first because it may flush, which needs the old texts and plans. The translation
    // memory is kept, so returning to an earlier provider and language can reuse its results.
    abort_work();
    for (OverlayTextBlock& block : blocks)
        block.translation.clear();
    clear_painted();
    pending.clear();
    rebuild_layer();
}

void OverlayTranslationSession::update_busy()
{
    const bool busy = is_busy();
    // busy_changed is emitted only on a real change, while waiting_changed goes out on each call
    // because progress and sweep geometry can change while the session stays busy.
    if (busy != busy_reported) {
        busy_reported = busy;
        emit busy_changed(busy);
    }
    emit waiting_changed();
}

OverlayTranslationSession* make_editor_overlay_session(CanvasScene* scene, ToolSettingsManager* settings)
{
    auto* session = new OverlayTranslationSession(scene, settings, scene);
    const QList<QGraphicsView*> views = scene ? scene->views() : QList<QGraphicsView*>();
    if (!views.isEmpty()) {
        // The indicator belongs to the view and may be deleted before the session, so both
        // handlers check the pointer. Without a view the session works with no indicator.
        QPointer<OverlayTranslationIndicator> indicator = new OverlayTranslationIndicator(views.first());
        QObject::connect(session, &InPlaceTranslation::waiting_changed, indicator, [session, indicator] {
            if (indicator)
                indicator->set_geometry(session->sweep_geometry());
        });
        QObject::connect(session, &QObject::destroyed, indicator, [indicator] {
            if (indicator)
                indicator->deleteLater();
        });
    }
    return session;
}

} // namespace velqa
