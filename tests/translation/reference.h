#pragma once
// Runs tests/translation/standin/reference.py: computations of the tests' expectations by code
// independent of velqa (botocore, Python's hashlib and html.unescape).
#include <QJsonObject>

namespace velqa::test {

QJsonObject python_reference(const QJsonObject& request);

} // namespace velqa::test
