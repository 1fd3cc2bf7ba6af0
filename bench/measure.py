#!/usr/bin/env python3
"""Whole-program measurements for scripts/bench.

  measure.py headless --program velt-headless-start [--runs 5]
      Cold starts on the headless host, each in a fresh process: microseconds from Program::Main
      to the first completed navigation.

  measure.py desktop --program velt-desktop --work DIR [--runs 5]
      Starts of velt-desktop on a virtual display, each with a private session bus, a display of
      its own and fresh XDG folders, against the desktop end-to-end test's proxy server (the
      program reaches its default address through http_proxy). For each run: milliseconds from
      exec to the server's first request for the home page, to the page's load event (the home
      page served here sends one more request from its onload handler, which fires as the web
      view's navigation completes), and to the moment the window no longer shows the loading
      panel; then, once the page has loaded and settled, the proportional and resident memory of
      the program and every process below it (WebKit's web and network processes and whatever
      starts them).

  measure.py desktop-run ...
      One such run, inside the display and the session bus that `desktop` sets up; prints one
      line of JSON.

Each command prints a small table of medians and ranges.
"""

import argparse
import json
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "desktop"))

HOME = "http://www.velt.example/"
LOADED = "http://www.velt.example/loaded"
# The home page tells the server when its load event has fired.
BEACON = "<script>addEventListener('load', function () { fetch('/loaded'); });</script>"

SESSION_CONF = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class Failure(Exception):
    pass


def table(title, rows):
    """rows: (label, unit, values). Prints median, min and max of each."""
    print(title)
    print(f"  {'measure':<34} {'median':>10} {'min':>10} {'max':>10}  unit   runs")
    for label, unit, values in rows:
        if not values:
            print(f"  {label:<34} {'-':>10} {'-':>10} {'-':>10}  {unit:<6} 0")
            continue
        print(
            f"  {label:<34} {statistics.median(values):>10.1f} {min(values):>10.1f} "
            f"{max(values):>10.1f}  {unit:<6} {len(values)}"
        )


# ---------------------------------------------------------------------------------------------
# Headless


def headless(options):
    values = []
    for _ in range(options.runs):
        out = subprocess.run([options.program], capture_output=True, text=True, timeout=60)
        if out.returncode != 0:
            raise Failure(f"velt-headless-start failed: {out.stderr.strip()}")
        values.append(float(out.stdout.strip()))
    table("Headless start-up, cold, one fresh process each", [
        ("Program::Main to first navigation", "us", values),
    ])


# ---------------------------------------------------------------------------------------------
# Desktop: the orchestrator


def desktop(options):
    os.makedirs(options.work, exist_ok=True)
    results = []
    for index in range(options.runs):
        run = tempfile.mkdtemp(prefix=f"run{index}.", dir=options.work)
        for folder in ("runtime", "data", "config", "cache", "state"):
            os.makedirs(os.path.join(run, folder))
        os.chmod(os.path.join(run, "runtime"), 0o700)
        conf = os.path.join(run, "session.conf")
        with open(conf, "w") as f:
            f.write(SESSION_CONF)
        env = {
            key: value
            for key, value in os.environ.items()
            if key
            not in (
                "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "http_proxy",
                "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "no_proxy", "NO_PROXY", "all_proxy",
                "ALL_PROXY",
            )
        }
        env.update(
            XDG_RUNTIME_DIR=os.path.join(run, "runtime"),
            XDG_DATA_HOME=os.path.join(run, "data"),
            XDG_CONFIG_HOME=os.path.join(run, "config"),
            XDG_CACHE_HOME=os.path.join(run, "cache"),
            XDG_STATE_HOME=os.path.join(run, "state"),
            # No GPU here: the renderers the desktop tests use.
            GSK_RENDERER="cairo",
            WEBKIT_DISABLE_COMPOSITING_MODE="1",
        )
        command = [
            "dbus-run-session", f"--config-file={conf}", "--",
            "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -nolisten tcp",
            sys.executable, os.path.abspath(__file__), "desktop-run",
            "--program", options.program, "--run", run,
        ]
        out = subprocess.run(command, env=env, capture_output=True, text=True, timeout=180)
        lines = [line for line in out.stdout.splitlines() if line.startswith("{")]
        if out.returncode != 0 or not lines:
            sys.stderr.write(out.stdout + out.stderr)
            raise Failure(f"desktop run {index + 1} failed (see {run}/velt-desktop.log)")
        result = json.loads(lines[-1])
        results.append(result)
        print(
            f"  run {index + 1}: first request {result['first_request_ms']:.0f} ms, "
            f"loaded {result['loaded_ms']:.0f} ms, panel gone {result['panel_gone_ms']:.0f} ms, "
            f"PSS {result['pss_kib'] / 1024:.1f} MiB over {len(result['processes'])} processes",
            flush=True,
        )
    print()
    print("  processes of the last run:", ", ".join(
        f"{p['name']} {p['pss_kib'] / 1024:.1f} MiB" for p in results[-1]["processes"]))
    print()
    table(f"Desktop start-up under Xvfb, {len(results)} runs", [
        ("exec to first request for home page", "ms", [r["first_request_ms"] for r in results]),
        ("exec to page load (navigation done)", "ms", [r["loaded_ms"] for r in results]),
        ("exec to loading panel gone", "ms", [r["panel_gone_ms"] for r in results]),
        ("memory once loaded, sum of PSS", "MiB", [r["pss_kib"] / 1024 for r in results]),
        ("memory once loaded, sum of RSS", "MiB", [r["rss_kib"] / 1024 for r in results]),
        ("processes (program and below)", "", [float(len(r["processes"])) for r in results]),
    ])


