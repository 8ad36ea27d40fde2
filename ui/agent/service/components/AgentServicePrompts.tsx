// The two prompts of the service control, hosted by the application root: a missing API key
// (leads to the AI settings) and a missing installation (installs it).

import { useStore } from "zustand";
import { ConfirmDialog } from "@/widgets";
import { agentPrompts, dismissAgentPrompt } from "../store/prompts";
import { pageAgentService } from "../wiring/pageService";

export interface AgentServicePromptsProps {
  openSettings: (tab?: "ai") => void;
}

export function AgentServicePrompts({ openSettings }: AgentServicePromptsProps) {
  const { missingKey, notInstalled } = useStore(agentPrompts);
  return (
    <>
      <ConfirmDialog
        open={missingKey}
        title="AI 服务未配置 API 密钥"
        message="请在「设置 → AI 配置」填写。"
        confirmText="去设置"
        cancelText="稍后"
        onConfirm={() => {
          dismissAgentPrompt("missingKey");
          openSettings("ai");
        }}
        onCancel={() => dismissAgentPrompt("missingKey")}
      />
      <ConfirmDialog
        open={notInstalled}
        title="Agent 服务尚未安装"
        message="需要先下载并安装 Agent 服务。"
        confirmText="安装"
        cancelText="取消"
        onConfirm={() => {
          dismissAgentPrompt("notInstalled");
          void pageAgentService.installAgentService();
        }}
        onCancel={() => dismissAgentPrompt("notInstalled")}
      />
    </>
  );
}
