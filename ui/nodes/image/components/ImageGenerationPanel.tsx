// The image node's generation panel: the role and the reference images on the first row.

import { useMemo } from "react";
import type { NodeData } from "@/canvas";
import { countNumber, ReferenceChips, referenceLimits, useNodeReferences, usePrice } from "../../generation";
import { GenerationPanel, KindSelect, limitSourcesOf, usePanelBasics } from "../../generation/flow";
import { generateImage } from "../generate";
import { IMAGE_ROLES, imageRoleOf } from "../model/roles";

const OVER_LIMIT_MESSAGE = "参考图超出该模型上限，请移除红框图片";

export function ImageGenerationPanel({ id, data }: { id: string; data: NodeData }) {
  const basics = usePanelBasics("image", id, data);
  const { choice, params } = basics;
  const limits = useMemo(() => referenceLimits("image", limitSourcesOf(choice)), [choice.backendRecord, choice.customRecord]);
  const references = useNodeReferences(id, "image", limits);
  const price = usePrice({ kind: "image", choice, values: params.values, count: countNumber(params.values.count) });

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
      placeholder="图片提示词…（输入 @ 可引用图片）"
      promptRequired
      blockReasons={[references.some((reference) => reference.overLimit) ? OVER_LIMIT_MESSAGE : null]}
      label="生成图片"
      generate={() => generateImage({ nodeId: id, choice, values: params.values })}
    />
  );
}
