#!/usr/bin/env python3
"""Runs the examples of the host's --help as they are typed, from a folder laid out as the
repository's root (build/pelquora-host and examples/), and checks that each succeeds and writes
its table.

Usage: help_examples.py HOST EXAMPLES
"""

import os
import subprocess
import sys
import tempfile
import textwrap

HEADING = "Examples, from the repository's root:"


def examples(help_text):
    """The block of examples under the heading, without its indentation."""
    lines = help_text.split("\n")
    if HEADING not in lines:
        return None
    block = []
    for line in lines[lines.index(HEADING) + 1:]:
        if not line.startswith("  "):
            break
        block.append(line)
    return textwrap.dedent("\n".join(block)) + "\n"


def main(host, examples_folder):
    shown = subprocess.run([host, "--help"], capture_output=True, check=True).stdout.decode()
    block = examples(shown)
    if not block or not block.strip():
        print(f"--help shows no examples under {HEADING!r}:\n{shown}")
        return 1
    with tempfile.TemporaryDirectory() as root:
        os.mkdir(os.path.join(root, "build"))
        os.symlink(os.path.abspath(host), os.path.join(root, "build", "pelquora-host"))
        os.symlink(os.path.abspath(examples_folder), os.path.join(root, "examples"))
        run = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", block], cwd=root,
                             capture_output=True, timeout=300)
        out = run.stdout.decode("utf-8", "replace")
        words = os.path.join(root, "words.csv")
        written = open(words, encoding="utf-8").readline() if os.path.exists(words) else ""
    failures = []
    if run.returncode != 0:
        failures.append(f"exit {run.returncode}")
    if not out.startswith("id,name,name_metaphone3\n"):
        failures.append("the phonetic keys are not on standard output")
    if not written.startswith("id,text,Language1,"):
        failures.append("words.csv does not hold the languages and words")
    if failures:
        print(f"{block}\n" + "; ".join(failures) + f"\nwritten:\n{out}\nstandard error:\n" +
              run.stderr.decode("utf-8", "replace"))
        return 1
    print("the examples of --help ran as typed")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
