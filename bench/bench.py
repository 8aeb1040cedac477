"""Side-by-side timing of the tools, the copy floors and numpy scripts.

For each job the four commands run interleaved, several times; the figures
are medians. The floors: the two-core copy (copy_floor: every input read and
the output written through user space in half-MiB pieces by two threads, no
arithmetic) and dd on one core. Peak memory is the resident set of the
child process, as a multiple of the largest input; its floor is the same
tool's on the first 4 KiB of each input, mostly the pages of the shared
libraries it runs, which no frame size changes: the goal is on what the
tool holds beyond that.
"""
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

JOBS = [  # tool, input names, goals (two-core copy, numpy, peak frames)
    ("modulus", ["big"], (1.1, None, 0.1)),
    ("subtract", ["big", "big2"], (1.1, None, 0.1)),
    ("decibel", ["big"], (1.2, None, 0.1)),
    ("average", [f"part{i}" for i in range(8)], (3.0, 0.1, 0.1)),
]


def run(cmd):
    """Wall time in seconds and peak resident set in bytes of one command.

    GNU time reports the peak of the command alone; a child forked from this
    process would count the interpreter's own pages too."""
    with tempfile.NamedTemporaryFile("r") as rss:
        # Each command starts with no writeback of the one before it pending.
        os.sync()
        t = time.perf_counter()
        status = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", rss.name] + cmd, stdout=subprocess.DEVNULL)
        dt = time.perf_counter() - t
        if status != 0:
            sys.exit(f"failed: {' '.join(cmd)}")
        return dt, int(rss.read().split()[-1]) * 1024


def make_frame(path, values, seed):
    rng = np.random.default_rng(seed)
    rng.standard_normal(values, dtype=np.float32).astype(">f4").tofile(path)


