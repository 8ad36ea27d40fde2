// @vitest-environment happy-dom
import { render } from "@testing-library/react";
import { attachedWorkflow } from "@/backend";
import { WorkflowCanvas } from "./WorkflowCanvas";

vi.mock("@/canvas", async (original) => ({ ...(await original<object>()), CanvasView: () => null }));
vi.mock("@/workflows", async (original) => ({
  ...(await original<object>()),
  claimWorkflow: async () => {},
  releaseWorkflow: async () => {},
}));

const props = (workflowId: string) => ({
  workflowId,
  onBackToHome: () => {},
  onOpenSettings: () => {},
  onOpenModelSettings: () => {},
  titleBarCentre: null,
});

describe("the canvas slot", () => {
  it("attaches the shown workflow to the task manager, and detaches it when another one shows or it closes", () => {
    const shown = render(<WorkflowCanvas {...props("wf-1")} />);
    expect(attachedWorkflow()).toBe("wf-1");
    shown.rerender(<WorkflowCanvas {...props("wf-2")} />);
    expect(attachedWorkflow()).toBe("wf-2");
    shown.unmount();
    expect(attachedWorkflow()).toBeNull();
  });
});
