// @vitest-environment happy-dom
import { FakeStoreBus } from "../../test/fakeStoreBus";
import { loadStoresPage } from "../../test/loadPage";
import type { WorkflowMeta } from "../wiring/records";
import { watchToasts } from "../../test/toasts";
import type { FakeBridge } from "../../test/fakeBridge";

const DAY = 86_400_000;
const NOW = new Date(2026, 11, 14, 12, 0, 0).getTime();
const INDEX = "parvel2-workflows.json";
const APP = "parvel2-store.json";
const stats = { nodes: 4, edges: 1, images: 2, videos: 0, audios: 0, preview: [], cv: 1 };

const project = (id: string, name: string, extra: Partial<WorkflowMeta> = {}): WorkflowMeta => ({
  id,
  name,
  createdAt: NOW - 30 * DAY,
  updatedAt: NOW - 2 * DAY,
  stats: { ...stats, at: NOW - 2 * DAY },
  ...extra,
});

let bus: FakeStoreBus;

/** The home view of one window, drawn with the React of the page's own module set. */
async function showHome(index: WorkflowMeta[], setUp?: (bridge: ReturnType<FakeStoreBus["connect"]>) => void) {
  bus.seedFile(INDEX, { index });
  const bridge = bus.connect("main");
  bridge.handle("plugin:window|get_all_windows", () => ["main"]);
  setUp?.(bridge);
  const stores = await loadStoresPage(bridge);
  await stores.initStores();
  const testing = await import("@testing-library/react");
  const { HomeView } = await import("./HomeView");
  const onOpen = vi.fn();
  const toasts = watchToasts();
  const rendered = testing.render(<HomeView onOpen={onOpen} onOpenSettings={() => {}} />);
  await testing.act(async () => {});
  const storedIndex = async () => {
    await stores.flushStores();
    return bus.savedValue(INDEX, "index") as WorkflowMeta[];
  };
  const { fireEvent, act } = testing;
  return { ...rendered, fireEvent, act, bridge, stores, onOpen, storedIndex, toasts };
}

beforeEach(() => {
  bus = new FakeStoreBus();
  vi.useFakeTimers({ now: NOW, toFake: ["Date"] });
});
afterEach(async () => {
  (await import("@testing-library/react")).cleanup();
  vi.useRealTimers();
});

const cardNames = (section: HTMLElement) =>
  [...section.querySelectorAll(".project-card__name, .project-card__name-field")].map((el) => el.textContent || (el as HTMLInputElement).value);

