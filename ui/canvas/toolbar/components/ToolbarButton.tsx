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
  onClick(): void;
  className?: string;
  children?: ReactNode;
}

export function ToolbarButton({ icon, label, title, disabled, pressed, onClick, className, children }: ToolbarButtonProps) {
  return (
    <button
      type="button"
      className={`canvas-tool-button${className ? ` ${className}` : ""}`}
      aria-label={label}
      aria-pressed={pressed}
      title={title ?? label}
      disabled={disabled}
      onClick={onClick}
    >
      <ToolIcon name={icon} />
      {children}
    </button>
  );
}
