// The memory of the worker's engine instance, and what it tells about a run. The engine's own memory
// limit only refuses single allocations over it (it counts no allocation's size), so what holds a
// run is the memory itself: the engine's allocator grows it through `grow`, which refuses to pass the
// run's cap. The engine then fails the allocation that needed it, often by throwing null where it
// cannot even make its error, or inside a job, where the failure only rejects a promise nobody holds.
// Either way the code lost work midway, so a run whose memory was exhausted gives no answer.
//
// The allocator asks for a generous step first and for smaller ones when that is refused: only a
// refusal that no later growth followed means it found no room.

import { engineMemoryCap, ENGINE_MEMORY_CAP_BYTES } from "../model/sandboxProtocol";

const PAGE_BYTES = 64 * 1024;
const INITIAL_PAGES = 256;

export interface EngineMemory {
  memory: WebAssembly.Memory;
  /** Holds the coming run to its own bound (the engine's warm-up runs under the hard cap alone). */
  capRun(memoryBytes: number): void;
  /** Whether the engine has run out of memory; once it has, it stays so for the rest of the run. */
  exhausted(): boolean;
}

export function engineMemory(): EngineMemory {
  const memory = new WebAssembly.Memory({ initial: INITIAL_PAGES, maximum: ENGINE_MEMORY_CAP_BYTES / PAGE_BYTES });
  const grow = memory.grow.bind(memory);
  let capBytes = ENGINE_MEMORY_CAP_BYTES;
  let lastGrowthRefused = false;
  let ranOut = false;

  memory.grow = (pages: number): number => {
    lastGrowthRefused = true;
    if (memory.buffer.byteLength + pages * PAGE_BYTES > capBytes) throw new RangeError("the run's memory is at its cap");
    const previousPages = grow(pages);
    lastGrowthRefused = false;
    return previousPages;
  };

  return {
    memory,
    capRun(memoryBytes) {
      capBytes = engineMemoryCap(memoryBytes);
    },
    exhausted() {
      ranOut ||= lastGrowthRefused;
      return ranOut;
    },
  };
}