# ---------------------------------------------------------------------------------------------
# Desktop: one run, inside the display and the session bus


class TimedRequests(list):
    """The proxy's request log, with the moment each request arrived."""

    def __init__(self):
        super().__init__()
        self.times = []
        self.arrived = threading.Condition()

    def append(self, path):
        with self.arrived:
            self.times.append((time.monotonic(), path))
            super().append(path)
            self.arrived.notify_all()

    def first(self, path, timeout):
        deadline = time.monotonic() + timeout
        with self.arrived:
            while True:
                for moment, seen in self.times:
                    if seen == path:
                        return moment
                left = deadline - time.monotonic()
                if left <= 0:
                    raise Failure(f"no request for {path} within {timeout} s")
                self.arrived.wait(left)


def descendants(root):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # The name is in parentheses and may hold spaces; the parent follows the state.
        after = stat[stat.rindex(")") + 2 :].split()
        children.setdefault(int(after[1]), []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def memory_of(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            name = f.read().strip()
        fields = {}
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 3 and parts[0] in ("Rss:", "Pss:"):
                    fields[parts[0][:-1]] = int(parts[1])
        return {"pid": pid, "name": name, "pss_kib": fields.get("Pss", 0), "rss_kib": fields.get("Rss", 0)}
    except OSError:
        return None


class Driver:
    """The desktop host's test driver, asked only once the page has loaded."""

    def __init__(self, path):
        self.socket = socket.socket(socket.AF_UNIX)
        self.socket.connect(path)
        self.stream = self.socket.makefile("rw", encoding="utf-8")

    def ask(self, command):
        self.stream.write(command + "\n")
        self.stream.flush()
        line = self.stream.readline()
        if not line:
            raise Failure(f"no answer to {command!r}")
        return json.loads(line)


def desktop_run(options):
    import driver

    # A home page that reports its load event.
    title, color = "Velt home", "#1f8f4f"

    def answer(request, url):
        if url.hostname != "www.velt.example" or url.path not in ("/", "/loaded"):
            request.send_error(404)
            return
        driver.send_page(request, title if url.path == "/" else "loaded", color,
                         BEACON if url.path == "/" else "")

    proxy = driver.Proxy(answer)
    requests = TimedRequests()
    proxy.requests = requests
    proxy.start()

    env = dict(os.environ)
    env["http_proxy"] = f"http://127.0.0.1:{proxy.port}"
    env["VELT_DESKTOP_DRIVER_SOCKET"] = os.path.join(options.run, "driver.sock")
    log = open(os.path.join(options.run, "velt-desktop.log"), "w")
    start = time.monotonic()
    program = subprocess.Popen([options.program], env=env, stdout=log, stderr=log)
    try:
        first = requests.first(HOME, 60)
        loaded = requests.first(LOADED, 60)
        client = Driver(env["VELT_DESKTOP_DRIVER_SOCKET"])
        deadline = time.monotonic() + 30
        while True:
            view = driver.View(client.ask("state"))
            if not view.loading_shown and not view.web["loading"] and view.web["title"] == title:
                gone = time.monotonic()
                break
            if time.monotonic() > deadline:
                raise Failure(f"the loading panel never went: {view.summary()}")
            time.sleep(0.005)
        # Let the page settle (first paint, idle work) before memory is read.
        time.sleep(2)
        processes = [m for m in (memory_of(pid) for pid in descendants(program.pid)) if m]
        client.ask("quit")
        status = program.wait(timeout=30)
        if status != 0:
            raise Failure(f"velt-desktop exited with {status}")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        proxy.stop()
        log.close()
    print(json.dumps({
        "first_request_ms": (first - start) * 1000,
        "loaded_ms": (loaded - start) * 1000,
        "panel_gone_ms": (gone - start) * 1000,
        "pss_kib": sum(p["pss_kib"] for p in processes),
        "rss_kib": sum(p["rss_kib"] for p in processes),
        "processes": processes,
    }))


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    h = commands.add_parser("headless")
    h.add_argument("--program", required=True)
    h.add_argument("--runs", type=int, default=5)
    d = commands.add_parser("desktop")
    d.add_argument("--program", required=True)
    d.add_argument("--work", required=True)
    d.add_argument("--runs", type=int, default=5)
    r = commands.add_parser("desktop-run")
    r.add_argument("--program", required=True)
    r.add_argument("--run", required=True)
    options = parser.parse_args()
    try:
        {"headless": headless, "desktop": desktop, "desktop-run": desktop_run}[options.command](options)
    except Failure as failure:
        print("measure:", failure, file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
