/*
 * Builds the first-run dialog and steers it from the first page to the last. The constructor
 * settles the language, builds the frame, fills it with pages and then applies theme and texts, in
 * that order, because later stages read what earlier ones set up. From then on current_index is
 * the shared state: step items, Back and Next change it through show_page, which brings both
 * stacks and the buttons in line with it. Finishing, skipping and closing all lead to finish,
 * where one flag keeps the pages from being saved twice.
 */
#include "welcome/welcome_wizard.h"

#include "core/global_constants.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/fluent_dialog.h"
#include "ui/kit/fluent_title_bar.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"
#include "ui/ui_theme_tokens.h"
#include "welcome/finish_page.h"
#include "welcome/hotkey_page.h"
#include "welcome/mouse_shortcut_page.h"
#include "welcome/step_item.h"
#include "welcome/storage_page.h"
#include "welcome/welcome_page.h"
#include "welcome/wizard_theme.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velqa {
namespace {

QString window_title()
{
    // Normalizing comes after translation because the spelling to be corrected may come from the
    // translated text.
    return normalize_product_name(welcome_tr("欢迎使用Velqa"));
}

} // namespace

WelcomeWizard::WelcomeWizard(ToolSettingsManager& settings_, QWidget* parent)
    : FrostedFramelessDialog(parent), settings(settings_)
{
    auto* bar = new FluentTitleBar(this);
    // The bar is scaled and installed before build_frame runs, since that reads the bar's height
    // for its top margin.
    apply_dialog_scale(bar);
    setTitleBar(bar);
    bar->minimize_button->hide();
    bar->maximize_button->hide();
    bar->double_click_maximizes = false;
    // The window title is translated on the next line, so the language has to be settled first.
    apply_start_language();
    setWindowTitle(window_title());
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(dialog_px(WIDTH), dialog_px(HEIGHT));
    setWindowModality(Qt::ApplicationModal);
    set_class_style_sheet(this, QStringLiteral("background: transparent; border: none;"));
    build_frame();
    create_pages();
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, &WelcomeWizard::apply_theme);
    // The signal reports later changes only, so the first styling is a direct call. It
    // dereferences surface, content and step_label and walks the pages, which is why it follows
    // build_frame and create_pages.
    apply_theme();
    for (QWidget* widget : findChildren<QWidget*>()) {
        // indexOfMethod finds only methods registered with the meta-object, such as slots, under
        // exactly this signature. Widgets that have one restyle themselves; the others just get a
        // repaint.
        if (widget->metaObject()->indexOfMethod("_apply_theme()") >= 0)
            QMetaObject::invokeMethod(widget, "_apply_theme");
        else
            widget->update();
    }
    refresh_steps();
    retranslate();
    QCoreApplication::instance()->installEventFilter(this);
}

void WelcomeWizard::apply_start_language()
{
    QString code = settings.stored_language(QString());
    // An empty stored code, or one outside the supported list, gives way to the system language.
    if (code.isEmpty() || !supported_languages().contains(code))
        code = system_language_code();
    if (code != current_language_code())
        set_language(code);
}

