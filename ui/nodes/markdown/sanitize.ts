// The HTML that rendered Markdown may carry. Text reaches the renderer from imported files, pastes
// and the agent, and the page has no content-security policy, so this is the page's boundary against
// script, styling that covers the window, forms, and anything that loads from elsewhere.

import DOMPurify, { type Config } from "dompurify";

const FORBIDDEN_TAGS = [
  "script", "style", "link", "meta", "base", "form", "button", "select", "option", "optgroup", "textarea",
  "fieldset", "output", "datalist", "iframe", "frame", "frameset", "object", "embed", "applet", "svg", "math",
  "video", "audio", "source", "track", "picture", "portal", "template", "noscript",
];
const FORBIDDEN_ATTRIBUTES = [
  "style", "id", "name", "srcset", "background", "poster", "ping", "action", "formaction", "xlink:href",
  "lowsrc", "dynsrc", "longdesc", "usemap", "target",
];

const LINK_SCHEMES = /^(?:https?:|mailto:)/i;
const IMAGE_SOURCES = /^(?:data:image\/|asset:\/\/localhost\/)/i;
const CODE_LANGUAGE_CLASS = /^language-[\w+#.-]+$/;

const CONFIG: Config = {
  FORBID_TAGS: FORBIDDEN_TAGS,
  FORBID_ATTR: FORBIDDEN_ATTRIBUTES,
  ALLOW_DATA_ATTR: false,
  ALLOW_ARIA_ATTR: false,
  // Image addresses of our own scheme are checked by the rule below, which is stricter.
  ADD_URI_SAFE_ATTR: ["src"],
};

type Purifier = ReturnType<typeof DOMPurify>;
let purifier: Purifier | null = null;

function keepOnlyCodeLanguage(element: Element): void {
  const kept = [...element.classList].filter((name) => CODE_LANGUAGE_CLASS.test(name));
  if (kept.length > 0) element.setAttribute("class", kept.join(" "));
  else element.removeAttribute("class");
}

/** The library's own address check lets relative links and remote images through; these are ours. */
function tightenElement(node: Element): void {
  if (node.hasAttribute("class")) keepOnlyCodeLanguage(node);
  const tag = node.tagName.toLowerCase();
  const href = node.getAttribute("href");
  if (href !== null && !LINK_SCHEMES.test(href.trim())) node.removeAttribute("href");
  if (tag === "img") {
    const src = node.getAttribute("src");
    if (src === null || !IMAGE_SOURCES.test(src.trim())) node.remove();
    return;
  }
  if (tag === "input") {
    // Task-list boxes show a state; nothing else may take input.
    if ((node.getAttribute("type") ?? "").toLowerCase() !== "checkbox") node.remove();
    else node.setAttribute("disabled", "");
    return;
  }
  if (node.hasAttribute("src")) node.removeAttribute("src");
}

function createPurifier(): Purifier {
  const instance = DOMPurify(window);
  instance.addHook("afterSanitizeAttributes", (node) => {
    if (node.nodeType === 1) tightenElement(node as Element);
  });
  // Set once: given with each call, the configuration is worked out again every time.
  instance.setConfig({ ...CONFIG, RETURN_DOM_FRAGMENT: true });
  return instance;
}

/**
 * Tags without attributes that the purifier keeps as they are. Table parts are left out: outside a
 * table the page's parser drops them, the inert parse below would not.
 */
const BARE_ALLOWED_TAG = /<\/?(?:p|h[1-6]|em|strong|del|code|pre|blockquote|ul|ol|li|hr|br|details|summary)>/g;

/**
 * Markup of those bare tags and text alone, which the purifier would return unchanged: most of
 * what Markdown renders to, and walking it through the purifier costs most of a render.
 */
function onlyBareAllowedTags(html: string): boolean {
  return !html.replace(BARE_ALLOWED_TAG, "").includes("<");
}

/** Parsed without running or loading anything. */
export function parseInert(html: string): DocumentFragment {
  const template = document.createElement("template");
  template.innerHTML = html;
  return template.content;
}

/** The sanitised form of rendered HTML, as a detached fragment of the page's document. */
export function sanitizeToFragment(html: string): DocumentFragment {
  if (onlyBareAllowedTags(html)) return parseInert(html);
  purifier ??= createPurifier();
  // A fragment, as the configuration set on the purifier asks.
  return (purifier.sanitize(html) as unknown as DocumentFragment | null) ?? document.createDocumentFragment();
}

/** The sanitised form of rendered HTML, as text. */
export function sanitizeToHtml(html: string): string {
  return serializeFragment(sanitizeToFragment(html));
}

export function serializeFragment(fragment: DocumentFragment): string {
  const holder = document.createElement("div");
  holder.append(fragment);
  return holder.innerHTML;
}
