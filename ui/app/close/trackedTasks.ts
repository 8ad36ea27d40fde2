// How many generation tasks this window tracks. The task manager provides the count when it
// starts; until then the window tracks none.

let count: () => number = () => 0;

export function provideTrackedTaskCount(source: () => number): void {
  count = source;
}

export function trackedTaskCount(): number {
  return count();
}
