#!/usr/bin/env python3
"""Checks that every Chinese log template of the code has its English entry.

Log templates are written in Chinese; in any other interface language the logger replaces a
template by its entry in resources/core/log_translations.json before it fills in the values. This
walks the C++ sources, takes every string literal with Chinese text in it (adjacent literals
joined, as the compiler joins them) and reports each one that has no entry, and each entry whose
English text does not name the same placeholders as its template. Texts with Chinese in them that
never reach the logger as a template are listed in NOT_TEMPLATES with the reason.

The update helper (updater/) is a program of its own that writes its messages into its event
stream in the interface language it is given: it matches each Chinese message against the forms
of kHelperMessages (updater/helper_messages.h) and gives that form's English entry, values kept;
the application matches a Chinese message it receives against the same forms for its log. So a
Chinese text of the helper must be a form there, or a piece of one between its {placeholders};
the forms themselves are templates and need their entries like any other.

    tools/log_templates.py [--root DIR] [--table FILE]

Prints one line per fault and exits with 1 when there is any.
"""
import argparse
import json
import pathlib
import re
import sys

# Where the program's own code lives. Engines report failures into the caller's error buffer,
# which the application logs as a value ("{e}"), never as a template.
SOURCE_DIRS = ("platform", "core", "settings", "ui", "input", "capture", "screenshot", "canvas", "toolbar", "save",
               "pin", "ocr", "recognition", "translation", "translation_ui", "longshot", "gif", "video", "clipboard",
               "settings_dialog", "welcome", "update", "app")

