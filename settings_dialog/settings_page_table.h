#pragma once
// The thirteen page slots of the settings dialog and their builders, and the entries of its
// navigation. The builders live in the page libraries, which install them here before the
// dialog is made; a slot without a builder stays an empty placeholder. GUI thread only.

#include "settings_dialog/page_build.h"
#include "ui/kit/fluent_icon.h"

#include <array>
#include <functional>
#include <vector>

#include <QString>

namespace velqa {

class PageContext;

inline constexpr int kSettingsPageCount = 13;
inline constexpr int kClipboardPage = 2;
inline constexpr int kAboutPage = 8;
inline constexpr int kDeveloperPage = 7;

using PageBuilder = std::function<PageBuild(PageContext*)>;
using PageBuilderTable = std::array<PageBuilder, kSettingsPageCount>;

// The process-wide builder table, indexed by page slot.
PageBuilderTable& settings_page_builders();

struct NavigationEntry {
    QString key;
    IconArg icon;
    const char* title = nullptr;
    int page = -1;
    bool bottom = false;
};

// Always the same eleven entries, in navigation order.
std::vector<NavigationEntry> settings_navigation_entries();

} // namespace velqa
