// The page around the show: `?at=T&size=WxH` draws the frame on screen at ShowTime T at W × H
// (deterministic, for tests and stills), the title saying how far it is ("vesk2002: drawing
// 37 %"), then "vesk2002: ready", or "vesk2002: error: <why>". `?music=S` renders the first S seconds of the music as the page's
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

  // Draws the run-up in slices of about 40 ms, so the page stays responsive, the title saying
  // how far it is ("vesk2002: drawing 37 %"). A slice ends by waiting for its drawing (a
  // one-pixel read), or the browser would run the drawing a slice queued after it: seconds at
  // large sizes. How many steps fit is learnt from the slice before, drawing included, so a
  // slice takes one step where one frame's drawing is longer than a slice. Once the frame is
  // shown, window.vesk2002.advance(T) goes on to a later moment of the same run (tests).
  function runStill(vesk, at, size) {
    // The WASM checks the size before it gives the canvas that size.
    if (vesk._vesk_still_start(at, size.width, size.height) !== 0) {
      fail(vesk.UTF8ToString(vesk._vesk_error()));
      return;
    }
    canvas.hidden = false;
    const gl = canvas.getContext('webgl2');
    const pixel = new Uint8Array(4);
    const Slice = 40;
    let stepCost = 0;  // ms a step took in the slice before, its drawing included
    // Steps taken and still to take (the loading steps count as steps).
    let taken = 0;
    let shown = -1;
    const progress = (left) => {
      const percent = Math.floor(100 * taken / (taken + left));
      if (percent !== shown) document.title = `vesk2002: drawing ${percent} %`;
      shown = percent;
    };
    // A message to ourselves comes back at once, where timers of a page out of sight wait.
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      const start = performance.now();
      const most = stepCost > 0 ? Math.max(1, Math.floor(Slice / stepCost)) : 1;
      let steps = 0;
      let left;
      do {
        left = vesk._vesk_still_step(1);
        steps++;
      } while (left > 0 && steps < most && performance.now() - start < Slice);
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      stepCost = (performance.now() - start) / steps;
      taken += steps;
      if (left > 0) {
        progress(left);
        channel.port2.postMessage(null);
      } else {
        document.title = 'vesk2002: ready';
      }
    };
    const draw = () => {
      taken = 0;
      shown = -1;
      progress(1);
      channel.port2.postMessage(null);
    };
    draw();
    window.vesk2002 = {
      advance(later) {
        if (vesk._vesk_still_advance(later) !== 0) return false;
        draw();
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
    canvas.hidden = true;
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
  // The window is the layout's viewport, which the canvas never widens (it is fixed in place).
  function fitCanvas() {
    const viewWidth = document.documentElement.clientWidth;
    const viewHeight = document.documentElement.clientHeight;
    const scale = Math.min(viewWidth / canvas.width, viewHeight / canvas.height);
    const width = Math.floor(canvas.width * scale);
    const height = Math.floor(canvas.height * scale);
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    canvas.style.left = Math.floor((viewWidth - width) / 2) + 'px';
    canvas.style.top = Math.floor((viewHeight - height) / 2) + 'px';
  }

  // How the next frame is asked for: always in an animation frame, so that every frame drawn is
  // one the browser shows (a page that draws between them draws frames nobody sees), as fast as
  // the display allows; the retrace choice changes nothing here. Background mode in a window
  // leaves the processor idle after each frame for at least as long as the frame took, and for
  // at least one animation frame: about half the processor time at any speed. A page out of
  // sight gets no animation frames: the show waits, the music goes on.
  function framePacer(options) {
    if (!options.background || options.fullscreen) return (frame) => requestAnimationFrame(frame);
    // A frame's cost is the time between frames less the idle added: the drawing the browser
    // does after the page's call (in another process) counts too.
    let began = null;
    let idled = 0;
    const timed = (frame) => (time) => {
      const now = performance.now();
      const busy = began === null ? 0 : Math.max(0, now - began - idled);
      began = now;
      timed.busy = busy;
      frame(time);
    };
    timed.busy = 0;
    return (frame) => {
      const end = performance.now();
      const idleUntil = end + Math.max(timed.busy, began === null ? 0 : end - began);
      idled = idleUntil - end;
      const wait = () => {
        if (performance.now() < idleUntil) requestAnimationFrame(wait);
        else requestAnimationFrame(timed(frame));
      };
      requestAnimationFrame(wait);
    };
  }

  // Runs `run` once the browser has painted what the page says now (a notice before a freeze).
  function afterPaint(run) {
    requestAnimationFrame(() => setTimeout(run, 0));
  }

  // A small control for a visitor without a keyboard: a tap or click on the show brings it up,
  // and it fades after a few seconds. "end" ends the show as Escape does, "wireframe" switches as
  // F2 and F1 do.
  function showControls(vesk) {
    const controls = document.getElementById('controls');
    const wireframe = document.getElementById('wireframe');
    let fade = null;
    let wired = false;
    const mark = (on) => {
      wired = on;
      wireframe.setAttribute('aria-pressed', String(on));
    };
    const reveal = () => {
      controls.hidden = false;
      controls.classList.remove('faded');
      clearTimeout(fade);
      fade = setTimeout(() => controls.classList.add('faded'), 3000);
    };
    const onPointer = (event) => {
      if (!controls.contains(event.target)) reveal();
    };
    document.getElementById('end').onclick = () => vesk._vesk_live_key(0);
    wireframe.onclick = () => {
      mark(!wired);
      vesk._vesk_live_key(wired ? 2 : 1);
      reveal();
    };
    document.addEventListener('pointerdown', onPointer);
    return {
      // F1 or F2 pressed on a keyboard.
      keyed(key) {
        if (key === 1 || key === 2) mark(key === 2);
      },
      remove() {
        clearTimeout(fade);
        document.removeEventListener('pointerdown', onPointer);
        controls.hidden = true;
      },
    };
  }

  // The canvas's WebGL context may be lost (a GPU reset, too many pages drawing): the loss is
  // prevented, so that the browser may give it back; meanwhile the show draws nothing and the
  // music goes on. Given back, the show's drawing objects are made again and it goes on at the
  // moment the music is at. Not given back within ten seconds, the page says so and offers a
  // reload (and still goes on should it come back later).
  function watchContext(vesk, resume) {
    const reload = document.getElementById('reload');
    let lost = false;
    let giveUp = null;
    const offerReload = (why) => {
      say(why);
      reload.hidden = false;
    };
    const onLost = (event) => {
      event.preventDefault();
      lost = true;
      say('The picture was lost with the graphics; the music goes on, and the picture comes back when the browser gives the graphics back.');
      giveUp = setTimeout(() => offerReload(
        'The browser did not give the graphics back. Reload the page to see the show again.'), 10000);
    };
    const onRestored = () => {
      clearTimeout(giveUp);
      if (vesk._vesk_live_restore() !== 0) {
        offerReload('The graphics came back, but the show cannot draw with them. Reload the page to see it again.');
        return;
      }
      lost = false;
      reload.hidden = true;
      notice.hidden = true;
      resume();
    };
    reload.onclick = () => window.location.reload();
    canvas.addEventListener('webglcontextlost', onLost);
    canvas.addEventListener('webglcontextrestored', onRestored);
    return {
      lost: () => lost,
      remove() {
        clearTimeout(giveUp);
        reload.hidden = true;
        canvas.removeEventListener('webglcontextlost', onLost);
        canvas.removeEventListener('webglcontextrestored', onRestored);
      },
    };
  }

  // The show with the start screen's choices, one step per frame, until Escape (or the end
  // control, or leaving the fullscreen the show was started in). Called in OK's click, where the
  // page may make sound and go fullscreen; the page says at once that the show is starting, and
  // starts it once that is on screen.
  function runLive(vesk, options) {
    if (options.fullscreen && document.documentElement.requestFullscreen) {
      // Refused (no gesture, a frame that forbids it): the show plays in the window.
      document.documentElement.requestFullscreen().catch(() => {});
    }
    const sound = startSound(vesk);
    say('The show is starting\u2026');
    document.title = 'vesk2002: starting';
    afterPaint(() => playLive(vesk, options, sound));
  }

  function playLive(vesk, options, sound) {
    if (vesk._vesk_live_start() !== 0) {
      sound.close();
      fail(vesk.UTF8ToString(vesk._vesk_error()));
      return;
    }
    notice.hidden = true;
    canvas.hidden = false;
    fitCanvas();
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
    const controls = showControls(vesk);
    const keys = { Escape: 0, F1: 1, F2: 2 };
    const onKey = (event) => {
      if (!(event.key in keys)) return;
      event.preventDefault();
      vesk._vesk_live_key(keys[event.key]);
      controls.keyed(keys[event.key]);
    };
    // Firefox takes the first Escape in fullscreen for itself: it only leaves fullscreen. A
    // visitor who leaves the fullscreen the show was started in means to leave the show, as
    // Escape does in the native show.
    let wasFullscreen = false;
    const onFullscreen = () => {
      if (document.fullscreenElement) {
        wasFullscreen = true;
      } else if (wasFullscreen) {
        vesk._vesk_live_key(0);
      }
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('resize', fitCanvas);
    document.addEventListener('fullscreenchange', onFullscreen);
    onFullscreen();
    document.title = 'vesk2002: playing';
    const askFrame = framePacer(options);
    let asked = false;
    let frame = null;
    // One frame asked for at a time, also when the context comes back while one is pending.
    const ask = () => {
      if (asked) return;
      asked = true;
      askFrame(frame);
    };
    const context = watchContext(vesk, ask);
    frame = () => {
      asked = false;
      sound.pump();
      if (context.lost()) return;  // the context's return asks for the next frame
      if (vesk._vesk_live_frame() !== 0) {
        ask();
        return;
      }
      sound.close();
      context.remove();
      controls.remove();
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('resize', fitCanvas);
      document.removeEventListener('fullscreenchange', onFullscreen);
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      ended();
    };
    ask();
  }

  // Resolves once the page is in sight: a page opened behind another tab gets no animation
  // frames to measure its refresh with until then.
  function whenVisible() {
    if (!document.hidden) return Promise.resolve();
    return new Promise((resolve) => {
      const onChange = () => {
        if (document.hidden) return;
        document.removeEventListener('visibilitychange', onChange);
        resolve();
      };
      document.addEventListener('visibilitychange', onChange);
    });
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
    // The window is the layout's viewport (on a phone, the phone's width in either orientation).
    const view = document.documentElement;
    const count = vesk._vesk_setup_open(name, pixels(view.clientWidth), pixels(view.clientHeight),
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
    // OK and cancel act once: a second press while the page is busy with the first (Enter
    // pressed twice, say) would start a second show over the first.
    const ok = document.getElementById('ok');
    const cancel = document.getElementById('cancel');
    const taken = () => {
      ok.disabled = true;
      cancel.disabled = true;
      startScreen.hidden = true;
    };
    ok.onclick = () => {
      if (ok.disabled) return;
      const chosen = boxes.reduce((bits, box, bit) => bits | (box.checked ? 1 << bit : 0), 0);
      // Refused (no mode chosen): the start screen stays.
      if (vesk._vesk_setup_accept(modes.selectedIndex, chosen) !== 0) return;
      taken();
      runLive(vesk, { background: boxes[0].checked, fullscreen: boxes[1].checked, retrace: boxes[2].checked });
    };
    cancel.onclick = () => {
      if (cancel.disabled) return;
      taken();
      ended();
    };
  }

  // Where the show's WebAssembly is missing or broken, or the browser runs none. The loader's
  // console warnings say which.
  const NotLoaded = 'The invitation could not be loaded: its WebAssembly is missing or broken, '
    + 'or this browser cannot run it.';

  // The module's standard error goes to the console. The show's own lines ("vesk2002: drawing
  // with ...") are information; its message boxes ("error: ...", "warning: ...") and the
  // loader's complaints keep their weight.
  function toConsole(line) {
    if (/^vesk2002: /.test(line)) console.info(line);
    else if (/^error: /.test(line)) console.error(line);
    else console.warn(line);
  }

  // The show's module. Where the browser has no WebAssembly the loader throws at once instead
  // of rejecting.
  function loadVesk() {
    try {
      return createVesk({ thisProgram: 'vesk2002', printErr: toConsole });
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
        whenVisible().then(measureRefresh).then((refresh) => offerStart(vesk, renderer, refresh));
      }
    }, () => fail(NotLoaded));
  }

  if (typeof createVesk !== 'function') {
    fail(NotLoaded);
  } else {
    start();
  }
})();
