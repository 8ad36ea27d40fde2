import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { AGENT_PANEL_HIDDEN, actUntil, appPids, appTest, call, eventually, launchRecorder } from "./support/app.mjs";
import { pngOf } from "./support/png.mjs";
import { openWorkflowWindowPage, switchToLabel, windowLabels } from "./support/windows.mjs";

// Every shell operation the application pages are granted, called once from a page of "main" and
// once from a workflow window, with its effect checked where it has one; the player and the login
// window are refused every one they lack before it runs.

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "parvel-e2e-operations-"));
const dialogScript = path.join(scratch, "dialogs.jsonl");
const { env: launcherEnv } = launchRecorder(scratch);
const env = { ...launcherEnv, PARVEL_TEST_DIALOG_SCRIPT: dialogScript };
// The dialogs' answers (message, confirm, open, save), in the order of both runs.
fs.writeFileSync(dialogScript, ["null", "true", '"/picked.png"', "null"].join("\n").concat("\n").repeat(2));
const WF = "wf-1700000000042";
const TRAY_TITLE = "parvel-tray-check";

const PIXELS = [255, 0, 0, 255, 0, 128, 255, 64];
const pngFile = path.join(scratch, "two-pixels.png");
fs.writeFileSync(pngFile, pngOf(2, 1, PIXELS));

const json = (answer) => {
  assert.equal(answer.status, 200, answer.text);
  return JSON.parse(answer.text);
};
const sh = (program, args) => execFileSync(program, args, { encoding: "utf8" });

/** Calls an operation whose answer is raw bytes; resolves with them as numbers. */
function callBytes(driver, command, args) {
  return driver.executeAsyncScript(
    `const [command, args, done] = arguments;
     window.__PARVEL__.send(command, "application/json", JSON.stringify(args))
       .then(async (r) => done({ status: r.status, bytes: Array.from(new Uint8Array(await r.arrayBuffer())) }))
       .catch((e) => done({ error: String(e) }));`,
    command,
    args,
  );
}

/** The page's record of the shell events it listens to. */
async function recordEvents(driver, names) {
  await driver.executeScript(
    `window.__shellEvents = [];
     for (const name of arguments[0]) window.__PARVEL__.listen(name, (e) => window.__shellEvents.push(e));`,
    names,
  );
}
const recorded = (driver) => driver.executeScript("return window.__shellEvents");

/** The X11 tray: trayer on the test's display, docking icons into its panel; stopped at the end. */
let trayer = null;
function startTray() {
  trayer = spawn("trayer", ["--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120", "--height", "24"], {
    stdio: "ignore",
  });
}
const stopTray = () => trayer?.kill();
const trayPanel = () => sh("xwininfo", ["-root", "-tree"]).match(/(0x[0-9a-f]+) "panel": \("panel" "trayer"\)/)?.[1];

/** Clicks the first item of the pop-up menu that GTK placed with its corner at a screen point. */
function clickFirstItemBelow(x, y) {
  sh("xdotool", ["mousemove", String(x + 30), String(y + 14), "click", "1"]);
}

