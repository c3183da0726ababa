/* The OCR engine: PP-OCR text detection and recognition on ONNX Runtime, the catalogue of
 * downloadable models and runtimes, and the models folder's records (listing, manifests, free
 * folder names) with the check that model files load.
 *
 * Strings are NUL-terminated UTF-8. Fallible calls end with an error buffer (err, err_len) that
 * receives the message on failure only, cut on a whole UTF-8 character. Every JSON text returned
 * is freed with engine_string_free; line arrays with ppocr_lines_free.
 * Threads: recognition reads its boxes side by side on the engines' shared pool and returns once
 * all are read (the cancel function is still called on the caller's thread only). Each engine
 * also keeps one thread that gives the runtime's arena memory back once the engine has been idle
 * for a few seconds; ppocr_engine_free ends it. No other call starts a thread. Each engine has one lock: recognition
 * and release of one engine wait for each other, different engines run in parallel. ppocr_init_runtime is called from
 * one thread at a time; ppocr_engine_free only when no other call on that engine runs. */
#ifndef VELQA_PPOCR_H
#define VELQA_PPOCR_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "engine_common.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PpocrEngine PpocrEngine;

/* One code point of a line's text: left edge, centre and right edge as fractions of the line's
 * crop width (0 at its left edge, 1 at its right edge). */
typedef struct VqOcrCharPos {
    float start;
    float centre;
    float end;
} VqOcrCharPos;

typedef struct VqOcrLine {
    double points[8]; /* x0 y0 … x3 y3: top-left, top-right, bottom-right, bottom-left */
    char* text;       /* never null */
    double score;
    uint8_t vertical;    /* 1 when read as vertical text */
    VqOcrCharPos* chars; /* null when char_count is 0 */
    size_t char_count;
} VqOcrLine;

/* Returns non-zero to ask a running recognition to stop. */
typedef uint8_t (*PpocrCancelFn)(void* ctx);

/* How far a running recognition has come: done of total steps of one stage. The stages come in
 * order, each reported from 0 of its total to total of total: finding the text (the detection
 * tiles that are read), then reading its lines (one step a line). A stage with nothing to do is
 * not reported. */
enum {
    PPOCR_STAGE_DETECTION = 1,
    PPOCR_STAGE_RECOGNITION = 2,
};
typedef void (*PpocrProgressFn)(void* ctx, uint32_t stage, size_t done, size_t total);

/* Loads ONNX Runtime from an absolute path, once per process. */
bool ppocr_init_runtime(const char* runtime_path, char* err, size_t err_len);
/* For the process's exit, once: no later call goes into the runtime (recognitions and loads fail,
 * releases leave their objects to the process's end), and the calls under way (a run's output
 * still being read among them) get up to wait_ms to return, so that none runs inside the runtime
 * or reads its memory while the exit tears its library down. Returns false when one was still
 * inside it; true when none was, or the runtime was never loaded. */
bool ppocr_close_runtime(uint32_t wait_ms);

/* dict_path may be null: the dictionary then comes from the recognition model's metadata. */
PpocrEngine* ppocr_engine_new(const char* det_model_path, const char* rec_model_path, const char* dict_path, char* err,
                              size_t err_len);

/* rgb: height rows of width pixels, 3 bytes each (R, G, B), rows stride bytes apart.
 * A cancelled recognition succeeds with no lines; with no lines *out_lines holds no array. */
bool ppocr_engine_recognize(PpocrEngine* engine, const uint8_t* rgb, size_t byte_len, size_t width, size_t height,
                            size_t stride, PpocrCancelFn cancel, void* cancel_ctx, VqOcrLine** out_lines,
                            size_t* out_count, char* err, size_t err_len);
/* As ppocr_engine_recognize, telling progress (may be null) how far the work has come; like the
 * cancel function it is called on the caller's thread only, between steps. */
bool ppocr_engine_recognize_with_progress(PpocrEngine* engine, const uint8_t* rgb, size_t byte_len, size_t width,
                                          size_t height, size_t stride, PpocrCancelFn cancel, void* cancel_ctx,
                                          PpocrProgressFn progress, void* progress_ctx, VqOcrLine** out_lines,
                                          size_t* out_count, char* err, size_t err_len);
void ppocr_lines_free(VqOcrLine* lines, size_t count);
/* Drops the sessions; later recognitions fail. Waits for a running recognition. */
void ppocr_engine_release(PpocrEngine* engine);
void ppocr_engine_free(PpocrEngine* engine);

/* The embedded catalogue of models and runtime builds. */
char* ppocr_catalog_json(void);
/* The installed models of a models folder, as a JSON array; null on a bad argument. */
char* ppocr_list_models(const char* models_dir);
/* The installed model to use by default (best catalogue priority), or null. */
char* ppocr_preferred_model(const char* models_dir);
/* The installed model with this id ("" = the loose default model), or null. */
char* ppocr_installed_model(const char* models_dir, const char* id);
/* The models folder's records, for installers: whether a name follows the stored file-name rule;
 * the installed model of the folder models_dir/folder as a JSON object (null when it holds none
 * or on a bad argument); a free folder name for a model called requested (null on a bad argument);
 * the manifest of a model folder (dict and catalog_id may be null). */
bool ppocr_file_name_allowed(const char* name);
char* ppocr_model_in_folder(const char* models_dir, const char* folder);
char* ppocr_allocate_model_folder(const char* models_dir, const char* requested);
bool ppocr_write_model_manifest(const char* folder, const char* name, const char* det, const char* rec,
                                const char* dict, const char* catalog_id, char* err, size_t err_len);
/* Whether these model files load: an engine is made of them and each model runs once, then it is
 * dropped. The runtime must be loaded; dict_path may be null. */
bool ppocr_check_model_files(const char* det_path, const char* rec_path, const char* dict_path, char* err,
                             size_t err_len);
/* Installation, import, deletion and the staging clean-up (ppocr_finish_model_download,
 * ppocr_finish_runtime_download, ppocr_import_model, ppocr_delete_model, ppocr_clean_staging) are
 * answered by the OCR service's model installer on top of the calls above (ocr/model_installer.h). */

#ifdef __cplusplus
}
#endif

#endif