def main():
    work = tempfile.mkdtemp(prefix="bench.")
    big = 128 * MIB // 4
    make_frame(f"{work}/big", big, 1)
    make_frame(f"{work}/big2", big, 2)
    for i in range(8):
        make_frame(f"{work}/part{i}", 32 * MIB // 4, 10 + i)
    env = dict(os.environ)
    env.pop("OPENBLAS_CORETYPE", None)
    env.pop("OPENBLAS_L2_SIZE", None)

    copy_floor = os.path.join(BIN, "..", "dev", "copy_floor")
    print(f"machine: {platform.node()} {platform.machine()}, {os.cpu_count()} cores, "
          f"{platform.platform()}, numpy {np.__version__}; medians of {RUNS} runs")
    print(f"{'tool':9} {'tool s':>7} {'copy s':>7} {'dd s':>6} {'numpy s':>8} {'/copy':>6} {'/dd':>6} "
          f"{'/numpy':>7} {'peak':>6} {'floor':>6}  goals")
    ok = True
    for tool, names, (g_copy, g_np, g_mem) in JOBS:
        exe = os.path.join(BIN, tool)
        if not os.path.exists(exe):
            continue
        ins = [f"{work}/{n}" for n in names]
        out = f"{work}/out"
        largest = max(os.path.getsize(p) for p in ins)
        dd = ["sh", "-c", f"dd if={ins[0]} of={out} bs=1M status=none" +
              "".join(f"; dd if={p} of=/dev/null bs=1M status=none" for p in ins[1:])]
        py = ["/usr/bin/python3", "-c", "import sys, numpy as np\na = sys.argv[1:]\n" + NUMPY[tool]] + ins + [out]
        cmds = {"tool": [exe] + ins + [out], "copy": [copy_floor] + ins + [out], "dd": dd, "numpy": py}
        times = {k: [] for k in cmds}
        for i, p in enumerate(ins):
            with open(p, "rb") as f, open(f"{work}/tiny{i}", "wb") as t:
                t.write(f.read(4096))
        floor = run([exe] + [f"{work}/tiny{i}" for i in range(len(ins))] + [out])[1]
        peak = 0
        for _ in range(RUNS):
            for k, cmd in cmds.items():
                if os.path.exists(out):
                    os.remove(out)
                t, rss = run(cmd)
                times[k].append(t)
                if k == "tool":
                    peak = max(peak, rss)
        m = {k: statistics.median(v) for k, v in times.items()}
        r_copy, r_dd, r_np = m["tool"] / m["copy"], m["tool"] / m["dd"], m["tool"] / m["numpy"]
        frames, floor_frames = peak / largest, floor / largest
        met = r_copy <= g_copy and (g_np is None or r_np <= g_np) and frames - floor_frames <= g_mem
        ok &= met
        goals = f"/copy<={g_copy} " + (f"/numpy<={g_np} " if g_np else "")
        goals += f"peak-floor<={g_mem}  {'met' if met else 'MISSED'}"
        print(f"{tool:9} {m['tool']:7.3f} {m['copy']:7.3f} {m['dd']:6.3f} {m['numpy']:8.3f} {r_copy:6.2f} "
              f"{r_dd:6.2f} {r_np:7.2f} {frames:5.2f}x {floor_frames:5.2f}x  {goals}", flush=True)
    # What the exact vector math left to the scalar library call.
    fallbacks = os.path.join(BIN, "..", "dev", "fallbacks")
    if os.path.exists(fallbacks):
        lines = subprocess.run([fallbacks, f"{work}/big"] + [f"{work}/part{i}" for i in range(8)],
                               capture_output=True, text=True).stdout.splitlines()
        for line in lines:
            # "... N of M values ...": the share the scalar call took.
            found = re.search(r"(\d+) of (\d+) values", line)
            if found and int(found[2]):
                line += f"; share {100 * int(found[1]) / int(found[2]):.5f}%"
            print(line)
    subprocess.run(["rm", "-rf", work])
    print("all goals met" if ok else "some goals missed")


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
    import shutil
    import wave

    exe = os.path.join(BIN, "frames")
    if not os.path.exists(exe):
        print("frames: not built (libsndfile and FFTW not found)")
        return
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
            t, rss = run(cmd + [f"{out}/f"])
            times[k].append(t)
            if k == "tool":
                peak = max(peak, rss)
    frames = len([n for n in os.listdir(f"{work}/out") if n.endswith(".fft")])
    # The last run was numpy's: frames' own next to it, compared value by
    # value on every 97th frame, in units in the last place of numpy's.
    os.mkdir(f"{work}/ours")
    run([exe, f"{work}/ten.wav", f"{work}/ours/f"])
    worst, checked = 0, 0
    for k in range(0, frames, 97):
        a = np.fromfile(f"{work}/ours/f.{k:05d}.fft", ">f4").astype(np.float64)
        b = np.fromfile(f"{work}/out/f.{k:05d}.fft", ">f4").astype(np.float64)
        ulp = np.spacing(np.abs(b).astype(np.float32)).astype(np.float64)
        off = np.where(np.abs(a - b) <= 1e-12 * np.abs(b).max(), 0, np.abs(a - b) / ulp)
        worst, checked = max(worst, off.max()), checked + 1
    shutil.rmtree(f"{work}/out")
    os.mkdir(f"{work}/out")
    short_peak = run([exe, f"{work}/one.wav", f"{work}/out/f"])[1]
    m = {k: statistics.median(v) for k, v in times.items()}
    ratio = m["tool"] / m["numpy"]
    met = ratio <= 0.2 and max(peak, short_peak) <= 48 * MIB and worst <= 1
    print(f"{'frames':9} {m['tool']:7.3f} {'':>7} {'':>6} {m['numpy']:8.3f} {'':>6} {'':>6} {ratio:7.2f}  "
          f"{frames} frames; peak {peak / MIB:.1f} MiB (1 min: {short_peak / MIB:.1f}); "
          f"values within {worst:.0f} ulp of numpy's on {checked} frames  "
          f"/numpy<=0.2 peak<=48MiB  {'met' if met else 'MISSED'}", flush=True)
    shutil.rmtree(work)


main()
bench_frames()