// One row per operation: its arguments (a function of what earlier rows made) and what its answer
// must be or do. Rows run in order; a row without a check must answer without being refused.
function operations(ctx) {
  const rid = (key) => () => ({ rid: ctx[key] });
  const keep = (key) => (answer) => (ctx[key] = json(answer));
  const equals = (value) => (answer) => assert.deepEqual(json(answer), value);
  return [
    ["app|name", {}, equals("parvel2")],
    ["app|version", {}, equals("0.0.1")],
    ["app|identifier", {}, equals("com.norvane.parvel2")],
    ["app|shell_version", {}, equals("0.0.1")],
    ["app|bundle_type", {}, equals(null)],
    ["app|multiple_windows_supported", {}, equals(true)],
    ["app|register_listener", { event: "back-button" }, keep("listener")],
    ["app|remove_listener", () => ({ event: "back-button", id: ctx.listener }), equals(null)],
    ["event|listen", { event: "ops-check" }, equals(null)],
    ["event|emit", { event: "ops-check", payload: 1 }, equals(null)],
    ["event|emit_to", () => ({ target: ctx.label, event: "ops-check", payload: 2 }), equals(null)],
    ["event|unlisten", { event: "ops-check" }, equals(null)],
    ["dialog|message", { message: "m" }, equals(null)],
    ["dialog|confirm", { message: "c" }, equals(true)],
    ["dialog|open", { options: {} }, equals("/picked.png")],
    ["dialog|save", { options: {} }, equals(null)],
    ["opener|open_path", () => ({ path: ctx.dataFolder }), equals(null)],
    ["opener|open_url", { url: "https://example.com/ops" }, equals(null)],
    ["opener|reveal", () => ({ path: ctx.dataFolder }), equals(null)],
    ["store|load", () => ({ path: `ops-${ctx.label}.json`, autoSave: false }), keep("store")],
    ["store|get_store", () => ({ path: `ops-${ctx.label}.json` }), (a) => assert.equal(json(a), ctx.store)],
    ["store|set", () => ({ rid: ctx.store, key: "k", value: 1 }), equals(null)],
    ["store|get", () => ({ rid: ctx.store, key: "k" }), equals([1, true])],
    ["store|get_with_revision", () => ({ rid: ctx.store, key: "k" }), equals({ value: 1, exists: true, revision: 1 })],
    ["store|set_if_revision", () => ({ rid: ctx.store, key: "k", value: 2, expectedRevision: 1 }), equals({ ok: true, revision: 2 })],
    ["store|has", () => ({ rid: ctx.store, key: "k" }), equals(true)],
    ["store|keys", rid("store"), equals(["k"])],
    ["store|values", rid("store"), equals([2])],
    ["store|entries", rid("store"), equals([["k", 2]])],
    ["store|length", rid("store"), equals(1)],
    ["store|save", rid("store"), equals(null)],
    ["store|delete", () => ({ rid: ctx.store, key: "k" }), equals(true)],
    ["store|clear", rid("store"), equals(null)],
    ["store|reset", rid("store"), equals(null)],
    ["store|reload", rid("store"), equals(null)],
    ["store|close", rid("store"), equals(null)],
    // No update service answers here: each updater operation fails as itself, not refused.
    ["updater|check", {}],
    ["updater|download", { rid: 1e9 }],
    ["updater|install", { rid: 1e9 }],
    ["updater|download_and_install", { rid: 1e9 }],
    ["updater|close", { rid: 1e9 }],
    ["path|resolve_directory", { directory: "appData", path: "canvases/./x" }, (a) => assert.equal(json(a), `${ctx.dataFolder}/canvases/x`)],
    ["path|resolve", { paths: ["/a", "b/../c"] }, equals("/a/c")],
    ["path|join", { paths: ["a", "b", "../c.png"] }, equals("a/c.png")],
    ["path|normalize", { path: "/a//./b/" }, equals("/a/b")],
    ["path|dirname", { path: "/a/b.png" }, equals("/a")],
    ["path|basename", { path: "/a/b.png", ext: ".png" }, equals("b")],
    ["path|extname", { path: "/a/b.tar.gz" }, equals("gz")],
    ["path|is_absolute", { path: "a/b" }, equals(false)],
    ...[
      "get_all_windows", "title", "theme", "scale_factor", "inner_position", "outer_position", "inner_size",
      "outer_size", "is_focused", "is_visible", "is_enabled", "is_decorated", "is_resizable", "is_maximizable",
      "is_minimizable", "is_closable", "is_maximized", "is_minimized", "is_fullscreen", "is_always_on_top",
      "current_monitor", "primary_monitor", "available_monitors", "cursor_position",
    ].map((op) => [`window|${op}`, {}]),
    ["window|monitor_from_point", { x: 1, y: 1 }, (a) => assert.equal(json(a).size.width, 1920)],
    ["window|activity_name", {}, equals(null)],
    ["window|scene_identifier", {}, equals(null)],
    ["window|set_title", { value: "ops title" }, equals(null)],
    ["window|set_fullscreen", { value: false }, equals(null)],
    ["window|toggle_maximize", {}, equals(null)],
    ["window|toggle_maximize", {}, equals(null)],
    ["window|internal_toggle_maximize", {}, equals(null)],
    ["window|internal_toggle_maximize", {}, equals(null)],
    ["webview|get_all_webviews", {}, (a) => assert.ok(json(a).some((v) => v.label === ctx.label))],
    ["webview|webview_position", {}, equals({ x: 0, y: 0 })],
    ["webview|webview_size", {}],
    // Views have no developer extras here: the toggle answers and opens nothing.
    ["webview|internal_toggle_devtools", {}, equals(null)],
    ["image|new", { rgba: PIXELS, width: 2, height: 1 }, keep("raw")],
    ["image|from_bytes", { bytes: [...pngOf(2, 1, PIXELS)] }, keep("fromBytes")],
    ["image|from_path", { path: pngFile }, keep("image")],
    ["image|size", rid("image"), equals({ width: 2, height: 1 })],
    ["image|rgba", rid("image"), null, "bytes"],
    ["resources|close", rid("raw"), equals(null)],
    ["menu|new", { kind: "Menu", options: { id: "ops", items: [{ id: "first", text: "First" }] } }, keep("menu")],
    ["menu|new", { kind: "Submenu", options: { id: "sub", text: "More" } }, keep("submenu")],
    ["menu|new", { kind: "Check", options: { id: "check", text: "Check", checked: false } }, keep("check")],
    ["menu|new", () => ({ kind: "Icon", options: { id: "icon", text: "Icon", icon: ctx.image } }), keep("icon")],
    ["menu|append", () => ({ rid: ctx.menu[0], items: [ctx.check] }), equals(null)],
    ["menu|prepend", () => ({ rid: ctx.submenu[0], items: [ctx.icon] }), equals(null)],
    ["menu|insert", () => ({ rid: ctx.menu[0], items: [ctx.submenu], position: 1 }), equals(null)],
    ["menu|items", () => ({ rid: ctx.menu[0] }), (a) => assert.deepEqual(json(a).map((i) => i[1]), ["first", "sub", "check"])],
    ["menu|get", () => ({ rid: ctx.menu[0], id: "icon" }), (a) => assert.deepEqual(json(a), ctx.icon)],
    ["menu|remove", () => ({ rid: ctx.menu[0], item: ctx.check }), equals(null)],
    ["menu|remove_at", () => ({ rid: ctx.submenu[0], position: 0 }), (a) => assert.deepEqual(json(a), ctx.icon)],
    ["menu|text", () => ({ rid: ctx.submenu[0] }), equals("More")],
    ["menu|set_text", () => ({ rid: ctx.submenu[0], text: "Help" }), equals(null)],
    ["menu|is_enabled", () => ({ rid: ctx.check[0] }), equals(true)],
    ["menu|set_enabled", () => ({ rid: ctx.check[0], enabled: false }), equals(null)],
    ["menu|set_accelerator", () => ({ rid: ctx.check[0], accelerator: "CmdOrCtrl+Shift+K" }), equals(null)],
    ["menu|is_checked", () => ({ rid: ctx.check[0] }), equals(false)],
    ["menu|set_checked", () => ({ rid: ctx.check[0], checked: true }), equals(null)],
    ["menu|set_icon", () => ({ rid: ctx.icon[0], icon: ctx.fromBytes }), equals(null)],
    ["menu|set_as_app_menu", () => ({ rid: ctx.menu[0] }), equals(null)],
    ["menu|set_as_windows_menu", () => ({ rid: ctx.submenu[0] }), equals(null)],
    ["menu|set_as_help_menu", () => ({ rid: ctx.submenu[0] }), equals(null)],
    ["menu|popup", () => ({ rid: ctx.menu[0], at: { x: 120, y: 160 } }), null, "popup"],
    ["menu|set_as_window_menu", () => ({ rid: ctx.bar[0] }), equals(null), "bar"],
    ["tray|new", () => ({ options: { id: `tray-${ctx.label}`, icon: ctx.image, title: TRAY_TITLE, tooltip: "ops" } }), null, "tray"],
    ["tray|get_by_id", () => ({ id: `tray-${ctx.label}` }), keep("trayAgain")],
    ["tray|set_icon", () => ({ rid: ctx.trayAgain, icon: ctx.fromBytes }), equals(null)],
    ["tray|set_menu", () => ({ rid: ctx.trayAgain, menu: ctx.menu }), equals(null)],
    ["tray|set_tooltip", () => ({ rid: ctx.trayAgain, tooltip: "still ops" }), equals(null)],
    ["tray|set_title", () => ({ rid: ctx.trayAgain, title: TRAY_TITLE }), equals(null)],
    ["tray|set_visible", () => ({ rid: ctx.trayAgain, visible: true }), equals(null)],
    ["tray|set_temp_dir_path", () => ({ rid: ctx.trayAgain, path: scratch }), equals(null)],
    ["tray|set_icon_as_template", () => ({ rid: ctx.trayAgain, asTemplate: false }), equals(null)],
    ["tray|set_show_menu_on_left_click", () => ({ rid: ctx.trayAgain, onLeft: false }), equals(null)],
    ["tray|remove_by_id", () => ({ id: `tray-${ctx.label}` }), equals(null), "tray-gone"],
    ["window|start_dragging", {}, equals(null), "drag"],
  ];
}

