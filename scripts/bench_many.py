#!/usr/bin/python3
"""Many recorders on one mount: one Icecast fed by ffmpeg (128 kbit/s), 20
headless tonquill recorders and 20 streamripper processes on the same mount,
and two windowed tonquill under Xvfb, one showing its recording display and
one in the notification area (trayer) with the display hidden. After a warm-up, per process: the
share of a core over the measuring time, PSS, RSS and Private_Dirty (from
smaps_rollup), wake-ups a second (voluntary and involuntary context
switches of all its threads) and the shared libraries it maps.

    scripts/bench.sh --many [--count 20] [--many 50] [--warmup 30] [--seconds 60] [--against BIN]

Beside the 20 headless processes, one tonquill records the 20 stations side
by side, and another records 50 (--many 0 leaves it out). With --against,
as many headless recorders of another build (an earlier commit's) run in
the same minute, so that a before and after share the machine's load.
"""
from benchlib import require, start_icecast, workspace
import argparse, glob, os, random, socket, statistics, subprocess, sys, time, urllib.request

here, build = sys.argv[1], sys.argv[2]
ap = argparse.ArgumentParser(prog="bench.sh --many")
ap.add_argument("--count", type=int, default=20)
ap.add_argument("--many", type=int, default=50)
ap.add_argument("--warmup", type=int, default=30)
ap.add_argument("--seconds", type=int, default=60)
ap.add_argument("--against", help="another build's tonquill, measured beside this one")
args = ap.parse_args(sys.argv[3:])

require("icecast2", "ffmpeg", "streamripper", "Xvfb", "xdpyinfo", "xdotool", "trayer")
work, procs = workspace("tonquill-many-")
os.chmod(work, 0o755)
tonquill = os.environ.get("TONQUILL_BIN", os.path.join(build, "app", "tonquill"))
MOUNT = "/many.mp3"


def start(cmd, log=None, **kw):
    err = open(log, "w") if log else subprocess.DEVNULL
    p = subprocess.Popen(cmd, stdout=err, stderr=err, **kw)
    procs.append(p)
    return p


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def mount_up(port):
    try:
        return MOUNT.encode() in urllib.request.urlopen(f"http://127.0.0.1:{port}/status-json.xsl", timeout=1).read()
    except OSError:
        return False


