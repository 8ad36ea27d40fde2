// What a hostile page script can send to the running application: each attempt gets an answer
// or a refusal, and the application answers an ordinary call afterwards.
import assert from "node:assert/strict";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { appTest, call, clickNewLink, eventually, launchRecorder, unusedAddress } from "./support/app.mjs";

async function assertStillAnswers(driver) {
  const greet = await call(driver, "greet", { name: "still here" });
  assert.equal(greet.status, 200, JSON.stringify(greet));
  assert.match(JSON.parse(greet.text), /^Hello, still here! /);
}

// Page script: getters on Object.prototype for the names a request's options are read by, each
// recording the object it was read from (into `seen`), and their removal.
const SET_PROTOTYPE_TRAPS = `
    const seen = [];
    const names = ["body", "cache", "credentials", "duplex", "headers", "integrity", "keepalive", "method", "mode",
      "priority", "redirect", "referrer", "referrerPolicy", "signal", "window", Symbol.iterator];
    for (const name of names) {
      Object.defineProperty(Object.prototype, name, {
        configurable: true,
        get() { seen.push(JSON.stringify(this)); return undefined; },
      });
    }`;
const REMOVE_PROTOTYPE_TRAPS = "for (const name of names) delete Object.prototype[name];";

/** Sends one call through the injected sender with a body built in the page; answers its status and text or the failure. */
function sendFromPage(driver, command, contentType, bodyScript) {
  return driver.executeAsyncScript(
    `const [command, contentType, done] = arguments;
     Promise.resolve()
       .then(() => window.__PARVEL__.send(command, contentType, (${bodyScript})()))
       .then(async (r) => done({ status: r.status, text: await r.text() }))
       .catch((e) => done({ failure: String(e) }));`,
    command,
    contentType,
  );
}

appTest("bodies WebKit cannot read are refused before they reach the shell", async ({ driver }) => {
  // The sender takes text or bytes only.
  const refusedBodies = [
    ["a Blob", `() => new Blob([JSON.stringify({ name: "blob" })], { type: "application/json" })`],
    ["a FormData holding a Blob", `() => { const form = new FormData(); form.append("f", new Blob(["x"])); return form; }`],
    ["a File", `() => new File(["{}"], "a.json")`],
    ["a stream", `() => new ReadableStream({ start(c) { c.enqueue(new Uint8Array([123, 125])); c.close(); } })`],
    ["search parameters", `() => new URLSearchParams("name=x")`],
    ["an object posing as bytes", `() => Object.create(Uint8Array.prototype)`],
  ];
  for (const [what, body] of refusedBodies) {
    const answer = await sendFromPage(driver, "greet", "application/json", body);
    assert.match(answer.failure ?? "", /TypeError: a bridge call takes a command, a content type and a text or byte body/, what);
  }
  await assertStillAnswers(driver);

  // Without the sender there is no key, so a Blob sent with fetch is refused unread.
  const bare = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const form = new FormData();
    form.append("f", new Blob(["x"]));
    const post = (body) => fetch("app://localhost/__ipc/greet", { method: "POST", headers: { "X-Parvel-Key": "0".repeat(20) }, body })
      .then((r) => r.status, (e) => String(e));
    Promise.all([post(new Blob(["{}"])), post(form)]).then(done);`);
  assert.deepEqual(bare, [403, 403]);
  await assertStillAnswers(driver);

  // Getters a page puts on Object.prototype see nothing of a call's request, so the key stays out of reach.
  const seen = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    ${SET_PROTOTYPE_TRAPS}
    window.__PARVEL__.send("greet", "application/json", JSON.stringify({ name: "trap" }))
      .then((r) => r.status, (e) => String(e))
      .then((status) => {
        ${REMOVE_PROTOTYPE_TRAPS}
        done({ status, seen });
      });`);
  assert.equal(seen.status, 200);
  assert.deepEqual(seen.seen.filter((text) => /X-Parvel-Key/i.test(text ?? "")), []);
  await assertStillAnswers(driver);
});

