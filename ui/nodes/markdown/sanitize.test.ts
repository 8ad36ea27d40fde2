// @vitest-environment jsdom
// jsdom, not happy-dom: the sanitiser does not clean under happy-dom.
import { chatMarkdownHtml } from "./chatHtml";
import { markdownBlocks, renderMarkdown, renderMarkdownBlocks } from "./render";
import { sanitizeToHtml } from "./sanitize";

/** A chat message as the page shows it: rendered by the chat worker's code, sanitised by the page. */
const renderChatMarkdown = (text: string) => sanitizeToHtml(chatMarkdownHtml(text)!);

function parse(html: string): DocumentFragment {
  const template = document.createElement("template");
  template.innerHTML = html;
  return template.content;
}

const LOADING_OR_ACTIVE_TAGS = "script, style, link, meta, base, form, button, select, textarea, iframe, object, embed, svg, math, video, audio, source";

function hazards(html: string): string[] {
  const root = parse(html);
  const found: string[] = [];
  for (const element of root.querySelectorAll(LOADING_OR_ACTIVE_TAGS)) found.push(`<${element.tagName.toLowerCase()}>`);
  for (const element of root.querySelectorAll("*")) {
    for (const { name, value } of [...element.attributes]) {
      if (name.startsWith("on") || ["style", "id", "name", "srcset", "background", "poster", "ping"].includes(name)) found.push(`${name}=`);
      if (name === "href" && !/^(https?:|mailto:)/i.test(value)) found.push(`href=${value}`);
      if (name === "src" && !/^(data:image\/|asset:\/\/localhost\/)/i.test(value)) found.push(`src=${value}`);
      if (name === "class" && value.split(/\s+/).some((c) => !c.startsWith("language-"))) found.push(`class=${value}`);
    }
    if (element.tagName === "INPUT" && !(element.getAttribute("type") === "checkbox" && element.hasAttribute("disabled"))) found.push("<input>");
  }
  return found;
}

describe("rendered Markdown", () => {
  it.each([
    ["script tag", "<script>alert(1)</script>"],
    ["event handler", '<img src="data:image/png;base64,AA" onerror="alert(1)">'],
    ["javascript link", "[x](javascript:alert(1))"],
    ["data link", '<a href="data:text/html,<script>alert(1)</script>">x</a>'],
    ["relative link", "[x](/etc/passwd)"],
    ["remote image", "![x](http://example.invalid/a.png)"],
    ["file image", '<img src="file:///etc/passwd">'],
    ["style tag and attribute", '<style>body{display:none}</style><p style="position:fixed;inset:0">x</p>'],
    ["id, name and class", '<p id="root" name="x" class="overlay language-js">x</p>'],
    ["form and controls", '<form action="http://x"><input type="text" name="q"><button>go</button><textarea></textarea></form>'],
    ["frames and plug-ins", '<iframe src="http://x"></iframe><object data="x"></object><embed src="x">'],
    ["svg and math", '<svg onload="alert(1)"><circle/></svg><math><mi>x</mi></math>'],
    ["media", '<video poster="http://x/p.png" src="http://x/v.mp4"></video><audio src="x"><source src="y"></audio>'],
    ["loading attributes", '<img src="asset://localhost/a.png" srcset="http://x/a.png 2x"><a href="https://a" ping="http://x">a</a><table background="http://x/b.png"><tr><td>1</td></tr></table>'],
    ["meta, base, link", '<meta http-equiv="refresh" content="0;url=http://x"><base href="http://x/"><link rel="stylesheet" href="http://x/s.css">'],
  ])("keeps nothing hostile: %s", (_name, source) => {
    expect(hazards(renderMarkdown(source))).toEqual([]);
    expect(hazards(renderChatMarkdown(source))).toEqual([]);
  });

  it("still renders ordinary Markdown", () => {
    const html = renderMarkdown(
      [
        "# Title",
        "",
        "Some **bold**, ~~gone~~ and [a link](https://example.com) or <mailto:me@example.com>.",
        "",
        "- [x] done",
        "- [ ] open",
        "",
        "| a | b |",
        "|---|---|",
        "| 1 | 2 |",
        "",
        "```js",
        "const x = 1;",
        "```",
        "",
        "![pic](data:image/png;base64,AAAA) ![local](asset://localhost/canvases/w/images/a.png)",
      ].join("\n"),
    );
    const root = parse(html);
    expect(root.querySelector("h1")?.textContent).toBe("Title");
    expect(root.querySelector("strong")?.textContent).toBe("bold");
    expect(root.querySelector("del")?.textContent).toBe("gone");
    expect([...root.querySelectorAll("a")].map((a) => a.getAttribute("href"))).toEqual(["https://example.com", "mailto:me@example.com"]);
    expect(root.querySelectorAll('input[type="checkbox"][disabled]')).toHaveLength(2);
    expect(root.querySelectorAll("table td")).toHaveLength(2);
    expect(root.querySelector("pre code")?.getAttribute("class")).toBe("language-js");
    expect(root.querySelectorAll("img")).toHaveLength(2);
  });

  it("drops the line feeds between blocks but keeps those of code", () => {
    const root = parse(renderMarkdown("a\n\n- b\n- c\n\n```\nx\n\ny\n```"));
    const strayBreaks = [...root.childNodes].filter((node) => node.nodeType === Node.TEXT_NODE);
    expect(strayBreaks).toEqual([]);
    expect(root.querySelector("ul")?.childNodes).toHaveLength(2);
    expect(root.querySelector("pre")?.textContent).toBe("x\n\ny\n");
  });

  it("breaks lines inside a chat paragraph, not inside a text node's", () => {
    expect(parse(renderChatMarkdown("one\ntwo")).querySelectorAll("br")).toHaveLength(1);
    expect(parse(renderMarkdown("one\ntwo")).querySelectorAll("br")).toHaveLength(0);
  });
});