// What the rows marked with a step check beyond their answer.
const steps = {
  async bytes(driver, ctx, op, args) {
    const answer = await callBytes(driver, `plugin:${op}`, args());
    assert.equal(answer.status, 200);
    assert.deepEqual(answer.bytes, PIXELS);
  },
  async popup(driver, ctx, op, args) {
    await recordEvents(driver, ["menu://activated"]);
    const origin = json(await call(driver, "plugin:window|inner_position"));
    assert.equal(json(await call(driver, `plugin:${op}`, args())), null);
    // The view's point (120, 160) is where GTK put the menu's corner. A click that comes before
    // the menu has taken the pointer falls through it, and the click is given again.
    await actUntil(
      () => clickFirstItemBelow(origin.x + 120, origin.y + 160),
      async () => (await recorded(driver)).length === 1,
      "the chosen item's event",
    );
    assert.deepEqual(await recorded(driver), [{ event: "menu://activated", payload: { id: "first" } }]);
  },
  async bar(driver, ctx, op, args) {
    const items = [{ text: "Edit", items: [{ text: "Undo", accelerator: "CmdOrCtrl+Z" }] }];
    ctx.bar = json(await call(driver, "plugin:menu|new", { kind: "Menu", options: { items } }));
    const before = json(await call(driver, "plugin:webview|webview_size"));
    assert.equal(json(await call(driver, `plugin:${op}`, args())), null);
    // The bar takes its place above the view: the page's height shrinks by it.
    await eventually(async () => (await driver.executeScript("return window.innerHeight")) < before.height, "the menu bar");
  },
  async tray(driver, ctx, op, args) {
    // The tray manager may still be taking the tray when the test starts: until it has, a new
    // icon is refused with the desktop's answer and nothing is made.
    const made = await eventually(async () => {
      const answer = await call(driver, `plugin:${op}`, args());
      if (answer.text === "the desktop has no system tray") return null;
      return json(answer);
    }, "the tray to take an icon");
    assert.equal(made[1], `tray-${ctx.label}`);
    await eventually(() => {
      const panel = trayPanel();
      return panel && sh("xwininfo", ["-tree", "-id", panel]).includes(`"${TRAY_TITLE}"`);
    }, "the icon in the tray's panel");
  },
  async "tray-gone"(driver, ctx, op, args) {
    assert.equal(json(await call(driver, `plugin:${op}`, args())), null);
    await eventually(() => !sh("xwininfo", ["-root", "-tree"]).includes(`"${TRAY_TITLE}"`), "the icon to leave the tray");
  },
  async drag(driver, ctx, op, args) {
    assert.equal(json(await call(driver, `plugin:${op}`, args())), null);
    // The window manager's move follows the pointer until a key or a click ends it.
    sh("xdotool", ["key", "Escape"]);
  },
};

