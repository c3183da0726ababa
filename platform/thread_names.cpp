/*
 * Converts between QString and the UTF-8 strings of the base thread-name functions, which do the
 * work.
 */
#include "platform/base/thread_names.h"

#include "platform/base/thread_name.h"

#include <QByteArray>

namespace velqa::platform {

void set_current_thread_name(const QString& name)
{
    // Named so that its bytes outlive the string_view below.
    const QByteArray utf8 = name.toUtf8();
    base::set_current_thread_name(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString current_thread_name()
{
    return QString::fromStdString(base::current_thread_name());
}

} // namespace velqa::platform
