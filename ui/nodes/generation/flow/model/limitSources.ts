import type { LimitSources, ModelChoice } from "../..";

/** Where a node's reference limits come from: the backend model's schema, else the custom model's. */
export function limitSourcesOf(choice: Pick<ModelChoice, "backendRecord" | "customRecord">): LimitSources {
  return {
    schema: choice.backendRecord?.paramsJson ?? choice.customRecord?.paramsJson,
    custom: choice.customRecord ?? null,
  };
}
