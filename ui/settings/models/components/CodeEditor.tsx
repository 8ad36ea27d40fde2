// The code editor, loaded with its editing engine on first use; an empty box stands in meanwhile.

import { lazy, Suspense } from "react";
import type { CodeEditorProps } from "./codeEditorProps";

const CodeMirrorEditor = lazy(() => import("./codemirror/CodeMirrorEditor"));

export function CodeEditor(props: CodeEditorProps) {
  return (
    <Suspense fallback={<div className="code-editor code-editor--loading" aria-label={props.label} />}>
      <CodeMirrorEditor {...props} />
    </Suspense>
  );
}
