// What the user opened or closed of the <details> in blocks of rendered Markdown (a text's blocks, a
// chat's messages). A block's HTML is set anew whenever it is drawn again (its HTML rendered again
// or changed, the block drawn after it left the view, a new layout), which draws every details in it
// as the HTML has it; the user's choice is put back on each drawing. Only the details the user
// toggled are kept, by block and place in the block: in the list's own choices, or in choices its
// owner keeps for as long as the text stays the same, so that they outlive the list.

/** A block's number in its text, or its key where a list keys its blocks otherwise. */
export type DetailsBlock = number | string;

interface DrawnDetails {
  block: DetailsBlock;
  /** Its place among the block's details, in document order. */
  place: number;
  /** As the HTML has it. */
  openByDefault: boolean;
}

/** The choices of one text: open or not, by block and place. */
export type DetailsChoices = Map<string, boolean>;

export interface OpenedDetails {
  /** Puts back the user's choices on the details of a block whose HTML was just set. */
  drawn(block: DetailsBlock, element: HTMLElement): void;
}

const detailsIn = (element: ParentNode) => element.querySelectorAll("details");
const idOf = (block: DetailsBlock, place: number) => `${block}:${place}`;

/**
 * `blockElement` finds a block's element as drawn now; `resized`, where given, is told when a drawn
 * details opens or closes, which changes its block's height (a list that observes its blocks' sizes
 * needs none); `chosen` holds the choices (new ones by default).
 */
export function createOpenedDetails(
  blockElement: (block: DetailsBlock) => HTMLElement | null,
  resized?: () => void,
  chosen: DetailsChoices = new Map(),
): OpenedDetails {
  const drawnDetails = new WeakMap<HTMLDetailsElement, DrawnDetails>();
  const liveDetails = (block: DetailsBlock, place: number) => {
    const element = blockElement(block);
    return element ? detailsIn(element)[place] : undefined;
  };

  function onToggle(this: HTMLDetailsElement): void {
    const drawn = drawnDetails.get(this);
    if (!drawn) return;
    if (this.isConnected) resized?.();
    // A toggle to the HTML's own state is the drawing's when nothing was chosen.
    const id = idOf(drawn.block, drawn.place);
    if (this.open === drawn.openByDefault && !chosen.has(id)) return;
    chosen.set(id, this.open);
    // A browser tells of a toggle in a later task: the block may have been drawn again since.
    if (this.isConnected) return;
    const live = liveDetails(drawn.block, drawn.place);
    if (live && live.open !== this.open) live.open = this.open;
  }

  return {
    drawn(block, element) {
      detailsIn(element).forEach((details, place) => {
        if (drawnDetails.has(details)) return;
        drawnDetails.set(details, { block, place, openByDefault: details.open });
        details.addEventListener("toggle", onToggle);
        const open = chosen.get(idOf(block, place));
        if (open !== undefined && open !== details.open) details.open = open;
      });
    },
  };
}
