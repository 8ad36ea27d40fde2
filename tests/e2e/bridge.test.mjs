import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { appTest, call, unusedAddress } from "./support/app.mjs";

appTest("the page calls greet and workflow_exists through the bridge", async ({ driver, dirs }) => {
  const greet = await call(driver, "greet", { name: "Ann" });
  assert.equal(greet.status, 200);
  assert.equal(greet.type, "application/json");
  assert.equal(JSON.parse(greet.text), "Hello, Ann! You've been greeted from the native core!");

  assert.equal(JSON.parse((await call(driver, "workflow_exists", { workflowId: "wf-1" })).text), false);
  fs.mkdirSync(path.join(dirs.dataFolder, "canvases", "wf-1"), { recursive: true });
  fs.writeFileSync(path.join(dirs.dataFolder, "canvases", "wf-1", "canvas.json"), "{}");
  assert.equal(JSON.parse((await call(driver, "workflow_exists", { workflowId: "wf-1" })).text), true);

  const missing = await call(driver, "greet", {});
  assert.equal(missing.status, 400);
  assert.match(missing.text, /name/);
});

/** One call through the injected `invoke` (the message handler): its answer (text, or bytes as numbers) or failure. */
function invokeFromPage(driver, command, args) {
  return driver.executeAsyncScript(
    `const [command, args, done] = arguments;
     window.__PARVEL__.invoke(command, JSON.stringify(args))
       .then((a) => done(typeof a === "string" ? { text: a } : { bytes: Array.from(new Uint8Array(a)) }))
       .catch((e) => done({ failure: e instanceof Error ? e.message : "not an Error: " + String(e) }));`,
    command,
    args,
  );
}

appTest("calls through the message handler answer JSON text, errors and bytes collected by the caller", async ({ driver, dirs }) => {
  assert.deepEqual(await invokeFromPage(driver, "greet", { name: "Ann" }), {
    text: JSON.stringify("Hello, Ann! You've been greeted from the native core!"),
  });
  assert.match((await invokeFromPage(driver, "greet", {})).failure, /name/);
  assert.deepEqual(await invokeFromPage(driver, "plugin:window|set_size", { width: 10, height: 10 }), {
    failure: "window.set_size not allowed on window main",
  });
  assert.deepEqual(await invokeFromPage(driver, "plugin:nothing|get", {}), { failure: "plugin nothing not found" });

  // An answer of bytes (a block index) crosses as a ticket the page collects with its key.
  const text = path.join(dirs.root, "lines.txt");
  fs.writeFileSync(text, "one\ntwo\n");
  const index = await invokeFromPage(driver, "text_block_index", { path: text });
  assert.ok(index.bytes, JSON.stringify(index));
  assert.equal(String.fromCharCode(...index.bytes.slice(0, 4)), "BLK2");
  // Several at once each get their own.
  const many = await driver.executeAsyncScript(
    `const [file, done] = arguments;
     const one = () => window.__PARVEL__.invoke("text_block_index", JSON.stringify({ path: file })).then((a) => a.byteLength);
     Promise.all([one(), one(), one(), one()]).then(done, (e) => done(String(e)));`,
    text,
  );
  assert.deepEqual(many, Array(4).fill(index.bytes.length));
});

appTest("a byte argument travels as raw bytes to a real command", async ({ driver, dirs }) => {
  fs.mkdirSync(path.join(dirs.dataFolder, "canvases", "wf-42"), { recursive: true }); // the workflow exists
  const saved = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const bytes = new Uint8Array(300000);
    for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 31) & 255;
    const head = new TextEncoder().encode(JSON.stringify({
      args: { workflowId: "wf-42", ext: "png", name: "pixels.png" }, binary: [["bytes", bytes.length]] }));
    const length = new Uint8Array(4);
    new DataView(length.buffer).setUint32(0, head.byteLength, true);
    window.__PARVEL__.send("save_image_bytes", "application/x-parvel-args", (() => {
      const all = new Uint8Array(4 + head.length + bytes.length);
      all.set(length, 0);
      all.set(head, 4);
      all.set(bytes, 4 + head.length);
      return all;
    })()).then(async (r) => done({ status: r.status, text: await r.text() }), (e) => done({ status: 0, text: String(e) }));`);
  assert.equal(saved.status, 200, saved.text);
  const media = JSON.parse(saved.text);
  assert.equal(media.size, 300000);
  const stored = fs.readFileSync(media.path);
  assert.equal(stored.length, 300000);
  for (let i = 0; i < stored.length; i += 9973) assert.equal(stored[i], (i * 31) & 255);

  // The same bytes as a segment body: the body itself, its head in a header.
  const segment = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const bytes = new Uint8Array(300001);
    for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 7) & 255;
    const head = encodeURIComponent(JSON.stringify({
      args: { workflowId: "wf-42", ext: "png", name: "片.png" }, binary: [["bytes", bytes.length]] }));
    window.__PARVEL__.send("save_image_bytes", "application/x-parvel-segment", bytes, head)
      .then(async (r) => done({ status: r.status, text: await r.text() }), (e) => done({ status: 0, text: String(e) }));`);
  assert.equal(segment.status, 200, segment.text);
  const second = JSON.parse(segment.text);
  assert.equal(second.size, 300001);
  const secondBytes = fs.readFileSync(second.path);
  assert.equal(secondBytes.length, 300001);
  for (let i = 0; i < secondBytes.length; i += 9973) assert.equal(secondBytes[i], (i * 7) & 255);
});

appTest("calls without the key, from a frame or after leaving the app are refused", async ({ driver }) => {
  const noKey = await call(driver, "greet", { name: "x" }, { key: false });
  assert.equal(noKey.status, 403);

  // A frame's own calls are refused, whatever it sends.
  const fromFrame = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    window.addEventListener("message", (e) => done(e.data), { once: true });
    const frame = document.createElement("iframe");
    frame.srcdoc = "<script>fetch('app://localhost/__ipc/greet', { method: 'POST', headers: { 'Content-Type': 'application/json', 'X-Parvel-Key': parent.__PARVEL__.key }, body: JSON.stringify({ name: 'f' }) }).then((r) => parent.postMessage(r.status, '*'), (e) => parent.postMessage(String(e), '*'))<\\/script>";
    document.body.appendChild(frame);`);
  assert.equal(fromFrame, 403);

  // Navigating the window away from the application is refused.
  await driver.executeScript("location.href = arguments[0] + '/elsewhere'; window.__sentAway = true;", await unusedAddress());
  // The shell has decided on the navigation before it answers a call the page made after it.
  assert.equal((await call(driver, "greet", { name: "y" })).status, 200);
  assert.equal(await driver.executeScript("return window.__sentAway === true"), true);
  assert.match(await driver.executeScript("return location.href"), /^app:\/\/localhost\//);
});

appTest("grants refuse a plug-in operation the window lacks", async ({ driver }) => {
  const visible = await call(driver, "plugin:window|is_visible");
  assert.equal(visible.status, 200);
  assert.equal(JSON.parse(visible.text), true);
  const resize = await call(driver, "plugin:window|set_size", { width: 10, height: 10 });
  assert.equal(resize.status, 400);
  assert.equal(resize.text, "window.set_size not allowed on window main");
  const unknown = await call(driver, "plugin:nothing|get");
  assert.equal(unknown.text, "plugin nothing not found");
  const version = await call(driver, "plugin:app|version");
  assert.equal(JSON.parse(version.text), "0.0.1");
});
