// The page's renderer of chat messages, with its worker.

import { createChatRenderer, type ChatRenderWorker } from "../chatRenderer";
import { sanitizeToHtml } from "../sanitize";

/** Far beyond what any ordinary message takes, even on a busy machine. */
export const CHAT_RENDER_LIMIT_MS = 2_000;

/** A chat message's safe HTML (hard line breaks on), or null when it is to be shown as plain text. */
export const renderChatMarkdown = createChatRenderer({
  spawn: () => new Worker(new URL("../chatMarkdown.worker.ts", import.meta.url), { type: "module" }) as unknown as ChatRenderWorker,
  sanitize: sanitizeToHtml,
  timeLimitMs: CHAT_RENDER_LIMIT_MS,
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
});
