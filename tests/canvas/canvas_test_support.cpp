/*
 * Builds the surroundings a canvas test needs and turns a scene into text that can be compared.
 * Everything rests on one settings store, created on first use and then shared by the whole
 * process, so values changed by one test stay until they are reset. Scenes are made on top of that
 * store, and a snapshot taken before and after an action shows what it changed.
 */
#include "canvas_test_support.h"

#include "canvas/items/arrow_item.h"
#include "canvas/items/background_item.h"
#include "canvas/items/drawing_item_mixin.h"
#include "canvas/items/number_item.h"
#include "canvas/items/spotlight_item.h"
#include "canvas/items/stroke_item.h"
#include "canvas/items/text_item.h"
#include "canvas/selection_item.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"

#include <QFile>
#include <QSettings>

namespace velqa::test {

ToolSettingsManager* settings_store()
{
    static QTemporaryDir dir;
    // Needs `dir` to be initialised first, since the lambda reads its path; as a static it runs
    // once, so the variable is set before the first `instance` call.
    static QSettings* store = [] {
        qputenv("VELQA_TEST_SANDBOX", dir.path().toUtf8());
        return new QSettings(dir.path() + "/settings.ini", QSettings::IniFormat);
    }();
    return ToolSettingsManager::instance(store);
}

void reset_tool_settings()
{
    ToolSettingsManager* settings = settings_store();
    // The stored keys go before the reload below, which then finds no saved values to bring back.
    settings->store()->remove("tools");
    for (const QString& tool : settings->tool_order()) {
        if (ToolSettings* record = settings->find_tool_settings(tool)) {
            record->values.clear();
            settings->load_tool_settings(*record);
        }
    }
}

std::unique_ptr<CanvasScene> make_scene(QSize size, bool confirm)
{
    // Called for its side effect: the sandboxed store is in place before the scene is constructed.
    settings_store();
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(240, 240, 240));
    auto scene = std::make_unique<CanvasScene>(picture, QRectF(QPointF(0, 0), size), true);
    if (confirm)
        scene->confirm_selection(QRectF(QPointF(0, 0), size));
    return scene;
}

QStringList scene_state(const QGraphicsScene& scene)
{
    QStringList lines;
    for (QGraphicsItem* item : scene.items(Qt::AscendingOrder)) {
        // Child items are left out, so a composite item gives one line, its parent's.
        if (item->parentItem() || dynamic_cast<BackgroundItem*>(item) || dynamic_cast<SelectionItem*>(item) ||
            dynamic_cast<SpotlightCurtain*>(item))
            continue;
        QString line = QString("%1 pos=%2,%3 box=%4,%5,%6,%7 z=%8 own_opacity=%9")
                           .arg(typeid(*item).name())
                           .arg(item->pos().x())
                           .arg(item->pos().y())
                           .arg(item->boundingRect().x())
                           .arg(item->boundingRect().y())
                           .arg(item->boundingRect().width())
                           .arg(item->boundingRect().height())
                           .arg(item->zValue())
                           .arg(item->opacity());
        if (auto* mixin = dynamic_cast<DrawingItemMixin*>(item)) {
            // -1 stands for a style value the item does not have.
            line += QString(" opacity=%1 width=%2")
                        .arg(mixin->opacity().value_or(-1))
                        .arg(mixin->stroke_width().value_or(-1));
        }
        if (auto* marker = dynamic_cast<NumberItem*>(item))
            line += QString(" number=%1").arg(marker->number);
        if (auto* text = dynamic_cast<TextItem*>(item))
            line += " text=" + text->toPlainText();
        lines << line;
    }
    return lines;
}

} // namespace velqa::test
