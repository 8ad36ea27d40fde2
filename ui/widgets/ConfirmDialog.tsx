// Modal confirmation: cancel and confirm buttons over a full-window backdrop; Escape cancels.

import { useEffect, useRef, type ReactNode } from "react";
import { isInsideOverlay, pushEscapeHandler } from "./keyboard";

export interface ConfirmDialogProps {
  open: boolean;
  title: ReactNode;
  message: ReactNode;
  confirmText?: string;
  cancelText?: string;
  danger?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

export function ConfirmDialog({
  open,
  title,
  message,
  confirmText = "确认",
  cancelText = "取消",
  danger = false,
  onConfirm,
  onCancel,
}: ConfirmDialogProps) {
  const cancelRef = useRef<HTMLButtonElement>(null);
  const onCancelRef = useRef(onCancel);
  onCancelRef.current = onCancel;

  useEffect(() => {
    if (!open) return;
    cancelRef.current?.focus();
    return pushEscapeHandler((event) => {
      // A key coming from a dialog, menu or list box belongs to that element.
      if (isInsideOverlay(event.target)) return;
      event.preventDefault();
      onCancelRef.current();
    });
  }, [open]);

  if (!open) return null;
  return (
    <div
      className="confirm-dialog__backdrop"
      onClick={(event) => {
        if (event.target === event.currentTarget) onCancel();
      }}
    >
      <div className="confirm-dialog" role="dialog" aria-modal="true">
        <div className="confirm-dialog__title">{title}</div>
        <div className="confirm-dialog__message">{message}</div>
        <div className="confirm-dialog__actions">
          <button type="button" ref={cancelRef} className="confirm-dialog__cancel" onClick={onCancel}>
            {cancelText}
          </button>
          <button
            type="button"
            className={danger ? "confirm-dialog__confirm confirm-dialog__confirm--danger" : "confirm-dialog__confirm"}
            onClick={onConfirm}
          >
            {confirmText}
          </button>
        </div>
      </div>
    </div>
  );
}
