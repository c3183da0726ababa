#pragma once
// Desktop notices that are recorded instead of shown; `taken` says whether a service answers.
#include "platform/desktop_notices.h"

#include <vector>

namespace velqa::platform {

class FakeDesktopNotices final : public DesktopNotices {
  public:
    bool send(const QString& app_name, const QString& summary, const QString& body, int) override
    {
        if (taken)
            sent.push_back({app_name, summary, body});
        return taken;
    }

    struct Notice {
        QString app_name;
        QString summary;
        QString body;
    };
    std::vector<Notice> sent;
    bool taken = true;
};

} // namespace velqa::platform
