#!/usr/bin/env python3
"""Checks that no file under core/ that the run's state headers include runs
back up to them: the headers core/conversion.h, core/program.h and core/run.h
include (and all they include in turn) hold records and their operations, and
neither such a header nor its .cc may include one of the three. With --show,
prints which core files include the state headers, and what those include."""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
STATE = {"core/conversion.h", "core/program.h", "core/run.h"}
INCLUDE = re.compile(r'^#include "(core/[^"]+)"', re.MULTILINE)


def includes(path):
    file = ROOT / path
    return INCLUDE.findall(file.read_text()) if file.exists() else []


def below_state():
    """The core headers the state headers include, directly or not."""
    seen, todo = set(), [i for s in STATE for i in includes(s)]
    while todo:
        header = todo.pop()
        if header in seen or header in STATE:
            continue
        seen.add(header)
        todo.extend(includes(header))
    return seen


def main():
    below = below_state()
    faults = []
    for header in sorted(below):
        for path in (header, header[:-2] + ".cc"):
            for included in includes(path):
                if included in STATE:
                    faults.append(f"{path} includes {included}, which includes {header}")
    if "--show" in sys.argv:
        print("below the state headers:", " ".join(sorted(below)))
        users = sorted(str(p.relative_to(ROOT)) for p in (ROOT / "core").iterdir()
                       if STATE & set(includes(str(p.relative_to(ROOT)))))
        print("core files that include a state header:", " ".join(users))
    for fault in faults:
        print("core_include_graph:", fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
