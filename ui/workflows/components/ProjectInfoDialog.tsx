// "项目信息": the one-line description, the tags and the pin of a project.

import { useEffect, useLayoutEffect, useRef, useState, type ClipboardEvent } from "react";
import type { WorkflowMeta } from "../wiring/records";
import { showToast } from "@/widgets";
import {
  DESCRIPTION_CUT_MESSAGE,
  DESCRIPTION_MAX_LENGTH,
  descriptionInField,
  longDescriptionNote,
  pasteIntoDescription,
} from "../model/description";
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
  const storedDescription = project.description ?? "";
  const [description, setDescription] = useState(() => descriptionInField(storedDescription));
  /** Until the field is edited, a stored description longer than the field takes is saved whole. */
  const [descriptionEdited, setDescriptionEdited] = useState(false);
  const [tags, setTags] = useState<string[]>(project.tags ?? []);
  const [tagText, setTagText] = useState("");
  const [pinned, setPinned] = useState(project.pinned === true);
  const descriptionField = useRef<HTMLTextAreaElement>(null);
  /** Where the caret goes once a paste this dialog put in is drawn. */
  const caretAfterPaste = useRef<number | null>(null);

  useEffect(() => descriptionField.current?.focus(), []);
  useLayoutEffect(() => {
    const caret = caretAfterPaste.current;
    if (caret === null) return;
    caretAfterPaste.current = null;
    descriptionField.current?.setSelectionRange(caret, caret);
  }, [description]);

  const editDescription = (text: string) => {
    setDescription(text);
    setDescriptionEdited(true);
  };

  /** A paste the field cannot take whole is cut here, between whole characters, and said so. */
  const pasteDescription = (event: ClipboardEvent<HTMLTextAreaElement>) => {
    const field = event.currentTarget;
    const pasted = pasteIntoDescription(field.value, field.selectionStart, field.selectionEnd, event.clipboardData.getData("text/plain"));
    if (!pasted.cut) return;
    event.preventDefault();
    caretAfterPaste.current = pasted.caret;
    editDescription(pasted.value);
    showToast("warning", DESCRIPTION_CUT_MESSAGE);
  };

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

  const save = () =>
    onSave({ description: (descriptionEdited ? description : storedDescription).trim(), tags: withPendingTag(tags, tagText), pinned });

  return (
    <HomeDialog title={`项目信息 · ${project.name}`} onCancel={onCancel} className="project-info">
      <label className="project-info__label">
        描述
        <textarea
          ref={descriptionField}
          className="home-dialog__field project-info__description"
          rows={2}
          placeholder="一句话说明这个项目在做什么"
          maxLength={DESCRIPTION_MAX_LENGTH}
          value={description}
          onChange={(event) => editDescription(event.target.value)}
          onPaste={pasteDescription}
        />
        {!descriptionEdited && storedDescription.length > DESCRIPTION_MAX_LENGTH && (
          <span className="project-info__note" role="note">
            {longDescriptionNote(storedDescription.length)}
          </span>
        )}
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
