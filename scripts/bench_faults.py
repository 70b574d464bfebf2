#!/usr/bin/env python3
"""Fault benchmark: Icecast fed by ffmpeg, recorded by tonquill and by
streamripper side by side through a baseline, a source restart, an Icecast
restart, a 25 s and a 40 s outage, and a kicked listener.

The source is pink noise, so every MP3 frame it sends is different from every
other; ffmpeg writes each frame to Icecast and to a file of its own run.
Icecast passes the frames on unchanged, so a recorded frame is found among
the source's by its bytes. For each fault window (from the fault to the next
one) the table gives the seconds of broadcast each recorder lost (source
frames of the window it does not have), the seconds it recorded twice (source
frames of the window found more than once in its files), the part of that
lost after the service came back, the reconnect delay (from the service's return, or the
kick, to the recorder's new listener connection, as Icecast lists it), and,
per recorder, the decode errors of its whole file.
"""
import threading
import collections
import base64, hashlib, os, pwd, random, re, shutil, signal, socket, subprocess, sys, tempfile, time
import urllib.parse, urllib.request

here, build = sys.argv[1], sys.argv[2]
tonquill = os.environ.get("TONQUILL_BIN", os.path.join(build, "app", "tonquill"))
FRAME_S = 1152 / 44100
SETTLE = float(os.environ.get("BENCH_SETTLE", "15"))   # seconds of steady stream after each fault
work = tempfile.mkdtemp(prefix="tonquill-faults-")
procs = []
MOUNT = "/live.mp3"


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    p = s.getsockname()[1]
    s.close()
    return p


def stop(p, sig=signal.SIGTERM):
    if p and p.poll() is None:
        p.send_signal(sig)
        try:
            p.wait(10)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()


class Icecast:
    def __init__(self, port, password):
        self.port, self.password, self.proc = port, password, None
        share = next(d for d in ("/usr/share/icecast2", "/usr/share/icecast") if os.path.isdir(d + "/web"))
        self.folder = os.path.join(work, "icecast")
        os.makedirs(self.folder)
        self.conf = os.path.join(self.folder, "icecast.xml")
        with open(self.conf, "w") as f:
            f.write(f"""<icecast><location>127.0.0.1</location><admin>bench@localhost</admin>
<limits><clients>20</clients><sources>2</sources><queue-size>524288</queue-size><client-timeout>30</client-timeout>
<header-timeout>15</header-timeout><source-timeout>10</source-timeout><burst-on-connect>1</burst-on-connect>
<burst-size>65535</burst-size></limits>
<authentication><source-password>{password}</source-password><relay-password>{password}</relay-password>
<admin-user>admin</admin-user><admin-password>{password}</admin-password></authentication>
<hostname>127.0.0.1</hostname><listen-socket><port>{port}</port><bind-address>127.0.0.1</bind-address></listen-socket>
<fileserve>1</fileserve><paths><basedir>{self.folder}</basedir><logdir>{self.folder}</logdir>
<pidfile>{self.folder}/icecast.pid</pidfile><webroot>{share}/web</webroot><adminroot>{share}/admin</adminroot></paths>
<logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog><loglevel>3</loglevel></logging>
<security><chroot>0</chroot></security></icecast>""")
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chown(self.folder, nobody.pw_uid, nobody.pw_gid)
            os.chmod(self.conf, 0o644)
            os.chmod(work, 0o755)

    def start(self):
        cmd = ["icecast2", "-c", self.conf]
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            cmd = ["setpriv", f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}", "--clear-groups", "--"] + cmd
        for _ in range(3):
            self.proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            procs.append(self.proc)
            for _ in range(100):
                try:
                    urllib.request.urlopen(f"http://127.0.0.1:{self.port}/status-json.xsl", timeout=1).read()
                    return
                except Exception:
                    if self.proc.poll() is not None:
                        break
                    time.sleep(0.1)
            time.sleep(1)  # the port may still be held by the last run
        raise SystemExit("icecast2 did not start")

    def stop(self):
        stop(self.proc)

    def admin(self, path, **query):
        req = urllib.request.Request(f"http://127.0.0.1:{self.port}/admin/{path}?{urllib.parse.urlencode(query)}")
        req.add_header("Authorization", "Basic " + base64.b64encode(f"admin:{self.password}".encode()).decode())
        return urllib.request.urlopen(req, timeout=5).read().decode("utf-8", "replace")

    def kick_listeners(self):
        ids = [lid for lid, _ in listeners(self.admin("listclients", mount=MOUNT))]
        for i in ids:
            self.admin("killclient", mount=MOUNT, id=i)
        return len(ids)


