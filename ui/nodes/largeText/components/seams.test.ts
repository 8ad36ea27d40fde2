// @vitest-environment happy-dom
import { readFileSync } from "node:fs";

// The style sheets as the page has them (the test setup leaves imported style sheets empty).
const sheet = (name: string) => readFileSync(new URL(name, import.meta.url), "utf8");
const markdownCss = sheet("../../markdown/markdown.css");
const largeTextCss = sheet("./largeText.css");

afterEach(() => {
  document.head.innerHTML = "";
  document.body.innerHTML = "";
});

it("joins the pieces of a cut paragraph without a gap, where an uncut block's last paragraph keeps its margin", () => {
  document.head.innerHTML = `<style>${markdownCss}</style><style>${largeTextCss}</style>`;
  document.body.innerHTML = `<div class="markdown-body">
    <div class="text-node-vblock"><p>whole</p></div>
    <div class="text-node-vblock text-node-vblock--has-next"><p>first piece</p></div>
    <div class="text-node-vblock text-node-vblock--has-prev text-node-vblock--has-next"><p>middle piece</p></div>
    <div class="text-node-vblock text-node-vblock--has-prev"><p>last piece</p></div>
  </div>`;
  const margins = [...document.querySelectorAll("p")].map((p) => {
    const style = getComputedStyle(p);
    return [style.getPropertyValue("margin-top"), style.getPropertyValue("margin-bottom")];
  });
  expect(margins).toEqual([
    ["0px", "4px"],
    ["0px", "0px"],
    ["0px", "0px"],
    ["0px", "4px"],
  ]);
});
