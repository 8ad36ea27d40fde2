// What the large-text benchmark runs inside the page. "End of a frame": a task posted from that
// frame's animation callback, which runs once the frame has been drawn.

/** The blocks of a list that lie in its view, and how many of them show text. */
const IN_VIEW = `
  const inView = (list) => {
    const box = list.getBoundingClientRect();
    const blocks = [...list.querySelectorAll("[data-block]")].filter((block) => {
      const r = block.getBoundingClientRect();
      return r.bottom > box.top && r.top < box.bottom;
    });
    const withText = blocks.filter((block) => block.textContent.trim() !== "");
    return { blocks: blocks.length, withText: withText.length, first: blocks[0]?.dataset.block ?? null, text: withText.map((b) => b.textContent).join(" ") };
  };
  const afterFrame = (check, limitMs) => new Promise((resolve) => {
    const started = performance.now();
    const poll = () => {
      const seen = check();
      if (seen) return void setTimeout(() => resolve({ end: performance.now(), seen }), 0);
      if (performance.now() - started > limitMs) return void resolve({ end: null, seen: null });
      requestAnimationFrame(poll);
    };
    requestAnimationFrame(poll);
  });
`;

/**
 * The moments of an opening, each the first time it is seen after the click: the page switching to
 * the canvas, the workflow's document in the canvas store, the canvas component drawn, the text
 * node drawn and its large-text list mounted, the viewport placed, the view ready (its loading
 * cover gone), and the bridge calls made (each command's first call, sent and answered). DOM changes are seen by an observer,
 * so a moment is the end of the task that made it; the store's by its subscription.
 */
const WATCH_STAGES = `
  const watchStages = (workflowId) => {
    const seen = {};
    const calls = new Map();
    let started = false;
    let farSeen = false;
    const mark = (name) => {
      if (started && !(name in seen)) seen[name] = performance.now();
    };
    const look = () => {
      if (!started) return;
      if (document.querySelector('[data-page="app"]')?.dataset.view === "canvas") mark("canvas view");
      const view = document.querySelector(".canvas-view");
      if (view?.dataset.canvasWorkflow === workflowId) mark("canvas view mounted");
      if (view?.querySelector(".react-flow__viewport")) mark("canvas component drawn");
      // The view opens at the far zoom and is placed nearer (the workflow's text node fitted).
      const band = document.documentElement.style.getPropertyValue("--zoom-band");
      if (view?.dataset.canvasWorkflow === workflowId && band === "far") farSeen = true;
      if (farSeen && band !== "far") mark("viewport placed");
      const node = view?.querySelector('.react-flow__node[data-id="t"]');
      if (node) mark("text node drawn");
      if (node?.querySelector(".large-text")) mark("large-text list mounted");
      if (node?.querySelector(".large-text [data-block]")) mark("blocks in the list");
      if (view?.dataset.ready === "true") mark("view ready");
    };
    const observer = new MutationObserver(look);
    const store = window.__PARVEL_AUTOMATION__?.canvasStore;
    const unsubscribe = store?.subscribe((state) => {
      if (state.workflowId === workflowId && state.nodes.length > 0) mark("document in the store");
    }) ?? (() => {});
    const onCall = (event) => {
      if (!started) return;
      const meta = String(event.lastEventId);
      const space = meta.indexOf(" ");
      const id = meta.slice(0, space);
      if (event.type === "parvel:call") calls.set(id, { command: meta.slice(space + 1), sent: performance.now(), answered: null });
      else if (calls.has(id) && calls.get(id).answered === null) calls.get(id).answered = performance.now();
    };
    document.addEventListener("parvel:call", onCall);
    document.addEventListener("parvel:answer", onCall);
    return {
      start(at) {
        started = true;
        seen["click"] = at;
        observer.observe(document.documentElement, { subtree: true, childList: true, attributes: true, attributeFilter: ["data-view", "data-canvas-workflow", "data-ready", "style", "class"] });
        look();
      },
      stop() {
        observer.disconnect();
        unsubscribe();
        document.removeEventListener("parvel:call", onCall);
        document.removeEventListener("parvel:answer", onCall);
        const first = new Map();
        for (const call of calls.values()) if (!first.has(call.command)) first.set(call.command, call);
        return { seen, calls: [...first.values()] };
      },
    };
  };
`;

/**
 * Armed before the click on the workflow's card: answers the click's event time, when the
 * block-index call's answer had arrived whole (its bytes read by the page from the request that
 * collects them: requests to the bridge's own scheme leave no resource timing) and the end of the first frame with text in view in the
 * text node.
 */
