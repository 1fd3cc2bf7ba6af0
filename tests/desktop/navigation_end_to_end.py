#!/usr/bin/env python3
"""velt-desktop from end to end on the navigations a real site makes, in a real window.

Like end_to_end.py, the program reaches its site (http://www.velt.example/) through a proxy that
this test runs, and is driven through the host's test driver. The site has an in-page anchor, a
mailto: link, downloads, a link that opens a new window, a link whose address WebKit keeps raw
and a page that never answers. The default browser is a fake, registered for http, https and
mailto, that writes down what it was asked to open. The home folder and its Downloads folder are
the test's own, each already holding a file of the name a download would take.

Covered: a first load that stalls and Refresh; an anchor with Back and Forward; a mailto: link;
downloads (nothing written, the browser handed the address); open in browser on an address with
characters WebKit keeps raw; a new-window link; a killed web process and Retry; --help, --version
and --gapplication-service.
"""

import os
import signal
import subprocess
import threading
import time

from driver import (Program, Proxy, check, descendants, end_to_end,
                    install_fake_browser, send_page)

SITE = "http://www.velt.example"
HOME = SITE + "/"
RAW = "/list?ids[]=1&ids[]=2&family=Roboto|Open+Sans"
PAGES = {
    "/": ("Velt home", "#1f8f4f",
          '<a id="part" href="#part">to the part</a> '
          '<a id="mail" href="mailto:someone@velt.example">write</a> '
          '<a id="attachment" href="/files/report.txt">report</a> '
          '<a id="attribute" href="/files/notes.txt" download>notes</a> '
          '<a id="blank" href="/opened" target="_blank">new window</a> '
          f'<a id="raw" href="{RAW}">list</a> '
          '<a id="stalls" href="/stalls">slow</a>'
          '<div style="height:4000px"></div><h2 id="part">the part</h2>'),
    "/opened": ("Velt opened", "#2a4fb5", "opened from a new-window link"),
    "/list": ("Velt list", "#7a2ab5", "a list"),
    "/stalls": ("Velt slow", "#b5852a", "at last"),
}
DOWNLOAD_NAME = "report.txt"


class Site:
    """The pages above; "/files/..." are attachments; while `hold` is clear, "/" and "/stalls"
    are not answered."""

    def __init__(self):
        self.hold = threading.Event()
        self.hold.set()

    def answer(self, request, url):
        if url.hostname != "www.velt.example":
            request.send_error(404)
            return
        if url.path in ("/", "/stalls"):
            self.hold.wait(120)
        if url.path.startswith("/files/"):
            body = b"from the site\n"
            request.send_response(200)
            request.send_header("Content-Type", "text/plain")
            request.send_header("Content-Disposition",
                                f'attachment; filename="{os.path.basename(url.path)}"')
            request.send_header("Content-Length", str(len(body)))
            request.end_headers()
            request.wfile.write(body)
            return
        page = PAGES.get(url.path)
        if page is None:
            request.send_error(404)
            return
        send_page(request, *page)


def files_under(folder):
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def web_processes(parent):
    """The WebKit web processes that `parent` started, however deep below it."""
    return [pid for pid, name in descendants(parent)[1:] if name.startswith("WebKitWebProces")]


