// Driving the asset library from end-to-end tests and benchmarks: opening and closing it, choosing a
// kind, scrolling its body through, screen by screen, until every tile has been shown, and hovering
// the tiles in view one after another until each has played.
import { By } from "selenium-webdriver";
import { eventually } from "./app.mjs";

const LIBRARY_BUTTON = By.css('.canvas-left-toolbar button[aria-label="资产库"]');

/** Whether every tile inside the library's visible area shows its medium: a loaded video or a picture. */
const VISIBLE_TILES_SHOWN = `
  const body = document.querySelector(".asset-library__body").getBoundingClientRect();
  const tiles = [...document.querySelectorAll(".asset-library .asset-tile")].filter((tile) => {
    const box = tile.getBoundingClientRect();
    return box.bottom > body.top && box.top < body.bottom;
  });
  return tiles.length > 0 && tiles.every((tile) => {
    const loading = tile.querySelector("video[src]");
    if (loading) return loading.readyState >= 1 || !!loading.error;
    const pictures = [...tile.querySelectorAll("img")];
    return !!tile.querySelector("video[poster]") || (pictures.length > 0 && pictures.every((img) => img.complete && img.naturalWidth > 0));
  });`;

/** Scrolls the library's body down by one visible height; answers whether it moved. */
const SCROLL_ONE_SCREEN = `
  const body = document.querySelector(".asset-library__body");
  const before = body.scrollTop;
  body.scrollTop = before + body.clientHeight;
  return body.scrollTop > before;`;

/** Opens the library with its toolbar button and shows the kind named by its label ("图片", "视频", "音频"). */
export async function openLibraryAt(driver, kindLabel) {
  await (await driver.findElement(LIBRARY_BUTTON)).click();
  const kind = await eventually(
    async () => (await driver.findElements(By.xpath(`//*[contains(@class,'asset-library__kinds')]//button[text()='${kindLabel}']`)))[0],
    "the library's kinds",
  );
  await kind.click();
}

/** Closes the library with its toolbar button and waits until its panel has gone. */
export async function closeLibrary(driver) {
  await (await driver.findElement(LIBRARY_BUTTON)).click();
  await eventually(async () => (await driver.findElements(By.css(".asset-library"))).length === 0, "the library closed");
}

/** Waits for `count` tiles, then scrolls the body through to its end, waiting on each screen until its tiles are shown. */
export async function scrollThroughTiles(driver, count) {
  await eventually(async () => (await driver.findElements(By.css(".asset-library .asset-tile"))).length === count, `${count} tiles`);
  do await eventually(() => driver.executeScript(VISIBLE_TILES_SHOWN), "the visible tiles shown");
  while (await driver.executeScript(SCROLL_ONE_SCREEN));
}

/** The tiles whose middle lies in the library's visible area (the pointer can rest on them), top to bottom. */
const TILES_IN_VIEW = `
  const body = document.querySelector(".asset-library__body").getBoundingClientRect();
  return [...document.querySelectorAll(".asset-library .asset-tile")].filter((tile) => {
    const box = tile.getBoundingClientRect();
    const middle = (box.top + box.bottom) / 2;
    return middle > body.top && middle < body.bottom;
  });`;

/** Whether the tile's video has played: it holds a source and has moved from its start, or reached its end. */
const TILE_PLAYED = `
  const video = arguments[0].querySelector("video");
  return !!video && video.hasAttribute("src") && (video.currentTime > 0 || video.ended);`;

/**
 * Sweeps the pointer over the video tiles in view, resting on each until its video has played, and
 * leaves it on the last; answers the tiles' titles.
 */
export async function playTilesInView(driver) {
  const titles = [];
  for (const tile of await driver.executeScript(TILES_IN_VIEW)) {
    const title = await tile.getAttribute("title");
    await driver.actions().move({ origin: tile }).perform();
    await eventually(() => driver.executeScript(TILE_PLAYED, tile), `${title} played on hover`);
    titles.push(title);
  }
  return titles;
}
