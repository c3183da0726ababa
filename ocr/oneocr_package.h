#pragma once
// Where the system OCR component is: the newest installed package of its family that carries all
// of its files, and the per-user staged copy the engine loads it from.
//
// Threads: any; the service serialises staging under its engine lock.

#include "platform/app_packages.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace velqa {

// (package full name, folder with the OCR files)
using OneOcrLocation = std::pair<QString, QString>;

inline const QString ONEOCR_PACKAGE_FAMILY = QStringLiteral("Microsoft.ScreenSketch_8wekyb3d8bbwe");
inline const QString ONEOCR_PACKAGE_SUBFOLDER = QStringLiteral("SnippingTool");
inline const QStringList ONEOCR_REQUIRED_FILES = {QStringLiteral("oneocr.dll"), QStringLiteral("oneocr.onemodel"),
                                                  QStringLiteral("onnxruntime.dll")};

bool has_oneocr_files(const QString& folder);

// The version pieces of a package full name; empty when any piece is not a 32-bit number.
QList<quint32> package_version(const QString& full_name);
// The best qualifying package: highest version, then greater full name, then greater folder.
std::optional<OneOcrLocation> choose_oneocr_package(const QList<platform::AppPackage>& packages);
std::optional<OneOcrLocation> find_snipping_tool_package(const platform::AppPackages& packages);
std::optional<OneOcrLocation> find_snipping_tool_package();
// Whether this system can carry the component at all (it ships in an app package).
bool oneocr_can_be_installed();

// The per-user folder of the staged copies (created private on demand by the staging).
QString oneocr_cache_root();
// Copies the files into root/<full name> (verified against the source) and returns that folder;
// throws std::runtime_error.
QString stage_oneocr_files(const OneOcrLocation& location, const QString& root);
QString stage_oneocr_files(const OneOcrLocation& location);

} // namespace velqa
