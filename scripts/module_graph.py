#!/usr/bin/env python3
"""Prints the include graph between the native module folders and any cycle in it.

A module is a folder under src/ (the shell's backends under src/shell/<backend>/ and each plug-in
under src/plugins/<name>/ count on their own); config/ is one module. Exits 1 when the graph has
a cycle, naming one include on it.
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SPLIT = {"shell": {"gtk", "memory"}, "plugins": None, "platform": None}


def module_of(rel):
    parts = Path(rel).parts
    if parts[0] == "config":
        return "config"
    if len(parts) < 2:
        return None
    head = parts[0]
    if head == "plugins" and len(parts) > 2:
        return "plugins/" + parts[1]
    if head == "shell" and len(parts) > 2 and parts[1] in SPLIT["shell"]:
        return "shell/" + parts[1]
    if head == "platform" and parts[1:3] == ("linux", "gtk"):
        return "platform/linux/gtk"
    return head


def edges():
    found = {}
    sources = [p for p in (ROOT / "src").rglob("*") if p.suffix in (".hpp", ".cpp")]
    sources += [p for p in (ROOT / "config").rglob("*") if p.suffix in (".hpp", ".cpp")]
    for path in sources:
        rel = path.relative_to(ROOT / "src") if path.is_relative_to(ROOT / "src") else path.relative_to(ROOT)
        source = module_of(str(rel))
        for target_path in INCLUDE.findall(path.read_text(errors="replace")):
            target = module_of(target_path)
            if target and source and target != source:
                found.setdefault((source, target), (str(rel), target_path))
    return found


def find_cycle(graph):
    state, stack = {}, []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                cycle = visit(nxt)
                if cycle:
                    return cycle
        state[node] = 2
        stack.pop()
        return None

    for node in sorted(graph):
        if node not in state:
            cycle = visit(node)
            if cycle:
                return cycle
    return None


def main():
    found = edges()
    graph = {}
    for source, target in found:
        graph.setdefault(source, set()).add(target)
    if "-v" in sys.argv:
        for (source, target), (file, include) in sorted(found.items()):
            print(f"{source} -> {target}  ({file}: {include})")
    bad = [(s, t) for (s, t) in found if t == "app" and s != "app"]
    for s, t in bad:
        print(f"includes app/: {found[(s, t)][0]}: {found[(s, t)][1]}")
    cycle = find_cycle(graph)
    if cycle:
        print("cycle: " + " -> ".join(cycle))
        for a, b in zip(cycle, cycle[1:]):
            print(f"  {a} -> {b}: {found[(a, b)][0]} includes {found[(a, b)][1]}")
    return 1 if cycle or bad else 0


if __name__ == "__main__":
    sys.exit(main())
