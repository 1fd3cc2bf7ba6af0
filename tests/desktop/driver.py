#!/usr/bin/env python3
"""The one harness for running velt-desktop, and the desktop tests, on a virtual display.

What it sets up, for each run: an Xvfb display of its own (Xvfb picks a free display number
itself, so runs side by side never race for one), a private session bus that starts no services,
and fresh XDG folders (WebKit's HTTP cache would otherwise answer requests a test wants its server
to see, and its sandbox leaves files in XDG_RUNTIME_DIR). The environment is cleared of any
display, bus and proxy of the caller's.

As a library (the end-to-end tests, scripts/run, bench/measure.py):

    with Session() as session:
        program = Program(path, session.env, log)
        view = program.wait("the page is shown", lambda v: v.shows("Title"))

As a command, it runs one command inside such a session and exits with its status:

    driver.py run [--runs DIR] [--software-rendering] -- COMMAND ARGS...
    driver.py screenshot --program PATH --out FILE -- ARGS...

`run` is how the desktop gtest executables and the end-to-end tests are started; `screenshot`
is what scripts/run does on a machine with no display.
"""

import argparse
import ctypes
import http.server
import json
import os
import shutil
import signal
import socket
import socketserver
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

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

# Whatever the caller's shell had: a run never reaches the user's display, bus or proxy.
CLEARED = (
    "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "http_proxy", "https_proxy",
    "HTTP_PROXY", "HTTPS_PROXY", "no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY",
)

# No GPU under Xvfb: GTK's cairo renderer and WebKit without compositing start about three times
# faster there. Tests ask for it; the program, run for a user, decides for itself.
SOFTWARE_RENDERING = {"GSK_RENDERER": "cairo", "WEBKIT_DISABLE_COMPOSITING_MODE": "1"}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def _die_with_parent():
    """Run in a child before exec: it gets SIGTERM when the harness dies, even by SIGKILL."""
    try:
        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


def _stop(process, timeout=5):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Session:
    """A display, a bus and fresh XDG folders; `env` is the environment to run programs in."""

    def __init__(self, runs=None, software_rendering=False, keep=False):
        if runs:
            os.makedirs(runs, exist_ok=True)
        self.dir = tempfile.mkdtemp(prefix="run.", dir=runs)
        self.keep = keep
        self.software_rendering = software_rendering
        self.xvfb = None
        self.bus = None
        self.env = None

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def _start(self):
        env = {k: v for k, v in os.environ.items() if k not in CLEARED}
        for folder in ("runtime", "data", "config", "cache", "state"):
            os.makedirs(self.path(folder))
        os.chmod(self.path("runtime"), 0o700)
        env.update(
            XDG_RUNTIME_DIR=self.path("runtime"), XDG_DATA_HOME=self.path("data"),
            XDG_CONFIG_HOME=self.path("config"), XDG_CACHE_HOME=self.path("cache"),
            XDG_STATE_HOME=self.path("state"), VELT_TEST_RUN_DIR=self.dir,
        )
        if self.software_rendering:
            env.update(SOFTWARE_RENDERING)
        # For builds under AddressSanitizer: the libraries' own memory kept until exit is not a
        # leak of ours, and telling it apart needs whole stacks.
        lsan = os.environ.get("LSAN_OPTIONS")
        env["LSAN_OPTIONS"] = f"suppressions={HERE}/lsan.supp" + (f":{lsan}" if lsan else "")
        asan = os.environ.get("ASAN_OPTIONS")
        env["ASAN_OPTIONS"] = "fast_unwind_on_malloc=0" + (f":{asan}" if asan else "")

        read, write = os.pipe()
        with open(self.path("xvfb.log"), "w") as log:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten",
                 "tcp", "-noreset"],
                pass_fds=(write,), stdout=log, stderr=log, preexec_fn=_die_with_parent)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            raise Failure("Xvfb did not start: " + open(self.path("xvfb.log")).read())
        env["DISPLAY"] = ":" + number.decode().strip()

        with open(self.path("session.conf"), "w") as conf:
            conf.write(SESSION_CONF)
        with open(self.path("bus.log"), "w") as log:
            self.bus = subprocess.Popen(
                ["dbus-daemon", "--config-file=" + self.path("session.conf"), "--nofork",
                 "--print-address=1"],
                stdout=subprocess.PIPE, stderr=log, env=env, preexec_fn=_die_with_parent)
        address = self.bus.stdout.readline().decode().strip()
        if not address:
            raise Failure("the session bus did not start")
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.env = env

    def close(self):
        _stop(self.bus)
        _stop(self.xvfb)
        self.bus = self.xvfb = None
        if not self.keep:
            shutil.rmtree(self.dir, ignore_errors=True)