# Chinese texts that are not log templates, with the reason.
NOT_TEMPLATES = {
    "中文": "a target language's own name, shown untranslated in every language chooser",
    "繁体中文": "a target language's own name, shown untranslated in every language chooser",
    "注": "a note marker the table builder compares a row's text with",
    "来源": "a note marker the table builder compares a row's text with",
    "資料": "a note marker the table builder compares a row's text with",
    "出典": "a note marker the table builder compares a row's text with",
    "出所": "a note marker the table builder compares a row's text with",
    "备注": "a note marker the table builder compares a row's text with",
    "表": "a caption marker the table builder compares a row's text with",
    "图": "a caption marker the table builder compares a row's text with",
    "圖": "a caption marker the table builder compares a row's text with",
    "截屏": "a part label of the editor's construction timing line, a value of its template",
    "总计": "a part label of the editor's construction timing line, a value of its template",
    "[静默异常] %1": "the logger's own failure line, already final and never looked up",
    "[静默异常] %1: %2": "the logger's own failure line, already final and never looked up",
    "[日志截断: 文件超过 %1 KB 上限，已保留末尾内容]\n\n": "header written into a cut log file, never looked up",
    "可选，临时凭据使用": "placeholder text of a provider's settings field, shown in the settings window",
    "AWS 区域": "label of a provider's settings field, shown in the settings window",
    "PP-OCR 缺少模型": "message of an OCR result record or engine state, shown by the recognition window",
    "PP-OCR 缺少引擎": "message of an OCR result record or engine state, shown by the recognition window",
    "未找到带 OCR 的 Windows 截图工具": "message of an OCR result record or engine state, shown by the recognition window",
    "没有可用的 OCR 引擎": "message of an OCR result record or engine state, shown by the recognition window",
    "OCR 不可用": "message of an OCR result record or engine state, shown by the recognition window",
    "截图工具 OCR 不可用": "message of an OCR result record or engine state, shown by the recognition window",
    "截图工具 OCR 初始化失败: ": "message of an OCR result record or engine state, shown by the recognition window",
    "截图工具 OCR 识别失败: ": "message of an OCR result record or engine state, shown by the recognition window",
    "ppocr_rust 引擎不可用": "message of an OCR result record or engine state, shown by the recognition window",
    "ppocr_rust 初始化失败: ": "message of an OCR result record or engine state, shown by the recognition window",
    "ppocr_rust 引擎已释放": "message of an OCR result record or engine state, shown by the recognition window",
    "ppocr_rust 识别失败: ": "message of an OCR result record or engine state, shown by the recognition window",
    "成功": "message of an OCR result record or engine state, shown by the recognition window",
    "未识别到文字": "message of an OCR result record or engine state, shown by the recognition window",
    "svg/旋转.svg": "resource path of the rotate handle's cursor picture",
    "开始录制": "interface text of the GIF recorder's toolbars, looked up with tr",
    "停止录制": "interface text of the GIF recorder's toolbars, looked up with tr",
    "暂停录制": "interface text of the GIF recorder's toolbars, looked up with tr",
    "恢复录制": "interface text of the GIF recorder's toolbars, looked up with tr",
    "录制中无法移动": "interface text of the GIF recorder's toolbars, looked up with tr",
    "关闭": "interface text of the GIF recorder's toolbars, looked up with tr",
    "画笔": "interface text of the GIF recorder's toolbars, looked up with tr",
    "矩形": "interface text of the GIF recorder's toolbars, looked up with tr",
    "椭圆": "interface text of the GIF recorder's toolbars, looked up with tr",
    "箭头": "interface text of the GIF recorder's toolbars, looked up with tr",
    "文字": "interface text of the GIF recorder's toolbars, looked up with tr",
    "橡皮擦": "interface text of the GIF recorder's toolbars, looked up with tr",
    "撤销": "interface text of the GIF recorder's toolbars, looked up with tr",
    "重做": "interface text of the GIF recorder's toolbars, looked up with tr",
    "录制延迟": "interface text of the GIF recorder's toolbars, looked up with tr",
    "无延迟": "interface text of the GIF recorder's toolbars, looked up with tr",
    "{seconds} 秒": "interface text of the GIF recorder's toolbars, looked up with tr",
    "播放": "interface text of the GIF recorder's toolbars, looked up with tr",
    "暂停": "interface text of the GIF recorder's toolbars, looked up with tr",
    "显示鼠标光标": "interface text of the GIF recorder's toolbars, looked up with tr",
    "复制到剪贴板": "interface text of the GIF recorder's toolbars, looked up with tr",
    "另存为": "interface text of the GIF recorder's toolbars, looked up with tr",
    "倒计时 {seconds}": "interface text of the GIF recorder's toolbars, looked up with tr",
    "修改箭头样式": "undo text of an arrow style change, shown in the undo history",
    " 失败: ": "failure text of the OCR model installer, logged as a value",
    "下载的文件不完整: ": "failure text of the OCR model installer, logged as a value",
    "下载的文件校验失败: ": "failure text of the OCR model installer, logged as a value",
    "不是模型目录: ": "failure text of the OCR model installer, logged as a value",
    "不是目录或是链接: ": "failure text of the OCR model installer, logged as a value",
    "创建模型目录失败: ": "failure text of the OCR model installer, logged as a value",
    "删除模型失败: ": "failure text of the OCR model installer, logged as a value",
    "复制 ": "failure text of the OCR model installer, logged as a value",
    "导入的文件名重复: ": "failure text of the OCR model installer, logged as a value",
    "文件名无效: ": "failure text of the OCR model installer, logged as a value",
    "替换旧模型失败: ": "failure text of the OCR model installer, logged as a value",
    "模型 id 无效: ": "failure text of the OCR model installer, logged as a value",
    "模型名称不能为空": "failure text of the OCR model installer, logged as a value",
    "模型文件就位失败: ": "failure text of the OCR model installer, logged as a value",
    "模型目录就位后读取失败": "failure text of the OCR model installer, logged as a value",
    "模型目录就位失败: ": "failure text of the OCR model installer, logged as a value",
    "清单里没有模型 ": "failure text of the OCR model installer, logged as a value",
    "清理临时目录失败: ": "failure text of the OCR model installer, logged as a value",
    "运行库就位失败: ": "failure text of the OCR model installer, logged as a value",
    "运行库就位失败: 清单里没有本机架构的运行库": "failure text of the OCR model installer, logged as a value",
    "默认模型就位后读取失败": "failure text of the OCR model installer, logged as a value",
    "清单里没有模型 {}": "a library message the model dialog matches to show its interface text",
    "下载的文件不完整: {}": "a library message the model dialog matches to show its interface text",
    "下载的文件校验失败: {}": "a library message the model dialog matches to show its interface text",
    "模型文件就位失败: {}": "a library message the model dialog matches to show its interface text",
    "写入 {} 失败: {}": "a library message the model dialog matches to show its interface text",
    "替换旧模型失败: {}": "a library message the model dialog matches to show its interface text",
    "模型目录就位失败: {}": "a library message the model dialog matches to show its interface text",
    "运行库就位失败: {}": "a library message the model dialog matches to show its interface text",
    "清单里没有本机架构的运行库": "a library message the model dialog matches to show its interface text",
    "清理临时目录失败: {}": "a library message the model dialog matches to show its interface text",
    "创建模型目录失败: {}": "a library message the model dialog matches to show its interface text",
    "文件名无效: {}": "a library message the model dialog matches to show its interface text",
    "复制 {} 失败: {}": "a library message the model dialog matches to show its interface text",
    "导入的文件名重复: {}": "a library message the model dialog matches to show its interface text",
    "删除模型失败: {}": "a library message the model dialog matches to show its interface text",
    "模型 id 无效: {}": "a library message the model dialog matches to show its interface text",
    "不是模型目录: {}": "a library message the model dialog matches to show its interface text",
    "不是目录或是链接: {}": "a library message the model dialog matches to show its interface text",
    "ONNX Runtime 尚未加载": "a library message the model dialog matches to show its interface text",
    "找不到 ONNX Runtime: {}": "a library message the model dialog matches to show its interface text",
    "ONNX Runtime 路径不是绝对路径: {}": "a library message the model dialog matches to show its interface text",
    "加载 ONNX Runtime 失败: {}": "a library message the model dialog matches to show its interface text",
    "{}: 没有导出 OrtGetApiBase": "a library message the model dialog matches to show its interface text",
    "{}: 需要 ONNX Runtime 1.{} 或更高版本，找到的是 {}": "a library message the model dialog matches to show its interface text",
    "未知版本": "a library message the model dialog matches to show its interface text",
    "{}: 不支持接口版本 {}": "a library message the model dialog matches to show its interface text",
    "ONNX Runtime 已关闭: 程序正在退出": "a library message the model dialog matches to show its interface text",
    "加载 {} 模型失败: {}": "a library message the model dialog matches to show its interface text",
    "模型没有输入或输出": "a library message the model dialog matches to show its interface text",
    "读取字典失败: {}": "a library message the model dialog matches to show its interface text",
    "文件不是有效的 UTF-8 文本": "a library message the model dialog matches to show its interface text",
    "字典文件是空的": "a library message the model dialog matches to show its interface text",
    "识别模型没有字典：模型元数据里没有 character，也没有提供字典文件": "a library message the model dialog matches to show its interface text",
    "字典有 {} 个字符，识别模型输出 {} 类，二者对不上": "a library message the model dialog matches to show its interface text",
    "路径无效: {}": "a library message the model dialog matches to show its interface text",
    "det 推理失败: {}": "a library message the model dialog matches to show its interface text",
    "rec 推理失败: {}": "a library message the model dialog matches to show its interface text",
    "rec 输出形状无效": "a library message the model dialog matches to show its interface text",
    "rec 输出形状无效: {}": "a library message the model dialog matches to show its interface text",
    "输出张量不是 float 类型": "a library message the model dialog matches to show its interface text",
    "模型元数据不是有效的 UTF-8": "a library message the model dialog matches to show its interface text",
    "浅色（默认）": "name or description of a built-in clipboard window theme, shown in the theme list",
    "Material Design 风格的浅色主题": "name or description of a built-in clipboard window theme, shown in the theme list",
    "深色": "name or description of a built-in clipboard window theme, shown in the theme list",
    "护眼深色主题，适合夜间使用": "name or description of a built-in clipboard window theme, shown in the theme list",
    "海洋蓝": "name or description of a built-in clipboard window theme, shown in the theme list",
    "清新的蓝色系主题": "name or description of a built-in clipboard window theme, shown in the theme list",
    "清新绿": "name or description of a built-in clipboard window theme, shown in the theme list",
    "自然清新的绿色主题": "name or description of a built-in clipboard window theme, shown in the theme list",
    "樱花粉": "name or description of a built-in clipboard window theme, shown in the theme list",
    "温柔的粉色系主题": "name or description of a built-in clipboard window theme, shown in the theme list",
    "优雅紫": "name or description of a built-in clipboard window theme, shown in the theme list",
    "优雅的紫色系主题": "name or description of a built-in clipboard window theme, shown in the theme list",
    "活力橙": "name or description of a built-in clipboard window theme, shown in the theme list",
    "充满活力的橙色主题": "name or description of a built-in clipboard window theme, shown in the theme list",
    "优先使用硬件编码（不可用时使用系统软件编码）": "interface text of the recorder's MP4 controls, looked up with tr",
    "复制文件": "interface text of the recorder's MP4 controls, looked up with tr",
    "已复制": "interface text of the recorder's MP4 controls, looked up with tr",
    "帧率": "interface text of the recorder's MP4 controls, looked up with tr",
    "帧率（1–60）": "interface text of the recorder's MP4 controls, looked up with tr",
    "录制格式": "interface text of the recorder's MP4 controls, looked up with tr",
    "录制系统声音": "interface text of the recorder's MP4 controls, looked up with tr",
    "录制系统声音：开": "interface text of the recorder's MP4 controls, looked up with tr",
    "录制系统声音：关": "interface text of the recorder's MP4 controls, looked up with tr",
    "录制鼠标指针": "interface text of the recorder's MP4 controls, looked up with tr",
    "打开文件夹": "interface text of the recorder's MP4 controls, looked up with tr",
    "播放视频": "interface text of the recorder's MP4 controls, looked up with tr",
    "码率是目标值，实际大小随画面变化。较低码率减少文件大小和细节。系统声音不包含麦克风。": "interface text of the recorder's MP4 controls, looked up with tr",
    "系统声音不包含麦克风": "interface text of the recorder's MP4 controls, looked up with tr",
    "自定义": "interface text of the recorder's MP4 controls, looked up with tr",
    "自定义帧率": "interface text of the recorder's MP4 controls, looked up with tr",
    "自定义帧率…": "interface text of the recorder's MP4 controls, looked up with tr",
    "视频已保存": "interface text of the recorder's MP4 controls, looked up with tr",
    "视频码率": "interface text of the recorder's MP4 controls, looked up with tr",
    "视频设置": "interface text of the recorder's MP4 controls, looked up with tr",
    "MP4 视频 (*.mp4)": "interface text of the recorder's MP4 controls, looked up with tr",
    "保存 MP4 视频": "interface text of the recorder's MP4 controls, looked up with tr",
    "无法打开，请检查默认播放器或文件管理器。": "interface text of the recorder's MP4 controls, looked up with tr",
    "无法释放之前的录制会话，请稍后重试。": "interface text of the recorder's MP4 controls, looked up with tr",
    "正在保存…": "interface text of the recorder's MP4 controls, looked up with tr",
    "正在准备…": "interface text of the recorder's MP4 controls, looked up with tr",
    "正在恢复…": "interface text of the recorder's MP4 controls, looked up with tr",
    "正在暂停…": "interface text of the recorder's MP4 controls, looked up with tr",
    "视频录制": "interface text of the recorder's MP4 controls, looked up with tr",
    "视频录制失败": "interface text of the recorder's MP4 controls, looked up with tr",
    "视频文件不存在，可能已被移动或删除。": "interface text of the recorder's MP4 controls, looked up with tr",
    "录制进程响应超时，视频未确认保存成功。": "failure text of the video recorder, looked up with tr and shown to the user",
    "录制进程返回了无效的状态消息。": "failure text of the video recorder, looked up with tr and shown to the user",
    "录制组件不存在，请重新安装或从当前源码构建。": "failure text of the video recorder, looked up with tr and shown to the user",
    "目标文件已存在，请选择新的文件名。": "failure text of the video recorder, looked up with tr and shown to the user",
    "找不到可用的播放设备，请连接音箱或耳机，或在视频设置中关闭系统声音后重试。": "failure text of the video recorder, looked up with tr and shown to the user",
    "当前播放设备的音频格式不受支持，请在系统的声音设置中为该设备选择立体声格式，或关闭系统声音后重试。": "failure text of the video recorder, looked up with tr and shown to the user",
    "系统声音录制失败，请检查播放设备，或在视频设置中关闭系统声音后重试。": "failure text of the video recorder, looked up with tr and shown to the user",
    "播放设备的声音时间戳异常，录制已停止。请重新连接设备，或关闭系统声音后重试。": "failure text of the video recorder, looked up with tr and shown to the user",
    "视频编码失败，请尝试降低分辨率或帧率，或在视频设置中关闭硬件编码后重试。": "failure text of the video recorder, looked up with tr and shown to the user",
    "无法采集录制区域，请检查屏幕连接和选区后重试。": "failure text of the video recorder, looked up with tr and shown to the user",
    "无法创建视频文件，请检查保存位置的写入权限和剩余空间。": "failure text of the video recorder, looked up with tr and shown to the user",
    "保存位置空间不足，请释放空间或选择其他磁盘后重试。": "failure text of the video recorder, looked up with tr and shown to the user",
    "录制参数或区域无效，请重新调整选区和视频设置。": "failure text of the video recorder, looked up with tr and shown to the user",
    "录制区域太小，请重新调整。": "failure text of the video recorder, looked up with tr and shown to the user",
    "无法发送停止命令。": "failure text of the video recorder, looked up with tr and shown to the user",
    "无法发送录制命令。": "failure text of the video recorder, looked up with tr and shown to the user",
    "暂停或恢复录制超时，录制已停止，视频未确认保存成功。": "failure text of the video recorder, looked up with tr and shown to the user",
    "录制进程返回了过大的状态消息。": "failure text of the video recorder, looked up with tr and shown to the user",
    "录制失败。": "failure text of the video recorder, looked up with tr and shown to the user",
    "录制已取消，未保存视频。": "failure text of the video recorder, looked up with tr and shown to the user",
    "无法启动录制进程。": "failure text of the video recorder, looked up with tr and shown to the user",
    "录制进程意外退出，视频可能未完成。": "failure text of the video recorder, looked up with tr and shown to the user",
    "已保留中断前录制的视频：%1": "failure text of the video recorder, looked up with tr and shown to the user",
    "未保留视频文件。": "failure text of the video recorder, looked up with tr and shown to the user",
    "录制未正常完成，未确认视频保存成功。": "failure text of the video recorder, looked up with tr and shown to the user",
    "退出时录制未能完成。": "failure text of the video recorder, looked up with tr and shown to the user",
    "视频录制失败，请重试。若问题持续，请查看日志中的详细错误。": "failure text of the video recorder, looked up with tr and shown to the user",
    "你好，这是朗读音色的试听。": "the Chinese sample sentence the voice preview of the settings page speaks",
    "こんにちは。読み上げ音声のテストです。": "the Japanese sample sentence the voice preview of the settings page speaks",
    "%1 用了同一个手势，重复的不会保存。": "interface text of the welcome wizard, looked up with tr",
    "上一步": "interface text of the welcome wizard, looked up with tr",
    "下一步": "interface text of the welcome wizard, looked up with tr",
    "你已完成基础设置，截图工具已准备好为你服务。\n随时可以在设置面板调整更多选项。": "interface text of the welcome wizard, looked up with tr",
    "关闭时截图只复制到剪贴板，不落盘。": "interface text of the welcome wizard, looked up with tr",
    "剪贴板历史的数据库和图片都放在这个文件夹。": "interface text of the welcome wizard, looked up with tr",
    "剪贴板数据": "interface text of the welcome wizard, looked up with tr",
    "在后台下载新版本，下次启动时安装。": "interface text of the welcome wizard, looked up with tr",
    "存储位置": "interface text of the welcome wizard, looked up with tr",
    "完成": "interface text of the welcome wizard, looked up with tr",
    "完成向导时在桌面创建Velqa快捷方式。": "interface text of the welcome wizard, looked up with tr",
    "开机后在后台静默启动。": "interface text of the welcome wizard, looked up with tr",
    "开机自启": "interface text of the welcome wizard, looked up with tr",
    "开机自启和更新": "interface text of the welcome wizard, looked up with tr",
    "快捷方式": "interface text of the welcome wizard, looked up with tr",
    "快捷键": "interface text of the welcome wizard, looked up with tr",
    "截图、剪贴板记录和设置各自存在哪里，之后也可以在设置里改。": "interface text of the welcome wizard, looked up with tr",
    "截图、文字识别、钉图、录屏、屏幕标注、剪贴板和翻译，一站搞定": "interface text of the welcome wizard, looked up with tr",
    "截图、钉图、剪贴板、翻译和屏幕标注各设一个快捷键。": "interface text of the welcome wizard, looked up with tr",
    "截图、钉图和剪贴板窗口里的鼠标操作，可以在设置的「鼠标快捷键」页调整。": "interface text of the welcome wizard, looked up with tr",
    "把托盘图标从「^」里拖到任务栏上，就能一直看到它。": "interface text of the welcome wizard, looked up with tr",
    "托盘图标在面板的通知区域里；如果它被收起来了，可以在面板的系统托盘设置里让它一直显示。": "interface text of the welcome wizard, looked up with tr",
    "按住修饰键拖出一个框，松开即可钉图、复制、识别文字或翻译。": "interface text of the welcome wizard, looked up with tr",
    "按住修饰键拖动鼠标框选，松开就直接完成动作，不用先按截图快捷键。": "interface text of the welcome wizard, looked up with tr",
    "欢迎使用Velqa 👋": "interface text of the welcome wizard, looked up with tr",
    "欢迎使用Velqa": "interface text of the welcome wizard, looked up with tr",
    "每次启动时自动打开设置面板。": "interface text of the welcome wizard, looked up with tr",
    "游戏在前台时暂停全局快捷键和鼠标快捷键，离开游戏后恢复。托盘菜单里也能切换。": "interface text of the welcome wizard, looked up with tr",
    "点击输入框后，按下快捷键或鼠标侧键即可录入。备用快捷键可以在设置的「快捷键」页添加。": "interface text of the welcome wizard, looked up with tr",
    "玩游戏时暂停热键": "interface text of the welcome wizard, looked up with tr",
    "画笔 荧光笔 箭头 序号 方框 圆框 文字 橡皮 撤回 复原": "the welcome wizard's toolbar mock-up labels, each an icon's base name",
    "穿透 白板 光标高亮 清空 隐藏标注 结束截图": "the welcome wizard's toolbar mock-up labels, each an icon's base name",
    "自动保存截图": "interface text of the welcome wizard, looked up with tr",
    "自动更新": "interface text of the welcome wizard, looked up with tr",
    "跳过": "interface text of the welcome wizard, looked up with tr",
    "选择保存文件夹": "interface text of the welcome wizard, looked up with tr",
    "长截图 下载 翻译 gif 画笔 荧光笔 马赛克 箭头 序号 方框 圆框 文字 橡皮 撤回 复原 结束截图 钉图 确定": "the welcome wizard's toolbar mock-up labels, each an icon's base name",
    "鼠标快捷键": "interface text of the welcome wizard, looked up with tr",
    "🌐 界面语言": "interface text of the welcome wizard, looked up with tr",
    "🎉 一切就绪！": "interface text of the welcome wizard, looked up with tr",
}

