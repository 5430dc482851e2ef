"""The scratch copy, its build, the test tiers and the loop that judges the mutants."""

import collections
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

from .draw import Draw, collect
from .report import describe, report, summarise
from .sites import apply

TIERS = {
    # tier: (test program, targets it needs built)
    "logic": ("tests/tessara_tests_logic", ["tessara_tests_logic"]),
    # The real tier also starts the engine binary itself, and the checker's tests run
    # tessara-check.
    "real": ("tests/tessara_tests_real", ["tessara_tests_real", "tessara", "tessara-check"]),
}


def log(message):
    print(message, file=sys.stderr, flush=True)


def git_files(repo):
    out = subprocess.run(["git", "-C", str(repo), "ls-files", "-co", "--exclude-standard", "-z"],
                         check=True, capture_output=True).stdout
    return sorted(set(p for p in out.decode().split("\0") if p))


def tree_description(repo):
    def git(*args):
        r = subprocess.run(["git", "-C", str(repo), *args], capture_output=True, text=True)
        return r.stdout.strip() if r.returncode == 0 else ""
    head = git("rev-parse", "--short", "HEAD")
    dirty = bool(git("status", "--porcelain"))
    return {"path": str(repo), "head": head, "uncommitted_edits": dirty}


def sync_copy(repo, files, dest):
    """Makes dest hold exactly the listed files. Unchanged files are left alone so that a
    reused work folder builds incrementally."""
    dest.mkdir(parents=True, exist_ok=True)
    wanted = set()
    for rel in files:
        source = repo / rel
        target = dest / rel
        if source.is_symlink():
            wanted.add(rel)
            target.parent.mkdir(parents=True, exist_ok=True)
            if target.is_symlink() or target.exists():
                if target.is_symlink() and os.readlink(target) == os.readlink(source):
                    continue
                target.unlink()
            os.symlink(os.readlink(source), target)
            continue
        if not source.is_file():
            continue  # deleted but still tracked, or a submodule
        wanted.add(rel)
        data = source.read_bytes()
        if target.is_file() and not target.is_symlink() and target.read_bytes() == data:
            continue
        target.parent.mkdir(parents=True, exist_ok=True)
        if target.is_symlink():
            target.unlink()
        target.write_bytes(data)
        shutil.copymode(source, target)
    for root, _, names in os.walk(dest):
        for name in names:
            p = Path(root) / name
            if p.relative_to(dest).as_posix() not in wanted:
                p.unlink()


def run_quiet(cmd, cwd=None):
    r = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, errors="replace")
    return r.returncode, r.stdout + r.stderr


def build(work, targets, jobs):
    return run_quiet(["cmake", "--build", str(work / "build"), "-j", str(jobs), "--target", *targets])


def first_error(output):
    for line in output.splitlines():
        if "error:" in line or "Error " in line:
            return line.strip()[:200]
    lines = output.strip().splitlines()
    return lines[-1][:200] if lines else ""


