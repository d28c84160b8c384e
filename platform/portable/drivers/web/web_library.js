// The web driver's imports (page_bridge.h): thin wrappers that carry numbers and texts
// between the program's memory and the page's window manager, window.raycastPage
// (page/page.js), which the page loads before the program.
//
// The waiting functions suspend the program with Asyncify: the program's stack is put
// aside, the browser runs, and the page calls the resume function it was given when the
// program may go on. Each suspension holds the runtime alive (as emscripten_sleep does),
// so that the browser build's entry, which has returned to the browser long before,
// does not count as the program's end.

mergeInto(LibraryManager.library, {
  $raycastText: function(pointer, length) {
    return raycastPage.decodeAnsi(HEAPU8.subarray(pointer, pointer + length));
  },

  // Resumes a suspended program once, from a later turn of the browser's task loop: a
  // resume that the page calls at once (say, because an event already waits) must not
  // rewind a stack that is still being put aside.
  $raycastSuspend__deps: ['$runtimeKeepalivePush', '$runtimeKeepalivePop', '$callUserCallback'],
  $raycastSuspend: function(wait) {
    return Asyncify.handleSleep(function(wakeUp) {
      raycastPage.programPaused();
      runtimeKeepalivePush();
      var resumed = false;
      wait(function(value) {
        if (resumed) return;
        resumed = true;
        Promise.resolve().then(function() {
          runtimeKeepalivePop();
          try {
            raycastPage.programResumed();
            callUserCallback(function() { wakeUp(value | 0); });
          } catch (error) {
            raycastPage.programCrashed(error);
          }
        });
      });
    });
  },

  raycast_page_create_window__deps: ['$raycastText'],
  raycast_page_create_window: function(window, title, titleLength, x, y, width, height) {
    return raycastPage.createWindow(window, raycastText(title, titleLength), x, y, width, height) ? 1 : 0;
  },

  raycast_page_destroy_window: function(window) {
    raycastPage.destroyWindow(window);
  },

  raycast_page_show_window: function(window, visible) {
    raycastPage.showWindow(window, visible !== 0);
  },

  // The page shows the pixels where they are, in the program's memory; growing the memory
  // replaces its buffer, so the current one comes with every call.
  raycast_page_put_frame: function(window, pixels, width, height) {
    raycastPage.putFrame(window, HEAPU8.buffer, pixels, width, height);
  },

  raycast_page_put_view__deps: ['$raycastText'],
  raycast_page_put_view: function(name, nameLength, window, pixels, width, height) {
    raycastPage.putView(raycastText(name, nameLength), window, HEAPU8.subarray(pixels, pixels + width * height * 4),
                        width, height);
  },

  raycast_page_view_shown__deps: ['$raycastText'],
  raycast_page_view_shown: function(name, nameLength) {
    return raycastPage.viewShown(raycastText(name, nameLength)) ? 1 : 0;
  },

  raycast_page_begin_paint: function(window) {
    raycastPage.beginPaint(window, HEAPU8.buffer);
  },

  raycast_page_fill: function(window, left, top, right, bottom, colour) {
    raycastPage.fill(window, left, top, right, bottom, colour >>> 0);
  },

  raycast_page_text__deps: ['$raycastText'],
  raycast_page_text: function(window, left, top, right, bottom, text, length, colour, centred) {
    return raycastPage.text(window, left, top, right, bottom, raycastText(text, length), colour >>> 0,
                            centred !== 0) ? 1 : 0;
  },

  raycast_page_show_pop_up: function(popUp, owner, x, y, width, height) {
    return raycastPage.showPopUp(popUp, owner, x, y, width, height) ? 1 : 0;
  },

  raycast_page_hide_pop_up: function(popUp) {
    raycastPage.hidePopUp(popUp);
  },

  raycast_page_take_event: function(event) {
    var e = raycastPage.takeEvent();
    if (!e) return 0;
    var at = event >> 2;
    HEAP32[at] = e.kind;
    HEAP32[at + 1] = e.window || 0;
    HEAP32[at + 2] = e.x || 0;
    HEAP32[at + 3] = e.y || 0;
    HEAP32[at + 4] = e.dx || 0;
    HEAP32[at + 5] = e.dy || 0;
    HEAP32[at + 6] = e.button || 0;
    HEAP32[at + 7] = e.wheel || 0;
    HEAP32[at + 8] = e.flags || 0;
    stringToUTF8(e.code || '', event + 36, 32);
    stringToUTF8(e.key && e.key.length === 1 ? e.key : '', event + 68, 8);
    return 1;
  },

  raycast_page_wait_event__deps: ['$raycastSuspend'],
  raycast_page_wait_event: function() {
    // Always through the suspension, even when an event already waits: the same call is
    // made again while the program's stack is restored, and must then end the restoring.
    raycastSuspend(function(resume) { raycastPage.whenEvent(resume); });
  },

  raycast_page_wait_frame__deps: ['$raycastSuspend'],
  raycast_page_wait_frame: function() {
    raycastSuspend(function(resume) { raycastPage.whenFrame(resume); });
  },

  raycast_page_yield__deps: ['$raycastSuspend'],
  raycast_page_yield: function() {
    raycastSuspend(function(resume) { raycastPage.afterTask(resume); });
  },

  raycast_page_sleep__deps: ['$raycastSuspend'],
  raycast_page_sleep: function(milliseconds) {
    raycastSuspend(function(resume) { setTimeout(resume, milliseconds); });
  },

  raycast_page_message_box__deps: ['$raycastSuspend', '$raycastText'],
  raycast_page_message_box: function(owner, text, textLength, caption, captionLength, withCancel, icon) {
    var message = raycastText(text, textLength);
    var title = raycastText(caption, captionLength);
    return raycastSuspend(function(resume) {
      raycastPage.showMessageBox(owner, message, title, withCancel !== 0, icon, resume);
    });
  },

  raycast_page_debug_output__deps: ['$raycastText'],
  raycast_page_debug_output: function(text, length) {
    raycastPage.debugOutput(raycastText(text, length));
  },

  raycast_page_cursor_position: function(x, y) {
    var at = raycastPage.cursorPosition();
    HEAP32[x >> 2] = at.x;
    HEAP32[y >> 2] = at.y;
  },

  // Walks: page/walks.js keeps the run's walk for its "save" link and hands over a walk
  // to replay. Walk texts are ASCII; the one to replay comes byte for byte as it was read.
  raycast_page_walk_to_replay: function(buffer, capacity) {
    var text = raycastWalks.toReplay();
    if (text.length <= capacity) {
      for (var i = 0; i < text.length; ++i) HEAPU8[buffer + i] = text.charCodeAt(i) & 0xff;
    }
    return text.length;
  },

  raycast_page_walk_report: function(text, length, complete) {
    raycastWalks.report(UTF8ToString(text, length), complete !== 0);
  },

  raycast_page_walk_line: function(text, length) {
    raycastWalks.recordLine(UTF8ToString(text, length));
  },

  raycast_page_walk_presented: function(frames) {
    raycastWalks.presented(frames);
  },

  raycast_page_walk_wants_digests: function() {
    return raycastWalks.wantsDigests() ? 1 : 0;
  },

  raycast_page_walk_digest: function(text, length) {
    raycastWalks.digest(UTF8ToString(text, length));
  },
});
