// The prompt as a generation request carries it: references in corner brackets.

const REFERENCE = /@(图片|图|视频|音频)(\d+)/g;
const BRACKETED: Readonly<Record<string, string>> = { 图片: "图", 图: "图", 视频: "视频", 音频: "音频" };

export function rewritePromptForRequest(prompt: string): string {
  return prompt.trim().replace(REFERENCE, (_match, word: string, digits: string) => `「${BRACKETED[word]}${digits}」`);
}
