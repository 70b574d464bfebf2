#!/usr/bin/python3
"""Many recorders on one mount: one Icecast fed by ffmpeg (128 kbit/s), 20
headless tonquill recorders and 20 streamripper processes on the same mount,
and one windowed tonquill under Xvfb. After a warm-up, per process: the
share of a core over the measuring time, PSS, RSS and Private_Dirty (from
smaps_rollup), wake-ups a second (voluntary and involuntary context
switches of all its threads) and the shared libraries it maps. Then the
windowed recorder's windows are hidden and it is measured again beside the
headless ones.

    scripts/bench.sh --many [--count 20] [--warmup 30] [--seconds 60]
"""
from benchlib import require, workspace
import argparse, glob, os, pwd, random, socket, statistics, subprocess, sys, time, urllib.request

here, build = sys.argv[1], sys.argv[2]
ap = argparse.ArgumentParser(prog="bench.sh --many")
ap.add_argument("--count", type=int, default=20)
ap.add_argument("--warmup", type=int, default=30)
ap.add_argument("--seconds", type=int, default=60)
args = ap.parse_args(sys.argv[3:])

require("icecast2", "ffmpeg", "streamripper", "Xvfb", "xdotool")
work, procs = workspace("tonquill-many-")
os.chmod(work, 0o755)
tonquill = os.environ.get("TONQUILL_BIN", os.path.join(build, "app", "tonquill"))
MOUNT = "/many.mp3"
TICK = os.sysconf("SC_CLK_TCK")


def start(cmd, log=None, **kw):
    err = open(log, "w") if log else subprocess.DEVNULL
    p = subprocess.Popen(cmd, stdout=err, stderr=err, **kw)
    procs.append(p)
    return p


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_icecast(port, password):
    share = next(d for d in ("/usr/share/icecast2", "/usr/share/icecast") if os.path.isdir(d + "/web"))
    folder = os.path.join(work, "icecast")
    os.makedirs(folder)
    conf = os.path.join(folder, "icecast.xml")
    with open(conf, "w") as f:
        f.write(f"""<icecast><location>127.0.0.1</location><admin>bench@localhost</admin>
<limits><clients>{4 * args.count + 10}</clients><sources>2</sources><queue-size>524288</queue-size>
<burst-on-connect>1</burst-on-connect><burst-size>65535</burst-size></limits>
<authentication><source-password>{password}</source-password><admin-user>admin</admin-user>
<admin-password>{password}</admin-password></authentication><hostname>127.0.0.1</hostname>
<listen-socket><port>{port}</port><bind-address>127.0.0.1</bind-address></listen-socket>
<paths><basedir>{folder}</basedir><logdir>{folder}</logdir><webroot>{share}/web</webroot>
<adminroot>{share}/admin</adminroot></paths><logging><accesslog>access.log</accesslog>
<errorlog>error.log</errorlog><loglevel>2</loglevel></logging><security><chroot>0</chroot></security></icecast>""")
    cmd = ["icecast2", "-c", conf]
    if os.geteuid() == 0:  # icecast2 refuses to run as root
        nobody = pwd.getpwnam("nobody")
        os.chown(folder, nobody.pw_uid, nobody.pw_gid)
        os.chmod(conf, 0o644)
        cmd = ["setpriv", f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}", "--clear-groups", "--"] + cmd
    p = start(cmd)
    for _ in range(100):
        try:
            urllib.request.urlopen(f"http://127.0.0.1:{port}/status-json.xsl", timeout=1).read()
            return p
        except OSError:
            time.sleep(0.1)
    sys.exit("bench: icecast2 did not start")


def mount_up(port):
    try:
        return MOUNT.encode() in urllib.request.urlopen(f"http://127.0.0.1:{port}/status-json.xsl", timeout=1).read()
    except OSError:
        return False


def start_display():
    rfd, wfd = os.pipe()
    procs.append(subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                  pass_fds=(wfd,), stderr=subprocess.DEVNULL))
    os.close(wfd)
    display = os.read(rfd, 32).decode().strip()
    os.close(rfd)
    return ":" + display


