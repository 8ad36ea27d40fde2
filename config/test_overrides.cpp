/*
 * Keeps the process's test overrides in one function-local static, fills a fresh value from three
 * environment variables, and turns the stored value into scripts for pages. set_test_overrides
 * replaces the stored value, while test_overrides and both script builders read it, so they
 * reflect only what was set before they run.
 */
#include "config/test_overrides.hpp"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kit/json_write.hpp"

namespace parvel::config {
namespace {

TestOverrides& overrides() {
    static TestOverrides value;
    return value;
}

}  // namespace

TestOverrides test_overrides_from_env() {
    TestOverrides found;
    if (const char* endpoint = std::getenv(kTestUpdaterEndpointEnv)) found.updater_endpoint = endpoint;
    if (const char* base = std::getenv(kTestBackendBaseEnv)) found.backend_base = base;
    if (const char* port = std::getenv(kTestAgentPortEnv)) {
        // Anything but a whole port number keeps the product's port.
        std::uint16_t value = 0;
        const char* end = port + std::strlen(port);
        // from_chars must succeed and consume the whole text: "8080" gives 8080, while "80x" stops
        // before the end and "70000" overflows the 16-bit value, so both leave agent_port at 0.
        if (auto [rest, error] = std::from_chars(port, end, value); error == std::errc{} && rest == end) found.agent_port = value;
    }
    return found;
}

void set_test_overrides(TestOverrides value) { overrides() = std::move(value); }

const TestOverrides& test_overrides() { return overrides(); }

std::string test_overrides_page_script() {
    const TestOverrides& current = overrides();
    if (current.updater_endpoint.empty()) return {};
    const Json values{{"updaterEndpoint", current.updater_endpoint}};
    // Pure ASCII JSON is also a JavaScript expression.
    return "Object.defineProperty(window, \"__PARVEL_TEST_OVERRIDES__\", { value: Object.freeze(" +
           values.dump(-1, ' ', true, Json::error_handler_t::replace) + ") });\n";
}

std::string agent_port_page_script() {
    const std::uint16_t port = overrides().agent_port;
    if (port == 0) return {};
    return "Object.defineProperty(window, \"__PARVEL_AGENT_PORT__\", { value: " + std::to_string(port) + " });\n";
}

}  // namespace parvel::config