export const WATCH_OPEN = `${IN_VIEW}${WATCH_STAGES}
  const [selector, workflowId, limitMs] = arguments;
  const readBytes = Response.prototype.arrayBuffer;
  let answer = null;
  let collect = null;
  Response.prototype.arrayBuffer = function () {
    const reading = readBytes.call(this);
    // The index is the open's answer of bytes: collected under its ticket (or, from an older
    // build, the call's own response). Its head has arrived when the body is asked for.
    if (this.url.includes("/__answer/") || this.url.includes("/__ipc/text_block_index")) {
      const head = performance.now();
      reading.then((bytes) => {
        if (answer !== null) return;
        answer = performance.now();
        collect = { head, bytes: bytes.byteLength };
      });
    }
    return reading;
  };
  const stages = watchStages(workflowId);
  window.__benchOpen = new Promise((resolve) => {
    addEventListener("click", (event) => {
      const click = event.timeStamp;
      stages.start(click);
      afterFrame(() => {
        const list = document.querySelector(selector);
        const seen = list && inView(list);
        return seen && seen.withText > 0 ? seen : null;
      }, limitMs).then(async ({ end, seen }) => {
        Response.prototype.arrayBuffer = readBytes;
        // The view's loading cover stays over the canvas until the view is ready, which may come
        // after the text: the stages go on until then.
        await afterFrame(() => document.querySelector(".canvas-view")?.dataset.ready === "true" || null, limitMs);
        resolve(JSON.stringify({ click, end, seen, stages: stages.stop(), call: answer === null ? null : { start: click, answer, ...collect } }));
      });
    }, { capture: true, once: true });
  });
`;

/**
 * The same number of bytes as the block-index answer, fetched as an asset: the stored text's first
 * bytes through the asset protocol (a byte range of the file), from the head to the last byte.
 */
export const ASSET_FETCH = `
  const [address, bytes, done] = arguments;
  fetch(address, { headers: { Range: "bytes=0-" + (bytes - 1) } }).then(async (response) => {
    const head = performance.now();
    const body = await response.arrayBuffer();
    done(JSON.stringify({ ms: performance.now() - head, bytes: body.byteLength, status: response.status }));
  }, (error) => done(JSON.stringify({ error: String(error) })));
`;

/**
 * Moves the list's scroll position to a fraction of its range (1: the end), as a drag of its scroll
 * bar would, and answers the time from the move to the end of the first frame showing text in view
 * that was not in view before.
 */
export const JUMP = `${IN_VIEW}
  const [selector, fraction, limitMs, done] = arguments;
  const list = document.querySelector(selector);
  const before = inView(list).first;
  // A text all in view (a comment taking no room leaves a line or two) has nothing to jump through.
  if (list.scrollHeight <= list.clientHeight) return done(JSON.stringify({ ms: null, allInView: true, seen: inView(list) }));
  const start = performance.now();
  list.scrollTop = fraction >= 1 ? list.scrollHeight : fraction * (list.scrollHeight - list.clientHeight);
  afterFrame(() => {
    const seen = inView(list);
    return seen.withText > 0 && seen.first !== before ? seen : null;
  }, limitMs).then(({ end, seen }) => done(JSON.stringify({ ms: end === null ? null : end - start, seen, top: list.scrollTop, range: list.scrollHeight - list.clientHeight })));
`;

/**
 * Sets the inline text node's text through the canvas store (as a commit of its editor does) and
 * answers the time to the end of the first frame whose blocks in view show the new text (`mark`).
 */
export const SET_INLINE = `${IN_VIEW}
  const [nodeId, text, mark, limitMs, done] = arguments;
  const store = window.__PARVEL_AUTOMATION__.canvasStore;
  const start = performance.now();
  store.getState().updateNodeData(nodeId, { content: text });
  afterFrame(() => {
    const list = document.querySelector('.react-flow__node[data-id="' + nodeId + '"] .text-node__scroll');
    const seen = list && inView(list);
    return seen && seen.text.includes(mark) ? seen : null;
  }, limitMs).then(({ end, seen }) => done(JSON.stringify({ ms: end === null ? null : end - start, blocks: seen?.blocks ?? 0 })));
`;

/**
 * The longest time between two animation frames since it was armed or last taken: how long the page
 * was held from drawing. Armed once per page; `take()` answers and starts a new stretch.
 */
export const WATCH_FRAMES = `
  if (!window.__benchFrames) {
    let last = null;
    let longest = 0;
    const tick = (now) => {
      if (last !== null) longest = Math.max(longest, now - last);
      last = now;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    window.__benchFrames = {
      take() {
        const taken = longest;
        longest = 0;
        return taken;
      },
    };
  }
  window.__benchFrames.take();
`;

export const TAKE_FRAMES = "return window.__benchFrames.take();";