# Resource file names and the languages' own names are Chinese without being messages.
NOT_TEMPLATE_PATTERNS = (
    re.compile(r"^[^\s/]*(?:/[^\s/]+)*\.(?:svg|png|ico|json)$"),
    re.compile(r"^(?:简体中文|繁體中文|日本語)$"),
)

CHINESE = re.compile(r"[\u4e00-\u9fff]")
PLACEHOLDER = re.compile(r"(?<!\{)\{([A-Za-z_]\w*)(?::[^{}]*)?\}(?!\})")
ESCAPES = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "'": "'", "\\": "\\", "0": "\0", "?": "?"}


# Where a literal, a comment or a line may begin: everything between two of these is plain code.
_INTERESTING = re.compile(r'[\n/\'"]')
_RAW_PREFIX = re.compile(r'(?:u8|u|U|L)?R"([^(\s]*)\(')
_PLAIN_PREFIX = re.compile(r'(?:u8|u|U|L)?"')
# An encoding or raw prefix that ends a stretch of code, just before its quote.
_TRAILING_PREFIX = re.compile(r'(?:u8|u|U|L)?R?$')


def _is_identifier_char(c):
    return c.isalnum() or c == "_"


def literal_runs(text):
    """Yields (line, value) for each run of adjacent string literals, comments skipped."""
    i, n, line = 0, len(text), 1
    run, run_line, last_end = None, 0, 0
    while i < n:
        found = _INTERESTING.search(text, i)
        stop = found.start() if found else n
        if stop > i:
            # Plain code up to the next interesting character; a literal's prefix letters just
            # before a quote belong to the literal.
            segment = text[i:stop]
            if stop < n and text[stop] == '"':
                prefix = _TRAILING_PREFIX.search(segment)
                cut = prefix.start() if prefix else len(segment)
                if cut < len(segment) and (i + cut == 0 or not _is_identifier_char(text[i + cut - 1])):
                    stop_code = i + cut
                else:
                    stop_code = stop
            else:
                stop_code = stop
            if run is not None and text[i:stop_code].strip():
                yield run_line, run
                run = None
            if stop_code < stop:
                i = stop_code
                literal = _literal_at(text, i)
                if literal is None:  # not a literal after all: go on as the character scan did
                    if run is not None:
                        yield run_line, run
                        run = None
                    i += 1
                    continue
                value, end, newlines = literal
                run, run_line = _extend(run, run_line, last_end, text, i, value, line)
                line += newlines
                i = last_end = end
                continue
            i = stop
            if i >= n:
                break
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
            continue
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
            continue
        if c == "'":
            end = i + 1
            while end < n and text[end] != "'":
                end += 2 if text[end] == "\\" else 1
            i = end + 1
            continue
        if c == '"' and (i == 0 or not _is_identifier_char(text[i - 1])):
            value, end, newlines = _literal_at(text, i)
            run, run_line = _extend(run, run_line, last_end, text, i, value, line)
            line += newlines
            i = last_end = end
            continue
        if run is not None and not c.isspace():
            yield run_line, run
            run = None
        i += 1
    if run is not None:
        yield run_line, run


