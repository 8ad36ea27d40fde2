// The panel's "翻译" button.

import type { PromptDraft } from "./usePromptDraft";
import { useTranslation } from "./useTranslation";
import "./translate.css";

export function TranslateButton({ draft }: { draft: PromptDraft }) {
  const { translating, request } = useTranslation(draft);
  return (
    <button
      type="button"
      className={`prompt-translate${translating ? " is-busy" : ""}`}
      disabled={translating}
      aria-busy={translating}
      onClick={request}
    >
      {translating && <span className="prompt-translate__spinner" aria-hidden="true" />}
      翻译
    </button>
  );
}