appTest("deeply nested values are answered, not followed until the stack ends", async ({ driver }) => {
  const deep = (levels) => `"[".repeat(${levels}) + "]".repeat(${levels})`;
  // An event payload 100,000 levels deep, sent on to the windows.
  const event = await sendFromPage(driver, "plugin:event|emit", "application/json",
    `() => '{"event":"hostile","payload":' + ${deep(100000)} + '}'`);
  assert.ok(event.status === 200 || event.status === 400, JSON.stringify(event).slice(0, 300));
  await assertStillAnswers(driver);

  // A framed body whose head is 50,000 levels deep.
  const framed = await sendFromPage(driver, "greet", "application/x-parvel-args", `() => {
    const head = new TextEncoder().encode('{"args":{"name":' + ${deep(50000)} + '},"binary":[]}');
    const body = new Uint8Array(4 + head.length);
    new DataView(body.buffer).setUint32(0, head.length, true);
    body.set(head, 4);
    return body;
  }`);
  assert.equal(framed.status, 400, JSON.stringify(framed).slice(0, 300));
  await assertStillAnswers(driver);

  // A stored value 300,000 levels deep, set and read back.
  const load = await call(driver, "plugin:store|load", { path: "hostile.json", autoSave: false });
  assert.equal(load.status, 200, load.text);
  const rid = JSON.parse(load.text);
  const set = await sendFromPage(driver, "plugin:store|set", "application/json",
    `() => '{"rid":${rid},"key":"deep","value":' + ${deep(300000)} + '}'`);
  assert.ok(set.status === 200 || set.status === 400, JSON.stringify(set).slice(0, 300));
  const get = await call(driver, "plugin:store|get", { rid, key: "deep" });
  assert.ok(get.status === 200 || get.status === 400, JSON.stringify(get).slice(0, 300));
  await assertStillAnswers(driver);
});

