import type { CodeLanguage } from "../model/syntaxLines";

export interface CodeEditorProps {
  value: string;
  language: CodeLanguage;
  label: string;
  placeholder?: string;
  onChange: (value: string) => void;
  /** With a run callback the bar gets its run button. */
  onRun?: () => void;
  running?: boolean;
  runLabel?: string;
  /** Top-level array elements to highlight (JSON only). */
  highlightItems?: readonly number[];
}
