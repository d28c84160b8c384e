#!/usr/bin/python3
"""The browser build's page in headless Chromium, used as a person would use it.

    page_test.py SCENARIO SITE_DIR RAYCAST_RENDER WORK_DIR

The site (SITE_DIR, build-web/bin) is served on 127.0.0.1 from this process; Chromium is
driven through chromedriver (python3-selenium), with a fresh profile and nothing fetched
from anywhere else. Clicks land at client coordinates of the program's windows, keys go
through the browser's own input pipeline. The reference frames come from the native
build's RAYCAST_RENDER --program, the whole program run headless with the same choices.

Scenarios:
  (every one)   the settings window's client area is where the program put it, with its
                lists and buttons painted on its black background
  red_320       "320x240" by clicks and "Red" by a click, Down and Return on the lists,
                "Go!", Up and Right: the render canvas equals the reference pixel for
                pixel (and the reference of other keys does not); Up held with two
                auto-repeats moves three times; the arrows never scroll the page; the
                close box ends the program with status 0
  noise_640     "Go!" untouched: a 640x480 frame in random wall colours over the start
                view; after a click beside the windows, and while another tab hides the
                page, it draws nothing and waits for input, and draws again when it is
                back in front; the close box ends the program with status 0
  lists         the lists' open parts are pop-ups of their own above the windows, under
                their boxes; a notch of the wheel on the closed resolution list picks
                "320x240", "b" in the open colour list moves to "Blue" and Escape undoes
                it, "g" on the closed list picks "Green": "Go!" then shows the 320x240
                green view
  cancel        "Cancel!" ends the program with status 0 and no render window ever opens
  error_box     with Direct3D device creation made to fail (the ?fail= hook of the tests'
                own build of the site), the program's two error boxes appear in turn, block
                it, and OK ends it with 0
  failing_wait  with every WaitMessage made to fail (the tests' own build of the site), the
                program whose focus is elsewhere runs a small part of the time, not all of
                it: a wait that fails backs off instead of spinning
  no_fault_hooks  the site as it is served ignores ?fail=: asked to fail the device, the
                presents and the waits, it draws its frames with no box, waits for input
                without drawing once the focus is elsewhere, and ends with 0

WORK_DIR receives the references and, after a failure, a screenshot and the console.
"""

import base64
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.remote.remote_connection import RemoteConnection
from selenium.webdriver.support.ui import WebDriverWait

SETTINGS = 'Raycast Demo'
RENDER = 'Zorble_Ray'
WAIT = 30  # seconds for anything the page should do

# Where the settings window's controls are, in its client coordinates (as the program
# creates them; an open list's items are 20 pixels high below the 24-pixel field).
RESOLUTION_FIELD = (110, 22)
RESOLUTION_ITEM_320 = (110, 34 + 10)
COLOUR_FIELD = (110, 52)
GO_BUTTON = (150, 92)
CANCEL_BUTTON = (255, 92)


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


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which('chromium') or '/usr/bin/chromium'
    arguments = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile,
                 # Small enough that the page scrolls: the arrow keys must not scroll it.
                 '--window-size=900,600']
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


# ---- Reading the page

def wait_for(browser, what, condition, seconds=WAIT):
    try:
        return WebDriverWait(browser, seconds, poll_frequency=0.05).until(lambda _: condition())
    except TimeoutException:
        raise Failure('timed out after %ds waiting for %s' % (seconds, what)) from None


def window_selector(title):
    return '#screen .window[data-title="%s"]' % title


def window_shown(browser, title):
    return browser.execute_script(
        'const w = document.querySelector(arguments[0]); return !!w && !w.hidden;', window_selector(title))


def canvas_rect(browser, title):
    return browser.execute_script("""
        const canvas = document.querySelector(arguments[0] + ' canvas.client');
        if (!canvas) return null;
        const r = canvas.getBoundingClientRect();
        return {left: r.left, top: r.top, width: r.width, height: r.height,
                pixelsWide: canvas.width, pixelsHigh: canvas.height,
                rendering: getComputedStyle(canvas).imageRendering};
    """, window_selector(title))


