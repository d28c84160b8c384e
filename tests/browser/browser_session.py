"""What the browser tests share: the site served from this process, headless Chromium
driven through chromedriver (python3-selenium) with a fresh profile, waits with a deadline,
and the run of one scenario with the page kept after a failure.

    run(site, renderer, work, scenario, phone=None)

checks that SITE_DIR holds a built site and RAYCAST_RENDER is there, empties WORK_DIR,
serves the site on 127.0.0.1, starts Chromium (as a phone of (width, height) if asked) and
calls scenario(browser, server); it returns the exit status, 0 when the scenario passed.
After a Failure, WORK_DIR receives a screenshot of the page and its console.
"""

import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.remote.remote_connection import RemoteConnection
from selenium.webdriver.support.ui import WebDriverWait

WAIT = 30  # seconds for anything the page should do


class Failure(Exception):
    pass


# ---- The site and the browser

class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        pass


def serve(site):
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0),
                                             functools.partial(QuietHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def page_address(server, query=''):
    return 'http://127.0.0.1:%d/index.html%s' % (server.server_address[1], query)


# Phones as the browser's device emulation makes them: viewport, pixel ratio, touch.
PHONE_USER_AGENT = ('Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) '
                    'Chrome/120.0 Mobile Safari/537.36')


def start_browser(profile, phone=None):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which('chromium') or '/usr/bin/chromium'
    arguments = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile,
                 # Small enough that the page scrolls: the arrow keys must not scroll it.
                 '--window-size=900,600']
    if phone is not None:
        width, height = phone
        options.add_experimental_option('mobileEmulation', {
            'deviceMetrics': {'width': width, 'height': height, 'pixelRatio': 3, 'touch': True},
            'userAgent': PHONE_USER_AGENT})
    if os.geteuid() == 0:
        # Chromium's sandbox refuses to run as root.
        arguments.append('--no-sandbox')
    for argument in arguments:
        options.add_argument(argument)
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    # A page too busy to answer (a program that spins) fails a command after a while
    # instead of holding the test for ever.
    RemoteConnection.set_timeout(2 * WAIT)
    service = Service(shutil.which('chromedriver') or '/usr/bin/chromedriver')
    return webdriver.Chrome(service=service, options=options)


def wait_for(browser, what, condition, seconds=WAIT):
    try:
        return WebDriverWait(browser, seconds, poll_frequency=0.05).until(lambda _: condition())
    except TimeoutException:
        raise Failure('timed out after %ds waiting for %s' % (seconds, what)) from None


# ---- One scenario's run

def run(site, renderer, work, scenario, phone=None):
    if not os.path.isfile(os.path.join(site, 'index.html')) or not os.path.isfile(os.path.join(site, 'raycast.wasm')):
        print('FAIL: no site in %s (build the web preset)' % site, file=sys.stderr)
        return 1
    if not os.access(renderer, os.X_OK):
        print('FAIL: no native raycast-render at %s (build the default preset first)' % renderer, file=sys.stderr)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    profile = tempfile.mkdtemp(prefix='raycast-browser-')
    server = serve(site)
    browser = None
    try:
        browser = start_browser(profile, phone)
        scenario(browser, server)
        return 0
    except Failure as failure:
        print('FAIL: %s' % failure, file=sys.stderr)
        if browser is not None:
            browser.save_screenshot(os.path.join(work, 'page-at-failure.png'))
            with open(os.path.join(work, 'console.txt'), 'w') as log:
                for entry in browser.get_log('browser'):
                    log.write('%s %s\n' % (entry['level'], entry['message']))
            print('page at the failure: %s/page-at-failure.png, console: %s/console.txt' % (work, work),
                  file=sys.stderr)
        return 1
    except Exception as error:
        # A command the page never answered, for one: no screenshot of a page that is busy.
        print('FAIL: %s: %s' % (type(error).__name__, error), file=sys.stderr)
        return 1
    finally:
        if browser is not None:
            try:
                browser.quit()
            except Exception:
                # The browser does not answer: end its driver, which ends the browser.
                browser.service.stop()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
