#!/usr/bin/env python3
"""Prints every package that installing the packages named would bring, as apt chooses them: the
Depends and Pre-Depends of each, of alternatives the first, of a virtual package its first provider,
packages of this machine's architecture only. apt-cache depends --recurse lists every alternative
(any pinentry for gnupg, pinentry-qt among them), which no install takes.

    scripts/apt-closure.py PACKAGE...
"""
import subprocess
import sys


def choices(package, architecture):
    lines = subprocess.run(
        ["apt-cache", "depends", "--important", "--no-suggests", "--no-recommends", package],
        capture_output=True, text=True, check=True).stdout.splitlines()[1:]
    chosen, in_group, virtual = [], False, False
    for line in lines:
        if line.startswith("    "):
            # A provider of the virtual package named just before.
            if virtual:
                chosen.append(line.strip())
                virtual = False
            continue
        entry = line.strip()
        alternative = entry.startswith("|")  # or the next one
        name = entry.lstrip("|").split(":", 1)[1].strip()
        if not in_group:
            if name.startswith("<"):
                virtual = True
            else:
                chosen.append(name)
        in_group = alternative
    native = []
    for name in chosen:
        base, _, qualifier = name.partition(":")
        if qualifier in ("", "any", "native", architecture):
            native.append(base)
    return native


def main():
    architecture = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                                  check=True).stdout.strip()
    seen, todo = set(), list(sys.argv[1:])
    while todo:
        package = todo.pop()
        if package not in seen:
            seen.add(package)
            todo.extend(choices(package, architecture))
    print("\n".join(sorted(seen)))


if __name__ == "__main__":
    main()
