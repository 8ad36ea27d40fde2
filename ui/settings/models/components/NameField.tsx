// The model's name: each valid value typed is saved; a blank or taken name never is, and leaving
// the field puts the saved name back where it can.

import { useEffect, useRef, useState } from "react";
import { showToast } from "@/widgets";
import type { CustomModel } from "../../wiring/records";
import { nameProblem } from "../model/modelRecord";

interface NameFieldProps {
  model: CustomModel;
  models: readonly CustomModel[];
  focusOnMount: boolean;
  onRename: (name: string) => void;
}

export function NameField({ model, models, focusOnMount, onRename }: NameFieldProps) {
  const [typed, setTyped] = useState(model.name);
  const input = useRef<HTMLInputElement>(null);
  const problem = nameProblem(typed, models, model.id);

  useEffect(() => {
    if (!focusOnMount) return;
    input.current?.focus();
    input.current?.select();
  }, [focusOnMount]);

  const type = (next: string) => {
    setTyped(next);
    if (nameProblem(next, models, model.id) === null && next !== model.name) onRename(next);
  };

  const leave = () => {
    const saved = model.name;
    if (problem === "blank" && saved.trim() !== "") {
      setTyped(saved);
      showToast("error", `模型名字不能为空，已恢复为「${saved}」`);
    } else if (problem === "taken" && saved !== typed) {
      setTyped(saved);
      showToast("error", `已有同名模型「${typed}」，已恢复为「${saved}」`);
    } else if (problem === "taken") {
      showToast("error", `已有同名模型「${typed}」，请换一个名字`);
    } else if (problem === null && typed !== saved) {
      onRename(typed);
    }
  };

  return (
    <div className="model-name">
      <input
        ref={input}
        className="settings-input"
        aria-label="模型名称"
        placeholder="模型名称"
        aria-invalid={problem !== null}
        value={typed}
        onChange={(e) => type(e.target.value)}
        onBlur={leave}
      />
      {problem === "blank" && <div className="settings-note settings-note--error">模型名字不能为空。</div>}
      {problem === "taken" && <div className="settings-note settings-note--error">{`已有同名模型「${typed}」，这个名字不会保存。`}</div>}
    </div>
  );
}
