#pragma once
// Readable failure messages for texts: GoogleTest prints a QString through this instead of its
// bytes.

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
