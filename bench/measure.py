#!/usr/bin/env python3
"""Whole-program measurements for scripts/bench.

  measure.py headless --program velt-headless-start [--runs 5]
      Cold starts on the headless host, each in a fresh process: microseconds from Program::Main
      to the first completed navigation.

  measure.py desktop --velt velt-desktop --smallest velt-smallest-webview --surf surf
                     --watch velt-frame-watch --work DIR [--runs 5] [--dumps DIR]
      velt-desktop side by side with the smallest GTK 4 + WebKitGTK program and with surf (GTK 3
      and the same WebKit), each run on a virtual display of its own with its own session bus and
      fresh XDG folders (tests/desktop/driver.py), against one local site served through
      http_proxy. The three programs take turns, the same number of runs each, in two
      environments: nothing set, and the software renderers asked for by hand. For each run:
        - exec to the proxy's first request for the home page;
        - exec to page drawn: the first moment the window, sampled from outside by
          velt-frame-watch the same way for every program, shows the page's colour;
        - how long the window was black after it was mapped, and how long it was black or blank
          (one colour) before anything else showed in it: for velt-desktop that is before the
          loading panel;
        - the proportional memory (PSS) of the program and every process below it (WebKit's web
          and network processes and what starts them), once the home page has settled, and again
          after the site has led it through 20 more pages; and, since PSS drops while other
          programs on the machine map the same libraries, the resident pages of those processes
          each counted once, which other programs do not change.
      Prints one table: medians, ranges, and each ratio to velt-desktop.

Timings are printed, never checked.
"""

import argparse
import array
import os
import signal
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "desktop"))

SITE = "www.velt.example"
HOME = f"http://{SITE}/"
TITLE, COLOR = "Velt home", "#1f8f4f"
PAGES = 20
# How long a page is left to settle (first paint, idle work) before memory is read.
SETTLE = 1.5
# One frame at 60 Hz.
FRAME_MS = 1000 / 60

# The home page waits for the harness (a request that is answered only once the home page's
# memory was read) and then walks the site: each page loads the next, as a click on a link would,
# and the last one reports that it is done.
HOME_BODY = (
    "home<script>addEventListener('load', function () {"
    " fetch('/go').then(function () { location.href = '/page/1'; }); });</script>"
)


def page_body(number):
    after = (f"location.href = '/page/{number + 1}';" if number < PAGES
             else "fetch('/done');")
    return (f"page {number}<script>addEventListener('load', function () {{ {after} }});"
            "</script>")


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
# Desktop


class Moments:
    """Things seen, each with the moment it was first seen; waits for one to come."""

    def __init__(self):
        self.seen = {}
        self.changed = threading.Condition()

    def note(self, what, moment=None):
        with self.changed:
            self.seen.setdefault(what, time.monotonic() if moment is None else moment)
            self.changed.notify_all()

    def wait(self, what, timeout):
        deadline = time.monotonic() + timeout
        with self.changed:
            while what not in self.seen:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise Failure(f"timed out after {timeout} s waiting for {what}")
                self.changed.wait(left)
            return self.seen[what]


class Watch:
    """velt-frame-watch on the session's display: what the window showed, and when."""

    def __init__(self, path, env, dumps=None):
        self.states = []  # (moment, state, colour)
        self.moments = Moments()
        args = [path, COLOR.lstrip("#")] + ([dumps] if dumps else [])
        self.process = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self._read, daemon=True).start()
        self.moments.wait("none", 10)

    def _read(self):
        for line in self.process.stdout:
            moment, state, colour, _ = line.split()
            self.states.append((float(moment), state, colour))
            self.moments.note(state, float(moment))

    def stop(self):
        self.process.terminate()
        self.process.wait(5)

    def black(self):
        """How long the window showed black from when it was first mapped."""
        first = None
        for moment, state, _ in self.states:
            if state == "black":
                if first is None:
                    first = moment
            elif state != "none":
                return 0.0 if first is None else (moment - first) * 1000
        return None

    def blank_before_content(self):
        """How long the window showed black or one colour, from when it was first mapped until
        something else (for velt-desktop, the loading panel) or the page showed."""
        first = None
        for moment, state, _ in self.states:
            if state in ("black", "blank"):
                if first is None:
                    first = moment
            elif state in ("content", "page"):
                return 0.0 if first is None else (moment - first) * 1000
        return None


