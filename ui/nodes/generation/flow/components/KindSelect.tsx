// A select on a panel's first row that writes the node's `kind` (the image role, the video mode).

import { canvasStore } from "@/canvas";

export interface KindOption {
  value: string;
  label: string;
}

export interface KindSelectProps {
  nodeId: string;
  /** The accessible name. */
  label: string;
  options: readonly KindOption[];
  value: string;
  disabled?: boolean;
}

export function KindSelect({ nodeId, label, options, value, disabled }: KindSelectProps) {
  return (
    <select
      className="generation-kind-select"
      aria-label={label}
      title={label}
      value={value}
      disabled={disabled}
      onChange={(event) => canvasStore.getState().updateNodeData(nodeId, { kind: event.target.value })}
    >
      {options.map((option) => (
        <option key={option.value} value={option.value}>
          {option.label}
        </option>
      ))}
    </select>
  );
}
