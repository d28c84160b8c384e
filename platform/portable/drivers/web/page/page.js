// The browser build's window manager: the program's top-level windows as elements of this
// page, the native events the web driver reads, and the page's side of the program's
// waits. The driver reaches it through web_library.js as window.raycastPage.
//
// A window is a <section class="window" data-title="..."> holding a caption bar (the title
// and a close box, data-action="close") and a <canvas class="client"> exactly the size of
// the client area the program asked for. Windows are placed so that a window at (x, y) has
// its client area at (x, y) of #screen, as the platform's window manager puts the frame
// around the client area. A combo box's open list is a pop-up, a <canvas class="client
// pop-up"> of its own in #screen above the windows, so that it may reach past its window's
// edges; its pointer input is its window's.
//
// Where a window is wider than the room the page has (a phone), its client canvas is shown
// smaller, its aspect kept and its pixels still whole (image-rendering: pixelated); the
// canvas itself keeps the program's size, and pointer positions are mapped back to it, so
// the program sees its own sizes and coordinates. The caption shrinks with it and keeps
// its close box in view.
//
// Attention: the program is the active application while this tab is shown, the browser
// window has the focus and the user has not clicked beside the program's windows since
// last clicking one of them. Losing it is what losing the focus is on the desktop: the
// program hears WM_ACTIVATEAPP and stops drawing. The page's own controls (the buttons of
// its header, the arrow buttons, the map) are not "beside the windows": using them leaves
// the attention where it was.
//
// Besides the windows the page has:
//  - a status line ([data-status], its value the state: loading, settings, running,
//    paused, box, ended, stopped) that says in words what the program is doing, and at
//    the end a button (data-action="restart") that starts the program again in a fresh
//    instance, as a reload of the page would;
//  - arrow buttons ([data-key="ArrowUp"] and the others), shown by default on a device
//    with touch and by a button (data-action="arrows") everywhere, which press and hold
//    like the keyboard's: key-down, the keyboard's auto-repeat while held, key-up;
//  - views of the program's state that the driver hands over (page_views.h): the map
//    from above beside the render window (canvas[data-view="map"]), shown and hidden by a
//    button (data-action="map").
//
// Tests and the benchmark read raycastPage.presentedFrames (frames shown so far),
// raycastPage.waitingFor (what the program waits for now: "event", "frame", "task", "box",
// or null while it runs or before it starts) and raycastPage.runningTime (milliseconds the
// program has run, its waits left out). When the program ends, its exit status is in
// document.body.dataset.exitCode; when it stops on an error, the reason is in
// document.body.dataset.stopped.

'use strict';

