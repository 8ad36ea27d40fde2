/** The two editors a workflow can be handed to, and how their bridge runs are reported. */

export type EditorId = "jianying" | "davinci";

export interface EditorTexts {
  /** How messages name the editor. */
  label: string;
  /** The loading toast, also the busy button's title. */
  busyTitle: string;
  busyDescription: string;
}

export const EDITORS: Readonly<Record<EditorId, EditorTexts>> = {
  davinci: {
    label: "达芬奇",
    busyTitle: "正在打开达芬奇…",
    busyDescription: "达芬奇没开的话要先等它起来,可能要几分钟",
  },
  jianying: {
    label: "剪映",
    busyTitle: "正在打开剪映…",
    busyDescription: "剪映没开的话要先等它起来",
  },
};

export interface BridgeOutcome {
  code: number;
  logs: readonly { level: string; text: string }[];
}

/** The bridge's own explanation: its last error line, else its exit code. */
export function bridgeMessage(result: BridgeOutcome): string {
  const lastError = [...result.logs].reverse().find((line) => line.level === "error");
  return lastError ? lastError.text : `bridge 退出码 ${result.code}`;
}

/** The code with which the bridge says the editor is not installed. */
export const EDITOR_MISSING_CODE = 2;
