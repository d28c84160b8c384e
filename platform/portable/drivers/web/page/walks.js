// Walks in the browser: the run of the program as a walk to save, and a walk given to the
// page replayed (see docs/walks.md). The program reaches this through web_library.js.
//
// A walk to replay must meet the program at its start, so the file chosen is kept for
// this tab (sessionStorage) and the page is loaded again: the new program takes it and the
// page forgets it, so the next load, or the next run by "Start again", is an ordinary run
// again. Each run the page starts (page.js calls newRun) is a walk of its own: a run
// started again is recorded from its own start.

(() => {
  'use strict';

  const replayKey = 'raycast-walk-to-replay';
  const walks = {};
  let recorded = [];
  let frames = 0;
  let replaying = '';
  let keptReplay = '';
  walks.digests = [];

  const statusElement = () => document.getElementById('walk-status');
  function say(text) {
    const element = statusElement();
    if (element) element.textContent = text;
  }

  walks.toReplay = () => {
    if (keptReplay === '') {
      keptReplay = sessionStorage.getItem(replayKey) || '';
      sessionStorage.removeItem(replayKey);
      replaying = keptReplay;
      if (replaying) say('Replaying the walk you chose\u2026');
    }
    return keptReplay;
  };

  walks.report = (text, complete) => {
    say(text);
    document.body.dataset.walk = complete ? 'replayed' : 'refused';
  };

  let ended = false;
  walks.recordLine = (line) => {
    if (ended) return;
    recorded.push(line);
    // A walk that is full ends where it is, whatever the frames after it.
    ended = line.startsWith('end ');
  };
  // A fresh program: nothing of the run before it is its walk.
  walks.newRun = () => {
    recorded = [];
    frames = 0;
    ended = false;
    replaying = '';
    keptReplay = '';
    walks.digests = [];
    say('');
    delete document.body.dataset.walk;
  };

  walks.presented = (count) => { frames = count; };
  walks.wantsDigests = () => new URLSearchParams(window.location.search).has('digests');
  walks.digest = (line) => { walks.digests.push(line); };

  // The walk of this run so far; a replayed run's walk is the walk it replayed.
  walks.walkText = () => {
    if (replaying) return replaying;
    if (recorded.length === 0) return '';
    return recorded.join('\n') + (ended ? '\n' : '\nend ' + frames + '\n');
  };

  function saveWalk(event) {
    const link = event.currentTarget;
    const text = walks.walkText();
    if (!text) {
      event.preventDefault();
      say('Nothing to save yet: the program has not started.');
      return;
    }
    if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([text], {type: 'text/plain'}));
    link.download = 'raycast.walk';
  }

  // The bytes as they are, one character each: the program checks them, not the page.
  async function loadWalk(event) {
    const file = event.currentTarget.files[0];
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    let text = '';
    for (let at = 0; at < bytes.length; at += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
    }
    try {
      sessionStorage.setItem(replayKey, text);
    } catch (error) {
      say('The walk ' + file.name + ' is too large for this page to keep (' + bytes.length + ' bytes).');
      return;
    }
    window.location.reload();
  }

  function wire() {
    for (const link of document.querySelectorAll('[data-action="save-walk"]')) link.addEventListener('click', saveWalk);
    for (const input of document.querySelectorAll('[data-action="load-walk"]')) input.addEventListener('change', loadWalk);
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', wire);
  else wire();

  window.raycastWalks = walks;
})();
