// Renders the kit's controls in the light and the dark theme at 100 % and 150 % dialog scale
// to PNG files, for a reviewer's eye: kit_gallery <folder>. Runs on any Qt platform
// (QT_QPA_PLATFORM=offscreen needs no display).
#include "tests/ui/memory_kit_settings.h"
#include "ui/kit/busy_indicators.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/labels.h"
#include "ui/kit/menus.h"
#include "ui/kit/toast.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

#include <cstdio>

namespace velqa {
namespace {

class GallerySurface : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;
    QWidget* heading = nullptr;
  public slots:
    void _apply_theme() { update(); }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        const int pane_left = widget_px(this, 16);
        const int pane_top = heading ? heading->geometry().bottom() + widget_px(this, 12) : widget_px(this, 56);
        paint_panel_window_frame(this, widget_px(this, 8),
                                 QRect(pane_left, pane_top, width() - 2 * pane_left, height() - pane_top - pane_left),
                                 widget_px(this, 8));
    }
};

QWidget* section_title(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1; font: 600 %2px %3; background: transparent;")
                             .arg(theme_tokens().text_primary)
                             .arg(widget_px(parent, 15))
                             .arg(ui_font_family_css));
    return label;
}

QWidget* build_gallery(const QString& title)
{
    auto* window = new GallerySurface;
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setProperty("dialog_scale_factor", dialog_pxf(1));
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(widget_px(window, 32), widget_px(window, 16), widget_px(window, 32),
                              widget_px(window, 32));
    outer->setSpacing(widget_px(window, 12));
    auto* heading = new QLabel(title, window);
    heading->setStyleSheet(QStringLiteral("color: %1; font: 600 %2px %3; background: transparent;")
                               .arg(theme_tokens().text_primary)
                               .arg(widget_px(window, 20))
                               .arg(ui_font_family_css));
    window->heading = heading;
    outer->addWidget(heading);
    outer->addSpacing(widget_px(window, 20));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(widget_px(window, 16));
    grid->setVerticalSpacing(widget_px(window, 14));
    outer->addLayout(grid);
    int row = 0;

    grid->addWidget(section_title("Buttons", window), row++, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(widget_px(window, 8));
    buttons->addWidget(new PushButton("Standard", window, FluentIcon::Folder));
    buttons->addWidget(new PrimaryPushButton("Save", window, FluentIcon::CheckWhite));
    buttons->addWidget(new TransparentPushButton("Filter", window, FluentIcon::Filter));
    buttons->addWidget(new HyperlinkButton("", "Learn more", window));
    auto* disabled = new PushButton("Disabled", window);
    disabled->setEnabled(false);
    buttons->addWidget(disabled);
    buttons->addStretch(1);
    grid->addLayout(buttons, row++, 0, 1, 2);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(widget_px(window, 6));
    for (FluentIcon icon : {FluentIcon::Camera, FluentIcon::Paste, FluentIcon::Pin, FluentIcon::Search,
                            FluentIcon::Setting, FluentIcon::History, FluentIcon::Delete, FluentIcon::Close})
        tools->addWidget(new TransparentToolButton(icon, window));
    tools->addSpacing(widget_px(window, 12));
    const char* swatches[] = {"#E74C3C", "#F39C12", "#2ECC71", "#40E0D0",
                              "qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #6F8FAB, stop:1 #B9CCDD)"};
    bool first = true;
    for (const char* swatch : swatches) {
        auto* button = new ColorSwatchButton(window);
        button->setSwatch(swatch);
        button->setSelected(first);
        button->setFixedSize(widget_px(window, 32), widget_px(window, 32));
        tools->addWidget(button);
        first = false;
    }
    tools->addStretch(1);
    grid->addLayout(tools, row++, 0, 1, 2);

    grid->addWidget(section_title("Inputs", window), row++, 0, 1, 2);
    auto* edit = new LineEdit(window);
    edit->setPlaceholderText("Search the clipboard");
    grid->addWidget(edit, row, 0);
    auto* filled = new LineEdit(window);
    filled->setText("screenshot_2026-12-16.png");
    grid->addWidget(filled, row++, 1);
    auto* combo = new ComboBox(window);
    combo->addItems({"PNG image", "JPEG image", "WebP image"});
    grid->addWidget(combo, row, 0);
    auto* spins = new QHBoxLayout;
    spins->setSpacing(widget_px(window, 8));
    auto* spin = new SpinBox(window);
    spin->setRange(0, 100);
    spin->setValue(42);
    spins->addWidget(spin);
    auto* dspin = new DoubleSpinBox(window);
    dspin->setValue(1.5);
    spins->addWidget(dspin);
    grid->addLayout(spins, row++, 1);
    auto* slider = new ValueSlider(window);
    slider->setRange(0, 100);
    slider->slider()->setValue(64);
    grid->addWidget(slider, row, 0);
    auto* disabled_edit = new LineEdit(window);
    disabled_edit->setText("Disabled");
    disabled_edit->setEnabled(false);
    grid->addWidget(disabled_edit, row++, 1);

    grid->addWidget(section_title("Text and progress", window), row++, 0, 1, 2);
    grid->addWidget(new BodyLabel("Body text reads at 14 pixels in the primary colour.", window), row, 0);
    grid->addWidget(new CaptionLabel("Captions use the secondary colour and wrap when the column is narrow.", window),
                    row++, 1);
    auto* bar = new WaitBar(window, QSize(widget_px(window, 240), widget_px(window, 4)));
    bar->setProgress(5, 8);
    grid->addWidget(bar, row++, 0);
    outer->addStretch(1);
    // The controls were built before they knew the scale; give it to them as a dialog would.
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (widget->metaObject()->indexOfMethod("_apply_theme()") < 0)
            widget->setProperty("dialog_scale_factor", dialog_pxf(1));
    apply_dialog_scale_recursive(window);
    return window;
}

QImage render_menu()
{
    QMenu menu;
    menu.addAction("Copy");
    menu.addAction("Paste");
    menu.addSeparator();
    QAction* disabled = menu.addAction("Select All");
    disabled->setEnabled(false);
    style_menu(&menu, theme_tokens());
    menu.setActiveAction(menu.actions().first());
    menu.ensurePolished();
    menu.resize(menu.sizeHint());
    return menu.grab().toImage();
}

// A menu of Qt's own, which only the application's sheet styles; made once and shown in every
// theme, as a menu kept across a theme switch is.
QImage render_plain_menu(QMenu& menu)
{
    if (menu.actions().isEmpty()) {
        menu.addAction("Open");
        menu.addSeparator();
        menu.addAction("Close")->setEnabled(false);
    }
    menu.ensurePolished();
    menu.resize(menu.sizeHint());
    return menu.grab().toImage();
}

} // namespace
} // namespace velqa