def _literal_at(text, i):
    """The literal starting at i (its prefix included): (value, end, newlines inside), or None."""
    n = len(text)
    prefix = _RAW_PREFIX.match(text, i, min(n, i + 24))
    if prefix:
        close = ")" + prefix.group(1) + '"'
        start = prefix.end()
        end = text.find(close, start)
        end = n if end < 0 else end
        return text[start:end], end + len(close), text.count("\n", i, end)
    prefix = _PLAIN_PREFIX.match(text, i, min(n, i + 3))
    if not prefix:
        return None
    j = prefix.end()
    value = []
    while j < n and text[j] != '"':
        if text[j] == "\\" and j + 1 < n:
            value.append(ESCAPES.get(text[j + 1], text[j + 1]))
            j += 2
        else:
            value.append(text[j])
            j += 1
    return "".join(value), j + 1, 0


def _extend(run, run_line, last_end, text, start, value, line):
    if run is not None and text[last_end:start].strip() == "":
        return run + value, run_line
    return value, line


def is_template(text):
    if not CHINESE.search(text) or text in NOT_TEMPLATES:
        return False
    return not any(p.match(text) for p in NOT_TEMPLATE_PATTERNS)


def placeholders(text):
    return sorted(set(PLACEHOLDER.findall(text)))


