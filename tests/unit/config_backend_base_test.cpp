// The backend's base address: derived from the update server's address, replaced in test builds
// by the environment's, and handed to pages as a script that no value can break out of.
#include <gtest/gtest.h>

#include <string>

#include "config/backend_base.hpp"
#include "config/test_overrides.hpp"
#include "config/updater_build_settings.hpp"

namespace parvel::config {
namespace {

TEST(BackendBase, IsPlainHttpOnPort8000OfTheUpdateServersHost) {
    const struct {
        const char* updater_endpoint;
        const char* base;
    } cases[] = {
        {"http://127.0.0.1:8000/api/app/version", "http://127.0.0.1:8000"},
        {"https://updates.example.test/api/app/version", "http://updates.example.test:8000"},
        {"https://updates.example.test:8443", "http://updates.example.test:8000"},
        {"http://user:secret@host.test:1/x", "http://host.test:8000"},
        {"http://[::1]:9000/api/app/version", "http://[::1]:8000"},
        {"http://host.test?x=1", "http://host.test:8000"},
        {"no scheme", ""},
        {"http:///path", ""},
        {"http://[::1", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(backend_base_for(c.updater_endpoint), c.base) << c.updater_endpoint;
}

class BackendBaseOverride : public ::testing::Test {
  protected:
    void TearDown() override { set_test_overrides({}); }
};

TEST_F(BackendBaseOverride, TheCompiledInAddressHoldsWithoutAnOverride) {
    set_test_overrides({});
    EXPECT_EQ(backend_base(), backend_base_for(PARVEL_UPDATER_ENDPOINT));
    EXPECT_FALSE(backend_base().empty());
}

TEST_F(BackendBaseOverride, TheTestAddressReplacesItAndReachesThePageAsAStringLiteral) {
    TestOverrides overrides;
    overrides.backend_base = "http://127.0.0.1:41234";
    set_test_overrides(overrides);
    EXPECT_EQ(backend_base(), "http://127.0.0.1:41234");
    EXPECT_EQ(backend_base_page_script(),
              "Object.defineProperty(window, \"__PARVEL_BACKEND_BASE__\", { value: \"http://127.0.0.1:41234\" });\n");

    overrides.backend_base = "x\"});alert(1);//\u2028";
    set_test_overrides(overrides);
    EXPECT_NE(backend_base_page_script().find(R"("x\"});alert(1);//\u2028")"), std::string::npos);
}

}  // namespace
}  // namespace parvel::config
