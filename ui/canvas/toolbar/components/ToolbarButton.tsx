import type { ReactNode } from "react";
import { ToolIcon, type IconName } from "@/widgets";

export interface ToolbarButtonProps {
  icon: IconName;
  label: string;
  /** The tooltip; the label when left out. */
  title?: string;
  disabled?: boolean;
  /** Set for switch-like items only: drawn pressed while true. */
  pressed?: boolean;
  /** Its action is under way: a ring turns round the icon, which stays drawn in full. */
  busy?: boolean;
  onClick(): void;
  className?: string;
  children?: ReactNode;
}

export function ToolbarButton({ icon, label, title, disabled, pressed, busy, onClick, className, children }: ToolbarButtonProps) {
  const classes = ["canvas-tool-button", busy && "is-busy", className].filter(Boolean).join(" ");
  return (
    <button
      type="button"
      className={classes}
      aria-label={label}
      aria-pressed={pressed}
      aria-busy={busy || undefined}
      title={title ?? label}
      disabled={disabled}
      onClick={onClick}
    >
      <ToolIcon name={icon} />
      {busy && <span className="canvas-tool-progress-ring" aria-hidden="true" />}
      {children}
    </button>
  );
}
