#pragma once
// The base address of the backend service that the page talks to: plain HTTP on port 8000 of the
// update server's host, or in test builds the address a test names in PARVEL_TEST_BACKEND_BASE.
#include <string>
#include <string_view>

namespace parvel::config {

// "http://HOST:8000" for the host of an address such as "https://HOST:443/path"; empty when the
// address has no host.
std::string backend_base_for(std::string_view updater_endpoint);

// The test override when there is one, else the address derived from the compiled-in updater one.
std::string backend_base();

// A script that gives every page the base address as the read-only `window.__PARVEL_BACKEND_BASE__`.
std::string backend_base_page_script();

}  // namespace parvel::config
