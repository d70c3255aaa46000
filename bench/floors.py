#!/usr/bin/env python3
"""The notebook against its floors, as whole runs on the same inputs (made the same every time):
the Release program (`quadratic --notebook`, every step written), bench/floor.py (Python's
fractions) and floor_bench (Boost's cpp_rational), the floors computing only the discriminant and
the exact roots. Then the notebook alone on typed equations, a 10,000-character line and 10,000-
digit coefficients, and its peak memory beside the default modes'. Each figure is the least of
RUNS runs: the child's user + system CPU time, less that of the same program on an empty input
(its start-up), and its peak resident memory.

Usage: bench/floors.py QUADRATIC FLOOR_BENCH [RUNS]   (scripts/bench runs it)
"""
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def random_token(rng, digits):
    """Up to `digits` digits with a sign, as an integer, a decimal or a fraction, as
    bench/notebook_bench.cpp makes them."""
    length = rng.randint(1, digits)
    token = ("-" if rng.random() < 0.5 else "") + str(rng.randint(1, 9))
    token += "".join(str(rng.randint(0, 9)) for _ in range(length - 1))
    form = rng.randint(0, 3)
    if form == 1 and length > 2:
        token = token[:-2] + "," + token[-2:]
    elif form == 2:
        token += "/" + str(rng.randint(2, 999_999))
    return token


def coefficient_lines(count, digits, seed):
    rng = random.Random(seed)
    return "".join(" ".join(random_token(rng, digits) for _ in range(3)) + "\n" for _ in range(count))


def big_equation(digits, seed):
    """Integers of `digits` digits, a > 0 > c: two irrational roots."""
    rng = random.Random(seed)
    tokens = [str(rng.randint(1, 9)) + "".join(str(rng.randint(0, 9)) for _ in range(digits - 1))
              for _ in range(3)]
    return f"{tokens[0]} {tokens[1]} -{tokens[2]}\n"


def typed_equations(count, seed):
    """Equations as a student types them, about 40 characters each: brackets, fractions,
    decimals, both sides."""
    rng = random.Random(seed)
    forms = [
        "({a}x + {b})({c}x − {d}) = {e}x² + {f}/{g}x − {h},{k}",
        "x²/{a} − (x + {b})/{c} = {d},{e}x − {f}/{g}",
        "{a}(x − {b})² + {c}x = ({d}x + {e})/{f} − {g}",
        "{a}x(x + {b}) − {c} = {d}/{e} − ({f}x − {g})²",
    ]
    lines = []
    for _ in range(count):
        values = {name: rng.randint(1, 19) for name in "abcdefghk"}
        lines.append(rng.choice(forms).format(**values) + "\n")
    return "".join(lines)


def long_line(characters):
    """One equation of at most `characters` characters, the notebook's limit: a sum of products
    of brackets."""
    term = "(x + 1)(x − 2) + "
    end = "1 = 0"
    return term * ((characters - len(end)) // len(term)) + end + "\n"


def run(command, source):
    """The rusage of one run of `command` on the file `source`."""
    source.seek(0)
    child = subprocess.Popen(command, stdin=source, stdout=subprocess.DEVNULL,
                             env={**os.environ, "LC_ALL": "C.UTF-8"})
    _, status, usage = os.wait4(child.pid, 0)
    if status != 0:
        sys.exit(f"{command} ended with status {status}")
    return usage


def measure(command, text, runs):
    """The least CPU seconds and the greatest peak KiB of `runs` runs on `text`. The peak is
    GNU time's: the child that Python forks starts with Python's own pages, which its peak
    would count."""
    with tempfile.TemporaryFile() as source, tempfile.NamedTemporaryFile("r") as peak_file:
        source.write(text.encode())
        best_cpu = None
        peak = 0
        for _ in range(runs):
            usage = run(command, source)
            cpu = usage.ru_utime + usage.ru_stime
            best_cpu = cpu if best_cpu is None else min(best_cpu, cpu)
            run(["/usr/bin/time", "-f", "%M", "-o", peak_file.name] + command, source)
            peak_file.seek(0)
            peak = max(peak, int(peak_file.read().split()[-1]))
        return best_cpu, peak


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    quadratic, floor_bench = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) == 4 else 3
    programs = {
        "notebook": [quadratic, "--notebook"],
        "python": [sys.executable, os.path.join(HERE, "floor.py")],
        "cpp_rational": [floor_bench],
    }
    start_up = {name: measure(command, "", runs)[0] for name, command in programs.items()}

    def net(name, text):
        cpu, peak = measure(programs[name], text, runs)
        return max(cpu - start_up[name], 0.0), peak

    print("start-up (empty input): " +
          ", ".join(f"{name} {seconds * 1e3:.1f} ms" for name, seconds in start_up.items()))
    print()
    print(f"{'coefficients':<28}{'notebook':>14}{'python':>14}{'cpp_rational':>14}"
          f"{'python/nb':>11}{'nb/cpp':>9}")
    sizes = [("10,000 of up to 12 digits", coefficient_lines(10_000, 12, 12), 10_000),
             ("20 of 1,000 digits", big_equation(1_000, 1_000) * 20, 20),
             ("1 of 10,000 digits", big_equation(10_000, 10_000), 1)]
    for label, text, count in sizes:
        each = {name: net(name, text)[0] / count for name in programs}
        print(f"{label:<28}" + "".join(f"{each[name] * 1e3:>11.4f} ms" for name in programs) +
              f"{each['python'] / each['notebook']:>11.2f}{each['notebook'] / each['cpp_rational']:>9.2f}")
    print()
    print("the notebook alone")
    typed = typed_equations(10_000, 40)
    cpu, peak = net("notebook", typed)
    print(f"  10,000 typed equations (about {len(typed) // 10_000} characters): "
          f"{cpu / 10_000 * 1e3:.4f} ms each, peak {peak / 1024:.2f} MiB")
    line = long_line(10_000)
    cpu, peak = net("notebook", line)
    print(f"  one line of {len(line) - 1:,} characters: {cpu * 1e3:.1f} ms, peak {peak / 1024:.2f} MiB")
    cpu, peak = net("notebook", big_equation(10_000, 10_000))
    print(f"  one equation of 10,000-digit coefficients: {cpu * 1e3:.1f} ms, peak {peak / 1024:.2f} MiB")
    _, notebook_peak = net("notebook", coefficient_lines(10_000, 12, 12))
    _, modes_peak = measure([quadratic], "1\n1\n-3\n2\n" * 100, runs)
    print(f"  peak memory over the 10,000 coefficient lines: {notebook_peak / 1024:.2f} MiB; "
          f"the default modes on 100 equations: {modes_peak / 1024:.2f} MiB")


if __name__ == "__main__":
    main()