describe("a long text rendered block by block", () => {
  const filler = "Some prose that fills the text.\n\n".repeat(2500);

  it.each([
    ["a script over blank lines", "<script>\n\nalert(1)\n\n</script>"],
    ["a handler cut from its tag by blank lines", '<img src="data:image/png;base64,AA"\n\nonerror="alert(1)">'],
    ["a raw block left open", "<div onclick='alert(1)'\n\n<p>x</p>\n\n<iframe src=\"http://x\">"],
    ["a comment hiding a tag", "<!--\n\n--><script>alert(1)</script>\n\n<!-- <img src=x onerror=alert(1)> -->"],
  ])("keeps nothing hostile: %s", (_name, hostile) => {
    const text = `${hostile}\n\n${filler}${hostile}\n`;
    const blocks = markdownBlocks(text);
    for (let count = 0; count !== blocks.parts.length; ) {
      count = blocks.parts.length;
      renderMarkdownBlocks(text, 0, count);
    }
    expect(hazards(blocks.parts.join(""))).toEqual([]);
    for (const part of blocks.parts) expect(hazards(part)).toEqual([]);
  });
});

describe("sanitising rendered HTML", () => {
  it.each([
    ["bare allowed tags and text", "<h2>a</h2><p><em>b</em> &amp; <code>&lt;c&gt;</code></p><ul><li>d<br></li></ul><hr>", "<h2>a</h2><p><em>b</em> &amp; <code>&lt;c&gt;</code></p><ul><li>d<br></li></ul><hr>"],
    ["a bare details", "<details><summary>s</summary><p>x</p></details>", "<details><summary>s</summary><p>x</p></details>"],
    ["a details told to open by script", '<details ontoggle="alert(1)"><summary>s</summary></details>', "<details><summary>s</summary></details>"],
    ["an attribute on an allowed tag", '<p onclick="alert(1)">x</p>', "<p>x</p>"],
    ["an allowed tag beside a forbidden one", "<p>x</p><script>alert(1)</script>", "<p>x</p>"],
    ["a tag in capitals", "<P>x</P><SCRIPT>alert(1)</SCRIPT>", "<p>x</p>"],
    ["a table part outside a table", "<tr><td>x</td></tr>", "x"],
  ])("%s", (_name, html, clean) => {
    expect(sanitizeToHtml(html)).toBe(clean);
  });
});
