// The image node's generation panel: the role and the reference images on the first row.

import { useMemo } from "react";
import type { NodeData } from "@/canvas";
import { ReferenceChips, referenceBlockReason, referenceLimits, useNodeReferences, usePrice } from "../../generation";
import { GenerationPanel, KindSelect, limitSourcesOf, usePanelBasics } from "../../generation/flow";
import { generateImage } from "../generate";
import { IMAGE_ROLES, imageRoleOf } from "../model/roles";

export function ImageGenerationPanel({ id, data }: { id: string; data: NodeData }) {
  const basics = usePanelBasics("image", id, data);
  const { choice, params } = basics;
  const limits = useMemo(() => referenceLimits("image", limitSourcesOf(choice)), [choice.backendRecord, choice.customRecord]);
  const references = useNodeReferences(id, "image", limits);
  const price = usePrice({ kind: "image", choice, values: params.values });

  return (
    <GenerationPanel
      basics={basics}
      price={price}
      firstRow={
        <>
          <KindSelect nodeId={id} label="图片角色" options={IMAGE_ROLES} value={imageRoleOf(data.kind)} />
          <ReferenceChips nodeId={id} panel="image" references={references} />
        </>
      }
      items={references}
      panel="image"
      placeholder="图片提示词…（输入 @ 可引用图片）"
      promptRequired
      blockReasons={[referenceBlockReason("image", references)]}
      label="生成图片"
      generate={() => generateImage({ nodeId: id, choice, values: params.values })}
    />
  );
}
