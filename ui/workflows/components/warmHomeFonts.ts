// The first layout of a text size and weight makes the engine look up its fonts (the family list,
// then a system fallback for the Chinese characters), which costs far more than the layout itself.
// Laying out one hidden sample of each of the home view's text styles ahead of time moves that
// cost out of the first way home.

/** The elements of the view's first screen that carry their own text style, by tag and class. */
export const HOME_TEXT_STYLES: readonly (readonly [tag: string, className: string])[] = [
  ["h1", "home-header__title"],
  ["div", "home-header__summary"],
  ["input", "home-search__field"],
  ["kbd", "home-search__hint"],
  ["button", "home-button"],
  ["button", "home-button home-button--icon"],
  ["button", "home-chip"],
  ["h2", "home-section__title"],
  ["span", "home-section__note"],
  ["div", "project-card__description"],
  ["span", "project-card__badge"],
  ["div", "project-card__name"],
  ["button", "project-card__more-button"],
  ["div", "project-card__meta"],
  ["div", "project-card__foot"],
  ["span", "home-chip home-chip--small"],
];

/** Latin letters, digits and Chinese characters: each takes its own font lookup. */
const SAMPLE_TEXT = "全部项目 Ctrl K 12 · ＋";

/** Needs the view's style sheet in the page; leaves the page as it found it. */
export function warmHomeFonts(doc: Document = document): void {
  const sample = doc.createElement("div");
  sample.className = "home-view";
  sample.setAttribute("aria-hidden", "true");
  sample.style.cssText = "position: fixed; left: 0; top: 0; visibility: hidden; pointer-events: none;";
  for (const [tag, className] of HOME_TEXT_STYLES) {
    const element = doc.createElement(tag);
    element.className = className;
    if (element instanceof HTMLInputElement) element.value = SAMPLE_TEXT;
    else element.textContent = SAMPLE_TEXT;
    sample.append(element);
  }
  doc.body.append(sample);
  // Reading a size lays the sample out, which is what resolves its fonts.
  void sample.offsetHeight;
  sample.remove();
}
