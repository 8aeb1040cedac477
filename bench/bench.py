"""Side-by-side timing of the tools against the two-core copy and numpy.

For each job the commands run interleaved, round after round: the tool,
the copy floor (copy_floor: every input read and the output written
through user space in half-MiB pieces by two threads, no arithmetic), the
numpy script a user would write, and with --against the same tool of
another build. Each is measured by `measure` (wall, user + system CPU,
peak resident set). A batch is 8 jobs on 8 sets of inputs run two at a
time, as `xargs -P2` would, timed whole. Ratios are medians of the rounds'
ratios, so that a drift of the shared machine's speed cancels out. Peak
memory is given above the program's own start-up (its --version run), as
a multiple of the largest input.

  BENCH_TOOLS='TOOL...' bench.py BIN RUNS [AGAINST_BIN]
"""
import concurrent.futures
import os
import platform
import re
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

BIN = os.path.abspath(sys.argv[1])
RUNS = int(sys.argv[2])
AGAINST = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
ONLY = os.environ.get("BENCH_TOOLS", "").split()
DEV = os.path.join(BIN, "..", "dev")
MEASURE = os.path.join(DEV, "measure")
MIB = 1 << 20

# What a user would write with numpy for each job, at the same precision.
NUMPY = {
    "modulus": """
x = np.fromfile(a[0], ">f4").astype(np.float32)
o = np.empty_like(x)
o[:2] = np.abs(x[:2])
re, im = x[2::2], x[3::2]
o[2::2] = np.sqrt((im * im + re * re).astype(np.float64)).astype(np.float32)
o[3::2] = 0
o.astype(">f4").tofile(a[-1])
""",
    "decibel": """
x = np.fromfile(a[0], ">f4").astype(np.float32)
f = np.float64(np.float32(20.0 / np.log(10.0)))
o = np.empty_like(x)
o[:2] = (np.log(np.abs(x[:2].astype(np.float64))) * f).astype(np.float32)
re, im = x[2::2], x[3::2]
m = np.sqrt((im * im + re * re).astype(np.float64)).astype(np.float32)
o[2::2] = (np.log(m.astype(np.float64)) * f).astype(np.float32)
o[3::2] = 0
o.astype(">f4").tofile(a[-1])
""",
    "subtract": """
x = np.fromfile(a[0], ">f4").astype(np.float32)
y = np.fromfile(a[1], ">f4").astype(np.float32)
mag = lambda v: np.sqrt((v[3::2] * v[3::2] + v[2::2] * v[2::2]).astype(np.float64)).astype(np.float32)
o = np.empty_like(x)
o[:2] = np.abs(x[:2] - y[:2])
o[2::2] = mag(x) - mag(y)
o[3::2] = 0
o.astype(">f4").tofile(a[-1])
""",
    "average": """
PI = np.float32(np.arctan(1.0) * 4.0)
n = len(a) - 1
o = None
for p in a[:-1]:
    x = np.fromfile(p, ">f4").astype(np.float32)
    if o is None:
        o = np.zeros_like(x); ph = np.zeros(len(x[2::2]), np.float32)
    o[:2] += x[:2]
    re, im = x[2::2], x[3::2]
    o[2::2] += np.sqrt((im * im + re * re).astype(np.float64)).astype(np.float32)
    ph += np.arctan2(im.astype(np.float64), re.astype(np.float64)).astype(np.float32)
o[:2] /= np.float32(n)
mag = o[2::2] / np.float32(n)
while (ph > PI).any(): ph = np.where(ph > PI, ph - PI, ph)
while (ph < -PI).any(): ph = np.where(ph < -PI, ph + PI, ph)
o[2::2] = (np.cos(ph.astype(np.float64)) * mag).astype(np.float32)
o[3::2] = (np.sin(ph.astype(np.float64)) * mag).astype(np.float32)
o.astype(">f4").tofile(a[-1])
""",
}

BATCH = 8
# tool, the inputs of batch job j, and the goals: wall, CPU and batch
# against the copy's, peak above start-up in frames, and against numpy.
JOBS = [
    ("modulus", lambda j: [f"big{j}"], (1.1, 1.3, 1.2, 0.05, None)),
    ("subtract", lambda j: [f"big{j}", f"big{(j + 1) % BATCH}"], (1.1, 1.3, 1.2, 0.05, None)),
    ("decibel", lambda j: [f"big{j}"], (1.2, 1.5, 1.3, 0.05, None)),
    ("average", lambda j: [f"part{(j + i) % 8}" for i in range(8)], (2.0, 2.5, 2.0, 0.05, 0.1)),
]


def measure(cmd):
    """Wall and CPU seconds and peak bytes of one command."""
    r = subprocess.run([MEASURE] + cmd, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"failed ({r.returncode}): {' '.join(cmd)}\n{r.stderr}")
    wall, user, sys_, peak = r.stdout.split()
    return float(wall), float(user) + float(sys_), int(peak) * 1024


def batch(cmds):
    """Wall seconds of the commands run two at a time."""
    t = time.perf_counter()
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        list(pool.map(measure, cmds))
    return time.perf_counter() - t