def run_tier(work, tier, timeout):
    """(passed, how, seconds, failing tests) for one test program."""
    program = work / "build" / TIERS[tier][0]
    env = dict(os.environ)
    # As the test programs default to themselves, but forced: a developer's own display or
    # sound settings must not change the verdict. Paths point at the copy, never the tree.
    env.update(SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="disk", GTEST_COLOR="no",
               TESSARA_SOURCE_DIR=str(work / "src"), TESSARA_TEST_BINARY_DIR=str(work / "build"),
               TMPDIR=str(work / "tmp"))
    env.pop("SDL_DISKAUDIOFILE", None)
    shutil.rmtree(work / "tmp", ignore_errors=True)
    (work / "tmp").mkdir(parents=True)
    (work / "run").mkdir(parents=True, exist_ok=True)
    began = time.monotonic()
    proc = subprocess.Popen([str(program), "--gtest_brief=1"], cwd=work / "run", env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
    try:
        out, _ = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        # The whole group: a hung test may have started the engine binary.
        os.killpg(proc.pid, signal.SIGKILL)
        proc.communicate()
        return False, "timeout", time.monotonic() - began, []
    except BaseException:
        # Its own session does not see the interrupt, so it would run on.
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
        raise
    seconds = time.monotonic() - began
    text = out.decode(errors="replace")
    failed = sorted(set(re.findall(r"^\[  FAILED  \] (\S+?)(?: \(\d+ ms\))?$", text, re.M)))
    if proc.returncode == 0:
        return True, "passed", seconds, []
    if proc.returncode < 0:
        return False, f"signal {-proc.returncode}", seconds, failed
    return False, "failed", seconds, failed


def check_work_folder(work, repo, given):
    work = work.resolve()
    try:
        inside = work.relative_to(repo)
    except ValueError:
        inside = None
    if inside is not None:
        ignored = subprocess.run(["git", "-C", str(repo), "check-ignore", "-q", str(inside)]).returncode == 0
        if not ignored:
            sys.exit(f"mutation_sample: --work {work} lies in the working tree; pick a folder "
                     "outside it or one git ignores")
    marker = work / ".tessara-mutation"
    if given and work.exists() and any(work.iterdir()) and not marker.exists():
        sys.exit(f"mutation_sample: {work} is not empty and was not made by this tool; "
                 "give an empty or new folder")
    work.mkdir(parents=True, exist_ok=True)
    marker.touch()
    return work


def measure(args, repo, files, meta, work, began):
    src_dir = work / "src"
    targets = [t for tier in args.tiers for t in TIERS[tier][1]]
    log(f"copying the working tree to {src_dir}")
    sync_copy(repo, files, src_dir)

    # The sites come from the copy, so a tree edited meanwhile cannot put them out of step.
    def read_copy(rel):
        p = src_dir / rel
        return p.read_text(errors="surrogateescape") if p.is_file() else None
    mutants = collect(read_copy, files, args.areas)
    draw = Draw(mutants, args.seed, args.areas)
    if args.only:
        picks = [mu for mu in mutants if mu.id == args.only]
        if not picks:
            log(f"mutation_sample: no mutant {args.only} in this tree")
            return 2
    else:
        picks = draw.first(args.count)
    if not picks:
        log("mutation_sample: no mutation sites in the chosen areas")
        return 2

    log("configuring and building the unmutated copy")
    rc, out = run_quiet(["cmake", "-S", str(src_dir), "-B", str(work / "build"), "-G", "Ninja",
                         "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DTESSARA_BENCH=OFF"])
    if rc != 0:
        log(out[-4000:])
        log("mutation_sample: the copy does not configure; nothing was measured")
        return 2
    rc, out = build(work, targets, args.jobs)
    if rc != 0:
        log(out[-4000:])
        log("mutation_sample: the unmutated copy does not build; fix the tree first, nothing was measured")
        return 2
    timeouts = {}
    for tier in args.tiers:
        ok, how, seconds, failed = run_tier(work, tier, args.timeout or 600)
        if not ok:
            log(f"mutation_sample: the unmutated {tier} tests fail ({how}) in the copy:")
            for name in failed:
                log(f"  {name}")
            log("A mutant is only judged against tests that pass without it; fix these first. "
                "Nothing was measured.")
            return 2
        timeouts[tier] = args.timeout or max(60.0, 10 * seconds)
        log(f"unmutated {tier} tests pass in {seconds:.1f}s; timeout per mutant {timeouts[tier]:.0f}s")
    meta["baseline_seconds"] = time.monotonic() - began

    results = []
    pending = collections.deque(picks)
    judged_goal = len(picks)
    judged = 0
    discarded = 0
    current = None
    try:
        while pending:
            mu = pending.popleft()
            path = src_dir / mu.path
            original = path.read_text(errors="surrogateescape")
            current = (path, original)
            path.write_text(apply(original, mu), errors="surrogateescape")
            t0 = time.monotonic()
            entry = describe(mu)
            rc, out = build(work, targets, args.jobs)
            if rc != 0:
                entry.update(status="not-compiling", error=first_error(out), seconds=time.monotonic() - t0)
                discarded += 1
                log(f"[{judged + 1}/{judged_goal}] {mu.id} {mu.area} {mu.path}:{mu.line} {mu.op}: "
                    "does not compile, drawing another")
                if not args.only and discarded <= 3 * judged_goal + 10:
                    nxt = draw.replacement(mu.area)
                    if nxt is not None:
                        pending.appendleft(nxt)
            else:
                entry.update(status="survived", caught_by=None, how=None, failed_tests=[])
                for tier in args.tiers:
                    ok, how, _, failed = run_tier(work, tier, timeouts[tier])
                    if not ok:
                        entry.update(status="caught", caught_by=tier, how=how, failed_tests=failed[:10])
                        break
                entry["seconds"] = time.monotonic() - t0
                judged += 1
                verdict = (f"caught by {entry['caught_by']} ({entry['how']})" if entry["status"] == "caught"
                           else "SURVIVED")
                log(f"[{judged}/{judged_goal}] {mu.id} {mu.area} {mu.path}:{mu.line} {mu.op}: "
                    f"{verdict} in {entry['seconds']:.0f}s")
            results.append(entry)
            if not (args.only and args.keep):
                path.write_text(original, errors="surrogateescape")
            current = None
    except KeyboardInterrupt:
        meta["interrupted"] = True
        if current is not None:
            current[0].write_text(current[1], errors="surrogateescape")
    meta["seconds"] = time.monotonic() - began
    report(results, meta, sys.stdout)
    if args.json:
        per_area, caught, total = summarise(results)
        meta.update(summary={"caught": caught, "total": total,
                             "share": caught / total if total else None,
                             "per_area": {a: {"caught": c, "total": t} for a, (c, t) in per_area.items() if t},
                             "not_compiling": sum(r["status"] == "not-compiling" for r in results)},
                    mutants=results)
        args.json.write_text(json.dumps(meta, indent=2) + "\n")
    return 130 if meta.get("interrupted") else 0
