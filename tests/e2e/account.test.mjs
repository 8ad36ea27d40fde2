// Logging in from the home view's badge, against the backend stand-in in the real application.
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { after } from "node:test";
import { By, Key } from "selenium-webdriver";
import { corsHeaders, preflight } from "../fakes/backend-service/lib/cors.mjs";
import { appTest, call, eventually, screenshotWhenPainted, splashGone } from "./support/app.mjs";
import { withOwnBackend } from "./support/backend.mjs";
import { readStore, userToken } from "./support/generation.mjs";
import { switchToLabel } from "./support/windows.mjs";

const PASSWORD = "pw-Secret-42";

/** Clicks the element once it is there. */
async function clickWhenShown(driver, css, what) {
  const element = await eventually(async () => (await driver.findElements(By.css(css)))[0], what);
  await element.click();
  return element;
}

/** Once the login window opens: switches to it, fills in the form with the e-mail as given, agrees and submits. */
async function submitInLoginWindow(driver, email) {
  await eventually(async () => (await driver.getAllWindowHandles()).length === 2, "the login window");
  await switchToLabel(driver, "login-window");
  const field = await eventually(async () => (await driver.findElements(By.css('input[placeholder="邮箱"]')))[0], "the form");
  await field.sendKeys(email);
  await driver.findElement(By.css('input[placeholder="密码"]')).sendKeys(PASSWORD);
  await driver.findElement(By.css('.login-form__agree input[type="checkbox"]')).click();
  await driver.findElement(By.css(".login-form__submit")).click();
}

/** Points at the logged-in user's badge until its menu opens. */
async function openUserMenu(driver) {
  const badge = await eventually(async () => (await driver.findElements(By.css(".user-badge:not(.user-badge--guest)")))[0], "the user's badge");
  const logoutItem = await eventually(async () => {
    await driver.actions().move({ origin: badge }).perform();
    return (await driver.findElements(By.xpath('//*[@role="menu"]//button[normalize-space()="退出登录"]')))[0];
  }, "the user menu");
  return { badge, logoutItem };
}

/** A stand-in of the test's own with the account of the e-mail, logged in on the home view. */
function loggedInAs(email) {
  return withOwnBackend({
    async prepare(dirs) {
      dirs.seededToken = await userToken(dirs.backend, email, PASSWORD);
      fs.mkdirSync(dirs.dataFolder, { recursive: true });
      fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-store.json"), JSON.stringify({ "last-view": "home", "auth-token": dirs.seededToken }));
    },
  });
}

appTest(
  "logging in from 未登录 with blanks around the e-mail: the window closes, the badge shows the nickname",
  async ({ driver, dirs, output, log }) => {
    const { backend } = dirs;
    const mainHandle = await driver.getWindowHandle();
    await splashGone(driver);
    const guest = await clickWhenShown(driver, ".user-badge--guest", "the 未登录 badge");
    assert.equal(await guest.getText(), "未登录");

    await submitInLoginWindow(driver, "  ming@example.com  ");
    await eventually(async () => (await driver.getAllWindowHandles()).length === 1, "the login window to close");

    await driver.switchTo().window(mainHandle);
    await eventually(
      async () => (await driver.findElements(By.css(".user-badge:not(.user-badge--guest)")))[0]?.getText().then((text) => text === "ming"),
      "the badge to show the nickname",
    );
    const login = (await backend.control("requests")).find((request) => request.method === "POST" && request.path === "/api/auth/email-login");
    assert.equal(JSON.parse(typeof login.body === "string" ? login.body : JSON.stringify(login.body)).email, "ming@example.com");

    const stored = JSON.parse(fs.readFileSync(path.join(dirs.dataFolder, "parvel2-store.json"), "utf8"))["auth-token"];
    assert.ok(typeof stored === "string" && stored !== "");
    const printed = output() + log() + dirs.backend.output();
    for (const secret of [stored, PASSWORD]) assert.ok(!printed.includes(secret), "no token or password in what was printed");
  },
  withOwnBackend({
    prepare(dirs) {
      fs.mkdirSync(dirs.dataFolder, { recursive: true });
      fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-store.json"), JSON.stringify({ "last-view": "home" }));
    },
  }),
);

appTest(
  "the logout confirmation opens with 取消 focused: Enter dismisses it and the user stays logged in",
  async ({ driver, dirs }) => {
    await splashGone(driver);
    const { badge, logoutItem } = await openUserMenu(driver);
    await eventually(async () => (await driver.findElement(By.css(".wallet-figures")).getText()).includes("🔋100"), "the wallet figures");
    await screenshotWhenPainted(driver, "user-menu");
    await logoutItem.click();

    await eventually(async () => (await driver.findElements(By.css(".confirm-dialog"))).length === 1, "the logout confirmation");
    const focused = await eventually(
      () => driver.executeScript("const shown = document.activeElement; return shown?.closest('.confirm-dialog') ? shown.textContent : null"),
      "the focus in the confirmation",
    );
    assert.equal(focused, "取消");
    await screenshotWhenPainted(driver, "logout-confirmation");
    await driver.switchTo().activeElement().sendKeys(Key.ENTER);
    await eventually(async () => (await driver.findElements(By.css(".confirm-dialog"))).length === 0, "the confirmation to close");
    assert.equal(readStore(dirs)["auth-token"], dirs.seededToken);
    assert.equal((await driver.getAllWindowHandles()).length, 1, "no login window");
    assert.equal(await badge.getText(), "ming");
  },
  loggedInAs("ming@example.com"),
);

