// One project on the home view: cover, name (or the rename field), times and counts, tags, menu.

import { memo, useEffect, useRef, useState, type MouseEvent } from "react";
import { releasedOnRemoval } from "@/kit";
import type { WorkflowCover, WorkflowMeta } from "../wiring/records";
import { cardDescription } from "../model/description";
import { formatDate, formatRelativeTime } from "../model/time";
import { CardMenu, type CardAction } from "./CardMenu";
import { TagChip } from "./TagChip";

const SHOWN_TAGS = 3;

export interface ProjectCardProps {
  project: WorkflowMeta;
  /** The typed name while this card's name is being edited, else null. */
  editingName: string | null;
  coverUrl: (path: string) => string;
  /** The address of a video cover's poster, or null when none can be had. */
  coverPoster: (workflowId: string, cover: WorkflowCover) => Promise<string | null>;
  onOpen: (project: WorkflowMeta, inNewWindow: boolean) => void;
  onAction: (project: WorkflowMeta, action: CardAction) => void;
  onEditName: (name: string) => void;
  onCommitName: (how: "enter" | "blur") => void;
  onCancelName: () => void;
}

/** A video cover's poster, asked for once: undefined until known, null when none can be had. */
function usePoster(askPoster: () => Promise<string | null>): [string | null | undefined, () => void] {
  const [poster, setPoster] = useState<string | null | undefined>(undefined);
  const ask = useRef(askPoster);
  useEffect(() => {
    let current = true;
    const show = (url: string | null) => {
      if (current) setPoster(url);
    };
    ask.current().then(show, () => show(null));
    return () => {
      current = false;
    };
  }, []);
  return [poster, () => setPoster(null)];
}

/**
 * A video cover is drawn from its poster: a video element holding its file keeps a decoding
 * pipeline (nine threads) for as long as the card is drawn, hovered or not. The video itself stands
 * in only when no poster can be had.
 */
function VideoCover({ url, askPoster, onBroken }: { url: string; askPoster: () => Promise<string | null>; onBroken: () => void }) {
  const [poster, posterFailed] = usePoster(askPoster);
  if (poster === undefined) return <div className="project-card__cover-media" />;
  if (poster !== null) {
    return <img className="project-card__cover-media" src={poster} alt="" decoding="async" onError={posterFailed} />;
  }
  return <video ref={releasedOnRemoval} className="project-card__cover-media" src={url} preload="metadata" muted playsInline onError={onBroken} />;
}

function Cover({ cover, url, askPoster }: { cover: WorkflowCover; url: string; askPoster: () => Promise<string | null> }) {
  const [broken, setBroken] = useState(false);
  if (broken) return <div className="project-card__cover-media project-card__cover-media--broken" />;
  return cover.kind === "video" ? (
    <VideoCover url={url} askPoster={askPoster} onBroken={() => setBroken(true)} />
  ) : (
    <img className="project-card__cover-media" src={url} alt="" loading="lazy" decoding="async" onError={() => setBroken(true)} />
  );
}

interface NameFieldProps {
  value: string;
  onEdit: (name: string) => void;
  onCommit: (how: "enter" | "blur") => void;
  onCancel: () => void;
}

function NameField({ value, onEdit, onCommit, onCancel }: NameFieldProps) {
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, []);
  return (
    <input
      ref={field}
      className="project-card__name-field"
      value={value}
      onChange={(event) => onEdit(event.target.value)}
      onClick={(event) => event.stopPropagation()}
      onBlur={() => onCommit("blur")}
      onKeyDown={(event) => {
        if (event.nativeEvent.isComposing) return;
        if (event.key === "Enter") onCommit("enter");
        else if (event.key === "Escape") {
          event.stopPropagation();
          onCancel();
        }
      }}
    />
  );
}

function ProjectCardView(props: ProjectCardProps) {
  const { project, editingName, coverUrl, coverPoster, onOpen, onAction } = props;
  const { stats, cover, tags = [] } = project;
  const description = project.description ?? "";
  const extraTags = tags.slice(SHOWN_TAGS);

  const open = (event: MouseEvent) => {
    if (editingName !== null) return;
    onOpen(project, event.ctrlKey || event.metaKey);
  };

  return (
    <div className="project-card" data-project={project.id} onClick={open}>
      <div className="project-card__cover">
        {/* Keyed by the file: a card given another project never shows the last one's picture or failure. */}
        {cover && <Cover key={cover.path} cover={cover} url={coverUrl(cover.path)} askPoster={() => coverPoster(project.id, cover)} />}
        {description !== "" && <div className="project-card__description">{cardDescription(description)}</div>}
        {project.pinned && <span className="project-card__badge">已置顶</span>}
      </div>
      <div className="project-card__body">
        <div className="project-card__head">
          {editingName !== null ? (
            <NameField value={editingName} onEdit={props.onEditName} onCommit={props.onCommitName} onCancel={props.onCancelName} />
          ) : (
            <div className="project-card__name" title={project.name}>
              {project.name}
            </div>
          )}
          {/* Keyed: an open menu belongs to its project, not to the place of the card. */}
          <CardMenu key={project.id} pinned={project.pinned === true} onAction={(action) => onAction(project, action)} />
        </div>
        <div className="project-card__meta">
          {formatRelativeTime(project.updatedAt)}
          {stats && ` · ${stats.nodes} 节点 · ${stats.images} 图`}
        </div>
        <div className="project-card__foot">
          <span className="project-card__created">创建于 {formatDate(project.createdAt)}</span>
          {tags.length > 0 && (
            <div className="project-card__tags">
              {tags.slice(0, SHOWN_TAGS).map((tag) => (
                <TagChip key={tag} tag={tag} className="home-chip--small project-card__tag" />
              ))}
              {extraTags.length > 0 && (
                <span className="home-chip home-chip--small" title={extraTags.join("、")}>
                  +{extraTags.length}
                </span>
              )}
            </div>
          )}
        </div>
      </div>
    </div>
  );
}

export const ProjectCard = memo(ProjectCardView);
