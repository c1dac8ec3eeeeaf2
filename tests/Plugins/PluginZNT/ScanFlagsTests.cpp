// The engine scan flags of a scan's options, as the service's scans and the quick scan pass
// them.
#include <gtest/gtest.h>

#include "Plugins/PluginZNT/ScanFlags.h"

namespace {

TEST(ScanFlagsTest, EachOptionItsFlagAndTheLevelOnlyWithHeuristics) {
    const struct {
        ScanOptions options;
        DWORD flags;
    } cases[] = {
        {{false, false, false, false, false, 0x8000}, 0},
        {{true, false, false, false, false, 0x2000}, 0x01},
        {{false, true, false, false, false, 0x2000}, 0x02},
        {{false, false, true, false, false, 0x2000}, 0x20},
        {{false, false, false, true, false, 0x2000}, 0x40},
        {{true, true, true, true, false, 0x8000}, 0x63},
        {{false, false, false, false, true, 0x2000}, 0x2000},
        {{true, true, true, true, true, 0x4000}, 0x4063},
        {{true, false, true, false, true, 0x8000}, 0x8021},
    };
    for (const auto& c : cases) EXPECT_EQ(c.flags, EngineScanFlags(c.options)) << std::hex << c.flags;
}

}  // namespace