void WelcomeWizard::build_frame()
{
    auto* root = new QVBoxLayout(this);
    const int top = title_bar ? title_bar->height() : dialog_px(32);
    root->setContentsMargins(dialog_px(8), top + dialog_px(4), dialog_px(8), dialog_px(8));
    root->setSpacing(0);

    surface = new QFrame(this);
    surface->setObjectName(QStringLiteral("WizardSurface"));
    auto* columns = new QHBoxLayout(surface);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    auto* left = new QWidget(surface);
    // Before dialog_px the dialog is 1040 wide and the root margins take 16, so this fixed column
    // leaves about 584 for the content, which has the stretch.
    left->setFixedWidth(dialog_px(440));
    auto* left_layout = new QVBoxLayout(left);
    left_layout->setContentsMargins(dialog_px(14), dialog_px(14), 0, dialog_px(14));
    illustration_stack = new QStackedWidget(left);
    left_layout->addWidget(illustration_stack, 0);

    content = new QWidget(surface);
    content->setObjectName(QStringLiteral("WizardContent"));
    auto* right = new QVBoxLayout(content);
    right->setContentsMargins(dialog_px(34), dialog_px(26), dialog_px(34), dialog_px(22));
    right->setSpacing(0);

    auto* step_row = new QHBoxLayout;
    step_row->setSpacing(dialog_px(6));
    // The count matches the five pages create_pages adds. The number given to each item is
    // compared with current_index in refresh_steps, so items and pages must stay in the same
    // order.
    for (int i = 0; i < 5; ++i) {
        auto* step = new StepItem(i, content);
        connect(step, &StepItem::clicked, this, &WelcomeWizard::go_to);
        step_row->addWidget(step, 0);
        steps << step;
    }
    step_row->addStretch();
    step_label = new PlainLabel(content);
    step_row->addWidget(step_label);
    right->addLayout(step_row);
    right->addSpacing(dialog_px(26));
    page_stack = new QStackedWidget(content);
    right->addWidget(page_stack, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, dialog_px(14), 0, 0);
    buttons->setSpacing(dialog_px(10));
    // The buttons start without text: refresh_steps labels Back and Next, retranslate labels Skip.
    skip_button = new TransparentPushButton(QString(), content);
    skip_button->setFixedHeight(dialog_px(36));
    back_button = new PushButton(QString(), content);
    back_button->setObjectName(QStringLiteral("btnBack"));
    back_button->setFixedSize(dialog_px(96), dialog_px(36));
    next_button = new PrimaryPushButton(QString(), content);
    next_button->setObjectName(QStringLiteral("btnNext"));
    next_button->setFixedSize(dialog_px(112), dialog_px(36));
    for (QPushButton* button : {static_cast<QPushButton*>(skip_button), static_cast<QPushButton*>(back_button),
                                static_cast<QPushButton*>(next_button)})
        button->setCursor(Qt::PointingHandCursor);
    connect(skip_button, &QPushButton::clicked, this, &WelcomeWizard::skip);
    connect(back_button, &QPushButton::clicked, this, &WelcomeWizard::go_back);
    connect(next_button, &QPushButton::clicked, this, &WelcomeWizard::go_next);
    buttons->addWidget(skip_button);
    buttons->addStretch();
    buttons->addWidget(back_button);
    buttons->addWidget(next_button);
    right->addLayout(buttons);

    columns->addWidget(left, 0);
    columns->addWidget(content, 1);
    root->addWidget(surface, 1);
}

void WelcomeWizard::create_pages()
{
    // This order is the order of the steps, of navigation and of saving in finish.
    pages << new WelcomePage(settings, this) << new HotkeyPage(settings) << new MouseShortcutPage(settings)
          << new StoragePage(settings) << new FinishPage(settings);
    for (BasePage* page : pages) {
        // Page and illustration are added in the same pass, so one index selects the matching pair
        // in both stacks. Each stack becomes the parent of what it is given and deletes it with
        // the wizard.
        page_stack->addWidget(page);
        illustration_stack->addWidget(page->illustration);
    }
    // Scaling waits until the pages and illustrations hang below this dialog, so that the
    // recursion can reach them.
    apply_dialog_scale_recursive(this);
    update_step_tooltips();
}

// Each step borrows the title of the page at its index as tooltip and accessible name, so this
// must run again whenever the titles change. A page without a title label gives an empty text.
void WelcomeWizard::update_step_tooltips()
{
    for (int i = 0; i < std::min<int>(steps.size(), pages.size()); ++i) {
        const QString text = pages[i]->title_label ? pages[i]->title_label->text() : QString();
        steps[i]->setToolTip(text);
        steps[i]->setAccessibleName(text);
    }
}

// Does not check the index; the callers keep it within the page list. current_index is set first
// because refresh_steps reads it.
void WelcomeWizard::show_page(int index)
{
    current_index = index;
    page_stack->setCurrentIndex(index);
    illustration_stack->setCurrentIndex(index);
    refresh_steps();
}

void WelcomeWizard::go_next()
{
    // With five pages, indexes 0 to 3 move on and index 4 saves and closes the dialog with an
    // accepted result.
    if (current_index >= pages.size() - 1) {
        finish();
        accept();
        return;
    }
    show_page(current_index + 1);
}

