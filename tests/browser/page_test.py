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
                lists and buttons painted on its black background; at the end the status
                line says that the program ended and offers "Start again"
  red_320       "320x240" by clicks and "Red" by a click, Down and Return on the lists,
                "Go!", Up and Right: the render canvas equals the reference pixel for
                pixel (and the reference of other keys does not); Up held with two
                auto-repeats moves three times; the arrows never scroll the page; the live
                map beside the window equals raycast-render --map for the same moment, and
                its button hides and shows it; the arrow buttons are hidden without touch,
                their button shows them, and a click on Left turns left; the close box ends
                the program with status 0
  noise_640     "Go!" untouched: a 640x480 frame in random wall colours over the start
                view; after a click beside the windows, and while another tab hides the
                page, it draws nothing and waits for input, and draws again when it is
                back in front; the status line says which at every step (choosing the
                settings, running, paused and why); the close box ends it with status 0
  lists         the lists' open parts are pop-ups of their own above the windows, under
                their boxes; a notch of the wheel on the closed resolution list picks
                "320x240", "b" in the open colour list moves to "Blue" and Escape undoes
                it, "g" on the closed list picks "Green": "Go!" then shows the 320x240
                green view
  cancel        "Cancel!" ends the program with status 0 and no render window ever opens
  error_box     with Direct3D device creation made to fail (the ?fail= hook of the tests'
                own build of the site), the program's two error boxes appear in turn, block
                it, and OK ends it with 0; the status line says that an error box waits
  failing_wait  with every WaitMessage made to fail (the tests' own build of the site), the
                program whose focus is elsewhere runs a small part of the time, not all of
                it: a wait that fails backs off instead of spinning
  no_fault_hooks  the site as it is served ignores ?fail=: asked to fail the device, the
                presents and the waits, it draws its frames with no box, waits for input
                without drawing once the focus is elsewhere, and ends with 0
  restart       after a run in random colours that moved the viewer, "Start again" runs the
                program anew in the same page: "320x240", "Red", Up and Right then give the
                frame and the map of a first run
  missing_program  the page without raycast.js says that the program stopped and why;
                once it is there, "Start again" loads it and the program runs
  phone_390     a 390x844 phone with touch (device emulation), everything by finger: the
                arrow buttons are there from the start; "Blue" by taps on the list, "Go!":
                the 640x480 window is shown smaller, whole, its close box in view, its
                canvas still 640x480; a tap on Up is one step (frame and map equal the
                references), Right held repeats and stops on release; a tap beside the
                windows pauses, a tap on the window goes on; the close box ends, "Start
                again" starts anew
  phone_320     the same on a 320x568 phone, where the settings window is shown smaller
                too: "320x240" and "Green" by taps that land only when the page maps them
                back to the program's coordinates

WORK_DIR receives the references and, after a failure, a screenshot and the console.
"""

import base64
import os
import shutil
import subprocess
import sys
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.keys import Keys

import browser_session
from browser_session import WAIT, Failure, page_address, serve, wait_for

SETTINGS = 'Raycast Demo'
RENDER = 'Zorble_Ray'

# Where the settings window's controls are, in its client coordinates (as the program
# creates them; an open list's items are 20 pixels high below the 24-pixel field).
RESOLUTION_FIELD = (110, 22)
RESOLUTION_ITEM_320 = (110, 34 + 10)
COLOUR_FIELD = (110, 52)
GO_BUTTON = (150, 92)
CANCEL_BUTTON = (255, 92)


# ---- Reading the page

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


def status(browser):
    """The status line: its state and its words."""
    return browser.execute_script(
        'const s = document.querySelector("[data-status]"); return [s.dataset.status, s.textContent]')


def expect_status(browser, state, *words):
    """The status line comes to say `state`, in a sentence with each of `words` in it."""
    wait_for(browser, 'the status "%s"' % state, lambda: status(browser)[0] == state)
    text = status(browser)[1]
    missing = [word for word in words if word.lower() not in text.lower()]
    if missing:
        raise Failure('the status "%s" says %r, without %s' % (state, text, missing))
    print('status %s: %r' % (state, text))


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
    expect_status(browser, 'ended', 'ended', 'exit status %d' % expected, 'start again')
    if not element_shown(browser, '[data-action="restart"]'):
        raise Failure('no "Start again" button at the end')
    print('program ended with status %s' % code)


def element_shown(browser, selector):
    """The element is there and takes room on the page (neither it nor a parent hidden)."""
    return browser.execute_script("""
        const e = document.querySelector(arguments[0]);
        return !!e && e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';""", selector)


def element_rect(browser, selector):
    return browser.execute_script("""
        const r = document.querySelector(arguments[0]).getBoundingClientRect();
        return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height};
    """, selector)


def read_canvas(browser, title):
    """The window's client canvas's pixels (see read_pixels)."""
    return read_pixels(browser, window_selector(title) + ' canvas.client')


def read_pixels(browser, selector):
    """The canvas's pixels as bytes, 3 per pixel (red, green, blue), row by row."""
    encoded = browser.execute_script("""
        const canvas = document.querySelector(arguments[0]);
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let text = '';
        for (let i = 0; i < data.length; i += 0x8000) {
            text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
        }
        return [canvas.width, canvas.height, btoa(text)];
    """, selector)
    width, height, rgba = encoded[0], encoded[1], base64.b64decode(encoded[2])
    rgb = bytearray(width * height * 3)
    rgb[0::3] = rgba[0::4]
    rgb[1::3] = rgba[1::4]
    rgb[2::3] = rgba[2::4]
    return width, height, bytes(rgb)


def settled(browser, read, what):
    """read() once two frames presented after the input so far give the same pixels."""
    start = presented_frames(browser)
    wait_for(browser, 'two more frames', lambda: presented_frames(browser) >= start + 2)
    previous = read()
    deadline = time.time() + WAIT
    while time.time() < deadline:
        shown = presented_frames(browser)
        wait_for(browser, 'another frame', lambda: presented_frames(browser) > shown)
        current = read()
        if current == previous:
            return current
        previous = current
    raise Failure('%s did not settle on one picture' % what)


def settled_frame(browser, title):
    """The window's canvas once it shows the same frame twice."""
    return settled(browser, lambda: read_canvas(browser, title), 'the render window')


# ---- Input as a person gives it

def click(browser, title, point):
    rect = canvas_rect(browser, title)
    if rect is None:
        raise Failure('no window "%s" to click' % title)
    actions = ActionBuilder(browser)
    actions.pointer_action.move_to_location(int(rect['left'] + point[0]), int(rect['top'] + point[1]))
    actions.pointer_action.click()
    actions.perform()


def tap_at(browser, x, y):
    """A finger put down and lifted at (x, y) of the viewport."""
    touch(browser, x, y, 0.05)


def touch(browser, x, y, seconds):
    """A finger put down at (x, y) of the viewport, held, and lifted."""
    point = [{'x': int(x), 'y': int(y), 'id': 1}]
    browser.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': point})
    time.sleep(seconds)
    browser.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})


