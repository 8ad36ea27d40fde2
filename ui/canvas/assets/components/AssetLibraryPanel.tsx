// The asset library panel: the shown workflow's stored images, videos or audio, to preview or play,
// drag or add to the canvas, delete, or clear when unused.

import { useCallback, useEffect, useMemo, useRef, useState, type MouseEvent, type ReactNode } from "react";
import { useStore } from "zustand";
import { closeMenu, openMenu, useOpenMenu } from "../../view/menus/menuFamily";
import { MenuEntry, ViewMenu } from "../../view/menus/ViewMenu";
import { clearUnusedAssets, deleteAsset, type AssetDeletionDeps } from "../assetDeletion";
import type { LibraryServices } from "../libraryServices";
import { KIND_LABELS, LIBRARY_KINDS, type LibraryItem, type LibraryKind } from "../model/libraryItems";
import { LibraryPlayer } from "../store/libraryPlayer";
import { AudioList } from "./AudioList";
import { LibraryContext, type LibraryContextValue } from "./libraryContext";
import { MediaGrid } from "./MediaGrid";
import { useLibraryItems } from "./useLibraryItems";
import { ScrollRootContext } from "./nearViewport";
import { useDeleteConfirm } from "./useDeleteConfirm";
import { useItemDrag } from "./useItemDrag";
import "./assetLibrary.css";

// The library's menus join the view's family: opening one closes any other.
const ITEM_MENU = "asset-item";
const BODY_MENU = "asset-body";

const emptyText = (kind: LibraryKind) => `这个项目还没有${KIND_LABELS[kind]}素材。往画布上传文件后会出现在这里。`;

export interface AssetLibraryPanelProps {
  services: LibraryServices;
  closing: boolean;
  onClose(): void;
}

export function AssetLibraryPanel({ services, closing, onClose }: AssetLibraryPanelProps) {
  const workflowId = useStore(services.store, (state) => state.workflowId);
  const [chosen, setChosen] = useState<{ workflowId: string; kind: LibraryKind } | null>(null);
  const kind = chosen?.workflowId === workflowId ? chosen.kind : services.kindOf(workflowId);
  const player = useMemo(() => new LibraryPlayer(), []);
  useEffect(() => () => player.dispose(), [player]);
  const panelRef = useRef<HTMLElement>(null);
  const [scrollRoot, setScrollRoot] = useState<HTMLDivElement | null>(null);
  const itemMenu = useOpenMenu<LibraryItem>(ITEM_MENU);
  const bodyMenu = useOpenMenu(BODY_MENU);
  useEffect(
    () => () => {
      closeMenu(ITEM_MENU);
      closeMenu(BODY_MENU);
    },
    [],
  );
  const confirm = useDeleteConfirm();

  useEffect(() => (closing ? undefined : services.pushEscapeHandler(() => onClose())), [closing, services, onClose]);

  const deletionDeps = useCallback(
    (): AssetDeletionDeps => ({
      workflowId,
      registers: services.registers,
      store: services.store,
      confirmDelete: confirm.ask,
      toast: services.toast,
      payloadNodes: services.payloadNodes,
      released: (item) => {
        player.forget(item.entry.md5);
        services.imagePreview()?.closeIfShowing(item.entry.md5);
      },
    }),
    [workflowId, services, player, confirm.ask],
  );

  const addToCanvas = useCallback(
    (item: LibraryItem, point?: { x: number; y: number }) => {
      const { md5, ext } = item.entry;
      services.view()?.insertMediaNode(item.kind, { md5, ext }, item.name, point);
    },
    [services],
  );

  const drag = useItemDrag({
    canvasElement: () => services.view()?.canvasElement() ?? null,
    panel: panelRef,
    drop: addToCanvas,
    started: () => player.pause(),
  });

  const context = useMemo<LibraryContextValue>(
    () => ({
      workflowId,
      services,
      player,
      press: drag.press,
      click(item) {
        if (drag.clickEndsDrag()) return;
        if (item.kind === "audio") player.toggle(item.entry.md5, item.url);
        else if (item.kind === "image") services.imagePreview()?.open(item);
        else if (item.url !== null) services.playFullscreen(item.url).catch(() => {});
      },
      openItemMenu(event, item) {
        event.preventDefault();
        event.stopPropagation();
        openMenu({ id: ITEM_MENU, x: event.clientX, y: event.clientY, payload: item });
      },
    }),
    [workflowId, services, player, drag.press, drag.clickEndsDrag],
  );

  const chooseKind = (next: LibraryKind) => {
    setChosen({ workflowId, kind: next });
    services.setKindOf(workflowId, next);
    player.pause();
  };

  /** A menu entry closes its menu first. */
  const pick = (menu: string, action: () => void) => () => {
    closeMenu(menu);
    action();
  };

  const items = useLibraryItems(services.registers, workflowId, kind);
  let body: ReactNode;
  if (items.length === 0) body = <EmptyKind kind={kind} />;
  else if (kind === "audio") body = <AudioList items={items} />;
  else body = <MediaGrid items={items} />;

  return (
    <LibraryContext.Provider value={context}>
      <aside
        ref={panelRef}
        className={closing ? "asset-library asset-library--closing nowheel nopan nodrag" : "asset-library nowheel nopan nodrag"}
        aria-label="资产库"
      >
        <header className="asset-library__header">
          <span className="asset-library__title">资产库</span>
          <div className="asset-library__kinds" role="group" aria-label="素材类型">
            {LIBRARY_KINDS.map((k) => (
              <button key={k} type="button" aria-pressed={k === kind} onClick={() => chooseKind(k)}>
                {KIND_LABELS[k]}
              </button>
            ))}
          </div>
          <button type="button" className="asset-library__close" aria-label="关闭资产库" title="关闭 (Esc)" onClick={onClose}>
            ×
          </button>
        </header>
        <div
          ref={setScrollRoot}
          className="asset-library__body"
          onContextMenu={(event: MouseEvent) => {
            event.preventDefault();
            openMenu({ id: BODY_MENU, x: event.clientX, y: event.clientY });
          }}
        >
          <ScrollRootContext.Provider value={scrollRoot}>{body}</ScrollRootContext.Provider>
        </div>
      </aside>
      {itemMenu?.payload && (
        <ViewMenu id={ITEM_MENU} label="素材菜单" x={itemMenu.x} y={itemMenu.y}>
          <MenuEntry label="添加" onPick={pick(ITEM_MENU, () => addToCanvas(itemMenu.payload!))} />
          <MenuEntry label="删除" onPick={pick(ITEM_MENU, () => void deleteAsset(itemMenu.payload!, deletionDeps()))} />
        </ViewMenu>
      )}
      {bodyMenu && (
        <ViewMenu id={BODY_MENU} label="资产库菜单" x={bodyMenu.x} y={bodyMenu.y}>
          <MenuEntry label="一键清除" onPick={pick(BODY_MENU, () => void clearUnusedAssets(deletionDeps()))} />
        </ViewMenu>
      )}
      {confirm.dialog}
      {drag.ghost}
    </LibraryContext.Provider>
  );
}

function EmptyKind({ kind }: { kind: LibraryKind }) {
  return (
    <div className="asset-library__empty">
      <div className="asset-library__empty-picture" aria-hidden="true" />
      <p>{emptyText(kind)}</p>
    </div>
  );
}
