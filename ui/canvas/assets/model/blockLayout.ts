/**
 * The image and video grid: items cut into blocks of four, each block two columns of tiles. An
 * image tile hovered long enough takes the block's full height and the other tiles stack beside it.
 */

export const BLOCK_SIZE = 4;
export const TILE_GAP = 10;
/** The block width until the panel has been measured. */
export const DEFAULT_BLOCK_WIDTH = 327;
/** The other column must keep this much for the expanded layout to apply. */
const MIN_SIDE_COLUMN = 20;

export interface TileRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface BlockLayout {
  height: number;
  /** One rectangle per tile, by index in the block. */
  tiles: TileRect[];
}

export function cutIntoBlocks<T>(items: readonly T[]): T[][] {
  const blocks: T[][] = [];
  for (let i = 0; i < items.length; i += BLOCK_SIZE) blocks.push(items.slice(i, i + BLOCK_SIZE));
  return blocks;
}

function plainLayout(count: number, width: number): BlockLayout {
  const tileWidth = (width - TILE_GAP) / 2;
  const tileHeight = tileWidth / 2;
  const tiles = Array.from({ length: count }, (_, i) => ({
    left: (i % 2) * (tileWidth + TILE_GAP),
    top: Math.floor(i / 2) * (tileHeight + TILE_GAP),
    width: tileWidth,
    height: tileHeight,
  }));
  return { height: Math.ceil(count / 2) * (tileHeight + TILE_GAP) - TILE_GAP, tiles };
}

/**
 * The others keep block order, except the hovered tile's column partner (index XOR 2): last when
 * the hovered tile is in the first row, first when it is in the second.
 */
function sideOrder(count: number, expanded: number): number[] {
  const partner = expanded ^ 2;
  const rest = Array.from({ length: count }, (_, i) => i).filter((i) => i !== expanded && i !== partner);
  if (partner >= count) return rest;
  return expanded < 2 ? [...rest, partner] : [partner, ...rest];
}

/** The block's layout, with the tile `expanded` (an index, or null) taking the full height when it can. */
export function blockLayout(count: number, width: number, expanded: number | null): BlockLayout {
  const plain = plainLayout(count, width);
  if (expanded === null || expanded < 0 || expanded >= count || count < 3) return plain;
  const height = plain.height;
  const bigWidth = (4 / 3) * height;
  const sideWidth = width - TILE_GAP - bigWidth;
  if (sideWidth < MIN_SIDE_COLUMN) return plain;

  const onLeft = expanded % 2 === 0;
  const tiles: TileRect[] = new Array(count);
  tiles[expanded] = { left: onLeft ? 0 : width - bigWidth, top: 0, width: bigWidth, height };
  const order = sideOrder(count, expanded);
  const sideHeight = sideWidth / 2;
  const stackHeight = order.length * sideHeight + (order.length - 1) * TILE_GAP;
  const sideLeft = onLeft ? bigWidth + TILE_GAP : 0;
  let top = (height - stackHeight) / 2;
  for (const index of order) {
    tiles[index] = { left: sideLeft, top, width: sideWidth, height: sideHeight };
    top += sideHeight + TILE_GAP;
  }
  return { height, tiles };
}
