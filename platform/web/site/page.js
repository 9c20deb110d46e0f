// The page around the show: `?at=T&size=WxH` draws the frame on screen at ShowTime T at W × H
// (deterministic, for tests and stills) and sets the title to "vesk2002: ready", or to
// "vesk2002: error: <why>". `?music=S` renders the first S seconds of the music as the page's
// mixer makes it and keeps them for the sound test (window.vesk2002.heardMusic). Without either,
// the start screen: OK starts the live show at the window's size, cancel ends it.
'use strict';

(function () {
  const params = new URLSearchParams(window.location.search);
  const canvas = document.getElementById('canvas');
  const notice = document.getElementById('notice');

  function say(text) {
    notice.textContent = text;
    notice.hidden = false;
  }

  function fail(why) {
    document.title = 'vesk2002: error: ' + why;
    say(why);
  }

  function hasWebGl2() {
    const probe = document.createElement('canvas');
    return probe.getContext('webgl2') !== null;
  }

  function parseSize(text) {
    const match = /^(\d{1,5})x(\d{1,5})$/.exec(text || '640x480');
    return match ? { width: Number(match[1]), height: Number(match[2]) } : null;
  }

  // Draws the run-up in slices of about 40 ms, so the page stays responsive. Once the frame is
  // shown, window.vesk2002.advance(T) goes on to a later moment of the same run (tests).
  function runStill(vesk, at, size) {
    canvas.width = size.width;
    canvas.height = size.height;
    if (vesk._vesk_still_start(at, size.width, size.height) !== 0) {
      fail(vesk.UTF8ToString(vesk._vesk_error()));
      return;
    }
    // A message to ourselves comes back at once, where timers of a page out of sight wait.
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      const until = performance.now() + 40;
      let left = 1;
      while (left > 0 && performance.now() < until) left = vesk._vesk_still_step(1);
      if (left > 0) {
        channel.port2.postMessage(null);
      } else {
        document.title = 'vesk2002: ready';
      }
    };
    channel.port2.postMessage(null);
    window.vesk2002 = {
      advance(later) {
        if (vesk._vesk_still_advance(later) !== 0) return false;
        document.title = 'vesk2002: drawing';
        channel.port2.postMessage(null);
        return true;
      },
    };
  }

  function renderMusic(vesk, seconds) {
    const at = vesk._vesk_heard_music(seconds);
    if (at === 0) {
      fail('the music could not be rendered');
      return;
    }
    const bytes = vesk.HEAPU8.slice(at, at + vesk._vesk_heard_bytes());
    window.vesk2002 = { heardMusic: () => bytes };
    document.title = 'vesk2002: ready';
  }

  function ended() {
    canvas.style.display = 'none';
    document.title = 'vesk2002: ended';
    say('The show has ended.');
  }

  // The show at the window's size, one step per animation frame, until Escape.
  function runLive(vesk) {
    const width = Math.max(16, Math.min(8192, window.innerWidth));
    const height = Math.max(16, Math.min(8192, window.innerHeight));
    canvas.width = width;
    canvas.height = height;
    if (vesk._vesk_live_start(width, height) !== 0) {
      fail(vesk.UTF8ToString(vesk._vesk_error()));
      return;
    }
    const keys = { Escape: 0, F1: 1, F2: 2 };
    const onKey = (event) => {
      if (!(event.key in keys)) return;
      event.preventDefault();
      vesk._vesk_live_key(keys[event.key]);
    };
    window.addEventListener('keydown', onKey);
    document.title = 'vesk2002: playing';
    const frame = () => {
      if (vesk._vesk_live_frame() !== 0) {
        requestAnimationFrame(frame);
      } else {
        window.removeEventListener('keydown', onKey);
        ended();
      }
    };
    requestAnimationFrame(frame);
  }

  // For now the start screen offers OK and cancel; the setup window's other choices are to come.
  function offerStart(vesk) {
    const startScreen = document.getElementById('start');
    startScreen.hidden = false;
    document.getElementById('ok').onclick = () => {
      startScreen.hidden = true;
      runLive(vesk);
    };
    document.getElementById('cancel').onclick = () => {
      startScreen.hidden = true;
      ended();
    };
  }

  function start() {
    if (!hasWebGl2()) {
      fail('This browser cannot show the invitation: it offers no WebGL2.');
      return;
    }
    createVesk().then((vesk) => {
      if (params.has('music')) {
        renderMusic(vesk, Number(params.get('music')));
      } else if (params.has('at')) {
        const at = Number(params.get('at'));
        const size = parseSize(params.get('size'));
        if (!Number.isFinite(at) || size === null) {
          fail('use ?at=SECONDS&size=WIDTHxHEIGHT');
          return;
        }
        runStill(vesk, at, size);
      } else {
        offerStart(vesk);
      }
    }, (error) => {
      fail('The show could not be loaded (' + error + ').');
    });
  }

  if (typeof createVesk !== 'function') {
    fail('The show could not be loaded.');
  } else {
    start();
  }
})();
