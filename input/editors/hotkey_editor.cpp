/*
 * Joins the recording field with a status badge and decides whether the recorded chord can be
 * used. A text change drops the last verdict and restarts a short timer. Its timeout, setText and
 * is_usable all lead to check_availability, which stores its findings in members that
 * refresh_status turns into a badge state and tooltips. Duplicates are found across a list of
 * editors by mark_duplicate_hotkeys, and that mark outranks all other states on the badge.
 */
#include "input/editors/hotkey_editor.h"

#include "input/editors/hotkey_line_edit.h"
#include "input/editors/hotkey_status_icon.h"
#include "input/hotkey_text.h"
#include "input/shortcut_manager.h"
#include "platform/integration.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"

#include <QHBoxLayout>
#include <QHash>

#include <stdexcept>

namespace velqa {
namespace {

// Must equal the context literal in the QT_TRANSLATE_NOOP lines below, or the lookup at run time
// misses the extracted texts.
constexpr const char* kContext = "HotkeyEdit";

// One literal each, so that the translation tools find them.
// clang-format off
constexpr const char* kNotSet = QT_TRANSLATE_NOOP("HotkeyEdit", "Not set");
constexpr const char* kAvailable = QT_TRANSLATE_NOOP("HotkeyEdit", "Available");
constexpr const char* kOtherAppTakeover = QT_TRANSLATE_NOOP("HotkeyEdit", "Another app uses this shortcut too. This app takes it over while running; clear it to give it back.");
constexpr const char* kSystemTakeover = QT_TRANSLATE_NOOP("HotkeyEdit", "Windows uses this shortcut too. This app takes it over while running; clear it to give it back.");
// Where the hook cannot take a chord away from the program that grabbed it first (X11).
constexpr const char* kHeldHere = QT_TRANSLATE_NOOP("HotkeyEdit", "Already in use by another app, and it can't be taken over on this system. Free it there or choose another shortcut.");
constexpr const char* kReserved = QT_TRANSLATE_NOOP("HotkeyEdit", "Reserved by Windows. No app can use it.");
constexpr const char* kUnusable = QT_TRANSLATE_NOOP("HotkeyEdit", "This key can't be used as a global hotkey.");
constexpr const char* kInUse = QT_TRANSLATE_NOOP("HotkeyEdit", "Already in use by another app.");
constexpr const char* kDuplicate = QT_TRANSLATE_NOOP("HotkeyEdit", "This hotkey is assigned more than once.");
// clang-format on

struct Status {
    // One of "", "ok", "idle" and "error": StatusIcon::set_state throws on anything else.
    const char* state;
    QString tool_tip;
};

} // namespace

bool platform_hook_can_take_over()
{
    return platform::integration().capabilities().hook_can_take_over;
}

HotkeyEdit::HotkeyEdit(QWidget* parent, ShortcutManager* manager)
    : QWidget(parent), hook_can_take_over_(platform_hook_can_take_over()),
      manager_(manager ? manager : ShortcutManager::instance()), check_timer_(this)
{
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(dialog_px(12));
    line_edit_ = new HotkeyLineEdit(this, manager_);
    layout_->addWidget(line_edit_, 1);
    status_icon_ = new StatusIcon(this);
    layout_->addWidget(status_icon_, 0, Qt::AlignVCenter);
    // A key the field does not take is said on the badge beside it until the next key is.
    connect(line_edit_, &KeyChipLineEdit::key_refused, this, &HotkeyEdit::refresh_status);
    // Each start() restarts the interval, so a burst of changes costs one probe, 200 ms after the
    // last of them.
    check_timer_.setSingleShot(true);
    check_timer_.setInterval(200);
    connect(&check_timer_, &QTimer::timeout, this, &HotkeyEdit::check_availability);
    // Connected before the forwarding below: Qt calls slots in connection order, so listeners of
    // this widget's textChanged find the old verdict already dropped.
    connect(line_edit_, &QLineEdit::textChanged, this, &HotkeyEdit::on_text_changed);
    connect(line_edit_, &QLineEdit::textChanged, this, &HotkeyEdit::textChanged);
    refresh_status();
}

HotkeyEdit::~HotkeyEdit() = default;

void HotkeyEdit::setText(const QString& text)
{
    line_edit_->setText(text);
    // Checked here and now, so the typing's deferred check is not left to grab the chord once
    // more: a window closed soon after (a start ended while its wizard opens) held it then.
    check_timer_.stop();
    check_availability();
}

QString HotkeyEdit::text() const
{
    return line_edit_->text();
}

void HotkeyEdit::on_text_changed(const QString& text)
{
    // The verdict belonged to the old text. available_ and kind_ may stay stale, because
    // refresh_status does not read them until check_done_ is true again.
    check_done_ = false;
    takeover_ = false;
    held_ = false;
    refresh_status();
    // A trailing plus, as in "ctrl+shift+", is a chord still being pressed; there is nothing to
    // probe yet.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('+')))
        check_timer_.start();
    else
        check_timer_.stop();
}

bool HotkeyEdit::probe(const QString& text) const
{
    // Without a manager the answer is "not free", so a chord then passes only where the hook can
    // take it over.
    return manager_ && manager_->is_hotkey_available_here(text);
}

// Probes at once, without the timer, and returns whether the chord can be bound. The duplicate
// mark plays no part here; is_usable adds it.
bool HotkeyEdit::check_availability()
{
    const QString t = text().trimmed();
    takeover_ = false;
    held_ = false;
    if (t.isEmpty() || t.endsWith(QLatin1Char('+'))) {
        // An empty field is a valid choice (no hotkey) and returns true; an unfinished "ctrl+"
        // returns false.
        available_ = t.isEmpty();
        check_done_ = true;
        refresh_status();
        return available_;
    }
    kind_ = classify_hotkey(t);
    switch (kind_) {
    case HotkeyKind::SystemCombination: {
        // Probed even where the hook wins anyway, since the result still decides between
        // "Available" and the takeover text.
        const bool free = probe(t);
        if (hook_can_take_over_) {
            available_ = true;
            // Free with an ordinary key gives takeover_ false. Not free, or any chord on
            // kVkSnapshot even when the probe finds it free, gives true.
            takeover_ = !(free && parse_hotkey(t).virtual_key != kVkSnapshot);
        } else {
            // Without the hook a chord is ours exactly when its grab succeeds.
            available_ = free;
            held_ = !free;
        }
        break;
    }
    case HotkeyKind::MouseSideButton:
        // Accepted without a probe, so a side button is not reported as in use.
        available_ = true;
        break;
    case HotkeyKind::KeyChord: {
        if (probe(t)) {
            available_ = true;
            break;
        }
        // The probe failed, so the hook is the remaining way. If it sees the chord and can take
        // over, the chord is available with a takeover notice; if it only sees it, held_ is set;
        // if it does not see it, both flags stay false and the badge says "in use".
        const HotkeyChord chord = parse_hotkey(t);
        const bool hook_sees_it = is_system_capture_chord(chord.modifiers, chord.virtual_key);
        available_ = hook_sees_it && hook_can_take_over_;
        takeover_ = available_;
        held_ = hook_sees_it && !hook_can_take_over_;
        break;
    }
    default: // invalid, reserved by the system
        available_ = false;
        break;
    }
    check_done_ = true;
    refresh_status();
    return available_;
}

bool HotkeyEdit::is_usable()
{
    // Uses the mark as last set: a text change alone does not clear it, and a marked editor is not
    // probed.
    if (!duplicate_error_.isEmpty())
        return false;
    return check_availability();
}

void HotkeyEdit::refresh_status()
{
    const QString t = text().trimmed();
    const Status status = [&]() -> Status {
        // The order is the priority: duplicate, refused key, empty, unfinished or unchecked, then
        // the verdict. The verdict members mean something only past the check_done_ test.
        if (!duplicate_error_.isEmpty())
            return {"error", duplicate_error_};
        if (!line_edit_->refusal().isEmpty())
            return {"error", line_edit_->refusal()};
        // Qualified because plain tr would find QObject's static tr in here, which takes the
        // second argument as a disambiguation, not as the context.
        if (t.isEmpty())
            return {"idle", velqa::tr(kNotSet, kContext)};
        if (t.endsWith(QLatin1Char('+')) || !check_done_)
            return {"", QString()};
        if (available_ && !takeover_)
            return {"ok", velqa::tr(kAvailable, kContext)};
        if (available_)
            return {"ok",
                    velqa::tr(kind_ == HotkeyKind::SystemCombination ? kSystemTakeover : kOtherAppTakeover, kContext)};
        if (held_)
            return {"error", velqa::tr(kHeldHere, kContext)};
        if (kind_ == HotkeyKind::ReservedBySystem)
            return {"error", velqa::tr(kReserved, kContext)};
        if (kind_ == HotkeyKind::Invalid)
            return {"error", velqa::tr(kUnusable, kContext)};
        return {"error", velqa::tr(kInUse, kContext)};
    }();
    const QString state = QString::fromLatin1(status.state);
    status_icon_->set_state(state, status.tool_tip);
    line_edit_->set_error_highlight(state == QLatin1String("error"));
    // The field repeats only errors and takeover notices; "Available" and "Not set" stay on the
    // badge.
    line_edit_->setToolTip(state == QLatin1String("error") || takeover_ ? status.tool_tip : QString());
}

bool mark_duplicate_hotkeys(const QList<HotkeyEdit*>& editors, bool check)
{
    // Two passes, because an editor can clash with a later one. Identities A, B, A count as A=2
    // and B=1, so the first and third editors are marked. An editor without an identity is not
    // counted and cannot be a duplicate.
    QHash<QString, int> counts;
    QList<std::optional<QString>> ids;
    for (HotkeyEdit* editor : editors) {
        ids.append(hotkey_identity(editor->text()));
        if (ids.back())
            ++counts[*ids.back()];
    }
    const QString msg = tr(kDuplicate, kContext);
    bool any_duplicate = false;
    for (qsizetype i = 0; i < editors.size(); ++i) {
        const bool duplicate = ids[i] && counts.value(*ids[i]) > 1;
        any_duplicate = any_duplicate || duplicate;
        // The empty text also removes a mark left by an earlier run.
        editors[i]->set_duplicate_error(duplicate ? msg : QString());
        editors[i]->refresh_status();
    }
    if (!check)
        return !any_duplicate;
    bool all_available = true;
    for (HotkeyEdit* editor : editors) {
        // No early exit, so that every unmarked editor gets a fresh verdict on its badge, even
        // after one has failed.
        if (editor->duplicate_error().isEmpty() && !editor->check_availability())
            all_available = false;
    }
    return !any_duplicate && all_available;
}

} // namespace velqa
