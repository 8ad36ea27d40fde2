// "项目信息": the one-line description, the tags and the pin of a project.

import { useEffect, useRef, useState } from "react";
import type { WorkflowMeta } from "../wiring/records";
import { showToast } from "@/widgets";
import { addTag, TAG_LIMIT_MESSAGE, withPendingTag } from "../model/tags";
import { HomeDialog } from "./HomeDialog";
import { TagChip } from "./TagChip";

export interface ProjectInfo {
  description: string;
  tags: string[];
  pinned: boolean;
}

export interface ProjectInfoDialogProps {
  project: WorkflowMeta;
  onSave: (info: ProjectInfo) => void;
  onCancel: () => void;
}

export function ProjectInfoDialog({ project, onSave, onCancel }: ProjectInfoDialogProps) {
  const [description, setDescription] = useState(project.description ?? "");
  const [tags, setTags] = useState<string[]>(project.tags ?? []);
  const [tagText, setTagText] = useState("");
  const [pinned, setPinned] = useState(project.pinned === true);
  const descriptionField = useRef<HTMLTextAreaElement>(null);

  useEffect(() => descriptionField.current?.focus(), []);

  const addTypedTag = () => {
    const addition = addTag(tags, tagText);
    if (addition.outcome === "empty") return;
    if (addition.outcome === "full") {
      showToast("error", TAG_LIMIT_MESSAGE);
      return;
    }
    if (addition.outcome === "added") setTags(addition.tags);
    setTagText("");
  };

  const save = () => onSave({ description: description.trim(), tags: withPendingTag(tags, tagText), pinned });

  return (
    <HomeDialog title={`项目信息 · ${project.name}`} onCancel={onCancel} className="project-info">
      <label className="project-info__label">
        描述
        <textarea
          ref={descriptionField}
          className="home-dialog__field project-info__description"
          rows={2}
          placeholder="一句话说明这个项目在做什么"
          value={description}
          onChange={(event) => setDescription(event.target.value)}
        />
      </label>
      <div className="project-info__label">
        标签
        <div className="project-info__tags">
          {tags.map((tag) => (
            <TagChip key={tag} tag={tag} className="home-chip--static">
              <button
                type="button"
                className="home-chip__remove"
                aria-label={`移除标签 ${tag}`}
                onClick={() => setTags(tags.filter((t) => t !== tag))}
              >
                ×
              </button>
            </TagChip>
          ))}
          <input
            className="project-info__tag-field"
            placeholder={tags.length === 0 ? "加标签(回车确认)" : "加标签"}
            value={tagText}
            onChange={(event) => setTagText(event.target.value)}
            onKeyDown={(event) => {
              if (event.key !== "Enter" || event.nativeEvent.isComposing) return;
              event.preventDefault();
              addTypedTag();
            }}
          />
        </div>
      </div>
      <label className="project-info__switch">
        <input type="checkbox" role="switch" checked={pinned} onChange={(event) => setPinned(event.target.checked)} />
        置顶到首页
      </label>
      <div className="home-dialog__actions">
        <button type="button" className="home-button" onClick={onCancel}>
          取消
        </button>
        <button type="button" className="home-button home-button--primary" onClick={save}>
          保存
        </button>
      </div>
    </HomeDialog>
  );
}