def start_display():
    """An Xvfb of our own, on a display number of its own: with -displayfd
    two servers starting at once on this machine may pick the same one."""
    for _ in range(20):
        number = random.randrange(200, 900)
        if os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        x = start(["Xvfb", f":{number}", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                  log=os.path.join(work, "xvfb.log"))
        for _ in range(100):
            # Answering a client, not only its socket there.
            if subprocess.run(["xdpyinfo", "-display", f":{number}"], capture_output=True).returncode == 0:
                return f":{number}"
            if x.poll() is not None:
                break
            time.sleep(0.1)
    sys.exit("bench: Xvfb did not start")


def recorder(name, url, headless, display=None, program=None):
    home = os.path.join(work, name)
    out = os.path.join(home, "out") + "/"
    os.makedirs(out)
    preset = os.path.join(home, "many.tvp")
    with open(preset, "w", newline="") as f:
        f.write("\r\n".join([f"Many {name}", url + ".m3u", "FILENAME many.mp3", out, " 0 ", " 0 "]) + "\r\n")
    env = dict(os.environ, TONQUILL_HOME=home, HOME=home)
    if headless:
        env.update(TONQUILL_HEADLESS="1")
    else:
        env.pop("TONQUILL_HEADLESS", None)
        env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb")
    return start([program or tonquill, preset], log=os.path.join(home, "output.log"), env=env)


def side_by_side(url, count, name="side"):
    """One headless tonquill recording `count` presets of the mount side by side."""
    home = os.path.join(work, name)
    presets = []
    for i in range(count):
        out = os.path.join(home, f"out{i}") + "/"
        os.makedirs(out)
        preset = os.path.join(home, f"side{i}.tvp")
        with open(preset, "w", newline="") as f:
            f.write("\r\n".join([f"Side {i}", url + ".m3u", "FILENAME many.mp3", out, " 0 ", " 0 "]) + "\r\n")
        presets.append(preset)
    env = dict(os.environ, TONQUILL_HOME=home, HOME=home, TONQUILL_HEADLESS="1")
    return start([tonquill, "--record"] + presets, log=os.path.join(home, "output.log"), env=env)


def cpu_seconds(pid):
    """Time on a CPU of all the process's threads, from the scheduler (in
    nanoseconds there: a process that runs a few milliseconds a minute still
    measures, where the clock ticks of /proc/PID/stat would say 0 or 1)."""
    total = 0
    for stat in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(stat) as f:
                total += int(f.read().split()[0])
        except OSError:
            pass  # a thread that ended
    return total / 1e9


def switches(pid):
    total = 0
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        try:
            with open(status) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except OSError:
            pass  # a thread that ended
    return total


def memory(pid):
    kb = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[1].isdigit():
                kb[parts[0].rstrip(":")] = int(parts[1])
    with open(f"/proc/{pid}/maps") as f:
        libs = {line.split()[-1] for line in f if ".so" in line and "/" in line}
    return kb.get("Pss", 0), kb.get("Rss", 0), kb.get("Private_Dirty", 0), len(libs)


def check_running(group):
    for p in group:
        if p.poll() is not None:
            logs = glob.glob(os.path.join(work, "*", "output.log"))
            tail = "".join(open(l, errors="replace").read()[:800] for l in logs if p.args[-1].startswith(os.path.dirname(l)))
            xlog = open(os.path.join(work, "xvfb.log")).read()[-600:]
            sys.exit(f"bench: {' '.join(p.args)} ended early ({p.returncode}): {tail} Xvfb: {xlog}")


def measure(group, seconds):
    """CPU (% of a core) and wake-ups a second of each process over `seconds`."""
    check_running(group)
    before = {p.pid: (cpu_seconds(p.pid), switches(p.pid)) for p in group}
    t0 = time.time()
    time.sleep(seconds)
    dt = time.time() - t0
    check_running(group)
    out = {}
    for p in group:
        t, s = before[p.pid]
        out[p.pid] = (100.0 * (cpu_seconds(p.pid) - t) / dt, (switches(p.pid) - s) / dt)
    return out


def table(name, group, timed):
    rows = [(timed[p.pid][0], timed[p.pid][1]) + memory(p.pid) for p in group]
    cols = list(zip(*rows))
    med = [statistics.median(c) for c in cols]
    print(f"{name:<18} {med[0]:6.4f} {med[1]:7.1f} {med[2] / 1024:7.2f} {med[3] / 1024:7.2f} {med[4] / 1024:7.2f} {med[5]:5.0f}"
          f"   (CPU {min(cols[0]):.4f}..{max(cols[0]):.4f})")
    return med


def window_ids(pid, display):
    env = dict(os.environ, DISPLAY=display)
    # The program's own windows (the display is named "Tonquill"), not the
    # helper windows the toolkit maps.
    return subprocess.run(["xdotool", "search", "--pid", str(pid), "--onlyvisible", "--name", "Tonquill"], env=env,
                          capture_output=True, text=True).stdout.split()


port, password = free_port(), "many%06d" % random.randrange(10 ** 6)
start_icecast(work, procs, port, password, clients=5 * args.count + args.many + 10)
start(["ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
       "anoisesrc=color=pink:amplitude=0.3:sample_rate=44100", "-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k",
       "-content_type", "audio/mpeg", "-f", "mp3", f"icecast://source:{password}@127.0.0.1:{port}{MOUNT}"])
for _ in range(150):
    if mount_up(port):
        break
    time.sleep(0.1)
else:
    sys.exit("bench: the source did not reach Icecast")

url = f"http://127.0.0.1:{port}{MOUNT}"
display = start_display()


def wait_for(condition, seconds=30):
    for _ in range(int(seconds * 10)):
        if condition():
            return True
        time.sleep(0.1)
    return False


# Without a notification area the windowed recorder shows its recording
# display; with one (trayer) it starts in the notification area, the display
# hidden. Both run through the same measuring time.
windowed = recorder("windowed", url, False, display)
wait_for(lambda: windowed.poll() is not None or window_ids(windowed.pid, display))
tray = start(["trayer", "--expand", "false", "--width", "10"], env=dict(os.environ, DISPLAY=display))
wait_for(lambda: subprocess.run(["xdotool", "search", "--class", "trayer"], env=dict(os.environ, DISPLAY=display),
                                capture_output=True).returncode == 0 or tray.poll() is not None)
in_tray = recorder("in-tray", url, False, display)
time.sleep(5)
headless = [recorder(f"tq{i}", url, True) for i in range(args.count)]
against = [recorder(f"old{i}", url, True, program=args.against) for i in range(args.count)] if args.against else []
side = side_by_side(url, args.count)
many = [side_by_side(url, args.many, "many")] if args.many else []
rippers = []
for i in range(args.count):
    d = os.path.join(work, f"sr{i}")
    rippers.append(start(["streamripper", url, "-d", d, "-s", "-A", "-a", "many.mp3", "--quiet"]))
print(f"{args.count} headless tonquill, one recording {args.count} side by side, {args.count} streamripper, "
      f"2 windowed tonquill on {url}; "
      f"warm-up {args.warmup} s, then {args.seconds} s")
time.sleep(args.warmup)

everyone = headless + rippers + [windowed, in_tray, side] + many + against
timed = measure(everyone, args.seconds)
print("median per process  CPU%   wake/s  PSS MB  RSS MB  PrivDirty MB  libs")
tq = table("tonquill headless", headless, timed)
sr = table("streamripper", rippers, timed)
shown = table("windowed, shown", [windowed], timed)
hidden = table("windowed, in tray", [in_tray], timed)
together = table(f"{args.count} in one", [side], timed)
many_row = table(f"{args.many} in one", many, timed) if many else None
old = table("headless, against", against, timed) if against else None
print(f"windows shown: {len(window_ids(windowed.pid, display))} by the first, "
      f"{len(window_ids(in_tray.pid, display))} by the one in the notification area")

print()
print(f"headless PSS {tq[2] / 1024:.2f} MB (target <= {sr[2] / 1024:.2f}, streamripper's), "
      f"RSS {tq[3] / 1024:.2f} MB (target <= 10)")
print(f"headless CPU / streamripper CPU {tq[0] / sr[0] if sr[0] else float('nan'):.2f} (target <= 0.6)")
print(f"headless wake-ups {tq[1]:.1f}/s (target <= 2), streamripper {sr[1]:.1f}/s")
print(f"{args.count} side by side in one process / {args.count} headless processes: "
      f"CPU {together[0] / (tq[0] * args.count) if tq[0] else float('nan'):.2f}, "
      f"PSS {together[2] / (tq[2] * args.count) if tq[2] else float('nan'):.2f}, "
      f"wake-ups {together[1] / (tq[1] * args.count) if tq[1] else float('nan'):.2f}")
print(f"windowed / headless CPU: shown {shown[0] / tq[0] if tq[0] else float('nan'):.2f} (target <= 1.5), "
      f"hidden {hidden[0] / tq[0] if tq[0] else float('nan'):.2f} (target 1.0)")

# One process for all the stations against one streamripper per station.
def ratio(a, b):
    return a / b if b else float("nan")


print(f"{args.count} side by side in one process / {args.count} streamripper: "
      f"CPU {ratio(together[0], sr[0] * args.count):.2f} (target <= 0.25), "
      f"PSS {ratio(together[2], sr[2] * args.count):.2f} (target <= 0.3), "
      f"wake-ups {ratio(together[1], sr[1] * args.count):.2f} (target <= 1)")
if old:
    print(f"headless / the build against ({args.against}): CPU {ratio(tq[0], old[0]):.2f}, "
          f"wake-ups {ratio(tq[1], old[1]):.2f}, PSS {ratio(tq[2], old[2]):.2f}")
if many_row:
    per = lambda row, n: [v / n for v in row[:3]]
    big, small = per(many_row, args.many), per(together, args.count)
    print(f"{args.many} in one / {args.count} in one, per station: CPU {ratio(big[0], small[0]):.2f}, "
          f"wake-ups {ratio(big[1], small[1]):.2f}, PSS {ratio(big[2], small[2]):.2f} (target <= 1.5 each)")