def make_frame(path, values, seed):
    rng = np.random.default_rng(seed)
    rng.standard_normal(values, dtype=np.float32).astype(">f4").tofile(path)


def med(xs):
    return statistics.median(xs)


def main():
    work = tempfile.mkdtemp(prefix="bench.")
    for j in range(BATCH):
        make_frame(f"{work}/big{j}", 128 * MIB // 4, 1 + j)
    for i in range(8):
        make_frame(f"{work}/part{i}", 32 * MIB // 4, 100 + i)
    copy = os.path.join(DEV, "copy_floor")
    builds = {"tool": BIN} | ({"against": AGAINST} if AGAINST else {})
    print(f"machine: {platform.node()} {platform.machine()}, {os.cpu_count()} cores, "
          f"{platform.platform()}, numpy {np.__version__}; medians of {RUNS} rounds")
    print(f"{'tool':9} {'wall s':>7} {'/copy':>6} {'cpu s':>6} {'/copy':>6} {'batch s':>8} {'/copy':>6} "
          f"{'peak':>6} {'/numpy':>7}  goals")
    ok = True
    against_lines = []
    for tool, inputs, (g_wall, g_cpu, g_batch, g_peak, g_np) in JOBS:
        exe = {k: os.path.join(b, tool) for k, b in builds.items()}
        if (ONLY and tool not in ONLY) or not all(os.path.exists(e) for e in exe.values()):
            continue
        ins = [[f"{work}/{n}" for n in inputs(j)] for j in range(BATCH)]
        largest = max(os.path.getsize(p) for p in ins[0])
        out = [f"{work}/out{j}" for j in range(BATCH)]
        py = ["/usr/bin/python3", "-c", "import sys, numpy as np\na = sys.argv[1:]\n" + NUMPY[tool]]
        kinds = list(exe) + ["copy"]
        single = {k: [e] + ins[0] + [out[0]] for k, e in exe.items()} | {"copy": [copy] + ins[0] + [out[0]]}
        many = {k: [[e] + ins[j] + [out[j]] for j in range(BATCH)] for k, e in exe.items()}
        many["copy"] = [[copy] + ins[j] + [out[j]] for j in range(BATCH)]
        start = {k: measure([e, "--version"])[2] for k, e in exe.items()}
        wall, cpu, peak, bat = ({k: [] for k in kinds} for _ in range(4))

        def clean():
            for o in out:
                if os.path.exists(o):
                    os.remove(o)
            os.sync()  # no writeback of the one before pending

        # A round not counted first: on a guest whose freed memory goes back
        # to the host, whatever runs first after a large free pays for it.
        # Then each round in the other order than the one before.
        for r in range(RUNS + 1):
            order = kinds if r % 2 else kinds[::-1]
            for k in order:
                clean()
                w, c, p = measure(single[k])
                if r:
                    wall[k].append(w), cpu[k].append(c), peak[k].append(p)
            for k in order:
                clean()
                b = batch(many[k])
                if r:
                    bat[k].append(b)
        # numpy's script frees a gigabyte as it ends: timed apart, after.
        np_wall = []
        for _ in range(max(3, RUNS // 2)):
            clean()
            np_wall.append(measure(py + ins[0] + [out[0]])[0])
        clean()

        def ratio(fig, a, b):
            return med([x / y for x, y in zip(fig[a], fig[b])])

        r_wall, r_cpu, r_bat = ratio(wall, "tool", "copy"), ratio(cpu, "tool", "copy"), ratio(bat, "tool", "copy")
        r_np = med(wall["tool"]) / med(np_wall)
        above = (max(peak["tool"]) - start["tool"]) / largest
        met = (r_wall <= g_wall and r_cpu <= g_cpu and r_bat <= g_batch and above <= g_peak
               and (g_np is None or r_np <= g_np))
        ok &= met
        goals = f"{g_wall} {g_cpu} {g_batch} {g_peak}" + (f" /numpy<={g_np}" if g_np else "")
        print(f"{tool:9} {med(wall['tool']):7.3f} {r_wall:6.2f} {med(cpu['tool']):6.3f} {r_cpu:6.2f} "
              f"{med(bat['tool']):8.3f} {r_bat:6.2f} {above:5.2f}x {r_np:7.2f}  {goals}  "
              f"{'met' if met else 'MISSED'}", flush=True)
        if AGAINST:
            against_lines.append(
                f"{tool:9} {ratio(wall, 'tool', 'against'):6.2f} {ratio(cpu, 'tool', 'against'):6.2f} "
                f"{ratio(bat, 'tool', 'against'):6.2f} {above:5.2f}x "
                f"{max(0, max(peak['against']) - start['against']) / largest:5.2f}x")
    if AGAINST:
        print(f"against {AGAINST} (this build / that one, the same rounds):")
        print(f"{'tool':9} {'wall':>6} {'cpu':>6} {'batch':>6} {'peak':>6} {'its':>6}")
        print("\n".join(against_lines))
    # What the exact vector math left to the scalar library call.
    fallbacks = os.path.join(DEV, "fallbacks")
    if os.path.exists(fallbacks):
        lines = subprocess.run([fallbacks, f"{work}/big0"] + [f"{work}/part{i}" for i in range(8)],
                               capture_output=True, text=True).stdout.splitlines()
        for line in lines:
            # "... N of M values ...": the share the scalar call took.
            found = re.search(r"(\d+) of (\d+) values", line)
            if found and int(found[2]):
                line += f"; share {100 * int(found[1]) / int(found[2]):.5f}%"
            print(line)
    subprocess.run(["rm", "-rf", work])
    return ok


# frames against the script a user would write: the recording read with
# wave, rfft per block, tofile per frame; ten minutes of 48 kHz 16-bit mono
# into 4096-value frames (14,061), each run into an empty directory.
FRAMES_NUMPY = """
import sys, wave, numpy as np
path, prefix = sys.argv[1], sys.argv[2]
n, step = 4096, 2048
with wave.open(path) as w:
    x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2") / 32768.0
window = 0.5 - 0.5 * np.cos(2 * np.pi * np.arange(n) / n)
count = (len(x) - n) // step + 1
for k in range(count):
    s = np.fft.rfft(x[k * step:k * step + n] * window)
    frame = np.empty(n)
    frame[0], frame[1] = s[0].real, s[-1].real
    frame[2::2], frame[3::2] = s[1:-1].real, s[1:-1].imag
    frame.astype(">f4").tofile(f"{prefix}.{k:05d}.fft")
"""


def bench_frames():
    """frames against the numpy script, on ten minutes of audio; whether its
    goals are met."""
    import shutil
    import wave

    exe = os.path.join(BIN, "frames")
    if ONLY and "frames" not in ONLY:
        return True
    if not os.path.exists(exe):
        print("frames: not built (libsndfile and FFTW not found)")
        return True
    work = tempfile.mkdtemp(prefix="bench.")
    rate = 48000
    rng = np.random.default_rng(7)

    def recording(path, seconds):
        t = np.arange(seconds * rate) / rate
        x = 0.5 * np.sin(2 * np.pi * 440 * t) + 0.01 * rng.standard_normal(len(t))
        with wave.open(path, "wb") as w:
            w.setnchannels(1), w.setsampwidth(2), w.setframerate(rate)
            w.writeframes(np.round(x * 32767).astype("<i2").tobytes())

    recording(f"{work}/ten.wav", 600)
    recording(f"{work}/one.wav", 60)
    cmds = {"tool": [exe, f"{work}/ten.wav"], "numpy": ["/usr/bin/python3", "-c", FRAMES_NUMPY, f"{work}/ten.wav"]}
    times = {k: [] for k in cmds}
    peak = 0
    for _ in range(RUNS):
        for k, cmd in cmds.items():
            out = f"{work}/out"
            shutil.rmtree(out, ignore_errors=True)
            os.mkdir(out)
            t, _, rss = measure(cmd + [f"{out}/f"])
            times[k].append(t)
            if k == "tool":
                peak = max(peak, rss)
    frames = len([n for n in os.listdir(f"{work}/out") if n.endswith(".fft")])
    # The last run was numpy's: frames' own next to it, compared value by
    # value on every 97th frame, in units in the last place of numpy's.
    os.mkdir(f"{work}/ours")
    measure([exe, f"{work}/ten.wav", f"{work}/ours/f"])
    worst, checked = 0, 0
    for k in range(0, frames, 97):
        a = np.fromfile(f"{work}/ours/f.{k:05d}.fft", ">f4").astype(np.float64)
        b = np.fromfile(f"{work}/out/f.{k:05d}.fft", ">f4").astype(np.float64)
        ulp = np.spacing(np.abs(b).astype(np.float32)).astype(np.float64)
        off = np.where(np.abs(a - b) <= 1e-12 * np.abs(b).max(), 0, np.abs(a - b) / ulp)
        worst, checked = max(worst, off.max()), checked + 1
    shutil.rmtree(f"{work}/out")
    os.mkdir(f"{work}/out")
    short_peak = measure([exe, f"{work}/one.wav", f"{work}/out/f"])[2]
    m = {k: statistics.median(v) for k, v in times.items()}
    ratio = m["tool"] / m["numpy"]
    met = ratio <= 0.2 and max(peak, short_peak) <= 48 * MIB and worst <= 1
    print(f"{'frames':9} {m['tool']:7.3f} {'':>7} {'':>6} {m['numpy']:8.3f} {'':>6} {'':>6} {ratio:7.2f}  "
          f"{frames} frames; peak {peak / MIB:.1f} MiB (1 min: {short_peak / MIB:.1f}); "
          f"values within {worst:.0f} ulp of numpy's on {checked} frames  "
          f"/numpy<=0.2 peak<=48MiB  {'met' if met else 'MISSED'}", flush=True)
    shutil.rmtree(work)
    return met


ok = main()
ok = bench_frames() and ok
print("goals: wall, CPU and batch of 8 against the copy's, peak above start-up in frames; frames against numpy")
print("all goals met" if ok else "some goals missed")