HELPER_FOLDER = "updater"
HELPER_FORMS = "updater/helper_messages.h"


def helper_forms(root):
    """The forms the application reads the helper's messages by, and their literal pieces."""
    text = (root / HELPER_FORMS).read_text(encoding="utf-8")
    block = re.search(r'kHelperMessages\[\]\s*=\s*\{(.*?)\};', text, re.S)
    forms = re.findall(r'"((?:[^"\\]|\\.)*)"', block.group(1)) if block else []
    pieces = set()
    for form in forms:
        pieces |= {piece.strip() for piece in PLACEHOLDER_SPLIT.split(form) if piece.strip()}
    return set(forms), pieces


PLACEHOLDER_SPLIT = re.compile(r"\{[A-Za-z_][A-Za-z0-9_]*\}")


def helper_faults(root):
    if not (root / HELPER_FOLDER).is_dir() or not (root / HELPER_FORMS).is_file():
        return []
    forms, pieces = helper_forms(root)
    faults = []
    for path in sorted((root / HELPER_FOLDER).rglob("*")):
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        for line, text in literal_runs(path.read_text(encoding="utf-8")):
            if not is_template(text) or text in forms or text.strip() in pieces:
                continue
            faults.append(f"{path.relative_to(root)}:{line}: the helper's message {json.dumps(text, ensure_ascii=False)} "
                          f"is no form of kHelperMessages in {HELPER_FORMS}, so the log cannot give it in English")
    return faults


