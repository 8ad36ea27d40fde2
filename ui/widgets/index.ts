// Page-wide interaction helpers: toasts, tooltips, the confirmation dialog, popups and the keyboard.
import "./widgets.css";

export { AppToaster, showToast, dismissToast, TOAST_OFFSET_PX, TOAST_TEXT_MAX_CHARS } from "./toasts";
export type { ToastKind, ToastOptions } from "./toasts";
export { errorMessageOf, showErrorToast, ERROR_TEXT_MAX_CHARS } from "./errors";
export { installTooltips, showPointTooltip, hideTooltip } from "./tooltips";
export { ConfirmDialog } from "./ConfirmDialog";
export type { ConfirmDialogProps } from "./ConfirmDialog";
export { useDismissOnOutsidePress, listenForOutsidePress } from "./outsidePress";
export { useDropdown, shouldDropUp } from "./dropdown";
export { clearSpan, placeInside, popupSide, usePopupSide, windowArea } from "./popupSide";
export type { Edges, PopupArea, PopupBounds, PopupSide, VerticalSpan } from "./popupSide";
export type { DropdownControl, DropdownOptions } from "./dropdown";
export {
  registerShortcutTable,
  pushEscapeHandler,
  createKeyDispatcher,
  matchesCombination,
  isTypingOrOverlayTarget,
  isInsideOverlay,
} from "./keyboard";
export type { EscapeHandler, KeyCombination, KeyDispatcher, ShortcutEntry } from "./keyboard";
export { spaceKey, createSpaceKeyService, isSpaceKey, SPACE_TAP_MAX_MS } from "./spaceKey";
export type { SpaceHandler, SpaceKeyService } from "./spaceKey";
export { pointerDragHandler } from "./pointerDrag";
export type { PointerDragHandlers, PointerDragOptions, PointerPress } from "./pointerDrag";
export { isEditableTarget, isDialogLikeTarget, isButtonTarget, keepsFocus } from "./targets";
export { prefersReducedMotion } from "./motion";
export { Switch } from "./Switch";
export { ToolIcon } from "./icons";
export type { IconName } from "./icons";
export { DRAFT_DELAY_MS, DRAFT_MAX_WAIT_MS, useDraftArea } from "./draftArea";
export { useStillMounted } from "./stillMounted";
export type { DraftAreaProps } from "./draftArea";
