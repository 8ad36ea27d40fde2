// The audio node's generation panel: no references, so the first row holds only the fullscreen toggle.

import type { NodeData } from "@/canvas";
import { usePrice } from "../../generation";
import { GenerationPanel, usePanelBasics } from "../../generation/flow";
import { generateAudio } from "../generate";

export function AudioGenerationPanel({ id, data }: { id: string; data: NodeData }) {
  const basics = usePanelBasics("audio", id, data);
  const { choice, params } = basics;
  const price = usePrice({ kind: "audio", choice, values: params.values });
  return (
    <GenerationPanel
      basics={basics}
      price={price}
      firstRow={null}
      placeholder="音频提示词…"
      promptRequired
      blockReasons={[]}
      label="生成音频"
      generate={() => generateAudio({ nodeId: id, choice, values: params.values })}
    />
  );
}
