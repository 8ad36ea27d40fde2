// The page reaches the backend through the address the native side hands it: requests that need a
// CORS preflight, error answers, and the push socket, against the stand-in in the real application.
import assert from "node:assert/strict";
import { appTest, call, eventually } from "./support/app.mjs";
import { withOwnBackend } from "./support/backend.mjs";
import { switchToLabel } from "./support/windows.mjs";

/** Runs an async function body in the page with the base address as `base`; answers its result. */
const inPage = (driver, body) =>
  driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const base = window.__PARVEL_BACKEND_BASE__;
     (async () => { ${body} })().then(done, (error) => done({ thrown: String(error) }));`,
  );

appTest(
  "every page gets the stand-in's address, and the page reaches it with fetch",
  async ({ driver, dirs: { backend } }) => {
    assert.equal(await driver.executeScript("window.__PARVEL_BACKEND_BASE__ = 'x'; return window.__PARVEL_BACKEND_BASE__"), backend.base);
    const answers = await inPage(
      driver,
      `const json = async (response) => ({ status: response.status, body: await response.json() });
       const guest = await json(await fetch(base + "/api/auth/guest", { method: "POST", headers: { Accept: "application/json" } }));
       const models = await json(await fetch(base + "/api/models", { headers: { Accept: "application/json" } }));
       const refused = await json(await fetch(base + "/api/wallet", { headers: { Authorization: "Bearer " + guest.body.token } }));
       const control = await fetch(base + "/__control/tasks").then((r) => r.status, (e) => e.name);
       return { guest: guest.status, hasToken: typeof guest.body.token === "string", models: models.body.map((m) => m.code), refused, control };`,
    );
    assert.deepEqual(answers, {
      guest: 200,
      hasToken: true,
      models: ["gpt-image-2", "MiniMax-H3", "voice-enrollment"],
      // An error answer is readable, so the page can show the backend's message and code.
      refused: { status: 401, body: { message: "请先登录", code: 40100 } },
      // Only the test drives the stand-in: its control path refuses whatever a page sends.
      control: 403,
    });
    const received = await backend.control("requests");
    const preflight = received.find((r) => r.method === "OPTIONS" && r.path === "/api/wallet");
    assert.deepEqual({ origin: preflight?.origin, status: preflight?.status }, { origin: "app://localhost", status: 204 });
    assert.ok(received.filter((r) => r.method !== "OPTIONS").every((r) => r.origin === "app://localhost"));

    await call(driver, "open_login_window");
    await eventually(async () => (await driver.getAllWindowHandles()).length === 2, "the login window");
    await switchToLabel(driver, "login-window");
    assert.equal(await driver.executeScript("return window.__PARVEL_BACKEND_BASE__"), backend.base);
  },
  withOwnBackend(),
);

appTest(
  "the page opens the push socket with a token query and receives what the backend pushes",
  async ({ driver, dirs: { backend } }) => {
    await driver.executeAsyncScript(
      `const done = arguments[0];
       const base = window.__PARVEL_BACKEND_BASE__;
       fetch(base + "/api/auth/guest", { method: "POST" }).then((r) => r.json()).then(({ token }) => {
         const ws = new WebSocket(base.replace(/^http/, "ws") + "/ws/chat?token=" + encodeURIComponent(token));
         window.__pushed = [];
         ws.onmessage = (m) => window.__pushed.push(m.data);
         ws.onopen = () => { ws.send("ping"); done(); };
       });`,
    );
    assert.ok((await backend.control("sockets")).length >= 1, "the socket at the stand-in");
    await backend.control("push", "POST", { message: { type: "models" } });
    await eventually(async () => (await driver.executeScript("return window.__pushed.length")) === 2, "two messages in the page");
    assert.deepEqual(await driver.executeScript("return window.__pushed"), ["pong", '{"type":"models"}']);
  },
  withOwnBackend(),
);

appTest("without the test address the page gets the compiled-in plain-HTTP address on port 8000", async ({ driver }) => {
  assert.match(await driver.executeScript("return window.__PARVEL_BACKEND_BASE__"), /^http:\/\/[^/]+:8000$/);
});

appTest(
  "the application's own backend client takes a guest token, the catalogue and a push socket from the stand-in",
  async ({ dirs: { backend } }) => {
    await eventually(async () => (await backend.control("sockets")).some((s) => s.token.startsWith("guest-")), "a guest socket");
    const received = await backend.control("requests");
    const calls = received.filter((r) => r.method !== "OPTIONS").map((r) => `${r.method} ${r.path}`);
    assert.ok(calls.includes("POST /api/auth/guest"), calls.join("\n"));
    assert.ok(calls.includes("GET /api/models"), calls.join("\n"));
    assert.ok(calls.includes("GET /ws/chat?token=<redacted>"), calls.join("\n"));
  },
  withOwnBackend(),
);