describe("the home view's lists", () => {
  const index = [
    project("wf-1", "Alpha 草图", { pinned: true, tags: ["镜头"], updatedAt: NOW - 1000 }),
    project("wf-2", "alphabet", { tags: ["镜头", "配音"], createdAt: NOW - DAY }),
    project("wf-3", "贝塔", { pinned: true, updatedAt: NOW - 3 * DAY }),
  ];

  it("shows the counts, the chips, the pinned section and the sorted main section", async () => {
    const { container, getByText } = await showHome(index);
    expect(getByText("共 3 个项目 · 本周新建 1 个")).toBeTruthy();
    const chips = [...container.querySelectorAll(".home-chips .home-chip")].map((chip) => chip.textContent);
    expect(chips).toEqual(["全部 3", "置顶 2", "镜头 2", "配音 1"]);
    const pinned = container.querySelector<HTMLElement>('[data-section="pinned"]')!;
    expect(pinned.querySelector("h2")!.textContent).toBe("置顶 2");
    expect(cardNames(pinned)).toEqual(["Alpha 草图", "贝塔"]);
    const main = container.querySelector<HTMLElement>('[data-section="main"]')!;
    expect(main.querySelector("h2")!.textContent).toBe("全部项目 3 · 最近更新");
    expect(cardNames(main)).toEqual(["Alpha 草图", "alphabet", "贝塔"]);
    expect(main.querySelector('[data-project="wf-1"] .project-card__meta')!.textContent).toBe("刚刚 · 4 节点 · 2 图");
  });

  it("a card: times no date can hold (hand-edited) show as none, the tags sit on one line, three and +N", async () => {
    const tags = ["一二三四五六七八九十一二", "甲乙丙丁戊己庚辛壬癸子丑", "春夏秋冬东南西北上下左右", "镜头"];
    const edited = { ...project("wf-1", "手改", { tags }), createdAt: 1e20, updatedAt: "昨天" } as unknown as WorkflowMeta;
    const { container } = await showHome([edited]);
    const card = container.querySelector<HTMLElement>('[data-section="main"] [data-project="wf-1"]')!;
    expect(card.querySelector(".project-card__created")!.textContent).toBe("创建于 —");
    expect(card.querySelector(".project-card__meta")!.textContent).toBe("— · 4 节点 · 2 图");
    const chips = [...card.querySelectorAll(".project-card__tags > *")].map((chip) => [chip.textContent, chip.getAttribute("title")]);
    expect(chips).toEqual([...tags.slice(0, 3).map((tag) => [tag, tag]), ["+1", "镜头"]]);
  });

  it("a hand-edited tag of any length: its chips in the header and the info dialog cut it apart from their count and remove button, their tooltip tells it whole", async () => {
    const long = "超长标签".repeat(20);
    const { container, getByText, fireEvent } = await showHome([project("wf-1", "手改", { tags: [long, "镜头"] })]);
    // What the chip holds besides the tag text, which alone is cut.
    const chipOf = (within: Element) => {
      const chip = [...within.querySelectorAll<HTMLElement>(".home-chip")].find((element) => element.title === long)!;
      return { text: chip.querySelector(".home-chip__tag")!.textContent, rest: chip.textContent!.slice(long.length) };
    };
    expect(chipOf(container.querySelector(".home-chips")!)).toEqual({ text: long, rest: " 1" });
    expect(chipOf(container.querySelector(".project-card__tags")!)).toEqual({ text: long, rest: "" });

    fireEvent.click(container.querySelector('[aria-label="更多操作"]')!);
    fireEvent.click(getByText("项目信息"));
    const dialogTags = document.querySelector(".project-info__tags")!;
    expect(chipOf(dialogTags)).toEqual({ text: long, rest: "×" });
    expect(dialogTags.querySelector(".home-chip__tag [aria-label]")).toBeNull();
  });

  it("filters a search in capitals and the pinned chip under 筛选结果 without the sort label", async () => {
    const { container, getByPlaceholderText, getByText, fireEvent } = await showHome(index);
    fireEvent.change(getByPlaceholderText("搜索项目"), { target: { value: "ALPHA" } });
    fireEvent.click(getByText("置顶 2"));
    expect(container.querySelector('[data-section="pinned"]')).toBeNull();
    const main = container.querySelector<HTMLElement>('[data-section="main"]')!;
    expect(main.querySelector("h2")!.textContent).toBe("筛选结果 1");
    expect(cardNames(main)).toEqual(["Alpha 草图"]);

    fireEvent.change(getByPlaceholderText("搜索项目"), { target: { value: "不存在" } });
    expect(getByText("换个关键词,或清掉筛选条件试试。")).toBeTruthy();
    fireEvent.click(getByText("清空筛选"));
    expect(cardNames(container.querySelector<HTMLElement>('[data-section="main"]')!)).toHaveLength(3);
  });

  it("draws the first time in the columns of the view's width, the rows it shows, and then one row more", async () => {
    // A 1216 × 800 view: four columns; the four rows it shows (250 px cards, 16 px gaps), then one more.
    const box = { x: 0, y: 0, top: 0, left: 0, width: 1216, height: 800, right: 1216, bottom: 800 };
    const measured = vi.spyOn(Element.prototype, "getBoundingClientRect").mockReturnValue({ ...box, toJSON: () => box });
    try {
      const many = Array.from({ length: 40 }, (_, i) => project(`wf-${i + 1}`, `项目 ${i + 1}`));
      const { container, getByPlaceholderText, fireEvent } = await showHome(many);
      const rows = container.querySelector<HTMLElement>('[data-section="main"] .home-grid__rows')!;
      expect(rows.style.gridTemplateColumns).toBe("repeat(4, minmax(0, 1fr))");
      expect(rows.querySelectorAll(".project-card")).toHaveLength(16);
      await vi.waitFor(() => expect(rows.querySelectorAll(".project-card")).toHaveLength(20));

      // A search keystroke: the matching cards in sight first, the row beyond them after.
      fireEvent.change(getByPlaceholderText("搜索项目"), { target: { value: "项目" } });
      expect(rows.querySelectorAll(".project-card")).toHaveLength(16);
      await vi.waitFor(() => expect(rows.querySelectorAll(".project-card")).toHaveLength(20));
    } finally {
      measured.mockRestore();
    }
  });

  it("gives a card that shows another project after a search neither the old menu nor the old broken cover", async () => {
    const cover = (name: string) => ({ path: `/covers/${name}.png`, md5: name, ext: "png", name: `${name}.png`, kind: "image" as const });
    const { container, getByPlaceholderText, fireEvent } = await showHome([
      project("wf-1", "Alpha", { cover: cover("a") }),
      project("wf-2", "Beta", { cover: cover("b") }),
    ]);
    const main = container.querySelector<HTMLElement>('[data-section="main"]')!;
    const first = () => main.querySelector<HTMLElement>(".home-grid__cell")!;
    fireEvent.error(first().querySelector("img")!);
    fireEvent.click(first().querySelector('[aria-label="更多操作"]')!);
    expect(first().querySelector(".project-card__cover-media--broken")).not.toBeNull();
    expect(first().querySelector('[role="menu"]')).not.toBeNull();

    fireEvent.change(getByPlaceholderText("搜索项目"), { target: { value: "beta" } });
    expect(cardNames(main)).toEqual(["Beta"]);
    expect(first().querySelector("img")!.getAttribute("src")).toContain("b.png");
    expect(first().querySelector('[role="menu"]')).toBeNull();
  });

  it.each([
    ["its poster, holding no video file", (bridge: FakeBridge) => bridge.answer("ensure_video_poster", "/posters/clip.jpg"), "img", "clip.jpg"],
    ["the video itself when no poster can be had", (bridge: FakeBridge) => bridge.fail("ensure_video_poster", "无法生成封面"), "video", "clip.mp4"],
  ])("draws a video cover from %s", async (_case, poster, element, file) => {
    const cover = { path: "/data/clip.mp4", md5: "c", ext: "mp4", name: "clip.mp4", kind: "video" as const };
    const { container } = await showHome([project("wf-1", "视频", { cover })], poster);
    const drawn = await vi.waitFor(() => container.querySelector<HTMLElement>(`.project-card__cover ${element}`)!);
    expect(drawn.getAttribute("src")).toContain(file);
    expect(container.querySelectorAll(".project-card__cover img, .project-card__cover video")).toHaveLength(1);
  });

  it("focuses the search field on Ctrl+K", async () => {
    const { getByPlaceholderText, fireEvent } = await showHome(index);
    const event = new KeyboardEvent("keydown", { key: "k", code: "KeyK", ctrlKey: true, bubbles: true, cancelable: true });
    window.dispatchEvent(event);
    expect(document.activeElement).toBe(getByPlaceholderText("搜索项目"));
    expect(event.defaultPrevented).toBe(true);
    fireEvent.keyDown(getByPlaceholderText("搜索项目"), { key: "Escape" });
  });
});

