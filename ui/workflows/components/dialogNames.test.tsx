// @vitest-environment happy-dom
// A project's name is the user's own, with or without break points: where the dialogs that show it
// have no room for it on one line, they break it anywhere rather than let it run out of the card.
import { readFileSync } from "node:fs";
import { cleanup, render, screen } from "@testing-library/react";
import { ConfirmDialog } from "@/widgets";
import { ProjectInfoDialog } from "./ProjectInfoDialog";

const STYLE_SHEETS = ["../../widgets/widgets.css", "./home.css"];
const NAME = "RenderPass_Final_v2_".repeat(8);

beforeAll(() => {
  for (const sheet of STYLE_SHEETS) {
    const style = document.createElement("style");
    style.textContent = readFileSync(new URL(sheet, import.meta.url), "utf8");
    document.head.append(style);
  }
});
afterEach(cleanup);

describe("a name without break points", () => {
  it.each([
    ["the delete confirmation", () => <ConfirmDialog open title="删除项目" message={`确定删除「${NAME}」？`} danger confirmText="删除" onConfirm={() => {}} onCancel={() => {}} />],
    ["the project info dialog", () => <ProjectInfoDialog project={{ id: "wf-1", name: NAME, createdAt: 1, updatedAt: 1 }} onSave={() => {}} onCancel={() => {}} />],
  ])("breaks anywhere in %s", (_dialog, dialog) => {
    render(dialog());
    const holder = screen.getByText((_text, element) => element !== null && [...element.childNodes].some((node) => node.nodeType === 3 && node.textContent!.includes(NAME)));
    expect(getComputedStyle(holder).overflowWrap).toBe("anywhere");
  });
});
