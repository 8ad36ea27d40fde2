// The provider, model, key, address and protocol of the AI configuration, with the summary card
// and its connection test above them.

import { useEffect, useState, type ReactNode } from "react";
import { PROTOCOL_CHOICES, protocolSummary } from "../../model/aiForm";
import { DEFAULT_PROVIDER, presetOf, PROVIDER_PRESETS } from "../../model/providers";
import { Card, Choice, SecretInput, TestResultText, TextInput } from "../controls";
import { settingsSlots, type AgentField } from "../slots";
import type { AiEditor } from "./useAiEditor";

export function StaleNote({ wide }: { wide?: boolean }) {
  return (
    <span className="settings-note settings-note--stale">
      已保存 · 未生效{wide && <span>(服务在用旧值)</span>}
    </span>
  );
}

export function SummaryCard({ editor }: { editor: AiEditor }) {
  const { buffer, tests } = editor;
  const hasKey = buffer.apiKey.trim() !== "";
  return (
    <Card className="settings-ai-summary">
      <span className="settings-ai-summary__icon" aria-hidden="true">
        ⚡
      </span>
      <div className="settings-ai-summary__text">
        <div>
          <strong>{presetOf(buffer.provider)?.label ?? buffer.provider}</strong>
          <span className="settings-ai-summary__model">{buffer.model.trim() || "未设模型"}</span>
        </div>
        <div className="settings-ai-summary__line">
          <span className={hasKey ? "settings-light settings-light--running" : "settings-light settings-light--off"} />
          {hasKey ? "密钥已保存" : "缺 API Key"} · {protocolSummary(buffer.advanced.protocol)}
        </div>
      </div>
      <button type="button" className="settings-button" disabled={tests.main?.kind === "run"} onClick={() => editor.runTest("main")}>
        测试连接
      </button>
      <TestResultText result={tests.main} />
    </Card>
  );
}

function FieldRow({ label, note, children }: { label: string; note: ReactNode; children: ReactNode }) {
  return (
    <div className="settings-field">
      <span className="settings-field__label">{label}</span>
      <div className="settings-field__control">{children}</div>
      <div className="settings-field__note">{note}</div>
    </div>
  );
}

/** Known only when the status says so; unknown counts as installed. */
function useKnownNotInstalled(): boolean {
  const [notInstalled, setNotInstalled] = useState(false);
  useEffect(() => {
    let shown = true;
    settingsSlots.getAgentStatus().then(
      (status) => shown && setNotInstalled(status?.installed === false),
      () => {},
    );
    return () => {
      shown = false;
    };
  }, []);
  return notInstalled;
}

export function MainFields({ editor, stale }: { editor: AiEditor; stale: ReadonlySet<AgentField> }) {
  const { buffer } = editor;
  const notInstalled = useKnownNotInstalled();
  const note = (field: AgentField, text: ReactNode) => (stale.has(field) ? <StaleNote wide /> : <span className="settings-note">{text}</span>);
  return (
    <Card className="settings-ai-fields">
      <FieldRow label="服务商" note={<span className="settings-note">切换会改模型与地址</span>}>
        <Choice
          label="服务商"
          value={buffer.provider}
          choices={PROVIDER_PRESETS.map((preset) => ({ value: preset.id, label: preset.label }))}
          onChange={editor.setProvider}
        />
      </FieldRow>
      <FieldRow label="默认模型（生成 · 判定共用）" note={note("model", "留空 = 后端缺省")}>
        <TextInput label="默认模型" value={buffer.model} placeholder="deepseek-chat" onChange={(v) => editor.setField("model", v)} />
      </FieldRow>
      <FieldRow label="API Key" note={note("apiKey", "必填 · 仅存本机")}>
        <SecretInput
          label="API Key"
          value={buffer.apiKey}
          placeholder={presetOf(buffer.provider)?.keyFormat}
          onChange={(v) => editor.setField("apiKey", v)}
        />
      </FieldRow>
      <FieldRow label="Base URL" note={note("baseUrl", "留空 = 官方 API")}>
        <TextInput label="Base URL" value={buffer.baseUrl} placeholder={DEFAULT_PROVIDER.baseUrl} onChange={(v) => editor.setField("baseUrl", v)} />
      </FieldRow>
      <FieldRow
        label="协议"
        note={note(
          "protocol",
          <>
            与 Base URL <em>成对</em>：换协议 = 换地址后缀
          </>,
        )}
      >
        <Choice label="协议" value={buffer.advanced.protocol} choices={PROTOCOL_CHOICES} onChange={(v) => editor.setAdvanced("protocol", v)} />
      </FieldRow>
      <p className="settings-hint">
        {notInstalled
          ? "服务还没装也不妨碍先把配置填好。"
          : "密钥仅保存在本机。切换服务商时若未自定义模型与地址，会自动填入该服务商默认值。NVIDIA 的模型名写作「组织/模型」（如 meta/llama-3.1-8b-instruct），密钥在 NVIDIA 开发者站点的 API Catalog 里申请。"}
      </p>
    </Card>
  );
}
