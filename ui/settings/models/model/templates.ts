// Starting code and parameter definitions of a new custom model, one set per type (the query code
// is shared). They are meant to be edited: they speak a generic task API.

import type { CustomModelType } from "../../wiring/records";

const pretty = (value: unknown) => JSON.stringify(value, null, 2);
const options = (...values: [string, string][]) => values.map(([value, label]) => ({ value, label }));
const PROMPT_GROUP = { key: "prompt", name: "提示词", required: true };

const PARAMS: Record<CustomModelType, string> = {
  IMAGE: pretty([
    PROMPT_GROUP,
    { key: "images", name: "参考图", array: true },
    { key: "aspect_ratio", name: "比例", options: options(["auto", "自适应"], ["1:1", "1:1"]) },
    { key: "resolution", name: "分辨率", options: options(["auto", "自适应"], ["1K", "1K"], ["2K", "2K"], ["4K", "4K"]) },
  ]),
  VIDEO: pretty([
    PROMPT_GROUP,
    { key: "images", name: "参考图", array: true },
    { key: "videos", name: "参考视频", array: true },
    { key: "audios", name: "参考音频", array: true },
    { key: "duration", name: "时长", min: 4, max: 30, perSecond: true },
    { key: "ratio", name: "比例", options: options(["adaptive", "自适应"], ["16:9", "16:9"], ["9:16", "9:16"], ["1:1", "1:1"]) },
  ]),
  AUDIO: pretty([
    PROMPT_GROUP,
    { key: "lyrics", name: "歌词" },
    { key: "style", name: "风格" },
    { key: "duration", name: "时长", min: 10, max: 300 },
  ]),
};

const CREATE_HEAD = `// 「创建任务」：整段是一个表达式，求值得到 { request, extractor }。
// request 描述要发的 HTTP 请求：url、method、headers、body 里的 {{变量}} 按变量表填成文本；
// 也可以直接读 vars（列表变量在 vars 里仍是列表，适合直接放进 body）。
// extractor 收到响应（能解析成 JSON 时是对象，否则是文本），返回任务号：字符串或 { taskId }；
// 同步出结果的服务可以直接返回 { urls: ["https://..."] }。`;

const HEADERS = `    headers: {
      "Content-Type": "application/json",
      Authorization: "Bearer {{apiKey}}",
    },`;

const TASK_ID_EXTRACTOR = `  extractor: (res) => ({ taskId: res && res.data ? res.data.task_id : "" }),`;

function createCode(path: string, body: string): string {
  return `${CREATE_HEAD}
({
  request: {
    url: "{{baseUrl}}${path}",
    method: "POST",
${HEADERS}
    body: {
${body}
    },
  },
${TASK_ID_EXTRACTOR}
})
`;
}

const CREATE: Record<CustomModelType, string> = {
  IMAGE: createCode(
    "/v1/responses",
    `      model: "image-model-1",
      prompt: "{{prompt}}",
      images: vars.images,
      aspect_ratio: "{{aspect_ratio}}",
      resolution: "{{resolution}}",
      n: vars.n,`,
  ),
  // Lists that are absent stay out of the body (an empty list is never passed).
  VIDEO: createCode(
    "/v1/videos",
    `      model: "video-model-1",
      prompt: "{{prompt}}",
      images: vars.images,
      videos: vars.videos,
      audios: vars.audios,
      duration: "{{duration}}",
      ratio: "{{ratio}}",`,
  ),
  AUDIO: createCode(
    "/v1/music",
    `      model: "music-model-1",
      prompt: "{{prompt}}",
      lyrics: "{{lyrics}}",
      style: "{{style}}",
      duration: vars.duration,`,
  ),
};

const QUERY = `// 「获取任务结果」：按轮询间隔反复执行，{{taskId}} 是创建任务返回的任务号。
// extractor 返回 { status, progress, urls, error }：
// - status：success / succeeded / completed / done 等表示完成，failed / error / cancelled / timeout 等表示失败，
//   其他词都算仍在进行；
// - progress：0 到 100 的数字；
// - urls：结果地址列表，以 http(s):// 或 data:image|video|audio 开头；
// - error：失败时的说明文字。
({
  request: {
    url: "{{baseUrl}}/v1/task/{{taskId}}",
    method: "GET",
${HEADERS}
  },
  extractor: (res) => {
    const data = (res && res.data) || {};
    return {
      status: data.status,
      progress: data.progress,
      urls: data.images || data.urls || [],
      error: data.error && (data.error.message || data.error),
    };
  },
})
`;

export interface ModelTemplates {
  paramsJson: string;
  createTaskCode: string;
  getResultCode: string;
}

export function templatesOf(type: CustomModelType): ModelTemplates {
  return { paramsJson: PARAMS[type], createTaskCode: CREATE[type], getResultCode: QUERY };
}

/** What the empty definition editor shows. */
export const PARAMS_PLACEHOLDER = JSON.stringify([
  { key: "size", name: "尺寸", required: true, options: options(["1024x1024", "1024x1024"], ["1280x720", "1280x720"]) },
]);
