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
// Attention: the program is the active application while this tab is shown, the browser
// window has the focus and the user has not clicked beside the program's windows since
// last clicking one of them. Losing it is what losing the focus is on the desktop: the
// program hears WM_ACTIVATEAPP and stops drawing.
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

  const screenElement = document.getElementById('screen');
  const statusElement = document.getElementById('status');
  const ansi = new TextDecoder('windows-1252');

  const windows = new Map();  // handle -> {handle, element, canvas, context, kept frame, buttons}
  const popUps = new Map();   // handle -> {handle, owner, canvas, context, x, y}
  const events = [];
  const heldKeys = new Map();  // KeyboardEvent.code -> KeyboardEvent.key of keys reported down
  const cursor = {x: 0, y: 0};
  const taskChannel = new MessageChannel();
  const taskWaiters = [];
  let eventWaiter = null;
  let frameWaiter = null;
  let frameRequested = false;
  let boxOpen = false;
  let modalKeys = null;
  let ended = false;
  let leftByClick = false;
  let attention = hasAttention();
  let activeHandle = 0;
  let frontLayer = 1;
  let lastErrorLine = '';

  let runningSince = null;
  let ranBefore = 0;

  const page = {
    presentedFrames: 0,
    get runningTime() {
      return ranBefore + (runningSince === null ? 0 : performance.now() - runningSince);
    },
    get waitingFor() {
      if (ended) return null;
      if (boxOpen) return 'box';
      if (frameWaiter) return 'frame';
      if (eventWaiter) return 'event';
      if (taskWaiters.length) return 'task';
      return null;
    },
  };
  window.raycastPage = page;

  function setStatus(text) {
    statusElement.textContent = text;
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

  taskChannel.port1.onmessage = () => {
    const resume = taskWaiters.shift();
    if (resume) resume();
  };

  page.afterTask = (resume) => {
    taskWaiters.push(resume);
    taskChannel.port2.postMessage(0);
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
  }

  window.addEventListener('focus', () => checkAttention(0));
  window.addEventListener('blur', () => checkAttention(0));
  document.addEventListener('visibilitychange', () => checkAttention(0));
  document.addEventListener('pointerdown', (event) => {
    if (boxOpen) return;
    const onWindow = event.target instanceof Element && event.target.closest('#screen .window, #screen .pop-up');
    if (!onWindow) {
      // A click beside the windows is a click on the desktop: the program loses the focus.
      leftByClick = true;
      checkAttention(0);
    }
  }, true);

  // ---- Keys

  function onKey(event, down) {
    if (ended || boxOpen) {
      if (modalKeys) modalKeys(event, down);
      return;
    }
    if (!attention || windows.size === 0) return;
    // The browser keeps its own shortcuts (reload, close the tab, developer tools); every
    // other key is the program's, and none of them scrolls the page or moves its focus.
    const browserKey = event.ctrlKey || event.metaKey || ['F5', 'F11', 'F12'].includes(event.code);
    if (!browserKey) event.preventDefault();
    if (down) {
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

  function buttonEvent(win, button, down, at) {
    const bit = BUTTON_BITS[button];
    if (bit === undefined) return;
    if (down === ((win.buttons & bit) !== 0)) return;
    win.buttons ^= bit;
    win.pointer = at;
    queue({kind: down ? BUTTON_DOWN : BUTTON_UP, window: win.handle, x: at.x, y: at.y, button});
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
      buttonEvent(win, event.button, true, clientPoint(win, event));
    });
    canvas.addEventListener('pointermove', (event) => {
      const at = clientPoint(win, event);
      // A second button pressed or released while another is held comes as a move.
      if (event.button >= 0) buttonEvent(win, event.button, (event.buttons & BUTTON_BITS[event.button]) !== 0, at);
      win.pointer = at;
      queue({kind: POINTER_MOVE, window: win.handle, x: at.x, y: at.y, dx: event.movementX || 0,
             dy: event.movementY || 0});
    });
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

  page.createWindow = (handle, title, x, y, width, height) => {
    const element = document.createElement('section');
    element.className = 'window';
    element.dataset.title = title;
    element.setAttribute('aria-label', title);
    element.tabIndex = -1;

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
    element.hidden = true;
    element.style.visibility = '';

    const win = {handle, element, canvas, context, kept: null, frame: null, frameMemory: null, frameAt: 0, buttons: 0,
                 pointer: {x: 0, y: 0}};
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
    updateCaptions();
  };

  page.showWindow = (handle, visible) => {
    const win = windows.get(handle);
    if (!win) return;
    win.element.hidden = !visible;
    if (!visible) {
      removePopUps(handle);
      return;
    }
    // Showing activates a window, and the layer has done so; when the page does not have
    // the user's attention, the program learns that it is inactive after all.
    bringToFront(win);
    if (attention) {
      win.element.focus({preventScroll: true});
    } else {
      queue({kind: FOCUS_LOST, window: handle});
    }
  };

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
    win.kept = {at, width, height};
    win.context.putImageData(frameImage(win, memory), 0, 0);
    ++page.presentedFrames;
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

  // ---- Pop-ups

  // The pop-up's pointer position in its owner's client coordinates.
  function popUpPoint(popUp, event) {
    const area = popUp.canvas.getBoundingClientRect();
    return {x: Math.floor(event.clientX - area.left) + popUp.x, y: Math.floor(event.clientY - area.top) + popUp.y};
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
      buttonEvent(win, event.button, true, popUpPoint(popUp, event));
    });
    canvas.addEventListener('pointermove', (event) => {
      const win = owner();
      if (!win) return;
      const at = popUpPoint(popUp, event);
      if (event.button >= 0) buttonEvent(win, event.button, (event.buttons & BUTTON_BITS[event.button]) !== 0, at);
      win.pointer = at;
      queue({kind: POINTER_MOVE, window: win.handle, x: at.x, y: at.y, dx: event.movementX || 0,
             dy: event.movementY || 0});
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
      canvas.style.width = width + 'px';
      canvas.style.height = height + 'px';
    }
    // Where the owner's client area is on the screen, wherever its frame put it.
    const client = win.canvas.getBoundingClientRect();
    const screen = screenElement.getBoundingClientRect();
    canvas.style.left = Math.round(client.left - screen.left + x) + 'px';
    canvas.style.top = Math.round(client.top - screen.top + y) + 'px';
    canvas.style.zIndex = String(++frontLayer);
    return true;
  };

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
    const box = document.createElement('section');
    box.className = 'window message-box active';
    box.dataset.title = caption;
    box.setAttribute('role', 'alertdialog');
    box.setAttribute('aria-modal', 'true');
    box.setAttribute('aria-label', caption);

    const bar = document.createElement('div');
    bar.className = 'caption';
    const title = document.createElement('span');
    title.className = 'caption-title';
    title.textContent = caption;
    const closeBox = document.createElement('button');
    closeBox.type = 'button';
    closeBox.className = 'close-box';
    closeBox.dataset.action = 'close';
    closeBox.title = 'Close';
    closeBox.setAttribute('aria-label', 'Close');
    bar.append(title, closeBox);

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
    boxOpen = true;
    const finish = (answer) => {
      if (!boxOpen) return;
      boxOpen = false;
      modalKeys = null;
      layer.remove();
      if (returnFocus instanceof HTMLElement && returnFocus.isConnected) returnFocus.focus({preventScroll: true});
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

  // ---- The program's life

  function closeEverything() {
    ended = true;
    events.length = 0;
    eventWaiter = null;
    frameWaiter = null;
    taskWaiters.length = 0;
    // The process is gone, and its windows with it.
    removePopUps();
    for (const win of windows.values()) win.element.remove();
    windows.clear();
  }

  function programEnded(status) {
    if (ended) return;
    closeEverything();
    setStatus('The program has ended (exit status ' + status + '). Reload the page to start it again.');
    document.body.dataset.exitCode = String(status);
  }

  function programStopped(reason) {
    if (ended) return;
    closeEverything();
    const why = lastErrorLine || reason;
    setStatus('The program stopped: ' + why);
    document.body.dataset.stopped = why;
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

  window.Module = {
    print: (text) => console.log(text),
    printErr: (text) => {
      console.error(text);
      lastErrorLine = text;
    },
    onRuntimeInitialized: () => {
      setStatus('Running.');
      page.programResumed();
    },
    onExit: programEnded,
    onAbort: (what) => programStopped(String(what)),
  };

  const program = document.createElement('script');
  program.src = 'raycast.js';
  program.async = true;
  program.addEventListener('error', () => programStopped('raycast.js could not be loaded'));
  document.body.append(program);
})();
