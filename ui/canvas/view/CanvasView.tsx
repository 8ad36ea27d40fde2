// The screen on which one workflow is edited: the canvas with its toolbar, controls and overlays.

import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { ReactFlowProvider } from "@xyflow/react";
import "@xyflow/react/base.css";
import { useStore } from "zustand";
import { AssetLibrary } from "../assets";
import { startMediaImport } from "../import";
import { SelectionToolbar } from "../layout";
import { CanvasControls, CanvasMinimap, LeftToolbar } from "../toolbar";
import { canvasLayers } from "./canvasLayers";
import { FlowCanvas } from "./FlowCanvas";
import { LoadingClock } from "./LoadingClock";
import { CanvasContextMenu } from "./menus/CanvasContextMenu";
import { ConnectNodeMenu } from "./menus/ConnectNodeMenu";
import { useMagnetField } from "./magnet/useMagnetField";
import { usePointerReachFeed } from "./nodes/pagePointerReach";
import { registerCanvasShortcuts } from "./shortcuts";
import { NewNodeButtons } from "./titlebar/NewNodeButtons";
import { titleBarCentre } from "./titleBarCentre";
import { useCanvasViewApi } from "./useCanvasViewApi";
import { useCtrlHeld } from "./useCtrlHeld";
import { useSpaceHeld } from "./useSpaceHeld";
import { useViewportLife } from "./useViewportLife";
import { useMountedAfterTwoFrames, useWorkflowLoading } from "./useWorkflowLoading";
import { canvasViewSettings, reloadCanvasViewSettings } from "./wiring/viewSettings";
import "./canvasView.css";

/** The start-up splash of the page, which the view holds while it is not ready. */
export interface StartupCover {
  hold(name: string): () => void;
  isShown(): boolean;
}

export interface CanvasViewProps {
  workflowId: string;
  onBackToHome: () => void;
  onOpenSettings: () => void;
  onOpenModelSettings: () => void;
  /** Where the view draws its part of the title bar, once the bar is drawn. */
  titleBarCentre: HTMLElement | null;
  startupCover?: StartupCover;
}

const NO_COVER: StartupCover = { hold: () => () => {}, isShown: () => false };

export function CanvasView(props: CanvasViewProps) {
  // The settings are read once per view; the settings screen's later changes count next time.
  useState(reloadCanvasViewSettings);
  return (
    <ReactFlowProvider>
      <CanvasViewBody {...props} />
    </ReactFlowProvider>
  );
}

function TitleBarCentreContent() {
  const { content: Content, hidden } = useStore(titleBarCentre);
  if (hidden) return null;
  return Content ? <Content /> : <NewNodeButtons />;
}

function CanvasViewBody({ workflowId, onBackToHome, onOpenModelSettings, titleBarCentre, startupCover = NO_COVER }: CanvasViewProps) {
  const canvasRef = useRef<HTMLDivElement | null>(null);
  const [sideColumn, setSideColumn] = useState<HTMLElement | null>(null);
  const loaded = useWorkflowLoading(workflowId);
  const mounted = useMountedAfterTwoFrames();
  const { ready, placed, highlights } = useViewportLife(workflowId, loaded && mounted);
  const panMode = useSpaceHeld();
  const ctrlHeld = useCtrlHeld();
  const showMinimap = useStore(canvasViewSettings, (settings) => settings.showMinimap);
  const showSelectionUi = useStore(canvasViewSettings, (settings) => settings.showSelectionUi);
  useCanvasViewApi(workflowId, canvasRef);
  useMagnetField(ready);
  usePointerReachFeed();

  useEffect(() => startMediaImport(), []);
  useEffect(() => registerCanvasShortcuts(), []);

  const [coverShown] = useState(() => startupCover.isShown());
  useEffect(() => {
    if (ready) return;
    return startupCover.hold("workflow-loading");
  }, [ready, workflowId, startupCover]);

  const classes = ["canvas-view"];
  if (panMode) classes.push("pan-mode");
  if (showSelectionUi) classes.push("tick-open");

  return (
    <div className={classes.join(" ")} data-canvas-workflow={workflowId} data-ready={ready}>
      <LeftToolbar onBackToHome={onBackToHome} onOpenModelSettings={onOpenModelSettings} />
      <div className="canvas-view__surface" ref={canvasRef}>
        {mounted && (
          <FlowCanvas loaded={loaded && placed} panMode={panMode} ctrlHeld={ctrlHeld} highlights={highlights}>
            <CanvasControls />
            {showMinimap && <CanvasMinimap />}
            <SelectionToolbar />
            <AssetLibrary />
            {canvasLayers().map((Layer, i) => (
              <Layer key={i} workflowId={workflowId} sideColumn={sideColumn} ready={ready} />
            ))}
          </FlowCanvas>
        )}
        {!ready && !coverShown && <LoadingClock />}
      </div>
      <div className="canvas-view__side" ref={setSideColumn} />
      {titleBarCentre && createPortal(<TitleBarCentreContent />, titleBarCentre)}
      <ConnectNodeMenu />
      <CanvasContextMenu />
    </div>
  );
}