def install_fake_browser(env, work, schemes=("http", "https")):
    """Registers a default handler for `schemes` that writes down what it was asked to open.

    Returns the file it writes: the number of arguments, then each argument on a line.
    """
    opened = os.path.join(work, "opened")
    browser = os.path.join(work, "fake-browser")
    with open(browser, "w") as script:
        script.write(
            "#!/bin/sh\n"
            f"out='{opened}'\n"
            'printf \'%s\\n\' "$#" > "$out.tmp"\n'
            'for a in "$@"; do printf \'%s\\n\' "$a" >> "$out.tmp"; done\n'
            'mv "$out.tmp" "$out"\n'
        )
    os.chmod(browser, 0o755)
    applications = os.path.join(env["XDG_DATA_HOME"], "applications")
    os.makedirs(applications, exist_ok=True)
    mime = "".join(f"x-scheme-handler/{s};" for s in schemes)
    with open(os.path.join(applications, "fake-browser.desktop"), "w") as entry:
        entry.write(
            "[Desktop Entry]\nType=Application\nName=Fake browser\n"
            f"Exec={browser} %u\nMimeType={mime}\n"
        )
    os.makedirs(env["XDG_CONFIG_HOME"], exist_ok=True)
    with open(os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as defaults:
        defaults.write("[Default Applications]\n")
        for s in schemes:
            defaults.write(f"x-scheme-handler/{s}=fake-browser.desktop\n")
    return opened


def descendants(root):
    """The process `root` and every process below it, with their names: [(pid, name), ...]."""
    children, names = {}, {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # The name is in parentheses and may hold spaces; the parent follows the state.
        names[int(entry)] = stat[stat.index("(") + 1 : stat.rindex(")")]
        children.setdefault(int(stat[stat.rindex(")") + 2 :].split()[1]), []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append((pid, names.get(pid, "")))
        todo.extend(children.get(pid, []))
    return found


def end_to_end(name, run):
    """Runs an end-to-end test: `run(options, session)` with the program and artifact folder of
    the command line (--program, --artifacts) in a session of its own; prints 'NAME: passed', or
    'FAILED: why' and exits with status 1."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--artifacts", required=True)
    options = parser.parse_args()
    os.makedirs(options.artifacts, exist_ok=True)
    try:
        with Session(software_rendering=True) as session:
            run(options, session)
    except Failure as failure:
        print("FAILED:", failure)
        sys.exit(1)
    print(f"{name}: passed")


def wait_for_file(path, what, timeout=20):
    deadline = time.monotonic() + timeout
    while not os.path.exists(path):
        check(time.monotonic() < deadline, f"timed out waiting until {what}")
        time.sleep(0.05)
    return open(path).read().splitlines()


class Proxy:
    """An HTTP proxy on the loopback address that answers every request itself.

    The program reaches its site through http_proxy pointed here, so its own default address is
    served by `answer(request, url)`: a BaseHTTPRequestHandler and the request's parsed absolute
    address. Each request is written down, in order, before it is answered.
    """

    def __init__(self, answer):
        self.answer = answer
        self.requests = []
        self.lock = threading.Lock()
        # Cleared to hold answers back, so a test can look at the window while a page loads.
        self.gate = threading.Event()
        self.gate.set()
        self.server = None
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        self.port = probe.getsockname()[1]
        probe.close()

    @property
    def address(self):
        return f"http://127.0.0.1:{self.port}"

    def start(self):
        proxy = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def handle_one(self):
                with proxy.lock:
                    proxy.requests.append(self.path)
                proxy.gate.wait(60)
                proxy.answer(self, urllib.parse.urlsplit(self.path))

            do_GET = do_POST = handle_one

            def log_message(self, *args):
                pass

        class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
            daemon_threads = True
            allow_reuse_address = True

        self.server = Server(("127.0.0.1", self.port), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        """Closes the port: the proxy is down, connections to it are refused."""
        self.server.shutdown()
        self.server.server_close()
        self.server = None

    def count(self, address):
        with self.lock:
            return self.requests.count(address)


def send_page(request, title, color, body, headers=()):
    """Answers with a small HTML page of one colour, never cached."""
    html = (
        f"<!DOCTYPE html><html><head><title>{title}</title></head>"
        f'<body style="margin:0;background:{color};height:100vh">{body}</body></html>'
    ).encode()
    request.send_response(200)
    request.send_header("Content-Type", "text/html; charset=utf-8")
    request.send_header("Cache-Control", "no-store")
    request.send_header("Content-Length", str(len(html)))
    for name, value in headers:
        request.send_header(name, value)
    request.end_headers()
    request.wfile.write(html)


class Program:
    """velt-desktop, started with the test driver on, and a client of that driver."""

    SOCKET = "VELT_DESKTOP_DRIVER_SOCKET"

    def __init__(self, path, env, log, args=(), socket_path=None, timeout=60):
        env = dict(env)
        if socket_path is None:
            socket_path = os.path.join(env.get("VELT_TEST_RUN_DIR") or tempfile.mkdtemp(),
                                       "driver.sock")
        env[self.SOCKET] = socket_path
        self.env = env
        self.process = subprocess.Popen([path, *args], env=env, stdout=log, stderr=log,
                                        preexec_fn=_die_with_parent)
        self.socket = None
        deadline = time.monotonic() + timeout
        while True:
            check(self.process.poll() is None,
                  f"velt-desktop exited at start with {self.process.returncode}")
            try:
                self.socket = socket.socket(socket.AF_UNIX)
                self.socket.connect(socket_path)
                break
            except OSError:
                self.socket.close()
                check(time.monotonic() < deadline, "the test driver never listened")
                time.sleep(0.05)
        self.stream = self.socket.makefile("rw", encoding="utf-8")

    def ask(self, command):
        self.stream.write(command + "\n")
        self.stream.flush()
        line = self.stream.readline()
        check(line, f"no answer to {command!r}: the program is gone")
        return json.loads(line)

    def do(self, command):
        answer = self.ask(command)
        check(answer["ok"], f"{command!r} was refused: {answer.get('error')}")
        return answer

    def state(self):
        return View(self.do("state"))

    def wait(self, what, predicate, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            view = self.state()
            if predicate(view):
                return view
            if time.monotonic() > deadline:
                raise Failure(f"timed out waiting until {what}; last state: {view.summary()}")
            time.sleep(0.05)

    def click(self, element):
        self.do(f"click {element['id']}")

    def script(self, view, source):
        self.do(f"script {view.web['id']} {source}")

    def screenshot(self, path, timeout=10):
        # A window that was just mapped may not have drawn its first frame yet.
        deadline = time.monotonic() + timeout
        while not self.ask(f"screenshot {path}")["ok"]:
            check(time.monotonic() < deadline, f"no screenshot for {path}")
            time.sleep(0.1)
        return path

    def quit(self, timeout=30):
        self.do("quit")
        return self.process.wait(timeout=timeout)

    def close(self):
        """Ends the program if it still runs; safe to call more than once."""
        if self.socket:
            self.socket.close()
            self.socket = None
        _stop(self.process)


class View:
    """One answer of the driver's state command, with the page's parts picked out."""

    def __init__(self, state):
        self.raw = state
        self.elements = state["elements"]
        by_kind = lambda kind: [e for e in self.elements if e["kind"] == kind]
        webviews = by_kind("WebView")
        check(len(webviews) == 1, f"expected one web view, found {len(webviews)}")
        self.web = webviews[0]
        self.ring = by_kind("ProgressRing")[0]
        self.retry = by_kind("HyperlinkButton")[0]
        self.loading_panel = self.elements[self.ring["parent"]]
        self.failure_panel = self.elements[self.retry["parent"]]
        buttons = by_kind("Button")

        def button(icon, word):
            found = [b for b in buttons if b.get("icon") == icon or word in b["text"].lower()]
            check(len(found) == 1, f"expected one {word} button, found {len(found)}")
            return found[0]

        self.back = button("go-previous-symbolic", "back")
        self.forward = button("go-next-symbolic", "forward")
        self.refresh = button("view-refresh-symbolic", "refresh")
        self.open = button("web-browser-symbolic", "browser")

    @property
    def loading_shown(self):
        return self.loading_panel["mapped"]

    @property
    def failure_shown(self):
        return self.failure_panel["mapped"]

    def shows(self, title):
        return self.web["title"] == title and not self.web["loading"]

    def summary(self):
        return json.dumps(
            {
                "uri": self.web.get("uri"),
                "title": self.web.get("title"),
                "loading": self.web.get("loading"),
                "loadingPanel": self.loading_shown,
                "spinning": self.ring.get("spinning"),
                "failurePanel": self.failure_shown,
                "back": self.back["sensitive"],
                "forward": self.forward["sensitive"],
                "launches": self.raw["launches"],
                "activations": self.raw["activations"],
                "windows": self.raw["windows"],
            }
        )


# ---------------------------------------------------------------------------------------------
# Screenshots: a PNG reader just good enough for what GTK writes (8-bit RGB or RGBA).


def read_png(path):
    data = open(path, "rb").read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG file")
    pos, chunks = 8, {}
    idat = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos : pos + 8])
        body = data[pos + 8 : pos + 8 + length]
        if kind == b"IDAT":
            idat += body
        else:
            chunks.setdefault(kind, body)
        pos += 12 + length
    width, height, depth, color = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    check(depth == 8 and color in (2, 6), f"{path}: unexpected PNG format {depth}/{color}")
    channels = 3 if color == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[x] = (line[x] + pred) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, lambda x, y: tuple(rows[y][x * channels : x * channels + 3])


def share_of(pixel, width, height, color, box):
    """The share of pixels in box (fractions of the picture) that have the color."""
    x0, y0, x1, y1 = (int(box[0] * width), int(box[1] * height), int(box[2] * width),
                      int(box[3] * height))
    hits = total = 0
    for y in range(y0, y1, 4):
        for x in range(x0, x1, 4):
            total += 1
            if all(abs(a - b) <= 8 for a, b in zip(pixel(x, y), color)):
                hits += 1
    return hits / max(total, 1)


# ---------------------------------------------------------------------------------------------
# As a command


def _run(options):
    with Session(options.runs, software_rendering=options.software_rendering) as session:
        env = dict(session.env)
        child = subprocess.Popen(options.command, env=env, preexec_fn=_die_with_parent)
        try:
            return child.wait()
        finally:
            _stop(child)


def _screenshot(options):
    """Starts the program, lets the page load (or fail, which the window then shows), saves a
    picture of the window and ends the program."""
    if os.path.exists(options.out):
        os.remove(options.out)
    with Session() as session, open(session.path("velt-desktop.log"), "w") as log:
        program = Program(options.program, session.env, log, args=options.args)
        try:
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline:
                state = program.do("state")
                web = [e for e in state["elements"] if e["kind"] == "WebView"]
                window = state["window"]
                if window and window["mapped"] and web and not web[0].get("loading", True):
                    break
                time.sleep(0.2)
            time.sleep(1)  # a moment to draw
            program.screenshot(options.out, timeout=5)
            program.quit()
        except Failure as failure:
            log.flush()
            print(f"run: {failure}; the program's output is below.", file=sys.stderr)
            print(open(session.path("velt-desktop.log")).read(), file=sys.stderr)
            return 1
        finally:
            program.close()
    return 0


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="what", required=True)
    run = commands.add_parser("run", help="run a command in a session")
    run.add_argument("--runs", help="the folder to make the run's folders in")
    run.add_argument("--software-rendering", action="store_true")
    run.add_argument("command", nargs="+")
    shot = commands.add_parser("screenshot", help="screenshot of velt-desktop's window")
    shot.add_argument("--program", required=True)
    shot.add_argument("--out", required=True)
    shot.add_argument("args", nargs="*")
    options = parser.parse_args(argv)
    try:
        return _run(options) if options.what == "run" else _screenshot(options)
    except Failure as failure:
        print(f"driver: {failure}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
