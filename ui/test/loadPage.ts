// Loads a fresh copy of the page's modules for one simulated window, so that several windows with
// their own caches and timers can run side by side in one test.

import type { FakeBridge } from "./fakeBridge";
import type { FakeStoreBus } from "./fakeStoreBus";

export async function loadStoresPage(bridge: FakeBridge) {
  vi.resetModules();
  const bridgeModule = await import("../native/bridge");
  bridgeModule.setBridgeTransport(bridge.transport);
  return import("@/persistence");
}

/** A new window on the bus with its stores started. */
export async function openStoresWindow(bus: FakeStoreBus, label = "main") {
  const bridge = bus.connect(label);
  const stores = await loadStoresPage(bridge);
  await stores.initStores();
  return { bridge, stores };
}
