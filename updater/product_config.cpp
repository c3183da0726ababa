// The configuration of the shipped updater: nothing in it can be changed from outside.
#include "updater/updater_config.h"

namespace velqa::updater {

const UpdaterConfig& updater_config()
{
    static const UpdaterConfig config{
        false,
        "https://api.github.com/repos/velqa/velqa/releases/latest",
        "https://github.com/velqa/velqa/releases/tag/",
        // The release signing key (docs/RELEASING.md); its private half never enters the tree.
        {0xb1, 0xa7, 0x4b, 0x4a, 0x8b, 0x84, 0x43, 0x0f, 0x31, 0x71, 0xb2, 0x2d, 0x0a, 0x3b, 0x6e, 0xc2,
         0x6c, 0x2e, 0xc7, 0x57, 0xdf, 0x11, 0xa0, 0x63, 0x76, 0x73, 0xc1, 0x02, 0x41, 0x2c, 0x00, 0x92},
        {},
        {},
        {},
        {},
    };
    return config;
}

} // namespace velqa::updater
