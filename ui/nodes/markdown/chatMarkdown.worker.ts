// The worker that renders chat messages away from the page (see chatHtml.ts); the page ends it
// when one message takes too long.

import { answerChatRender, type ChatRenderJob } from "./chatHtml";

const scope = self as unknown as { onmessage: ((event: MessageEvent<ChatRenderJob>) => void) | null; postMessage(message: unknown): void };

scope.onmessage = (event) => scope.postMessage(answerChatRender(event.data));
