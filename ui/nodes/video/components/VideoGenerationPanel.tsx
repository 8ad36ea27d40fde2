// The video node's generation panel: the mode, the references (those the mode or the model does
// not take framed in red), the prompt, and the toolbar.

import { useMemo } from "react";
import { pageMediaRegisters, useCanvasStore, type NodeData } from "@/canvas";
import { ReferenceChips, referenceBlockReason, referenceLimits, useNodeReferences, usePrice, type Reference } from "../../generation";
import { GenerationPanel, KindSelect, limitSourcesOf, usePanelBasics } from "../../generation/flow";
import { useManifestVersion } from "../../frame";
import { generateVideo } from "../generate";
import {
  declaredKinds,
  isPromptRequired,
  modeAndKindRefusal,
  referenceCounts,
  requiredFieldRefusal,
  rejectedReferences,
} from "../model/generationChecks";
import { VIDEO_MODES, videoModeOf } from "../model/modes";

/** The address of the first upstream video, whose length a model billed by duration is priced by. */
function useFirstVideoUrl(references: readonly Reference[]): string | null {
  const workflowId = useCanvasStore((state) => state.workflowId);
  const manifestVersion = useManifestVersion("video");
  const first = references.find((reference) => reference.type === "video")?.media ?? null;
  return useMemo(
    () => (first ? pageMediaRegisters.video.getUrl(workflowId, first.md5) : null),
    // The address changes with the manifest.
    [workflowId, first?.md5, manifestVersion],
  );
}

export function VideoGenerationPanel({ id, data }: { id: string; data: NodeData }) {
  const mode = videoModeOf(data);
  const basics = usePanelBasics("video", id, data, mode);
  const { choice, params, draft } = basics;
  const limits = useMemo(() => referenceLimits("video", limitSourcesOf(choice)), [choice.backendRecord, choice.customRecord]);
  const references = useNodeReferences(id, "video", limits);
  const counts = referenceCounts(references);
  const price = usePrice({
    kind: "video",
    choice,
    values: params.values,
    references: { images: counts.image > 0, videos: counts.video > 0, audios: counts.audio > 0 },
    firstVideoUrl: useFirstVideoUrl(references),
  });

  const backend = choice.backendRecord;
  const declared = useMemo(() => declaredKinds(backend), [backend]);
  const rejected = useMemo(() => rejectedReferences(references, mode, declared), [references, mode, declared]);

  return (
    <GenerationPanel
      basics={basics}
      price={price}
      width={typeof data.width === "number" ? data.width : undefined}
      firstRow={
        <>
          <KindSelect nodeId={id} label="视频模式" options={VIDEO_MODES} value={mode} />
          <ReferenceChips nodeId={id} panel="video" references={references} rejected={rejected} />
        </>
      }
      items={references}
      panel="video"
      placeholder="视频提示词…（输入 @ 可引用素材）"
      promptRequired={isPromptRequired(backend)}
      blockReasons={[
        modeAndKindRefusal(mode, counts, declared),
        requiredFieldRefusal(backend, counts, draft.text),
        referenceBlockReason("video", references),
      ]}
      label="生成视频"
      generate={() => generateVideo({ nodeId: id, choice, values: params.values })}
    />
  );
}