describe("renaming", () => {
  const index = [project("wf-1", "甲", { pinned: true }), project("wf-2", "乙")];

  async function startRename(section: "pinned" | "main") {
    const home = await showHome(index);
    const card = home.container.querySelector<HTMLElement>(`[data-section="${section}"] [data-project="wf-1"]`)!;
    home.fireEvent.click(card.querySelector('[aria-label="更多操作"]')!);
    home.fireEvent.click(home.getByText("重命名"));
    return { ...home, field: card.querySelector<HTMLInputElement>(".project-card__name-field")! };
  }

  it("shows the field only in the section where it began, and Enter stores the trimmed name", async () => {
    const { container, field, fireEvent, storedIndex } = await startRename("pinned");
    expect(container.querySelectorAll(".project-card__name-field")).toHaveLength(1);
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: "  新名字 " } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect((await storedIndex()).find((e) => e.id === "wf-1")?.name).toBe("新名字");
  });

  it.each([
    ["blanks", "   ", "Enter"],
    ["Escape", "别的", "Escape"],
  ])("keeps the old name after %s", async (_what, typed, key) => {
    const { field, fireEvent, container, stores } = await startRename("main");
    fireEvent.change(field, { target: { value: typed } });
    fireEvent.keyDown(field, { key });
    expect(container.querySelector(".project-card__name-field")).toBeNull();
    expect(stores.getWorkflowIndex().find((e) => e.id === "wf-1")?.name).toBe("甲");
  });

  it("swallows the click of the press that ended the rename, not a later one", async () => {
    const { field, fireEvent, container, onOpen } = await startRename("main");
    const other = container.querySelector<HTMLElement>('[data-section="main"] [data-project="wf-2"]')!;
    fireEvent.pointerDown(other);
    fireEvent.blur(field);
    fireEvent.click(other);
    expect(onOpen).not.toHaveBeenCalled();
    fireEvent.pointerDown(other);
    fireEvent.click(other);
    await vi.waitFor(() => expect(onOpen).toHaveBeenCalledWith("wf-2"));
  });
});

