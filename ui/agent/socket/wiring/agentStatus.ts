// The service status as the page reads it: unknown outside the desktop shell or when the command fails.

import { agentStatus, isDesktop, type AgentStatus } from "@/native";

export async function readAgentStatus(): Promise<AgentStatus | null> {
  if (!isDesktop()) return null;
  return agentStatus().catch(() => null);
}
