// The AI tab's edit buffer: the copy being edited, the saved copy it is compared with, the two
// connection tests and the save. A save whose write did not reach the file is still the page's
// settings (the agent service starts with them) and the store keeps writing it until the file takes
// it: the screen shows it saved and waiting for the file, and tells when it lands.

import { useCallback, useRef, useState } from "react";
import { dismissToast, errorMessageOf, showToast } from "@/widgets";
import { isAiChanged } from "../../model/aiForm";
import { judgeTestPlan, mainTestPlan, runConnectionTest, TEST_RUNNING, type TestPlan, type TestResult } from "../../model/connectionTests";
import { changeProvider } from "../../model/providers";
import type { AiAdvancedKey, AiSettings } from "../../wiring/records";
import { aiSettingsWritten, probe, readSettings, saveAiSettings } from "../../wiring/settingsAccess";

export type AiTextField = "apiKey" | "model" | "baseUrl";
type TestName = "main" | "judge";

export interface AiEditor {
  buffer: AiSettings;
  saved: AiSettings;
  changed: boolean;
  /** The last save has not reached the file yet; the store is still trying. */
  unwritten: boolean;
  tests: Record<TestName, TestResult | null>;
  setField: (field: AiTextField, value: string) => void;
  setAdvanced: (key: AiAdvancedKey, value: string) => void;
  setProvider: (provider: string) => void;
  runTest: (name: TestName) => void;
  save: () => void;
}

const NO_TESTS: Record<TestName, TestResult | null> = { main: null, judge: null };

const unwrittenText = (error: unknown) => `设置未能写入磁盘：${errorMessageOf(error, "未知错误")}。改动已保留，会自动重试写入`;

export function useAiEditor(): AiEditor {
  const [buffer, setBuffer] = useState(() => readSettings().ai);
  const [saved, setSaved] = useState(() => readSettings().ai);
  const [tests, setTests] = useState(NO_TESTS);
  const [unwritten, setUnwritten] = useState(false);
  // A test answering after the fields changed has nothing left to report.
  const edits = useRef(0);
  // Only the latest save reports; an earlier one's late landing is part of it.
  const saves = useRef(0);

  const edit = useCallback((change: (ai: AiSettings) => AiSettings) => {
    edits.current += 1;
    setBuffer(change);
    setTests(NO_TESTS);
  }, []);

  const runTest = (name: TestName) => {
    const plan: TestPlan = name === "main" ? mainTestPlan(buffer) : judgeTestPlan(buffer);
    const startedAt = edits.current;
    setTests((shown) => ({ ...shown, [name]: TEST_RUNNING }));
    void runConnectionTest(plan, probe).then((result) => {
      if (edits.current === startedAt) setTests((shown) => ({ ...shown, [name]: result }));
    });
  };

  const save = () => {
    const attempt = ++saves.current;
    const latest = () => saves.current === attempt;
    // A late landing takes the failure it ends away.
    let failureToast: string | number | null = null;
    const landed = (stored: AiSettings) => {
      if (!latest()) return;
      setSaved(stored);
      setUnwritten(false);
      if (failureToast !== null) dismissToast(failureToast);
      showToast("success", "设置已保存");
    };
    saveAiSettings(buffer).then(landed, (error: unknown) => {
      if (!latest()) return;
      setSaved(readSettings().ai);
      setUnwritten(true);
      failureToast = showToast("error", unwrittenText(error));
      void aiSettingsWritten().then(landed);
    });
  };

  return {
    buffer,
    saved,
    changed: isAiChanged(buffer, saved),
    unwritten,
    tests,
    setField: (field, value) => edit((ai) => ({ ...ai, [field]: value })),
    setAdvanced: (key, value) => edit((ai) => ({ ...ai, advanced: { ...ai.advanced, [key]: value } })),
    setProvider: (provider) => edit((ai) => changeProvider(ai, provider)),
    runTest,
    save,
  };
}
