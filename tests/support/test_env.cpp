/*
 * Finds the tests' directories through environment variables, and points VELQA_TEST_SANDBOX at a
 * temporary folder for as long as a Sandbox lives.
 */
#include "tests/support/test_env.h"

#include <QDir>

namespace velqa::test {

namespace {
QString from_env(const char* name, const QString& fallback)
{
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : QString::fromUtf8(value);
}
} // namespace

QString source_dir()
{
    return from_env("VELQA_SOURCE_DIR", QDir::currentPath());
}
QString binary_dir()
{
    return from_env("VELQA_BINARY_DIR", QDir::currentPath());
}
QString third_party_dir()
{
    return from_env("VELQA_THIRD_PARTY_DIR", source_dir() + "/.cache");
}

Sandbox::Sandbox()
{
    // Kept apart from the value, since qgetenv gives an empty array both for an unset variable and
    // for one set to nothing.
    had_previous_ = qEnvironmentVariableIsSet("VELQA_TEST_SANDBOX");
    previous_ = qgetenv("VELQA_TEST_SANDBOX");
    qputenv("VELQA_TEST_SANDBOX", dir_.path().toUtf8());
}

Sandbox::~Sandbox()
{
    if (had_previous_)
        qputenv("VELQA_TEST_SANDBOX", previous_);
    else
        qunsetenv("VELQA_TEST_SANDBOX");
}

Sandbox& process_sandbox()
{
    static Sandbox sandbox;
    return sandbox;
}

} // namespace velqa::test
