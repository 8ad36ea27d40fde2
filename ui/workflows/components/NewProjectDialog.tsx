// "新建项目": a name (offered, selected), then the project is created and opened.

import { useEffect, useRef, useState } from "react";
import { HomeDialog } from "./HomeDialog";

export interface NewProjectDialogProps {
  offeredName: string;
  /** Settles once the project exists and was opened, or failed. */
  onCreate: (name: string) => Promise<void>;
  onCancel: () => void;
}

export function NewProjectDialog({ offeredName, onCreate, onCancel }: NewProjectDialogProps) {
  const [name, setName] = useState(offeredName);
  const creating = useRef(false);
  const [busy, setBusy] = useState(false);
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, []);

  const create = () => {
    if (creating.current) return;
    creating.current = true;
    setBusy(true);
    void onCreate(name.trim() || offeredName).finally(() => {
      creating.current = false;
      setBusy(false);
    });
  };
  const cancel = () => {
    if (!creating.current) onCancel();
  };

  return (
    <HomeDialog title="新建项目" onCancel={cancel}>
      <input
        ref={field}
        className="home-dialog__field"
        placeholder="项目名称"
        value={name}
        onChange={(event) => setName(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter" && !event.nativeEvent.isComposing) create();
        }}
      />
      <div className="home-dialog__actions">
        <button type="button" className="home-button" onClick={cancel}>
          取消
        </button>
        <button type="button" className="home-button home-button--primary" disabled={busy} onClick={create}>
          创建
        </button>
      </div>
    </HomeDialog>
  );
}
