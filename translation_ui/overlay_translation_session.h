#pragma once
// The in-place translation of one rectangle of a canvas scene's background image: recognises
// the text blocks (through the worker, or the owner's own recognizer), has them translated in
// parallel batches and paints each translation over its source block on a transparent layer
// that the background item shows over the image. Translations arriving together are painted
// in one repaint per interval, re-planned from the run of equal source size the lowest changed
// block is in (with the colours and text measurements of the blocks kept) and repainted only
// where a plan changed. Translations are remembered per service and language for the session's
// life, so a repeated run sends only what is not known yet. The capture editor keeps one per
// capture, a pin one for its image. GUI thread; the worker's signals arrive queued.

#include "screenshot/hand_offs/in_place_translation.h"
#include "translation/translation_service.h"
#include "translation_ui/overlay_block.h"
#include "translation_ui/overlay_layout.h"
#include "translation_ui/translation_sweep.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace velqa {

class BackgroundItem;
class CanvasScene;
class OverlayTranslationWorker;
class ToolSettingsManager;

class OverlayTranslationSession : public InPlaceTranslation {
    Q_OBJECT
  public:
    using RecognizedCallback = std::function<void(const QList<OverlayTextBlock>& blocks, const QString& error)>;
    static constexpr int REPAINT_MS = 33;

    OverlayTranslationSession(CanvasScene* scene, ToolSettingsManager* settings, QObject* parent = nullptr);
    ~OverlayTranslationSession() override;

    // InPlaceTranslation
    bool show_for_selection(const QRectF& selection) override;
    void suspend() override;
    void cancel() override;
    void hide() override;
    bool is_shown() const override { return shown; }
    bool shows_original() const override { return show_original; }
    bool is_busy() const override;
    bool has_translation() const override;
    QRect image_rect(const QRectF& selection) const override;
    QRect current_image_rect() const override { return rect; }
    std::pair<int, int> progress() const override;
    std::vector<Provider> available_providers() const override;
    QVariant blocks_for_pin() const override { return QVariant::fromValue(blocks); }
    void set_show_original(bool original) override;
    void set_target_language(const QString& code) override;
    void set_provider(const QString& id) override;

    // Shows blocks translated elsewhere without running; false when nothing can be shown.
    bool restore(const QRectF& selection, const QList<OverlayTextBlock>& given, bool original);
    OverlaySweepGeometry sweep_geometry() const;
    const QList<OverlayTextBlock>& text_blocks() const { return blocks; }
    const QList<std::optional<OverlayPaintedBlock>>& painted_blocks() const { return painted; }
    const QImage& layer_image() const { return layer; }
    void set_repaint_interval(int ms) { repaint_timer.setInterval(ms); }
    int repaint_interval() const { return repaint_timer.interval(); }

    // The worker's report of one translated block: remembered, queued and painted at the next
    // repaint; public so that tests can report blocks in an order of their choosing.
    void on_block_translated(int index, const QString& text);

    // Made once per run; the settings' service unless replaced.
    std::function<std::shared_ptr<TranslationService>()> service_factory;
    // When set, asked for the blocks instead of the worker; answers once through the callback.
    std::function<void(RecognizedCallback)> recognizer;

  private:
    BackgroundItem* background() const;
    void run();
    void on_recognized(const QList<OverlayTextBlock>& recognised, const QString& error);
    void start_worker();
    void on_worker_recognized(const QList<OverlayTextBlock>& recognised);
    void on_worker_finished(bool ok);
    void flush_pending();
    void repaint_region(const QRegion& region);
    void rebuild_layer();
    void publish_layer();
    void take_layer_away();
    void apply_layer_visibility();
    void abort_work();
    void stop_worker();
    void on_retired_worker_finished(int generation);
    void reset_translations();
    void update_busy();
    void clear_painted();
    QString configured_target_language() const;

    QPointer<CanvasScene> scene;
    ToolSettingsManager* settings = nullptr;
    QRect rect{0, 0, -1, -1};
    QImage source;
    bool dark_background = false;
    QList<OverlayTextBlock> blocks;
    QList<std::optional<OverlayPaintedBlock>> painted;
    // Kept for one source image and block list: a flush re-plans the blocks after a changed one
    // without sampling their colours or shaping their unchanged texts again.
    OverlayPlanCache plan_cache;
    QList<int> pending;
    QString target_language;
    QTimer repaint_timer;
    QPointer<OverlayTranslationWorker> worker;
    QPointer<OverlayTranslationWorker> retiring_worker;
    int worker_generation = 0;
    bool run_pending = false;
    bool recognizing = false;
    quint64 recognition_generation = 0;
    QImage layer;
    bool busy_reported = false;
    QHash<QString, QHash<QString, QString>> translation_memory;
    QString memory_key;
    std::shared_ptr<TranslationService> service;
    bool shown = false;
    bool show_original = false;
};

// The capture editor's session: a child of the scene, with the sweep indicator on the scene's
// first view following it and deleted with it.
OverlayTranslationSession* make_editor_overlay_session(CanvasScene* scene, ToolSettingsManager* settings);

} // namespace velqa
