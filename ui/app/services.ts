// Background services of the application page that later parts of the page provide. The start-up
// calls each at its place in the chain; until a service is provided its step does nothing.

export interface ApplicationServices {
  /** The token snapshot from the cache, then following both token keys. */
  watchTokens(): Promise<void>;
  /** Upkeep of the cached model names. */
  startModelNameCache(): void;
  startPushSocket(): void;
  /** Runs again on every models message and whenever the push socket opens. */
  fetchModelCatalogue(): void;
  /** Main window only: workflow windows never acquire a guest token themselves. */
  startGuestSession(): Promise<void>;
  initGenerationTasks(): Promise<void>;
  /** Loads the agent client and updates its connection gate; the start-up does not wait for it. */
  updateAgentGate(): Promise<void>;
}

const services: ApplicationServices = {
  watchTokens: async () => {},
  startModelNameCache: () => {},
  startPushSocket: () => {},
  fetchModelCatalogue: () => {},
  startGuestSession: async () => {},
  initGenerationTasks: async () => {},
  updateAgentGate: async () => {},
};

export function provideApplicationServices(provided: Partial<ApplicationServices>): void {
  Object.assign(services, provided);
}

export function applicationServices(): Readonly<ApplicationServices> {
  return services;
}
