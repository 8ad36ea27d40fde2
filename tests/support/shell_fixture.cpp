/*
 * Runs a named command with JSON arguments through the application's dispatcher on the fixture's
 * in-memory shell and waits for its answer.
 */
#include "support/shell_fixture.hpp"

#include "app/command_table.hpp"

namespace parvel::test {

Answer ShellFixture::call(std::string name, std::string json_args, std::string caller) {
    return invoke_and_wait(application_dispatcher(), shell, std::move(name),
                           Args::from_json(std::move(json_args)), std::move(caller));
}

}  // namespace parvel::test
