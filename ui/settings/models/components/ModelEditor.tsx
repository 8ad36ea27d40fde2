// The editor of one custom model: name, type, switches, video modes, material limits, variables
// and the code of its two requests.

import { useState } from "react";
import { ConfirmDialog, showToast, Switch } from "@/widgets";
import type { CustomModel } from "../../wiring/records";
import { changeType, MODEL_TYPES, shownKinds, toggleKind, VIDEO_MODES, type SaveModel } from "../model/modelRecord";
import { Segmented } from "../../components/controls";
import { CodeTabs } from "./CodeTabs";
import { NameField } from "./NameField";
import type { ModelsScreenState } from "./useModelsScreenState";
import { LimitsSection, VariablesSection } from "./VariablesSection";

interface ModelEditorProps {
  model: CustomModel;
  models: readonly CustomModel[];
  state: ModelsScreenState;
  justAdded: boolean;
  onSave: SaveModel;
  onDelete: () => void;
}

function VideoModes({ model, onSave }: { model: CustomModel; onSave: SaveModel }) {
  const on = shownKinds(model);
  const toggle = (kind: string) => {
    const next = toggleKind(model, kind);
    if (next) onSave(next);
    else showToast("error", "至少保留一种类型");
  };
  return (
    <div className="settings-row model-editor__row">
      <span className="settings-field__label">支持的类型</span>
      <div className="model-kinds">
        {VIDEO_MODES.map(({ kind, label }) => (
          <button type="button" key={kind} aria-pressed={on.includes(kind)} className="model-chip" onClick={() => toggle(kind)}>
            {label}
          </button>
        ))}
      </div>
    </div>
  );
}

export function ModelEditor({ model, models, state, justAdded, onSave, onDelete }: ModelEditorProps) {
  const [asking, setAsking] = useState(false);
  return (
    <section className="model-editor" aria-label={`编辑模型「${model.name}」`}>
      <div className="model-editor__head">
        <NameField model={model} models={models} focusOnMount={justAdded} onRename={(name) => onSave({ ...model, name })} />
        <button type="button" className="settings-button settings-button--danger" onClick={() => setAsking(true)}>
          删除
        </button>
      </div>
      <div className="settings-row model-editor__row">
        <span className="settings-field__label">类型</span>
        <Segmented label="类型" value={model.type} choices={MODEL_TYPES} onChange={(type) => onSave(changeType(model, type))} />
      </div>
      <div className="settings-row model-editor__row">
        <span className="settings-field__label">启用</span>
        <Switch label="启用" on={model.enabled} onToggle={() => onSave({ ...model, enabled: !model.enabled })} />
        {model.type === "IMAGE" && (
          <>
            <span className="settings-field__label">支持多图生成</span>
            <Switch label="支持多图生成" on={model.multiImage} onToggle={() => onSave({ ...model, multiImage: !model.multiImage })} />
          </>
        )}
      </div>
      {model.type === "VIDEO" && <VideoModes model={model} onSave={onSave} />}
      <LimitsSection model={model} onSave={onSave} />
      <VariablesSection model={model} onSave={onSave} />
      <CodeTabs model={model} state={state} onSave={onSave} />
      <ConfirmDialog
        open={asking}
        title={`删除模型「${model.name}」？`}
        message="它的两个接口代码会一起删除，无法恢复。"
        confirmText="删除"
        danger
        onConfirm={() => {
          setAsking(false);
          onDelete();
        }}
        onCancel={() => setAsking(false)}
      />
    </section>
  );
}
