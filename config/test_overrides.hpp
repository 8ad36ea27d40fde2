#pragma once
// Endpoints that a test build takes from its environment instead of the compiled-in ones, so that
// each end-to-end test runs its own stand-in services on ports of their own. Only the program of
// a build with test seams sets them; everywhere else they stay empty.
#include <cstdint>
#include <string>

namespace parvel::config {

inline constexpr const char* kTestUpdaterEndpointEnv = "PARVEL_TEST_UPDATER_ENDPOINT";
inline constexpr const char* kTestAgentPortEnv = "PARVEL_TEST_AGENT_PORT";
inline constexpr const char* kTestBackendBaseEnv = "PARVEL_TEST_BACKEND_BASE";

struct TestOverrides {
    // Replaces the update manifest's address; empty: the compiled-in one.
    std::string updater_endpoint;
    // Replaces the agent service's loopback port; 0: the compiled-in one. Tests running side by
    // side would otherwise all meet on the one product port.
    std::uint16_t agent_port = 0;
    // Replaces the backend service's base address that pages get; empty: the compiled-in one.
    std::string backend_base;
};

TestOverrides test_overrides_from_env();

// Set once at start, before the plug-ins are made.
void set_test_overrides(TestOverrides overrides);
const TestOverrides& test_overrides();

// The page cannot read the environment: a script that gives every page the overrides as the
// frozen `window.__PARVEL_TEST_OVERRIDES__` ({updaterEndpoint}), or nothing without overrides.
std::string test_overrides_page_script();

// The agent port as the frozen `window.__PARVEL_AGENT_PORT__` (a number), so that the page's
// agent socket reaches the test's stand-in; nothing without an agent port override.
std::string agent_port_page_script();

}  // namespace parvel::config
