// The application page's root: the title bar above the home or canvas view, the settings screen
// over either, the dialogs it hosts and the page's toasts.

import { Suspense, useCallback, useEffect, useMemo, useState } from "react";
import { AppToaster } from "@/widgets";
import {
  findWorkflow,
  getCurrentWorkflowId,
  HomeView,
  isInNewWindow,
  preloadHomeView,
  setCurrentWorkflowId,
  setLastView,
  type AppView,
} from "@/workflows";
import { startAltTracker } from "./altTracker";
import { appSlots, type RootActions, type SettingsTab } from "./slots";
import { TitleBar } from "./TitleBar";

interface Overlay {
  tab?: SettingsTab;
}

export function AppRoot() {
  const mainWindow = useMemo(() => !isInNewWindow(), []);
  const [workflowId, setWorkflowId] = useState(getCurrentWorkflowId);
  const [view, setView] = useState<AppView>(() => (window.__INITIAL_VIEW__ === "home" ? "home" : "canvas"));
  const [overlay, setOverlay] = useState<Overlay | null>(null);
  const [titleBarCentre, setTitleBarCentre] = useState<HTMLDivElement | null>(null);

  useEffect(() => setCurrentWorkflowId(workflowId), [workflowId]);

  // Readied (code and fonts) while the splash still shows, so that the first way home draws at once.
  useEffect(() => void preloadHomeView().catch(() => {}), []);

  const showView = useCallback(
    (next: AppView) => {
      setView(next);
      // Workflow windows never decide what the next start shows.
      if (mainWindow) setLastView(next);
    },
    [mainWindow],
  );

  const openWorkflow = useCallback(
    (id: string) => {
      setWorkflowId(id);
      showView("canvas");
    },
    [showView],
  );

  const backToHome = useCallback(() => appSlots.leaveWorkflow(workflowId, () => showView("home")), [workflowId, showView]);

  const actions: RootActions = useMemo(() => ({ openSettings: (tab?: SettingsTab) => setOverlay({ tab }) }), []);

  useEffect(() => {
    const stopAltTracker = startAltTracker();
    const stopChecks = appSlots.startWindowChecks(mainWindow, actions);
    return () => {
      stopAltTracker();
      stopChecks();
    };
  }, [mainWindow, actions]);

  const CanvasView = appSlots.CanvasView;
  const SettingsScreen = appSlots.SettingsScreen;

  return (
    <div className="app-root" data-page="app" data-view={view}>
      <TitleBar
        workflowName={view === "canvas" ? findWorkflow(workflowId)?.name : undefined}
        showCentre={view === "canvas" && overlay === null}
        centreRef={setTitleBarCentre}
        badge={appSlots.titleBarBadge(view, workflowId)}
        onClose={appSlots.requestWindowClose}
      />
      <main className="app-root__view">
        {view === "home" ? (
          <Suspense fallback={null}>
            <HomeView onOpen={openWorkflow} onOpenSettings={() => actions.openSettings()} />
          </Suspense>
        ) : (
          CanvasView && (
            <CanvasView
              workflowId={workflowId}
              onBackToHome={backToHome}
              onOpenSettings={() => actions.openSettings()}
              onOpenModelSettings={() => actions.openSettings("models")}
              titleBarCentre={titleBarCentre}
            />
          )
        )}
      </main>
      {overlay && SettingsScreen && <SettingsScreen tab={overlay.tab} onClose={() => setOverlay(null)} />}
      {appSlots.hostedDialogs.map((Dialog, index) => (
        <Dialog key={index} {...actions} />
      ))}
      <AppToaster />
    </div>
  );
}