def tap(browser, title, point):
    """A tap at a point of a window given in its client coordinates, wherever and however
    small the page shows it."""
    rect = canvas_rect(browser, title)
    if rect is None:
        raise Failure('no window "%s" to tap' % title)
    tap_at(browser, rect['left'] + (point[0] + 0.5) * rect['width'] / rect['pixelsWide'],
           rect['top'] + (point[1] + 0.5) * rect['height'] / rect['pixelsHigh'])


def tap_element(browser, selector, seconds=0.05):
    rect = element_rect(browser, selector)
    touch(browser, rect['left'] + rect['width'] / 2, rect['top'] + rect['height'] / 2, seconds)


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


def reference(renderer, work, name, *arguments, output='--out'):
    path = os.path.join(work, name + '.ppm')
    result = subprocess.run([renderer, '--program', *arguments, output, path],
                            capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        raise Failure('raycast-render could not draw the reference: %s' % result.stderr.strip())
    return read_ppm(path)


def map_reference(renderer, work, name, size, *arguments):
    """raycast-render --map for the program's last frame, at the page's scale: as many
    pixels a cell as the window's height holds 16 cells."""
    scale = int(size.split('x')[1]) // 16
    return reference(renderer, work, name + '-map', '--size', size, *arguments, '--map-scale', str(scale),
                     output='--map')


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


MAP_VIEW = 'canvas[data-view="map"]'


def settled_map(browser):
    """The map once it shows the same picture twice."""
    return settled(browser, lambda: read_pixels(browser, MAP_VIEW), 'the map')


def expect_map(browser, renderer, work, label, size, *arguments):
    """The page's live map, beside the render window, is raycast-render --map's picture of
    the same moment."""
    if not element_shown(browser, MAP_VIEW):
        raise Failure('%s: no map shown' % label)
    render, shown = element_rect(browser, window_selector(RENDER)), element_rect(browser, MAP_VIEW)
    beside = shown['left'] >= render['right'] and shown['top'] < render['bottom']
    below = shown['top'] >= render['bottom'] and shown['left'] < render['right']
    if not beside and not below:
        raise Failure('%s: the map at %s is neither beside nor below the render window at %s' % (label, shown, render))
    expect_equal(work, label + '-map', settled_map(browser), map_reference(renderer, work, label, size, *arguments))


def pad_button(key):
    return '.arrow-pad [data-key="%s"]' % key


# ---- Scenarios

def open_page(browser, server, query=''):
    browser.get(page_address(server, query))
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

    # The live map shows the moment on the screen; its button hides it and shows it again,
    # and meanwhile the frames go on as before.
    expect_map(browser, renderer, work, 'red-320-URUUU', '320x240', '--colours', 'red', '--keys', 'URUUU')
    click_element(browser, '[data-action="map"]')
    wait_for(browser, 'the map to go', lambda: not element_shown(browser, MAP_VIEW))
    frames = presented_frames(browser)
    wait_for(browser, 'frames without the map', lambda: presented_frames(browser) > frames + 2)
    click_element(browser, '[data-action="map"]')
    expect_map(browser, renderer, work, 'red-320-URUUU-again', '320x240', '--colours', 'red', '--keys', 'URUUU')
    print('the map button hides the map and shows it again; the frames go on')

    # No touch here: the arrow buttons wait behind their button, and a click on one is a
    # key press of its own (no click beside the windows).
    if element_shown(browser, pad_button('ArrowLeft')):
        raise Failure('the arrow buttons are shown on a device without touch')
    click_element(browser, '[data-action="arrows"]')
    wait_for(browser, 'the arrow buttons', lambda: element_shown(browser, pad_button('ArrowLeft')))
    click_element(browser, pad_button('ArrowLeft'))
    expect_equal(work, 'arrow-button-left', settled_frame(browser, RENDER),
                 reference(renderer, work, 'red-320-URUUUL', '--size', '320x240', '--colours', 'red',
                           '--keys', 'URUUUL'))
    expect_status(browser, 'running', 'arrow buttons')
    close_render_window(browser)


def scenario_noise_640(browser, server, renderer, work):
    open_page(browser, server)
    expect_status(browser, 'settings', 'screen size', 'Go!')
    start_render_window(browser, (640, 480))
    expect_status(browser, 'running', 'arrow keys', 'close box')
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
    click_beside_the_windows(browser)
    expect_idle(browser, 'after a click beside the windows')
    expect_status(browser, 'paused', 'paused', 'clicked beside', 'click')
    if browser.execute_script('return document.querySelector(arguments[0]).classList.contains("active")',
                              window_selector(RENDER)):
        raise Failure('the render window still shows an active caption')
    frames = presented_frames(browser)
    caption = browser.find_element('css selector', window_selector(RENDER) + ' .caption-title')
    ActionChains(browser).click(caption).perform()
    wait_for(browser, 'frames after a click on the caption', lambda: presented_frames(browser) > frames + 2)
    expect_status(browser, 'running', 'arrow keys')
    print('a click beside the windows: no frames, the program waits for input; on the caption: frames')

    # Another tab in front hides the page and takes the focus: the same. What the hidden
    # page does is noted by the page itself, as this script only reaches the tab in front.
    browser.execute_script("""
        window.testHidden = null;
        document.addEventListener('visibilitychange', () => {
            if (document.visibilityState !== 'hidden') return;
            const frames = raycastPage.presentedFrames;
            setTimeout(() => {
                const status = document.querySelector('[data-status]');
                testHidden = {framesAtHide: frames, framesLater: raycastPage.presentedFrames,
                              waitingFor: raycastPage.waitingFor, visibility: document.visibilityState,
                              status: status.dataset.status, words: status.textContent};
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
    if hidden['status'] != 'paused' or 'hidden' not in hidden['words']:
        raise Failure('the hidden page\'s status says %s: %r' % (hidden['status'], hidden['words']))
    frames = presented_frames(browser)
    wait_for(browser, 'frames after the page came back', lambda: presented_frames(browser) > frames + 2)
    expect_status(browser, 'running', 'arrow keys')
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
        expect_status(browser, 'box', 'error', 'OK')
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


def scenario_restart(browser, server, renderer, work):
    # A first run that draws random colours (the random sequence moves on) and moves the
    # viewer, then ends.
    open_page(browser, server)
    start_render_window(browser, (640, 480))
    press(browser, Keys.ARROW_UP, Keys.ARROW_UP)
    frames = presented_frames(browser)
    wait_for(browser, 'frames after the keys', lambda: presented_frames(browser) > frames + 5)
    close_render_window(browser)

    # "Start again" runs the program anew in the same page, as a reload would: the world,
    # the viewer and the random sequence start over, so the second run draws what a first
    # one does.
    browser.execute_script('window.testSamePage = true')
    click_element(browser, '[data-action="restart"]')
    wait_for(browser, 'the settings window again', lambda: window_shown(browser, SETTINGS))
    expect_status(browser, 'settings', 'screen size')
    if exit_code(browser) is not None or element_shown(browser, '[data-action="restart"]'):
        raise Failure('the page still shows the end of the first run')
    wait_for(browser, 'the settings window to wait for input', lambda: waiting_for(browser) == 'event')
    check_settings_window(browser)
    click(browser, SETTINGS, RESOLUTION_FIELD)
    click(browser, SETTINGS, RESOLUTION_ITEM_320)
    click(browser, SETTINGS, COLOUR_FIELD)
    press(browser, Keys.ARROW_DOWN, Keys.RETURN)
    start_render_window(browser, (320, 240))
    press(browser, Keys.ARROW_UP, Keys.ARROW_RIGHT)
    expect_equal(work, 'second-run', settled_frame(browser, RENDER),
                 reference(renderer, work, 'red-320-UR', '--size', '320x240', '--colours', 'red', '--keys', 'UR'))
    expect_map(browser, renderer, work, 'second-run', '320x240', '--colours', 'red', '--keys', 'UR')
    close_render_window(browser)
    if not browser.execute_script('return window.testSamePage === true'):
        raise Failure('the page was loaded again')
    print('"Start again": a fresh run in the same page')


def scenario_missing_program(browser, server, renderer, work):
    # The page without its program: it says that the program stopped, and why; once the
    # program is there, "Start again" loads it.
    site = os.path.join(work, 'site')
    source = server.RequestHandlerClass.keywords['directory']
    os.makedirs(site)
    for name in ('index.html', 'page.css', 'page.js', 'walks.js'):
        shutil.copy(os.path.join(source, name), site)
    partial = serve(site)
    try:
        browser.get(page_address(partial))
        expect_status(browser, 'stopped', 'stopped', 'raycast.js could not be loaded', 'start again')
        if not element_shown(browser, '[data-action="restart"]'):
            raise Failure('no "Start again" button after the program could not be loaded')
        for name in ('raycast.js', 'raycast.wasm'):
            shutil.copy(os.path.join(source, name), site)
        click_element(browser, '[data-action="restart"]')
        wait_for(browser, 'the settings window', lambda: window_shown(browser, SETTINGS))
        expect_status(browser, 'settings', 'screen size')
        if browser.execute_script('return document.body.dataset.stopped ?? null') is not None:
            raise Failure('the page still says that the program stopped')
        click(browser, SETTINGS, CANCEL_BUTTON)
        wait_for_exit(browser, 0)
    finally:
        partial.shutdown()


# A phone: the browser's device emulation (viewport, pixel ratio 3, touch), everything by
# finger. name -> viewport, resolution item (None: untouched), colour item, frame size,
# colour name. On the narrower one even the settings window is shown smaller, so the taps on
# its lists only land where they should when the page maps them back to the program's
# coordinates.
PHONES = {
    'phone_390': ((390, 844), None, 3, (640, 480), 'blue'),
    'phone_320': ((320, 568), 0, 2, (320, 240), 'green'),
}


def fits_the_viewport(browser, selector, what):
    rect = element_rect(browser, selector)
    width = browser.execute_script('return document.documentElement.clientWidth')
    if rect['left'] < 0 or rect['right'] > width:
        raise Failure('%s reaches past the %dpx viewport: %s' % (what, width, rect))


def expect_fitted(browser, title, size):
    """The window within the viewport's width, its canvas the program's size, shown smaller
    with its aspect kept and its pixels whole."""
    rect = canvas_rect(browser, title)
    if (rect['pixelsWide'], rect['pixelsHigh']) != size:
        raise Failure('the canvas of "%s" is %dx%d, expected %dx%d' % (title, rect['pixelsWide'],
                                                                       rect['pixelsHigh'], *size))
    if rect['width'] > size[0] or abs(rect['height'] - rect['width'] * size[1] / size[0]) > 1:
        raise Failure('"%s" is shown at %gx%g: not its %dx%d made smaller' % (title, rect['width'], rect['height'],
                                                                              *size))
    if rect['rendering'] != 'pixelated':
        raise Failure('"%s" is drawn with image-rendering: %s' % (title, rect['rendering']))
    fits_the_viewport(browser, window_selector(title), 'the window "%s"' % title)
    fits_the_viewport(browser, window_selector(title) + ' [data-action="close"]', 'the close box of "%s"' % title)
    return rect


def scenario_phone(name):
    viewport, resolution, colour, size, colour_name = PHONES[name]
    size_name = '%dx%d' % size

    def scenario(browser, server, renderer, work):
        browser.get(page_address(server))
        wait_for(browser, 'the settings window', lambda: window_shown(browser, SETTINGS))
        wait_for(browser, 'the settings window to wait for input', lambda: waiting_for(browser) == 'event')
        inner = browser.execute_script('return [innerWidth, navigator.maxTouchPoints]')
        if inner[0] != viewport[0] or inner[1] == 0:
            raise Failure('the emulated phone is %dpx wide with %d touch points' % tuple(inner))
        shown = expect_fitted(browser, SETTINGS, (350, 150))
        if (shown['width'] < 350) != (viewport[0] < 370):
            raise Failure('the settings window is shown %gpx wide in a %dpx viewport' % (shown['width'], viewport[0]))
        expect_status(browser, 'settings', 'screen size')
        # With touch, the arrow buttons are there from the start.
        if not element_shown(browser, pad_button('ArrowUp')):
            raise Failure('no arrow buttons on a device with touch')

        # The lists by touch: a tap opens one, a tap on an item takes it.
        if resolution is not None:
            tap(browser, SETTINGS, RESOLUTION_FIELD)
            wait_for(browser, 'the resolution list\'s pop-up', lambda: pop_up(browser) is not None)
            tap(browser, SETTINGS, (RESOLUTION_FIELD[0], 34 + 20 * resolution + 10))
            wait_for(browser, 'the pop-up to go', lambda: pop_up(browser) is None)
        tap(browser, SETTINGS, COLOUR_FIELD)
        wait_for(browser, 'the colour list\'s pop-up', lambda: pop_up(browser) is not None)
        tap(browser, SETTINGS, (COLOUR_FIELD[0], 64 + 20 * colour + 10))
        wait_for(browser, 'the pop-up to go', lambda: pop_up(browser) is None)
        tap(browser, SETTINGS, GO_BUTTON)
        wait_for(browser, 'the render window', lambda: window_shown(browser, RENDER))
        wait_for(browser, 'the first frames', lambda: presented_frames(browser) >= 2)
        rect = expect_fitted(browser, RENDER, size)
        if rect['width'] >= size[0]:
            raise Failure('the %s render window is not shown smaller in a %dpx viewport' % (size_name, viewport[0]))
        expect_status(browser, 'running', 'arrow buttons')
        print('%s: the %s window shown at %gx%g, whole, close box in view' % (name, size_name, rect['width'],
                                                                             rect['height']))

        # A tap on an arrow button is one key press.
        tap_element(browser, pad_button('ArrowUp'))
        keys = 'U'
        expect_equal(work, 'tap-up', settled_frame(browser, RENDER),
                     reference(renderer, work, '%s-%s' % (colour_name, keys), '--size', size_name, '--colours',
                               colour_name, '--keys', keys))
        expect_map(browser, renderer, work, 'tap-up', size_name, '--colours', colour_name, '--keys', keys)

        # Held, it repeats as a key does, and stops on release.
        tap_element(browser, pad_button('ArrowRight'), seconds=1.0)
        held = settled_frame(browser, RENDER)
        time.sleep(0.5)
        if read_canvas(browser, RENDER) != held:
            raise Failure('the view went on turning after the arrow button was released')
        for turns in range(1, 72):
            candidate = reference(renderer, work, 'held-right', '--size', size_name, '--colours', colour_name,
                                  '--keys', keys + 'R' * turns)
            if differing_pixels(held, candidate) == 0:
                break
        else:
            raise Failure('the frame after holding Right is no number of turns to the right')
        if turns < 2:
            raise Failure('holding the arrow button turned once: it did not repeat')
        keys += 'R' * turns
        print('held Right: %d turns' % turns)
        expect_map(browser, renderer, work, 'held-right', size_name, '--colours', colour_name, '--keys', keys)

        # A tap beside the windows pauses the program; a tap on the window goes on. (On the
        # page's heading: the browser moves a tap on the desktop next to a window onto the
        # window, as it does for any tap close to something that takes taps.)
        tap_element(browser, '.page-header h1')
        expect_idle(browser, 'after a tap beside the windows')
        expect_status(browser, 'paused', 'tap')
        frames = presented_frames(browser)
        tap(browser, RENDER, (size[0] // 2, size[1] // 2))
        wait_for(browser, 'frames after a tap on the window', lambda: presented_frames(browser) > frames + 2)
        expect_status(browser, 'running')

        tap_element(browser, window_selector(RENDER) + ' [data-action="close"]')
        wait_for_exit(browser, 0)
        tap_element(browser, '[data-action="restart"]')
        wait_for(browser, 'the settings window again', lambda: window_shown(browser, SETTINGS))
        expect_status(browser, 'settings')

    return scenario


SCENARIOS = {
    'red_320': scenario_red_320,
    'noise_640': scenario_noise_640,
    'lists': scenario_lists,
    'cancel': scenario_cancel,
    'error_box': scenario_error_box,
    'no_fault_hooks': scenario_no_fault_hooks,
    'failing_wait': scenario_failing_wait,
    'restart': scenario_restart,
    'missing_program': scenario_missing_program,
    **{name: scenario_phone(name) for name in PHONES},
}


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in SCENARIOS:
        print('usage: page_test.py {%s} SITE_DIR RAYCAST_RENDER WORK_DIR' % '|'.join(SCENARIOS), file=sys.stderr)
        return 2
    scenario, site, renderer, work = sys.argv[1:]
    return browser_session.run(site, renderer, work,
                               lambda browser, server: SCENARIOS[scenario](browser, server, renderer, work),
                               PHONES[scenario][0] if scenario in PHONES else None)


if __name__ == '__main__':
    sys.exit(main())
