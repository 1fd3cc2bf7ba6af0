#!/usr/bin/env python3
"""velt-desktop from end to end, in a real window on a virtual display.

The program's web view reaches the web through the standard http_proxy variable, which points at
a proxy that this test runs on the loopback address, so the program's own default address
(http://www.velt.example/) is fetched from pages the test controls. The test drives the window
through the host's test driver (VELT_DESKTOP_DRIVER_SOCKET): it reads what the widgets show and
presses buttons the way a person would. The default browser is a fake registered for http
addresses in XDG_DATA_HOME, which writes down what it was asked to open.

It makes its own display, private session bus and fresh XDG folders (driver.Session). Screenshots of the loaded page and of the failure panel are saved in --artifacts.
"""

import os
import subprocess
import time

from driver import (Program, Proxy, check, end_to_end, install_fake_browser,
                    read_png, send_page, share_of, wait_for_file)

HOME = "http://www.velt.example/"
SECOND = "http://www.velt.example/second"
HOME_COLOR = (0x1F, 0x8F, 0x4F)
SECOND_COLOR = (0x2A, 0x4F, 0xB5)
PAGES = {
    "/": ("Velt home", "#1f8f4f", '<a id="next" href="/second">next</a>'),
    "/second": ("Velt second", "#2a4fb5", "second page"),
}




def answer(request, url):
    """The site: the two pages above, on www.velt.example only."""
    page = PAGES.get(url.path) if url.hostname == "www.velt.example" else None
    if page is None:
        request.send_error(404)
        return
    send_page(request, *page)


# ---------------------------------------------------------------------------------------------


def run(options, session):
    for name in ("loading.png", "loaded.png", "failure.png"):
        if os.path.exists(os.path.join(options.artifacts, name)):
            os.remove(os.path.join(options.artifacts, name))
    opened = install_fake_browser(session.env, session.dir)
    proxy = Proxy(answer)
    proxy.start()
    env = dict(session.env)
    env["http_proxy"] = f"http://127.0.0.1:{proxy.port}"
    log = open(os.path.join(options.artifacts, "velt-desktop.log"), "w")
    covered = []

    def shoot(program, name):
        return program.screenshot(os.path.join(options.artifacts, name))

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
        lines = wait_for_file(opened, "the default browser is started")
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
        program.close()
        if proxy.server:
            proxy.stop()
        log.close()
        for item in covered:
            print("covered:", item)
    print("screenshots:", ", ".join(os.path.join(options.artifacts, n) for n in ("loaded.png", "failure.png")))


if __name__ == "__main__":
    end_to_end("end to end", run)
