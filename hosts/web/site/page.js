// The page around the show: `?at=T&size=WxH` draws the frame on screen at ShowTime T at W × H
// (deterministic, for tests and stills) and sets the title to "vesk2002: ready", or to
// "vesk2002: error: <why>". `?music=S` renders the first S seconds of the music as the page's
// mixer makes it and keeps them for the sound test (window.vesk2002.heardMusic). Without either,
// the start screen with the setup window's choices: OK starts the live show in the chosen mode,
// cancel ends it.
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

  // The WebGL2 renderer's name, or null without WebGL2.
  function webGl2Renderer() {
    const gl = document.createElement('canvas').getContext('webgl2');
    if (gl === null) return null;
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    const name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
    return name;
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

  // The music through Web Audio: our mixer's blocks posted to our own AudioWorklet
  // (audio_worklet.js). Created on OK, the gesture that lets the page make sound. The frames
  // heard are the frames the worklet has played, less the context's output latency, so the
  // show follows the block the listener hears. The worklet's reports also drive the refills, so
  // the music goes on while the page is in the background and its animation frames stop.
  function startSound(vesk) {
    const Rate = 44100;
    const sound = {
      context: null, node: null, played: 0, blocksPlayed: 0, starvedFrames: 0, reportedAt: 0,
      taken: false, silent: false, silentBase: 0, silentSince: null,
    };
    const blockFrames = vesk._vesk_audio_block_frames();
    sound.heardFrames = () => {
      if (sound.silent) {
        if (sound.silentSince === null) return sound.silentBase;
        return sound.silentBase + (performance.now() - sound.silentSince) * Rate / 1000;
      }
      if (sound.node === null) return 0;
      const context = sound.context;
      // Played since the report, as far as the context's clock says; never more than two reports.
      const since = Math.min(Math.max(0, (context.currentTime - sound.reportedAt) * Rate), 2048);
      const latency = ((context.outputLatency || 0) + (context.baseLatency || 0)) * Rate;
      return Math.max(0, sound.played + since - latency);
    };
    sound.close = () => {
      if (sound.node !== null) sound.node.port.onmessage = null;
      if (sound.context !== null && sound.context.state !== 'closed') sound.context.close();
    };
    // Without Web Audio, or when the context does not run, the music goes on unheard on the
    // page's clock from where it was, so the show still follows it.
    const goSilent = () => {
      if (sound.silent) return;
      sound.silentBase = sound.heardFrames();
      sound.silent = true;
      // Unheard music that has not begun begins with its first block.
      sound.silentSince = sound.taken ? performance.now() : null;
      sound.close();
    };
    sound.pump = () => {
      if (sound.node === null && !sound.silent) return;  // the blocks wait in the ring
      vesk._vesk_audio_heard(sound.heardFrames());
      for (;;) {
        const at = vesk._vesk_audio_next_block();
        if (at === 0) break;
        sound.taken = true;
        if (sound.silent) {
          if (sound.silentSince === null) sound.silentSince = performance.now();
          continue;
        }
        const samples = vesk.HEAP16.subarray(at >> 1, (at >> 1) + 2 * blockFrames);
        const block = new Float32Array(samples.length);
        for (let i = 0; i < samples.length; i++) block[i] = samples[i] / 32768;
        sound.node.port.postMessage(block, [block.buffer]);
      }
    };
    if (typeof AudioContext !== 'function' || typeof AudioWorkletNode !== 'function') {
      goSilent();
      return sound;
    }
    sound.context = new AudioContext({ sampleRate: Rate });
    sound.context.resume();
    sound.context.audioWorklet.addModule('audio_worklet.js').then(() => {
      if (sound.context.state === 'closed') return;
      sound.node = new AudioWorkletNode(sound.context, 'vesk-block-player',
        { numberOfInputs: 0, outputChannelCount: [2] });
      sound.node.port.onmessage = (event) => {
        sound.played = event.data.played;
        sound.blocksPlayed = event.data.blocks;
        sound.starvedFrames = event.data.starved;
        sound.reportedAt = event.data.time + 128 / Rate;
        sound.pump();
      };
      sound.node.connect(sound.context.destination);
      // A context the browser keeps suspended (no sound device, a policy) would hold the music.
      setTimeout(() => {
        if (sound.context.state === 'suspended') goSilent();
      }, 3000);
    }, goSilent);
    return sound;
  }

  // Keeps the canvas's aspect in the window: as large as fits, centred, black bars around it.
  function fitCanvas() {
    const scale = Math.min(window.innerWidth / canvas.width, window.innerHeight / canvas.height);
    const width = Math.floor(canvas.width * scale);
    const height = Math.floor(canvas.height * scale);
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    canvas.style.left = Math.floor((window.innerWidth - width) / 2) + 'px';
    canvas.style.top = Math.floor((window.innerHeight - height) / 2) + 'px';
  }

  // How the next frame is asked for. Waiting for the retrace (fullscreen only) paces the show by
  // animation frames; otherwise it draws as fast as the browser lets a page draw (a message to
  // itself comes back at once), with a pause of a millisecond or more between frames in
  // background mode. A page out of sight waits for animation frames, which stop there.
  function framePacer(options) {
    const channel = new MessageChannel();
    let next = null;
    channel.port1.onmessage = () => next();
    return (frame) => {
      if (document.hidden || (options.fullscreen && options.retrace)) {
        requestAnimationFrame(frame);
      } else if (options.background && !options.fullscreen) {
        setTimeout(frame, 1);
      } else {
        next = frame;
        channel.port2.postMessage(null);
      }
    };
  }

  // The show with the start screen's choices, one step per frame, until Escape.
  function runLive(vesk, options) {
    canvas.width = vesk._vesk_setup_width();
    canvas.height = vesk._vesk_setup_height();
    fitCanvas();
    window.addEventListener('resize', fitCanvas);
    if (options.fullscreen && document.documentElement.requestFullscreen) {
      // Refused (no gesture, a frame that forbids it): the show plays in the window.
      document.documentElement.requestFullscreen().catch(() => {});
    }
    const sound = startSound(vesk);
    if (vesk._vesk_live_start(1) !== 0) {
      sound.close();
      fail(vesk.UTF8ToString(vesk._vesk_error()));
      return;
    }
    window.vesk2002 = {
      sound: () => ({
        state: sound.context ? sound.context.state : 'none',
        blocksPlayed: sound.blocksPlayed,
        starvedFrames: sound.starvedFrames,
        playedFrames: sound.played,
        heardFrames: sound.heardFrames(),
        time: sound.context ? sound.context.currentTime : 0,
      }),
    };
    const keys = { Escape: 0, F1: 1, F2: 2 };
    const onKey = (event) => {
      if (!(event.key in keys)) return;
      event.preventDefault();
      vesk._vesk_live_key(keys[event.key]);
    };
    window.addEventListener('keydown', onKey);
    document.title = 'vesk2002: playing';
    const askFrame = framePacer(options);
    const frame = () => {
      sound.pump();
      if (vesk._vesk_live_frame() !== 0) {
        askFrame(frame);
      } else {
        sound.close();
        window.removeEventListener('keydown', onKey);
        window.removeEventListener('resize', fitCanvas);
        if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
        ended();
      }
    };
    askFrame(frame);
  }

  // The display's refresh rate as animation frames show it: the median gap of ten, or of those
  // that came within 3 s on a busy machine (0 when fewer than three came).
  function measureRefresh() {
    return new Promise((resolve) => {
      const times = [];
      const rate = () => {
        if (times.length < 3) return 0;
        const gaps = times.slice(1).map((t, i) => t - times[i]).sort((x, y) => x - y);
        return Math.round(1000 / gaps[Math.floor(gaps.length / 2)]);
      };
      const giveUp = setTimeout(() => resolve(rate()), 3000);
      const tick = (now) => {
        times.push(now);
        if (times.length < 11) {
          requestAnimationFrame(tick);
          return;
        }
        clearTimeout(giveUp);
        resolve(rate());
      };
      requestAnimationFrame(tick);
    });
  }

  // The setup window's choices in the same words, behind the same logic (the model in the WASM):
  // the adapter is the WebGL renderer; the modes are the window's size, the screen's and the
  // classic ones that fit, in 32 and 16 bits. OK starts the show, cancel ends it.
  function offerStart(vesk, renderer, refresh) {
    const ratio = window.devicePixelRatio || 1;
    const pixels = (size) => Math.round(size * ratio);
    const name = vesk._malloc(renderer.length * 4 + 1);
    vesk.stringToUTF8(renderer, name, renderer.length * 4 + 1);
    const count = vesk._vesk_setup_open(name, pixels(window.innerWidth), pixels(window.innerHeight),
      pixels(window.screen.width), pixels(window.screen.height), refresh);
    vesk._free(name);
    const adapter = document.getElementById('adapter');
    adapter.add(new Option(vesk.UTF8ToString(vesk._vesk_setup_adapter())));
    const modes = document.getElementById('modes');
    for (let entry = 0; entry < count; entry++) {
      const text = vesk.UTF8ToString(vesk._vesk_setup_mode(entry));
      // Shown with its spaces kept, as the setup window's list shows it.
      modes.add(new Option(text.replace(/ /g, '\u00a0'), text));
    }
    modes.selectedIndex = vesk._vesk_setup_selected();
    const boxes = ['background', 'fullscreen', 'retrace'].map((id) => document.getElementById(id));
    const options = vesk._vesk_setup_options();
    boxes.forEach((box, bit) => { box.checked = (options & (1 << bit)) !== 0; });
    // As in the setup window, fullscreen brings the retrace with it.
    boxes[1].onchange = () => { boxes[2].checked = boxes[1].checked; };

    const startScreen = document.getElementById('start');
    startScreen.hidden = false;
    document.getElementById('ok').onclick = () => {
      const chosen = boxes.reduce((bits, box, bit) => bits | (box.checked ? 1 << bit : 0), 0);
      if (vesk._vesk_setup_accept(modes.selectedIndex, chosen) !== 0) return;
      startScreen.hidden = true;
      runLive(vesk, { background: boxes[0].checked, fullscreen: boxes[1].checked, retrace: boxes[2].checked });
    };
    document.getElementById('cancel').onclick = () => {
      startScreen.hidden = true;
      ended();
    };
  }

  // Where the show's WebAssembly is missing or broken, or the browser runs none. The loader's
  // console warnings say which.
  const NotLoaded = 'The invitation could not be loaded: its WebAssembly is missing or broken, '
    + 'or this browser cannot run it.';

  // The show's module. Where the browser has no WebAssembly the loader throws at once instead
  // of rejecting.
  function loadVesk() {
    try {
      return createVesk();
    } catch (error) {
      return Promise.reject(error);
    }
  }

  function start() {
    const renderer = webGl2Renderer();
    if (renderer === null) {
      fail('This browser cannot show the invitation: it offers no WebGL2.');
      return;
    }
    loadVesk().then((vesk) => {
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
        measureRefresh().then((refresh) => offerStart(vesk, renderer, refresh));
      }
    }, () => fail(NotLoaded));
  }

  if (typeof createVesk !== 'function') {
    fail(NotLoaded);
  } else {
    start();
  }
})();
