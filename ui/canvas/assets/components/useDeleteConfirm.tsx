// The question before an asset is deleted together with the nodes that use it.

import { useCallback, useState } from "react";
import { createPortal } from "react-dom";
import { ConfirmDialog } from "@/widgets";

interface PendingConfirm {
  count: number;
  name: string;
  answer(confirmed: boolean): void;
}

export function useDeleteConfirm() {
  const [pending, setPending] = useState<PendingConfirm | null>(null);
  const ask = useCallback(
    (count: number, name: string) => new Promise<boolean>((answer) => setPending({ count, name, answer })),
    [],
  );
  const answer = (confirmed: boolean) => {
    pending?.answer(confirmed);
    setPending(null);
  };
  const dialog = createPortal(
    <ConfirmDialog
      open={pending !== null}
      title="删除素材"
      message={
        <>
          有 <b>{pending?.count}</b> 个节点正在使用「{pending?.name}」,删除素材会把这些节点一起删除。
        </>
      }
      confirmText="删除"
      danger
      onConfirm={() => answer(true)}
      onCancel={() => answer(false)}
    />,
    document.body,
  );
  return { ask, dialog };
}
