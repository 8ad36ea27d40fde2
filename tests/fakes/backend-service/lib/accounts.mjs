// Accounts by e-mail (the first login registers one), and the tokens handed out: guest tokens
// that only open the push socket, and user tokens. A test can expire the tokens of a kind.
import crypto from "node:crypto";
import { badRequest, errorOfCode, tokenInvalid, unauthorized } from "./errors.mjs";

export class Accounts {
  constructor() {
    this.byEmail = new Map();
    this.tokens = new Map();
    this.issued = { guest: 0, user: 0 };
  }

  #issue(kind, account = null) {
    const token = crypto.randomBytes(24).toString("base64url");
    // The label names a token in what tests read and what the stand-in prints, never the token.
    this.tokens.set(token, { kind, account, label: `${kind}-${++this.issued[kind]}`, expired: null });
    return token;
  }

  guestToken() {
    return this.#issue("guest");
  }

  login(email, password) {
    if (typeof email !== "string" || !email || typeof password !== "string" || !password)
      throw badRequest("邮箱和密码不能为空");
    let account = this.byEmail.get(email);
    if (!account) {
      account = { id: `u${this.byEmail.size + 1}`, email, password, nickname: email.split("@")[0], username: email, phone: null };
      this.byEmail.set(email, account);
    } else if (account.password !== password) {
      throw badRequest("邮箱或密码错误");
    }
    return this.#issue("user", account);
  }

  /** What a token is: {kind, account, label, expired}, or nothing for a token never handed out. */
  lookup(token) {
    return this.tokens.get(token) ?? null;
  }

  /** The user behind an "Authorization: Bearer" header; a token error for a bad or expired token. */
  user(authorization) {
    const entry = this.caller(authorization);
    // A guest token is no login.
    if (entry?.kind !== "user") throw unauthorized();
    return entry.account;
  }

  /** The token entry of a request, nothing without a bearer token; throws for a bad or expired one. */
  caller(authorization) {
    const token = /^Bearer (.+)$/.exec(authorization ?? "")?.[1];
    if (!token) return null;
    const entry = this.lookup(token);
    if (!entry) throw tokenInvalid();
    if (entry.expired) throw errorOfCode(entry.expired);
    return entry;
  }

  /** Expires every token of the kind handed out so far with the code (40101 or 40102). */
  expire(kind, code) {
    const expired = [];
    for (const [token, entry] of this.tokens) {
      if (entry.kind === kind && !entry.expired) {
        entry.expired = code;
        expired.push(token);
      }
    }
    return expired;
  }

  /** The label of the token in an "Authorization" header, for the record of requests. */
  labelOf(authorization) {
    const token = /^Bearer (.+)$/.exec(authorization ?? "")?.[1];
    if (!token) return null;
    return this.lookup(token)?.label ?? "unknown";
  }
}
