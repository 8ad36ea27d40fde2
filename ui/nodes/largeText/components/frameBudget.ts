/** Time a frame may spend rendering blocks, a small part of it: drawing them costs more. */
const RENDER_BUDGET_MS = 4;

let deadline: number | null = null;

/**
 * Until when rendering blocks may go on in the current frame. The first render after a frame opens
 * the budget and every render before the next frame shares it: a render that another one sets off
 * within the same frame (a measurement's re-render) gets no budget of its own, so the frame is drawn
 * with what was rendered and the rest follows in the next frames.
 */
export function frameDeadline(): number {
  if (deadline === null) {
    deadline = performance.now() + RENDER_BUDGET_MS;
    requestAnimationFrame(() => {
      deadline = null;
    });
  }
  return deadline;
}
