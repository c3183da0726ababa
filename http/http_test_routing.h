#pragma once
// Test-only routing of the HTTP client: CURLOPT_CONNECT_TO entries ("HOST:PORT:CONNECT-HOST:
// CONNECT-PORT") and an extra certificate authority, so that local stand-ins answer under the
// vendors' real host names (Host, SNI and signed host unchanged), and a shorter stall limit, so
// that a test sees a stalled reply fail without waiting out the real one. Off unless a test
// switches it on.
// Threads: set before requests start; read by every request under a lock.

#include <QString>
#include <QStringList>

namespace velqa {

struct HttpTestRouting {
    QStringList connect_to;
    QString ca_file;
    int stall_ms = 0; // 0: the client's own stall limit
};

void set_http_test_routing(const HttpTestRouting& routing);
HttpTestRouting http_test_routing();

} // namespace velqa
