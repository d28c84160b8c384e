#!/usr/bin/python3
"""Walks in the browser build's page, in headless Chromium (the helpers of page_test.py).

    walk_page_test.py SCENARIO SITE_DIR RAYCAST_RENDER WORK_DIR [WALK_DIR]

Scenarios:
  golden    every golden walk of WALK_DIR (tests/walks/data) given to the page's file
            chooser (data-action="load-walk"): the page replays it, the program ends as
            the walk does, and every presented frame's digest is the one recorded with it
  recorded  a run played in the page (320x240 picked by clicks, Go!, keys, a key held
            with repeats, a wheel notch, the focus away and back, the close box) saved
            with the page's link (data-action="save-walk"): RAYCAST_RENDER --replay gives
            the walk the digests the browser's frames had, frame for frame
  restarted after a golden walk replayed in the page, "Start again" runs the program anew,
            replaying nothing: Go!, keys and the close box, saved with the link, give a
            walk of that run alone, which RAYCAST_RENDER --replay plays to the browser's
            digests
  refused   a walk cut short is refused with one line on the page and exit status 2;
            no window ever opens; a walk for a window that never opens stops the program
            with one line on the page and status 2
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_session  # noqa: E402
import page_test  # noqa: E402
from browser_session import Failure, page_address, wait_for  # noqa: E402
from page_test import (RENDER, SETTINGS, RESOLUTION_FIELD, RESOLUTION_ITEM_320, GO_BUTTON,  # noqa: E402
                       click, click_element, exit_code, hold_with_repeats, press, turn_wheel, wait_for_exit,
                       window_selector, window_shown)
from selenium.webdriver.common.keys import Keys  # noqa: E402


def browser_digests(browser):
    return browser.execute_script('return raycastWalks.digests.slice()')


def give_walk(browser, server, path):
    """Loads the page, chooses the walk, and waits for the page loaded again to take it."""
    browser.get(page_address(server, '?digests'))
    wait_for(browser, 'the settings window', lambda: window_shown(browser, SETTINGS))
    browser.execute_script('window.beforeTheWalk = true')
    browser.find_element('css selector', '[data-action="load-walk"]').send_keys(os.path.abspath(path))
    wait_for(browser, 'the page to load again with the walk',
             lambda: browser.execute_script('return window.beforeTheWalk === undefined && '
                                            '!!window.raycastWalks'))


def scenario_golden(browser, server, renderer, work, walks):
    names = sorted(name[:-len('.walk')] for name in os.listdir(walks) if name.endswith('.walk'))
    if not names:
        raise Failure('no golden walks in %s' % walks)
    for name in names:
        give_walk(browser, server, os.path.join(walks, name + '.walk'))
        wait_for_exit(browser, 0)
        walk_state = browser.execute_script('return document.body.dataset.walk ?? null')
        if walk_state != 'replayed':
            raise Failure('%s: the page says the walk was %s: %r' % (
                name, walk_state, browser.find_element('id', 'walk-status').text))
        with open(os.path.join(walks, name + '.digests')) as file:
            expected = file.read().splitlines()
        got = browser_digests(browser)
        if got != expected:
            with open(os.path.join(work, name + '.browser-digests'), 'w') as file:
                file.write('\n'.join(got) + '\n')
            first = next((i for i, (a, b) in enumerate(zip(got, expected)) if a != b), min(len(got), len(expected)))
            raise Failure('%s: the browser presented %d frames, the walk %d; first difference at line %d' % (
                name, len(got), len(expected), first + 1))
        print('%s: %d frames with the recorded digests' % (name, len(got)))


def save_and_replay(browser, renderer, work, needed_lines):
    """The run's walk from the page's save link, replayed by RAYCAST_RENDER: its digests
    must be the browser's, frame for frame. Returns the walk and the digests."""
    click_element(browser, '[data-action="save-walk"]')
    text = browser.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const link = document.querySelector('[data-action="save-walk"]');
        if (!link.href.startsWith('blob:')) { done('no walk behind the link: ' + link.href); return; }
        fetch(link.href).then((r) => r.text()).then(done, (e) => done('fetch failed: ' + e));""")
    if not text.startswith('raycast-walk 1\n'):
        raise Failure('the saved walk is not a walk: %r' % text[:200])
    walk_path = os.path.join(work, 'browser.walk')
    with open(walk_path, 'w') as file:
        file.write(text)
    for needed in needed_lines:
        if needed not in text:
            raise Failure('the saved walk has no line with %r (kept in %s)' % (needed, walk_path))
    digests_path = os.path.join(work, 'native.digests')
    result = subprocess.run([renderer, '--replay', walk_path, '--digests', digests_path],
                            capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        raise Failure('raycast-render could not replay the browser\'s walk: %s' % result.stderr.strip())
    with open(digests_path) as file:
        native = file.read().splitlines()
    got = browser_digests(browser)
    if native != got:
        with open(os.path.join(work, 'browser.digests'), 'w') as file:
            file.write('\n'.join(got) + '\n')
        raise Failure('the browser presented %d frames, the native replay %d, not all the same (kept in %s)' % (
            len(got), len(native), work))
    print('the browser\'s walk (%d lines) replays natively to its %d frames' % (text.count('\n'), len(got)))
    return text, got


def scenario_recorded(browser, server, renderer, work, walks):
    browser.get(page_address(server, '?digests'))
    wait_for(browser, 'the settings window', lambda: window_shown(browser, SETTINGS))
    wait_for(browser, 'the settings window to wait for input',
             lambda: page_test.waiting_for(browser) == 'event')
    click(browser, SETTINGS, RESOLUTION_FIELD)
    click(browser, SETTINGS, RESOLUTION_ITEM_320)
    click(browser, SETTINGS, GO_BUTTON)
    wait_for(browser, 'the render window', lambda: window_shown(browser, RENDER))
    click(browser, RENDER, (160, 120))
    press(browser, Keys.ARROW_UP, Keys.ARROW_LEFT, Keys.ARROW_UP)
    hold_with_repeats(browser, 'ArrowUp', 'ArrowUp', 38, 4)
    turn_wheel(browser, RENDER, (100, 100), 1)
    # Beside the windows: the page keeps the keys, the program loses the focus.
    browser.execute_script('document.querySelector(".page-footer").dispatchEvent('
                           'new PointerEvent("pointerdown", {bubbles: true}))')
    click(browser, RENDER, (50, 50))
    press(browser, Keys.ARROW_RIGHT, Keys.ARROW_DOWN)
    shown = page_test.presented_frames(browser)
    wait_for(browser, 'a few more frames', lambda: page_test.presented_frames(browser) >= shown + 5)
    click_element(browser, window_selector(RENDER) + ' [data-action="close"]')
    wait_for_exit(browser, 0)

    # Saved after the end, the walk holds the close too: the whole run.
    text, got = save_and_replay(browser, renderer, work, (' key down 0x26 0x48 extended repeat', ' wheel 120 ',
                                                          ' focus - lost', ' close "Zorble_Ray"'))
    if len(set(line.split()[2] for line in got)) < 4:
        raise Failure('the run shows fewer than four different frames: the keys did not reach it')


def scenario_restarted(browser, server, renderer, work, walks):
    # A replayed walk, then "Start again": a fresh program that plays no walk but is
    # recorded from its own start, so that its walk holds only that run.
    give_walk(browser, server, os.path.join(walks, 'settings-mouse.walk'))
    wait_for_exit(browser, 0)
    replayed = len(browser_digests(browser))
    click_element(browser, '[data-action="restart"]')
    wait_for(browser, 'the settings window again', lambda: window_shown(browser, SETTINGS))
    if exit_code(browser) is not None:
        raise Failure('the page still shows the end of the replayed run')
    if browser.execute_script('return document.body.dataset.walk ?? null') is not None or \
            browser.find_element('id', 'walk-status').text:
        raise Failure('the run started again still says it replays a walk: %r' %
                      browser.find_element('id', 'walk-status').text)
    wait_for(browser, 'the settings window to wait for input',
             lambda: page_test.waiting_for(browser) == 'event')
    click(browser, SETTINGS, GO_BUTTON)
    wait_for(browser, 'the render window', lambda: window_shown(browser, RENDER))
    click(browser, RENDER, (160, 120))
    press(browser, Keys.ARROW_UP, Keys.ARROW_RIGHT, Keys.ARROW_UP)
    shown = page_test.presented_frames(browser)
    wait_for(browser, 'a few more frames', lambda: page_test.presented_frames(browser) >= shown + 5)
    click_element(browser, window_selector(RENDER) + ' [data-action="close"]')
    wait_for_exit(browser, 0)
    text, got = save_and_replay(browser, renderer, work, (' key down 0x26 ', ' close "Zorble_Ray"'))
    if text.count('raycast-walk 1\n') != 1 or text.count(' close "') != 1:
        raise Failure('the walk of the run started again holds more than that run')
    print('started again after a replay of %d frames: a walk of its own, %d frames' % (replayed, len(got)))


def refused_walk(browser, server, work, name, text):
    """Gives the page a walk it must not play to the end: the program ends with status 2,
    and the page's line about the walk is returned."""
    path = os.path.join(work, name)
    with open(path, 'w') as file:
        file.write(text)
    give_walk(browser, server, path)
    wait_for_exit(browser, 2)
    return browser.find_element('id', 'walk-status').text