# A call whose first argument the logger writes: a text held in one of these reaches the log.
LOGGING_CALL = r"(?:\blog_(?:info|warning|error|debug|exception_text)|\bLogMessage|\bwrite_crash_report|\bnote)\s*\(\s*"


def exempt_faults(root, sources):
    """A text of NOT_TEMPLATES that reaches the logger after all (written there directly, or
    through the constant that holds it) would be written in Chinese into every log: its reason
    is wrong, and it must be a template with its entry."""
    faults = []
    for path in sources:
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        code = path.read_text(encoding="utf-8")
        for text in NOT_TEMPLATES:
            literal = json.dumps(text, ensure_ascii=False)
            if literal not in code:
                continue
            held = [re.escape(literal)]
            for name in re.findall(r"\b(\w+)\s*(?:\[\s*\])?\s*=\s*(?:QStringLiteral\(|QString::fromUtf8\()?"
                                   + re.escape(literal), code):
                # Constants only (kTitle, ENGINE_TITLE): a field or local of that name is another text.
                if re.match(r"k[A-Z]|[A-Z][A-Z0-9_]*$", name):
                    held.append(r"\b" + re.escape(name) + r"\b")
            for form in held:
                found = re.search(LOGGING_CALL + r"(?:[^;()]|\([^;()]*\))*?" + form, code)
                if found:
                    line = code.count("\n", 0, found.start()) + 1
                    faults.append(f"{path.relative_to(root)}:{line}: {literal} is listed as no log template, "
                                  "but it reaches the logger here")
                    break
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=str(pathlib.Path(__file__).resolve().parent.parent))
    parser.add_argument("--table", help="the translation table (default: resources/core/log_translations.json)")
    args = parser.parse_args()
    root = pathlib.Path(args.root)
    table_path = pathlib.Path(args.table) if args.table else root / "resources/core/log_translations.json"
    table = json.loads(table_path.read_text(encoding="utf-8"))

    faults = []
    sources = [path for folder in SOURCE_DIRS for path in sorted((root / folder).rglob("*"))]
    if (root / HELPER_FORMS).is_file():
        sources.append(root / HELPER_FORMS)
    for path in sources:
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        for line, text in literal_runs(path.read_text(encoding="utf-8")):
            if not is_template(text):
                continue
            where = f"{path.relative_to(root)}:{line}"
            if text not in table:
                faults.append(f"{where}: no English entry for {json.dumps(text, ensure_ascii=False)}")
            elif placeholders(table[text]) != placeholders(text):
                faults.append(f"{where}: the English entry of {json.dumps(text, ensure_ascii=False)} names "
                              f"{placeholders(table[text])}, the template {placeholders(text)}")
    faults += helper_faults(root)
    faults += exempt_faults(root, sources)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
