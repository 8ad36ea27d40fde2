// The list of custom models beside the editor: badge, name, type and whether it is enabled.

import { useEffect, useRef } from "react";
import { letterLogo } from "@/backend";
import type { CustomModel } from "../../wiring/records";
import { typeLabel, UNNAMED } from "../model/modelRecord";

export function ModelBadge({ model }: { model: CustomModel }) {
  const logo = letterLogo(model.name.trim() || UNNAMED, model.id);
  return (
    <span className="model-badge" style={{ background: logo.color }} aria-hidden="true">
      {logo.text}
    </span>
  );
}

export function ModelList(props: { models: readonly CustomModel[]; selected: string | null; onSelect: (id: string) => void }) {
  const { models, selected, onSelect } = props;
  const selectedRow = useRef<HTMLButtonElement>(null);
  useEffect(() => selectedRow.current?.scrollIntoView?.({ block: "nearest" }), [selected]);
  return (
    <div className="model-list" role="listbox" aria-label="自定义模型列表">
      {models.map((model) => (
        <button
          type="button"
          role="option"
          key={model.id}
          aria-selected={model.id === selected}
          ref={model.id === selected ? selectedRow : undefined}
          className={model.id === selected ? "model-list__item model-list__item--selected" : "model-list__item"}
          onClick={() => onSelect(model.id)}
        >
          <ModelBadge model={model} />
          <span className="model-list__text">
            <span className="model-list__name">{model.name.trim() || UNNAMED}</span>
            <span className="model-list__meta">
              {typeLabel(model.type)} · {model.enabled ? "已启用" : "已停用"}
            </span>
          </span>
        </button>
      ))}
    </div>
  );
}
