// Material limits and the variable table: the free variables, and the values of the keys the
// parameter definition fixes.

import type { CustomModel } from "../../wiring/records";
import {
  addVar,
  definitionKeys,
  definitionValue,
  deleteVar,
  freeVars,
  renameVar,
  setDefinitionValue,
  setVarValue,
  withLimit,
  type DefinitionKey,
  type SaveModel,
} from "../model/modelRecord";

interface SectionProps {
  model: CustomModel;
  onSave: SaveModel;
}

type LimitKey = "maxImages" | "maxVideos" | "maxAudios";

const LIMITS: readonly { key: LimitKey; label: string; videoOnly: boolean }[] = [
  { key: "maxImages", label: "参考图", videoOnly: false },
  { key: "maxVideos", label: "参考视频", videoOnly: true },
  { key: "maxAudios", label: "参考音频", videoOnly: true },
];

export function LimitsSection({ model, onSave }: SectionProps) {
  if (model.type === "AUDIO") return null;
  const shown = LIMITS.filter((limit) => model.type === "VIDEO" || !limit.videoOnly);
  return (
    <div className="model-editor__block">
      <div className="settings-field__label">素材数量上限</div>
      <div className="model-limits">
        {shown.map(({ key, label }) => (
          <label key={key} className="model-limit">
            <span>{label}</span>
            <input
              className="settings-input"
              inputMode="numeric"
              placeholder="不限"
              value={model[key] ?? ""}
              onChange={(e) => onSave(withLimit(model, key, e.target.value))}
            />
          </label>
        ))}
      </div>
      <p className="settings-hint">
        留空 = 不限；填 <strong>0</strong> = 该类素材不允许传（节点上会标红并拦下生成）。 超出数量的上游素材同样会在节点上被拦下、并在属性面板里标红。
      </p>
    </div>
  );
}

function saveIfAllowed(onSave: SaveModel, next: CustomModel | null): void {
  // Rows the definition names keep their name and stay; the refusal is silent.
  if (next) onSave(next);
}

function DefinitionRow({ model, definition, onSave }: SectionProps & { definition: DefinitionKey }) {
  const value = definitionValue(model, definition);
  const set = (next: string | string[]) => onSave(setDefinitionValue(model, definition.key, next));
  return (
    <div className="model-var model-var--fixed">
      <span className="model-var__key" title="来自参数定义，名称不可修改">
        {definition.key}
      </span>
      {Array.isArray(value) ? (
        <div className="model-var__items">
          {value.map((item, i) => (
            <div className="model-var__item" key={i}>
              <input
                className="settings-input"
                placeholder="值"
                aria-label={`${definition.key} 第 ${i + 1} 项`}
                value={item}
                onChange={(e) => set(value.map((old, j) => (j === i ? e.target.value : old)))}
              />
              <button type="button" className="settings-button" title="删除这一项" onClick={() => set(value.filter((_, j) => j !== i))}>
                删除
              </button>
            </div>
          ))}
          <button type="button" className="settings-button" onClick={() => set([...value, ""])}>
            添加
          </button>
        </div>
      ) : (
        <input className="settings-input" placeholder="值" aria-label={`${definition.key} 的值`} value={value} onChange={(e) => set(e.target.value)} />
      )}
    </div>
  );
}

export function VariablesSection({ model, onSave }: SectionProps) {
  const free = freeVars(model);
  const definitions = definitionKeys(model.paramsJson);
  return (
    <div className="model-editor__block">
      <div className="model-editor__block-head">
        <span className="settings-field__label">变量</span>
        <button type="button" className="settings-button" onClick={() => onSave(addVar(model))}>
          添加变量
        </button>
      </div>
      {free.length === 0 && <p className="settings-hint">代码里的 {"{{名称}}"} 会从这张变量表取值；先「添加变量」，再点「测试」。</p>}
      {free.map(({ index, entry }) => (
        <div className="model-var" key={index}>
          <input
            className="settings-input"
            placeholder="名称"
            aria-label={`变量 ${index + 1} 名称`}
            value={entry.key}
            onChange={(e) => saveIfAllowed(onSave, renameVar(model, index, e.target.value))}
          />
          <input
            className="settings-input"
            placeholder="值"
            aria-label={`变量 ${index + 1} 值`}
            value={typeof entry.value === "string" ? entry.value : ""}
            onChange={(e) => onSave(setVarValue(model, index, e.target.value))}
          />
          <button type="button" className="settings-button" onClick={() => saveIfAllowed(onSave, deleteVar(model, index))}>
            删除
          </button>
        </div>
      ))}
      {definitions.length > 0 && (
        <div className="model-editor__block">
          <div className="settings-field__label">参数定义</div>
          {definitions.map((definition) => (
            <DefinitionRow key={definition.key} model={model} definition={definition} onSave={onSave} />
          ))}
        </div>
      )}
    </div>
  );
}
