#pragma once
// The files of a model folder the user picked, as "Add Local Model..." takes them: those its
// model.json names (read by the OCR engine library's own rules), or, in a folder without one, the
// detection model, the recognition model and the dictionary found by the words of their names.
// No state; any thread.

#include <QString>

namespace velqa {

enum class ModelFolderProblem {
    none,
    unreadable,          // not a folder, or its listing cannot be read
    unreadable_manifest, // a model.json that does not parse or names a file the folder lacks
    no_detection,
    no_recognition,
    several_detections,
    several_recognitions,
    several_dictionaries,
};

struct ModelFolderFiles {
    ModelFolderProblem problem = ModelFolderProblem::none;
    QString name; // the manifest's name, else the folder's own
    QString det;
    QString rec;
    QString dict; // empty: the recognition model carries its dictionary
};

// What a file is in a folder without a manifest: an ".onnx" file with the word "det" (or one
// beginning with "detect") in its name is a detection model, one with "rec" (or beginning with
// "recogn") a recognition model, and a ".txt" file with the word "keys" or "vocab" (or one
// beginning with "dict") a dictionary. Words are the runs of letters and digits, in any case.
enum class ModelFileRole { none, detection, recognition, dictionary };
ModelFileRole model_file_role(const QString& file_name);

ModelFolderFiles model_folder_files(const QString& folder);

} // namespace velqa