async function runOperations(driver, label, dataFolder) {
  const ctx = { label, dataFolder };
  for (const row of operations(ctx)) {
    const [op, args, check, step] = row;
    const resolved = typeof args === "function" ? args : () => args;
    try {
      if (step) {
        await steps[step](driver, ctx, op, resolved);
        continue;
      }
      const answer = await call(driver, `plugin:${op}`, resolved());
      assert.doesNotMatch(answer.text ?? answer.error, / not allowed on window | not found/);
      if (check) check(answer);
    } catch (error) {
      error.message = `${label} ${op}: ${error.message}`;
      throw error;
    }
  }
  return ctx;
}

/**
 * Sends a call that ends the page's window or the application: the driver may lose the page before
 * it hears back, so the call is only sent and its effect is what the test checks.
 */
async function sendEnding(driver, command) {
  await driver
    .executeScript(`window.__PARVEL__.send(arguments[0], "application/json", "{}");`, command)
    .catch(() => {});
}

/** Each operation the window lacks is refused before it runs, naming itself and the window. */
async function expectRefused(driver, label, granted, all) {
  for (const op of new Set(all)) {
    if (granted.includes(op)) continue;
    const answer = await call(driver, `plugin:${op}`, {});
    assert.equal(answer.status, 400, `${label} ${op}`);
    assert.equal(answer.text, `${op.replace("|", ".")} not allowed on window ${label}`);
  }
}

