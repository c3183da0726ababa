/*
 * Passes a link to a replaceable opener and reports a failure both in the log and in a message
 * box. The opener answers through a callback, where an empty failure means success. The opener and
 * the pointer to the open box are function-local statics, shared by all callers.
 */
#include "ui/kit/link_opening.h"

#include "core/logger.h"
#include "platform/integration.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"

#include <QPointer>
#include <QWidget>

namespace velqa {

namespace {

void open_with_platform(const QUrl& url, std::function<void(const platform::LinkFailure& failure)> done)
{
    platform::integration().file_shell()->open_link(url, std::move(done));
}

LinkOpener& link_opener()
{
    static LinkOpener opener = open_with_platform;
    return opener;
}

// The short reason, wrapped to the message's width, then the address as the user would type it;
// what the handler wrote went to the log.
void show_link_failure(QWidget* parent, const QUrl& url, const QString& reason)
{
    // QPointer turns null when the box is destroyed, and the next failure then creates a new one.
    static QPointer<StandardDialog> shown;
    const QString text = reason + QStringLiteral("\n\n") + url.toDisplayString();
    if (shown) {
        // The open box keeps its first parent; only its text changes.
        shown->text_label->setText(text);
        shown->raise();
        shown->activateWindow();
        return;
    }
    shown =
        StandardDialog::showNonModal(parent, tr("Could not open the link", "LinkOpening"), text, false, Qt::PlainText);
}

} // namespace

void set_link_opener(LinkOpener opener)
{
    link_opener() = opener ? std::move(opener) : LinkOpener(open_with_platform);
}

void open_link_or_say(QWidget* parent, const QUrl& url, const char* log_tag, std::function<void()> opened)
{
    // The answer may come after the parent widget is gone, so it is held by QPointer and the box
    // then gets no parent. The url is copied for the same reason, but log_tag is a bare pointer
    // and must outlive the call, as a string literal does.
    link_opener()(url, [parent = QPointer<QWidget>(parent), url, log_tag,
                        opened = std::move(opened)](const platform::LinkFailure& failure) {
        if (failure.empty()) {
            if (opened)
                opened();
            return;
        }
        log_warning(
            LogMessage("无法打开链接 {url}: {reason}; 输出: {output}",
                       {{"url", url.toDisplayString()}, {"reason", failure.reason}, {"output", failure.output}}),
            log_tag);
        show_link_failure(parent ? parent->window() : nullptr, url, failure.reason);
    });
}

} // namespace velqa
