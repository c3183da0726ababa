#pragma once
// Test-only routing of the HTTP client: CURLOPT_CONNECT_TO entries ("HOST:PORT:CONNECT-HOST:
// CONNECT-PORT") and an extra certificate authority, so that local stand-ins answer under the
// vendors' real host names (Host, SNI and signed host unchanged). Off unless a test switches it on.
// Threads: set before requests start; read by every request under a lock.

#include <QString>
#include <QStringList>

namespace velqa {

struct HttpTestRouting {
    QStringList connect_to;
    QString ca_file;
};

void set_http_test_routing(const HttpTestRouting& routing);
HttpTestRouting http_test_routing();

} // namespace velqa
