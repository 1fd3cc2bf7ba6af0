#!/usr/bin/env python3
"""velt-desktop from end to end, in a real window on a virtual display.

The program's web view reaches the web through the standard http_proxy variable, which points at
a proxy that this test runs on the loopback address, so the program's own default address
(http://www.velt.example/) is fetched from pages the test controls. The test drives the window
through the host's test driver (VELT_DESKTOP_DRIVER_SOCKET): it reads what the widgets show and
presses buttons the way a person would. The default browser is a fake registered for http
addresses in XDG_DATA_HOME, which writes down what it was asked to open.

Run it through desktop-with-display, which provides the display, a private session bus and fresh
XDG folders. Screenshots of the loaded page and of the failure panel are saved in --artifacts.
"""

import argparse
import http.server
import json
import os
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

HOME = "http://www.velt.example/"
SECOND = "http://www.velt.example/second"
HOME_COLOR = (0x1F, 0x8F, 0x4F)
SECOND_COLOR = (0x2A, 0x4F, 0xB5)
PAGES = {
    "/": ("Velt home", "#1f8f4f", '<a id="next" href="/second">next</a>'),
    "/second": ("Velt second", "#2a4fb5", "second page"),
}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# ---------------------------------------------------------------------------------------------
# The proxy: answers the program's requests for www.velt.example itself.


class Proxy:
    def __init__(self):
        self.requests = []
        self.lock = threading.Lock()
        # Cleared to hold answers back, so the test can look at the window while a page loads.
        self.gate = threading.Event()
        self.gate.set()
        self.server = None
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        self.port = probe.getsockname()[1]
        probe.close()

    def start(self):
        proxy = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                url = urllib.parse.urlsplit(self.path)
                with proxy.lock:
                    proxy.requests.append(self.path)
                proxy.gate.wait(60)
                page = PAGES.get(url.path) if url.hostname == "www.velt.example" else None
                if page is None:
                    self.send_error(404)
                    return
                title, color, body = page
                html = (
                    f"<!DOCTYPE html><html><head><title>{title}</title></head>"
                    f'<body style="margin:0;background:{color};height:100vh">{body}</body></html>'
                ).encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Cache-Control", "no-store")
                self.send_header("Content-Length", str(len(html)))
                self.end_headers()
                self.wfile.write(html)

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


# ---------------------------------------------------------------------------------------------
# The program and its test driver.


class Program:
    def __init__(self, path, env, log):
        self.path = path
        self.env = env
        self.log = log
        self.process = subprocess.Popen([path], env=env, stdout=log, stderr=log)
        self.socket = None
        deadline = time.monotonic() + 60
        while True:
            check(self.process.poll() is None, "velt-desktop exited at start")
            try:
                self.socket = socket.socket(socket.AF_UNIX)
                self.socket.connect(env["VELT_DESKTOP_DRIVER_SOCKET"])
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


class View:
    """One answer of the driver's state command, with the page's parts picked out."""

    def __init__(self, state):
        self.raw = state
        self.elements = state["elements"]
        by_kind = lambda kind: [e for e in self.elements if e["kind"] == kind]
        webviews = by_kind("WebView")
        check(len(webviews) == 1, f"expected one web view, found {len(webviews)}")
        self.web = webviews[0]
        ring = by_kind("ProgressRing")[0]
        link = by_kind("HyperlinkButton")[0]
        self.ring = ring
        self.retry = link
        self.loading_panel = self.elements[ring["parent"]]
        self.failure_panel = self.elements[link["parent"]]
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
    x0, y0, x1, y1 = (int(box[0] * width), int(box[1] * height), int(box[2] * width), int(box[3] * height))
    hits = total = 0
    for y in range(y0, y1, 4):
        for x in range(x0, x1, 4):
            total += 1
            if all(abs(a - b) <= 8 for a, b in zip(pixel(x, y), color)):
                hits += 1
    return hits / max(total, 1)


