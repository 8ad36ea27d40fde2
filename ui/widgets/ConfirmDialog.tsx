// Modal confirmation: cancel and confirm buttons over a full-window backdrop; Escape cancels.

import { useEffect, useRef, type ReactNode } from "react";
import { overlayAround, pushEscapeHandler } from "./keyboard";
import { KEEPS_FOCUS_ATTRIBUTE } from "./targets";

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
  const cardRef = useRef<HTMLDivElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);
  const onCancelRef = useRef(onCancel);
  onCancelRef.current = onCancel;

  useEffect(() => {
    if (!open) return;
    cancelRef.current?.focus();
    return pushEscapeHandler((event) => {
      // A key coming from another dialog, menu or list box belongs to that element; one from inside
      // this dialog (its cancel button has the focus when it opens) is this dialog's.
      const overlay = overlayAround(event.target);
      if (overlay !== null && overlay !== cardRef.current) return;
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
      <div ref={cardRef} className="confirm-dialog" role="dialog" aria-modal="true">
        <div className="confirm-dialog__title">{title}</div>
        <div className="confirm-dialog__message">{message}</div>
        <div className="confirm-dialog__actions">
          <button type="button" ref={cancelRef} className="confirm-dialog__cancel" onClick={onCancel} {...{ [KEEPS_FOCUS_ATTRIBUTE]: "" }}>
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
