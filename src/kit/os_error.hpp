#pragma once
// Causes of failed file, process and socket operations: "<system message> (os error N)".
#include <string>
#include <system_error>

namespace parvel {

std::string os_error_text(int errnum);
std::string os_error_text(const std::error_code& ec);
// The text for the calling thread's current errno.
std::string last_os_error();

}  // namespace parvel
