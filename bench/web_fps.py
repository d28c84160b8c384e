#!/usr/bin/python3
"""Frames per second of the browser build, in headless Chromium.

    bench/web_fps.py [--site build-web/bin] [--seconds 5] [--runs 3]

For each screen size and colouring the page is opened, the settings are chosen with clicks
on the settings window, "Go!" is pressed, and the frames the render window presents are
counted over SECONDS after a second of warm-up, with the time the program itself ran
meanwhile (its waits for the browser left out) per presented frame: casting, drawing,
Present's copy into the canvas and the message loop. The page's live map is switched off
first, so that the figures are the program's own. The medians of RUNS runs are printed
as a Markdown table. Two ways of running the browser:

  display-paced   Chromium as it comes: the page draws at the pace of its (virtual)
                  display, here 60 frames a second, and the program waits for each
                  display frame after presenting one;
  unpaced         --disable-frame-rate-limit: the browser asks for frames as fast as it
                  can make them, which shows what a frame costs the program and the page.

Not a test: the figures depend on the machine, and are written down in bench/RESULTS.md.
"""

import argparse
import functools
import http.server
import os
import shutil
import statistics
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.support.ui import WebDriverWait

# Client coordinates in the settings window: the two lists' fields and, below each, the
# centre of its first item (items are 20 pixels high under a 24-pixel field), and "Go!".
RESOLUTION_FIELD = (110, 22)
COLOUR_FIELD = (110, 52)
GO_BUTTON = (150, 92)
SIZES = {'320x240': 0, '640x480': 1}
COLOURINGS = {'noise': 0, 'red': 1}


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        pass


def start_browser(profile, unpaced):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which('chromium') or '/usr/bin/chromium'
    arguments = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile,
                 '--window-size=1000,800']
    if unpaced:
        arguments += ['--disable-frame-rate-limit', '--disable-gpu-vsync']
    if os.geteuid() == 0:
        arguments.append('--no-sandbox')
    for argument in arguments:
        options.add_argument(argument)
    return webdriver.Chrome(service=Service(shutil.which('chromedriver') or '/usr/bin/chromedriver'),
                            options=options)


def click(browser, title, point):
    rect = browser.execute_script("""
        const r = document.querySelector('#screen .window[data-title="' + arguments[0] + '"] canvas')
                  .getBoundingClientRect();
        return [r.left, r.top];""", title)
    actions = ActionBuilder(browser)
    actions.pointer_action.move_to_location(int(rect[0] + point[0]), int(rect[1] + point[1]))
    actions.pointer_action.click()
    actions.perform()


def wait(browser, script, seconds=30):
    WebDriverWait(browser, seconds, poll_frequency=0.05).until(lambda _: browser.execute_script(script))


def measure(browser, url, size, colouring, seconds):
    browser.get(url)
    wait(browser, 'return raycastPage.waitingFor === "event" && !!document.querySelector(\'[data-title="Raycast Demo"]\')')
    browser.execute_script("""
        const map = document.querySelector('[data-action="map"]');
        if (map && map.getAttribute('aria-pressed') === 'true') map.click();""")
    for field, item in ((RESOLUTION_FIELD, SIZES[size]), (COLOUR_FIELD, COLOURINGS[colouring])):
        click(browser, 'Raycast Demo', field)
        click(browser, 'Raycast Demo', (field[0], field[1] + 12 + 10 + 20 * item))
    click(browser, 'Raycast Demo', GO_BUTTON)
    wait(browser, 'return raycastPage.presentedFrames > 10')
    time.sleep(1)
    return browser.execute_async_script("""
        const seconds = arguments[0], done = arguments[arguments.length - 1];
        const frames = raycastPage.presentedFrames, ran = raycastPage.runningTime, start = performance.now();
        setTimeout(() => {
            const shown = raycastPage.presentedFrames - frames;
            done([shown * 1000 / (performance.now() - start), (raycastPage.runningTime - ran) / shown]);
        }, seconds * 1000);""", seconds)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--site', default=os.path.join(os.path.dirname(__file__), '..', 'build-web', 'bin'))
    parser.add_argument('--seconds', type=float, default=5)
    parser.add_argument('--runs', type=int, default=3)
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.site, 'raycast.wasm')):
        print('no site in %s: build it with cmake --preset web && cmake --build --preset web' % options.site,
              file=sys.stderr)
        return 1

    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0),
                                             functools.partial(QuietHandler, directory=options.site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = 'http://127.0.0.1:%d/index.html' % server.server_address[1]

    print('| Browser | Size | Colouring | frames per second | program time per frame |')
    print('|---|---|---|---:|---:|')
    for unpaced in (False, True):
        profile = tempfile.mkdtemp(prefix='raycast-bench-')
        browser = start_browser(profile, unpaced)
        browser.set_script_timeout(options.seconds + 30)
        try:
            for size in SIZES:
                for colouring in COLOURINGS:
                    runs = [measure(browser, url, size, colouring, options.seconds) for _ in range(options.runs)]
                    print('| %s | %s | %s | %.1f | %.2f ms |' % (
                        'unpaced' if unpaced else 'display-paced', size, colouring,
                        statistics.median(run[0] for run in runs), statistics.median(run[1] for run in runs)),
                        flush=True)
        finally:
            browser.quit()
            shutil.rmtree(profile, ignore_errors=True)
    server.shutdown()
    return 0


if __name__ == '__main__':
    sys.exit(main())
