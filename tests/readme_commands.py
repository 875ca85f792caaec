#!/usr/bin/env python3
"""Runs every command that the README shows after "$ " in an indented block, from the folder
that its examples run from, and compares what the command writes on standard output with the
lines shown under it, up to the end of the block (the first line that is not indented).

The README's ../build/pelquora-host stands for the host under test. A line "..." stands for
one or more lines left out, and "..." inside a line for some of its text left out.

Usage: readme_commands.py README FOLDER HOST
"""

import os
import re
import shlex
import subprocess
import sys

SHOWN_HOST = "../build/pelquora-host"
OMITTED = "..."


def shown_commands(readme):
    """The (command, lines of output) pairs of the README, in order."""
    pairs = []
    command = None
    for line in readme.split("\n"):
        code = line[4:] if line.startswith("    ") else None
        if code is not None and code.startswith("$ "):
            if command is not None:
                pairs.append((command, output))
            command, output = code[2:], []
        elif command is not None and code is not None:
            output.append(code)
        elif command is not None:
            pairs.append((command, output))
            command = None
    if command is not None:
        pairs.append((command, output))
    return pairs


def output_pattern(lines):
    parts = []
    for line in lines:
        if line == OMITTED:
            parts.append(r"(?:[^\n]*\n)+")
        else:
            parts.append(r"[^\n]+?".join(map(re.escape, line.split(OMITTED))) + r"\n")
    return re.compile("".join(parts))


def main(readme_path, folder, host):
    with open(readme_path, encoding="utf-8") as f:
        pairs = shown_commands(f.read())
    if not pairs:
        print(f"{readme_path} shows no command")
        return 1
    failed = 0
    for command, lines in pairs:
        run = subprocess.run(
            ["bash", "-o", "pipefail", "-c", command.replace(SHOWN_HOST, shlex.quote(os.path.abspath(host)))],
            cwd=folder, capture_output=True, timeout=300)
        out = run.stdout.decode("utf-8", "replace")
        if run.returncode == 0 and output_pattern(lines).fullmatch(out):
            continue
        failed += 1
        print(f"$ {command}\nexit {run.returncode}; shown:\n" + "\n".join(lines) +
              f"\nwritten:\n{out}\nstandard error:\n" + run.stderr.decode("utf-8", "replace"))
    print(f"{len(pairs) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
