// The application page (main and workflow windows), loaded by the start-up on demand.

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { FrameOnlyBody, registerCanvasLayer, registerFarNodeBody, registerNodeBody, setAssetVideoPlayer, setToolbarActions, setViewHook } from "@/canvas";
import {
  AudioNodeBody,
  CompareHost,
  DetailLevels,
  farMediaBody,
  FarTextBody,
  GenerationProgress,
  GroupNodeBody,
  ImageNodeBody,
  ImagePreviewLayer,
  LoginPromptHost,
  openMarkdownLinksOutside,
  openTextCompare,
  openVideoInPlayer,
  setGeneratingDisplay,
  TextNodeBody,
  VideoNodeBody,
} from "@/nodes";
import { setCallCounter, UserBadge, WalletBadge, recordCall, watchCallStats } from "@/backend";
import {
  AgentPanelHost,
  AgentServicePrompts,
  AgentServiceSection,
  differingAgentFields,
  getAgentStatus,
  pageAgentState,
  sendChat,
  startAgentWindow,
} from "@/agent";
import { AppRoot } from "../AppRoot";
import { exposeToAutomation } from "../automation";
import { CloseDialogs, leaveWorkflow, requestWindowClose } from "../close";
import { fillAppSlots, type RootActions } from "../slots";
import { WorkflowCanvas } from "../WorkflowCanvas";
import { AboutPanel, autoCheckForUpdate, UpdatePrompt } from "../updates";
import { fillSettingsSlots, SettingsScreen } from "@/settings";
import "../appRoot.css";

function UpdatePromptHost({ openSettings }: RootActions) {
  return <UpdatePrompt onShowDetails={() => openSettings("about")} />;
}

registerCanvasLayer(DetailLevels);
registerNodeBody("text", TextNodeBody);
registerNodeBody("video", VideoNodeBody);
registerNodeBody("image", ImageNodeBody);
registerCanvasLayer(ImagePreviewLayer);
registerNodeBody("audio", AudioNodeBody);
registerNodeBody("group", GroupNodeBody);
registerFarNodeBody("text", FarTextBody);
registerFarNodeBody("group", FrameOnlyBody);
registerFarNodeBody("image", farMediaBody(ImageNodeBody));
registerFarNodeBody("video", farMediaBody(VideoNodeBody));
registerFarNodeBody("audio", farMediaBody(AudioNodeBody));
setGeneratingDisplay(GenerationProgress);
registerCanvasLayer(AgentPanelHost);
// A chat sent from a test leaves the focus where the user left it (in an open editor, say).
exposeToAutomation({ agentState: pageAgentState, sendChat });
registerCanvasLayer(CompareHost);
setViewHook("compare-text", openTextCompare);
setToolbarActions({ openTextCompare });
openMarkdownLinksOutside();
setAssetVideoPlayer(openVideoInPlayer);
watchCallStats();
setCallCounter(() => recordCall());

fillSettingsSlots({ AboutPanel, AgentServiceSection, differingAgentFields, getAgentStatus });

fillAppSlots({
  CanvasView: WorkflowCanvas,
  SettingsScreen,
  hostedDialogs: [CloseDialogs, UpdatePromptHost, LoginPromptHost, AgentServicePrompts],
  requestWindowClose: () => void requestWindowClose(),
  leaveWorkflow: (workflowId, leave) => void leaveWorkflow(workflowId, leave),
  titleBarBadge: (view, workflowId) => (view === "home" ? <UserBadge /> : <WalletBadge workflowId={workflowId} />),
  startWindowChecks: (isMainWindow) => {
    const stopUpdateCheck = isMainWindow ? autoCheckForUpdate() : () => {};
    const stopAgent = startAgentWindow(isMainWindow);
    return () => {
      stopUpdateCheck();
      stopAgent();
    };
  },
});

export function drawPage(root: HTMLElement): void {
  createRoot(root).render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
}
