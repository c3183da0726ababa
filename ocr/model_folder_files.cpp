/*
 * Works out which files of a folder form a recognition model. A manifest, when there is one,
 * decides alone; otherwise the listed files are sorted into roles by suffix and by the words of
 * their names. Exactly one detection model, exactly one recognition model and at most one
 * dictionary are accepted. Anything else is returned as a problem value, not thrown.
 */
#include "ocr/model_folder_files.h"

#include "ocr/model_locations.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QStringList>

namespace velqa {

namespace {

const QString FOLDER_MANIFEST_NAME = QStringLiteral("model.json");

// Splits at each character that is neither letter nor digit and lowers the case:
// "PP-OCRv6_det_small" gives "pp", "ocrv6", "det", "small". Runs of separators make no empty
// words.
QStringList name_words(const QString& base_name)
{
    QStringList words;
    QString word;
    for (const QChar c : base_name) {
        if (c.isLetterOrNumber()) {
            word += c.toLower();
            continue;
        }
        if (!word.isEmpty())
            words << word;
        word.clear();
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

// Whole words keep short marks from matching by chance: "direct" contains "rec" but is neither
// that word nor begins with "recogn".
bool has_word(const QStringList& words, const QString& whole, const QString& beginning)
{
    for (const QString& word : words)
        if (word == whole || word.startsWith(beginning))
            return true;
    return false;
}

} // namespace

ModelFileRole model_file_role(const QString& file_name)
{
    const QFileInfo info(file_name);
    const QString suffix = info.suffix().toLower();
    // completeBaseName() cuts only the last suffix, so for "ch.det.v2.onnx" the word "det" is
    // still found.
    const QStringList words = name_words(info.completeBaseName());
    if (suffix == QLatin1String("onnx")) {
        const bool detection = has_word(words, QStringLiteral("det"), QStringLiteral("detect"));
        const bool recognition = has_word(words, QStringLiteral("rec"), QStringLiteral("recogn"));
        // A name with both marks, such as "det_rec.onnx", is as undecided as one with neither and
        // gets no role.
        if (detection != recognition)
            return detection ? ModelFileRole::detection : ModelFileRole::recognition;
        return ModelFileRole::none;
    }
    if (suffix == QLatin1String("txt") &&
        (has_word(words, QStringLiteral("keys"), QStringLiteral("dict")) || words.contains(QStringLiteral("vocab"))))
        return ModelFileRole::dictionary;
    return ModelFileRole::none;
}

ModelFolderFiles model_folder_files(const QString& folder)
{
    ModelFolderFiles found;
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir() || !dir.isReadable()) {
        found.problem = ModelFolderProblem::unreadable;
        return found;
    }
    if (QFileInfo(dir.filePath(FOLDER_MANIFEST_NAME)).exists()) {
        const std::optional<QJsonObject> record = model_in_folder(dir.absolutePath());
        // A manifest that cannot be used ends the search. Guessing by names instead could pick
        // other files than the manifest meant.
        if (!record) {
            found.problem = ModelFolderProblem::unreadable_manifest;
            return found;
        }
        found.name = record->value(QStringLiteral("name")).toString();
        found.det = record->value(QStringLiteral("det")).toString();
        found.rec = record->value(QStringLiteral("rec")).toString();
        found.dict = record->value(QStringLiteral("dict")).toString();
        return found;
    }
    // absolutePath() has no trailing slash, which would make fileName() empty.
    found.name = QFileInfo(dir.absolutePath()).fileName();
    QStringList detections, recognitions, dictionaries;
    // Unreadable files are left out, so a folder whose only detection model cannot be read reports
    // no_detection. Hidden files count and can make a role ambiguous.
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Readable | QDir::Hidden, QDir::Name)) {
        switch (model_file_role(file.fileName())) {
        case ModelFileRole::detection:
            detections << file.absoluteFilePath();
            break;
        case ModelFileRole::recognition:
            recognitions << file.absoluteFilePath();
            break;
        case ModelFileRole::dictionary:
            dictionaries << file.absoluteFilePath();
            break;
        case ModelFileRole::none:
            break;
        }
    }
    // Only the first problem is reported, in the order detection, recognition, dictionary: two
    // detection models and no recognition model give several_detections.
    if (detections.size() != 1)
        found.problem =
            detections.isEmpty() ? ModelFolderProblem::no_detection : ModelFolderProblem::several_detections;
    else if (recognitions.size() != 1)
        found.problem =
            recognitions.isEmpty() ? ModelFolderProblem::no_recognition : ModelFolderProblem::several_recognitions;
    else if (dictionaries.size() > 1)
        found.problem = ModelFolderProblem::several_dictionaries;
    // With a problem only the name is filled in; the three paths stay empty.
    if (found.problem != ModelFolderProblem::none)
        return found;
    found.det = detections.front();
    found.rec = recognitions.front();
    // value(0) gives an empty string for an empty list, where front() would need an element.
    found.dict = dictionaries.value(0);
    return found;
}

} // namespace velqa
