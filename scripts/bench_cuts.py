#!/usr/bin/env python3
"""Clean-cut benchmark: Icecast fed by ffmpeg with tracks whose boundaries are
known, recorded by tonquill (clean cuts off and on) and by streamripper.

Each track is 0.3 s of silence, a tone of its own pitch, 0.3 s of silence;
its true boundary with the next is the middle of the 0.6 s gap. Titles are
set through Icecast's admin API when each track begins (the source log
records the times). For every recorder: the files that decode without error
(mpg123 -t), the distance of each cut from the true boundary (median and
worst), and the audio lost (seconds of the recorded span not in any file).
"""
import benchlib
import os, pwd, random, shutil, signal, socket, statistics, struct, subprocess, sys, tempfile, time, urllib.parse, urllib.request, base64

here, build = sys.argv[1], sys.argv[2]
tonquill = os.environ.get("TONQUILL_BIN", os.path.join(build, "app", "tonquill"))
TRACKS = int(os.environ.get("BENCH_TRACKS", "6"))
TONE = 7.4          # seconds of tone per track
GAP = 0.3           # silence on each side of a tone
TRACK = TONE + 2 * GAP
FREQS = [300, 500, 800, 1200, 1800, 2600, 400, 650, 1000, 1500]
RATE = 8000         # analysis sample rate
work = tempfile.mkdtemp(prefix="tonquill-cuts-")
procs = []


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    p = s.getsockname()[1]
    s.close()
    return p


def stop_all():
    for p in procs:
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()


def make_tracks():
    expr = []
    for i in range(TRACKS):
        t0 = i * TRACK
        expr.append(f"between(t\\,{t0 + GAP:.3f}\\,{t0 + GAP + TONE:.3f})*0.5*sin(2*PI*{FREQS[i % len(FREQS)]}*t)")
    path = os.path.join(work, "tracks.wav")
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    f"aevalsrc={'+'.join(expr)}:s=44100:d={TRACKS * TRACK:.3f}", "-ac", "2", path], check=True)
    return path


def start_icecast(port, password):
    benchlib.start_icecast(work, procs, port, password, mounts='<mount type="normal"><mount-name>/live.mp3</mount-name>'
                           '<mp3-metadata-interval>8192</mp3-metadata-interval></mount>\n')


def set_title(port, password, title):
    q = urllib.parse.urlencode({"mount": "/live.mp3", "mode": "updinfo", "song": title})
    req = urllib.request.Request(f"http://127.0.0.1:{port}/admin/metadata?{q}")
    req.add_header("Authorization", "Basic " + base64.b64encode(f"admin:{password}".encode()).decode())
    urllib.request.urlopen(req, timeout=5).read()


def decode(path):
    """Mono 8 kHz samples of an MP3 file, and whether mpg123 -t found errors."""
    r = subprocess.run(["mpg123", "-t", path], capture_output=True, text=True, errors="replace")
    clean = r.returncode == 0 and "error" not in r.stderr.lower() and "illegal" not in r.stderr.lower()
    pcm = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "quiet", "-i", path, "-f", "s16le", "-ac", "1",
                          "-ar", str(RATE), "-"], capture_output=True).stdout
    return struct.unpack(f"<{len(pcm) // 2}h", pcm), clean


def segments(samples):
    """[(kind, start_s, length_s)]: 'silence' or the tone's pitch in Hz (by zero crossings), 20 ms steps."""
    step = RATE // 50
    out = []
    for i in range(0, len(samples) - step + 1, step):
        w = samples[i:i + step]
        loud = max(abs(x) for x in w) > 1500
        kind = "silence"
        if loud:
            zc = sum(1 for a, b in zip(w, w[1:]) if (a < 0) != (b < 0))
            hz = zc * 50 / 2
            kind = min(FREQS[:TRACKS], key=lambda f: abs(f - hz))
        if out and out[-1][0] == kind:
            out[-1][2] += 0.02
        else:
            out.append([kind, i / RATE, 0.02])
    return out


def start_error(segs, own):
    """Seconds from the file's start to the true boundary before its own track (+: cut early, -: cut late)."""
    if not segs:
        return None
    kind, _, length = segs[0]
    if kind == "silence":
        return length - GAP                       # the gap's middle lies GAP before the tone
    if kind == own:
        return -((TONE - length) + GAP)           # the start of its own tone is missing
    return length + GAP                           # the previous track's tail is in this file


