// The controls at the canvas's bottom right: tasks, the three switches, the reference display,
// the shortcut help and the zoom.

import { Panel } from "@xyflow/react";
import { useState } from "react";
import { SettingSwitches } from "./SettingSwitches";
import { ShortcutHelp } from "./ShortcutHelp";
import { TaskRedDot } from "./TaskRedDot";
import { ToolbarButton } from "./ToolbarButton";
import { UpstreamDisplayToggle } from "./UpstreamDisplayToggle";
import { ZoomPercentButton } from "./ZoomPercentButton";
import "./toolbar.css";

export function CanvasControls() {
  const [helpOpen, setHelpOpen] = useState(false);
  return (
    <Panel position="bottom-right" className="canvas-controls">
      <TaskRedDot />
      <SettingSwitches />
      <UpstreamDisplayToggle />
      <ToolbarButton icon="help" label="快捷键速查" pressed={helpOpen} onClick={() => setHelpOpen((open) => !open)} />
      <ZoomPercentButton />
      {helpOpen && <ShortcutHelp onClose={() => setHelpOpen(false)} />}
    </Panel>
  );
}
