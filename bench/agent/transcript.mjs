// The agent panel's transcript scrolled end to end with 2,000 messages, beside the same panel with
// an empty transcript, in the real application.
//  start: the animation frame of the first scroll step; end: the frame after the last. One scroll
//  step per frame, top to bottom and back, each step a fixed distance, so both runs see the same
//  number of frames; frame times are the deltas of requestAnimationFrame timestamps.
import fs from "node:fs";
import path from "node:path";
import { installFakeAgent } from "../../tests/e2e/support/agent.mjs";
import { eventually } from "../../tests/e2e/support/app.mjs";
import { seedWorkflows } from "../../tests/e2e/support/canvasView.mjs";
import { frameLine, withCanvasApp } from "../canvas/driving.mjs";
import { RUN_FRAMES, frameFigures } from "../canvas/page.mjs";

const MESSAGES = 2000;
const FRAME_TARGET_MS = 33;
const WORKFLOW = { id: "wf-1700000000001", name: "智能体", nodes: [], edges: [] };

/** A canvas, the stand-in agent installed and a key saved, so the panel shows when the canvas opens. */
function seed(dirs) {
  seedWorkflows(dirs, [WORKFLOW]);
  installFakeAgent(dirs);
  const file = path.join(dirs.dataFolder, "parvel2-store.json");
  const stored = JSON.parse(fs.readFileSync(file, "utf8"));
  fs.writeFileSync(file, JSON.stringify({ ...stored, settings: { ai: { apiKey: "bench-key" }, canvas: { agentPanelSize: { width: 600, height: 600 } } } }));
}

// Messages of mixed shape and length, as a chat has them: short lines, paragraphs, lists, code.
const FILL = `
  const state = window.__PARVEL_AUTOMATION__.agentState;
  const shapes = [
    (i) => "好的，第 " + i + " 步完成。",
    (i) => "这是较长的一段说明，第 " + i + " 条。".repeat(12),
    (i) => "- 第一项 " + i + "\\n- 第二项\\n- 第三项 **加粗**\\n- [链接](https://example.com/" + i + ")",
    (i) => "\`\`\`\\nconst step = " + i + ";\\nconsole.log(step);\\n\`\`\`",
  ];
  for (let i = 0; i < arguments[0]; i++) {
    if (i % 2 === 0) state.appendEntry({ id: "u" + i, role: "user", message: { id: "u" + i, role: "user", content: "问题 " + i }, timestamp: i });
    else state.handlers.assistant(null, { id: "a" + i, content: [{ text: shapes[i % shapes.length](i) }] }, i);
  }
  return state.transcript.getState().length;`;

const SCROLL_SETUP = `
  const list = document.querySelector("[aria-label='Agent 状态'] .agent-transcript");
  if (!list) throw new Error("no transcript");
  list.scrollTop = 0;
  return { list, direction: 1 };`;

// 120 px per frame; turns at either end.
const SCROLL_STEP = `
  const { list } = state;
  if (list.scrollTop + list.clientHeight >= list.scrollHeight - 1) state.direction = -1;
  else if (list.scrollTop <= 0) state.direction = 1;
  list.scrollTop += 120 * state.direction;`;

async function runFrames(driver, frames, setup, step) {
  const result = JSON.parse(await driver.executeAsyncScript(RUN_FRAMES, frames, setup, step));
  if (!Array.isArray(result)) throw new Error(`frame run failed: ${result?.error}`);
  return frameFigures(result);
}

/** Steps enough to go from top to bottom once with the messages in (read from the filled list). */
const framesEndToEnd = (driver) =>
  driver.executeScript(`const list = document.querySelector("[aria-label='Agent 状态'] .agent-transcript"); return Math.ceil(list.scrollHeight / 120);`);

export async function measureTranscript() {
  await withCanvasApp("agent: transcript scrolled end to end", seed, async (driver) => {
    await eventually(() => driver.executeScript("return !!document.querySelector(\"[aria-label='Agent 状态']\")"), "the agent panel", 30000);
    const count = await driver.executeScript(FILL, MESSAGES);
    await driver.sleep(500);
    // Measured heights grow the list as it is scrolled; one and a half lengths reach the bottom.
    const frames = Math.ceil((await framesEndToEnd(driver)) * 1.5);
    console.log(`   ${count} messages; ${frames} frames, one 120 px scroll step each, from the top down and on`);
    const full = await runFrames(driver, frames, SCROLL_SETUP, SCROLL_STEP);
    console.log(frameLine(`${count} messages scrolled`, full, FRAME_TARGET_MS));
    console.log(`   rows drawn at the end: ${await driver.executeScript("return document.querySelectorAll('.agent-transcript-row').length")}`);
    // The baseline: the same panel emptied, the same number of frames of the same steps.
    await driver.executeScript("window.__PARVEL_AUTOMATION__.agentState.transcript.setState([], true)");
    const empty = await runFrames(driver, frames, `
      const list = document.querySelector("[aria-label='Agent 状态'] .agent-transcript");
      if (!list) throw new Error("no empty transcript area");
      return { list, direction: 1 };`, SCROLL_STEP);
    console.log(frameLine("baseline, empty transcript (the same steps on its empty area)", empty));
    console.log(`p95 ratio to the empty transcript: ${(full.p95 / empty.p95).toFixed(2)}x`);
  });
}
