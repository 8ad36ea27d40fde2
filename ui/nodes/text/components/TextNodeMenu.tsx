// The text node's menu: copy, style (size, text and background colour), download, delete.

import { useState } from "react";
import { canvasStore, MenuDivider, MenuEntry, ViewMenu, closeMenu } from "@/canvas";
import { DEFAULT_COLOR_SWATCH_LABEL, TEXT_COLOR_PALETTE } from "../../colorPalette";
import { NODE_KINDS } from "../../kinds";

const FONT_SIZES = NODE_KINDS.text.fontSizes;
export const DEFAULT_FONT_SIZE = FONT_SIZES.initial;

export interface TextNodeMenuProps {
  menuId: string;
  nodeId: string;
  x: number;
  y: number;
  fontSize: number;
  textColor: string | undefined;
  backgroundColor: string | undefined;
  onCopy: () => void;
  onDownload: () => void;
  onStyle: (patch: { fontSize?: number; textColor?: string | undefined; backgroundColor?: string | undefined }) => void;
}

function Swatches({ current, onPick }: { current: string | undefined; onPick: (value: string | undefined) => void }) {
  return (
    <div className="text-node-menu__swatches">
      {TEXT_COLOR_PALETTE.map((color) => (
        <button
          key={color.value}
          type="button"
          title={color.label}
          aria-label={color.label}
          className={`text-node-menu__swatch${current === color.value ? " is-current" : ""}`}
          style={{ background: color.value }}
          onClick={() => onPick(color.value)}
        />
      ))}
      <button type="button" className="text-node-menu__default" onClick={() => onPick(undefined)}>
        {DEFAULT_COLOR_SWATCH_LABEL}
      </button>
    </div>
  );
}

export function TextNodeMenu({ menuId, nodeId, x, y, fontSize, textColor, backgroundColor, onCopy, onDownload, onStyle }: TextNodeMenuProps) {
  const [styleOpen, setStyleOpen] = useState(false);
  const pick = (action: () => void) => () => {
    closeMenu(menuId);
    action();
  };
  return (
    <ViewMenu id={menuId} label="文本节点菜单" x={x} y={y}>
      <MenuEntry label="复制文本" onPick={pick(onCopy)} />
      <MenuDivider />
      <MenuEntry label="样式" onPick={() => setStyleOpen((open) => !open)} />
      {styleOpen && (
        <div className="text-node-menu__style">
          <label className="text-node-menu__row">
            <span>字号</span>
            <input type="range" min={FONT_SIZES.min} max={FONT_SIZES.max} step={1} value={fontSize} onChange={(event) => onStyle({ fontSize: Number(event.target.value) })} />
            <span>{fontSize}px</span>
            <button type="button" disabled={fontSize === DEFAULT_FONT_SIZE} onClick={() => onStyle({ fontSize: DEFAULT_FONT_SIZE })}>
              重置
            </button>
          </label>
          <div className="text-node-menu__row">
            <span>文本色</span>
            <Swatches current={textColor} onPick={(value) => onStyle({ textColor: value })} />
          </div>
          <div className="text-node-menu__row">
            <span>背景色</span>
            <Swatches current={backgroundColor} onPick={(value) => onStyle({ backgroundColor: value })} />
          </div>
        </div>
      )}
      <MenuDivider />
      <MenuEntry label="下载" onPick={pick(onDownload)} />
      <MenuDivider />
      <MenuEntry label="删除" onPick={pick(() => canvasStore.getState().removeNodes([nodeId]))} />
    </ViewMenu>
  );
}
