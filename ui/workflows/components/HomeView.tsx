// The home view: the user's projects as cards, with search, filters, sorting and the dialogs to
// create, rename, describe, pin, open and delete them.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { WorkflowMeta } from "../wiring/records";
import { ConfirmDialog, registerShortcutTable, showErrorToast } from "@/widgets";
import {
  countCreatedSince,
  filterProjects,
  isFilterActive,
  nextNewProjectName,
  NO_FILTER,
  SORT_LABELS,
  sortProjects,
  tagCounts,
  type ProjectFilter,
  type SortKey,
} from "../model/projectList";
import { createWorkflow, listWorkflows, projectListReadFailure, renameWorkflow, updateWorkflowMeta } from "../wiring";
import {
  checkWorkflowExists,
  coverPoster,
  coverUrl,
  deferToHolder,
  deleteProject,
  openWorkflowInNewWindow,
  preloadWorkflow,
  setLastWorkflowId,
} from "../wiring";
import { CardGrid } from "./CardGrid";
import type { CardAction } from "./CardMenu";
import { NewProjectDialog } from "./NewProjectDialog";
import { ProjectCard } from "./ProjectCard";
import { ProjectInfoDialog, type ProjectInfo } from "./ProjectInfoDialog";
import { SortMenu } from "./SortMenu";
import { TagChip } from "./TagChip";
import { useStatsRefresh } from "./useStatsRefresh";
import "./home.css";

export interface HomeViewProps {
  onOpen: (workflowId: string) => void;
  onOpenSettings?: () => void;
}

type Section = "pinned" | "main";

interface Editing {
  section: Section;
  id: string;
  name: string;
}

export const KEEP_ONE_MESSAGE = "至少保留一个项目";
const UNREADABLE_TITLE = "项目列表无法读取";
const UNREADABLE_HINT = "已有项目的文件都还在，没有做任何改动。项目列表文件修好后重新打开应用，项目就会回来。";