def presented_frames(browser):
    return browser.execute_script('return raycastPage.presentedFrames')


def waiting_for(browser):
    return browser.execute_script('return raycastPage.waitingFor')


def exit_code(browser):
    return browser.execute_script('return document.body.dataset.exitCode ?? null')


def wait_for_exit(browser, expected):
    wait_for(browser, 'the program to end',
             lambda: exit_code(browser) is not None or browser.execute_script(
                 'return document.body.dataset.stopped ?? null') is not None)
    stopped = browser.execute_script('return document.body.dataset.stopped ?? null')
    if stopped is not None:
        raise Failure('the program stopped: %s' % stopped)
    code = exit_code(browser)
    if code != str(expected):
        raise Failure('the program ended with status %s, expected %d' % (code, expected))
    status = browser.find_element('id', 'status').text
    if 'ended' not in status:
        raise Failure('the page does not say that the program ended: %r' % status)
    print('program ended with status %s' % code)


def read_canvas(browser, title):
    """The canvas's pixels as bytes, 3 per pixel (red, green, blue), row by row."""
    encoded = browser.execute_script("""
        const canvas = document.querySelector(arguments[0] + ' canvas.client');
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let text = '';
        for (let i = 0; i < data.length; i += 0x8000) {
            text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
        }
        return [canvas.width, canvas.height, btoa(text)];
    """, window_selector(title))
    width, height, rgba = encoded[0], encoded[1], base64.b64decode(encoded[2])
    rgb = bytearray(width * height * 3)
    rgb[0::3] = rgba[0::4]
    rgb[1::3] = rgba[1::4]
    rgb[2::3] = rgba[2::4]
    return width, height, bytes(rgb)


def settled_frame(browser, title):
    """The canvas once two frames presented after the input so far show the same pixels."""
    start = presented_frames(browser)
    wait_for(browser, 'two more frames', lambda: presented_frames(browser) >= start + 2)
    previous = read_canvas(browser, title)
    deadline = time.time() + WAIT
    while time.time() < deadline:
        shown = presented_frames(browser)
        wait_for(browser, 'another frame', lambda: presented_frames(browser) > shown)
        current = read_canvas(browser, title)
        if current == previous:
            return current
        previous = current
    raise Failure('the render window did not settle on one frame')


# ---- Input as a person gives it

def click(browser, title, point):
    rect = canvas_rect(browser, title)
    if rect is None:
        raise Failure('no window "%s" to click' % title)
    actions = ActionBuilder(browser)
    actions.pointer_action.move_to_location(int(rect['left'] + point[0]), int(rect['top'] + point[1]))
    actions.pointer_action.click()
    actions.perform()


def click_element(browser, selector):
    element = browser.find_element('css selector', selector)
    ActionChains(browser).click(element).perform()


def turn_wheel(browser, title, point, notches):
    """The wheel turned over a point of a window, away from the user for positive notches."""
    rect = canvas_rect(browser, title)
    for _ in range(abs(notches)):
        browser.execute_cdp_cmd('Input.dispatchMouseEvent', {
            'type': 'mouseWheel', 'x': int(rect['left'] + point[0]), 'y': int(rect['top'] + point[1]),
            'deltaX': 0, 'deltaY': -100 if notches > 0 else 100})


def press(browser, *keys):
    for key in keys:
        ActionChains(browser).send_keys(key).perform()