void WelcomeWizard::go_back()
{
    if (current_index > 0)
        show_page(current_index - 1);
}

void WelcomeWizard::go_to(int index)
{
    if (index >= 0 && index < pages.size())
        show_page(index);
}

void WelcomeWizard::skip()
{
    finish();
    accept();
}

void WelcomeWizard::refresh_steps()
{
    for (StepItem* step : steps) {
        // With current_index 2, items 0 and 1 are done, item 2 is current, and items 3 and 4 are
        // neither.
        step->current = step->index == current_index;
        step->done = step->index < current_index;
        step->update();
    }
    step_label->setText(QStringLiteral("%1 / %2").arg(current_index + 1).arg(pages.size()));
    const bool last = current_index >= pages.size() - 1;
    back_button->setVisible(current_index > 0);
    skip_button->setVisible(!last);
    back_button->setText(welcome_tr("上一步"));
    back_button->setToolTip(welcome_tr("上一步"));
    back_button->setIcon(IconArg{});
    const QString next = last ? welcome_tr("完成") : welcome_tr("下一步");
    next_button->setText(next);
    next_button->setToolTip(next);
    next_button->setIcon(IconArg{});
}

// Saves all pages, including those the user never opened, and then records that the wizard has
// run.
void WelcomeWizard::finish()
{
    if (finished)
        return;
    // Set before the loop, so a second call, for instance from a close event after accept, returns
    // at once.
    finished = true;
    for (BasePage* page : pages) {
        try {
            // A page that throws a standard exception is logged and the remaining pages are still
            // saved.
            page->save();
        } catch (const std::exception& e) {
            log_exception(
                e, {"WelcomeWizard save {page}", {{"page", QString::fromLatin1(page->metaObject()->className())}}},
                true);
        }
    }
    settings.mark_has_run_before();
}

bool WelcomeWizard::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application object also sees events meant for other objects, hence the check
    // of the receiver. The event is only noted here and goes on to the base class.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
        program_ending = true;
    return FrostedFramelessDialog::eventFilter(watched, event);
}

void WelcomeWizard::closeEvent(QCloseEvent* event)
{
    if (!program_ending)
        finish();
    FrostedFramelessDialog::closeEvent(event);
}

// Fetches the texts again in the current language; the constructor also relies on it for the first
// label of the Skip button.
void WelcomeWizard::retranslate()
{
    setWindowTitle(window_title());
    skip_button->setText(welcome_tr("跳过"));
    refresh_steps();
    for (BasePage* page : pages) {
        try {
            page->retranslate();
        } catch (const std::exception& e) {
            log_exception(e, "向导页面刷新翻译", true);
        }
    }
    // Comes last because the tooltips copy the page titles that the loop has just translated.
    update_step_tooltips();
}

void WelcomeWizard::apply_theme()
{
    const WizardTheme theme = WizardTheme::current();
    const bool dark = UIThemeManager::instance()->resolved_mode() == 2;
    setPalette(make_palette(dark ? UIThemeTokens::dark() : UIThemeTokens::light()));
    // The object-name selector limits background and border to this frame; a bare rule would pass
    // down to its children.
    surface->setStyleSheet(
        QStringLiteral("#WizardSurface { background: %1; border: 1px solid %2; border-radius: %3px; }")
            .arg(theme.surface, theme.frame_border)
            .arg(dialog_px(14)));
    content->setStyleSheet(QStringLiteral("#WizardContent { background: %1; border: none; }").arg(theme.surface));
    set_class_style_sheet(step_label, QStringLiteral("font-size: %1px; font-weight: 600; color: %2; background: "
                                                     "transparent;")
                                          .arg(dialog_px(12))
                                          .arg(theme.text_muted));
    for (StepItem* step : steps)
        step->update();
    for (BasePage* page : pages)
        apply_page_theme(page);
    update();
}

void WelcomeWizard::paintEvent(QPaintEvent*)
{
    // The frame starts below the title bar and fills the remaining height, or the whole dialog
    // when there is no bar.
    const int top = title_bar ? title_bar->height() : 0;
    paint_dialog_frame(this, surface_radius(), QRect(0, top, width(), height() - top), theme_tokens().layer_fill);
}

} // namespace velqa
