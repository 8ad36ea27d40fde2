// The benchmark's canvases: every node type, groups with members and edges, laid out on a grid.

function frameNode(id, type, x, y, data = {}) {
  return { id, type, position: { x, y }, data: { label: id, ...data } };
}

const TYPES = ["text", "image", "video", "audio"];
const PITCH_X = 560;
const PITCH_Y = 360;
const COLUMNS = 40;
const GROUP_MEMBERS = 4;

/** The top-left corner of the grid's cell number `at`, row by row. */
export function gridCell(at) {
  return { x: (at % COLUMNS) * PITCH_X, y: Math.floor(at / COLUMNS) * PITCH_Y };
}

export const DATA = {
  text: (at) => ({ kind: "text", content: `第 ${at} 段文字` }),
  image: () => ({ kind: "image", image: null, aspectRatio: "16:9", resolution: "2K", count: "1张", prompt: "a fox" }),
  video: () => ({ video: null, ratio: "16:9", duration: "15" }),
  audio: () => ({ audio: null }),
};

/**
 * `count` nodes in all: one group per `groupEvery` free nodes holding GROUP_MEMBERS members, and an
 * edge from each free node to the next of the following type.
 */
export function bigCanvas(count, { groupEvery = 16 } = {}) {
  const nodes = [];
  const edges = [];
  let cell = 0;
  const nextCell = () => gridCell(cell++);
  let previous = null;
  while (nodes.length < count) {
    const at = nodes.length;
    if (at % (groupEvery + GROUP_MEMBERS + 1) === groupEvery && count - at > GROUP_MEMBERS) {
      const { x, y } = nextCell();
      const group = { ...frameNode(`group-${at}`, "group", x, y), width: 500, height: 330, style: { zIndex: -1 } };
      group.data.childIds = [];
      nodes.push(group);
      for (let member = 0; member < GROUP_MEMBERS; member++) {
        const id = `member-${at}-${member}`;
        group.data.childIds.push(id);
        nodes.push({
          ...frameNode(id, TYPES[member % TYPES.length], 16 + (member % 2) * 240, 42 + Math.floor(member / 2) * 140, DATA[TYPES[member % TYPES.length]](at)),
          parentId: group.id,
          extent: "parent",
          width: 220,
          height: 120,
        });
      }
      continue;
    }
    const type = TYPES[at % TYPES.length];
    const { x, y } = nextCell();
    const node = frameNode(`${type}-${at}`, type, x, y, DATA[type](at));
    nodes.push(node);
    if (previous) edges.push({ id: `e-${previous}-${node.id}`, source: previous, target: node.id, type: "animated" });
    previous = node.id;
  }
  return { nodes: nodes.slice(0, count), edges };
}