describe("opening", () => {
  it("leaves a project whose folder is gone closed, as a new window would, and makes no folder for it", async () => {
    const { container, fireEvent, onOpen, toasts, bridge } = await showHome([project("wf-1", "甲"), project("wf-2", "乙")], (bridge) =>
      bridge.handle("workflow_exists", ({ workflowId }) => workflowId !== "wf-2"),
    );
    fireEvent.click(container.querySelector('[data-section="main"] [data-project="wf-2"]')!);
    await vi.waitFor(() => expect(toasts()).toMatchObject([{ type: "error", title: "工作流不存在: wf-2" }]));
    fireEvent.click(container.querySelector('[data-section="main"] [data-project="wf-1"]')!);
    await vi.waitFor(() => expect(onOpen).toHaveBeenCalledWith("wf-1"));
    expect(onOpen).toHaveBeenCalledTimes(1);
    expect(bridge.calls.filter((call) => call.command === "plugin:store|load").map((call) => call.args.path)).not.toContain("canvases/wf-2/canvas.json");
  });
});

describe("a project list that cannot be read", () => {
  it("says so instead of showing no projects, and makes no project that no list would show", async () => {
    bus.setFailing(INDEX, "load");
    const home = await showHome([project("wf-1", "甲")]);
    bus.setFailing(INDEX, "load", false);
    expect(home.getAllByText("项目列表无法读取")).toHaveLength(2);
    expect(home.getByRole("alert").textContent).toContain("已有项目的文件都还在");
    expect(home.queryByText(/共 0 个项目/)).toBeNull();

    home.fireEvent.click(home.getByText("＋ 新建项目"));
    await home.act(async () => home.fireEvent.click(home.getByText("创建")));
    expect(home.toasts()).toMatchObject([{ type: "error", title: "项目列表无法读取，不能新建项目" }]);
    expect(home.onOpen).not.toHaveBeenCalled();
    expect(await home.storedIndex()).toEqual([project("wf-1", "甲")]);
  });
});

