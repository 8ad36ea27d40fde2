// The AI configuration tab: service status, provider fields, advanced groups, judge model and the
// save bar. Edits stay on the screen until "保存".

import { settingsSlots } from "../slots";
import { AdvancedGroups, JudgeSection } from "./AdvancedGroups";
import { MainFields, SummaryCard } from "./MainFields";
import type { AiEditor } from "./useAiEditor";

function SaveBar({ editor }: { editor: AiEditor }) {
  return (
    <div className="settings-savebar">
      <button type="button" className="settings-button settings-button--primary" onClick={editor.save}>
        保存
      </button>
      {editor.changed ? (
        <span className="settings-savebar__dirty">有未保存改动</span>
      ) : editor.unwritten ? (
        <span className="settings-savebar__dirty">已保存，尚未写入磁盘，正在自动重试…</span>
      ) : (
        <span className="settings-hint">保存只写本机；改了已保存的配置后，顶部状态条会出现「重启并生效」。</span>
      )}
    </div>
  );
}

export function AiTab({ editor }: { editor: AiEditor }) {
  const StatusBar = settingsSlots.AgentServiceSection;
  const stale = settingsSlots.differingAgentFields(editor.saved);
  return (
    <div className="settings-ai">
      {StatusBar && <StatusBar savedAi={editor.saved} />}
      <SummaryCard editor={editor} />
      <MainFields editor={editor} stale={stale} />
      <AdvancedGroups editor={editor} stale={stale} />
      <JudgeSection editor={editor} stale={stale} />
      <SaveBar editor={editor} />
    </div>
  );
}
