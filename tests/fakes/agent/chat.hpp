#pragma once
// What the stand-in answers on one page's connection. The chat text is its script:
//   plain text           task "running", assistant "收到：" + text, task "completed"
//   /tool <name> <json>  task "running", tool_started; the page's answer is echoed, then "completed";
//                        {"$repeat": [text, n]} in the arguments stands for the text n times over
//   /wait                task "running" until the page cancels that run ("cancelled")
//   /link <url>          an assistant reply holding the link
//   /hostile             a reply the Markdown library takes seconds on, short enough for Markdown
//   /hostile-long        one it takes minutes on, long (~120 KB)
//   /flood <n>           task "running", n short assistant messages at once, then as /exit
//   /flood-long <n> <c>  task "running", n assistant messages of about c characters each, "completed"
//   /exit                every connection closes and the service ends
// Messages are written with their keys in the positions the page reads them by.
#include <map>
#include <string>
#include <vector>

namespace fake_agent {

struct ChatReply {
    std::vector<std::string> frames;
    bool exit = false;
};

class Chat {
  public:
    ChatReply on_frame(const std::string& text);

  private:
    std::string session_;
    // Open tool calls and the run each belongs to.
    std::map<std::string, std::string> tool_runs_;
    std::string waiting_run_;

    ChatReply on_user(const std::string& content);
    std::string task(const std::string& run, const std::string& status) const;
    std::string assistant(const std::string& text) const;
};

}  // namespace fake_agent
