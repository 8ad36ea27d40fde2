/*
 * Checks that greet, dispatched through the shell fixture, answers with JSON.
 */
#include <gtest/gtest.h>

#include "support/test_env.hpp"

namespace parvel {

TEST(Smoke, GreetAnswers) {
    test::ShellFixture f;
    auto a = f.call("greet", R"({"name":"Ann"})");
    EXPECT_EQ(a.kind, Answer::Kind::Json);
}

}  // namespace parvel
