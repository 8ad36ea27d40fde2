// The models the stand-in offers until a test replaces them: one each for images, videos and
// audio, with the parameter schemas and price rules that the panels work with.

const field = (key, name, extra = {}) => ({ key, name, ...extra });
const choices = (...values) => values.map((value) => ({ value, label: value }));

const LETTER_ICON = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect width="16" height="16" rx="3" fill="#3b82f6"/></svg>';

export function startingModels() {
  return [
    {
      code: "gpt-image-2",
      name: "图像模型",
      type: "IMAGE",
      enabled: true,
      icon: LETTER_ICON,
      remark: "文生图与参考图生图",
      provider: "stand-in",
      paramsJson: JSON.stringify([
        field("n", "张数", { options: choices("1", "2", "4") }),
        field("resolution", "分辨率", { options: choices("1K", "2K", "4K") }),
        field("aspect_ratio", "比例", { options: choices("1:1", "16:9", "9:16") }),
        field("images", "参考图", { array: true, maxItems: 4 }),
      ]),
      priceRulesJson: JSON.stringify({ surcharges: { resolution: { "4K": 10 } } }),
      billingMode: "PER_CALL",
      inputPrice: 5,
    },
    {
      code: "MiniMax-H3",
      name: "视频模型",
      type: "VIDEO",
      enabled: true,
      kinds: ["text", "frames", "reference"],
      remark: "",
      provider: "stand-in",
      paramsJson: JSON.stringify([
        field("prompt", "提示词", { required: true }),
        field("duration", "时长", { min: 5, max: 10, perSecond: true }),
        field("resolution", "分辨率", { options: choices("720p", "1080p") }),
        field("images", "参考图", { array: true, maxItems: 2 }),
        field("videos", "参考视频", { array: true, maxItems: 1 }),
        field("audios", "参考音频", { array: true, maxItems: 1 }),
      ]),
      priceRulesJson: JSON.stringify({ surcharges: { resolution: { "1080p": 2 } } }),
      billingMode: "PER_CALL",
      inputPrice: 4,
      billedByVideoDuration: false,
    },
    {
      code: "voice-enrollment",
      name: "语音模型",
      type: "AUDIO",
      enabled: true,
      remark: "",
      provider: "stand-in",
      paramsJson: JSON.stringify([field("voice", "音色", { options: choices("female", "male") })]),
      priceRulesJson: JSON.stringify({}),
      billingMode: "PER_CALL",
      inputPrice: 2,
    },
  ];
}

/** What a call costs here: base price, surcharges of the chosen values, times seconds and count. */
export function callPrice(model, params) {
  if (model.billingMode !== "PER_CALL") return 0;
  let price = Number.isFinite(model.inputPrice) ? Math.max(0, model.inputPrice) : 0;
  const surcharges = parseJson(model.priceRulesJson)?.surcharges ?? {};
  for (const [key, byValue] of Object.entries(surcharges)) {
    if (key === "n") continue;
    const value = params[key];
    const chosen = Array.isArray(value) ? (value.length ? "*" : null) : typeof value === "string" ? value.trim() : null;
    const extra = chosen ? Number(byValue?.[chosen]) : 0;
    if (extra > 0) price += extra;
  }
  const perSecond = paramFields(model).find((f) => f.perSecond);
  const seconds = perSecond ? Number.parseInt(params[perSecond.key], 10) : NaN;
  if (seconds >= perSecond?.min && seconds <= perSecond?.max) price *= seconds;
  const count = Number.parseInt(params.n, 10);
  return count > 1 ? price * count : price;
}

/** The schema's fields that have a key. */
export function paramFields(model) {
  const fields = parseJson(model.paramsJson);
  return Array.isArray(fields) ? fields.filter((f) => typeof f?.key === "string" && f.key) : [];
}

function parseJson(text) {
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

const KIND_OF_TYPE = { IMAGE: "image", VIDEO: "video", AUDIO: "audio" };

/** "image", "video" or "audio" for a model that makes media; nothing for the others. */
export const mediaKind = (model) => KIND_OF_TYPE[model?.type];
