// What the toast of a failed video tool says. The native failure carries ffmpeg's own output and
// full paths, which belong in the log: the toast names the tool's failure and, in a few words, why.

/** Causes told apart in the native text, in the order they are tried. */
const CAUSES: readonly [RegExp, string][] = [
  // ffmpeg's words for a file it cannot read as media (a cut-short MP4 lacks its "moov" index).
  [/Invalid data found when processing input|moov atom not found/, "视频文件已损坏或格式无法识别"],
  [/^视频文件不存在|No such file or directory/, "视频文件不存在"],
  [/视频没有音轨/, "视频没有音轨"],
  [/Permission denied/, "没有读取视频文件的权限"],
  // The core's own words when the shipped ffmpeg is missing or cannot be started.
  [/^内置 ffmpeg 缺失/, "内置 ffmpeg 缺失，请重新安装"],
  [/^无法执行内置 ffmpeg/, "无法启动内置 ffmpeg"],
];

/** At most this many characters of a native lead-in are shown. */
const LEAD_LIMIT = 40;

/** The native text's own lead-in: its first line up to the detail after ": ", or null when too long to be one. */
function leadIn(detail: string): string | null {
  const lead = detail.split("\n", 1)[0]!.split(": ", 1)[0]!.trim();
  return lead !== "" && lead.length <= LEAD_LIMIT ? lead : null;
}

/** The toast's text for a tool that failed with the native text `detail`. */
export function toolFailureText(fallback: string, detail: string): string {
  const cause = CAUSES.find(([pattern]) => pattern.test(detail))?.[1] ?? leadIn(detail);
  return cause && cause !== fallback ? `${fallback}：${cause}` : fallback;
}
