/*
 * Implements the opener's three commands over an injected launch function and supplies the
 * link-catching page script. open_path and open_url take their target only when the call names no
 * program and the caller's permission allows it; open_path and reveal also require the path to
 * exist before launching. A failed Status from the launcher becomes the call's failure.
 */
#include "plugins/opener/opener_plugin.hpp"

#include <filesystem>
#include <system_error>

#include "kit/os_error.hpp"

namespace parvel {
namespace fs = std::filesystem;
namespace {

// Without the bridge the script does nothing. It handles only unprevented primary-button clicks
// without Meta or Alt, finds the link through the composed path so links in shadow roots count,
// and reads SVG links' target and href through baseVal; relative addresses resolve against
// document.baseURI, only http, https, mailto and tel addresses are taken from the view, and a
// failed send is swallowed.
constexpr std::string_view kLinkScript = R"JS((() => {
  "use strict";
  const bridge = window.__PARVEL__;
  if (!bridge) return;
  const schemes = ["http:", "https:", "mailto:", "tel:"];
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find((node) =>
      (node instanceof HTMLAnchorElement || node instanceof SVGAElement) && node.hasAttribute("href"));
    if (!link) return;
    const target = typeof link.target === "string" ? link.target : link.target.baseVal;
    if (!(target === "_blank" || event.ctrlKey || event.shiftKey)) return;
    let url;
    try {
      url = new URL(typeof link.href === "string" ? link.href : link.href.baseVal, document.baseURI);
    } catch {
      return;
    }
    if (!schemes.includes(url.protocol)) return;
    event.preventDefault();
    bridge.send("plugin:opener|open_url", "application/json", JSON.stringify({ url: url.href })).catch(() => {});
  });
})();
)JS";

// A failed Status fails the call with its text; success replies null.
Reply done(const Status& status) {
    if (!status) fail(status.error());
    return Json(nullptr);
}

// The path must name something that exists; the cause is the system's error text.
void require_existing(const std::string& path) {
    // The error_code form of status reports a failure to query the path as an error instead of
    // throwing.
    std::error_code ec;
    (void)fs::status(path, ec);
    if (ec) fail(os_error_text(ec));
}

// The target a call names, once the call names no program of its own.
std::string target_of(PluginCall& call, const char* key) {
    // Any "with" argument fails, whatever program it names.
    if (auto program = call.args.optional_text("with")) fail(program_not_allowed(*program));
    return call.args.text(key);
}

}  // namespace

std::string url_not_allowed(const std::string& url) { return "不允许打开此地址: " + url; }
std::string path_not_allowed(const std::string& path) { return "不允许打开此路径: " + path; }
std::string program_not_allowed(const std::string& program) { return "不允许指定打开程序: " + program; }

OpenerPlugin::OpenerPlugin(Launch launch) : launch_(std::move(launch)) {}

std::vector<PluginCommand> OpenerPlugin::commands() {
    return {
        {"open_path",
         [this](PluginCall& call) -> Reply {
             const std::string path = target_of(call, "path");
             // The scope check comes before the existence check, so a path outside the grants is
             // refused without its existence being looked up.
             if (!call.permission.allows("path", path)) fail(path_not_allowed(path));
             require_existing(path);
             return done(launch_(path));
         }},
        {"open_url",
         [this](PluginCall& call) -> Reply {
             const std::string url = target_of(call, "url");
             if (!call.permission.allows("url", url)) fail(url_not_allowed(url));
             return done(launch_(url));
         }},
        {"reveal",
         [this](PluginCall& call) -> Reply {
             // Desktops differ in how a file is shown selected; its folder is opened.
             const std::string path = call.args.text("path");
             require_existing(path);
             // For "/home/a/b.txt" the folder "/home/a" is opened; a bare name such as "b.txt" has
             // an empty parent, so the name itself is handed on.
             const fs::path folder = fs::path(path).parent_path();
             return done(launch_(folder.empty() ? path : folder.string()));
         }},
    };
}

std::string OpenerPlugin::page_script() const { return std::string(kLinkScript); }

}  // namespace parvel
