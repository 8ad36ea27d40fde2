// The part of the sandbox that runs inside the code's engine, set up before the user's code with
// the engine's own built-ins, which it keeps: code that replaces JSON.stringify later does not
// change the texts made here. The worker hands this function's source to the engine, so it uses
// nothing from outside its own body. Everything that touches the user's values (getters included)
// happens in here, so only JSON text leaves the engine.
//
// Answers are the worker's messages to the page as JSON text: { type: "request", request,
// hasExtractor }, { type: "extracted", json } or { type: "fault", fault, detail }, where the request
// and the result are JSON text no longer than `answerChars`, a failure's text is cut to
// `detailChars`, and a timer the code called is named as it is.

export function sandboxGuest() {
  "use strict";
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const toText = String;
  const makeFunction = Function;
  const keysOf = Object.keys;
  const resolved = Promise.resolve.bind(Promise);
  const sliceText = Function.prototype.call.bind(String.prototype.slice);
  const mapList = Function.prototype.call.bind(Array.prototype.map);
  const thenOf = Function.prototype.call.bind(Promise.prototype.then);
  const isList = Array.isArray;
  const includes = Function.prototype.call.bind(Array.prototype.includes);
  const match = Function.prototype.call.bind(RegExp.prototype.exec);
  const OutOfMemory = (globalThis as any).InternalError;
  const NotDefined = ReferenceError;
  // The engine has none of these; code that calls one is told so, not just that the name is unknown.
  const timers = ["setTimeout", "setInterval", "setImmediate", "clearTimeout", "clearInterval", "clearImmediate", "requestAnimationFrame", "cancelAnimationFrame", "requestIdleCallback", "cancelIdleCallback"];
  const notDefinedName = /^'([^']+)' is not defined$/;
  let extractor: ((value: unknown) => unknown) | null = null;
  let settled: string | null = null;

  const absent = (value: unknown) => value === undefined || value === null;
  const fault = (kind: string, detail?: string) => stringify({ type: "fault", fault: kind, detail });

  function missingTimer(error: unknown): string | null {
    if (!(error instanceof NotDefined)) return null;
    const name = match(notDefinedName, (error as Error).message)?.[1];
    return name !== undefined && includes(timers, name) ? name : null;
  }

  function failure(kind: string, error: unknown, detailChars: number): string {
    // The engine's own error for an allocation past the run's bound.
    if (error instanceof OutOfMemory && (error as Error).message === "out of memory") return fault("memory");
    const timer = missingTimer(error);
    if (timer !== null) return fault("noTimer", timer);
    return fault(kind, sliceText(toText(error instanceof Error ? error.message : error), 0, detailChars));
  }

  // Texts and lists are substituted by the page; anything else is already its final text.
  function headerValue(value: unknown) {
    if (typeof value === "string" || isList(value)) return value;
    return toText(value);
  }

  function describe(value: any, answerChars: number): string {
    if (typeof value !== "object" || value === null) return fault("notObject");
    const request = value.request;
    if (typeof request !== "object" || request === null) return fault("noRequest");
    const url = request.url;
    if (typeof url !== "string" || url.trim() === "") return fault("badUrl");
    const method = request.method;
    if (!absent(method) && typeof method !== "string") return fault("badMethod");
    const headers = request.headers;
    if (!absent(headers) && typeof headers !== "object") return fault("badHeaders");
    const found = value.extractor;
    if (!absent(found) && typeof found !== "function") return fault("badExtractor");
    extractor = absent(found) ? null : found;
    const body = request.body;
    // JSON's own idea of plain data: functions and undefined fall away, dates become texts.
    const described = stringify({
      url,
      method: absent(method) ? undefined : method,
      headers: absent(headers) ? [] : mapList(keysOf(headers), (name: string) => [name, headerValue(headers[name])]),
      body: absent(body) ? undefined : body,
    });
    if (described.length > answerChars) return fault("requestTooLarge");
    return stringify({ type: "request", request: described, hasExtractor: extractor !== null });
  }

  function extracted(value: unknown, answerChars: number): string {
    const json = stringify(value);
    if (json !== undefined && json.length > answerChars) return fault("resultTooLarge");
    return stringify({ type: "extracted", json });
  }

  return {
    evaluate(code: string, varsJson: string, answerChars: number, detailChars: number): string {
      try {
        // The closing parenthesis on its own line survives a trailing line comment.
        const piece = makeFunction("vars", '"use strict";\nreturn (\n' + code + "\n);");
        return describe(piece(parse(varsJson)), answerChars);
      } catch (error) {
        return failure("evaluate", error, detailChars);
      }
    },

    /**
     * Calls the extractor at once; its result is awaited through the engine's jobs, which the
     * worker runs next. The answer is then read with `settled`.
     */
    extract(valueJson: string, answerChars: number, detailChars: number): void {
      settled = null;
      try {
        const result = (extractor as (value: unknown) => unknown)(parse(valueJson));
        thenOf(
          resolved(result),
          (value: unknown) => {
            try {
              settled = extracted(value, answerChars);
            } catch (error) {
              settled = failure("extract", error, detailChars);
            }
          },
          (error: unknown) => {
            settled = failure("extract", error, detailChars);
          },
        );
      } catch (error) {
        settled = failure("extract", error, detailChars);
      }
    },

    /** The extractor's answer once its result has settled, else null. */
    settled(): string | null {
      return settled;
    },
  };
}
