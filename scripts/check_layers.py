#!/usr/bin/env python3
"""Checks that no source file includes a header of a higher layer.

The layer order is cmake/layers.txt, from the bottom up.  Every quoted
include that names one of the project's own folders must point at the
includer's layer or a layer below it.  A file outside every listed layer
(tests, benchmarks, resources) is not checked.  Prints one line for each
upward include and exits 1 when there is any.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".c", ".inl"}


def read_layers(path):
    layers = []
    for line in path.read_text(encoding="utf-8").splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            layers.append(line.rstrip("/"))
    return layers


def layer_of(relative_path, ranks):
    """The deepest listed folder holding the path, or None."""
    parts = pathlib.PurePosixPath(relative_path).parts[:-1]
    for depth in range(len(parts), 0, -1):
        folder = "/".join(parts[:depth])
        if folder in ranks:
            return folder
    return None


def check(root, layers):
    ranks = {layer: rank for rank, layer in enumerate(layers)}
    top_folders = {layer.split("/")[0] for layer in layers}
    problems = []
    for top in sorted(top_folders):
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            relative = path.relative_to(root).as_posix()
            own = layer_of(relative, ranks)
            if own is None:
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                if target.split("/")[0] not in top_folders:
                    continue  # a third-party or generated header
                target_layer = layer_of(target, ranks)
                if target_layer is None:
                    problems.append(f"{relative}:{number}: includes {target}, which lies in no layer")
                elif ranks[target_layer] > ranks[own]:
                    problems.append(f"{relative}:{number}: layer {own} includes {target} "
                                    f"of the higher layer {target_layer}")
    return problems


def main(argv):
    root = pathlib.Path(argv[1]).resolve() if len(argv) > 1 else ROOT
    problems = check(root, read_layers(root / "cmake" / "layers.txt"))
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_layers: {len(problems)} upward include(s); the order is cmake/layers.txt")
        return 1
    print("check_layers: every include points at its own layer or one below")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
