// The general page: capture, saving, the selection look, the magnifier, recording and the
// watermark, one card group per builder step, every value read from the dialog's store.
#include "settings_dialog/pages/annotation_group.h"
#include "settings_dialog/pages/ocr_group.h"
#include "settings_dialog/pages/page_scaffold.h"
#include "settings_dialog/pages/page_settings.h"
#include "settings_dialog/pages/settings_pages.h"
#include "settings_dialog/pages/upload_group.h"

#include "core/global_constants.h"
#include "save/file_naming.h"
#include "screenshot/color_format_dialog.h"
#include "screenshot/file_name_dialog.h"
#include "settings/appearance_settings.h"
#include "settings/color_formats.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_context.h"
#include "settings_dialog/working_copies.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/standard_dialog.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSlider>
#include <QTemporaryFile>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace velqa {

namespace {

// Given to make_card_group for the groups built in this file. The upload, annotation and OCR
// groups come from their own helpers, which do not receive it.
const QString kCapture = QStringLiteral("capture");

// Whether a file can be made in folder now: a real file made there and removed again, so that
// whatever stands in the way (rights, a read-only mount, a folder of the system's own) is met here.
bool folder_takes_new_files(const QString& folder)
{
    // The trailing X's are replaced by QTemporaryFile with characters that make the name unique,
    // so the probe cannot overwrite a file already in the folder, and two probes at once do not
    // collide.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".velqa-write-check-XXXXXX")));
    // Opening is what creates the file, so its result is the answer. The destructor runs on return
    // and removes the file, as QTemporaryFile does by default; when open fails there is nothing to
    // remove.
    return probe.open();
}

// The folder picked is shown in the path row; the save writes it. A folder no file can be written
// to is refused with the folder named: every automatic save into it would fail.
void pick_screenshot_save_folder(PageContext* context)
{
    // The dialog starts in the stored folder, not in one picked earlier and still only shown in
    // the row.
    const QString folder = get_existing_directory(
        context->window(), settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Select Screenshot Save Folder")),
        context->settings()->screenshot_save_path());
    // An empty result means the dialog was cancelled; the row keeps its text and no message
    // appears.
    if (folder.isEmpty())
        return;
    // The check comes before the row is touched. The row's text is what gets saved, so showing the
    // folder first would let a refused one reach the store.
    if (!folder_takes_new_files(folder)) {
        StandardDialog::showMessage(
            context->window(), settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Save Folder")),
            settings_tr(QT_TRANSLATE_NOOP("SettingsDialog",
                                          "No file can be written to %1, so screenshots cannot be saved there. "
                                          "The save folder stays as it was; choose another folder."))
                .arg(QDir::toNativeSeparators(folder)));
        // Leaving here keeps the row as it was, which is what the message has just told the user.
        return;
    }
    // The name is the one add_save_folder_card gives its binding, so both strings must change
    // together. A missing control makes the cast yield null and the pick is dropped. On Windows
    // "D:/Shots" is shown as "D:\Shots"; elsewhere the text is unchanged.
    if (auto* label = qobject_cast<QWidget*>(context->named_control(QStringLiteral("save_path_lbl"))))
        show_setting(ControlAdapter::text, label, QDir::toNativeSeparators(folder));
}

// The folder is made first; the file manager is asked only for a real directory.
void open_screenshot_save_folder(const QString& folder)
{
    // An empty path must stop here: as a QDir or a URL it would not name the save folder.
    if (folder.isEmpty())
        return;
    // The result of mkpath is not needed, because the directory test that follows covers a failed
    // creation as well as a plain file standing at that path.
    QDir().mkpath(folder);
    if (QFileInfo(folder).isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// Turns label and value pairs into combo rows. With translate set, the label goes through
// settings_tr and must be marked with QT_TRANSLATE_NOOP by the caller; without it the label is
// shown as written, which suits names such as "PNG". Values are read as Latin-1 and never
// translated, since they are what the settings store.
std::vector<ComboItem> items(std::initializer_list<std::pair<const char*, const char*>> rows, bool translate)
{
    std::vector<ComboItem> out;
    for (const auto& [label, value] : rows)
        out.push_back({translate ? settings_tr(label) : QString::fromUtf8(label), QString::fromLatin1(value)});
    return out;
}

// Builds the first group. The engine combo needs a binding of its own because it is shown by
// position; the two switches after it hand over only their key.
void add_capture_group(PageContext* context, PageFrame& frame)
{
    auto* group = make_card_group(frame, QT_TRANSLATE_NOOP("SettingsDialog", "General"), kCapture);
    // The row order matters: the binding below works with indexes into CAPTURE_ENGINES, so a row
    // added, removed or moved here has to be matched in that list, or a different engine would
    // appear selected.
    std::vector<ComboItem> engines = items({{QT_TRANSLATE_NOOP("SettingsDialog", "Auto (Recommended)"), "auto"},
                                            {QT_TRANSLATE_NOOP("SettingsDialog", "Standard"), "mss"}},
                                           true);
    // Added apart from the others because its label is not translated, while items applies one
    // translate flag to its whole list.
    engines.push_back({QStringLiteral("HDR"), QStringLiteral("hdr")});
    // Shown by position in the engine list; a default the list does not hold shows nothing.
    SettingBinding engine = key_binding(QStringLiteral("capture_engine_combo"), QStringLiteral("capture_engine"),
                                        ControlAdapter::combo_position);
    engine.read = [](const ToolSettingsManager& settings) -> QVariant {
        // indexOf gives -1 for an engine the list does not hold, and max turns that into 0, so an
        // unknown stored name shows the first row, Auto.
        return std::max<int>(0, static_cast<int>(CAPTURE_ENGINES.indexOf(settings.capture_engine())));
    };
    // Unlike read, this leaves -1 as it is, so a default outside the list is not presented as
    // Auto.
    engine.reset = [](const ToolSettingsManager& settings) -> QVariant {
        return static_cast<int>(
            CAPTURE_ENGINES.indexOf(settings.defaults().value(QStringLiteral("capture_engine")).toString()));
    };
    // The setter takes the engine's name as a QString, while read and reset deal in positions.
    // Keep that difference in mind when changing the adapter.
    engine.write = typed_write<QString, &ToolSettingsManager::set_capture_engine>();
    add_setting_combo_card(
        context, group, FluentIcon::Camera, QT_TRANSLATE_NOOP("SettingsDialog", "Capture Engine"),
        QT_TRANSLATE_NOOP("SettingsDialog", "Auto uses the HDR engine when a display has HDR turned on."), engines,
        std::move(engine));
    context->add_switch_card(
        group, FluentIcon::Camera, QT_TRANSLATE_NOOP("SettingsDialog", "Include Mouse Pointer"),
        QT_TRANSLATE_NOOP("SettingsDialog",
                          "Draw the mouse pointer into the screenshot where it was when capturing started."),
        QStringLiteral("capture_include_cursor"));
    context->add_switch_card(
        group, FluentIcon::Layout, QT_TRANSLATE_NOOP("SettingsDialog", "Fullscreen Crosshair"),
        QT_TRANSLATE_NOOP("SettingsDialog",
                          "Show horizontal and vertical guide lines across the screen while capturing."),
        QStringLiteral("capture_fullscreen_crosshair"));
    frame.layout->addWidget(group);
}

// Edits the file name rules in a modal dialog. The rules go from the page's working copy to the
// dialog and, on acceptance, back into the copy; the store is read only when the page has no copy.
void configure_file_names(PageContext* context)
{
    // The format comes from the combo rather than the store, so the dialog gets the choice now on
    // the page even if it is not saved yet. The combo's name is set in screenshot_format_setting;
    // without the control, PNG is assumed.
    auto* format = context->combo_control(QStringLiteral("screenshot_format_combo"));
    const QString image_format = format ? format->currentData(Qt::UserRole).toString() : QStringLiteral("PNG");
    FileNameRulesCopy* copy = context->page_part<FileNameRulesCopy>();
    FileNameDialog names(copy ? copy->value() : file_name_rules(*context->settings()), context->window(), image_format);
    // Cancelling leaves the working copy untouched and schedules no save.
    if (names.exec() != QDialog::Accepted)
        return;
    // The copy is looked up again because exec runs an event loop of its own, during which the
    // page and its parts may go away. The pointer taken before the dialog must not be used here.
    if ((copy = context->page_part<FileNameRulesCopy>()))
        copy->set(names.rules());
    context->schedule_save();
}

// Adds a heading card without a control, then one indented switch for each event that can trigger
// an automatic save. The two switches are separate settings, so either can be on without the
// other.
void add_auto_save_cards(PageContext* context, SettingsCardGroup* group)
{
    group->addSettingCard(new SettingCard(
        resolve_icon(FluentIcon::Save), settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Auto-save")),
        settings_tr(QT_TRANSLATE_NOOP(
            "SettingsDialog", "Screenshots are saved to the save folder automatically when the actions below finish.")),
        group));
    // Couples the texts of a switch with its finished binding. The getter and setter are template
    // arguments of typed_binding, so a row cannot be described by plain strings as the magnifier's
    // rows are.
    struct SubRow {
        const char* title;
        const char* content;
        SettingBinding binding;
    };
    const SubRow rows[] = {
        {QT_TRANSLATE_NOOP("SettingsDialog", "When a Screenshot Is Done"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Saves when a screenshot is finished, including confirming a screenshot, "
                                             "long screenshots, global mouse shortcut screenshots, and more."),
         typed_binding<&ToolSettingsManager::screenshot_save_enabled, bool,
                       &ToolSettingsManager::set_screenshot_save_enabled>("save_toggle", "screenshot_save_enabled",
                                                                          ControlAdapter::toggle)},
        {QT_TRANSLATE_NOOP("SettingsDialog", "When a Pinned Image Is Created"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Saves when a selected region becomes a pinned image, including regular "
                                             "pins, global mouse shortcut pins, long screenshot pins, and more."),
         typed_binding<&ToolSettingsManager::screenshot_pin_save_enabled, bool,
                       &ToolSettingsManager::set_screenshot_pin_save_enabled>(
             "screenshot_pin_save_toggle", "screenshot_pin_save_enabled", ControlAdapter::toggle)},
    };
    for (const SubRow& row : rows) {
        auto* card = new SubSwitchSettingCard(settings_tr(row.title), settings_tr(row.content), group);
        // The rows are const, so the binding cannot be moved out of the table; bind_setting works
        // from the row's own object.
        context->bind_setting(row.binding, card);
        group->addSettingCard(card);
    }
}

// The card's description line doubles as the setting's control: it shows the path and, bound with
// the text adapter, is what the save reads. Putting other text in that label would therefore
// change the save folder.
void add_save_folder_card(PageContext* context, SettingsCardGroup* group)
{
    auto* card = new SettingCard(resolve_icon(FluentIcon::Folder),
                                 settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Save Folder")),
                                 QDir::toNativeSeparators(context->settings()->screenshot_save_path()), group);
    // The binding's name is how pick_screenshot_save_folder finds this label again. Binding
    // content_label rather than the card keeps the title out of the value.
    context->bind_setting(
        typed_binding<&ToolSettingsManager::screenshot_save_path, QString,
                      &ToolSettingsManager::set_screenshot_save_path>(
            QStringLiteral("save_path_lbl"), QStringLiteral("screenshot_save_path"), ControlAdapter::text),
        card->content_label);
    auto* change = new PushButton(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Change")), card);
    auto* open = new PushButton(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Open")), card);
    QObject::connect(change, &QPushButton::clicked, context, [context] { pick_screenshot_save_folder(context); });
    // The path is fetched inside the lambda, at the click. Fetching it while the page is built
    // would keep opening the old folder after a change had been saved.
    QObject::connect(open, &QPushButton::clicked, context,
                     [context] { open_screenshot_save_folder(context->settings()->screenshot_save_path()); });
    card->addWidget(change);
    card->addWidget(open);
    // Only the Change button gets a name here; the label gets its own through the binding, and
    // Open is not registered.
    context->register_named_control(QStringLiteral("save_path_change_button"), change);
    group->addSettingCard(card);
}

// Adds the cards that decide how a file is encoded. Format and quality use bindings built further
// down, because their values are adjusted on the way to the screen; the PNG and PDF choices pass
// through typed getters and setters unchanged.
void add_format_cards(PageContext* context, SettingsCardGroup* group)
{
    // The values are upper case to match what the binding reads: a stored "webp" becomes "WEBP"
    // and finds the row labelled WebP. A lower-case value here would not be matched.
    add_setting_combo_card(
        context, group, FluentIcon::Document, QT_TRANSLATE_NOOP("SettingsDialog", "Save Format"),
        QT_TRANSLATE_NOOP("SettingsDialog", "File format for auto-saved screenshots."),
        items({{"PNG", "PNG"}, {"JPG", "JPG"}, {"BMP", "BMP"}, {"WebP", "WEBP"}, {"PDF", "PDF"}}, false),
        screenshot_format_setting());

    auto* quality_card = new SettingCard(
        resolve_icon(FluentIcon::Filter), settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Image Quality")),
        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog",
                                      "Only affects JPG and WebP, in saves that do not open the save dialog.")),
        group);
    auto* slider = new ValueSlider(quality_card);
    quality_card->addWidget(slider);
    group->addSettingCard(quality_card);
    context->bind_setting(screenshot_quality_setting(), slider);

    // Bound by data, not by position, so these rows can be reordered without changing which stored
    // value each one stands for. The same holds for the PDF sizes below.
    add_setting_combo_card(
        context, group, FluentIcon::StopWatch, QT_TRANSLATE_NOOP("SettingsDialog", "PNG Compression"),
        QT_TRANSLATE_NOOP("SettingsDialog", "A higher level makes smaller PNG files and saves more slowly."),
        items({{QT_TRANSLATE_NOOP("SettingsDialog", "Low (Faster)"), "low"},
               {QT_TRANSLATE_NOOP("SettingsDialog", "Medium"), "medium"},
               {QT_TRANSLATE_NOOP("SettingsDialog", "High (Smaller)"), "high"}},
              true),
        typed_binding<&ToolSettingsManager::png_compression, QString, &ToolSettingsManager::set_png_compression>(
            "png_compression_combo", "png_compression", ControlAdapter::combo_data));
    add_setting_combo_card(
        context, group, FluentIcon::Document, QT_TRANSLATE_NOOP("SettingsDialog", "PDF Page Size"),
        QT_TRANSLATE_NOOP("SettingsDialog",
                          "A4 shrinks a wide image to fit and splits a long screenshot over several pages."),
        items({{QT_TRANSLATE_NOOP("SettingsDialog", "Image Size"), "image"},
               {QT_TRANSLATE_NOOP("SettingsDialog", "A4 Portrait"), "a4_portrait"},
               {QT_TRANSLATE_NOOP("SettingsDialog", "A4 Landscape"), "a4_landscape"}},
              true),
        typed_binding<&ToolSettingsManager::pdf_page_size, QString, &ToolSettingsManager::set_pdf_page_size>(
            "pdf_page_size_combo", "pdf_page_size", ControlAdapter::combo_data));
}

// Adds the remaining cards of the saving group, after a pause in the build. The group is already
// partly filled, so these cards follow the format cards.
void add_file_cards(PageContext* context, SettingsCardGroup* group)
{
    auto* names_card = new SettingCard(
        resolve_icon(FluentIcon::Document), settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "File Name Settings")),
        settings_tr(
            QT_TRANSLATE_NOOP("SettingsDialog", "Set file names for screenshots, long screenshots, GIFs and videos.")),
        group);
    auto* configure = new PushButton(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Configure")), names_card);
    QObject::connect(configure, &QPushButton::clicked, context, [context] { configure_file_names(context); });
    names_card->addWidget(configure);
    group->addSettingCard(names_card);
    context->register_named_control(QStringLiteral("filename_settings_button"), configure);
    // Hands the page the working copy that configure_file_names later finds with page_part. Until
    // this has run, that function falls back to the rules in the store.
    context->adopt_settings_page(make_file_name_rules_copy(configure));

    add_setting_switch_card(
        context, group, FluentIcon::History, QT_TRANSLATE_NOOP("SettingsDialog", "Also Save the Original"),
        QT_TRANSLATE_NOOP("SettingsDialog", "When a screenshot with annotations (including mosaic) or a watermark is "
                                            "saved to the save folder, a copy without them is saved too."),
        typed_binding<&ToolSettingsManager::screenshot_save_original_enabled, bool,
                      &ToolSettingsManager::set_screenshot_save_original_enabled>(
            "screenshot_save_original_toggle", "screenshot_save_original_enabled", ControlAdapter::toggle));
    add_setting_switch_card(
        context, group, FluentIcon::CommandPrompt, QT_TRANSLATE_NOOP("SettingsDialog", "Write File Path to Clipboard"),
        QT_TRANSLATE_NOOP("SettingsDialog",
                          "Lets tools that only recognize a file path (e.g. some terminal apps) paste "
                          "the screenshot too. Only takes effect when the screenshot is auto-saved."),
        typed_binding<&ToolSettingsManager::clipboard_file_reference_enabled, bool,
                      &ToolSettingsManager::set_clipboard_file_reference_enabled>(
            "clipboard_file_reference_toggle", "clipboard_file_reference_enabled", ControlAdapter::toggle));
    add_setting_combo_card(
        context, group, FluentIcon::Save, QT_TRANSLATE_NOOP("SettingsDialog", "Save Dialog"),
        QT_TRANSLATE_NOOP("SettingsDialog", "Used when saving a screenshot, a pin or a clipboard image."),
        items({{QT_TRANSLATE_NOOP("SettingsDialog", "Modern (with preview)"), "modern"},
               {QT_TRANSLATE_NOOP("SettingsDialog", "Classic (system dialog)"), "classic"}},
              true),
        typed_binding<&ToolSettingsManager::save_dialog_style, QString, &ToolSettingsManager::set_save_dialog_style>(
            "save_dialog_style_combo", "save_dialog_style", ControlAdapter::combo_data));
}

// The precision combo is bound by position, so its rows, Off, Window and Control, must stand in
// the order of SMART_SELECTION_MODES. Control is only the label; the stored value is "element".
void add_smart_selection_group(PageContext* context, PageFrame& frame)
{
    auto* group = make_card_group(frame, QT_TRANSLATE_NOOP("SettingsDialog", "Smart Selection"), kCapture);
    add_setting_combo_card(
        context, group, FluentIcon::Camera, QT_TRANSLATE_NOOP("SettingsDialog", "Detection Precision"),
        QT_TRANSLATE_NOOP("SettingsDialog",
                          "Snap the selection to the window or control under the cursor. Control "
                          "detection reads the accessibility tree and takes longer on large windows."),
        items({{QT_TRANSLATE_NOOP("SettingsDialog", "Off"), "off"},
               {QT_TRANSLATE_NOOP("SettingsDialog", "Window"), "window"},
               {QT_TRANSLATE_NOOP("SettingsDialog", "Control"), "element"}},
              true),
        smart_selection_mode_setting());
    add_setting_switch_card(
        context, group, FluentIcon::Sync, QT_TRANSLATE_NOOP("SettingsDialog", "Selection Switch Animation"),
        QT_TRANSLATE_NOOP("SettingsDialog", "Slide the selection when it moves from one window or control to another."),
        typed_binding<&ToolSettingsManager::smart_selection_animation, bool,
                      &ToolSettingsManager::set_smart_selection_animation>(
            "smart_animation_toggle", "smart_selection_animation", ControlAdapter::toggle));
    frame.layout->addWidget(group);
}

// Adds the mask colour, the border width and the two handle choices. Their bindings come from
// functions rather than being put together here, so only the rows on offer are decided in this
// group.
void add_selection_look_group(PageContext* context, PageFrame& frame)
{
    auto* group = make_card_group(frame, QT_TRANSLATE_NOOP("SettingsDialog", "Appearance"), kCapture);
    add_color_card(context, group, FluentIcon::Brush, QT_TRANSLATE_NOOP("SettingsDialog", "Mask Color"),
                   QT_TRANSLATE_NOOP("SettingsDialog", "Select Mask Color"), mask_color_setting());
    std::vector<ComboItem> widths;
    // The data is the int itself, not text, so the rows are built by hand instead of with items. A
    // width of 3 gives the label "3px" and the value 3. The steps are uneven: 7 and 9 are not
    // offered.
    for (int width : {1, 2, 3, 4, 5, 6, 8, 10})
        widths.push_back({QStringLiteral("%1px").arg(width), width});
    add_setting_combo_card(
        context, group, FluentIcon::Edit, QT_TRANSLATE_NOOP("SettingsDialog", "Selection Border Width"),
        QT_TRANSLATE_NOOP("SettingsDialog", "Thickness of the selection outline."), widths, selection_border_setting());
    add_setting_combo_card(context, group, FluentIcon::Alignment,
                           QT_TRANSLATE_NOOP("SettingsDialog", "Selection Handles"),
                           QT_TRANSLATE_NOOP("SettingsDialog", "Hidden handles can still be dragged to resize."),
                           items({{QT_TRANSLATE_NOOP("SettingsDialog", "8 handles"), "all"},
                                  {QT_TRANSLATE_NOOP("SettingsDialog", "4 corners"), "corners"},
                                  {QT_TRANSLATE_NOOP("SettingsDialog", "None"), "none"}},
                                 true),
                           selection_handle_setting());
    add_setting_combo_card(context, group, FluentIcon::Edit,
                           QT_TRANSLATE_NOOP("SettingsDialog", "Selection Handle Size"),
                           QT_TRANSLATE_NOOP("SettingsDialog", "Size of the selection handles."),
                           items({{QT_TRANSLATE_NOOP("SettingsDialog", "Small"), "small"},
                                  {QT_TRANSLATE_NOOP("SettingsDialog", "Medium"), "medium"},
                                  {QT_TRANSLATE_NOOP("SettingsDialog", "Large"), "large"}},
                                 true),
                           selection_handle_size_setting());
    frame.layout->addWidget(group);
}

// Opens the colour format dialog on the page's working copy, or on the stored formats when the
// page has none. Only an accepted dialog changes the copy.
void manage_color_formats(PageContext* context)
{
    ColorFormatsCopy* copy = context->page_part<ColorFormatsCopy>();
    ColorFormatDialog formats(copy ? copy->value() : load_color_formats(context->settings()), context->window());
    // The order inside the condition matters: exec runs first and the copy is looked up again only
    // after acceptance, because the page part may have gone while the dialog's event loop was
    // running.
    if (formats.exec() == QDialog::Accepted && (copy = context->page_part<ColorFormatsCopy>()))
        copy->set(formats.formats());
}

void add_magnifier_group(PageContext* context, PageFrame& frame)
{
    auto* group = make_card_group(frame, QT_TRANSLATE_NOOP("SettingsDialog", "Magnifier"), kCapture);
    // Describes a switch that needs nothing beyond its key, so the four rows can share one loop.
    // The texts are untranslated source strings, marked for extraction in the table.
    struct SwitchRow {
        FluentIcon icon;
        const char* title;
        const char* content;
        const char* name;
        const char* key;
    };
    const SwitchRow rows[] = {
        {FluentIcon::Search, QT_TRANSLATE_NOOP("SettingsDialog", "Show Magnifier"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Follows the cursor while selecting, and picks the color under it."),
         "magnifier_enabled_toggle", "magnifier_enabled"},
        {FluentIcon::Layout, QT_TRANSLATE_NOOP("SettingsDialog", "Pixel Grid"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Outline each pixel in the magnified view. Hidden at low zoom, where the "
                                             "lines would cover the pixels."),
         "magnifier_grid_toggle", "magnifier_grid"},
        {FluentIcon::Camera, QT_TRANSLATE_NOOP("SettingsDialog", "Show Selection"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Dim what lies outside the selection and draw its edge in the magnified "
                                             "view, to line the edge up pixel by pixel."),
         "magnifier_selection_toggle", "magnifier_selection"},
        {FluentIcon::Info, QT_TRANSLATE_NOOP("SettingsDialog", "Shortcut Hint"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Show the switch-format and copy-color shortcuts under the readings. Off "
                                             "makes the magnifier shorter."),
         "magnifier_hint_toggle", "magnifier_hint"},
    };
    // Cards appear in table order, above the colour formats card. The name and key are plain
    // Latin-1 text turned into QString here, so the table itself holds only pointers and icons.
    for (const SwitchRow& row : rows)
        add_setting_switch_card(
            context, group, row.icon, row.title, row.content,
            key_binding(QString::fromLatin1(row.name), QString::fromLatin1(row.key), ControlAdapter::toggle));
    auto* card = new SettingCard(
        resolve_icon(FluentIcon::Palette), settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Color Formats")),
        settings_tr(
            QT_TRANSLATE_NOOP("SettingsDialog", "Which formats Shift cycles through on the magnifier, for C to copy.")),
        group);
    auto* manage = new PushButton(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Manage Color Formats")), card);
    QObject::connect(manage, &QPushButton::clicked, context, [context] { manage_color_formats(context); });
    card->addWidget(manage);
    group->addSettingCard(card);
    context->register_named_control(QStringLiteral("magnifier_color_formats_btn"), manage);
    // Registers the working copy that manage_color_formats edits. Like the file name rules, it is
    // held by the page and not by the button's handler, so each opening of the dialog starts from
    // the last accepted list.
    context->adopt_settings_page(make_color_formats_copy(manage));
    frame.layout->addWidget(group);
}

// A group with a single switch, bound by its key alone through the context, as the pointer and
// crosshair switches are.
void add_recording_group(PageContext* context, PageFrame& frame)
{
    auto* group = make_card_group(frame, QT_TRANSLATE_NOOP("SettingsDialog", "Screen Recording"), kCapture);
    context->add_switch_card(
        group, FluentIcon::Camera, QT_TRANSLATE_NOOP("SettingsDialog", "Toolbar Invisible to Screen Capture"),
        QT_TRANSLATE_NOOP(
            "SettingsDialog",
            "Keeps the recording toolbar, its panels and menus out of the recording while they sit inside "
            "the recording area, such as when recording the full screen; you still see them. Turn off to "
            "record them too."),
        QStringLiteral("recording_hide_toolbar_in_captures"));
    frame.layout->addWidget(group);
}

// Holds only the automatic watermark switch. It goes through the typed getter and setter, so the
// store's own accessors handle the value in both directions.
void add_watermark_group(PageContext* context, PageFrame& frame)
{
    auto* group = make_card_group(frame, QT_TRANSLATE_NOOP("SettingsDialog", "Watermark"), kCapture);
    add_setting_switch_card(
        context, group, FluentIcon::SparkleWhite,
        QT_TRANSLATE_NOOP("SettingsDialog", "Add the Last Watermark Automatically"),
        QT_TRANSLATE_NOOP("SettingsDialog",
                          "If the last screenshot ended with a watermark, the next one gets the same "
                          "watermark with the time updated; otherwise none is added. Screenshots taken "
                          "with mouse shortcuts follow the same rule."),
        typed_binding<&ToolSettingsManager::screenshot_watermark_auto, bool,
                      &ToolSettingsManager::set_screenshot_watermark_auto>(
            "watermark_auto_toggle", "screenshot_watermark_auto", ControlAdapter::toggle));
    frame.layout->addWidget(group);
}

} // namespace

// Binds the precision combo by its position in SMART_SELECTION_MODES. key_binding supplies the
// name, key and adapter, and the three functions are then replaced, since the default depends on
// two keys and a stored mode may be unknown.
SettingBinding smart_selection_mode_setting()
{
    SettingBinding binding = key_binding(QStringLiteral("smart_mode_combo"), QStringLiteral("smart_selection_mode"),
                                         ControlAdapter::combo_position);
    binding.read = [](const ToolSettingsManager& store) -> QVariant {
        // A stored mode missing from the list gives -1, which max raises to 0, so the first row is
        // shown instead of an empty combo.
        return std::max<int>(0, static_cast<int>(SMART_SELECTION_MODES.indexOf(store.smart_selection_mode())));
    };
    binding.write = typed_write<QString, &ToolSettingsManager::set_smart_selection_mode>();
    // Smart selection switched off by default shows as the "off" mode.
    binding.reset = [](const ToolSettingsManager& store) -> QVariant {
        const QVariantMap& defaults = store.defaults();
        const QString off = QStringLiteral("off");
        // Two defaults decide together. With "smart_selection" true and "smart_selection_mode" at
        // "window", the result is the index of "window"; with the switch false, the mode is
        // ignored and "off" is used. A missing switch entry also reads as false, because an
        // invalid QVariant converts to false.
        const QString shown = defaults.value(QStringLiteral("smart_selection")).toBool()
                                  ? defaults.value(QStringLiteral("smart_selection_mode")).toString()
                                  : off;
        return static_cast<int>(SMART_SELECTION_MODES.indexOf(shown));
    };
    return binding;
}

// Binds the format combo by its data. Both read and reset convert to upper case, so a value saved
// as "png" and one saved as "PNG" select the same row.
SettingBinding screenshot_format_setting()
{
    SettingBinding binding = key_binding(QStringLiteral("screenshot_format_combo"), QStringLiteral("screenshot_format"),
                                         ControlAdapter::combo_data);
    // Shown in upper case; a format the combo does not offer shows the first.
    binding.read = [](const ToolSettingsManager& store) -> QVariant { return store.screenshot_format().toUpper(); };
    // The default needs the same conversion as the stored value; without it, a lower-case default
    // would match no row when the page is reset.
    binding.reset = [](const ToolSettingsManager& store) -> QVariant {
        return store.defaults().value(QStringLiteral("screenshot_format")).toString().toUpper();
    };
    // Must be the value of the first row in add_format_cards for the rule above to hold, so
    // reordering the formats means looking here too.
    binding.fallback = QStringLiteral("PNG");
    binding.write = typed_write<QString, &ToolSettingsManager::set_screenshot_format>();
    return binding;
}

// Binds the quality slider. Only the reading side is limited; the setter receives the slider's
// value as it is.
SettingBinding screenshot_quality_setting()
{
    SettingBinding binding = key_binding(QStringLiteral("screenshot_quality_slider"),
                                         QStringLiteral("screenshot_quality"), ControlAdapter::slider);
    binding.read = [](const ToolSettingsManager& store) -> QVariant {
        // Keeps a stored value from outside the scale within 1 to 100: 0 is shown as 1 and 250 as
        // 100, while 85 stays 85.
        return std::clamp(store.screenshot_quality(), 1, 100);
    };
    binding.write = typed_write<int, &ToolSettingsManager::set_screenshot_quality>();
    return binding;
}

// Builds the page section by section as a coroutine. Each co_await can hand control back between
// groups, so frame and the saving pointer are kept in the coroutine across the pauses. Widgets are
// added to the layout in call order, so moving a call moves its group on screen.
PageBuild create_general_page(PageContext* context)
{
    PageFrame frame = begin_page(context);
    add_capture_group(context, frame);
    co_await NextSection{};

    // The saving group spans two steps and joins the layout only once complete.
    auto* saving = make_card_group(frame, QT_TRANSLATE_NOOP("SettingsDialog", "Saving"), kCapture);
    add_auto_save_cards(context, saving);
    add_save_folder_card(context, saving);
    add_format_cards(context, saving);
    co_await NextSection{};
    add_file_cards(context, saving);
    frame.layout->addWidget(saving);
    co_await NextSection{};

    // Added straight after the saving group joined the layout, so the hint stands directly beneath
    // it. Its parent is the scroll content, which keeps it outside the group's cards.
    frame.layout->addWidget(
        make_hint_row(frame.scroll.content,
                      settings_tr(QT_TRANSLATE_NOOP(
                          "SettingsDialog", "💡 Hint: Even with auto-save off, it will be copied to clipboard."))));
    // This helper and those for annotation and OCR take the content widget and the layout instead
    // of the frame, and add to the same layout, so their place among the groups also depends on
    // where they are called.
    add_upload_group(context, frame.scroll.content, frame.layout);
    co_await NextSection{};
    add_annotation_group(context, frame.scroll.content, frame.layout);
    co_await NextSection{};

    add_smart_selection_group(context, frame);
    co_await NextSection{};
    add_selection_look_group(context, frame);
    co_await NextSection{};
    add_magnifier_group(context, frame);
    co_await NextSection{};
    add_ocr_group(context, frame.scroll.content, frame.layout);
    co_await NextSection{};
    add_recording_group(context, frame);
    co_await NextSection{};
    add_watermark_group(context, frame);
    co_await NextSection{};
    // Reached only after the last section is in place, so finish_page receives a frame whose
    // layout is already full.
    co_return finish_page(frame);
}

} // namespace velqa