# ---------------------------------------------------------------------------------------------


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--artifacts", required=True)
    options = parser.parse_args()

    for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME"):
        check(os.environ.get(name), f"{name} is not set: run this through desktop-with-display")
    os.makedirs(options.artifacts, exist_ok=True)
    for name in ("loading.png", "loaded.png", "failure.png"):
        if os.path.exists(os.path.join(options.artifacts, name)):
            os.remove(os.path.join(options.artifacts, name))
    work = os.environ.get("VELT_TEST_RUN_DIR") or tempfile.mkdtemp()

    # The fake default browser.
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
    applications = os.path.join(os.environ["XDG_DATA_HOME"], "applications")
    os.makedirs(applications, exist_ok=True)
    with open(os.path.join(applications, "fake-browser.desktop"), "w") as entry:
        entry.write(
            "[Desktop Entry]\nType=Application\nName=Fake browser\n"
            f"Exec={browser} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n"
        )
    os.makedirs(os.environ["XDG_CONFIG_HOME"], exist_ok=True)
    with open(os.path.join(os.environ["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as defaults:
        defaults.write(
            "[Default Applications]\nx-scheme-handler/http=fake-browser.desktop\n"
            "x-scheme-handler/https=fake-browser.desktop\n"
        )

    proxy = Proxy()
    proxy.start()
    env = dict(os.environ)
    env["http_proxy"] = f"http://127.0.0.1:{proxy.port}"
    env["VELT_DESKTOP_DRIVER_SOCKET"] = os.path.join(work, "driver.sock")
    log = open(os.path.join(options.artifacts, "velt-desktop.log"), "w")
    covered = []

    def shoot(program, name):
        # A window that was just mapped may not have drawn its first frame yet.
        path = os.path.join(options.artifacts, name)
        deadline = time.monotonic() + 10
        while not program.ask(f"screenshot {path}")["ok"]:
            check(time.monotonic() < deadline, f"no screenshot for {name}")
            time.sleep(0.1)
        return path

    # The first load: the loading panel shows while the home page is on its way, and goes once
    # it is there.
    proxy.gate.clear()
    program = Program(options.program, env, log)
    try:
        view = program.wait("the home page is requested", lambda v: proxy.count(HOME) == 1 and v.raw["window"])
        view = program.wait("the loading panel shows", lambda v: v.loading_shown and v.raw["window"]["mapped"])
        check(view.ring["spinning"], "the progress ring does not turn while loading")
        check(not view.failure_shown, "the failure panel shows while loading")
        check(view.raw["window"]["title"] == "Velt Desktop", f"window title {view.raw['window']['title']!r}")
        shoot(program, "loading.png")
        proxy.gate.set()
        view = program.wait("the home page is shown", lambda v: v.shows("Velt home"))
        view = program.wait("the loading panel goes", lambda v: not v.loading_shown)
        check(not view.ring["spinning"], "the progress ring still turns")
        check(not view.failure_shown, "the failure panel shows after a good load")
        check(view.web["uri"] == HOME, f"the web view shows {view.web['uri']}")
        check(not view.back["sensitive"] and not view.forward["sensitive"], "back or forward enabled at start")
        time.sleep(0.3)  # the page's first paint
        loaded = shoot(program, "loaded.png")
        width, height, pixel = read_png(loaded)
        check((width, height) == (1024, 720), f"the window is {width}x{height}")
        check(share_of(pixel, width, height, HOME_COLOR, (0.1, 0.2, 0.9, 0.9)) > 0.9,
              "the home page is not what the window shows")
        covered.append("first load: requested, loading panel and ring until it came, rendered, panel gone")

        # A link followed in the page enables back.
        program.do(f"script {view.web['id']} document.getElementById('next').click()")
        view = program.wait("the linked page is shown", lambda v: v.shows("Velt second"))
        check(not view.loading_shown, "the loading panel shows for a followed link")
        view = program.wait("back is enabled", lambda v: v.back["sensitive"])
        check(not view.forward["sensitive"], "forward is enabled before going back")
        covered.append("a followed link enables back")

        # Open in browser hands the web view's current address to the default browser.
        program.click(view.open)
        deadline = time.monotonic() + 20
        while not os.path.exists(opened):
            check(time.monotonic() < deadline, "the default browser was never started")
            time.sleep(0.05)
        lines = open(opened).read().splitlines()
        check(lines == ["1", SECOND], f"the browser got {lines}, not [{SECOND!r}] alone")
        covered.append("open in browser hands the current address to the default browser")

        # Back enables forward.
        program.click(view.back)
        view = program.wait("the home page is back", lambda v: v.shows("Velt home"))
        view = program.wait("forward is enabled", lambda v: v.forward["sensitive"] and not v.back["sensitive"])
        check(not view.loading_shown, "the loading panel shows for back")
        covered.append("back enables forward")

        # Refresh reloads the page without the loading panel.
        before = proxy.count(HOME)
        proxy.gate.clear()
        program.click(view.refresh)
        view = program.wait("the reload is requested", lambda v: proxy.count(HOME) == before + 1)
        time.sleep(0.3)
        view = program.state()
        check(not view.loading_shown, "the loading panel shows for a refresh")
        proxy.gate.set()
        view = program.wait("the reloaded page is shown", lambda v: v.shows("Velt home"))
        check(not view.loading_shown and not view.failure_shown, "a panel shows after the refresh")
        covered.append("refresh reloads without the loading panel")

        # With the proxy down, a navigation fails: the failure panel shows over the page, and
        # WebKit's own error page is not what the web view shows.
        proxy.stop()
        program.do(f"script {view.web['id']} document.getElementById('next').click()")
        view = program.wait("the failure panel shows", lambda v: v.failure_shown and not v.web["loading"])
        check(not view.loading_shown, "the loading panel shows with the failure panel")
        check(view.web["uri"] == HOME and view.web["title"] == "Velt home",
              f"the web view shows {view.web['uri']} ({view.web['title']!r}), not the page it had")
        time.sleep(0.3)
        failure = shoot(program, "failure.png")
        width, height, pixel = read_png(failure)
        check(share_of(pixel, width, height, HOME_COLOR, (0.05, 0.15, 0.2, 0.95)) > 0.9,
              "the page under the failure panel is gone")
        check(share_of(pixel, width, height, HOME_COLOR, (0.45, 0.5, 0.55, 0.55)) < 0.1,
              "the failure panel is not drawn over the page")
        covered.append("a closed proxy port shows the failure panel, not WebKit's error page")

        # Retry with the proxy up again loads the page that failed and hides the panel.
        proxy.start()
        proxy.gate.clear()
        program.click(view.retry)
        view = program.wait("the retry shows the loading panel", lambda v: v.loading_shown and not v.failure_shown)
        check(view.ring["spinning"], "the progress ring does not turn for the retry")
        program.wait("the failed page is requested again", lambda v: proxy.count(SECOND) == 2)
        proxy.gate.set()
        view = program.wait("the retried page is shown", lambda v: v.shows("Velt second"))
        view = program.wait("the panels go", lambda v: not v.loading_shown and not v.failure_shown)
        check(view.web["uri"] == SECOND, f"the retry loaded {view.web['uri']}")
        covered.append("retry with the server up again loads the failed page and hides the panels")

        # A second start of the program goes to the first one, which activates its window again.
        before = program.state().raw
        requests = len(proxy.requests)
        second = subprocess.run([options.program, "again"], env=env, stdout=log, stderr=log, timeout=60)
        check(second.returncode == 0, f"the second start exited with {second.returncode}")
        check(program.process.poll() is None, "the first program ended")
        view = program.wait("the second launch arrives", lambda v: v.raw["launches"] == before["launches"] + 1)
        view = program.wait("the window is activated again",
                            lambda v: v.raw["activations"] == before["activations"] + 1)
        check(view.raw["windows"] == 1, f"{view.raw['windows']} windows are open")
        check(len(proxy.requests) == requests, "something loaded the site again")
        covered.append("a second start re-activates the first window and starts no second program")

        program.do("quit")
        status = program.process.wait(timeout=30)
        check(status == 0, f"velt-desktop exited with {status}")
        covered.append("the program ends cleanly")
    finally:
        if program.process.poll() is None:
            program.process.kill()
            program.process.wait()
        if proxy.server:
            proxy.stop()
        log.close()
        for item in covered:
            print("covered:", item)
    print("screenshots:", ", ".join(os.path.join(options.artifacts, n) for n in ("loaded.png", "failure.png")))


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("FAILED:", failure)
        sys.exit(1)
    print("end to end: passed")
