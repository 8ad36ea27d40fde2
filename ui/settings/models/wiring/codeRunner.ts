// The runtime that runs a model's code for the test buttons.

import type { CustomModelVar } from "../../wiring/records";
import type { RunAnswer } from "../model/testRun";

export async function runModelCode(_code: string, _vars: readonly CustomModelVar[], _extra?: Record<string, unknown>): Promise<RunAnswer> {
  throw new Error("自定义模型的运行环境尚未加载");
}
