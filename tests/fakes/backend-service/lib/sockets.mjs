// The push sockets on /ws/chat: one per page, opened with a guest or user token in the query.
// "ping" is answered with "pong"; everything else the page sends is ignored.
import { WebSocketServer } from "ws";
import { APP_ORIGIN } from "./cors.mjs";

// A closing code of the application range: the token stopped counting.
const TOKEN_EXPIRED = 4001;

export class PushSockets {
  constructor(accounts) {
    this.accounts = accounts;
    this.server = new WebSocketServer({ noServer: true });
    this.open = new Map();
  }

  /** Takes an upgrade request for /ws/chat; answers the HTTP status it refused it with, or 101. */
  upgrade(req, socket, head, url) {
    const token = url.searchParams.get("token") ?? "";
    const entry = this.accounts.lookup(token);
    const origin = req.headers.origin;
    const refused = origin !== undefined && origin !== APP_ORIGIN ? 403 : !entry || entry.expired ? 401 : 0;
    if (refused) {
      socket.end(`HTTP/1.1 ${refused} ${refused === 403 ? "Forbidden" : "Unauthorized"}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
      return refused;
    }
    this.server.handleUpgrade(req, socket, head, (ws) => {
      this.open.set(ws, { token, entry });
      ws.on("message", (data, isBinary) => {
        if (!isBinary && data.toString() === "ping") ws.send("pong");
      });
      ws.on("close", () => this.open.delete(ws));
      ws.on("error", () => {});
    });
    return 101;
  }

  #send(ws, message) {
    ws.send(typeof message === "string" ? message : JSON.stringify(message));
  }

  broadcast(message) {
    for (const ws of this.open.keys()) this.#send(ws, message);
  }

  /** Sends to the sockets opened with a token of the account. */
  toAccount(account, message) {
    for (const [ws, { entry }] of this.open) if (entry.account === account) this.#send(ws, message);
  }

  closeTokens(tokens) {
    for (const [ws, { token }] of this.open) if (tokens.includes(token)) ws.close(TOKEN_EXPIRED, "token expired");
  }

  /** The open sockets by the label of their token. */
  list() {
    return [...this.open.values()].map(({ entry }) => ({ token: entry.label }));
  }

  close() {
    for (const ws of this.open.keys()) ws.terminate();
    this.server.close();
  }
}
