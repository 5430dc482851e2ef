"""The report of a sample and the listing of picks."""

import collections

from .areas import AREAS, ENGINE_AREAS


def summarise(results):
    per_area = {a: [0, 0] for a in AREAS}
    for r in results:
        if r["status"] in ("caught", "survived"):
            per_area[r["area"]][1] += 1
            per_area[r["area"]][0] += r["status"] == "caught"
    caught = sum(v[0] for v in per_area.values())
    total = sum(v[1] for v in per_area.values())
    return per_area, caught, total


def location(r):
    where = f"{r['path']}:{r['line']}"
    return f"{where} ({r['function']})" if r.get("function") else where


def show_lines(prefix, text):
    lines = text.strip("\n").splitlines() or [""]
    indent = min((len(l) - len(l.lstrip()) for l in lines if l.strip()), default=0)
    return "\n".join(f"{prefix}{l[indent:]}" for l in lines)


def report(results, meta, out):
    per_area, caught, total = summarise(results)
    print(f"Mutation sample of {meta['tree']['path']} at {meta['tree']['head']}"
          f"{' with uncommitted edits' if meta['tree']['uncommitted_edits'] else ''}", file=out)
    print(f"seed {meta['seed']}, {total} mutants judged, tiers {','.join(meta['tiers'])}"
          f"{', areas ' + ','.join(meta['areas']) if meta['areas'] != ENGINE_AREAS else ''}", file=out)
    print("", file=out)
    print(f"  {'area':<14}caught/total", file=out)
    for area in AREAS:
        c, t = per_area[area]
        if t:
            print(f"  {area:<14}{c:>3}/{t:<3}  {100.0 * c / t:5.1f}%", file=out)
    share = 100.0 * caught / total if total else 0.0
    print(f"  {'overall':<14}{caught:>3}/{total:<3}  {share:5.1f}%", file=out)
    by = collections.Counter(r["caught_by"] for r in results if r["status"] == "caught")
    if by:
        print("  caught by: " + ", ".join(f"{k} {v}" for k, v in sorted(by.items())), file=out)
    broken = [r for r in results if r["status"] == "not-compiling"]
    print(f"  not compiling (discarded, each replaced from its area): {len(broken)}", file=out)
    survivors = [r for r in results if r["status"] == "survived"]
    print("", file=out)
    print(f"Survivors ({len(survivors)}):" if survivors else "Survivors: none", file=out)
    for r in survivors:
        print(f"  {r['id']}  {r['area']:<13} {location(r)}  {r['op']}: {r['detail']}", file=out)
        print(show_lines("      - ", r["original"]), file=out)
        print(show_lines("      + ", r["mutated"]) if r["op"] != "drop" else "      + (removed)", file=out)
    if broken:
        print("", file=out)
        print("Not compiling:", file=out)
        for r in broken:
            print(f"  {r['id']}  {location(r)}  {r['op']}: {r['detail']}", file=out)
    if meta.get("interrupted"):
        print("\nInterrupted: the figures cover the mutants finished so far.", file=out)
    minutes, seconds = divmod(int(meta["seconds"]), 60)
    print(f"\nRun time {minutes}m{seconds:02d}s (baseline build and tests {int(meta['baseline_seconds'])}s)",
          file=out)


def describe(mu):
    return {"id": mu.id, "area": mu.area, "path": mu.path, "line": mu.line, "function": mu.function,
            "op": mu.op, "detail": mu.detail, "original": mu.original, "mutated": mu.mutated}


def print_list(mutants, out):
    for mu in mutants:
        print(f"{mu.id}  {mu.area:<13} {mu.path}:{mu.line}  {mu.op}: {mu.detail}", file=out)
        print(show_lines("    - ", mu.original), file=out)
        print(show_lines("    + ", mu.mutated) if mu.op != "drop" else "    + (removed)", file=out)