export function HomeView({ onOpen, onOpenSettings }: HomeViewProps) {
  const [list, setList] = useState(listWorkflows);
  const reread = useCallback(() => setList(listWorkflows()), []);
  const [filter, setFilter] = useState<ProjectFilter>(NO_FILTER);
  const [sort, setSort] = useState<SortKey>("updated");
  const [editing, setEditing] = useState<Editing | null>(null);
  const [deleting, setDeleting] = useState<WorkflowMeta | null>(null);
  const [info, setInfo] = useState<WorkflowMeta | null>(null);
  const [creatingNew, setCreatingNew] = useState(false);
  const searchField = useRef<HTMLInputElement>(null);
  const [scroller, setScroller] = useState<HTMLDivElement | null>(null);

  useStatsRefresh(reread);

  useEffect(
    () =>
      registerShortcutTable([
        {
          id: "home.search",
          group: "首页",
          label: "搜索项目",
          combo: { key: "k", mod: true },
          action: () => searchField.current?.focus(),
        },
      ]),
    [],
  );

  // A rename ended by pressing elsewhere must not also open the card that press landed on.
  const swallowClick = useRef(false);
  useEffect(() => {
    const newPress = () => {
      swallowClick.current = false;
    };
    // A press may come as a mouse press alone (see the outside-press helper).
    window.addEventListener("pointerdown", newPress, true);
    window.addEventListener("mousedown", newPress, true);
    return () => {
      window.removeEventListener("pointerdown", newPress, true);
      window.removeEventListener("mousedown", newPress, true);
    };
  }, []);

  const editingRef = useRef(editing);
  editingRef.current = editing;
  const onOpenRef = useRef(onOpen);
  onOpenRef.current = onOpen;

  const openProject = useCallback(async (project: WorkflowMeta, inNewWindow: boolean) => {
    if (swallowClick.current) {
      swallowClick.current = false;
      return;
    }
    if (inNewWindow) {
      await openWorkflowInNewWindow(project.id);
      return;
    }
    if (await deferToHolder(project.id)) return;
    if (!(await checkWorkflowExists(project.id))) return;
    await preloadWorkflow(project.id);
    setLastWorkflowId(project.id);
    onOpenRef.current(project.id);
  }, []);

  const commitName = useCallback(
    (how: "enter" | "blur") => {
      const current = editingRef.current;
      if (!current) return;
      editingRef.current = null;
      setEditing(null);
      if (how === "blur") swallowClick.current = true;
      const name = current.name.trim();
      if (name === "") return;
      renameWorkflow(current.id, name);
      reread();
    },
    [reread],
  );
  const cancelName = useCallback(() => {
    editingRef.current = null;
    setEditing(null);
  }, []);
  const editName = useCallback((name: string) => setEditing((current) => current && { ...current, name }), []);

  const act = useCallback(
    (section: Section, project: WorkflowMeta, action: CardAction) => {
      if (action === "pin") {
        updateWorkflowMeta(project.id, { pinned: !project.pinned });
        reread();
      } else if (action === "rename") setEditing({ section, id: project.id, name: project.name });
      else if (action === "info") setInfo(project);
      else if (action === "new-window") void openWorkflowInNewWindow(project.id);
      else setDeleting(project);
    },
    [reread],
  );
  const actInPinned = useCallback((p: WorkflowMeta, a: CardAction) => act("pinned", p, a), [act]);
  const actInMain = useCallback((p: WorkflowMeta, a: CardAction) => act("main", p, a), [act]);

  const confirmDelete = async () => {
    const project = deleting;
    setDeleting(null);
    if (!project) return;
    if (listWorkflows().length <= 1) {
      showErrorToast(KEEP_ONE_MESSAGE, KEEP_ONE_MESSAGE);
      return;
    }
    try {
      await deleteProject(project.id);
    } catch (error) {
      showErrorToast(error, "删除失败");
    }
    reread();
  };

  const createProject = async (name: string) => {
    try {
      const entry = await createWorkflow(name);
      await preloadWorkflow(entry.id);
      setLastWorkflowId(entry.id);
      setCreatingNew(false);
      onOpenRef.current(entry.id);
    } catch (error) {
      showErrorToast(error, "创建失败");
    }
  };

  const saveInfo = (project: WorkflowMeta, changes: ProjectInfo) => {
    updateWorkflowMeta(project.id, changes);
    setInfo(null);
    reread();
  };

  const filtering = isFilterActive(filter);
  // Sorted once per list and order: a keystroke only filters (filtering keeps the order).
  const sorted = useMemo(() => sortProjects(list, sort), [list, sort]);
  const shown = useMemo(() => filterProjects(sorted, filter), [sorted, filter]);
  const pinned = useMemo(() => list.filter((entry) => entry.pinned), [list]);
  const tags = useMemo(() => tagCounts(list), [list]);
  const createdThisWeek = countCreatedSince(list, Date.now());
  const readFailure = useMemo(projectListReadFailure, []);

  const cards = (section: Section, projects: WorkflowMeta[]) => (
    <CardGrid
      items={projects}
      scroller={scroller}
      render={(project) => (
        <ProjectCard
          project={project}
          editingName={editing && editing.section === section && editing.id === project.id ? editing.name : null}
          coverUrl={coverUrl}
          coverPoster={coverPoster}
          onOpen={openProject}
          onAction={section === "pinned" ? actInPinned : actInMain}
          onEditName={editName}
          onCommitName={commitName}
          onCancelName={cancelName}
        />
      )}
    />
  );

  return (
    <div className="home-view" ref={setScroller}>
      <header className="home-header">
        <div className="home-header__titles">
          <h1 className="home-header__title">项目</h1>
          <div className="home-header__summary">
            {readFailure === null ? `共 ${list.length} 个项目 · 本周新建 ${createdThisWeek} 个` : UNREADABLE_TITLE}
          </div>
        </div>
        <div className="home-header__tools">
          <div className="home-search">
            <input
              ref={searchField}
              className="home-search__field"
              placeholder="搜索项目"
              value={filter.search}
              onChange={(event) => setFilter({ ...filter, search: event.target.value })}
              onKeyDown={(event) => {
                if (event.key === "Escape") setFilter({ ...filter, search: "" });
              }}
            />
            {filter.search === "" ? (
              <kbd className="home-search__hint">Ctrl K</kbd>
            ) : (
              <button
                type="button"
                className="home-search__clear"
                aria-label="清空搜索"
                onClick={() => setFilter({ ...filter, search: "" })}
              >
                ×
              </button>
            )}
          </div>
          <SortMenu sort={sort} onSort={setSort} />
          <button type="button" className="home-button home-button--primary" onClick={() => setCreatingNew(true)}>
            ＋ 新建项目
          </button>
          {onOpenSettings && (
            <button type="button" className="home-button home-button--icon" title="设置" onClick={onOpenSettings}>
              ⚙
            </button>
          )}
        </div>
      </header>

      {list.length > 0 && (
        <div className="home-chips">
          <button
            type="button"
            className={!filter.pinnedOnly && filter.tag === null ? "home-chip home-chip--active" : "home-chip"}
            onClick={() => setFilter({ ...filter, pinnedOnly: false, tag: null })}
          >
            全部 {list.length}
          </button>
          {pinned.length > 0 && (
            <button
              type="button"
              className={filter.pinnedOnly ? "home-chip home-chip--active" : "home-chip"}
              onClick={() => setFilter({ ...filter, pinnedOnly: !filter.pinnedOnly })}
            >
              置顶 {pinned.length}
            </button>
          )}
          {tags.map(({ tag, count }) => (
            <TagChip
              key={tag}
              tag={tag}
              className={filter.tag === tag ? "home-chip--active" : undefined}
              onClick={() => setFilter({ ...filter, tag: filter.tag === tag ? null : tag })}
            >
              {" "}
              {count}
            </TagChip>
          ))}
        </div>
      )}

      {pinned.length > 0 && !filtering && (
        <section className="home-section" data-section="pinned">
          <h2 className="home-section__title">
            置顶 <span className="home-section__note">{pinned.length}</span>
          </h2>
          {cards("pinned", pinned)}
        </section>
      )}

      <section className="home-section" data-section="main">
        <h2 className="home-section__title">
          {filtering ? "筛选结果" : "全部项目"}{" "}
          {readFailure === null && (
            <span className="home-section__note">
              {shown.length}
              {!filtering && ` · ${SORT_LABELS[sort]}`}
            </span>
          )}
        </h2>
        {readFailure !== null ? (
          <div className="home-empty" role="alert">
            <div className="home-empty__title">{UNREADABLE_TITLE}</div>
            <div className="home-empty__hint">{UNREADABLE_HINT}</div>
            <div className="home-empty__cause">{readFailure}</div>
          </div>
        ) : shown.length > 0 ? (
          cards("main", shown)
        ) : (
          <div className="home-empty">
            <div className="home-empty__title">没有匹配的项目</div>
            <div className="home-empty__hint">
              {list.length === 0 ? "还没有项目,点右上角「＋ 新建项目」开一个。" : "换个关键词,或清掉筛选条件试试。"}
            </div>
            {filtering && (
              <button type="button" className="home-button" onClick={() => setFilter(NO_FILTER)}>
                清空筛选
              </button>
            )}
          </div>
        )}
      </section>

      {creatingNew && (
        <NewProjectDialog offeredName={nextNewProjectName(list)} onCreate={createProject} onCancel={() => setCreatingNew(false)} />
      )}
      {info && <ProjectInfoDialog project={info} onSave={(changes) => saveInfo(info, changes)} onCancel={() => setInfo(null)} />}
      <ConfirmDialog
        open={deleting !== null}
        title="删除项目"
        message={deleting ? `确定删除「${deleting.name}」？` : ""}
        confirmText="删除"
        danger
        onConfirm={() => void confirmDelete()}
        onCancel={() => setDeleting(null)}
      />
    </div>
  );
}
