#pragma once
// Ending the agent service with the application.
namespace parvel {

class ShellApi;

// Run by the exit handler on the main thread: stops the own agent child, or, when there is
// none, asks an installed agent that answers on the agent port to shut down. Drops every
// failure and prints nothing; holds the exit for at most about four seconds.
void agent_exit_shutdown(const ShellApi& shell);

}  // namespace parvel
