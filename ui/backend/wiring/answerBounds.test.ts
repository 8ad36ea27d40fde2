// @vitest-environment happy-dom
// Every backend answer, as each caller asks for it, read no further than what its endpoint answers.
import { backendTestBed, endlessBody, ENDLESS_CHUNK_BYTES } from "../../test/fakeBackend";

const MANIFEST_PATH = "/api/app/download/agent-latest.json";
const KB = 1024;
const MB = 1024 * KB;
/** The page stops at the chunk that crosses the bound; the stream has pulled one more ahead of it. */
const readUpTo = (bound: number) => bound + 2 * ENDLESS_CHUNK_BYTES;
const TOO_LARGE = (size: string) => ({ name: "ApiError", message: `后端返回的内容过大（超过 ${size}），未读取` });

const bed = backendTestBed();
type Api = Awaited<ReturnType<typeof bed.open>>["api"];

const catalogueAfterFetch = async (api: Api) => {
  await api.fetchModelCatalogue();
  return api.getModelCatalogue();
};

describe("an answer that never ends", () => {
  it.each<[string, string, string, (api: Api) => Promise<unknown>, number, unknown]>([
    // The catalogue's failures are silent: the pickers keep what they had.
    ["the model catalogue", "GET", "/api/models", catalogueAfterFetch, 8 * MB, null],
    ["the wallet", "GET", "/api/wallet", (api) => api.fetchWallet(), MB, TOO_LARGE("1 MB")],
    ["the daily consumption", "GET", "/api/wallet/consume/daily", (api) => api.fetchDailyConsumption(30), MB, TOO_LARGE("1 MB")],
    ["a task's status", "GET", "/api/media/status", (api) => api.fetchMediaTaskStatus("42"), MB, TOO_LARGE("1 MB")],
    ["a generation request", "POST", "/api/media/m/generate", (api) => api.createMediaTask("m", {}, "k"), MB, TOO_LARGE("1 MB")],
    ["the login", "POST", "/api/auth/email-login", (api) => api.emailLogin("a@b.cn", "secret-123"), MB, TOO_LARGE("1 MB")],
    ["the agent's package manifest", "GET", MANIFEST_PATH, (api) => api.apiRequest(MANIFEST_PATH, { anonymous: true }), MB, TOO_LARGE("1 MB")],
  ])("to %s is refused, read no further than its bound", async (_what, method, path, call, bound, outcome) => {
    const { stream, seen } = endlessBody();
    bed.backend.on(method, path, { stream });
    const { api } = await bed.open({ "auth-token": "u" });
    const result = await call(api).catch((error: unknown) => error);
    expect(result).toMatchObject(outcome as object);
    expect(seen.cancelled).toBe(true);
    expect(seen.bytes).toBeGreaterThan(bound * 0.9);
    expect(seen.bytes).toBeLessThanOrEqual(readUpTo(bound));
  });

  it("as an error is told by its start, read no further than an error message can run", async () => {
    const { stream, seen } = endlessBody();
    bed.backend.on("GET", "/api/wallet", { status: 502, stream });
    const { api } = await bed.open();
    const error = await api.fetchWallet().catch((failure: unknown) => failure);
    expect(error).toMatchObject({ name: "ApiError", status: 502, detail: `{"text":"${"a".repeat(491)}` });
    expect(seen.cancelled).toBe(true);
    expect(seen.bytes).toBeLessThanOrEqual(readUpTo(64 * KB));
  });
});

describe("a long catalogue", () => {
  // A model as the backend lists it: its logo inline, about 12 KB.
  const model = (code: string) => ({ code, name: code, type: "IMAGE", enabled: true, icon: `data:image/png;base64,${"A".repeat(12 * KB)}` });
  const catalogue = (models: number) => Array.from({ length: models }, (_, i) => model(`m${i}`));

  it("of a few hundred models with their logos is taken whole", async () => {
    bed.backend.on("GET", "/api/models", { body: catalogue(400) });
    const { api } = await bed.open();
    expect((await catalogueAfterFetch(api))?.all).toHaveLength(400);
  });

  it("past its bound leaves the catalogue the pickers have", async () => {
    bed.backend.on("GET", "/api/models", { body: catalogue(2) });
    const { api } = await bed.open();
    await api.fetchModelCatalogue();
    bed.backend.on("GET", "/api/models", { body: catalogue(700) });
    expect((await catalogueAfterFetch(api))?.all).toHaveLength(2);
  });
});
