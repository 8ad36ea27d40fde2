// Places in the application root that later parts of the page fill: the canvas view, the settings
// screen, the dialogs the root hosts, the close and leave flows, the window's checks after start
// and the badges of the title bar. Each has a plain default so the page works before they exist.

import type { ComponentType, ReactNode } from "react";
import type { CanvasViewProps as CanvasViewPropsOfView } from "@/canvas";
import { requestWindowCloseByShell } from "@/native";

export type SettingsTab = "general" | "canvas" | "models" | "ai" | "about";

/** What the root hands the canvas slot; the view's start-up cover is the slot's own business. */
export type CanvasViewProps = Omit<CanvasViewPropsOfView, "startupCover">;

export interface SettingsScreenProps {
  tab?: SettingsTab;
  onClose: () => void;
}

export interface RootActions {
  openSettings: (tab?: SettingsTab) => void;
}

export interface AppSlots {
  CanvasView: ComponentType<CanvasViewProps> | null;
  SettingsScreen: ComponentType<SettingsScreenProps> | null;
  /** Dialogs drawn over both views (leaving, closing, updates, agent service). */
  hostedDialogs: ComponentType<RootActions>[];
  /** Right side of the title bar, before the window controls; the canvas view's shows the workflow's. */
  titleBarBadge: (view: "home" | "canvas", workflowId: string) => ReactNode;
  /** The title bar's close button. */
  requestWindowClose: () => void;
  /** Going back home from the canvas; `leave` shows the home view. */
  leaveWorkflow: (workflowId: string, leave: () => void) => void;
  /** Started once the root is mounted; answers the function that stops them. */
  startWindowChecks: (isMainWindow: boolean, actions: RootActions) => () => void;
}

export const appSlots: AppSlots = {
  CanvasView: null,
  SettingsScreen: null,
  hostedDialogs: [],
  titleBarBadge: () => null,
  requestWindowClose: () => void requestWindowCloseByShell().catch(() => {}),
  leaveWorkflow: (_workflowId, leave) => leave(),
  startWindowChecks: () => () => {},
};

export function fillAppSlots(filled: Partial<AppSlots>): void {
  Object.assign(appSlots, filled);
}
