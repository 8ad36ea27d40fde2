#pragma once
// The service run of the stand-in: serves pages' WebSocket connections on "/agent" and the
// application's "shutdown" request on one port.
#include <netinet/in.h>

namespace fake_agent {

// Serves until a client asks it to shut down (0) or a page's chat says "/exit" (0); 4 when the
// port cannot be had.
int serve(const sockaddr_in& address);

}  // namespace fake_agent