appTest("no page script, in the top frame or a subframe, reaches the call handler", async ({ driver }) => {
  // Each frame's page world: is the handler visible, and does a relay answer a call event on its
  // document? A call that is not text is answered at once by a relay, so one later task tells.
  const reach = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const probe = (win) => new Promise((resolve) => {
      let answered = false;
      win.document.addEventListener("parvel:answer", (e) => { if (e.lastEventId.startsWith("0 ")) answered = true; });
      win.document.dispatchEvent(new win.MessageEvent("parvel:call", { data: 42, lastEventId: "0 greet" }));
      win.setTimeout(() => resolve({ handler: typeof win.webkit?.messageHandlers?.parvel, answered }), 0);
    });
    const frame = (setup) => new Promise((resolve) => {
      const element = document.createElement("iframe");
      setup(element);
      element.addEventListener("load", () => resolve(element.contentWindow), { once: true });
      document.body.appendChild(element);
    });
    (async () => {
      const srcdoc = await frame((f) => { f.srcdoc = "<p>frame</p>"; });
      const blank = await frame(() => {});
      const nested = await new Promise((resolve) => {
        const inner = srcdoc.document.createElement("iframe");
        inner.srcdoc = "<p>nested</p>";
        inner.addEventListener("load", () => resolve(inner.contentWindow), { once: true });
        srcdoc.document.body.appendChild(inner);
      });
      done({ top: await probe(window), srcdoc: await probe(srcdoc), blank: await probe(blank), nested: await probe(nested) });
    })().catch((e) => done({ failure: String(e) }));`);
  assert.deepEqual(reach, {
    // The top frame's relay answers (its own invoke goes this way), but the handler stays hidden.
    top: { handler: "undefined", answered: true },
    srcdoc: { handler: "undefined", answered: false },
    blank: { handler: "undefined", answered: false },
    nested: { handler: "undefined", answered: false },
  });
  await assertStillAnswers(driver);
});

appTest("calls through the message handler take text only, bound nesting and keep the key out of reach", async ({ driver, dirs }) => {
  const invoke = (command, argsScript) =>
    driver.executeAsyncScript(
      `const [command, done] = arguments;
       Promise.resolve()
         .then(() => window.__PARVEL__.invoke(command, (${argsScript})()))
         .then((a) => done({ answer: typeof a === "string" ? a.slice(0, 200) : a.byteLength }), (e) => done({ failure: String(e) }));`,
      command,
    );
  for (const args of [`() => ({ name: "x" })`, `() => new Blob(["{}"])`, `() => new Uint8Array([123, 125])`, `() => 42`]) {
    assert.match((await invoke("greet", args)).failure ?? "", /TypeError: a bridge call takes a command and its arguments as JSON text/, args);
  }
  const deep = (levels) => `"[".repeat(${levels}) + "]".repeat(${levels})`;
  const event = await invoke("plugin:event|emit", `() => '{"event":"hostile","payload":' + ${deep(100000)} + '}'`);
  assert.ok(event.answer !== undefined || /Error/.test(event.failure), JSON.stringify(event).slice(0, 300));
  const greet = await invoke("greet", `() => '{"name":' + ${deep(50000)} + '}'`);
  assert.ok(greet.failure, JSON.stringify(greet).slice(0, 300));
  await assertStillAnswers(driver);

  // Collecting an answer of bytes sends the key: getters on Object.prototype see nothing of it.
  const text = path.join(dirs.root, "trap.txt");
  fs.writeFileSync(text, "a\nb\n");
  const seen = await driver.executeAsyncScript(`
    const [file, done] = arguments;
    ${SET_PROTOTYPE_TRAPS}
    window.__PARVEL__.invoke("text_block_index", JSON.stringify({ path: file }))
      .then((a) => a.byteLength, (e) => String(e))
      .then((answer) => {
        ${REMOVE_PROTOTYPE_TRAPS}
        done({ answer, seen });
      });`, text);
  assert.equal(typeof seen.answer, "number", JSON.stringify(seen));
  assert.deepEqual(seen.seen.filter((text) => /X-Parvel-Key/i.test(text ?? "")), []);
  await assertStillAnswers(driver);
});

appTest("calls addressed to another host or port of app:// are not served", async ({ driver }) => {
  for (const address of ["app://other-host/__ipc/greet", "app://localhost:8080/__ipc/greet"]) {
    const answer = await driver.executeAsyncScript(
      `const [address, done] = arguments;
       fetch(address, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify({ name: "x" }) })
         .then(async (r) => done({ status: r.status, text: await r.text() }), (e) => done({ failure: String(e) }));`,
      address,
    );
    assert.notEqual(answer.status, 200, `${address}: ${JSON.stringify(answer)}`);
    await assertStillAnswers(driver);
  }
});

appTest("the asset protocol serves the workflows' files and refuses the stores and the agent's folder", async ({ driver, dirs }) => {
  // Real store files, written by the application itself.
  for (const store of ["parvel2-store.json", "parvel2-workflows.json"]) {
    const rid = JSON.parse((await call(driver, "plugin:store|load", { path: store, autoSave: false })).text);
    assert.equal((await call(driver, "plugin:store|set", { rid, key: "token", value: "secret" })).status, 200);
    assert.equal((await call(driver, "plugin:store|save", { rid })).status, 200);
  }
  const write = (relative, text) => {
    const file = path.join(dirs.dataFolder, relative);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, text);
    return file;
  };
  const served = write("canvases/wf-1700000000000/images/a.txt", "picture");
  const expected = [
    [path.join(dirs.dataFolder, "parvel2-store.json"), 403],
    [path.join(dirs.dataFolder, "parvel2-workflows.json"), 403],
    [write("agent/current.json", '{"apiKey":"secret"}'), 403],
    [path.join(dirs.dataFolder, "canvases", "..", "parvel2-store.json"), 403],
    [served, 200],
  ];
  for (const [file, status] of expected) {
    const answer = await driver.executeAsyncScript(
      `const [file, done] = arguments;
       fetch("asset://localhost/" + encodeURIComponent(file))
         .then(async (r) => done({ status: r.status, text: await r.text() }), (e) => done({ failure: String(e) }));`,
      file,
    );
    assert.equal(answer.status, status, `${file}: ${JSON.stringify(answer)}`);
    if (status === 200) assert.equal(answer.text, "picture");
    else assert.doesNotMatch(answer.text, /secret/);
  }
  await assertStillAnswers(driver);
});

// The stand-in default-program launcher records what would have been opened.
const launcher = launchRecorder(fs.mkdtempSync(path.join(os.tmpdir(), "parvel-e2e-hostile-")));

// A port that WebKit lets through (it blocks some, such as 9, before any policy is asked).
appTest(
  "frames, objects and embeds of web addresses open nothing; a clicked link does",
  async ({ driver }) => {
    launcher.forget();
    const web = await unusedAddress();
    await driver.executeScript(
      `const web = arguments[0];
      const frame = document.createElement("iframe");
      frame.src = web + "/frame";
      const object = document.createElement("object");
      object.data = web + "/object";
      object.type = "text/html";
      const embed = document.createElement("embed");
      embed.src = web + "/embed";
      embed.type = "text/html";
      const nested = document.createElement("iframe");
      nested.srcdoc = '<iframe src="' + web + '/nested"></iframe>';
      document.body.append(frame, object, embed, nested);
      setTimeout(() => {
        location.href = web + "/scripted";
        window.__scriptedAway = true;
      }, 100);`,
      web,
    );
    // The page asked to go away and is still here.
    await eventually(() => driver.executeScript("return window.__scriptedAway === true"), "the scripted navigation");
    await assertStillAnswers(driver);

    // What the frames and the navigation asked for was decided before this later click: the click
    // alone reaches the default program.
    await clickNewLink(driver, web + "/clicked");
    await eventually(() => launcher.launches().length > 0, "the clicked link to reach the default program");
    assert.deepEqual(launcher.launches(), [[web + "/clicked"]]);
    await assertStillAnswers(driver);
  },
  { env: launcher.env },
);

appTest("a flood of calls that hang neither delays a quick call nor takes every worker", async ({ driver }) => {
  // A loopback server that takes connections and never answers.
  const sockets = new Set();
  const server = net.createServer((socket) => {
    sockets.add(socket);
    socket.on("error", () => {});
    socket.on("close", () => sockets.delete(socket));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const url = `http://127.0.0.1:${server.address().port}/hang`;
  try {
    // The calls over the window's bound are refused at once; the quick call goes once they are back.
    // The server never answers, so a quick call queued behind the hanging ones would answer only
    // after one of them had ended.
    const flood = await driver.executeAsyncScript(
      `const [url, count, bound, done] = arguments;
       const send = (command, args) => window.__PARVEL__.send(command, "application/json", JSON.stringify(args))
         .then(async (r) => ({ status: r.status, text: await r.text() }), (e) => ({ failure: String(e) }));
       const refused = [];
       let hangingEnded = 0;
       window.__flood = [];
       for (let i = 0; i < count; i++) {
         window.__flood.push(send("http_probe", { req: { url, method: "GET" } }).then((a) => {
           if (/tasks in flight/.test(a.text ?? "")) refused.push(a);
           else hangingEnded++;
           return a;
         }));
       }
       const quickCall = async () => {
         const greet = await send("greet", { name: "quick" });
         done({ greet, hangingEnded, refused: refused.length, first: refused[0] });
       };
       const wait = () => (refused.length >= count - bound ? quickCall() : setTimeout(wait, 50));
       wait();`,
      url,
      1500,
      256,
    );
    assert.equal(flood.greet.status, 200, JSON.stringify(flood.greet));
    assert.equal(flood.hangingEnded, 0, "the quick call answered only once a hanging call had ended");
    // One window cannot hold every worker: exactly its bound of probes hang, the others were refused.
    assert.equal(flood.refused, 1500 - 256);
    assert.equal(flood.first.status, 400);
    assert.equal(flood.first.text, "command http_probe refused: window main already has 256 tasks in flight");
  } finally {
    for (const socket of sockets) socket.destroy();
    await new Promise((resolve) => server.close(resolve));
  }
  // With the server gone every hanging call ends.
  const unsettled = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    Promise.all(window.__flood).then((answers) => done(answers.filter((a) => a.status === undefined).length));`);
  assert.equal(unsettled, 0);
  await assertStillAnswers(driver);
});