describe("deleting", () => {
  async function confirmDelete(index: WorkflowMeta[], setUp?: Parameters<typeof showHome>[1]) {
    const home = await showHome(index, setUp);
    const card = home.container.querySelector<HTMLElement>('[data-project="wf-1"]')!;
    home.fireEvent.click(card.querySelector('[aria-label="更多操作"]')!);
    home.fireEvent.click(home.getByText("删除"));
    expect(home.getByText("确定删除「甲」？")).toBeTruthy();
    await home.act(async () => home.fireEvent.click(home.getByRole("button", { name: "删除" })));
    return home;
  }

  it("keeps the only project with a toast that stays", async () => {
    const { toasts, bridge, container } = await confirmDelete([project("wf-1", "甲")]);
    expect(toasts()).toMatchObject([{ type: "error", title: "至少保留一个项目", duration: Infinity }]);
    expect(bridge.callsOf("remove_workflow")).toEqual([]);
    expect(container.querySelector('[data-project="wf-1"]')).not.toBeNull();
    expect(container.querySelector('[role="dialog"]')).toBeNull();
  });

  it("shows the core's refusal and keeps the card", async () => {
    const refusal = "工作流 wf-1 正在其他窗口打开,请先关闭后再删除";
    const { toasts, container } = await confirmDelete([project("wf-1", "甲"), project("wf-2", "乙")], (bridge) =>
      bridge.fail("remove_workflow", refusal),
    );
    expect(toasts()).toMatchObject([{ type: "error", title: refusal, duration: Infinity }]);
    expect(container.querySelector('[data-project="wf-1"]')).not.toBeNull();
  });

  it("removes the card once the folder is gone", async () => {
    const { container, storedIndex } = await confirmDelete([project("wf-1", "甲"), project("wf-2", "乙")], (bridge) =>
      bridge.answer("remove_workflow", null),
    );
    expect(container.querySelector('[data-project="wf-1"]')).toBeNull();
    expect((await storedIndex()).map((e) => e.id)).toEqual(["wf-2"]);
  });
});

describe("a new project", () => {
  it("is offered the first free name, created, remembered as last and opened", async () => {
    const { getByText, getByPlaceholderText, fireEvent, onOpen, act, stores } = await showHome([
      project("wf-1", "新建项目1"),
      project("wf-3", "新建项目3"),
    ]);
    fireEvent.click(getByText("＋ 新建项目"));
    const field = getByPlaceholderText("项目名称") as HTMLInputElement;
    expect(field.value).toBe("新建项目2");
    fireEvent.change(field, { target: { value: "   " } });
    await act(async () => fireEvent.keyDown(field, { key: "Enter" }));
    await vi.waitFor(() => expect(onOpen).toHaveBeenCalledOnce());
    const id = onOpen.mock.calls[0]![0] as string;
    expect(stores.getWorkflowIndex().find((e) => e.id === id)?.name).toBe("新建项目2");
    expect(stores.getStoreValue("last-workflow")).toBe(id);
  });
});

describe("project information", () => {
  it("refuses a ninth tag, cuts a long one to 12 characters and saves description and pin", async () => {
    const eight = ["1", "2", "3", "4", "5", "6", "7"];
    const home = await showHome([project("wf-1", "甲", { tags: eight })]);
    home.fireEvent.click(home.container.querySelector('[aria-label="更多操作"]')!);
    home.fireEvent.click(home.getByText("项目信息"));
    const tagField = home.getByPlaceholderText("加标签") as HTMLInputElement;
    home.fireEvent.change(tagField, { target: { value: "一二三四五六七八九十甲乙丙丁戊" } });
    home.fireEvent.keyDown(tagField, { key: "Enter" });
    home.fireEvent.change(tagField, { target: { value: "九" } });
    home.fireEvent.keyDown(tagField, { key: "Enter" });
    expect(home.toasts()).toMatchObject([{ type: "error", title: "最多 8 个标签" }]);
    expect(tagField.value).toBe("九");
    home.fireEvent.change(home.getByPlaceholderText("一句话说明这个项目在做什么"), { target: { value: " 说明 " } });
    home.fireEvent.click(home.getByRole("switch"));
    home.fireEvent.click(home.getByText("保存"));
    expect((await home.storedIndex())[0]).toMatchObject({
      description: "说明",
      tags: [...eight, "一二三四五六七八九十甲乙"],
      pinned: true,
    });
  });
});

