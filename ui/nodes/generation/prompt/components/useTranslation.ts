// The translate button's action: runs 500 ms after the last click, once at a time per panel, and
// puts the translation in place of the prompt unless the prompt was edited meanwhile (the user is
// then told).

import { useCallback, useEffect, useRef, useState } from "react";
import { showErrorToast, showToast } from "@/widgets";
import { BLANK_PROMPT_MESSAGE, TRANSLATE_FAILED_MESSAGE, TRANSLATION_SET_ASIDE_MESSAGE } from "../model/translation";
import { translatePrompt } from "../wiring/translate";
import type { PromptDraft } from "./usePromptDraft";

export const TRANSLATE_DEBOUNCE_MS = 500;

export interface Translation {
  translating: boolean;
  request: () => void;
}

export function useTranslation(draft: PromptDraft): Translation {
  const [translating, setTranslating] = useState(false);
  const running = useRef(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const live = useRef(true);
  const draftRef = useRef(draft);
  draftRef.current = draft;

  const run = useCallback(async () => {
    const sent = draftRef.current.commit().trim();
    if (sent === "") {
      showToast("error", BLANK_PROMPT_MESSAGE, { duration: Infinity });
      return;
    }
    if (running.current) return;
    running.current = true;
    setTranslating(true);
    try {
      const text = await translatePrompt(sent);
      // A prompt edited while the request ran keeps the edit.
      const current = draftRef.current;
      if (current.commit().trim() === sent) {
        current.setText(text);
        current.commit();
      } else {
        showToast("info", TRANSLATION_SET_ASIDE_MESSAGE);
      }
    } catch (error) {
      showErrorToast(error, TRANSLATE_FAILED_MESSAGE);
    } finally {
      running.current = false;
      if (live.current) setTranslating(false);
    }
  }, []);

  const request = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      timer.current = null;
      void run();
    }, TRANSLATE_DEBOUNCE_MS);
  }, [run]);

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
      if (timer.current !== null) clearTimeout(timer.current);
    };
  }, []);

  return { translating, request };
}