def scenario_refused(browser, server, renderer, work, walks):
    status = refused_walk(browser, server, work, 'cut.walk', 'raycast-walk 1\n0 focus "Raycast Demo" gained\n')
    if status != 'The walk was refused: cut short: it has no \'end\' line':
        raise Failure('the page says %r' % status)
    if browser.execute_script('return document.body.dataset.walk') != 'refused':
        raise Failure('the page does not mark the walk refused')
    if browser.execute_script('return document.querySelectorAll("#screen .window").length') != 0:
        raise Failure('a window opened for a refused walk')
    print('refused: %s' % status)

    # A walk that reads well but asks for a window the program never opens stops there.
    status = refused_walk(browser, server, work, 'elsewhere.walk', 'raycast-walk 1\n0 close "Elsewhere"\nend 0\n')
    expected = ('The walk stopped: the replay cannot go on as recorded: the program waits for input in '
                'GetMessageA, and the walk\'s next event is for the window "Elsewhere", which is not open')
    if status != expected:
        raise Failure('for a walk that cannot be played the page says %r' % status)
    print('stopped: %s' % status)


SCENARIOS = {'golden': scenario_golden, 'recorded': scenario_recorded, 'restarted': scenario_restarted,
             'refused': scenario_refused}


def main():
    if len(sys.argv) not in (5, 6) or sys.argv[1] not in SCENARIOS:
        print('usage: walk_page_test.py {%s} SITE_DIR RAYCAST_RENDER WORK_DIR [WALK_DIR]' % '|'.join(SCENARIOS),
              file=sys.stderr)
        return 2
    scenario, site, renderer, work = sys.argv[1:5]
    walks = sys.argv[5] if len(sys.argv) == 6 else ''
    return browser_session.run(site, renderer, work,
                               lambda browser, server: SCENARIOS[scenario](browser, server, renderer, work, walks))


if __name__ == '__main__':
    sys.exit(main())
