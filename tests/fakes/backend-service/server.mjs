#!/usr/bin/env node
// Stand-in for the backend service, for tests: `node server.mjs --port 0` listens on 127.0.0.1
// (port 0: one the system picks), prints its base address ("http://127.0.0.1:PORT") as the first
// line of its output and one line per request after it (tokens and passwords redacted), and
// ends on SIGTERM or SIGINT.
//
// It speaks the backend's endpoints (/api/auth/guest, /api/auth/email-login, /api/auth/me,
// /api/users/me, /api/users/me/password, /api/models, /api/media/{model}/generate with
// "Idempotency-Key", /api/media/status, /api/wallet, /api/wallet/consume/daily|hourly,
// /api/translate) and the push socket /ws/chat?token=..., with error bodies {message, code}.
// It answers CORS preflights from the origin app://localhost only. It starts with one image
// ("gpt-image-2"), one video ("MiniMax-H3") and one audio ("voice-enrollment") model and a balance
// of 100; results are real files made with ffmpeg and served under /files/.
//
// Control path (JSON; refused when the request carries an Origin, as a page's would):
//   PUT  /__control/models           [model records]  replaces the catalogue, pushes {"type":"models"}
//   PUT  /__control/balance          {balance}
//   PUT  /__control/outcome          what tasks created from now on do (keys below)
//   PUT  /__control/tasks/{id}       the same for one existing task, which runs again from its start
//   GET  /__control/tasks            the tasks: status record, user, idempotencyKey, deduct, paramKeys
//   POST /__control/generate-faults  [fault...] one per coming generate request, in order:
//                                    {"fault":"hang"} (task made, answer never sent),
//                                    {"fault":"drop"} (task made, connection closed unanswered),
//                                    {"code":40100|40101|40102|40201|40300} (that error answer),
//                                    {"status":500-599,"message":text} (a server error with it)
//   POST /__control/expire-tokens    {"kind":"user"|"guest","code":40101|40102}: every token of
//                                    the kind handed out so far answers that code; their sockets close
//   POST /__control/push             {message}: sent to every open socket as it is (text or JSON)
//   GET  /__control/sockets          the open sockets, by token label ("guest-1", "user-2")
//   GET  /__control/requests         the API requests received, in order: {method, path, origin,
//                                    auth (token label), idempotencyKey, body}, secrets redacted
// Outcome keys: results (files on success; default the request's n, else 1), failedItems (item
// numbers from 1 that fail, "REFUNDED" with their share refunded), refundAmount (>0: the task ends
// "REFUNDED" with it), vanish (status queries answer 404 / 40400), never (never ends), progress
// (values pushed over the socket, one every stepMs, before the end), stepMs (default 1000).
import { startBackendService } from "./lib/service.mjs";

function portArgument(argv) {
  const at = argv.indexOf("--port");
  const value = at >= 0 ? argv[at + 1] : "0";
  if (!/^\d+$/.test(value ?? "") || Number(value) > 65535) {
    console.error("usage: server.mjs --port PORT (0: any free port)");
    process.exit(2);
  }
  return Number(value);
}

const running = await startBackendService({ port: portArgument(process.argv.slice(2)), print: (line) => console.log(line) });
console.log(running.base);
for (const signal of ["SIGTERM", "SIGINT"]) {
  process.once(signal, () => running.close().then(() => process.exit(0)));
}
