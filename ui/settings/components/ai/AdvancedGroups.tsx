// The three folding groups of advanced values and the judge model section.

import { useState, type ReactNode } from "react";
import {
  ADVANCED_GROUPS,
  EFFORT_CHOICES,
  JUDGE_PROTOCOL_CHOICES,
  JUDGE_ROWS,
  judgeInitiallyOpen,
  type AdvancedGroup,
  type JudgeRow,
} from "../../model/aiForm";
import { Switch } from "@/widgets";
import { Card, Choice, NumberInput, SecretInput, TestResultText, TextInput } from "../controls";
import type { AgentField } from "../slots";
import type { AiEditor } from "./useAiEditor";

const GROUP_NOTES: Record<AdvancedGroup["id"], ReactNode> = {
  generate: (
    <>
      「思考深度」留空 = 不发这个字段、由模型后端自己定——<strong>这不等于关掉思考</strong>
      ：个别模型缺省最高档且关不掉，会把输出预算全烧在思考上、正文为空。token 上限是保险丝不是油门。
    </>
  ),
  memory: "两把闸同时生效、超了按整轮丢（保底留当前轮）。轮 = 一问一答，不按消息条数。填 0 = 关掉这一侧的闸。",
  reliable: null,
};

interface SectionProps {
  editor: AiEditor;
  stale: ReadonlySet<AgentField>;
}

function FoldingGroup({ group, editor, stale }: SectionProps & { group: AdvancedGroup }) {
  const [open, setOpen] = useState(group.initiallyOpen);
  const advanced = editor.buffer.advanced;
  return (
    <Card className="settings-group">
      <button type="button" className="settings-group__head" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span className="settings-group__title">{group.title}</span>
        <span className="settings-group__subtitle">{group.subtitle}</span>
        <span className="settings-group__summary">{group.summary(advanced)}</span>
      </button>
      {open && (
        <div className="settings-group__rows">
          {group.rows.map((row) => (
            <div className="settings-field" key={row.key}>
              <span className="settings-field__label">{row.label}</span>
              <div className="settings-field__control">
                {row.number ? (
                  <NumberInput
                    label={row.label}
                    unit={row.number.unit}
                    placeholder={row.number.placeholder}
                    value={advanced[row.key]}
                    onChange={(v) => editor.setAdvanced(row.key, v)}
                  />
                ) : (
                  <Choice label={row.label} value={advanced[row.key]} choices={EFFORT_CHOICES} onChange={(v) => editor.setAdvanced(row.key, v)} />
                )}
              </div>
              <div className="settings-field__note">
                {stale.has(row.key) ? (
                  <span className="settings-note settings-note--stale">已保存 · 未生效</span>
                ) : (
                  <span className="settings-note">
                    不填 = <strong>{row.fallback}</strong>
                    {row.remark}
                  </span>
                )}
              </div>
            </div>
          ))}
          {GROUP_NOTES[group.id] && <p className="settings-hint">{GROUP_NOTES[group.id]}</p>}
        </div>
      )}
    </Card>
  );
}

export function AdvancedGroups(props: SectionProps) {
  return (
    <>
      {ADVANCED_GROUPS.map((group) => (
        <FoldingGroup key={group.id} group={group} {...props} />
      ))}
    </>
  );
}

function JudgeControl({ row, editor }: { row: JudgeRow; editor: AiEditor }) {
  const value = editor.buffer.advanced[row.key];
  const onChange = (next: string) => editor.setAdvanced(row.key, next);
  const common = { label: `判定${row.label}`, value, placeholder: row.placeholder, onChange };
  switch (row.control) {
    case "secret":
      return <SecretInput {...common} />;
    case "protocol":
      return <Choice {...common} choices={JUDGE_PROTOCOL_CHOICES} />;
    case "effort":
      return <Choice {...common} choices={EFFORT_CHOICES} />;
    case "number":
      return <NumberInput {...common} unit={row.unit ?? ""} />;
    case "text":
      return <TextInput {...common} />;
  }
}

export function JudgeSection({ editor, stale }: SectionProps) {
  // Only shows or hides the rows: the values stay saved and sent while it is closed.
  const [open, setOpen] = useState(() => judgeInitiallyOpen(editor.buffer.advanced));
  return (
    <Card className="settings-judge">
      <div className="settings-judge__head">
        <div>
          <h3 className="settings-card__title">独立判定模型</h3>
          <div className="settings-group__subtitle">检查「别人写的东西」时用另一套模型 / 预算；关 = 全照主档</div>
        </div>
        <Switch label={open ? "收起独立判定模型配置" : "展开独立判定模型配置"} on={open} onToggle={() => setOpen(!open)} />
      </div>
      {open && (
        <>
          {JUDGE_ROWS.map((row) => (
            <div className="settings-field" key={row.key}>
              <span className="settings-field__label">
                {row.label}
                <span className="settings-pill">{editor.buffer.advanced[row.key].trim() ? "覆盖" : "继承"}</span>
              </span>
              <div className="settings-field__control">
                <JudgeControl row={row} editor={editor} />
              </div>
              {stale.has(row.key) && (
                <div className="settings-field__note">
                  <span className="settings-note settings-note--stale">已保存 · 未生效</span>
                  <div className="settings-note settings-note--stale">（服务在用旧值）</div>
                </div>
              )}
            </div>
          ))}
          <p className="settings-hint">
            每一项都是<strong>逐项覆盖</strong>，留空 = 照主档。只填模型名 = 同一家、同一把 key、同样的预算，只换个模型；
            <strong>要指向另一个厂商</strong>就得把模型名、Key、Base URL 一次给全（对方需兼容 Anthropic 协议）。
            判定输出就几行，思考深度建议 ≤ medium。
          </p>
          <div className="settings-row">
            <button type="button" className="settings-button" disabled={editor.tests.judge?.kind === "run"} onClick={() => editor.runTest("judge")}>
              {editor.tests.judge?.kind === "run" ? "测试中…" : "测试连接"}
            </button>
            <TestResultText result={editor.tests.judge} />
          </div>
        </>
      )}
    </Card>
  );
}
