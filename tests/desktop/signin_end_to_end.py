#!/usr/bin/env python3
"""velt-desktop with a site that the user signs in to, in a real window on a virtual display.

The site (served through the loopback proxy, as in end_to_end.py) sets cookies that last
(Max-Age, by a header and by script) and session cookies, and signs in through a popup that posts
back to window.opener and closes itself. The test signs in, closes the window the way its close
button does, starts the program again with the same XDG folders, and looks at the cookies that the
site gets: the lasting ones, and no session ones.
"""

import os
import threading

from driver import Program, Proxy, check, end_to_end, send_page

HOME = "http://www.velt.example/"
LOGIN = "http://www.velt.example/login"

HOME_BODY = """
<button id="signin" onclick="window.open('/login')">Sign in</button>
<script>
document.cookie = 'scripted=1; max-age=86400; path=/';
document.cookie = 'scriptsession=1; path=/';
addEventListener('message', e => { if (e.data === 'signed-in') document.title = 'Signed in'; });
</script>
"""

LOGIN_BODY = """
<button id="done" onclick="window.opener.postMessage('signed-in', '*'); window.close()">Done</button>
"""


class Site:
    """The site, writing down the cookies that each request carried."""

    def __init__(self):
        self.lock = threading.Lock()
        self.cookies = []  # (address, set of cookie names and values)

    def answer(self, request, url):
        with self.lock:
            header = request.headers.get("Cookie") or ""
            self.cookies.append((request.path, {c.strip() for c in header.split(";") if c.strip()}))
        if url.hostname != "www.velt.example":
            request.send_error(404)
        elif url.path == "/":
            send_page(request, "Velt home", "#1f8f4f", HOME_BODY,
                      headers=[("Set-Cookie", "kept=1; Max-Age=86400; Path=/"),
                               ("Set-Cookie", "session=1; Path=/")])
        elif url.path == "/login":
            send_page(request, "Sign in", "#ffffff", LOGIN_BODY)
        else:
            request.send_error(404)

    def sent_with(self, address):
        """The cookies of the last request for `address`."""
        with self.lock:
            found = [cookies for path, cookies in self.cookies if path == address]
        check(found, f"{address} was never requested")
        return found[-1]


def windows(program):
    return program.do("windows")["windows"]


def wait_windows(program, what, predicate, timeout=30):
    program.wait(what, lambda v: predicate(windows(program)), timeout)
    return windows(program)


def run(options, session):
    site = Site()
    proxy = Proxy(site.answer)
    proxy.start()
    env = dict(session.env)
    env["http_proxy"] = proxy.address
    log = open(os.path.join(options.artifacts, "velt-desktop-signin.log"), "w")
    covered = []
    program = None
    try:
        program = Program(options.program, env, log)
        program.wait("the home page is shown", lambda v: v.shows("Velt home"))
        check(site.sent_with(HOME) == set(), f"a first start sent cookies {site.sent_with(HOME)}")

        # Sign in through a popup that posts back to the page that opened it.
        view = program.state()
        program.script(view, "document.getElementById('signin').click()")
        open_ = wait_windows(program, "the sign-in popup opens",
                             lambda w: len(w) == 2 and w[1].get("pageTitle") == "Sign in")
        check(open_[0]["main"] and not open_[1]["main"], f"windows: {open_}")
        check(open_[1]["uri"] == LOGIN and open_[1]["mapped"], f"the popup: {open_[1]}")
        check({"kept=1", "session=1", "scripted=1", "scriptsession=1"} <= site.sent_with(LOGIN),
              f"the popup's page got cookies {site.sent_with(LOGIN)}, not the page's session")
        program.do("window-script 1 document.getElementById('done').click()")
        wait_windows(program, "the popup closes itself", lambda w: len(w) == 1)
        program.wait("the page heard from its popup", lambda v: v.shows("Signed in"))
        covered.append("window.open from a click opens a popup in the same session, which posts "
                       "back to window.opener and closes itself")

        # Closed the way the close button does: the program ends.
        program.do("close")
        status = program.process.wait(timeout=30)
        check(status == 0, f"velt-desktop exited with {status} after its window was closed")
        program.close()
        covered.append("the close button ends the program")

        # Started again with the same folders: the lasting cookies come back, the session
        # ones do not.
        program = Program(options.program, env, log)
        program.wait("the home page is shown again", lambda v: v.shows("Velt home"))
        sent = site.sent_with(HOME)
        check({"kept=1", "scripted=1"} <= sent, f"after a restart the site got {sent}")
        check(not ({"session=1", "scriptsession=1"} & sent),
              f"session cookies outlived the program: {sent}")
        covered.append("cookies with Max-Age (by header and by script) outlive the program; "
                       "session cookies do not")
        status = program.quit()
        check(status == 0, f"velt-desktop exited with {status}")
    finally:
        if program:
            program.close()
        if proxy.server:
            proxy.stop()
        log.close()
        for item in covered:
            print("covered:", item)


if __name__ == "__main__":
    end_to_end("sign-in end to end", run)
