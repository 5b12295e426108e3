#!/usr/bin/env python3
"""Many small stored files: the native self-extractor against tar -x and cp -r.

Builds a tree of small files (200 per folder, 100 to 4,099 bytes of random data each),
packs it stored (-m0) into a self-extractor and a tar file, and times `sfx -s`, `tar -x`
and `cp -r` of the same tree in the same run (best of the runs, a fresh empty output
folder each time, writes of the previous run flushed first), with the processor time
(user + system) of each next to its wall time. Then it traces a smaller
tree with `strace -c -f` and prints the system calls per file of the module and of
`tar -x`, with the key lines of both summaries.

usage: bench/small_files.py [--build build/native] [--files 20000] [--trace-files 2000]
                            [--runs 3] [--work FOLDER] [--trace-only]
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time


def make_tree(folder, files):
    rng = random.Random(0x5EED)
    for i in range(files):
        sub = os.path.join(folder, f"d{i // 200}")
        if i % 200 == 0:
            os.makedirs(sub, exist_ok=True)
        size = 100 + rng.randrange(4000)
        with open(os.path.join(sub, f"f{i}.dat"), "wb") as out:
            out.write(rng.randbytes(size))


def tree_bytes(folder):
    return sum(os.path.getsize(os.path.join(root, name))
               for root, _dirs, names in os.walk(folder) for name in names)


def run(command, cwd=None):
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL,
                   stdin=subprocess.DEVNULL)


def fresh(folder):
    if os.path.exists(folder):
        subprocess.run(["chmod", "-R", "u+w", folder], check=False)
        shutil.rmtree(folder)
    os.makedirs(folder)


def pack(build, src, stem):
    """The stored self-extractor and the tar file of src: (module path, tar path)."""
    archive, module, tar = stem + ".quz", stem + ".run", stem + ".tar"
    for path in (archive, module):
        if os.path.exists(path):
            os.remove(path)
    run([os.path.join(build, "quzpack"), "a", "-f", "-m0", archive, os.path.join(src, ".")])
    run([os.path.join(build, "quzpack"), "sfx", "-f", "--module", os.path.join(build, "sfx"),
         archive, module])
    run(["tar", "-cf", tar, "-C", src, "."])
    return module, tar


def commands(module, tar, src, out):
    """What is timed or traced: (label, command, working folder)."""
    return [("sfx -s", [module, "-s"], out),
            ("tar -x", ["tar", "-xf", tar, "-C", out], None),
            ("cp -r", ["cp", "-r", os.path.join(src, "."), out], None)]


def best_time(command, cwd, out, runs):
    """Best wall time and best processor time (user + system) of the runs, in seconds.
    On a shared machine the processor time shows the work done, the wall time also the
    waiting for a core."""
    best, best_cpu = float("inf"), float("inf")
    for _ in range(runs):
        fresh(out)
        os.sync()
        start = time.perf_counter()
        child = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL,
                                 stdin=subprocess.DEVNULL)
        _pid, status, usage = os.wait4(child.pid, 0)
        best = min(best, time.perf_counter() - start)
        if status != 0:
            sys.exit(f"small_files: {' '.join(command)} failed")
        best_cpu = min(best_cpu, usage.ru_utime + usage.ru_stime)
    return best, best_cpu


def trace(command, cwd, out, summary):
    """Runs command under strace -c -f; (total calls, {syscall: calls}, summary lines)."""
    fresh(out)
    subprocess.run(["strace", "-c", "-f", "-o", summary] + command, cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    calls, total, lines = {}, 0, []
    for line in open(summary):
        parts = line.split()
        if not parts or parts[0].startswith(("%", "-")):
            continue
        lines.append(line.rstrip("\n"))
        # % time, seconds, usecs/call, calls, [errors], syscall; the total line has no usecs.
        if parts[-1] == "total":
            total = int(parts[2] if len(parts) < 6 else parts[3])
        elif len(parts) >= 5:
            calls[parts[-1]] = int(parts[3])
    return total, calls, lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default="build/native")
    parser.add_argument("--files", type=int, default=20000)
    parser.add_argument("--trace-files", type=int, default=2000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--work")
    parser.add_argument("--trace-only", action="store_true",
                        help="only the system-call counts (the timing is in bench_stored_extract)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    for tool in ("quzpack", "sfx"):
        if not os.access(os.path.join(build, tool), os.X_OK):
            sys.exit(f"small_files: needs {os.path.join(build, tool)}")
    work = args.work or tempfile.mkdtemp(prefix="velmora_small_files_")
    os.makedirs(work, exist_ok=True)
    out = os.path.join(work, "out")
    try:
        if not args.trace_only:
            src = os.path.join(work, "tree")
            fresh(src)
            make_tree(src, args.files)
            module, tar = pack(build, src, os.path.join(work, "tree"))
            mib = tree_bytes(src) / (1024 * 1024)
            print(f"{args.files} stored files, {mib:.1f} MiB, best of {args.runs}")
            times, cpu = {}, {}
            for label, command, cwd in commands(module, tar, src, out):
                times[label], cpu[label] = best_time(command, cwd or work, out, args.runs)
                print(f"  {label:8} {times[label]:8.3f} s  {mib / times[label]:8.1f} MiB/s"
                      f"  processor {cpu[label]:6.3f} s")
            print(f"  sfx/tar {times['sfx -s'] / times['tar -x']:.2f}x, "
                  f"sfx/cp {times['sfx -s'] / times['cp -r']:.2f}x  (time ratios; below 1 is faster)")
            print(f"  processor time sfx/tar {cpu['sfx -s'] / max(cpu['tar -x'], 1e-6):.2f}x, "
                  f"sfx/cp {cpu['sfx -s'] / max(cpu['cp -r'], 1e-6):.2f}x")
            print(f"@figure extraction|{args.files} small files, sfx -s|{times['sfx -s']:.3f}|s|"
                  f"tar -x|{times['tar -x']:.3f}|lower")

        if shutil.which("strace") is None:
            print("system calls: strace not available")
            return
        src = os.path.join(work, "trace-tree")
        fresh(src)
        make_tree(src, args.trace_files)
        module, tar = pack(build, src, os.path.join(work, "trace"))
        n = args.trace_files
        print(f"system calls per file, {n} stored files (strace -c -f, start-up included)")
        per_file = {}
        for label, command, cwd in commands(module, tar, src, out)[:2]:
            total, calls, lines = trace(command, cwd or work, out, os.path.join(work, "summary"))
            per_file[label] = total / n
            top = sorted(calls.items(), key=lambda item: -item[1])[:10]
            print(f"  {label}: {total} calls, {total / n:.2f} per file: " +
                  ", ".join(f"{name} {count / n:.2f}" for name, count in top))
            for line in lines:
                print(f"    {line}")
        print(f"@figure extraction|system calls per small file, sfx -s|{per_file['sfx -s']:.2f}|"
              f"calls|tar -x|{per_file['tar -x']:.2f}|lower")
    finally:
        if not args.work:
            subprocess.run(["chmod", "-R", "u+w", work], check=False)
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
