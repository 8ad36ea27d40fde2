// The audio nodes in which an import was pending or an upload ran: they hold their saving overlay
// until their waveform is ready. Kept by node id so a node drawn again (scrolled back into view)
// still holds.

const armed = new Set<string>();

export function armSavingHold(nodeId: string): void {
  armed.add(nodeId);
}

export function isSavingHoldArmed(nodeId: string): boolean {
  return armed.has(nodeId);
}