def listeners(xml):
    """(id, element body) of each listener in an admin listclients answer;
    the id is an attribute or an <ID> child, depending on the version."""
    out = []
    for attrs, body in re.findall(r"<listener\b([^>]*)>(.*?)</listener>", xml, re.S):
        m = re.search(r'id="(\d+)"', attrs) or re.search(r"<ID>(\d+)</ID>", body)
        if m:
            out.append((m.group(1), body))
    return out


class ListenerWatch:
    """Polls Icecast's listener list every 0.1 s and keeps when each listener
    connection was first seen, by who holds it (tonquill or streamripper)."""

    def __init__(self, ice):
        self.ice, self.seen, self.done = ice, {}, threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)

    def run(self):
        while not self.done.wait(0.1):
            try:
                xml = self.ice.admin("listclients", mount=MOUNT)
            except Exception:
                continue  # Icecast or the mount is away
            for lid, body in listeners(xml):
                agent = re.search(r"<UserAgent>(.*?)</UserAgent>", body, re.S)
                who = "streamripper" if agent and "streamripper" in agent.group(1).lower() else "tonquill"
                # Icecast numbers listeners afresh when it restarts: the key
                # takes the time of the first sighting apart.
                key = (who, lid, self.ice.proc.pid)
                self.seen.setdefault(key, time.time())

    def first_after(self, who, t):
        times = [seen for (w, _, _), seen in self.seen.items() if w == who and seen >= t]
        return min(times) - t if times else None