describe("a very long description", () => {
  const openInfo = async (description: string) => {
    const home = await showHome([project("wf-1", "甲", { description })]);
    home.fireEvent.click(home.container.querySelector('[aria-label="更多操作"]')!);
    home.fireEvent.click(home.getByText("项目信息"));
    return { home, field: home.getByPlaceholderText("一句话说明这个项目在做什么") as HTMLTextAreaElement };
  };

  it("of 5 MB (hand-edited): the card draws its start, the field its first 1,000 units with a note, and saving untouched keeps it whole", async () => {
    const huge = "夜景🎬".repeat(1_250_000);
    const { home, field } = await openInfo(huge);
    const drawn = home.container.querySelector(".project-card__description")!.textContent!;
    expect(drawn.length).toBeLessThanOrEqual(200);
    expect(huge.startsWith(drawn.slice(0, -1))).toBe(true);
    expect(field.value).toBe("夜景🎬".repeat(250));
    expect(field.maxLength).toBe(1000);
    expect(home.getByRole("note").textContent).toBe("描述共 5000000 字，这里只显示前 1000 字；不改动描述时保存，原文保留");
    home.fireEvent.click(home.getByText("保存"));
    expect((await home.storedIndex())[0]!.description).toBe(huge);
  });

  it("pasted: the field takes what fits, cut between whole characters, says so and saves that", async () => {
    const { home, field } = await openInfo("开头");
    field.setSelectionRange(2, 2);
    home.fireEvent.paste(field, { clipboardData: { getData: () => "🎬".repeat(600) } });
    expect(field.value).toBe(`开头${"🎬".repeat(499)}`);
    expect(field.selectionStart).toBe(field.value.length);
    expect(home.toasts()).toMatchObject([{ type: "warning", title: "描述最多 1000 字，粘贴内容超出的部分没有放进来" }]);
    home.fireEvent.click(home.getByText("保存"));
    expect((await home.storedIndex())[0]!.description).toBe(field.value);
  });
});

describe("the statistics refresh", () => {
  it("reads new statistics for stats of version 0 and for a cover without kind", async () => {
    const at = NOW - 2 * DAY;
    const data = { nodes: [{ id: "t", type: "text", position: { x: 0, y: 0 } }], edges: [] };
    for (const id of ["wf-1", "wf-2", "wf-3"]) bus.seedFile(`canvases/${id}/canvas.json`, { data });
    const coverWithoutKind = { path: "/c.png", md5: "c", ext: "png", name: "c.png" } as WorkflowMeta["cover"];
    const { storedIndex, container } = await showHome([
      project("wf-1", "甲", { stats: { ...stats, cv: 0, at } }),
      project("wf-2", "乙", { cover: coverWithoutKind }),
      project("wf-3", "丙"),
    ]);
    await vi.waitFor(async () => {
      const stored = await storedIndex();
      expect(stored.map((e) => [e.stats?.nodes, e.stats?.cv, e.cover])).toEqual([
        [1, 1, undefined],
        [1, 1, undefined],
        [4, 1, undefined],
      ]);
    });
    expect(container.querySelector('[data-project="wf-1"] .project-card__meta')!.textContent).toBe("2 天前 · 1 节点 · 0 图");
  });
});
