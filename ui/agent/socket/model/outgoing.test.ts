import { agentSocketUrl } from "./endpoint";
import { userChatMessage } from "./outgoing";

const uuid = () => "A1B2C3D4-E5F6-4000-8000-000000000000";

describe("the user's chat message", () => {
  it("carries a short id, the trimmed text, and attachments only when nodes are attached", () => {
    expect(userChatMessage("  你好 \n", [], uuid)).toEqual({ id: "msg-a1b2c3d4e5", role: "user", content: "你好" });
    const attached = [{ type: "text", id: "t1", label: "剧本", kind: "script" }];
    expect(JSON.stringify(userChatMessage("看看", attached, uuid))).toBe(
      `{"id":"msg-a1b2c3d4e5","role":"user","content":"看看","attachments":[{"type":"text","id":"t1","label":"剧本","kind":"script"}]}`,
    );
  });
});

describe("the agent service's address", () => {
  it.each([
    [undefined, "ws://127.0.0.1:8787/agent"],
    [41234, "ws://127.0.0.1:41234/agent"],
    ["41234", "ws://127.0.0.1:8787/agent"],
    [0, "ws://127.0.0.1:8787/agent"],
    [70000, "ws://127.0.0.1:8787/agent"],
  ])("with the handed port %j is %s", (port, url) => {
    expect(agentSocketUrl(port)).toBe(url);
  });
});
