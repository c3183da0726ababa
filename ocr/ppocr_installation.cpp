// The installation calls of the OCR engine's flat interface, on top of the model installer: the
// argument checks and the error buffer of that interface, the embedded catalogue.
#include "ocr/model_installer.h"

#include "ppocr.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>

using namespace velqa::model_installer;

namespace {

// The round trip through QString is the validity check: malformed bytes decode to U+FFFD, so the
// re-encoded bytes differ from the input and the argument is refused. An empty string passes; a
// null pointer does not.
std::optional<std::string> utf8_argument(const char* text)
{
    if (!text)
        return std::nullopt;
    const QByteArray bytes(text);
    if (QString::fromUtf8(bytes).toUtf8() != bytes)
        return std::nullopt;
    return bytes.toStdString();
}

// Throws on a null or malformed argument, so it is called inside with_errors, which keeps the
// exception from crossing the C interface.
std::string require(const char* text, const char* message = "invalid argument")
{
    auto value = utf8_argument(text);
    if (!value)
        throw std::runtime_error(message);
    return *value;
}

// The message, at most err_len - 1 bytes cut on a whole UTF-8 character, and a NUL.
void write_error(char* err, size_t err_len, const char* message)
{
    if (!err || err_len == 0)
        return;
    size_t length = std::min(std::strlen(message), err_len - 1);
    // message[length] is the first byte left out; a continuation byte there means the cut splits a
    // character. With "ab复" and err_len 5, length starts at 4, steps back to 2, and "ab" is
    // written.
    while (length > 0 && (static_cast<unsigned char>(message[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(err, message, length);
    err[length] = '\0';
}

// Runs work; any failure becomes the message in the error buffer and the failure result.
template <class Result, class Work> Result with_errors(Result failure, char* err, size_t err_len, Work&& work)
{
    try {
        return work();
    } catch (const std::exception& e) {
        write_error(err, err_len, e.what());
    } catch (...) {
        write_error(err, err_len, "unknown failure");
    }
    return failure;
}

QJsonObject embedded_catalog()
{
    char* text = ppocr_catalog_json();
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text ? text : ""));
    // QByteArray has copied the text and the document is parsed, so the string can go before the
    // document is read. Null or unparsable text ends as an empty object.
    engine_string_free(text);
    return document.object();
}

} // namespace

extern "C" {

void ppocr_clean_staging(const char* models_dir)
{
    // With no error buffer a failure of the cleaning is dropped, and a null or malformed folder
    // does nothing.
    with_errors(0, nullptr, 0, [&] {
        if (auto dir = utf8_argument(models_dir))
            clean_staging(*dir);
        return 0;
    });
}

char* ppocr_finish_model_download(const char* models_dir, const char* model_id, char* err, size_t err_len)
{
    return with_errors<char*>(nullptr, err, err_len, [&] {
        // The arguments are checked inside the callback so that a bad one reaches the error
        // buffer. Null is the failure result, and release() hands the finished string to the
        // caller.
        const std::string dir = require(models_dir), id = require(model_id);
        return finish_model_download(embedded_catalog(), dir, id).release();
    });
}

bool ppocr_finish_runtime_download(const char* dir, char* err, size_t err_len)
{
    return with_errors(false, err, err_len, [&] {
        finish_runtime_download(embedded_catalog(), require(dir));
        return true;
    });
}

char* ppocr_import_model(const char* models_dir, const char* name, const char* det_path, const char* rec_path,
                         const char* dict_path, char* err, size_t err_len)
{
    return with_errors<char*>(nullptr, err, err_len, [&] {
        const std::string dir = require(models_dir), display = require(name);
        const std::string det = require(det_path), rec = require(rec_path);
        // A null dict_path means no dictionary was given; only a malformed one is an error, with
        // its own message.
        std::optional<fs::path> dict;
        if (dict_path)
            dict = require(dict_path, "invalid dictionary path");
        return import_model(dir, display, det, rec, dict).release();
    });
}

bool ppocr_delete_model(const char* models_dir, const char* id, char* err, size_t err_len)
{
    return with_errors(false, err, err_len, [&] {
        const std::string dir = require(models_dir), key = require(id);
        delete_model(dir, key);
        return true;
    });
}

} // extern "C"