def pss_kib(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
                        break
        except OSError:
            pass
    return total


def footprint_kib(pids):
    """The resident pages of all the processes together, each page counted once however many of
    them map it. PSS shares a page out among every process on the machine that maps it, so it
    drops while other programs run the same libraries; this does not. Reading the physical pages
    needs root; without it, None."""
    pages = set()
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps") as smaps, open(f"/proc/{pid}/pagemap", "rb") as pagemap:
                span = None
                for line in smaps:
                    first = line.split(None, 1)[0]
                    if "-" in first and not first.endswith(":"):
                        span = first
                    elif first == "Rss:" and span and int(line.split()[1]) > 0:
                        # Only mappings with resident pages: WebKit reserves gigabytes of
                        # address space it never touches.
                        low, high = (int(part, 16) // 4096 for part in span.split("-"))
                        pagemap.seek(low * 8)
                        entries = array.array("Q")
                        entries.frombytes(pagemap.read((high - low) * 8))
                        pages.update(entry & ((1 << 55) - 1) for entry in entries if entry >> 63)
        except OSError:
            pass
    if pages and pages <= {0}:
        return None
    return len(pages) * 4


def one_run(driver, program, command, extra_env, options, dumps):
    """Starts one program in a session of its own; returns its figures."""
    go = threading.Event()
    moments = Moments()

    def answer(request, url):
        if url.hostname != SITE:
            request.send_error(404)
            return
        if url.path == "/":
            moments.note("home")
            driver.send_page(request, TITLE, COLOR, HOME_BODY)
        elif url.path == "/go":
            go.wait(120)
            request.send_response(204)
            request.end_headers()
        elif url.path.startswith("/page/"):
            driver.send_page(request, url.path, COLOR, page_body(int(url.path[6:])))
        elif url.path == "/done":
            moments.note("done")
            request.send_response(204)
            request.end_headers()
        else:
            request.send_error(404)

    with driver.Session(runs=options.work) as session:
        env = dict(session.env)
        for name in RENDERING_VARIABLES:
            env.pop(name, None)
        env.update(extra_env)
        # surf keeps its files under HOME; no program finds anything of an earlier run there.
        env["HOME"] = session.dir
        proxy = driver.Proxy(answer)
        proxy.start()
        env["http_proxy"] = proxy.address
        watch = Watch(options.watch, env, dumps)
        log = open(session.path("program.log"), "w")
        start = time.monotonic()
        process = subprocess.Popen(command, env=env, stdout=log, stderr=log)
        pids = []
        try:
            first = moments.wait("home", 60)
            drawn = watch.moments.wait("page", 60)
            time.sleep(SETTLE)
            pids = [pid for pid, _ in driver.descendants(process.pid)]
            home, home_footprint = pss_kib(pids), footprint_kib(pids)
            go.set()
            moments.wait("done", 120)
            time.sleep(SETTLE)
            pids = [pid for pid, _ in driver.descendants(process.pid)]
            walked, walked_footprint = pss_kib(pids), footprint_kib(pids)
            blank = watch.blank_before_content()
            black = watch.black()
        except Failure as failure:
            raise Failure(f"{program}: {failure} (log: {session.path('program.log')})")
        finally:
            go.set()
            # Ends what this run started: the program, then whatever of its tree is left.
            for pid in [process.pid] + pids[1:]:
                try:
                    os.kill(pid, signal.SIGTERM)
                except OSError:
                    pass
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            watch.stop()
            proxy.stop()
            log.close()
    return {
        "first_request_ms": (first - start) * 1000,
        "drawn_ms": (drawn - start) * 1000,
        "black_ms": black,
        "blank_ms": blank,
        "pss_home_mib": home / 1024,
        "pss_walked_mib": walked / 1024,
        "pages_home_mib": home_footprint and home_footprint / 1024,
        "pages_walked_mib": walked_footprint and walked_footprint / 1024,
        "states": watch.states,
        "start": start,
    }


RENDERING_VARIABLES = ("GSK_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE",
                       "WEBKIT_FORCE_COMPOSITING_MODE", "LIBGL_ALWAYS_SOFTWARE")

ENVIRONMENTS = [
    ("default (nothing set)", {}),
    ("GSK_RENDERER=cairo WEBKIT_DISABLE_COMPOSITING_MODE=1 (surf: the second only)",
     {"GSK_RENDERER": "cairo", "WEBKIT_DISABLE_COMPOSITING_MODE": "1"}),
]

FIGURES = [
    ("exec -> first request", "ms", "first_request_ms"),
    ("exec -> page drawn", "ms", "drawn_ms"),
    ("black after the window maps", "ms", "black_ms"),
    ("black or blank before content", "ms", "blank_ms"),
    ("PSS after the home page", "MiB", "pss_home_mib"),
    (f"PSS after {PAGES} more pages", "MiB", "pss_walked_mib"),
    ("pages, each once, after the home page", "MiB", "pages_home_mib"),
    (f"pages, each once, after {PAGES} more", "MiB", "pages_walked_mib"),
]


def desktop(options):
    import driver

    programs = [
        ("velt-desktop", [options.velt]),
        ("smallest", [options.smallest, HOME]),
        ("surf", [options.surf, HOME]),
    ]
    results = {}  # (environment, program) -> [run]
    for env_name, extra in ENVIRONMENTS:
        print(f"  {env_name}", flush=True)
        for index in range(options.runs):
            # The programs take turns, and which goes first moves along with each run.
            order = programs[index % 3:] + programs[:index % 3]
            for name, command in order:
                env = dict(extra)
                if name == "surf":
                    env.pop("GSK_RENDERER", None)
                dumps = None
                if options.dumps and index == 0:
                    dumps = os.path.join(options.dumps, f"{name}-{len(results)}")
                    os.makedirs(dumps, exist_ok=True)
                try:
                    run = one_run(driver, name, command, env, options, dumps)
                except (Failure, driver.Failure) as failure:
                    # One more try: a start can stall on a machine that is busy with other work.
                    print(f"    run {index + 1} {name}: {failure}; once more", flush=True)
                    run = one_run(driver, name, command, env, options, dumps)
                results.setdefault((env_name, name), []).append(run)
                states = " ".join(f"{(m - run['start']) * 1000:.0f}:{s}"
                                  for m, s, _ in run["states"][1:])
                print(f"    run {index + 1} {name:<13} first request "
                      f"{run['first_request_ms']:5.0f} ms, drawn {run['drawn_ms']:5.0f} ms, "
                      f"PSS {run['pss_home_mib']:5.1f} / {run['pss_walked_mib']:5.1f} MiB, pages "
                      f"{run['pages_home_mib'] or 0:5.1f} / {run['pages_walked_mib'] or 0:5.1f} MiB; "
                      f"window: {states}", flush=True)
    print()
    print(f"Desktop start-up and memory under Xvfb, {options.runs} alternating runs of each "
          "program: median [min-max]; ratio = velt-desktop / the other program")
    names = [name for name, _ in programs]
    header = f"  {'environment / figure':<46}"
    for name in names:
        header += f" {name:>24}"
    header += f" {'velt/smallest':>14} {'velt/surf':>10}"
    for env_name, _ in ENVIRONMENTS:
        print()
        print(f"  {env_name}")
        print(header)
        for label, unit, key in FIGURES:
            line = f"  {label + ' (' + unit + ')':<40}"
            medians = {}
            for name in names:
                values = [r[key] for r in results[(env_name, name)] if r[key] is not None]
                if not values:
                    line += f" {'-':>24}"
                    continue
                medians[name] = statistics.median(values)
                cell = f"{medians[name]:.0f} [{min(values):.0f}-{max(values):.0f}]"
                line += f" {cell:>24}"
            for other in ("smallest", "surf"):
                width = 14 if other == "smallest" else 10
                if key not in ("black_ms", "blank_ms") and medians.get(other) and "velt-desktop" in medians:
                    line += f" {medians['velt-desktop'] / medians[other]:>{width}.2f}"
                else:
                    line += f" {'':>{width}}"
            print(line)
    print()
    for name in names:
        runs = [r for env_name, _ in ENVIRONMENTS for r in results[(env_name, name)]]
        worst_black = max((r["black_ms"] or 0.0) for r in runs)
        worst_blank = max((r["blank_ms"] or 0.0) for r in runs)
        print(f"  {name}: over all {len(runs)} runs, black at most {worst_black:.1f} ms after "
              f"the window mapped, black or blank at most {worst_blank:.1f} ms before anything "
              f"else showed (one frame at 60 Hz: {FRAME_MS:.1f} ms)")
    print("  (for velt-desktop what shows first is the loading panel; for the others, whose "
          "blank web view is all they show until the page, it is the page)")


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    h = commands.add_parser("headless")
    h.add_argument("--program", required=True)
    h.add_argument("--runs", type=int, default=5)
    d = commands.add_parser("desktop")
    d.add_argument("--velt", required=True)
    d.add_argument("--smallest", required=True)
    d.add_argument("--surf", required=True)
    d.add_argument("--watch", required=True)
    d.add_argument("--work", required=True)
    d.add_argument("--runs", type=int, default=5)
    d.add_argument("--dumps", help="save what the window showed at each change of the first runs")
    options = parser.parse_args()
    import driver
    try:
        {"headless": headless, "desktop": desktop}[options.command](options)
    except (Failure, driver.Failure) as failure:
        print("measure:", failure, file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
