// Runs one piece of a user's model code away from the page. The shell serves this file with a
// policy that allows eval and nothing else (no requests, no imports), the page gives it no bridge,
// and the page ends the worker when the code overruns its time. Everything that touches the user's
// values (getters included) happens here, so only plain data goes back to the page.
//
// Page -> worker: { type: "evaluate", code, vars, bounds } then, when the code has an extractor,
//                 { type: "extract", value, bounds }.
// Worker -> page: { type: "request", request, hasExtractor }, { type: "extracted", json } or
//                 { type: "fault", fault, detail }.
// The request and the result go back as JSON text no longer than `bounds.answerChars`, a failure's
// text cut to `bounds.detailChars`: more would only cost the page time and memory. The page copies
// whatever is posted before it can look at it, so only this script posts: the code finds no
// postMessage, and the texts this script posts after the code has run come from its own copies of
// the built-ins that make them.
"use strict";

(function () {
  const post = self.postMessage.bind(self);
  for (let scope = self; scope !== null; scope = Object.getPrototypeOf(scope)) {
    if (Object.hasOwn(scope, "postMessage")) delete scope.postMessage;
  }
  const stringify = JSON.stringify;
  const toText = String;
  const sliceText = Function.prototype.call.bind(String.prototype.slice);
  let extractor = null;

  const absent = (value) => value === undefined || value === null;

  function errorText(error, bounds) {
    return sliceText(toText(error instanceof Error ? error.message : error), 0, bounds.detailChars);
  }

  // Texts and lists are substituted by the page; anything else is already its final text.
  function headerValue(value) {
    if (typeof value === "string" || Array.isArray(value)) return value;
    return String(value);
  }

  function describe(value, bounds) {
    if (typeof value !== "object" || value === null) return { type: "fault", fault: "notObject" };
    const request = value.request;
    if (typeof request !== "object" || request === null) return { type: "fault", fault: "noRequest" };
    const url = request.url;
    if (typeof url !== "string" || url.trim() === "") return { type: "fault", fault: "badUrl" };
    const method = request.method;
    if (!absent(method) && typeof method !== "string") return { type: "fault", fault: "badMethod" };
    const headers = request.headers;
    if (!absent(headers) && typeof headers !== "object") return { type: "fault", fault: "badHeaders" };
    const found = value.extractor;
    if (!absent(found) && typeof found !== "function") return { type: "fault", fault: "badExtractor" };
    extractor = absent(found) ? null : found;
    const body = request.body;
    // JSON's own idea of plain data: functions and undefined fall away, dates become texts.
    const described = stringify({
      url,
      method: absent(method) ? undefined : method,
      headers: absent(headers) ? [] : Object.keys(headers).map((name) => [name, headerValue(headers[name])]),
      body: absent(body) ? undefined : body,
    });
    if (described.length > bounds.answerChars) return { type: "fault", fault: "requestTooLarge" };
    return { type: "request", request: described, hasExtractor: extractor !== null };
  }

  function evaluate(code, vars, bounds) {
    try {
      // The closing parenthesis on its own line survives a trailing line comment.
      const piece = new Function("vars", '"use strict";\nreturn (\n' + code + "\n);");
      post(describe(piece(vars), bounds));
    } catch (error) {
      post({ type: "fault", fault: "evaluate", detail: errorText(error, bounds) });
    }
  }

  async function extract(value, bounds) {
    try {
      const json = stringify(await extractor(value));
      if (json !== undefined && json.length > bounds.answerChars) post({ type: "fault", fault: "resultTooLarge" });
      else post({ type: "extracted", json });
    } catch (error) {
      post({ type: "fault", fault: "extract", detail: errorText(error, bounds) });
    }
  }

  // A spare worker waits for its run: compiling and running a piece once now takes the engine's
  // first-use costs off that run.
  const warmBounds = { answerChars: 1024, detailChars: 64 };
  describe(new Function("vars", '"use strict";\nreturn ({ request: { url: "warm", headers: { A: vars.a } }, body: {} });')({ a: "" }), warmBounds);
  JSON.parse(JSON.stringify({ warm: [1] }));

  self.onmessage = (event) => {
    const message = event.data;
    if (message.type === "evaluate") evaluate(message.code, message.vars, message.bounds);
    else if (message.type === "extract" && extractor !== null) void extract(message.value, message.bounds);
  };
})();