def hold_with_repeats(browser, key, code, virtual_key, repeats):
    """A key held down long enough for the keyboard to repeat it, then released."""
    for repeat in [False] + [True] * repeats:
        browser.execute_cdp_cmd('Input.dispatchKeyEvent', {
            'type': 'rawKeyDown', 'key': key, 'code': code, 'windowsVirtualKeyCode': virtual_key,
            'autoRepeat': repeat})
    browser.execute_cdp_cmd('Input.dispatchKeyEvent', {
        'type': 'keyUp', 'key': key, 'code': code, 'windowsVirtualKeyCode': virtual_key})


# ---- Reference frames

def read_ppm(path):
    with open(path, 'rb') as file:
        data = file.read()
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    if fields[0] != b'P6' or fields[3] != b'255':
        raise Failure('%s is not an 8-bit binary PPM' % path)
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + width * height * 3]
    return width, height, pixels


def reference(renderer, work, name, *arguments):
    path = os.path.join(work, name + '.ppm')
    result = subprocess.run([renderer, '--program', *arguments, '--out', path],
                            capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        raise Failure('raycast-render could not draw the reference: %s' % result.stderr.strip())
    return read_ppm(path)


def differing_pixels(a, b):
    if a[:2] != b[:2]:
        return None
    pixels_a, pixels_b = a[2], b[2]
    return sum(1 for i in range(0, len(pixels_a), 3) if pixels_a[i:i + 3] != pixels_b[i:i + 3])


def write_ppm(path, frame):
    with open(path, 'wb') as file:
        file.write(b'P6\n%d %d\n255\n' % (frame[0], frame[1]))
        file.write(frame[2])


def expect_equal(work, label, frame, expected):
    differing = differing_pixels(frame, expected)
    if differing != 0:
        write_ppm(os.path.join(work, label + '-canvas.ppm'), frame)
        if differing is None:
            raise Failure('%s: the canvas is %dx%d, the reference %dx%d' % (label, *frame[:2], *expected[:2]))
        raise Failure('%s: %d pixels differ from the reference (canvas kept in %s)' % (label, differing, work))
    print('%s: the canvas equals the reference' % label)


# ---- Scenarios

def open_page(browser, server, query=''):
    browser.get('http://127.0.0.1:%d/index.html%s' % (server.server_address[1], query))
    # Every window ever added, for the scenarios that check one never appeared.
    browser.execute_script("""
        window.testWindowsSeen = [];
        new MutationObserver((records) => {
            for (const record of records)
                for (const node of record.addedNodes)
                    if (node.dataset && node.dataset.title) testWindowsSeen.push(node.dataset.title);
        }).observe(document.body, {childList: true, subtree: true});
    """)
    wait_for(browser, 'the settings window', lambda: window_shown(browser, SETTINGS))
    wait_for(browser, 'the settings window to wait for input', lambda: waiting_for(browser) == 'event')
    check_settings_window(browser)


def client_area_on_screen(browser, title):
    """[x, y, width, height] of the window's client area on the page's screen."""
    return browser.execute_script("""
        const c = document.querySelector(arguments[0] + ' canvas').getBoundingClientRect();
        const s = document.getElementById('screen').getBoundingClientRect();
        return [c.left - s.left, c.top - s.top, c.width, c.height];""", window_selector(title))


def mean_brightness(frame, left, top, width, height):
    frame_width, _, pixels = frame
    total = 0
    for y in range(top, top + height):
        row = pixels[(y * frame_width + left) * 3:(y * frame_width + left + width) * 3]
        total += sum(row)
    return total / (width * height * 3 * 255)


def check_settings_window(browser):
    """Where the program asked for them: its client area at the screen's origin, the two
    lists and the two buttons painted light on the class's black background."""
    at = client_area_on_screen(browser, SETTINGS)
    if at != [0, 0, 350, 150]:
        raise Failure('the settings window\'s client area is %s, expected 350x150 at the screen\'s origin' % at)
    frame = read_canvas(browser, SETTINGS)
    for name, left, top, width, height in [('resolution list', 10, 10, 200, 24), ('colour list', 10, 40, 200, 24),
                                           ('"Go!"', 100, 80, 100, 25), ('"Cancel!"', 205, 80, 100, 25)]:
        if mean_brightness(frame, left, top, width, height) < 0.5:
            raise Failure('no %s painted at (%d, %d)' % (name, left, top))
    for name, left, top, width, height in [('left of the buttons', 10, 80, 80, 25),
                                           ('right of the lists', 220, 10, 100, 50)]:
        if mean_brightness(frame, left, top, width, height) != 0:
            raise Failure('the background %s is not black' % name)


def start_render_window(browser, size):
    click(browser, SETTINGS, GO_BUTTON)
    wait_for(browser, 'the render window', lambda: window_shown(browser, RENDER))
    if window_shown(browser, SETTINGS):
        raise Failure('"Go!" left the settings window open')
    rect = canvas_rect(browser, RENDER)
    if (rect['pixelsWide'], rect['pixelsHigh']) != size or (rect['width'], rect['height']) != size:
        raise Failure('the render canvas is %dx%d pixels shown at %gx%g, expected %dx%d 1:1'
                      % (rect['pixelsWide'], rect['pixelsHigh'], rect['width'], rect['height'], *size))
    if rect['rendering'] != 'pixelated':
        raise Failure('the render canvas is drawn with image-rendering: %s' % rect['rendering'])
    if client_area_on_screen(browser, RENDER)[:2] != [0, 0]:
        raise Failure('the render window is at %s, not at the screen\'s origin where the program put it'
                      % client_area_on_screen(browser, RENDER)[:2])
    if rect['left'] != int(rect['left']) or rect['top'] != int(rect['top']):
        raise Failure('the render canvas sits between pixels, at (%g, %g)' % (rect['left'], rect['top']))
    wait_for(browser, 'the first frames', lambda: presented_frames(browser) >= 2)


def expect_idle(browser, when):
    """The program waits for input and presents nothing."""
    wait_for(browser, 'the program to wait for input ' + when, lambda: waiting_for(browser) == 'event')
    frames = presented_frames(browser)
    time.sleep(0.5)
    if presented_frames(browser) != frames or waiting_for(browser) != 'event':
        raise Failure('the program went on drawing ' + when)


def close_render_window(browser):
    click_element(browser, window_selector(RENDER) + ' [data-action="close"]')
    wait_for_exit(browser, 0)
    if browser.execute_script('return document.querySelectorAll("#screen .window").length') != 0:
        raise Failure('windows are left on the page after the end')


def scenario_red_320(browser, server, renderer, work):
    open_page(browser, server)
    click(browser, SETTINGS, RESOLUTION_FIELD)
    click(browser, SETTINGS, RESOLUTION_ITEM_320)
    # The colour list opens on a click; Down moves from "Zorble Colors" to "Red", Return takes it.
    click(browser, SETTINGS, COLOUR_FIELD)
    press(browser, Keys.ARROW_DOWN, Keys.RETURN)
    start_render_window(browser, (320, 240))

    scrolled_before = browser.execute_script('return [window.scrollX, window.scrollY, document.documentElement.scrollHeight > innerHeight]')
    if not scrolled_before[2]:
        raise Failure('the page is not taller than the window: the scrolling check would prove nothing')
    press(browser, Keys.ARROW_UP, Keys.ARROW_RIGHT)
    frame = settled_frame(browser, RENDER)
    expect_equal(work, 'up-right', frame, reference(renderer, work, 'red-320-UR', '--size', '320x240',
                                                     '--colours', 'red', '--keys', 'UR'))
    # The comparison sees the keys: the frame before the last key is another one.
    if differing_pixels(frame, reference(renderer, work, 'red-320-U', '--size', '320x240', '--colours', 'red',
                                         '--keys', 'U')) == 0:
        raise Failure('the reference for Up alone equals the frame: the keys are not what is compared')
    scrolled_after = browser.execute_script('return [window.scrollX, window.scrollY]')
    if scrolled_after != scrolled_before[:2]:
        raise Failure('the arrow keys scrolled the page from %s to %s' % (scrolled_before[:2], scrolled_after))

    # Held, the key repeats: each repeat is one more step, as on the desktop.
    hold_with_repeats(browser, 'ArrowUp', 'ArrowUp', 38, 2)
    expect_equal(work, 'held-up', settled_frame(browser, RENDER),
                 reference(renderer, work, 'red-320-URUUU', '--size', '320x240', '--colours', 'red',
                           '--keys', 'URUUU'))
    close_render_window(browser)


def scenario_noise_640(browser, server, renderer, work):
    open_page(browser, server)
    start_render_window(browser, (640, 480))
    width, height, pixels = read_canvas(browser, RENDER)
    mask_width, mask_height, mask = reference(renderer, work, 'red-640', '--size', '640x480', '--colours', 'red')
    if (width, height) != (mask_width, mask_height):
        raise Failure('the canvas is %dx%d, expected %dx%d' % (width, height, mask_width, mask_height))
    # Black and white exactly where the solid-red view has them; every wall pixel a random
    # colour whose components stay below 255, and many different ones.
    colours = set()
    for i in range(0, len(pixels), 3):
        shown, expected = pixels[i:i + 3], mask[i:i + 3]
        if expected in (b'\x00\x00\x00', b'\xff\xff\xff'):
            if shown != expected:
                raise Failure('pixel %d is %s where the view has %s' % (i // 3, shown.hex(), expected.hex()))
        else:
            if max(shown) == 255:
                raise Failure('wall pixel %d is %s: a component of 255' % (i // 3, shown.hex()))
            colours.add(shown)
    bottom_row = pixels[(height - 1) * width * 3:]
    if bottom_row != b'\xff' * (width * 3):
        raise Failure('the bottom row is not the white panel')
    if len(colours) < 1000:
        raise Failure('only %d different wall colours: not random colours per pixel' % len(colours))
    print('noise frame: %d wall colours, black and white where the view has them' % len(colours))

    # A click beside the windows is a click on the desktop: the program loses the focus,
    # stops drawing and waits for input; a click on its caption brings it back.
    desktop = browser.execute_script("""
        const r = document.getElementById('desktop').getBoundingClientRect();
        return [r.right - 20, r.top + 20];""")
    actions = ActionBuilder(browser)
    actions.pointer_action.move_to_location(int(desktop[0]), int(desktop[1]))
    actions.pointer_action.click()
    actions.perform()
    expect_idle(browser, 'after a click beside the windows')
    if browser.execute_script('return document.querySelector(arguments[0]).classList.contains("active")',
                              window_selector(RENDER)):
        raise Failure('the render window still shows an active caption')
    frames = presented_frames(browser)
    caption = browser.find_element('css selector', window_selector(RENDER) + ' .caption-title')
    ActionChains(browser).click(caption).perform()
    wait_for(browser, 'frames after a click on the caption', lambda: presented_frames(browser) > frames + 2)
    print('a click beside the windows: no frames, the program waits for input; on the caption: frames')

    # Another tab in front hides the page and takes the focus: the same. What the hidden
    # page does is noted by the page itself, as this script only reaches the tab in front.
    browser.execute_script("""
        window.testHidden = null;
        document.addEventListener('visibilitychange', () => {
            if (document.visibilityState !== 'hidden') return;
            const frames = raycastPage.presentedFrames;
            setTimeout(() => {
                testHidden = {framesAtHide: frames, framesLater: raycastPage.presentedFrames,
                              waitingFor: raycastPage.waitingFor, visibility: document.visibilityState};
            }, 500);
        });""")
    page = browser.current_window_handle
    browser.switch_to.new_window('tab')
    time.sleep(2)
    browser.close()
    browser.switch_to.window(page)
    hidden = browser.execute_script('return testHidden')
    if hidden is None or hidden['visibility'] != 'hidden':
        raise Failure('the page was not hidden behind another tab long enough to look: %s' % hidden)
    if hidden['framesLater'] != hidden['framesAtHide'] or hidden['waitingFor'] != 'event':
        raise Failure('the hidden page went on: %s' % hidden)
    frames = presented_frames(browser)
    wait_for(browser, 'frames after the page came back', lambda: presented_frames(browser) > frames + 2)
    print('hidden behind another tab: no frames, the program waits for input; in front again: frames')
    close_render_window(browser)


def pop_up(browser):
    """The open list's pop-up: where it is on the screen, whether it sits inside a window's
    element, and the colours of its first and fourth rows right of their texts; None when
    none is shown."""
    return browser.execute_script("""
        const popUps = document.querySelectorAll('#screen canvas.pop-up');
        if (popUps.length !== 1) return popUps.length ? {count: popUps.length} : null;
        const p = popUps[0];
        const r = p.getBoundingClientRect(), s = document.getElementById('screen').getBoundingClientRect();
        const colour = (x, y) => Array.from(p.getContext('2d').getImageData(x, y, 1, 1).data.slice(0, 3));
        return {count: 1, at: [r.left - s.left, r.top - s.top, r.width, r.height],
                inWindow: !!p.closest('.window'), colours: [colour(150, 10), colour(150, 70)]};
    """)


def scenario_lists(browser, server, renderer, work):
    open_page(browser, server)
    # Each list opens as a pop-up of its own, directly under its box: 20 pixels a row.
    click(browser, SETTINGS, RESOLUTION_FIELD)
    wait_for(browser, 'the resolution list\'s pop-up', lambda: pop_up(browser) is not None)
    shown = pop_up(browser)
    if shown['at'] != [10, 34, 200, 40] or shown['inWindow']:
        raise Failure('the resolution list\'s pop-up is %s' % shown)
    press(browser, Keys.ESCAPE)
    wait_for(browser, 'the pop-up to go', lambda: pop_up(browser) is None)
    # The closed list keeps the focus: a notch away from the user is the item above.
    turn_wheel(browser, SETTINGS, RESOLUTION_FIELD, 1)

    # In the open colour list "b" moves the highlight to "Blue", the fourth row; Escape
    # takes the list back to "Zorble Colors".
    click(browser, SETTINGS, COLOUR_FIELD)
    wait_for(browser, 'the colour list\'s pop-up', lambda: pop_up(browser) is not None)
    shown = pop_up(browser)
    if shown['at'] != [10, 64, 200, 80]:
        raise Failure('the colour list\'s pop-up is %s' % shown)
    white, selection = [255, 255, 255], [0x0A, 0x24, 0x6A]
    if shown['colours'] != [selection, white]:
        raise Failure('the colour list opened with another highlight: %s' % shown)
    press(browser, 'b')
    wait_for(browser, '"Blue" highlighted', lambda: (pop_up(browser) or {}).get('colours') == [white, selection])
    press(browser, Keys.ESCAPE)
    wait_for(browser, 'the pop-up to go', lambda: pop_up(browser) is None)
    press(browser, 'g')
    print('pop-ups under the boxes; the wheel and letters move the lists')

    start_render_window(browser, (320, 240))
    expect_equal(work, 'green-320', settled_frame(browser, RENDER),
                 reference(renderer, work, 'green-320', '--size', '320x240', '--colours', 'green'))
    close_render_window(browser)


def scenario_cancel(browser, server, renderer, work):
    open_page(browser, server)
    click(browser, SETTINGS, CANCEL_BUTTON)
    wait_for_exit(browser, 0)
    seen = browser.execute_script('return testWindowsSeen')
    if RENDER in seen:
        raise Failure('a render window opened after "Cancel!"')


def message_box(browser, caption):
    selector = '.message-box[data-title="%s"]' % caption
    wait_for(browser, 'the box "%s"' % caption,
             lambda: browser.execute_script('return !!document.querySelector(arguments[0])', selector))
    return selector


def scenario_error_box(browser, server, renderer, work):
    open_page(browser, server, '?fail=CreateDevice')
    click(browser, SETTINGS, GO_BUTTON)
    expected_boxes = [('Error !', 'Error couldnt create Device.\n'),
                      ('Error Exception Thrown!', 'Error initalizing Direct3D!')]
    for caption, text in expected_boxes:
        selector = message_box(browser, caption)
        shown = browser.execute_script(
            'return document.querySelector(arguments[0] + " .message-text").textContent', selector)
        if shown != text:
            raise Failure('the box "%s" says %r, expected %r' % (caption, shown, text))
        # Modal: the program waits for the box and nothing else.
        time.sleep(0.2)
        if waiting_for(browser) != 'box' or exit_code(browser) is not None:
            raise Failure('the program did not wait for the box "%s"' % caption)
        click_element(browser, selector + ' [data-action="ok"]')
        print('box "%s": %r, dismissed with OK' % (caption, shown))
    wait_for_exit(browser, 0)


def click_beside_the_windows(browser):
    desktop = browser.execute_script("""
        const r = document.getElementById('desktop').getBoundingClientRect();
        return [r.right - 20, r.top + 20];""")
    actions = ActionBuilder(browser)
    actions.pointer_action.move_to_location(int(desktop[0]), int(desktop[1]))
    actions.pointer_action.click()
    actions.perform()


def scenario_failing_wait(browser, server, renderer, work):
    open_page(browser, server, '?fail=WaitMessage')
    start_render_window(browser, (640, 480))
    click_beside_the_windows(browser)
    frames = presented_frames(browser)
    start = browser.execute_script('return [raycastPage.runningTime, performance.now()]')
    time.sleep(2)
    end = browser.execute_script('return [raycastPage.runningTime, performance.now()]')
    ran, elapsed = end[0] - start[0], end[1] - start[1]
    if presented_frames(browser) != frames:
        raise Failure('the program went on drawing with the focus elsewhere')
    # Spinning, the program runs all the time but for the page's turns every 100 ms.
    if ran > elapsed / 4:
        raise Failure('the program ran %.0f ms of %.0f ms while its waits failed: it spins' % (ran, elapsed))
    print('waits failing: the program ran %.0f ms of %.0f ms' % (ran, elapsed))
    close_render_window(browser)


def scenario_no_fault_hooks(browser, server, renderer, work):
    open_page(browser, server, '?fail=CreateDevice,Present,WaitMessage,MessageBoxA')
    start_render_window(browser, (640, 480))
    if browser.execute_script('return document.querySelectorAll(".message-box").length') != 0:
        raise Failure('a box appeared on the served page asked to fail')
    # The frame loop's wait: with the focus elsewhere the program sleeps in it.
    click_beside_the_windows(browser)
    expect_idle(browser, 'after a click beside the windows')
    print('?fail= ignored: frames, no box, and the program waits for input without drawing')
    close_render_window(browser)


SCENARIOS = {
    'red_320': scenario_red_320,
    'noise_640': scenario_noise_640,
    'lists': scenario_lists,
    'cancel': scenario_cancel,
    'error_box': scenario_error_box,
    'no_fault_hooks': scenario_no_fault_hooks,
    'failing_wait': scenario_failing_wait,
}


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in SCENARIOS:
        print('usage: page_test.py {%s} SITE_DIR RAYCAST_RENDER WORK_DIR' % '|'.join(SCENARIOS), file=sys.stderr)
        return 2
    scenario, site, renderer, work = sys.argv[1:]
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
        browser = start_browser(profile)
        SCENARIOS[scenario](browser, server, renderer, work)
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


if __name__ == '__main__':
    sys.exit(main())