def analyse(folder, name):
    files = sorted((os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".mp3")), key=os.path.getmtime)
    clean, errors, seconds = 0, [], 0.0
    for path in files:
        samples, ok = decode(path)
        clean += ok
        seconds += len(samples) / RATE
        segs = segments(samples)
        tones = {}
        for kind, _, length in segs:
            if kind != "silence":
                tones[kind] = tones.get(kind, 0) + length
        if not tones or path == files[0]:
            continue                              # the first file starts wherever the connection began
        own = max(tones, key=tones.get)
        e = start_error(segs, own)
        if e is not None:
            errors.append(abs(e))
    med = statistics.median(errors) if errors else float("nan")
    worst = max(errors) if errors else float("nan")
    print(f"{name:28s} files {len(files):2d}  decode cleanly {clean:2d}/{len(files):2d}  "
          f"cut distance median {med:5.3f} s  worst {worst:5.3f} s  audio in files {seconds:6.1f} s")
    return {"files": len(files), "clean": clean, "median": med, "worst": worst, "seconds": seconds}


def main():
    if not shutil.which("icecast2") or not shutil.which("ffmpeg") or not shutil.which("streamripper"):
        raise SystemExit("icecast2, ffmpeg and streamripper are needed")
    wav = make_tracks()
    port, password = free_port(), "bench%06d" % random.randrange(10 ** 6)
    start_icecast(port, password)
    src = subprocess.Popen(["ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-re", "-i", wav,
                            "-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version", "0", "-write_xing", "0",
                            "-content_type", "audio/mpeg", "-ice_name", "Cut Bench", "-f", "mp3",
                            f"icecast://source:{password}@127.0.0.1:{port}/live.mp3"])
    procs.append(src)
    start = time.monotonic()
    time.sleep(1.0)
    # The recorders join at once, before the first boundary.
    outs = {}
    for label, cuts in (("tonquill, clean cuts off", "0"), ("tonquill, clean cuts on", "1")):
        home = os.path.join(work, "home-" + cuts)
        out = os.path.join(work, "out-" + cuts)
        os.makedirs(home), os.makedirs(out)
        with open(os.path.join(home, "Tonquill-user.ini"), "w") as f:
            f.write(f"[Registration]\nCleanCuts={cuts}\nCutWindowMs=2000\n")
        preset = os.path.join(home, "bench.tvp")
        with open(preset, "w") as f:
            f.write(f"Cut Bench\r\nhttp://127.0.0.1:{port}/live.mp3.m3u\r\nSONGNAMEONLY\r\n{out}/\r\n 0 \r\n 0 \r\n")
        env = dict(os.environ, TONQUILL_HOME=home, TONQUILL_HEADLESS="1", TONQUILL_NO_PAUSES="1")
        p = subprocess.Popen([tonquill, preset], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(p)
        outs[label] = (out, p)
    sr_out = os.path.join(work, "out-streamripper")
    sr = subprocess.Popen(["streamripper", f"http://127.0.0.1:{port}/live.mp3", "-d", sr_out, "-s", "-q",
                           "-l", str(int(TRACKS * TRACK + 5))],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    procs.append(sr)
    log = open(os.path.join(work, "source.log"), "w")
    for i in range(TRACKS):
        when = start + i * TRACK + GAP
        time.sleep(max(0.0, when - time.monotonic()))
        set_title(port, password, f"Bench - Track {i:02d}")
        log.write(f"{time.monotonic() - start:.3f} Bench - Track {i:02d}\n")
        log.flush()
    time.sleep(max(0.0, start + TRACKS * TRACK + 1.5 - time.monotonic()))
    for label, (out, p) in outs.items():
        p.send_signal(signal.SIGTERM)
        p.wait(15)
    sr.send_signal(signal.SIGTERM)
    try:
        sr.wait(10)
    except subprocess.TimeoutExpired:
        sr.kill()
    print(f"{TRACKS} tracks of {TRACK:.1f} s (0.6 s gap between tones); work folder {work}")
    results = {label: analyse(out, label) for label, (out, _) in outs.items()}
    sr_files = sr_out
    for root, _, names in os.walk(sr_out):
        if any(n.endswith(".mp3") for n in names) and "incomplete" not in root:
            sr_files = root
            break
    results["streamripper"] = analyse(sr_files, "streamripper")
    on, rip = results["tonquill, clean cuts on"], results["streamripper"]
    ok = on["clean"] == on["files"] and (on["median"] <= rip["median"] or rip["median"] != rip["median"])
    print("target (clean cuts on: every file decodes cleanly, median cut no farther than streamripper's):",
          "met" if ok else "NOT met")


try:
    main()
finally:
    stop_all()
    if not os.environ.get("BENCH_KEEP"):
        shutil.rmtree(work, ignore_errors=True)
