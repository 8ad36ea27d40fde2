// The model's three pieces of code in tabs: the parameter definition with its check, and the two
// requests with their tests.

import { useState } from "react";
import { errorMessageOf } from "@/widgets";
import type { CustomModel } from "../../wiring/records";
import { parsePollInterval, type SaveModel } from "../model/modelRecord";
import { PARAMS_PLACEHOLDER, templatesOf } from "../model/templates";
import { answerResult, statusLine, testVariables, type CodePiece, type PieceResult } from "../model/testRun";
import { validateParamsJson, type Validation } from "../model/validation";
import { runModelCode } from "../wiring/codeRunner";
import { CodeEditor } from "./CodeEditor";
import type { ModelsScreenState } from "./useModelsScreenState";

type CodeTab = "params" | CodePiece;

const TABS: readonly { id: CodeTab; label: string }[] = [
  { id: "params", label: "参数定义" },
  { id: "createTask", label: "创建任务" },
  { id: "getResult", label: "获取任务结果" },
];

const CODE_FIELD = { createTask: "createTaskCode", getResult: "getResultCode" } as const;

interface CodeTabsProps {
  model: CustomModel;
  state: ModelsScreenState;
  onSave: SaveModel;
}

function PieceResultBox({ result }: { result: PieceResult | undefined }) {
  if (!result || "running" in result) return null;
  if ("error" in result) return <div className="model-result model-result--fail">{result.error}</div>;
  return (
    <div className={result.ok ? "model-result model-result--ok" : "model-result model-result--fail"}>
      <div className="model-result__status">{statusLine(result)}</div>
      <pre className="model-result__output">{result.output}</pre>
    </div>
  );
}

function ValidationBox({ validation }: { validation: Validation | null }) {
  if (!validation) return null;
  return (
    <div className={validation.ok ? "model-result model-result--ok" : "model-result model-result--fail"}>
      <div className="model-result__status">{validation.ok ? "校验通过" : "校验未通过"}</div>
      <pre className="model-result__output">{validation.message}</pre>
    </div>
  );
}

function PollInterval({ model, onSave }: Omit<CodeTabsProps, "state">) {
  const [text, setText] = useState(String(model.pollIntervalSec));
  const type = (next: string) => {
    setText(next);
    const seconds = parsePollInterval(next);
    if (seconds !== null && seconds !== model.pollIntervalSec) onSave({ ...model, pollIntervalSec: seconds });
  };
  return (
    <label className="settings-row model-editor__row">
      <span className="settings-field__label">轮询间隔</span>
      <input
        className="settings-input model-poll"
        inputMode="numeric"
        aria-label="轮询间隔"
        value={text}
        onChange={(e) => type(e.target.value)}
        onBlur={() => setText(String(model.pollIntervalSec))}
      />
      <span className="settings-number__unit">秒</span>
    </label>
  );
}

function PieceEditor({ model, state, onSave, piece }: CodeTabsProps & { piece: CodePiece }) {
  const result = state.results[model.id]?.[piece];
  const field = CODE_FIELD[piece];
  const test = () => {
    const { vars, extra } = testVariables(model);
    state.setResult(model.id, piece, { running: true });
    runModelCode(model[field], vars, extra).then(
      (answer) => state.setResult(model.id, piece, answerResult(answer)),
      (error: unknown) => state.setResult(model.id, piece, { error: errorMessageOf(error, "运行失败") }),
    );
  };
  return (
    <>
      <CodeEditor
        value={model[field]}
        language="code"
        label={piece === "createTask" ? "创建任务" : "获取任务结果"}
        placeholder={templatesOf(model.type)[field]}
        onChange={(code) => onSave({ ...model, [field]: code })}
        onRun={test}
        running={result !== undefined && "running" in result}
        runLabel="测试"
      />
      {piece === "getResult" && <PollInterval model={model} onSave={onSave} />}
      <PieceResultBox result={result} />
    </>
  );
}

function ParamsEditor({ model, onSave }: Omit<CodeTabsProps, "state">) {
  const [validation, setValidation] = useState<Validation | null>(null);
  return (
    <>
      <p className="settings-hint">决定节点面板里有哪些下拉参数</p>
      <CodeEditor
        value={model.paramsJson}
        language="json"
        label="参数定义"
        placeholder={PARAMS_PLACEHOLDER}
        onChange={(paramsJson) => {
          setValidation(null);
          onSave({ ...model, paramsJson });
        }}
        onRun={() => setValidation(validateParamsJson(model.paramsJson))}
        highlightItems={validation?.items}
      />
      <ValidationBox validation={validation} />
    </>
  );
}

export function CodeTabs(props: CodeTabsProps) {
  const [tab, setTab] = useState<CodeTab>("createTask");
  return (
    <div className="model-code">
      <div className="settings-tabs settings-tabs--small" role="tablist" aria-label="接口配置">
        {TABS.map(({ id, label }) => (
          <button type="button" role="tab" key={id} aria-selected={tab === id} className={tab === id ? "settings-tab settings-tab--active" : "settings-tab"} onClick={() => setTab(id)}>
            {label}
          </button>
        ))}
      </div>
      {tab === "params" ? <ParamsEditor {...props} /> : <PieceEditor key={tab} piece={tab} {...props} />}
    </div>
  );
}
