// What the models tab keeps while the settings screen is open: the selection, the mark of a
// just-added model and the test results (never stored).

import { useState } from "react";
import type { CodePiece, PieceResult } from "../model/testRun";

type Results = Record<string, Partial<Record<CodePiece, PieceResult>>>;

export interface ModelsScreenState {
  /** Undefined until the user chooses: the first model is shown. */
  selected: string | null | undefined;
  select: (id: string | null) => void;
  justAdded: string | null;
  markJustAdded: (id: string) => void;
  forgetJustAdded: () => void;
  results: Results;
  setResult: (id: string, piece: CodePiece, result: PieceResult) => void;
}

export function useModelsScreenState(): ModelsScreenState {
  const [selected, select] = useState<string | null | undefined>(undefined);
  const [justAdded, setJustAdded] = useState<string | null>(null);
  const [results, setResults] = useState<Results>({});
  return {
    selected,
    select,
    justAdded,
    markJustAdded: setJustAdded,
    forgetJustAdded: () => setJustAdded(null),
    results,
    setResult: (id, piece, result) => setResults((all) => ({ ...all, [id]: { ...all[id], [piece]: result } })),
  };
}
