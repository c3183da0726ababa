// The engine's failure texts in the log: English lines carry them in English, values kept, and a
// Chinese log keeps them as the engine wrote them.
#include "core/global_constants.h"
#include "ocr/engine_failure_log.h"

#include <gtest/gtest.h>

using namespace velqa;

namespace {

class LogLanguage {
  public:
    explicit LogLanguage(const QString& code) : previous_(current_language_code()) { set_current_language_code(code); }
    ~LogLanguage() { set_current_language_code(previous_); }
    LogLanguage(const LogLanguage&) = delete;
    LogLanguage& operator=(const LogLanguage&) = delete;

  private:
    QString previous_;
};

TEST(EngineFailureLog, EngineTextsReadInTheLogsLanguage)
{
    struct Case {
        const char* language;
        const char* engine;
        const char* logged;
    };
    const Case cases[] = {
        {"en", "rec 推理失败: Non-zero status code returned while running Conv node",
         "the recognition model failed to run: Non-zero status code returned while running Conv node"},
        {"ja", "det 推理失败: out of memory", "the detection model failed to run: out of memory"},
        {"en", "det 输出形状 [1, 1, 64] 与输入 96x96 不符",
         "the detection model's output shape [1, 1, 64] does not match its input 96x96"},
        {"en", "rec 输出形状无效", "the recognition model's output has an unexpected shape"},
        {"en", "加载 rec 模型失败: file not found", "could not load the rec model: file not found"},
        {"en", "ONNX Runtime 已关闭: 程序正在退出", "ONNX Runtime is closed: the program is exiting"},
        // A value holding braces or a placeholder's spelling is kept as it came.
        {"en", "rec 推理失败: {detail} {{x}}", "the recognition model failed to run: {detail} {{x}}"},
        // Chinese logs keep the engine's words; a text of no form stays as it is.
        {"zh", "rec 推理失败: boom", "rec 推理失败: boom"},
        {"zh_TW", "rec 推理失败: boom", "rec 推理失败: boom"},
        {"en", "std::bad_alloc", "std::bad_alloc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.engine);
        const LogLanguage language(QString::fromLatin1(c.language));
        EXPECT_EQ(engine_failure_log_text(QString::fromUtf8(c.engine)), QString::fromUtf8(c.logged));
    }
}

} // namespace