def run(options, session):
    opened = install_fake_browser(session.env, session.dir, schemes=("http", "https", "mailto"))

    def browser_got(what):
        deadline = time.monotonic() + 20
        while not os.path.exists(opened):
            check(time.monotonic() < deadline, f"the browser was never handed {what}")
            time.sleep(0.05)
        lines = open(opened).read().splitlines()
        os.remove(opened)
        return lines

    home = session.path("home")
    os.makedirs(os.path.join(home, "Downloads"))
    for folder, text in ((home, "the home folder's own\n"),
                         (os.path.join(home, "Downloads"), "downloaded before\n")):
        with open(os.path.join(folder, DOWNLOAD_NAME), "w") as f:
            f.write(text)
    with open(os.path.join(session.env["XDG_CONFIG_HOME"], "user-dirs.dirs"), "w") as f:
        f.write('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')
    home_before = files_under(home)

    site = Site()
    proxy = Proxy(site.answer)
    proxy.start()
    env = dict(session.env, HOME=home, http_proxy=proxy.address)
    log = open(os.path.join(options.artifacts, "navigation-velt-desktop.log"), "w")
    covered = []

    # A first load that gets no answer: Refresh restarts it, and the page shows once it comes.
    site.hold.clear()
    program = Program(options.program, env, log)
    try:
        program.wait("the home page is requested", lambda v: proxy.count(HOME) == 1 and v.raw["window"])
        view = program.wait("the loading panel shows", lambda v: v.loading_shown)
        program.click(view.refresh)
        program.wait("Refresh asks for the home page again", lambda v: proxy.count(HOME) == 2)
        site.hold.set()
        view = program.wait("the home page is shown", lambda v: v.shows("Velt home") and not v.loading_shown)
        check(not view.failure_shown, "the failure panel shows after the first load")
        covered.append("a first load that waits: Refresh restarts it, and it shows when it comes")

        # An anchor moves within the page: no load, and Back and Forward follow the history.
        program.script(view, "document.getElementById('part').click()")
        view = program.wait("the anchor enables Back", lambda v: v.back["sensitive"])
        check(view.web["uri"] == HOME + "#part", f"the anchor shows {view.web['uri']}")
        check(not view.forward["sensitive"], "Forward is enabled after the anchor")
        program.click(view.back)
        view = program.wait("Back enables Forward", lambda v: v.forward["sensitive"] and not v.back["sensitive"])
        check(view.web["uri"] == HOME, f"Back shows {view.web['uri']}")
        program.click(view.forward)
        view = program.wait("Forward enables Back", lambda v: v.back["sensitive"] and not v.forward["sensitive"])
        check(view.web["uri"] == HOME + "#part", f"Forward shows {view.web['uri']}")
        check(not view.loading_shown and not view.failure_shown, "a panel shows for the anchor")
        check(proxy.count(HOME) == 2, "the anchor loaded the page again")
        covered.append("an anchor with Back and Forward: both follow, no load, no panel")

        # A mailto: link goes to the mail program, and the page stays.
        program.script(view, "document.getElementById('mail').click()")
        lines = browser_got("the mailto: address")
        check(lines == ["1", "mailto:someone@velt.example"], f"the mail program got {lines}")
        time.sleep(0.5)
        view = program.state()
        check(not view.failure_shown, "the failure panel shows for a mailto: link")
        check(view.shows("Velt home"), f"the web view shows {view.web['uri']} after mailto:")
        covered.append("a mailto: link goes to the system's handler; no failure panel")

        # Downloads: nothing is written, the browser is handed the address.
        for link, path in (("attachment", "/files/report.txt"), ("attribute", "/files/notes.txt")):
            program.script(view, f"document.getElementById('{link}').click()")
            lines = browser_got(f"the download {path}")
            check(lines == ["1", SITE + path], f"the browser got {lines} for {path}")
            check(proxy.count(SITE + path) <= 1, f"{path} was asked for more than once")
        time.sleep(1)
        view = program.state()
        check(not view.failure_shown, "the failure panel shows for a download")
        check(view.shows("Velt home"), f"the web view shows {view.web['uri']} after the downloads")
        check(files_under(home) == home_before,
              f"the home folder changed: {sorted(files_under(home))} (was {sorted(home_before)})")
        covered.append("downloads write no file (home and Downloads keep theirs) and go to the browser")

        # Open in browser on a page whose address WebKit keeps raw hands over that page.
        program.script(view, "document.getElementById('raw').click()")
        view = program.wait("the list is shown", lambda v: v.shows("Velt list"))
        check("ids[]" in view.web["uri"], f"WebKit encoded the address itself: {view.web['uri']}")
        program.click(view.open)
        lines = browser_got("the list's address")
        check(lines == ["1", SITE + "/list?ids%5B%5D=1&ids%5B%5D=2&family=Roboto%7COpen+Sans"],
              f"the browser got {lines} for the list")
        program.click(view.back)
        view = program.wait("the home page is back", lambda v: v.shows("Velt home"))
        covered.append("open in browser hands over a page whose address WebKit keeps raw")

        # A new-window link opens in the window, and Back returns.
        program.script(view, "document.getElementById('blank').click()")
        view = program.wait("the new-window link is shown", lambda v: v.shows("Velt opened"))
        view = program.wait("Back is enabled", lambda v: v.back["sensitive"])
        check(view.raw["windows"] == 1, f"{view.raw['windows']} windows are open")
        program.click(view.back)
        view = program.wait("Back returns from it", lambda v: v.shows("Velt home"))
        covered.append("a target=_blank link opens in the window; Back returns")

        # A link that gets no answer: Refresh asks for it again, not for the page before.
        site.hold.clear()
        before = proxy.count(HOME)
        program.script(view, "document.getElementById('stalls').click()")
        program.wait("the slow page is requested", lambda v: proxy.count(SITE + "/stalls") == 1)
        program.click(program.state().refresh)
        program.wait("Refresh asks for the slow page again", lambda v: proxy.count(SITE + "/stalls") == 2)
        site.hold.set()
        view = program.wait("the slow page is shown", lambda v: v.shows("Velt slow"))
        check(proxy.count(HOME) == before, "Refresh loaded the page before instead")
        check(not view.failure_shown and not view.loading_shown, "a panel shows after the slow page")
        covered.append("a link that waits: Refresh restarts it")

        # The web process dies: the failure panel shows, and Retry brings the page back.
        processes = web_processes(program.process.pid)
        check(processes, "no web process found under the program")
        for pid in processes:
            os.kill(pid, signal.SIGKILL)
        view = program.wait("the failure panel shows", lambda v: v.failure_shown)
        program.click(view.retry)
        view = program.wait("the page is back", lambda v: v.shows("Velt slow") and not v.failure_shown
                            and not v.loading_shown)
        check(proxy.count(SITE + "/stalls") == 3, "Retry did not load the page that was shown")
        check(view.back["sensitive"], "Back is disabled after the retry")
        covered.append("a killed web process shows the failure panel; Retry reloads the page")

        # --help, --version and --gapplication-service answer by themselves and end, and never
        # reach the window that is open.
        launches = program.state().raw["launches"]
        for arguments, status, needle in ((["--help"], 0, "Usage:"), (["--version"], 0, "velt-desktop "),
                                          (["--gapplication-service"], 1, "not supported")):
            done = subprocess.run([options.program, *arguments], env=env, capture_output=True,
                                  text=True, timeout=30)
            check(done.returncode == status, f"{arguments} exited with {done.returncode}")
            check(needle in done.stdout + done.stderr, f"{arguments} printed {done.stdout + done.stderr!r}")
        time.sleep(0.5)
        check(program.state().raw["launches"] == launches, "an option reached the open window")
        covered.append("--help and --version print and exit 0; --gapplication-service is refused")

        status = program.quit()
        check(status == 0, f"velt-desktop exited with {status}")
    finally:
        program.close()
        if proxy.server:
            proxy.stop()
        log.close()
        for item in covered:
            print("covered:", item)


if __name__ == "__main__":
    end_to_end("navigation end to end", run)
