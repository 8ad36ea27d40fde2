#pragma once
// `upload_files_to_backend`: makes stored files reachable by URL on the backend, reusing a file
// the backend already holds under that digest and uploading the others in one multipart request
// each.
#include <string>
#include <string_view>
#include <vector>

#include "command/command.hpp"

namespace parvel {

struct BackendFileRef {
    std::string md5;
    std::string path;
};

// The job: one URL per listed file found on disk, in list order; fails with one message.
std::vector<std::string> upload_files_task(std::string_view base_url,
                                           const std::vector<BackendFileRef>& files);

// The multipart body around a file's content: the "file" part's head, and what follows the
// content (the "md5" part and the closing boundary).
std::string upload_body_head(std::string_view md5);
std::string upload_body_tail(std::string_view md5);
std::string upload_content_type(std::string_view md5);

std::vector<CommandEntry> backend_upload_commands();

}  // namespace parvel
