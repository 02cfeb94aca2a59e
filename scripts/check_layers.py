#!/usr/bin/env python3
"""Fails on an #include "..." that the Layout table of docs/architecture.md does not allow.

The table is the rule: each row names a folder and the folders it may include ("any folder
above" for every row above it, "—" for none), each listed above it. A file belongs to the row
whose folder is the longest prefix of its path; it may include the headers of its own folder and
of the folders its row names. No two files may include each other either, directly or through
others, counting a .cpp as its header: a circle means neither is the lower one.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = "docs/architecture.md"
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
CODE = re.compile(r"`([^`]+)`")


class Rules:
    def __init__(self):
        self.order = []  # row folders, top to bottom
        self.allowed = {}  # row folder -> folders it may include

    def folder_of(self, path):
        """The row a repository path belongs to: the longest row folder that prefixes it."""
        best = None
        for folder in self.order:
            if (path == folder or path.startswith(folder)) and (best is None or len(folder) > len(best)):
                best = folder
        return best


def read_rules():
    """The Layout table's rows, with a message for each row that names a folder not above it."""
    rules, problems = Rules(), []
    with open(os.path.join(ROOT, TABLE), encoding="utf-8") as table:
        lines = table.read().split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith("| folder | may include |"))
    for line in lines[start + 2:]:
        if not line.startswith("|"):
            break
        cells = [cell.strip() for cell in line.strip("|").split("|")]
        names = CODE.findall(cells[0])
        if not names:
            continue
        folder = names[0]
        if cells[1].startswith("any folder above"):
            allowed = [above for above in rules.order if above.endswith("/")]
        else:
            allowed = [name for name in CODE.findall(cells[1])]
            for name in allowed:
                if not any(name.startswith(above) for above in rules.order):
                    problems.append(f"{TABLE}: the row of {folder} names {name}, which is not listed above it")
        rules.order.append(folder)
        rules.allowed[folder] = allowed
    return rules, problems


def project_sources():
    for directory, subdirectories, files in os.walk(ROOT):
        subdirectories[:] = sorted(d for d in subdirectories if not d.startswith(".") and not d.startswith("build"))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(directory, name), ROOT).replace(os.sep, "/")


def includes_of(path):
    with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1)


def circles(graph):
    """The groups of files that include each other (strongly connected, more than one file)."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(start):
        # Tarjan's algorithm without recursion: a frame is a node and its remaining successors.
        frames = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while frames:
            node, successors = frames[-1]
            successor = next(successors, None)
            if successor is not None:
                if successor not in index:
                    index[successor] = low[successor] = len(index)
                    stack.append(successor)
                    on_stack.add(successor)
                    frames.append((successor, iter(sorted(graph.get(successor, ())))))
                elif successor in on_stack:
                    low[node] = min(low[node], index[successor])
                continue
            frames.pop()
            if frames:
                low[frames[-1][0]] = min(low[frames[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return groups


def main():
    rules, problems = read_rules()
    graph = {}
    include_count = 0
    for path in project_sources():
        folder = rules.folder_of(path)
        if folder is None:
            problems.append(f"{path}: no row of the Layout table ({TABLE}) holds this file's folder")
            continue
        unit = os.path.splitext(path)[0]
        for number, included in includes_of(path):
            include_count += 1
            if "/" not in included:
                included = os.path.dirname(path) + "/" + included  # beside the including file
            graph.setdefault(unit, set()).add(os.path.splitext(included)[0])
            target = rules.folder_of(included)
            if target == folder or any(included.startswith(name) for name in rules.allowed[folder]):
                continue
            allowed = " ".join(rules.allowed[folder]) or "nothing else"
            problems.append(
                f"{path}:{number}: folder {folder} may not include folder {target or included} "
                f'("{included}"); its row in {TABLE} allows: {allowed}'
            )
    for group in circles({unit: targets - {unit} for unit, targets in graph.items()}):
        problems.append(
            "these files include each other, so none is below the others (a .cpp counts as its header): "
            + ", ".join(group)
        )
    for problem in problems:
        print(f"check_layers: {problem}", file=sys.stderr)
    if problems:
        return 1
    print(f"check_layers: {include_count} includes, each as {TABLE} allows; no files include each other")
    return 0


if __name__ == "__main__":
    sys.exit(main())
