// The generation panel as every media node shows it: the node's first row, the prompt, and the
// toolbar of model, parameters, translation, price and the generate button, which stores the edited
// prompt before the node's flow reads it.

import type { ReactNode } from "react";
import type { NodeData } from "@/canvas";
import {
  GenerateButton,
  GenerationPanelFrame,
  ModelPicker,
  NO_POWER_MESSAGE,
  NodePromptEditor,
  OFFLINE_MODEL_MESSAGE,
  ParamPicker,
  PriceTag,
  TranslateButton,
  useModelChoice,
  useParamChoice,
  usePromptDraft,
  type GenerationKind,
  type ModelChoice,
  type ParamChoice,
  type PriceInfo,
  type PromptDraft,
  type ReferenceItem,
  type ReferencePanel,
} from "../..";
import "./firstRow.css";

export interface PanelBasics {
  kind: GenerationKind;
  nodeId: string;
  generating: boolean;
  choice: ModelChoice;
  params: ParamChoice;
  draft: PromptDraft;
}

/** The model, its parameters and the edited prompt of a node's panel. */
export function usePanelBasics(kind: GenerationKind, nodeId: string, data: NodeData, mode?: string): PanelBasics {
  const choice = useModelChoice(kind, data, mode);
  const params = useParamChoice(kind, nodeId, data, choice);
  const draft = usePromptDraft(nodeId);
  return { kind, nodeId, generating: data.generating === true, choice, params, draft };
}

export interface GenerationPanelProps {
  basics: PanelBasics;
  price: PriceInfo;
  /** The first row's own controls (before the fullscreen toggle). */
  firstRow: ReactNode;
  /** What "@" can reference in the prompt; the audio panel has none. */
  items?: readonly ReferenceItem[];
  panel?: ReferencePanel;
  placeholder: string;
  /** Whether a blank prompt disables the button. */
  promptRequired: boolean;
  /** The node's own block reasons, after the offline model and the power. */
  blockReasons: readonly (string | null)[];
  /** The generate button's text. */
  label: string;
  /** The node's flow; it reads the stored prompt. */
  generate: () => Promise<void>;
  width?: number;
}

export function GenerationPanel(props: GenerationPanelProps) {
  const { basics, price, firstRow, items, panel, placeholder, promptRequired, label, generate, width } = props;
  const { kind, nodeId, generating, choice, params, draft } = basics;
  const blockReasons = [choice.offline ? OFFLINE_MODEL_MESSAGE : null, price.powerBlocked ? NO_POWER_MESSAGE : null, ...props.blockReasons];
  const onGenerate = () => {
    draft.commit();
    void generate();
  };
  const toolbar = (
    <>
      <ModelPicker nodeId={nodeId} choice={choice} />
      <ParamPicker params={params} />
      <TranslateButton draft={draft} />
      <PriceTag price={price} />
      <GenerateButton
        label={label}
        generating={generating}
        promptBlank={promptRequired && draft.text.trim() === ""}
        blockReasons={blockReasons.filter((reason): reason is string => reason !== null)}
        onGenerate={onGenerate}
      />
    </>
  );
  return (
    <GenerationPanelFrame
      nodeId={nodeId}
      kind={kind}
      width={width}
      references={firstRow && <div className="generation-first-row">{firstRow}</div>}
      prompt={<NodePromptEditor nodeId={nodeId} draft={draft} items={items} panel={panel} placeholder={placeholder} />}
      toolbar={toolbar}
    />
  );
}