(function () {
  // PageEventKind and the key flags of page_bridge.h.
  const KEY_DOWN = 1;
  const KEY_UP = 2;
  const POINTER_MOVE = 3;
  const BUTTON_DOWN = 4;
  const BUTTON_UP = 5;
  const WHEEL = 6;
  const CLOSE = 7;
  const FOCUS_GAINED = 8;
  const FOCUS_LOST = 9;
  const KEY_REPEAT = 1;
  const KEY_NUM_LOCK = 2;

  const WHEEL_NOTCH = 120;
  const IDOK = 1;
  const IDCANCEL = 2;
  const ICONS = {0x10: 'error', 0x30: 'warning', 0x40: 'information'};
  // Close to the platform's dialog font, and what the desktop build's driver uses.
  const CONTROL_FONT = '12px "DejaVu Sans", Verdana, sans-serif';
  const TEXT_INDENT = 2;
  // Pointer buttons: the browser's button number and its bit in PointerEvent.buttons.
  const BUTTON_BITS = [1, 4, 2, 8, 16];
  // The arrow buttons repeat as a keyboard does with the platform's usual settings.
  const REPEAT_DELAY = 500;    // ms from the press to the first repeat
  const REPEAT_INTERVAL = 33;  // ms between repeats
  // Room kept free at the right edge of a narrow page, and between a window and its map.
  const EDGE_ROOM = 4;
  const VIEW_GAP = 12;
  // The page's own controls: using them is not a click beside the windows.
  const PAGE_CONTROLS = '.page-controls, .arrow-pad, .map-panel';

  const desktopElement = document.getElementById('desktop');
  const screenElement = document.getElementById('screen');
  const statusElement = document.querySelector('[data-status]');
  const restartButton = document.querySelector('[data-action="restart"]');
  const mapButton = document.querySelector('[data-action="map"]');
  const arrowsButton = document.querySelector('[data-action="arrows"]');
  const arrowPad = document.querySelector('.arrow-pad');
  const mapPanel = document.querySelector('.map-panel');
  const ansi = new TextDecoder('windows-1252');
  const hasTouch = navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;

  const windows = new Map();  // handle -> {handle, element, canvas, context, kept frame, buttons, origin}
  const popUps = new Map();   // handle -> {handle, owner, canvas, context, x, y}
  // name -> {canvas, context, owner}: pictures of the program's state beside a window.
  const views = new Map([['map', {canvas: mapPanel.querySelector('canvas[data-view="map"]'), context: null, owner: 0,
                                  drawnAt: 0}]]);
  const events = [];
  const heldKeys = new Map();  // KeyboardEvent.code -> KeyboardEvent.key of keys reported down
  const cursor = {x: 0, y: 0};
  const taskChannel = new MessageChannel();
  const taskWaiters = new Map();  // number -> resume, each woken by its own message
  let nextTask = 1;
  let eventWaiter = null;
  let frameWaiter = null;
  let frameRequested = false;
  let openBox = null;  // the message box shown now: {icon}
  let modalKeys = null;
  let started = false;  // the current run's runtime is up
  let ended = false;
  let stoppedWhy = null;
  let leftByClick = false;
  let attention = hasAttention();
  let activeHandle = 0;
  let frontLayer = 1;
  let lastErrorLine = '';
  let run = 0;  // the program's runs so far; callbacks of an earlier one are ignored
  let mapWanted = true;
  let arrowsWanted = hasTouch;

  let runningSince = null;
  let ranBefore = 0;

  const page = {
    presentedFrames: 0,
    get runningTime() {
      return ranBefore + (runningSince === null ? 0 : performance.now() - runningSince);
    },
    get waitingFor() {
      if (ended) return null;
      if (openBox) return 'box';
      if (frameWaiter) return 'frame';
      if (eventWaiter) return 'event';
      if (taskWaiters.size) return 'task';
      return null;
    },
  };
  window.raycastPage = page;

  // ---- The status line

  function shownWindows() {
    return [...windows.values()].filter((win) => !win.element.hidden);
  }

  function whyPaused() {
    if (document.visibilityState !== 'visible') {
      return 'the page is hidden (another tab is in front, or the browser window is minimised). ' +
             'Come back to it to go on.';
    }
    if (!document.hasFocus()) return 'another window or tab has the focus. Click the window to go on.';
    return 'you clicked beside the program\u2019s windows. Click (or tap) the window to go on.';
  }

  // What the program is doing, in words: its state and the sentence that says it.
  function currentStatus() {
    if (stoppedWhy !== null) {
      const why = /[.!?]$/.test(stoppedWhy) ? stoppedWhy : stoppedWhy + '.';
      return ['stopped', 'The program stopped: ' + why + ' Press \u201cStart again\u201d to run it anew.'];
    }
    if (ended) {
      return ['ended', 'The program has ended (exit status ' + document.body.dataset.exitCode + '). ' +
                       'Press \u201cStart again\u201d to run it once more.'];
    }
    if (openBox) {
      return ['box', openBox.icon === 'error'
        ? 'The program reports an error in a message box: read it, then press OK.'
        : 'The program shows a message box: read it, then press OK.'];
    }
    const shown = shownWindows();
    if (!started || shown.length === 0) return ['loading', 'Starting the program\u2026'];
    if (!attention) return ['paused', 'Paused: ' + whyPaused()];
    if (shown.some((win) => win.kept)) {
      return ['running', 'Running: the arrow keys' + (arrowsWanted ? ' (or the arrow buttons)' : '') +
                         ' turn and move the viewer; the window\u2019s close box ends the demo.'];
    }
    return ['settings', 'Choosing the settings: pick a screen size and a wall colouring, then press Go!'];
  }

  function updateStatus() {
    const [state, text] = currentStatus();
    if (statusElement.dataset.status !== state) statusElement.dataset.status = state;
    if (statusElement.textContent !== text) statusElement.textContent = text;
    restartButton.hidden = !(ended || stoppedWhy !== null);
  }

  function colour(rgb) {
    return '#' + (rgb & 0xFFFFFF).toString(16).padStart(6, '0');
  }

  // ---- Events for the driver

  function queue(event) {
    if (ended) return;
    const last = events[events.length - 1];
    if (event.kind === POINTER_MOVE && last && last.kind === POINTER_MOVE && last.window === event.window) {
      // As on the platform, moves the program has not read yet become one.
      last.x = event.x;
      last.y = event.y;
      last.dx += event.dx;
      last.dy += event.dy;
    } else {
      events.push(event);
    }
    if (eventWaiter) {
      const resume = eventWaiter;
      eventWaiter = null;
      resume();
    }
  }

  page.takeEvent = () => events.shift() || null;

  page.whenEvent = (resume) => {
    if (events.length > 0) {
      resume();
    } else {
      eventWaiter = resume;
    }
  };

  function wakeFrameWaiter() {
    if (frameWaiter) {
      const resume = frameWaiter;
      frameWaiter = null;
      resume();
    }
  }

  page.whenFrame = (resume) => {
    frameWaiter = resume;
    if (!attention) {
      // The browser draws no frames for a page nobody looks at; the program goes on after
      // one turn of the task loop, finds that it lost the focus and waits for input.
      page.afterTask(wakeFrameWaiter);
      return;
    }
    if (!frameRequested) {
      frameRequested = true;
      requestAnimationFrame(() => {
        frameRequested = false;
        wakeFrameWaiter();
      });
    }
  };

  page.programResumed = () => {
    runningSince = performance.now();
  };

  page.programPaused = () => {
    if (runningSince !== null) ranBefore += performance.now() - runningSince;
    runningSince = null;
  };

  // Each wait has a message of its own: one that arrives after its run ended (and the
  // waits were forgotten) wakes nobody, in particular not a wait of the next run.
  taskChannel.port1.onmessage = (message) => {
    const resume = taskWaiters.get(message.data);
    if (!resume) return;
    taskWaiters.delete(message.data);
    resume();
  };

  page.afterTask = (resume) => {
    const task = nextTask++;
    taskWaiters.set(task, resume);
    taskChannel.port2.postMessage(task);
  };

  // ---- Attention

  function hasAttention() {
    return document.visibilityState === 'visible' && document.hasFocus() && !leftByClick;
  }

  function updateCaptions() {
    for (const win of windows.values()) {
      win.element.classList.toggle('active', attention && win.handle === activeHandle);
    }
  }

  function releaseHeldKeys() {
    stopRepeat();
    for (const [code, key] of heldKeys) queue({kind: KEY_UP, code, key});
    heldKeys.clear();
  }

  // announce: false when the event that brings the attention back (a click into a client
  // area) activates the window itself.
  function checkAttention(handle, announce = true) {
    const now = hasAttention();
    if (now !== attention) {
      attention = now;
      if (windows.size > 0) {
        if (!now) {
          queue({kind: FOCUS_LOST, window: activeHandle});
          releaseHeldKeys();
          for (const win of windows.values()) releaseButtons(win);
          wakeFrameWaiter();
        } else if (announce) {
          queue({kind: FOCUS_GAINED, window: handle || activeHandle});
        }
      }
    }
    updateCaptions();
    updateStatus();
  }

  window.addEventListener('focus', () => checkAttention(0));
  window.addEventListener('blur', () => checkAttention(0));
  document.addEventListener('visibilitychange', () => checkAttention(0));
  document.addEventListener('pointerdown', (event) => {
    if (openBox) return;
    const target = event.target instanceof Element ? event.target : null;
    if (target && target.closest('#screen .window, #screen .pop-up, ' + PAGE_CONTROLS)) return;
    // A click beside the windows is a click on the desktop: the program loses the focus.
    leftByClick = true;
    checkAttention(0);
  }, true);

  // ---- Keys

  // Whether a key pressed now reaches the program, as one of the keyboard would.
  function takesKeys() {
    return !ended && !openBox && attention && windows.size > 0;
  }

  function onKey(event, down) {
    if (ended || openBox) {
      if (modalKeys) modalKeys(event, down);
      return;
    }
    if (!attention || windows.size === 0) return;
    // The browser keeps its own shortcuts (reload, close the tab, developer tools); every
    // other key is the program's, and none of them scrolls the page or moves its focus.
    const browserKey = event.ctrlKey || event.metaKey || ['F5', 'F11', 'F12'].includes(event.code);
    if (!browserKey) event.preventDefault();
    if (down) {
      // As on one keyboard, a key going down takes the repeat from an arrow button held.
      if (!event.repeat) stopRepeat();
      heldKeys.set(event.code, event.key);
    } else {
      heldKeys.delete(event.code);
    }
    let flags = 0;
    if (down && event.repeat) flags |= KEY_REPEAT;
    if (event.getModifierState && event.getModifierState('NumLock')) flags |= KEY_NUM_LOCK;
    queue({kind: down ? KEY_DOWN : KEY_UP, code: event.code, key: event.key, flags});
  }

  window.addEventListener('keydown', (event) => onKey(event, true), true);
  window.addEventListener('keyup', (event) => onKey(event, false), true);

  // ---- Arrow buttons

  // The key that repeats: as on a keyboard, the one pressed last, while it is held.
  let repeating = null;  // {code, timer}
  const padPresses = new Map();  // pointerId -> {code, button}

  function stopRepeat() {
    if (!repeating) return;
    clearTimeout(repeating.timer);
    clearInterval(repeating.timer);
    repeating = null;
  }

  function padKeyDown(code) {
    if (!takesKeys()) return;
    stopRepeat();
    heldKeys.set(code, code);
    queue({kind: KEY_DOWN, code, key: code});
    const held = {code, timer: 0};
    held.timer = setTimeout(() => {
      held.timer = setInterval(() => {
        if (takesKeys() && heldKeys.has(code)) queue({kind: KEY_DOWN, code, key: code, flags: KEY_REPEAT});
      }, REPEAT_INTERVAL);
    }, REPEAT_DELAY);
    repeating = held;
  }

  function padKeyUp(code) {
    if (repeating && repeating.code === code) stopRepeat();
    // A key the page already let go of (the focus went elsewhere) has had its key-up.
    if (!heldKeys.has(code)) return;
    heldKeys.delete(code);
    queue({kind: KEY_UP, code, key: code});
  }

  function releasePadPress(pointerId) {
    const press = padPresses.get(pointerId);
    if (!press) return;
    padPresses.delete(pointerId);
    press.button.classList.remove('pressed');
    // Two fingers on one button hold one key.
    if (![...padPresses.values()].some((other) => other.code === press.code)) padKeyUp(press.code);
  }

  for (const button of arrowPad.querySelectorAll('[data-key]')) {
    const code = button.dataset.key;
    button.addEventListener('pointerdown', (event) => {
      // The button takes neither the focus nor the attention: the keys go where the
      // keyboard's go.
      event.preventDefault();
      if (event.button !== 0) return;
      button.setPointerCapture(event.pointerId);
      const alreadyHeld = [...padPresses.values()].some((other) => other.code === code);
      padPresses.set(event.pointerId, {code, button});
      button.classList.add('pressed');
      if (!alreadyHeld) padKeyDown(code);
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
      button.addEventListener(type, (event) => releasePadPress(event.pointerId));
    }
    button.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  function showArrowPad() {
    arrowPad.hidden = !arrowsWanted;
    document.body.classList.toggle('with-arrow-pad', arrowsWanted);
    arrowsButton.setAttribute('aria-pressed', String(arrowsWanted));
    if (!arrowsWanted) {
      for (const pointerId of [...padPresses.keys()]) releasePadPress(pointerId);
    }
    updateStatus();
  }

  // ---- Pointer

  function screenPoint(event) {
    const area = screenElement.getBoundingClientRect();
    return {x: Math.floor(event.clientX - area.left), y: Math.floor(event.clientY - area.top)};
  }

  function clientPoint(win, event) {
    const area = win.canvas.getBoundingClientRect();
    const scaleX = area.width > 0 ? win.canvas.width / area.width : 1;
    const scaleY = area.height > 0 ? win.canvas.height / area.height : 1;
    return {x: Math.floor((event.clientX - area.left) * scaleX), y: Math.floor((event.clientY - area.top) * scaleY)};
  }

  document.addEventListener('pointermove', (event) => {
    const at = screenPoint(event);
    cursor.x = at.x;
    cursor.y = at.y;
    const overClient = event.target instanceof Element && event.target.classList.contains('client');
    if (!overClient) queue({kind: POINTER_MOVE, window: 0, dx: event.movementX || 0, dy: event.movementY || 0});
  }, true);

  // The cursor over a window, in the program's screen coordinates: the window's client
  // origin plus the client point, however small the page shows the window.
  function noteCursor(win, at) {
    cursor.x = win.origin.x + at.x;
    cursor.y = win.origin.y + at.y;
  }

  function buttonEvent(win, button, down, at) {
    const bit = BUTTON_BITS[button];
    if (bit === undefined) return;
    if (down === ((win.buttons & bit) !== 0)) return;
    win.buttons ^= bit;
    win.pointer = at;
    queue({kind: down ? BUTTON_DOWN : BUTTON_UP, window: win.handle, x: at.x, y: at.y, button});
  }

  // The pointer moved over a window's client area or one of its pop-ups, to the client
  // point at.
  function pointerMoved(win, at, event) {
    noteCursor(win, at);
    // A second button pressed or released while another is held comes as a move.
    if (event.button >= 0) buttonEvent(win, event.button, (event.buttons & BUTTON_BITS[event.button]) !== 0, at);
    win.pointer = at;
    queue({kind: POINTER_MOVE, window: win.handle, x: at.x, y: at.y, dx: event.movementX || 0,
           dy: event.movementY || 0});
  }

  // Buttons the page will hear no release of (the pointer went elsewhere with the focus)
  // come up where the pointer was last seen.
  function releaseButtons(win) {
    for (let button = 0; button < BUTTON_BITS.length; ++button) {
      if (win.buttons & BUTTON_BITS[button]) buttonEvent(win, button, false, win.pointer);
    }
  }

  // A wheel event's turn in the platform's units, 120 a notch, positive away from the user.
  function wheelTurn(event) {
    let notches = -event.deltaY / 100;
    if (event.deltaMode === WheelEvent.DOM_DELTA_LINE) notches = -event.deltaY / 3;
    if (event.deltaMode === WheelEvent.DOM_DELTA_PAGE) notches = -event.deltaY;
    return Math.round(notches * WHEEL_NOTCH);
  }

  function listenToClient(win) {
    const canvas = win.canvas;
    canvas.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      win.element.focus({preventScroll: true});
      leftByClick = false;
      bringToFront(win);
      checkAttention(win.handle, false);
      canvas.setPointerCapture(event.pointerId);
      const at = clientPoint(win, event);
      noteCursor(win, at);
      buttonEvent(win, event.button, true, at);
    });
    canvas.addEventListener('pointermove', (event) => pointerMoved(win, clientPoint(win, event), event));
    canvas.addEventListener('pointerup', (event) => {
      buttonEvent(win, event.button, false, clientPoint(win, event));
    });
    canvas.addEventListener('lostpointercapture', () => releaseButtons(win));
    canvas.addEventListener('wheel', (event) => {
      event.preventDefault();
      const wheel = wheelTurn(event);
      if (wheel !== 0) queue({kind: WHEEL, window: win.handle, wheel});
    }, {passive: false});
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  // ---- Windows

  function bringToFront(win) {
    win.element.style.zIndex = String(++frontLayer);
    // A window's pop-ups stay above it.
    for (const popUp of popUps.values()) {
      if (popUp.owner === win.handle) popUp.canvas.style.zIndex = String(++frontLayer);
    }
    activeHandle = win.handle;
    updateCaptions();
  }

  function removePopUps(owner) {
    for (const popUp of [...popUps.values()]) {
      if (owner === undefined || popUp.owner === owner) page.hidePopUp(popUp.handle);
    }
  }

  // What every window and message box has: its section, named by its title, and a caption
  // bar with the title and a close box.
  function windowFrame(className, title) {
    const element = document.createElement('section');
    element.className = className;
    element.dataset.title = title;
    element.setAttribute('aria-label', title);

    const caption = document.createElement('div');
    caption.className = 'caption';
    const titleText = document.createElement('span');
    titleText.className = 'caption-title';
    titleText.textContent = title;
    const closeBox = document.createElement('button');
    closeBox.type = 'button';
    closeBox.className = 'close-box';
    closeBox.dataset.action = 'close';
    closeBox.title = 'Close';
    closeBox.setAttribute('aria-label', 'Close');
    caption.append(titleText, closeBox);
    return {element, caption, closeBox};
  }

  page.createWindow = (handle, title, x, y, width, height) => {
    const {element, caption, closeBox} = windowFrame('window', title);
    element.tabIndex = -1;

    const canvas = document.createElement('canvas');
    canvas.className = 'client';
    canvas.width = width;
    canvas.height = height;
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    const context = canvas.getContext('2d', {alpha: false});
    if (!context) return false;
    element.append(caption, canvas);

    // Laid out but unseen, to learn where the frame puts the client area.
    element.style.visibility = 'hidden';
    screenElement.append(element);
    element.style.left = (x - canvas.offsetLeft) + 'px';
    element.style.top = (y - canvas.offsetTop) + 'px';
    const frameWidth = element.offsetWidth - canvas.offsetWidth;
    element.hidden = true;
    element.style.visibility = '';

    const win = {handle, element, canvas, context, kept: null, frame: null, frameMemory: null, frameAt: 0, buttons: 0,
                 pointer: {x: 0, y: 0}, origin: {x, y}, frameWidth};
    windows.set(handle, win);
    listenToClient(win);
    element.addEventListener('pointerdown', (event) => {
      if (event.target === canvas) return;
      // The caption and the frame activate the window, as on the desktop.
      leftByClick = false;
      const wasActive = attention && activeHandle === handle;
      bringToFront(win);
      const gained = !attention;
      checkAttention(handle);
      if (!gained && !wasActive) queue({kind: FOCUS_GAINED, window: handle});
    });
    closeBox.addEventListener('click', () => queue({kind: CLOSE, window: handle}));
    return true;
  };

  page.destroyWindow = (handle) => {
    const win = windows.get(handle);
    if (!win) return;
    removePopUps(handle);
    win.element.remove();
    windows.delete(handle);
    if (activeHandle === handle) {
      activeHandle = 0;
      let front = -1;
      for (const other of windows.values()) {
        const layer = Number(other.element.style.zIndex || 0);
        if (!other.element.hidden && layer > front) {
          front = layer;
          activeHandle = other.handle;
        }
      }
    }
    for (const view of views.values()) {
      if (view.owner === handle) view.owner = 0;
    }
    updateCaptions();
    layOut();
    updateStatus();
  };

  page.showWindow = (handle, visible) => {
    const win = windows.get(handle);
    if (!win) return;
    win.element.hidden = !visible;
    if (!visible) {
      removePopUps(handle);
      layOut();
      updateStatus();
      return;
    }
    layOut();
    // Showing activates a window, and the layer has done so; when the page does not have
    // the user's attention, the program learns that it is inactive after all.
    bringToFront(win);
    if (attention) {
      win.element.focus({preventScroll: true});
    } else {
      queue({kind: FOCUS_LOST, window: handle});
    }
    updateStatus();
  };

  // ---- Fitting the windows to the page

  // The width of the page's screen that is in view, from the screen's left edge.
  function screenRoom() {
    const screen = screenElement.getBoundingClientRect();
    const desktop = desktopElement.getBoundingClientRect();
    return Math.min(desktop.right, document.documentElement.clientWidth) - screen.left;
  }

  // Shows the window's client area as large as the program made it, or smaller where the
  // window would reach past the right edge of the page in view.
  function fitWindow(win, room) {
    const canvas = win.canvas;
    const left = parseFloat(win.element.style.left) || 0;
    const fits = Math.floor(room - left - win.frameWidth - EDGE_ROOM);
    const width = Math.max(1, Math.min(canvas.width, fits));
    const height = Math.max(1, Math.round(canvas.height * width / canvas.width));
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    win.element.classList.toggle('scaled', width !== canvas.width);
  }

  // A view beside its window where there is room for it whole, else under it, as wide as
  // the page allows.
  function placeView(view, room) {
    const win = windows.get(view.owner);
    const panel = view.canvas.closest('.map-panel');
    if (!win || win.element.hidden || !mapWanted || view.canvas.width === 0) {
      panel.hidden = true;
      return;
    }
    panel.hidden = false;
    const element = win.element;
    const natural = view.canvas.width;
    let left = element.offsetLeft + element.offsetWidth + VIEW_GAP;
    let top = element.offsetTop;
    if (left + natural + EDGE_ROOM > room) {
      left = element.offsetLeft;
      top = element.offsetTop + element.offsetHeight + VIEW_GAP;
    }
    const width = Math.max(1, Math.min(natural, Math.floor(room - left - EDGE_ROOM)));
    view.canvas.style.width = width + 'px';
    view.canvas.style.height = Math.round(view.canvas.height * width / natural) + 'px';
    panel.style.left = left + 'px';
    panel.style.top = top + 'px';
    panel.style.width = width + 'px';
  }

  // The windows fitted to the page, their pop-ups and views placed after them, and the
  // desktop tall enough to hold them all.
  function layOut() {
    const room = screenRoom();
    for (const win of windows.values()) {
      if (!win.element.hidden) fitWindow(win, room);
    }
    for (const popUp of popUps.values()) placePopUp(popUp);
    for (const view of views.values()) placeView(view, room);
    let bottom = 0;
    for (const element of [...shownWindows().map((win) => win.element), mapPanel]) {
      if (!element.hidden) bottom = Math.max(bottom, element.offsetTop + element.offsetHeight);
    }
    desktopElement.style.height = bottom > 0 ? (screenElement.offsetTop + bottom + VIEW_GAP) + 'px' : '';
  }

  window.addEventListener('resize', layOut);

  // ---- Drawing

  // The kept frame is an ImageData over the driver's pixels in the program's memory, made
  // again only when they move (another size, or a grown memory): nothing is copied twice.
  function frameImage(win, memory) {
    const kept = win.kept;
    if (!kept) return null;
    if (!win.frame || win.frameMemory !== memory || win.frameAt !== kept.at || win.frame.width !== kept.width ||
        win.frame.height !== kept.height) {
      win.frame = new ImageData(new Uint8ClampedArray(memory, kept.at, kept.width * kept.height * 4), kept.width,
                                kept.height);
      win.frameMemory = memory;
      win.frameAt = kept.at;
    }
    return win.frame;
  }

  page.putFrame = (handle, memory, at, width, height) => {
    const win = windows.get(handle);
    if (!win) return;
    const first = !win.kept;
    win.kept = {at, width, height};
    win.context.putImageData(frameImage(win, memory), 0, 0);
    ++page.presentedFrames;
    if (first) updateStatus();
  };

  page.beginPaint = (handle, memory) => {
    const win = windows.get(handle);
    if (!win) return;
    const frame = frameImage(win, memory);
    if (frame) {
      win.context.putImageData(frame, 0, 0);
    } else {
      win.context.fillStyle = '#000';
      win.context.fillRect(0, 0, win.canvas.width, win.canvas.height);
    }
  };

  // What fill and text paint on: a window's client area or a pop-up.
  function surface(handle) {
    return windows.get(handle) || popUps.get(handle);
  }

  page.fill = (handle, left, top, right, bottom, rgb) => {
    const win = surface(handle);
    if (!win) return;
    win.context.fillStyle = colour(rgb);
    win.context.fillRect(left, top, right - left, bottom - top);
  };

  // False when no font of the browser shows the text: the program then writes it in its
  // own bitmap font.
  page.text = (handle, left, top, right, bottom, text, rgb, centred) => {
    const win = surface(handle);
    if (!win) return true;
    const context = win.context;
    context.save();
    context.beginPath();
    context.rect(left, top, right - left, bottom - top);
    context.clip();
    context.font = CONTROL_FONT;
    context.fillStyle = colour(rgb);
    context.textBaseline = 'alphabetic';
    const metrics = context.measureText(text);
    const ascent = metrics.fontBoundingBoxAscent || 11;
    const descent = metrics.fontBoundingBoxDescent || 3;
    const x = centred ? left + Math.floor((right - left - metrics.width) / 2) : left + TEXT_INDENT;
    const y = top + Math.floor((bottom - top - ascent - descent) / 2) + Math.round(ascent);
    if (metrics.width > 0) context.fillText(text, x, y);
    context.restore();
    return metrics.width > 0;
  };

  // ---- Views

  // A picture of the program's state (page_views.h) beside its window; the bytes are the
  // program's memory, copied into the canvas here.
  page.putView = (name, handle, bytes, width, height) => {
    const view = views.get(name);
    if (!view || !windows.has(handle)) return;
    const canvas = view.canvas;
    const moved = view.owner !== handle || canvas.width !== width || canvas.height !== height;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      view.context = null;
    }
    if (!view.context) view.context = canvas.getContext('2d', {alpha: false});
    view.owner = handle;
    view.context.putImageData(new ImageData(new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, bytes.length),
                                            width, height), 0, 0);
    view.drawnAt = page.presentedFrames;
    view.canvas.closest('.map-panel').classList.remove('stale');
    if (moved) layOut();
  };

  // The driver draws only the views the page shows.
  page.viewShown = (name) => name === 'map' && mapWanted;

  function showViews() {
    mapButton.setAttribute('aria-pressed', String(mapWanted));
    // A view shown again is out of date until the next frame brings its picture, should
    // frames have been shown without it.
    for (const view of views.values()) {
      view.canvas.closest('.map-panel').classList.toggle('stale', view.drawnAt !== page.presentedFrames);
    }
    layOut();
  }

  function forgetViews() {
    for (const view of views.values()) {
      view.owner = 0;
      view.canvas.width = 0;
      view.canvas.height = 0;
      view.context = null;
    }
  }

  // ---- Pop-ups

  // The pop-up's pointer position in its owner's client coordinates, at the program's scale.
  function popUpPoint(popUp, event) {
    const canvas = popUp.canvas;
    const area = canvas.getBoundingClientRect();
    const scaleX = area.width > 0 ? canvas.width / area.width : 1;
    const scaleY = area.height > 0 ? canvas.height / area.height : 1;
    return {x: Math.floor((event.clientX - area.left) * scaleX) + popUp.x,
            y: Math.floor((event.clientY - area.top) * scaleY) + popUp.y};
  }

  function listenToPopUp(popUp) {
    const canvas = popUp.canvas;
    const owner = () => windows.get(popUp.owner);
    canvas.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      const win = owner();
      if (!win) return;
      // The keys stay with the window, as the list never takes the focus.
      win.element.focus({preventScroll: true});
      leftByClick = false;
      checkAttention(win.handle, false);
      canvas.setPointerCapture(event.pointerId);
      const at = popUpPoint(popUp, event);
      noteCursor(win, at);
      buttonEvent(win, event.button, true, at);
    });
    canvas.addEventListener('pointermove', (event) => {
      const win = owner();
      if (!win) return;
      pointerMoved(win, popUpPoint(popUp, event), event);
    });
    canvas.addEventListener('pointerup', (event) => {
      const win = owner();
      if (win) buttonEvent(win, event.button, false, popUpPoint(popUp, event));
    });
    canvas.addEventListener('lostpointercapture', () => {
      const win = owner();
      if (win) releaseButtons(win);
    });
    canvas.addEventListener('wheel', (event) => {
      event.preventDefault();
      const wheel = wheelTurn(event);
      if (wheel !== 0 && owner()) queue({kind: WHEEL, window: popUp.owner, wheel});
    }, {passive: false});
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  page.showPopUp = (handle, owner, x, y, width, height) => {
    const win = windows.get(owner);
    if (!win || win.element.hidden) return false;
    let popUp = popUps.get(handle);
    if (!popUp) {
      const canvas = document.createElement('canvas');
      canvas.className = 'client pop-up';
      const context = canvas.getContext('2d', {alpha: false});
      if (!context) return false;
      popUp = {handle, owner, canvas, context, x: 0, y: 0};
      popUps.set(handle, popUp);
      listenToPopUp(popUp);
      screenElement.append(canvas);
    }
    popUp.owner = owner;
    popUp.x = x;
    popUp.y = y;
    const canvas = popUp.canvas;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    placePopUp(popUp);
    canvas.style.zIndex = String(++frontLayer);
    return true;
  };

  // Where the owner's client area is on the screen, wherever its frame put it, and at the
  // scale the page shows it.
  function placePopUp(popUp) {
    const win = windows.get(popUp.owner);
    if (!win) return;
    const canvas = popUp.canvas;
    const client = win.canvas.getBoundingClientRect();
    const screen = screenElement.getBoundingClientRect();
    const scale = win.canvas.width > 0 && client.width > 0 ? client.width / win.canvas.width : 1;
    canvas.style.width = Math.round(canvas.width * scale) + 'px';
    canvas.style.height = Math.round(canvas.height * scale) + 'px';
    canvas.style.left = Math.round(client.left - screen.left + popUp.x * scale) + 'px';
    canvas.style.top = Math.round(client.top - screen.top + popUp.y * scale) + 'px';
  }

  page.hidePopUp = (handle) => {
    const popUp = popUps.get(handle);
    if (!popUp) return;
    popUp.canvas.remove();
    popUps.delete(handle);
  };

  // ---- Message boxes

  page.showMessageBox = (owner, text, caption, withCancel, icon, resume) => {
    const layer = document.createElement('div');
    layer.className = 'modal-layer';
    const {element: box, caption: bar, closeBox} = windowFrame('window message-box active', caption);
    box.setAttribute('role', 'alertdialog');
    box.setAttribute('aria-modal', 'true');

    const body = document.createElement('div');
    body.className = 'message-body';
    const iconName = ICONS[icon];
    if (iconName) {
      const picture = document.createElement('div');
      picture.className = 'message-icon ' + iconName;
      picture.setAttribute('aria-hidden', 'true');
      body.append(picture);
    }
    const message = document.createElement('p');
    message.className = 'message-text';
    message.textContent = text;
    body.append(message);

    const buttons = document.createElement('div');
    buttons.className = 'message-buttons';
    const ok = document.createElement('button');
    ok.type = 'button';
    ok.dataset.action = 'ok';
    ok.textContent = 'OK';
    buttons.append(ok);
    let cancel = null;
    if (withCancel) {
      cancel = document.createElement('button');
      cancel.type = 'button';
      cancel.dataset.action = 'cancel';
      cancel.textContent = 'Cancel';
      buttons.append(cancel);
    }

    box.append(bar, body, buttons);
    layer.append(box);
    document.body.append(layer);

    // Centred over the owner's client area, or over the part of the desktop in view.
    const ownerWindow = windows.get(owner);
    const anchor = ownerWindow && !ownerWindow.element.hidden
      ? ownerWindow.canvas.getBoundingClientRect()
      : document.getElementById('desktop').getBoundingClientRect();
    const top = Math.max(anchor.top, 0);
    const bottom = Math.min(anchor.bottom, window.innerHeight);
    box.style.left = Math.max(0, Math.round(anchor.left + (anchor.width - box.offsetWidth) / 2)) + 'px';
    box.style.top = Math.max(0, Math.round(top + (bottom - top - box.offsetHeight) / 2)) + 'px';

    const returnFocus = document.activeElement;
    const shown = {icon: iconName, layer};
    openBox = shown;
    updateStatus();
    const finish = (answer) => {
      if (openBox !== shown) return;
      openBox = null;
      modalKeys = null;
      layer.remove();
      if (returnFocus instanceof HTMLElement && returnFocus.isConnected) returnFocus.focus({preventScroll: true});
      updateStatus();
      resume(answer);
    };
    const dismissed = withCancel ? IDCANCEL : IDOK;
    ok.addEventListener('click', () => finish(IDOK));
    if (cancel) cancel.addEventListener('click', () => finish(IDCANCEL));
    closeBox.addEventListener('click', () => finish(dismissed));
    modalKeys = (event, down) => {
      if (!down) return;
      if (event.key === 'Escape') {
        event.preventDefault();
        finish(dismissed);
      } else if (event.key === 'Enter' && !(document.activeElement instanceof HTMLButtonElement)) {
        event.preventDefault();
        finish(IDOK);
      } else if (event.key.startsWith('Arrow') || event.key === ' ' && !(document.activeElement instanceof HTMLButtonElement)) {
        event.preventDefault();
      }
    };
    ok.focus({preventScroll: true});
  };

  // ---- Reporting

  page.decodeAnsi = (bytes) => ansi.decode(bytes);

  page.debugOutput = (text) => console.debug(text.replace(/\n$/, ''));

  page.cursorPosition = () => ({x: cursor.x, y: cursor.y});

  // ---- The page's buttons

  // After a click on one of them the keys go back to the window that had them.
  function returnFocus() {
    const win = windows.get(activeHandle);
    if (win && !win.element.hidden) win.element.focus({preventScroll: true});
  }

  mapButton.addEventListener('click', () => {
    mapWanted = !mapWanted;
    showViews();
    returnFocus();
  });
  arrowsButton.addEventListener('click', () => {
    arrowsWanted = !arrowsWanted;
    showArrowPad();
    returnFocus();
  });
  restartButton.addEventListener('click', () => startProgram());

  // ---- The program's life

  function closeEverything() {
    ended = true;
    started = false;
    events.length = 0;
    eventWaiter = null;
    frameWaiter = null;
    taskWaiters.clear();
    releaseHeldKeys();
    events.length = 0;
    if (openBox) openBox.layer.remove();
    openBox = null;
    modalKeys = null;
    page.programPaused();
    // The process is gone, and its windows with it.
    removePopUps();
    for (const win of windows.values()) win.element.remove();
    windows.clear();
    activeHandle = 0;
    forgetViews();
    layOut();
  }

  function programEnded(status) {
    if (ended) return;
    document.body.dataset.exitCode = String(status);
    closeEverything();
    updateStatus();
    restartButton.focus({preventScroll: true});
  }

  function programStopped(reason) {
    if (ended) return;
    const why = lastErrorLine || reason;
    document.body.dataset.stopped = why;
    stoppedWhy = why;
    closeEverything();
    updateStatus();
    restartButton.focus({preventScroll: true});
  }

  // A fault of the program's own (a trap, an exception nothing caught) that reached the
  // page instead of ending the program the usual way.
  page.programCrashed = (error) => {
    console.error(error);
    programStopped(String(error && error.message || error));
  };
  window.addEventListener('error', (event) => {
    if (event.error instanceof WebAssembly.RuntimeError) page.programCrashed(event.error);
  });

  // raycast.js, loaded once: it defines the factory that makes a fresh instance of the
  // program.
  let programScript = null;
  function loadProgramScript() {
    if (!programScript) {
      programScript = new Promise((loaded, failed) => {
        const script = document.createElement('script');
        script.src = 'raycast.js';
        script.async = true;
        script.addEventListener('load', () => loaded());
        script.addEventListener('error', () => {
          // Another try loads it again.
          programScript = null;
          script.remove();
          failed(new Error('raycast.js could not be loaded'));
        });
        document.body.append(script);
      });
    }
    return programScript;
  }

  // Starts the program in an instance of its own: new memory, so its static storage is
  // built again (the world with its random sequence from the start), as when the page is
  // loaded. The previous run's callbacks, should any still come, are ignored.
  function startProgram() {
    const thisRun = ++run;
    const current = (callback) => (...values) => {
      if (thisRun === run) callback(...values);
    };
    ended = false;
    started = false;
    stoppedWhy = null;
    lastErrorLine = '';
    leftByClick = false;
    attention = hasAttention();
    delete document.body.dataset.exitCode;
    delete document.body.dataset.stopped;
    // The new instance's walk starts here (walks.js): "Start again" is recorded anew.
    if (window.raycastWalks) window.raycastWalks.newRun();
    updateStatus();
    loadProgramScript().then(() => createRaycastProgram({
      print: current((text) => console.log(text)),
      printErr: current((text) => {
        console.error(text);
        lastErrorLine = text;
      }),
      onRuntimeInitialized: current(() => {
        started = true;
        page.programResumed();
        updateStatus();
      }),
      onExit: current(programEnded),
      onAbort: current((what) => programStopped(String(what))),
    })).catch(current((error) => programStopped(String(error && error.message || error))));
  }

  showArrowPad();
  showViews();
  startProgram();
})();
