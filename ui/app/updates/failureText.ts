// What an update failure shows. The updater's texts lead with what failed ("请求更新服务失败",
// "更新包签名无效") and may append the technical cause after ": " (addresses, library texts): the
// message keeps the lead, and the whole text goes to the log.

import { errorMessageOf } from "@/widgets";

export const UPDATE_FAILURE_TOAST_MS = 10_000;

const CAUSE_SEPARATOR = ": ";
/** A lead longer than this is no short message either. */
const MAX_LEAD_LENGTH = 40;
const HAN = /\p{Script=Han}/u;

/** `lead` ("检查更新失败：") followed by the failure's readable lead; the bare lead when it has none. */
export function updateFailureText(lead: string, error: unknown): string {
  const text = errorMessageOf(error, "");
  console.warn(lead + text);
  const reason = (text.split(CAUSE_SEPARATOR)[0] ?? "").trim();
  const readable = HAN.test(reason) && reason.length <= MAX_LEAD_LENGTH;
  return readable ? lead + reason : lead.replace(/：$/, "");
}
