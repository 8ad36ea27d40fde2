// Generation tasks and how each one runs: the progress steps pushed over the socket, then the
// outcome a test chose (results, failed items, a refund, a task that vanishes or never ends).

/** What a task does unless a test says otherwise; `results` null: the request's `n`, else 1. */
export const DEFAULT_OUTCOME = Object.freeze({
  results: null,
  failedItems: [],
  refundAmount: 0,
  vanish: false,
  never: false,
  progress: [],
  stepMs: 1000,
  // Results at an address announcing 3 GiB that streams without end.
  endless: false,
});

const ENDLESS_EXTENSION = { image: "png", video: "mp4", audio: "mp3" };

export class Tasks {
  /**
   * `push(task)` tells the task's owner of a change; `files` makes results; `fileUrl(name)` addresses
   * one, `endlessUrl(name)` an endless one.
   */
  constructor({ files, wallet, push, fileUrl, endlessUrl }) {
    Object.assign(this, { files, wallet, push, fileUrl, endlessUrl });
    this.byId = new Map();
    this.timers = new Set();
  }

  create({ account, model, kind, params, deduct, key, outcome }) {
    const id = String(1000 + this.byId.size + 1);
    const requested = Number.parseInt(params.n, 10);
    const task = {
      id,
      account,
      model,
      kind,
      key,
      deduct,
      paramKeys: Object.keys(params),
      outcome: { ...DEFAULT_OUTCOME, ...outcome, results: outcome.results ?? (requested > 0 ? requested : 1) },
      status: "PENDING",
      progress: 0,
      items: null,
      resultUrls: [],
      refundAmount: 0,
      createTime: new Date().toISOString(),
      finishTime: null,
    };
    this.byId.set(id, task);
    this.#run(task);
    return task;
  }

  get(id) {
    return this.byId.get(id) ?? null;
  }

  /** Gives a task a new outcome and runs it again from its first progress step. */
  change(task, outcome) {
    task.outcome = { ...task.outcome, ...outcome };
    task.status = "RUNNING";
    this.#run(task);
  }

  #later(ms, action) {
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      action();
    }, ms);
    this.timers.add(timer);
    return timer;
  }

  #run(task) {
    clearTimeout(task.timer);
    const steps = task.outcome.progress;
    const step = (index) => {
      if (index < steps.length) {
        const progress = steps[index];
        const items = task.outcome.results > 1 ? Array.from({ length: task.outcome.results }, (_, i) => ({ seq: i + 1, status: "RUNNING", progress, resultUrl: null })) : null;
        Object.assign(task, { status: "RUNNING", progress, items });
        this.push(task);
        task.timer = this.#later(task.outcome.stepMs, () => step(index + 1));
      } else if (!task.outcome.never) {
        // Files still being made when the stand-in closes lose their folder: no news then.
        this.#finish(task).catch((error) => this.closed || console.error(`[backend] task ${task.id}: ${error.message}`));
      }
    };
    task.timer = this.#later(steps.length ? task.outcome.stepMs : 0, () => step(0));
  }

  async #finish(task) {
    const { results, failedItems, refundAmount } = task.outcome;
    if (refundAmount > 0) return this.#refunded(task, refundAmount);
    const items = [];
    for (let seq = 1; seq <= results; seq++) {
      if (failedItems.includes(seq)) items.push({ seq, status: "REFUNDED", progress: 0, resultUrl: null });
      else items.push({ seq, status: "SUCCESS", progress: 100, resultUrl: await this.#resultUrl(task, seq) });
    }
    const failed = items.filter((item) => item.status === "REFUNDED").length;
    if (failed === items.length) return this.#refunded(task, task.deduct);
    // A failed item gives back its share of the charge.
    if (failed) this.wallet.refund(Math.round((task.deduct * failed) / items.length));
    Object.assign(task, {
      status: "SUCCESS",
      progress: 100,
      items: items.length > 1 ? items : null,
      resultUrls: items.filter((item) => item.resultUrl).map((item) => item.resultUrl),
      finishTime: new Date().toISOString(),
    });
    this.push(task);
  }

  async #resultUrl(task, seq) {
    if (task.outcome.endless) return this.endlessUrl(`task-${task.id}-${seq}.${ENDLESS_EXTENSION[task.kind]}`);
    return this.fileUrl(await this.files.make(task.kind, `task-${task.id}`));
  }

  #refunded(task, amount) {
    this.wallet.refund(amount);
    Object.assign(task, { status: "REFUNDED", refundAmount: amount, finishTime: new Date().toISOString() });
    this.push(task);
  }

  /** The status record of the status endpoint and of push messages. */
  static statusOf(task) {
    return {
      id: task.id,
      model: task.model,
      status: task.status,
      progress: task.progress,
      resultUrls: task.resultUrls,
      resultUrl: task.resultUrls[0] ?? null,
      ...(task.items && { items: task.items }),
      ...(task.refundAmount > 0 && { refundAmount: task.refundAmount }),
      resultType: task.kind.toUpperCase(),
      createTime: task.createTime,
      finishTime: task.finishTime,
    };
  }

  /** What tests read of the tasks: never the owner's secrets. */
  list() {
    return [...this.byId.values()].map((task) => ({
      ...Tasks.statusOf(task),
      user: task.account.email,
      idempotencyKey: task.key,
      deduct: task.deduct,
      paramKeys: task.paramKeys,
    }));
  }

  close() {
    this.closed = true;
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
  }
}
