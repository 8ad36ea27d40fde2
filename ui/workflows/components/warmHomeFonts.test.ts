// @vitest-environment happy-dom
import fs from "node:fs";
import path from "node:path";
import { HOME_TEXT_STYLES, warmHomeFonts } from "./warmHomeFonts";

const styleSheet = fs.readFileSync(path.join(__dirname, "home.css"), "utf8");

describe("warming the home view's fonts", () => {
  // A class renamed in the style sheet would leave its text style cold without anything failing.
  it.each(HOME_TEXT_STYLES.flatMap(([, className]) => className.split(" ")))("samples the styled class %s", (className) => {
    expect(styleSheet).toMatch(new RegExp(`\\.${className}\\s*[,{]`));
  });

  it("lays its sample out and leaves the page as it found it", () => {
    document.body.innerHTML = '<div id="root"><p>canvas</p></div>';
    const before = document.body.innerHTML;
    const added: Node[] = [];
    const observer = new MutationObserver((records) => records.forEach((r) => added.push(...r.addedNodes)));
    observer.observe(document.body, { childList: true });
    warmHomeFonts();
    const records = observer.takeRecords();
    records.forEach((r) => added.push(...r.addedNodes));
    observer.disconnect();
    expect(document.body.innerHTML).toBe(before);
    expect(added).toHaveLength(1);
    expect((added[0] as HTMLElement).children).toHaveLength(HOME_TEXT_STYLES.length);
  });
});
