// The agent's place on the canvas: the chat input and the panel (floating or docked), shown and
// hidden together. Drawn as a canvas layer so the canvas itself knows nothing of the agent.

import { useEffect } from "react";
import { setToolbarActions, setViewHook, type CanvasLayerProps } from "@/canvas";
import { checkOnCanvasMount, commandPanelShortcut, runPanelOpenChecks, toggleAgentPanel } from "../wiring/visibility";
import { usePanelPref } from "../wiring/panelPrefs";
import { AgentPanel } from "./AgentPanel";
import { AgentPanelDock } from "./AgentPanelDock";
import { CommandPanel } from "./CommandPanel";
import "./agentPanel.css";

export function AgentPanelHost({ sideColumn }: CanvasLayerProps) {
  const shown = usePanelPref("showAgentPanel");
  const mode = usePanelPref("agentPanelMode");

  useEffect(() => {
    setToolbarActions({ toggleAgentPanel });
    void checkOnCanvasMount();
    return setViewHook("command-panel", commandPanelShortcut);
  }, []);

  useEffect(() => {
    if (shown) runPanelOpenChecks();
  }, [shown]);

  if (!shown) return null;
  return (
    <>
      <CommandPanel />
      {mode === "dock" ? sideColumn && <AgentPanelDock column={sideColumn} /> : <AgentPanel />}
    </>
  );
}
