import { errorMessageOf } from "./errors";

describe("errorMessageOf", () => {
  const abort = new Error("");
  abort.name = "AbortError";
  const nameless = new Error("");
  nameless.name = "";
  const circular: Record<string, unknown> = {};
  circular.self = circular;

  it.each<[string, unknown, string]>([
    ["an error gives its message", new Error("磁盘已满"), "磁盘已满"],
    ["an error without message gives its name", abort, "AbortError"],
    ["an error without either gives the fallback", nameless, "失败"],
    ["a text gives itself", "非法的 md5", "非法的 md5"],
    ["an empty text gives the fallback", "", "失败"],
    ["an object with a message gives it", { message: "无权限", code: 403 }, "无权限"],
    ["an object with an empty message gives its JSON", { message: "", code: 1 }, '{"message":"","code":1}'],
    ["an empty object gives the fallback", {}, "失败"],
    ["a value that cannot become JSON gives the fallback", circular, "失败"],
    ["undefined gives the fallback", undefined, "失败"],
    ["a number gives its JSON", 42, "42"],
  ])("%s", (_name, error, expected) => {
    expect(errorMessageOf(error, "失败")).toBe(expected);
  });
});
