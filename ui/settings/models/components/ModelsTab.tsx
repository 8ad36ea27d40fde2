// The custom models tab: the list, the editor of the selected model, and adding models. Every
// change is written at once.

import { useEffect, useState } from "react";
import type { CustomModel } from "../../wiring/records";
import { newModel, type SaveModel } from "../model/modelRecord";
import { followModels, newModelId, readModels, writeModels } from "../wiring/modelsAccess";
import { ModelEditor } from "./ModelEditor";
import { ModelList } from "./ModelList";
import type { ModelsScreenState } from "./useModelsScreenState";
import "./models.css";

export function ModelsTab({ state }: { state: ModelsScreenState }) {
  const [models, setModels] = useState(readModels);
  useEffect(() => followModels(setModels), []);

  const selectedId = state.selected === undefined ? (models[0]?.id ?? null) : state.selected;
  const selected = models.find((m) => m.id === selectedId) ?? null;

  const saveModel: SaveModel = (model) => {
    const stamped = { ...model, updateTime: new Date().toISOString() };
    setModels(writeModels((list) => list.map((m) => (m.id === model.id ? stamped : m))));
  };
  const add = () => {
    const id = newModelId();
    setModels(writeModels((list) => [...list, newModel(list, id, new Date().toISOString())]));
    state.select(id);
    state.markJustAdded(id);
  };
  const remove = (id: string) => {
    setModels(writeModels((list) => list.filter((m) => m.id !== id)));
    state.select(null);
  };

  return (
    <div className="models-tab">
      <div className="models-tab__head">
        <h3 className="settings-card__title">自定义模型</h3>
        <button type="button" className="settings-button settings-button--primary" onClick={add}>
          添加模型
        </button>
      </div>
      <p className="settings-hint">
        自定义模型免费调用。每个模型需要两个接口 ——「创建任务」与「获取任务结果」； 每段是一份模版代码（
        <code>{"({ request, extractor })"}</code>），地址、请求头、 请求体里都可以用 <code>{"{{变量}}"}</code>
        ，也可以直接读运行时变量 <code>vars</code>。
      </p>
      <p className="settings-hint settings-hint--warn">
        模型代码在本机程序内执行（与普通网页不同，它有本机能力）， 请只填写你自己信任的接口地址与代码。
      </p>
      {models.length === 0 ? (
        <p className="models-tab__empty">还没有自定义模型。点右上角的「添加模型」开始。</p>
      ) : (
        <div className="models-tab__body">
          <ModelList models={models} selected={selectedId} onSelect={state.select} />
          {selected && (
            <ModelEditor
              key={selected.id}
              model={selected}
              models={models}
              state={state}
              justAdded={state.justAdded === selected.id}
              onSave={saveModel}
              onDelete={() => remove(selected.id)}
            />
          )}
        </div>
      )}
      <p className="settings-hint">
        两个接口的代码原样保存在本机；点「测试」会按当前变量表真实发一次请求， 结果显示在卡片里、不落盘。图片 / 视频 /
        音频节点选中本模型时即走这两段代码： 「创建任务」返回任务号（或同步返回结果地址），之后按各模型设的轮询间隔
        （默认 5 秒）查一次结果，最长等 30 分钟。
      </p>
    </div>
  );
}