namespace velqa {
namespace {

// Toasts of the longer notes the program shows, one under the other.
QImage render_toasts()
{
    const QStringList texts = {
        QStringLiteral("Reading 57.30 MiB of 191.00 MiB; press again to cancel"),
        QStringLiteral("Laying out 48.20 MiB of text; press again to cancel"),
        QStringLiteral("Text too large to pin: 191.00 MiB (at most 64.00 MiB)"),
        QStringLiteral("Picture too large to pin: 30000 × 30000 (at most 134 MP)"),
        QStringLiteral("Clipboard empty: pinned the newest history picture"),
    };
    QList<QImage> shots;
    QSize size;
    for (const QString& text : texts) {
        Toast toast(text);
        toast.setAttribute(Qt::WA_DeleteOnClose, false);
        shots << toast.grab().toImage();
        size = QSize(std::max(size.width(), shots.last().width()), size.height() + shots.last().height() + 8);
    }
    QImage sheet(size, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(128, 128, 128));
    QPainter painter(&sheet);
    int y = 0;
    for (const QImage& shot : shots) {
        painter.drawImage(0, y, shot);
        y += shot.height() + 8;
    }
    return sheet;
}

} // namespace
} // namespace velqa

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("kit_gallery");
    QDir().mkpath(folder);
    velqa::test::MemoryKitSettings settings;
    velqa::UIThemeManager::instance()->init(&settings, &app);
    velqa::DialogScaleManager::instance()->init(nullptr);
    QMenu plain_menu;
    for (const char* theme : {"light", "dark"}) {
        velqa::UIThemeManager::instance()->set_mode(theme, false);
        for (int percent : {100, 150}) {
            velqa::DialogScaleManager::instance()->set_percent(percent);
            QWidget* gallery = velqa::build_gallery(QStringLiteral("Kit gallery: %1, %2 %").arg(theme).arg(percent));
            gallery->resize(gallery->sizeHint().expandedTo(QSize(velqa::dialog_px(760), 0)));
            gallery->show();
            app.processEvents();
            const QString file =
                QStringLiteral("%1/gallery_%2_%3.png").arg(folder, QString::fromLatin1(theme)).arg(percent);
            gallery->grab().save(file);
            std::printf("%s\n", qPrintable(file));
            delete gallery;
            const QString toasts =
                QStringLiteral("%1/toasts_%2_%3.png").arg(folder, QString::fromLatin1(theme)).arg(percent);
            velqa::render_toasts().save(toasts);
            std::printf("%s\n", qPrintable(toasts));
        }
        const QString menu_file = QStringLiteral("%1/menu_%2.png").arg(folder, QString::fromLatin1(theme));
        velqa::render_menu().save(menu_file);
        std::printf("%s\n", qPrintable(menu_file));
        const QString plain_file = QStringLiteral("%1/plain_menu_%2.png").arg(folder, QString::fromLatin1(theme));
        velqa::render_plain_menu(plain_menu).save(plain_file);
        std::printf("%s\n", qPrintable(plain_file));
    }
    return 0;
}

#include "kit_gallery.moc"
