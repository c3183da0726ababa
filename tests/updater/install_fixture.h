#pragma once
// Installing a release with the test build of the updater: an installation folder holding the
// 2.2.5 program, a transaction downloaded from the tests' update source and signed with their
// key, the running program that asks for the installation, and the worker's files and journal.
#include "tests/updater/signed_release.h"
#include "tests/updater/update_source.h"

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace velqa::test {

QByteArray version_program(const QString& version); // "2.2.5" or "2.3.0"

class UpdaterInstall : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // extra: added to the updater's environment (the pause point of a run).
    QProcessEnvironment environment(const QProcessEnvironment& extra = {}) const;

    // Downloads the release tag with executable into a fresh transaction for the installed
    // version current; the transaction identifier back.
    QString stage(const QString& tag, const QByteArray& executable, const QString& current);
    QString transaction_folder(const QString& transaction) const { return cache_ + "/" + transaction; }

    // Starts the installed program and waits until it runs (it has printed its version).
    QProcess* start_installed();
    void end(QProcess* program);

    QStringList apply_arguments(const QString& transaction, const QString& current, qint64 parent_pid) const;
    static QByteArray control_line(const QString& transaction, const char* command);
    // Waits for the worker's result file (bounded) and reads it.
    QJsonObject wait_for_result(const QString& worker, int limit_ms = 90000) const;
    QString worker_folder(const QString& worker) const { return cache_ + "/" + worker; }

    QString journal_folder() const { return install_.path() + "/.velqa-update"; }
    QString attempt_folder(const QString& attempt) const { return journal_folder() + "/" + attempt; }
    QJsonObject journal(const QString& attempt) const;
    // The attempt folders in the journal folder.
    QStringList attempts() const;

    // The lines "<version> <pid>" of every program start so far, in order.
    QStringList starts() const;
    // Waits until a program of version has started since the count of starts was known.
    bool wait_for_start(const QString& version, qsizetype known) const;
    // Ends every program started from the installation (by the worker included).
    void end_started_programs();
    // Puts bytes in the installed program's place in one step, as another program would.
    void put_installed(const QByteArray& bytes);
    // Runs the installed program on its own and returns what it printed first.
    QString installed_version_output();

    static UpdateSource* source_;
    static QString key_;
    QTemporaryDir install_;
    QTemporaryDir cache_dir_;
    QTemporaryDir scratch_;
    QString install_exe_;
    QString cache_;
    QString marker_;
    std::vector<std::unique_ptr<QProcess>> programs_;
    const QByteArray old_program_ = version_program("2.2.5");
    const QByteArray new_program_ = version_program("2.3.0");
};

} // namespace velqa::test