def recorder(name, url, headless, display=None):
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
    return start([tonquill, preset], log=os.path.join(home, "output.log"), env=env)


def ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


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


def measure(group, seconds):
    """CPU (% of a core) and wake-ups a second of each process over `seconds`."""
    before = {p.pid: (ticks(p.pid), switches(p.pid)) for p in group}
    t0 = time.time()
    time.sleep(seconds)
    dt = time.time() - t0
    out = {}
    for p in group:
        if p.poll() is not None:
            logs = glob.glob(os.path.join(work, "*", "output.log"))
            tail = "".join(open(l, errors="replace").read()[-300:] for l in logs if p.args[-1].startswith(os.path.dirname(l)))
            sys.exit(f"bench: {' '.join(p.args)} ended early ({p.returncode}): {tail}")
        t, s = before[p.pid]
        out[p.pid] = (100.0 * (ticks(p.pid) - t) / TICK / dt, (switches(p.pid) - s) / dt)
    return out


def table(name, group, timed):
    rows = [(timed[p.pid][0], timed[p.pid][1]) + memory(p.pid) for p in group]
    cols = list(zip(*rows))
    med = [statistics.median(c) for c in cols]
    print(f"{name:<18} {med[0]:6.3f} {med[1]:7.1f} {med[2] / 1024:7.2f} {med[3] / 1024:7.2f} {med[4] / 1024:7.2f} {med[5]:5.0f}"
          f"   (CPU {min(cols[0]):.3f}..{max(cols[0]):.3f})")
    return med


def hide_windows(pid, display):
    env = dict(os.environ, DISPLAY=display)
    ids = subprocess.run(["xdotool", "search", "--pid", str(pid), "--onlyvisible", ""], env=env,
                         capture_output=True, text=True).stdout.split()
    for wid in ids:
        subprocess.run(["xdotool", "windowunmap", "--sync", wid], env=env, capture_output=True)
    return len(ids)


port, password = free_port(), "many%06d" % random.randrange(10 ** 6)
start_icecast(port, password)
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
headless = [recorder(f"tq{i}", url, True) for i in range(args.count)]
rippers = []
for i in range(args.count):
    d = os.path.join(work, f"sr{i}")
    rippers.append(start(["streamripper", url, "-d", d, "-s", "-A", "-a", "many.mp3", "--quiet"]))
windowed = recorder("windowed", url, False, display)
print(f"{args.count} headless tonquill, {args.count} streamripper, 1 windowed tonquill on {url}; "
      f"warm-up {args.warmup} s, then {args.seconds} s")
time.sleep(args.warmup)

everyone = headless + rippers + [windowed]
timed = measure(everyone, args.seconds)
print("median per process  CPU%   wake/s  PSS MB  RSS MB  PrivDirty MB  libs")
tq = table("tonquill headless", headless, timed)
sr = table("streamripper", rippers, timed)
shown = table("tonquill windowed", [windowed], timed)

hidden_windows = hide_windows(windowed.pid, display)
time.sleep(2)
timed2 = measure(headless + [windowed], args.seconds)
print(f"display hidden ({hidden_windows} windows unmapped), another {args.seconds} s:")
tq2 = table("tonquill headless", headless, timed2)
hidden = table("tonquill windowed", [windowed], timed2)

print()
print(f"headless PSS {tq[2] / 1024:.2f} MB (target <= {sr[2] / 1024:.2f}, streamripper's), "
      f"RSS {tq[3] / 1024:.2f} MB (target <= 10)")
print(f"headless CPU / streamripper CPU {tq[0] / sr[0] if sr[0] else float('nan'):.2f} (target <= 0.6)")
print(f"headless wake-ups {tq[1]:.1f}/s (target <= 2), streamripper {sr[1]:.1f}/s")
print(f"windowed / headless CPU: shown {shown[0] / tq[0] if tq[0] else float('nan'):.2f} (target <= 1.5), "
      f"hidden {hidden[0] / tq2[0] if tq2[0] else float('nan'):.2f} (target 1.0)")
