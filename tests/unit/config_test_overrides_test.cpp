// The agent port a test build takes from its environment: only a whole port number counts, and
// pages get it only when it was given.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "config/test_overrides.hpp"
#include "support/test_env.hpp"

namespace parvel::config {
namespace {

TEST(TestOverrides, AgentPortIsTakenOnlyWhenItIsAWholePortNumber) {
    const struct {
        std::optional<std::string> value;
        std::uint16_t port;
    } cases[] = {
        {std::nullopt, 0}, {"41234", 41234}, {"65535", 65535}, {"65536", 0},
        {"", 0},           {"8787x", 0},     {" 8787", 0},     {"-1", 0},
    };
    for (const auto& c : cases) {
        test::ScopedEnv env(kTestAgentPortEnv, c.value);
        EXPECT_EQ(test_overrides_from_env().agent_port, c.port) << c.value.value_or("(unset)");
    }
}

TEST(TestOverrides, TheAgentPortReachesPagesOnlyWhenOverridden) {
    set_test_overrides({});
    EXPECT_EQ(agent_port_page_script(), "");
    TestOverrides overrides;
    overrides.agent_port = 41234;
    set_test_overrides(overrides);
    EXPECT_EQ(agent_port_page_script(), "Object.defineProperty(window, \"__PARVEL_AGENT_PORT__\", { value: 41234 });\n");
    set_test_overrides({});
}

}  // namespace
}  // namespace parvel::config