class Source:
    """ffmpeg runs; each run's frames go to Icecast and to a file."""

    def __init__(self, port, password):
        self.port, self.password, self.proc, self.runs = port, password, None, []

    def start(self):
        path = os.path.join(work, f"source-{len(self.runs)}.mp3")
        seed = random.randrange(1, 1 << 30)
        self.proc = subprocess.Popen(
            ["ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
             f"anoisesrc=color=pink:amplitude=0.3:seed={seed}:sample_rate=44100", "-ac", "2",
             "-c:a", "libmp3lame", "-b:a", "128k", "-map", "0:a", "-f", "tee",
             f"[f=mp3:id3v2_version=0:write_xing=0:onfail=ignore]{path}|"
             f"[f=mp3:id3v2_version=0:write_xing=0:content_type=audio/mpeg]"
             f"icecast://source:{self.password}@127.0.0.1:{self.port}{MOUNT}"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(self.proc)
        self.runs.append((path, time.time()))

    def stop(self):
        stop(self.proc, signal.SIGINT)


def frames(path):
    """The MP3 frames of a file, as byte strings (MPEG-1 layer III only)."""
    rates = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0]
    srs = [44100, 48000, 32000, 0]
    data = open(path, "rb").read() if os.path.exists(path) else b""
    out, i = [], 0
    while i + 4 <= len(data):
        h = data[i:i + 4]
        if h[0] == 0xFF and (h[1] & 0xFE) == 0xFA:
            br, sr, pad = rates[h[2] >> 4], srs[(h[2] >> 2) & 3], (h[2] >> 1) & 1
            if br and sr:
                n = 144000 * br // sr + pad
                if i + n <= len(data):
                    out.append(data[i:i + n])
                    i += n
                    continue
        i += 1
    return out


def decode_errors(path):
    if not os.path.exists(path):
        return -1
    r = subprocess.run(["ffmpeg", "-hide_banner", "-v", "error", "-i", path, "-f", "null", "-"],
                       capture_output=True, text=True, errors="replace")
    return len([l for l in r.stderr.splitlines() if l.strip()])


def main():
    for tool in ("icecast2", "ffmpeg", "streamripper"):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is needed")
    port, password = free_port(), "bench%06d" % random.randrange(10 ** 6)
    ice = Icecast(port, password)
    ice.start()
    src = Source(port, password)
    src.start()
    time.sleep(3)

    home = os.path.join(work, "home")
    out = os.path.join(work, "out-tonquill")
    os.makedirs(home), os.makedirs(out)
    with open(os.path.join(home, "Tonquill-user.ini"), "w") as f:
        f.write("[Registration]\nCleanCuts=1\nGiveUpMinutes=5\n")
    preset = os.path.join(home, "faults.tvp")
    with open(preset, "w") as f:
        f.write(f"Fault Bench\r\nhttp://127.0.0.1:{port}{MOUNT}.m3u\r\nFILENAME faults.mp3\r\n{out}/\r\n 0 \r\n 0 \r\n")
    env = dict(os.environ, TONQUILL_HOME=home, TONQUILL_HEADLESS="1", QT_QPA_PLATFORM="offscreen")
    tq_log = open(os.path.join(work, "tonquill.log"), "w")
    tq = subprocess.Popen([tonquill, preset], env=env, stdout=tq_log, stderr=subprocess.STDOUT)
    procs.append(tq)
    sr_out = os.path.join(work, "out-streamripper")
    sr = subprocess.Popen(["streamripper", f"http://127.0.0.1:{port}{MOUNT}", "-d", sr_out, "-s", "-A",
                           "-a", "faults.mp3", "--quiet"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    procs.append(sr)
    watch = ListenerWatch(ice)
    watch.thread.start()
    time.sleep(5)

    # (name, window start, time the service was back)
    windows = []

    def fault(name, action):
        t0 = time.time()
        back = action()
        windows.append((name, t0, back if back else t0))
        time.sleep(SETTLE)

    def source_restart():
        src.stop()
        time.sleep(2)
        src.start()
        return time.time()

    def icecast_restart():
        src.stop()
        ice.stop()
        time.sleep(2)
        ice.start()
        src.start()
        return time.time()

    def outage(seconds):
        def run():
            src.stop()
            ice.stop()
            time.sleep(seconds)
            ice.start()
            src.start()
            return time.time()
        return run

    def source_gone(seconds):
        def run():
            src.stop()
            time.sleep(seconds)
            src.start()
            return time.time()
        return run

    fault("baseline", lambda: None)
    fault("source restart", source_restart)
    fault("Icecast restart", icecast_restart)
    fault("25 s outage", outage(25))
    fault("40 s source gone", source_gone(40))
    fault("kicked listener", lambda: (ice.kick_listeners(), time.time())[1])
    end = time.time()
    watch.done.set()
    watch.thread.join()

    tq.send_signal(signal.SIGTERM)
    stop(sr, signal.SIGINT)
    try:
        tq.wait(15)
    except subprocess.TimeoutExpired:
        tq.kill()
    src.stop()
    ice.stop()

    # Every source frame with its send time (ffmpeg -re sends in real time).
    sent = []
    index = {}
    for path, started in src.runs:
        for i, fr in enumerate(frames(path)):
            key = hashlib.blake2b(fr, digest_size=12).digest()
            index[key] = len(sent)
            sent.append(started + i * FRAME_S)
    results = {}
    for name, folder in (("tonquill", out), ("streamripper", sr_out)):
        # streamripper starts a numbered file at each reconnect: all count.
        paths = [os.path.join(folder, f) for f in sorted(os.listdir(folder)) if f.endswith(".mp3")]
        got = collections.Counter()
        for path in paths:
            for fr in frames(path):
                k = index.get(hashlib.blake2b(fr, digest_size=12).digest())
                if k is not None:
                    got[k] += 1
        results[name] = (got, sum(decode_errors(p) for p in paths), len(paths))

    print(f"work folder: {work}")
    print(f"{'fault':18s} {'tonquill lost':>14s} {'recorded twice (s)':>19s} {'after back':>11s} {'reconnect':>10s}"
          f" {'streamripper lost':>18s} {'recorded twice (s)':>19s} {'after back':>11s} {'reconnect':>10s}")
    bounds = [w[1] for w in windows[1:]] + [end]
    worst = {"tonquill": 0.0, "streamripper": 0.0}
    twice_total = {"tonquill": 0.0, "streamripper": 0.0}
    for (name, t0, back), t1 in zip(windows, bounds):
        cells = []
        for who in ("tonquill", "streamripper"):
            got = results[who][0]
            span = [k for k, t in enumerate(sent) if t0 <= t < t1 - 2]  # the last 2 s may still be in flight
            lost = sum(1 for k in span if k not in got) * FRAME_S
            twice = sum(got[k] - 1 for k in span if got[k] > 1) * FRAME_S
            after = sum(1 for k in span if sent[k] >= back and k not in got) * FRAME_S
            worst[who] = max(worst[who], lost)
            twice_total[who] += twice
            delay = watch.first_after(who, back) if name != "baseline" else None
            delay = f"{delay:8.1f} s" if delay is not None and delay < t1 - back else "-"
            cells += [f"{lost:12.2f} s", f"{twice:17.2f}", f"{after:9.2f} s", delay]
        print(f"{name:18s} {cells[0]:>14s} {cells[1]:>19s} {cells[2]:>11s} {cells[3]:>10s}"
              f" {cells[4]:>18s} {cells[5]:>19s} {cells[6]:>11s} {cells[7]:>10s}")
    for who in ("tonquill", "streamripper"):
        print(f"{who}: {results[who][2]} file(s), decode errors: {results[who][1]},"
              f" recorded twice in all: {twice_total[who]:.2f} s")
    if not watch.seen:
        print("reconnect delays: Icecast's listener list could not be read")
    with open(os.path.join(work, "tonquill.log")) as f:
        lines = f.read().splitlines()
    print("tonquill status lines about the faults:",
          sorted({l for l in lines if "Reconnect" in l or "NETWORK" in l or "joined" in l or "missed" in l}))


try:
    main()
finally:
    for p in procs:
        if p.poll() is None:
            p.kill()
