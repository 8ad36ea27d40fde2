// @vitest-environment jsdom
// A stored text, read block by block through the block index the native side builds and rendered
// with the link definitions it finds, shows what the whole text rendered at once shows, example by
// example of CommonMark 0.31.2.
import { COMMONMARK_EXAMPLES, drawnHtml } from "../../../test/commonmarkExamples";
import { nativeTextIndexes, textIndexDump, type NativeTextIndex } from "../../../test/nativeTextIndex";
import { linkDefinitionsOf, renderMarkdown } from "../../markdown";
import { createLargeTextService, displayKey } from "./largeTextService";

/** Examples whose blocks still differ from the whole text, and why. */
const KNOWN_DIFFERENCES: Record<number, string> = {};

const layout = { contentWidth: 400, fontSize: 12 };
const dump = textIndexDump();
if (dump === null) console.warn("stored CommonMark examples skipped: no text_index_dump (set PARVEL_TEXT_INDEX_DUMP or build it)");
const native = dump === null ? [] : nativeTextIndexes(dump, COMMONMARK_EXAMPLES.map(({ markdown }) => markdown));

type Service = ReturnType<typeof createLargeTextService>;

/** Once the text's state has come to what `reached` asks, or to an error, as the service tells it. */
function settled(service: Service, key: string, reached: () => boolean): Promise<void> {
  const done = () => reached() || service.getState(key).status === "error";
  return new Promise((resolve) => {
    if (done()) return resolve();
    const stop = service.subscribe(key, () => {
      if (!done()) return;
      stop();
      resolve();
    });
  });
}

async function storedHtml(text: string, { index, definitions }: NativeTextIndex): Promise<string> {
  const bytes = new TextEncoder().encode(text);
  const service = createLargeTextService(
    {
      blockIndex: async () => index,
      readRange: async (_path, start, len) => new TextDecoder().decode(bytes.subarray(start, start + len)),
      linkDefinitions: async () => (definitions ? linkDefinitionsOf(definitions) : null),
    },
    renderMarkdown,
  );
  const key = displayKey("m", layout);
  service.use({ md5: "m", path: "/p", layout });
  await settled(service, key, () => service.getState(key).status === "ready");
  const count = service.getState(key).index?.count ?? 0;
  if (count > 0) {
    service.requestWindow(key, 0, count - 1);
    await settled(service, key, () => service.isLoaded(key, 0));
  }
  expect(service.getState(key).error).toBeNull();
  return Array.from({ length: count }, (_, block) => service.htmlAt(key, block) ?? "").join("");
}

const cases = COMMONMARK_EXAMPLES.map((example, at) => [example.number, example.markdown, native[at]!] as const);

describe.skipIf(dump === null)("CommonMark examples in a stored text", () => {
  it.each(cases.filter(([number]) => !(number in KNOWN_DIFFERENCES)))("example %i shows what the whole text shows", async (_number, markdown, index) => {
    expect(drawnHtml(await storedHtml(markdown, index))).toBe(drawnHtml(renderMarkdown(markdown)));
  });

  it.each(cases.filter(([number]) => number in KNOWN_DIFFERENCES))("example %i is still known to differ", async (_number, markdown, index) => {
    expect(drawnHtml(await storedHtml(markdown, index))).not.toBe(drawnHtml(renderMarkdown(markdown)));
  });
});
