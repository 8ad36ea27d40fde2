// The two prompts of the service control, hosted by the application root: a missing API key
// (leads to the AI settings) and a missing installation (installs it).

import { useStore } from "zustand";
import { ConfirmDialog } from "@/widgets";
import { agentPrompts, dismissAgentPrompt, type AgentPrompt } from "../store/prompts";
import { pageAgentService } from "../wiring/pageService";

export interface AgentServicePromptsProps {
  openSettings: (tab?: "ai") => void;
}

interface PromptText {
  title: string;
  message: string;
  confirmText: string;
  cancelText: string;
}

const PROMPTS: Readonly<Record<AgentPrompt, PromptText>> = {
  missingKey: { title: "AI 服务未配置 API 密钥", message: "请在「设置 → AI 配置」填写。", confirmText: "去设置", cancelText: "稍后" },
  notInstalled: { title: "Agent 服务尚未安装", message: "需要先下载并安装 Agent 服务。", confirmText: "安装", cancelText: "取消" },
};

export function AgentServicePrompts({ openSettings }: AgentServicePromptsProps) {
  const open = useStore(agentPrompts);
  const confirm: Record<AgentPrompt, () => void> = {
    missingKey: () => openSettings("ai"),
    notInstalled: () => void pageAgentService.installAgentService(),
  };
  return (
    <>
      {(Object.keys(PROMPTS) as AgentPrompt[]).map((prompt) => (
        <ConfirmDialog
          key={prompt}
          open={open[prompt]}
          {...PROMPTS[prompt]}
          onConfirm={() => {
            dismissAgentPrompt(prompt);
            confirm[prompt]();
          }}
          onCancel={() => dismissAgentPrompt(prompt)}
        />
      ))}
    </>
  );
}