appTest(
  "a nickname of 100,000 characters is cut in the badge and in its menu: the window buttons stay in the window",
  async ({ driver }) => {
    await splashGone(driver);
    await openUserMenu(driver);
    await eventually(async () => (await driver.findElement(By.css(".wallet-figures")).getText()).includes("🔋100"), "the wallet figures");
    await screenshotWhenPainted(driver, "user-menu-long-name");
    const boxes = await driver.executeScript(`
      const box = (css) => document.querySelector(css).getBoundingClientRect().toJSON();
      const badge = document.querySelector(".user-badge");
      return {
        badge: box(".user-badge"),
        controls: box(".title-bar__controls"),
        menu: box('[role="menu"]'),
        badgeCut: badge.scrollWidth > badge.clientWidth,
        width: innerWidth,
      };`);
    const shown = (what) => `${what}: ${JSON.stringify(boxes)}`;
    assert.ok(boxes.badgeCut, shown("the name is cut"));
    assert.ok(boxes.badge.width <= 200 && boxes.badge.right <= boxes.controls.left, shown("the badge is bounded, left of the buttons"));
    assert.ok(boxes.controls.right <= boxes.width, shown("the window buttons stay in the window"));
    assert.ok(boxes.menu.left >= 0 && boxes.menu.width <= 320, shown("the menu is bounded"));
  },
  loggedInAs(`${"很长的昵称".repeat(20_000)}@example.com`),
);

/** A backend of which only the login answers, through `answerLogin`; every other request gets a 404. */
async function backendAnsweringLogins(answerLogin) {
  const server = http.createServer((request, response) => {
    if (request.method === "OPTIONS") {
      const answer = preflight(request.headers);
      response.writeHead(answer.status, answer.headers).end();
      return;
    }
    const headers = corsHeaders(request.headers.origin);
    if (request.method === "POST" && request.url === "/api/auth/email-login") answerLogin(response, headers);
    else response.writeHead(404, headers).end();
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  after(() => {
    server.closeAllConnections();
    return new Promise((resolve) => server.close(resolve));
  });
  return `http://127.0.0.1:${server.address().port}`;
}

// A backend behind a proxy that answers the login with its own error page: one long unbroken text.
const proxyBase = await backendAnsweringLogins((response, headers) => {
  response.writeHead(502, { "Content-Type": "text/plain", ...headers });
  response.end("upstream_connect_error_or_disconnect/reset_before_headers/" + "x".repeat(440));
});

// A backend that answers the login with a body that never ends, and tells when the page hung up.
let endlessLoginHungUp = false;
const endlessBase = await backendAnsweringLogins((response, headers) => {
  response.writeHead(200, { "Content-Type": "application/json", ...headers });
  const chunk = `{"token":"${"t".repeat(64 * 1024)}`;
  const write = () => {
    while (!response.destroyed && response.write(chunk));
  };
  response.on("drain", write);
  response.on("close", () => (endlessLoginHungUp = true));
  write();
});

const homeView = (dirs) => {
  fs.mkdirSync(dirs.dataFolder, { recursive: true });
  fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-store.json"), JSON.stringify({ "last-view": "home" }));
};

/** Logs in from the home view's login window and waits for the error it shows. */
async function loginError(driver) {
  await splashGone(driver);
  await call(driver, "open_login_window");
  await submitInLoginWindow(driver, "ming@example.com");
  return eventually(async () => (await driver.findElements(By.css('[role="alert"]')))[0], "the error");
}

appTest(
  "a login error of one long unbroken text stays inside the login window, the form with it",
  async ({ driver }) => {
    const alert = await loginError(driver);
    assert.match(await alert.getText(), /^后端返回错误 \(502\)：upstream_connect_error/);
    await screenshotWhenPainted(driver, "login-long-error");

    const boxes = await driver.executeScript(`
      const box = (css) => document.querySelector(css).getBoundingClientRect().toJSON();
      const shown = document.querySelector('[role="alert"]');
      return {
        alert: box('[role="alert"]'),
        heading: box(".login-window__heading"),
        submit: box(".login-form__submit"),
        textWiderThanBox: shown.scrollWidth > shown.clientWidth,
        width: innerWidth,
        height: innerHeight,
      };`);
    assert.equal(boxes.textWiderThanBox, false, "the error's text runs out of its box");
    for (const what of ["alert", "heading", "submit"]) {
      const { left, top, right, bottom } = boxes[what];
      assert.ok(left >= 0 && top >= 0 && right <= boxes.width && bottom <= boxes.height, `${what} leaves the window: ${JSON.stringify(boxes)}`);
    }
  },
  { prepare: homeView, env: { PARVEL_TEST_BACKEND_BASE: proxyBase } },
);

appTest(
  "a login answered by a body that never ends is refused as too large, the page hanging up, and the form takes another try",
  async ({ driver }) => {
    const alert = await loginError(driver);
    assert.equal(await alert.getText(), "后端返回的内容过大（超过 1 MB），未读取");
    await eventually(() => endlessLoginHungUp, "the page hanging up on the endless answer");
    assert.equal(await driver.findElement(By.css(".login-form__submit")).isEnabled(), true);
    await screenshotWhenPainted(driver, "login-endless-answer");
  },
  { prepare: homeView, env: { PARVEL_TEST_BACKEND_BASE: endlessBase } },
);
