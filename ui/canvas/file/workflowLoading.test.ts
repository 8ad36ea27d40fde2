import { FakeCanvasFiles, FakeMediaCommands, node } from "../testSupport";
import { createCanvasStore } from "../store/canvasStore";
import { createMediaRegisters } from "./mediaRegisters";
import { prepareWorkflow, showWorkflow } from "./workflowLoading";

describe("loading a workflow", () => {
  const entry = { md5: "aa", ext: "png", path: "/p/aa.png", name: "aa.png", size: 1, refs: [], createdAt: 1 };

  it("opens the canvas file before reading the manifests, then shows the stored document", async () => {
    const files = new FakeCanvasFiles();
    const registers = createMediaRegisters({ files, commands: new FakeMediaCommands() });
    const data = { nodes: [node("a", "image", { label: "" })], edges: [] };
    const loadCanvasFile = async (workflowId: string) => {
      files.open(workflowId, { data, "image-manifest": [entry] });
      return data;
    };
    const store = createCanvasStore();
    const stored = await prepareWorkflow("wf", loadCanvasFile, registers);
    await showWorkflow(store, registers, "wf", stored);
    expect(registers.image.getPath("wf", "aa")).toBe("/p/aa.png");
    expect(store.getState()).toMatchObject({ workflowId: "wf", nodes: [{ id: "a", data: { label: "Image" } }] });
  });

  it.each([undefined, null, { nodes: [] }, { nodes: {}, edges: [] }])("starts empty from stored data %j", async (data) => {
    const store = createCanvasStore();
    const registers = createMediaRegisters({ files: new FakeCanvasFiles(), commands: new FakeMediaCommands() });
    await showWorkflow(store, registers, "wf", data);
    expect(store.getState()).toMatchObject({ workflowId: "wf", nodes: [], edges: [] });
  });
});
