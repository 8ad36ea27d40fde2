// Workflows written into a test's data folder before the application starts: their canvas files,
// the workflow index, and the view the main window opens on.
import fs from "node:fs";
import path from "node:path";

/**
 * `workflows`: [{ id, name, nodes, edges }]; the first one is the newest. `lastView` "home" opens
 * the home view with their cards; else the main window opens the newest workflow's canvas.
 */
export function seedWorkflows(dirs, workflows, { lastView = "home", settings } = {}) {
  for (const { id, nodes = [], edges = [] } of workflows) {
    const folder = path.join(dirs.dataFolder, "canvases", id);
    fs.mkdirSync(folder, { recursive: true, mode: 0o700 });
    fs.writeFileSync(path.join(folder, "canvas.json"), JSON.stringify({ data: { nodes, edges } }));
  }
  const index = workflows.map(({ id, name }, at) => ({ id, name, createdAt: 1, updatedAt: workflows.length - at + 1 }));
  fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-workflows.json"), JSON.stringify({ index }));
  const store = { "last-view": lastView, ...(settings ? { settings } : {}) };
  if (lastView !== "home") store["last-workflow"] = workflows[0]?.id;
  fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-store.json"), JSON.stringify(store));
}

/** A plain node frame of the type at the position. */
export function frameNode(id, type, x, y, data = {}) {
  return { id, type, position: { x, y }, data: { label: id, ...data } };
}
