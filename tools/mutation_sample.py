#!/usr/bin/env python3
"""How many plausible small faults do the fast test tiers catch?

The working tree as it is (tracked and untracked files that git does not ignore, edits
included) is copied to a scratch folder and built there once. Then one small fault at a
time is written into a source of the copy, the test programs are rebuilt and run, and the
source is put back. A mutant the tests fail on (or hang on) is caught; one they pass is a
survivor: a place where a slip of that kind would go unnoticed.

  tools/mutation_sample.py --seed 1 --count 40          sample, build, run, report
  tools/mutation_sample.py --seed 1 --count 40 --list   only show the mutants it would try
  tools/mutation_sample.py --seed 2 --areas tools       the author's tools instead of the engine
  tools/mutation_sample.py --only 3f2a91c0 --keep       one mutant again, copy left mutated
  tools/mutation_sample.py --self-test                  check the tokenizer and the operators

The developer's tree is only read. The score is a measure, not a gate: the exit status is
0 whatever it is (2 when nothing could be measured, for example a copy whose unmutated
tests already fail).

The faults are found by a tokenizer, not a C++ parser: comments, string and character
literals and preprocessor lines are never touched, template brackets are told apart from
relations by what they enclose, and a site whose mutant does not compile costs one build
and is replaced by another from the same area.

By default the sites come from the engine's areas. The author's tools (live reload, the
command line, the checker, the editor, and the file code: the platform's files, folder
watch and image headers, and the screenshot) are drawn when --areas names them or their
group, `tools`. The code is the package mutation/ beside this file; this file only reads
the command line.
"""

import argparse
import collections
import os
import shutil
import sys
import tempfile
import time
from pathlib import Path

HERE = os.path.dirname(os.path.abspath(__file__))
# Leave no __pycache__ in the source tree, which may also be read-only.
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)

# noqa: E402 below: the imports need the path above.
from mutation.areas import AREAS, ENGINE_AREAS, GROUPS, TOOL_AREAS  # noqa: E402
from mutation.draw import Draw, collect  # noqa: E402
from mutation.report import print_list  # noqa: E402
from mutation.run import TIERS, check_work_folder, git_files, log, measure, tree_description  # noqa: E402
from mutation.selftest import self_test  # noqa: E402


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--seed", type=int, default=1, help="picks are fixed by the seed and the sources (default 1)")
    p.add_argument("--count", type=int, default=40, help="mutants to judge; 0 means every site (default 40)")
    p.add_argument("--tiers", default="logic,real", help="test tiers to run, in order (default logic,real)")
    p.add_argument("--areas", default=",".join(ENGINE_AREAS),
                   help="areas to draw from, or the groups engine and tools (default the engine's: "
                        f"%(default)s; the tools': {','.join(TOOL_AREAS)})")
    p.add_argument("--list", action="store_true", help="print the picks without building anything")
    p.add_argument("--json", type=Path, help="also write the results to this file")
    p.add_argument("-j", "--jobs", type=int, default=2, help="build jobs (default 2)")
    p.add_argument("--work", type=Path, help="scratch folder (default: a new one under the temp folder, "
                                             "removed afterwards); a folder given is kept and reused")
    p.add_argument("--only", metavar="ID", help="judge this one mutant (ids as printed by --list or a report)")
    p.add_argument("--keep", action="store_true", help="keep the scratch copy; with --only it stays mutated")
    p.add_argument("--timeout", type=float, help="seconds per test program (default: ten times its "
                                                 "unmutated run, at least 60)")
    p.add_argument("--self-test", action="store_true", help="run the tool's own checks and exit")
    args = p.parse_args(argv)
    args.tiers = [t for t in args.tiers.split(",") if t]
    areas = [a for a in args.areas.split(",") if a]
    args.areas = list(dict.fromkeys(x for a in areas for x in GROUPS.get(a, [a])))
    for t in args.tiers:
        if t not in TIERS:
            p.error(f"unknown tier {t!r}; known: {', '.join(TIERS)}")
    for a in args.areas:
        if a not in AREAS:
            p.error(f"unknown area {a!r}; known: {', '.join(AREAS)} (groups: {', '.join(GROUPS)})")
    if not args.tiers:
        p.error("--tiers names no tier")
    return args


def main(argv=None):
    args = parse_args(argv)
    if args.self_test:
        return self_test()
    began = time.monotonic()
    repo = Path(__file__).resolve().parent.parent
    files = git_files(repo)
    meta = {"seed": args.seed, "count": args.count, "tiers": args.tiers, "areas": args.areas,
            "tree": tree_description(repo)}

    if args.list:
        def read_tree(rel):
            p = repo / rel
            return p.read_text(errors="surrogateescape") if p.is_file() else None
        mutants = collect(read_tree, files, args.areas)
        if args.only:
            picks = [mu for mu in mutants if mu.id == args.only]
        else:
            picks = Draw(mutants, args.seed, args.areas).first(args.count)
        counts = collections.Counter(mu.area for mu in mutants)
        shown = [a for a in AREAS if a in ENGINE_AREAS or a in args.areas]
        log("sites: " + ", ".join(f"{a} {counts[a]}" for a in shown))
        print_list(picks, sys.stdout)
        return 0

    given = args.work is not None
    work = check_work_folder(args.work if given else Path(tempfile.mkdtemp(prefix="tessara-mutation-")),
                             repo, given)
    status = 2
    try:
        status = measure(args, repo, files, meta, work, began)
        return status
    finally:
        if args.keep or given:
            log(f"scratch copy kept at {work}"
                + (f" with mutant {args.only} applied" if args.only and args.keep and status == 0 else ""))
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
