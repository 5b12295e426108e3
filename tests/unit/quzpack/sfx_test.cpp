// The self-extractor builder's manifest change for --admin.
#include <gtest/gtest.h>

#include <string>

#include "quzpack/sfx_builder.hpp"

namespace {

// "requireAdministrator" is eleven characters longer than "asInvoker", so it fits only by taking
// up spaces after the closing quote and the module keeps its size: twelve spaces leave one, eleven
// leave none, none means no room.
TEST(PackerSfx, AdministratorRightsReplaceTheLevelInPlace) {
    struct Case {
        std::string manifest;
        bool changed;
        std::string after;
    } cases[] = {
        {"MZ..<requestedExecutionLevel level=\"asInvoker\"            uiAccess=\"false\"/>", true,
         "MZ..<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>"},
        {"MZ..level='asInvoker'           />", true, "MZ..level='requireAdministrator'/>"},
        {"MZ..level=\"asInvoker\" uiAccess=\"false\"/>", false, ""},  // no room
        {"MZ..no manifest at all", false, ""},
    };
    for (const Case& c : cases) {
        std::string module = c.manifest;
        EXPECT_EQ(RequestAdministrator(module), c.changed) << c.manifest;
        EXPECT_EQ(module.size(), c.manifest.size());
        // On false the module must match its input byte for byte; on true the value's quote,
        // double or single, is kept.
        if (c.changed)
            EXPECT_EQ(module, c.after);
        else
            EXPECT_EQ(module, c.manifest);
    }
}

}  // namespace
