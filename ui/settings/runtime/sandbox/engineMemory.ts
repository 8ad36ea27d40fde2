// The memory of the worker's engine instance, and what it tells about a run. The run's bound is
// held by the memory itself: the engine's allocator grows it through `grow`, which refuses to take
// it more than the run's bound past where the run started. The engine then fails the allocation that
// needed it, often by throwing null where it cannot even make its error, or inside a job, where the
// failure only rejects a promise nobody holds, or the code catches it and goes on. Either way the
// code reached its bound, so a run whose memory ran out gives no answer.
//
// The engine's own memory limit is left unset: it refuses an allocation over it without a trace, so
// code that caught that refusal would go on as if nothing happened.
//
// The allocator asks for each growth with a generous step first and smaller ones when that is
// refused, three tries in all: a refusal that a growth followed within those tries found room after
// all, while a refusal at the end of an exchange, or three in a row, means it found none.

import { ENGINE_MEMORY_CAP_BYTES } from "../model/sandboxProtocol";

const PAGE_BYTES = 64 * 1024;
const INITIAL_PAGES = 256;
/** The tries the allocator makes for one growth before it fails the allocation. */
const TRIES_PER_GROWTH = 3;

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
  let refusedInARow = 0;
  let ranOut = false;

  memory.grow = (pages: number): number => {
    if (memory.buffer.byteLength + pages * PAGE_BYTES > capBytes) {
      refusedInARow++;
      if (refusedInARow >= TRIES_PER_GROWTH) ranOut = true;
      throw new RangeError("the run's memory is at its cap");
    }
    const previousPages = grow(pages);
    refusedInARow = 0;
    return previousPages;
  };

  return {
    memory,
    capRun(memoryBytes) {
      // What the engine holds before the run (its own data, stack and warm-up) is not the code's.
      capBytes = Math.min(memory.buffer.byteLength + memoryBytes, ENGINE_MEMORY_CAP_BYTES);
    },
    exhausted() {
      ranOut ||= refusedInARow > 0;
      return ranOut;
    },
  };
}