const STORE_OPS = [
  "load", "get_store", "get", "set", "get_with_revision", "set_if_revision", "has", "delete", "clear", "reset",
  "keys", "values", "entries", "length", "save", "reload",
].map((op) => `store|${op}`);

appTest(
  "every operation of the application pages answers from main and from a workflow window; the player and the login window are refused the rest",
  async ({ driver, dirs }) => {
    // No tray yet on this display: a new icon is refused plainly and nothing is made.
    const noTray = await call(driver, "plugin:tray|new", { options: { id: "before-tray" } });
    assert.deepEqual([noTray.status, noTray.text], [400, "the desktop has no system tray"]);
    assert.equal(json(await call(driver, "plugin:tray|get_by_id", { id: "before-tray" })), null);
    startTray();
    await eventually(() => trayPanel(), "the tray's panel");

    const wfLabel = `wf-${WF}`;
    await openWorkflowWindowPage(driver, WF);
    const wf = await runOperations(driver, wfLabel, dirs.dataFolder);
    const all = operations({}).map(([op]) => op);
    await switchToLabel(driver, "main");
    await runOperations(driver, "main", dirs.dataFolder);

    // What the workflow window made, which it still holds, is no resource of main's.
    for (const [op, args] of [
      ["image|size", { rid: wf.image }],
      ["image|rgba", { rid: wf.image }],
      ["menu|items", { rid: wf.menu[0] }],
      ["menu|set_text", { rid: wf.submenu[0], text: "taken" }],
      ["menu|popup", { rid: wf.menu[0] }],
      ["menu|new", { kind: "Icon", options: { icon: wf.image } }],
      ["tray|new", { options: { id: "borrowed", icon: wf.image } }],
      ["resources|close", { rid: wf.fromBytes }],
    ]) {
      const answer = await call(driver, `plugin:${op}`, args);
      const rid = args.rid ?? args.options.icon;
      assert.deepEqual([answer.status, answer.text], [400, `unknown resource id ${rid}`], op);
    }
    await switchToLabel(driver, wfLabel);
    assert.equal(json(await call(driver, "plugin:menu|text", { rid: wf.submenu[0] })), "Help");
    assert.deepEqual(json(await call(driver, "plugin:image|size", { rid: wf.image })), { width: 2, height: 1 });
    await switchToLabel(driver, "main");

    // A minimised view's page stops answering the driver: these come last.
    const lastOnes = ["window|minimize", "window|close", "window|destroy", "process|exit", "process|restart"];
    assert.equal(json(await call(driver, "open_login_window")), null);
    await switchToLabel(driver, "login-window");
    await expectRefused(driver, "login-window", [...STORE_OPS, "window|close", "window|start_dragging"], [...all, ...lastOnes]);
    await switchToLabel(driver, "main");
    json(await call(driver, "open_fullscreen_window", { url: "asset://localhost/none.mp4", startTime: 0, autoplay: false, ownerLabel: "main" }));
    await switchToLabel(driver, "fullscreen-window");
    await expectRefused(driver, "fullscreen-window", ["event|emit", "event|emit_to", "event|listen", "event|unlisten"], [...all, ...lastOnes]);

    // Closing another window by its label, from main and from a workflow window; a workflow window
    // destroying itself; and last, main ending the application.
    const gone = (label) => eventually(async () => !(await windowLabels(driver)).includes(label), `${label} to go`);
    await switchToLabel(driver, "main");
    assert.equal(json(await call(driver, "plugin:window|close", { label: "fullscreen-window" })), null);
    await gone("fullscreen-window");
    await switchToLabel(driver, wfLabel);
    assert.equal(json(await call(driver, "plugin:window|close", { label: "login-window" })), null);
    assert.equal(json(await call(driver, "plugin:window|minimize")), null);
    await sendEnding(driver, "plugin:window|destroy");
    await switchToLabel(driver, "main");
    await gone("login-window");
    await gone(wfLabel);
    assert.equal(json(await call(driver, "plugin:window|minimize")), null);
    await sendEnding(driver, "plugin:process|exit");
    await eventually(() => appPids(dirs).length === 0, "the application to end");
  },
  {
    env,
    prepare: (dirs) => {
      fs.mkdirSync(path.join(dirs.dataFolder, "canvases", WF), { recursive: true, mode: 0o700 });
      // No agent prompt over the pages, which would hold a window's close.
      fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-store.json"), JSON.stringify(AGENT_PANEL_HIDDEN));
      return stopTray;
    },
  },
);
