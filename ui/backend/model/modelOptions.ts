// The entries of a model picker: the enabled server models of a type, then the user's own models
// whose ids no server model takes.

import { isModelEnabled, modelCode, servesMode, type Catalogue, type ModelRecord, type ModelType } from "./catalogue";
import { modelLogo, type ModelLogo } from "./logos";

export interface ModelOption {
  id: string;
  name: string;
  description: string;
  logo: ModelLogo;
  tag?: string;
}

/** What the picker reads of a custom model. */
export interface CustomModelSummary {
  id: string;
  name: string;
  type: string;
  kinds: readonly string[];
  enabled: boolean;
}

const trimmedText = (value: unknown) => (typeof value === "string" ? value.trim() : "");

/** The enabled server models of the type that serve the mode, first of each code only. */
function offeredServerModels(catalogue: Catalogue | null, type: ModelType, mode: string | undefined): ModelRecord[] {
  const seen = new Set<string>();
  return (catalogue?.byType[type] ?? []).filter((model) => {
    const code = modelCode(model);
    if (code === "" || seen.has(code) || !isModelEnabled(model) || !servesMode(model.kinds, mode)) return false;
    seen.add(code);
    return true;
  });
}

function serverOption(model: ModelRecord): ModelOption {
  const id = modelCode(model);
  const name = trimmedText(model.name) || id;
  const description = trimmedText(model.remark) || trimmedText(model.provider) || "服务器模型";
  return { id, name, description, logo: modelLogo(model.icon, name, id) };
}

function customOption(model: CustomModelSummary): ModelOption {
  const name = model.name.trim() || "未命名模型";
  return { id: model.id, name, description: "自定义模型", logo: modelLogo(undefined, name, model.id) };
}

function offeredCustomModels<T extends CustomModelSummary>(custom: readonly T[], type: ModelType, mode: string | undefined): T[] {
  return custom.filter((model) => model.enabled && model.type === type && servesMode(model.kinds, mode));
}

export function mergeModelOptions(
  catalogue: Catalogue | null,
  custom: readonly CustomModelSummary[],
  type: ModelType,
  mode?: string,
): ModelOption[] {
  const options = offeredServerModels(catalogue, type, mode).map(serverOption);
  const taken = new Set(options.map((option) => option.id));
  for (const model of offeredCustomModels(custom, type, mode)) {
    if (taken.has(model.id)) continue;
    taken.add(model.id);
    options.push(customOption(model));
  }
  return options;
}

/** The option with the id, else the first one. */
export function chosenOption(options: readonly ModelOption[], id: string | null | undefined): ModelOption | undefined {
  return options.find((option) => option.id === id) ?? options[0];
}

/** The server model behind the chosen option, if a server model is behind it. */
export function chosenServerModel(
  catalogue: Catalogue | null,
  option: ModelOption | undefined,
  type: ModelType,
  mode?: string,
): ModelRecord | undefined {
  return option && offeredServerModels(catalogue, type, mode).find((model) => model.code === option.id);
}

/** The custom model behind the chosen option, unless a server model of that code takes it. */
export function chosenCustomModel<T extends CustomModelSummary>(
  catalogue: Catalogue | null,
  custom: readonly T[],
  option: ModelOption | undefined,
  type: ModelType,
  mode?: string,
): T | undefined {
  if (!option || chosenServerModel(catalogue, option, type, mode)) return undefined;
  return offeredCustomModels(custom, type, mode).find((model) => model.id === option.id);
}
