// The AI tab's edit buffer: the copy being edited, the saved copy it is compared with, the two
// connection tests and the save.

import { useCallback, useRef, useState } from "react";
import { errorMessageOf, showToast } from "@/widgets";
import { isAiChanged } from "../../model/aiForm";
import { judgeTestPlan, mainTestPlan, runConnectionTest, TEST_RUNNING, type TestPlan, type TestResult } from "../../model/connectionTests";
import { changeProvider } from "../../model/providers";
import type { AiAdvancedKey, AiSettings } from "../../wiring/records";
import { probe, readSettings, saveAiSettings } from "../../wiring/settingsAccess";

export type AiTextField = "apiKey" | "model" | "baseUrl";
type TestName = "main" | "judge";

export interface AiEditor {
  buffer: AiSettings;
  saved: AiSettings;
  changed: boolean;
  tests: Record<TestName, TestResult | null>;
  setField: (field: AiTextField, value: string) => void;
  setAdvanced: (key: AiAdvancedKey, value: string) => void;
  setProvider: (provider: string) => void;
  runTest: (name: TestName) => void;
  save: () => void;
}

const NO_TESTS: Record<TestName, TestResult | null> = { main: null, judge: null };

export function useAiEditor(): AiEditor {
  const [buffer, setBuffer] = useState(() => readSettings().ai);
  const [saved, setSaved] = useState(() => readSettings().ai);
  const [tests, setTests] = useState(NO_TESTS);
  // A test answering after the fields changed has nothing left to report.
  const edits = useRef(0);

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
    saveAiSettings(buffer).then(
      (stored) => {
        setSaved(stored);
        showToast("success", "设置已保存");
      },
      (error: unknown) => showToast("error", `设置保存失败：${errorMessageOf(error, "未知错误")}`),
    );
  };

  return {
    buffer,
    saved,
    changed: isAiChanged(buffer, saved),
    tests,
    setField: (field, value) => edit((ai) => ({ ...ai, [field]: value })),
    setAdvanced: (key, value) => edit((ai) => ({ ...ai, advanced: { ...ai.advanced, [key]: value } })),
    setProvider: (provider) => edit((ai) => changeProvider(ai, provider)),
    runTest,
    save,
  };
}
