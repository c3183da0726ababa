#pragma once
// The row of tool and action buttons that floats next to an annotation canvas. The capture
// editor uses it as is; the screen-annotation and pin toolbars derive from it. It makes its
// buttons from the rows of toolbar_buttons(): a tool button checks its tool (tool_changed), an
// action button runs its owner's command row that names it (set_button_commands), greyed with the row. It owns the
// parts beside the row: the tool settings panels (ToolbarPanels, one per kind its rows name, handed out to whoever
// wires to them), the watermark, the translation strip, the "more" popup and the drag. It hands them a ToolbarContext
// and answers them as their ToolbarFrame. GUI thread only.

#include "input/command.h"
#include "toolbar/toolbar_context.h"
#include "toolbar/toolbar_panels.h"

#include <QIcon>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAbstractButton;
class QGraphicsScene;
class QPushButton;

namespace velqa {

class ToolbarDrag;
class ToolbarDragHandle;
class ToolbarMoreHandle;
class ToolbarMoreMenu;
class ToolbarWatermark;
class TranslationStrip;
struct ToolbarLayoutDefinition;

class Toolbar : public QWidget, public ToolbarFrame {
    Q_OBJECT

  public:
    Toolbar(QWidget* parent, const ToolbarLayoutDefinition* definition);
    ~Toolbar() override;

    // Where stored tool options and layouts go; the process-wide manager unless set.
    static void set_settings_manager(ToolSettingsManager* settings);
    static ToolSettingsManager* settings_manager();

    QPushButton* add_button(const QString& id, const QString& icon_path, CommandText tooltip, double base_width,
                            std::function<void()> on_click, bool checkable);

    void set_current_tool(const QString& tool_id, bool toggle) override;
    const QString& current_tool() const { return context_.current_tool; }
    // The tool's panel for the canvas's style, or every panel hidden for the cursor.
    void open_tool_panel(const QString& tool_id, const DrawingStyle* style, QGraphicsScene* scene);
    void position_near(const QRectF& rect, QWidget* reference);
    void place_popup(QWidget* popup, bool right_aligned) override;
    void set_user_moved(bool moved) override;
    bool user_moved() const { return user_moved_; }
    bool placed_below() const { return placed_below_; }
    // Buttons whose part of the program is not there: shown neither in the row nor in the "more"
    // popup, whatever the stored layout says. Applied at once.
    void withhold_buttons(const QStringList& ids);
    const QStringList& withheld_buttons() const { return withheld_ids_; }

    // What an action button's click runs and what it shows: the owner's command row that answers
    // the button (the editor's, a pin's, screen annotation's), the one its key runs. A bar without
    // them runs nothing.
    void set_button_commands(CommandButtons commands);
    // Runs the action button id as its click does.
    void run_button(const QString& id);
    // Each action button greyed where its row is not enabled, its tooltip naming the row's key.
    // The bar does it when it shows, when the pointer comes over it and after each click; an
    // owner whose state changes while the bar stays under the pointer calls it.
    void refresh_buttons();

    QAbstractButton* button(const QString& id) const { return context_.button(id); }
    const QStringList& button_ids() const { return button_ids_; }
    int scaled_width(const QString& id) const { return context_.scaled_widths.value(id); }
    ToolbarDragHandle* drag_handle() const { return drag_handle_; }
    ToolbarMoreHandle* more_handle() const { return more_handle_; }
    QMap<QString, QIcon> layout_dialog_icons() const;

    // The parts.
    ToolbarPanels& panels() const { return *panels_; }
    TranslationStrip& translation() const { return *translation_; }
    ToolbarWatermark& watermark() const { return *watermark_; }
    ToolbarMoreMenu& more() const { return *more_; }

  public slots:
    virtual void apply_layout();
    QWidget* host_widget() const override;
    void request_reposition() override;
    virtual void reset_position();
    void customize_layout() override;
    void retranslate();
    void on_scale_changed();

  signals:
    void tool_changed(const QString& tool_id);

  protected:
    // How the keys the bar adds to its tooltips are written (capitals unless a bar's own texts
    // name keys in words).
    void set_key_spelling(KeySpelling spelling) { key_spelling_ = spelling; }
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

  private:
    void init_ui();
    void create_buttons();
    void on_tool_clicked(const QString& id);
    void apply_sizes();
    void arrange_buttons(const QStringList& ids);
    // The shown panels and popups placed again against the row.
    void reposition_popups();

    const ToolbarLayoutDefinition* definition_;
    CommandButtons commands_;
    KeySpelling key_spelling_ = KeySpelling::capitals;
    ToolbarContext context_;
    ToolbarDragHandle* drag_handle_ = nullptr;
    ToolbarMoreHandle* more_handle_ = nullptr;
    QHash<QString, QPushButton*> tool_buttons_;
    QStringList withheld_ids_;
    bool user_moved_ = false;
    bool placed_below_ = true;
    QStringList button_ids_;
    QHash<QString, double> base_widths_;
    QHash<QString, QString> icon_paths_;
    std::vector<std::pair<QPointer<QWidget>, CommandText>> tooltip_sources_;
    std::vector<std::pair<QPointer<QWidget>, CommandText>> accessible_names_;
    // Qt children of the row, made in init_ui.
    ToolbarWatermark* watermark_ = nullptr;
    ToolbarPanels* panels_ = nullptr;
    TranslationStrip* translation_ = nullptr;
    ToolbarMoreMenu* more_ = nullptr;
    ToolbarDrag* drag_ = nullptr;
};

} // namespace velqa
