// The frame of the home view's own dialogs: a backdrop whose click cancels, a card, and Escape.

import { useEffect, useRef, type ReactNode } from "react";
import { pushEscapeHandler } from "@/widgets";

export interface HomeDialogProps {
  title: string;
  onCancel: () => void;
  children: ReactNode;
  className?: string;
}

export function HomeDialog({ title, onCancel, children, className }: HomeDialogProps) {
  const cancel = useRef(onCancel);
  cancel.current = onCancel;
  useEffect(
    () =>
      pushEscapeHandler((event) => {
        event.preventDefault();
        cancel.current();
      }),
    [],
  );
  return (
    <div
      className="confirm-dialog__backdrop"
      onClick={(event) => {
        if (event.target === event.currentTarget) onCancel();
      }}
    >
      <div className={className ? `confirm-dialog home-dialog ${className}` : "confirm-dialog home-dialog"} role="dialog" aria-modal="true" aria-label={title}>
        <div className="home-dialog__title">{title}</div>
        {children}
      </div>
    </div>
  );
}
