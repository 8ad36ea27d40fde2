// The service's status as the native side reports it; null stands for "unknown" (no desktop
// shell, or the status command failed).

export interface ServiceStatus {
  installed: boolean;
  version: string | null;
  childRunning: boolean;
  portListening: boolean;
  adopted: boolean;
}

export type KnownStatus = ServiceStatus | null;
