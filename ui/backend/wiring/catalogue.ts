// The model catalogue of this page, and the picker lists built from it and the custom models,
// each built once per change of either.

import { getCustomModels, subscribeCustomModels, type CustomModel } from "@/persistence";
import { LIST_ANSWER_MAX_BYTES } from "../model/answerBounds";
import { catalogueOf, findModel, type Catalogue, type ModelRecord, type ModelType } from "../model/catalogue";
import { createListeners } from "../model/listeners";
import {
  chosenCustomModel,
  chosenOption,
  chosenServerModel,
  mergeModelOptions,
  type ModelOption,
} from "../model/modelOptions";
import { isRangeField, parseParamFields, type ParamField } from "../model/paramFields";
import { apiRequest } from "./request";

let catalogue: Catalogue | null = null;
let inFlight: Promise<void> | null = null;
const catalogueListeners = createListeners<[Catalogue]>();
const optionListeners = createListeners<[]>();

/** Lists by type and mode, dropped whenever the catalogue or the custom models change. */
const optionLists = new Map<string, ModelOption[]>();
let followingCustomModels = false;

function optionsChanged(): void {
  optionLists.clear();
  optionListeners.notify();
}

/** One fetch at a time; a failed or malformed answer leaves the catalogue as it was. */
export function fetchModelCatalogue(): Promise<void> {
  inFlight ??= apiRequest("/api/models", { maxAnswerBytes: LIST_ANSWER_MAX_BYTES })
    .then((answer) => {
      const next = catalogueOf(answer);
      if (next === null) return;
      catalogue = next;
      catalogueListeners.notify(next);
      optionsChanged();
    })
    .catch(() => {})
    .finally(() => (inFlight = null));
  return inFlight;
}

export function getModelCatalogue(): Catalogue | null {
  return catalogue;
}

export function onCatalogueChange(listener: (catalogue: Catalogue) => void): () => void {
  return catalogueListeners.add(listener);
}

export function modelsOfType(type: ModelType): readonly ModelRecord[] {
  return catalogue?.byType[type] ?? [];
}

export function findModelByCode(code: string): ModelRecord | undefined {
  return findModel(catalogue, code);
}

function customModels(): CustomModel[] {
  if (!followingCustomModels) {
    followingCustomModels = true;
    subscribeCustomModels(optionsChanged);
  }
  return getCustomModels();
}

/** The picker's list; the same list object until the catalogue or the custom models change. */
export function modelOptions(type: ModelType, mode?: string): readonly ModelOption[] {
  const key = `${type}\n${mode ?? ""}`;
  let options = optionLists.get(key);
  if (!options) {
    options = mergeModelOptions(catalogue, customModels(), type, mode);
    optionLists.set(key, options);
  }
  return options;
}

/** Told whenever the picker lists may have changed. */
export function onModelOptionsChange(listener: () => void): () => void {
  customModels();
  return optionListeners.add(listener);
}

export function selectedServerModel(type: ModelType, id: string | null | undefined, mode?: string): ModelRecord | undefined {
  return chosenServerModel(catalogue, chosenOption(modelOptions(type, mode), id), type, mode);
}

export function selectedCustomModel(type: ModelType, id: string | null | undefined, mode?: string): CustomModel | undefined {
  return chosenCustomModel(catalogue, customModels(), chosenOption(modelOptions(type, mode), id), type, mode);
}

const isPickable = (field: ParamField) => field.options.length > 0 || isRangeField(field);

/** The chosen model's fields that a picker can offer: those with options and the ranges. */
export function selectableParamFields(type: ModelType, id: string | null | undefined, mode?: string): ParamField[] {
  const server = selectedServerModel(type, id, mode);
  if (server) return parseParamFields(server.paramsJson).filter(isPickable);
  const custom = selectedCustomModel(type, id, mode);
  if (custom) return parseParamFields(custom.paramsJson).filter((field) => isPickable(field) && field.key !== "n");
  return [];
}
