// The live page's frame rate: the page in a window of WxH, the mode of that size chosen on the
// start screen, OK pressed; every frame the show draws is timed, and the WebGL calls it makes
// counted. In headless Chromium (WebGL2 on SwiftShader), or with VESK_BROWSER=firefox in
// Firefox ESR in a window on $DISPLAY (WebGL2 on Mesa; tests/web/browser.js starts either).
// ShowTime is counted from the first frame after the loading frames. Prints, per size and pacing:
// frames/s over ShowTime 5-20 s (the title) and 26-34 s (the parts and the first flash), the
// worst frame of ShowTime 20-40 s over the median frame there (and the ShowTime it began at),
// the time from OK to the first frame of the show, and the draw calls, geometry uploads and
// texture uploads a frame in the title (5-20 s), the parts before the first flash (26-31 s) and
// after it (34-40 s).
// The page draws every frame in an animation frame. Each size is measured twice: in the browser
// as a visitor has it ("display": animation frames at most at the display's refresh, 60 Hz on
// Xvfb and headless) and with the browser's frame limit lifted ("unthrottled": animation frames
// as fast as the browser can make them), the figure to hold against the native show without
// retrace, which no display bounds either.
// Usage: NODE_PATH=WEB_DIR/node/node_modules node bench/web_frame_rate.js WEB_DIR WxH...
//   (WEB_DIR: where scripts/build-web.sh or the browser tests put the site, e.g. build/web)
//   PACINGS=display or unthrottled measures one pacing only.
//   Per size and pacing: "WxH PACING: the browser alone F frames/s" (the ceiling a page meets
//   there: a canvas cleared in each animation frame), then "WxH PACING: title F frames/s, parts
//   F frames/s; worst W x median (M ms at S s); first S s" and the calls a frame
//   (bench/web_native_frame_rate.sh reads them).
'use strict';

const path = require('path');
const { serve, launch, logFrames, openStartScreen } = require('../tests/web/browser');

const LoadingFrames = 3;
const Pacings = { display: false, unthrottled: true };
const UntilShowTime = 40000;

// Given to page.evaluateOnNewDocument after logFrames: counts the page's WebGL draw calls,
// geometry uploads (bufferData with data, bufferSubData) and texture uploads, and gives every
// frame the show logs the counts so far.
function countGlCalls() {
  const counts = { draws: 0, uploads: 0, textures: 0 };
  const proto = WebGL2RenderingContext.prototype;
  const count = (name, field, counted = () => true) => {
    const call = proto[name];
    proto[name] = function countedCall(...args) {
      if (counted(args)) counts[field] += 1;
      return call.apply(this, args);
    };
  };
  count('drawElements', 'draws');
  count('drawArrays', 'draws');
  count('bufferSubData', 'uploads');
  count('bufferData', 'uploads', (args) => typeof args[1] === 'object' && args[1] !== null);
  count('texImage2D', 'textures');
  count('texSubImage2D', 'textures');
  const log = window.frameLog;
  const push = log.push.bind(log);
  log.push = (entry) => push({ ...entry, counts: { ...counts } });
}

// The browser's own ceiling: animation frames a second over five seconds of a page that only
// clears a canvas of WxH to a new colour in each (a WebGL2 context made as the show makes its
// own), so every frame is one the browser must show. No page drawing into that canvas can pass it.
async function browserAlone(browser, width, height) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  await page.setContent(`<canvas id="c" width="${width}" height="${height}" style="display:block"></canvas>`);
  const rate = await page.evaluate(() => new Promise((resolve) => {
    const gl = document.getElementById('c').getContext('webgl2', { alpha: false, depth: false,
      stencil: false, antialias: false, preserveDrawingBuffer: true });
    let frames = 0;
    let first = null;
    const frame = (time) => {
      if (first === null) first = time;
      frames += 1;
      gl.clearColor((frames % 256) / 255, 0.2, 0.4, 1);
      gl.clear(gl.COLOR_BUFFER_BIT);
      if (time - first < 5000) requestAnimationFrame(frame);
      else resolve((frames - 1) / ((time - first) / 1000));
    };
    requestAnimationFrame(frame);
  }));
  await page.close();
  return rate;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// The calls a frame over ShowTime [from, to) ms, from the counts at the frames' starts.
function callsPerFrame(frames, start, from, to) {
  const inSpan = frames.map((frame, i) => ({ frame, next: frames[i + 1] }))
    .filter(({ frame, next }) => next && frame.at - start >= from && frame.at - start < to);
  if (inSpan.length === 0) return 'none';
  const per = (field) => inSpan.reduce((sum, { frame, next }) => sum + next.counts[field] - frame.counts[field], 0)
    / inSpan.length;
  return `${per('draws').toFixed(1)} draws, ${per('uploads').toFixed(1)} uploads, `
    + `${per('textures').toFixed(1)} texture uploads`;
}

async function measure(browser, url, width, height) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  await page.evaluateOnNewDocument(logFrames);
  await page.evaluateOnNewDocument(countGlCalls);
  await openStartScreen(page, url);
  const chosen = await page.evaluate((size) => {
    const modes = document.getElementById('modes');
    const mode = Array.from(modes.options).find((option) => option.value.startsWith(`${size}  32bpp`));
    if (mode === undefined) return false;
    modes.value = mode.value;
    return true;
  }, `${width}x${height}`);
  if (!chosen) throw new Error(`the start screen offers no ${width}x${height} in 32 bits`);
  const okAt = await page.evaluate(() => performance.now());
  await page.click('#ok');
  // Until ShowTime 40 s, or three minutes.
  await page.waitForFunction((loading, until) => {
    const log = window.frameLog;
    return log.length > loading + 1 && log[log.length - 1].at - log[loading].at >= until;
  }, { timeout: 180000, polling: 500 }, LoadingFrames, UntilShowTime);
  const { frames, buffer } = await page.evaluate(() => ({
    frames: window.frameLog,
    buffer: [document.getElementById('canvas').width, document.getElementById('canvas').height],
  }));
  await page.close();
  if (buffer[0] !== width || buffer[1] !== height) throw new Error(`the show drew at ${buffer}`);
  const start = frames[LoadingFrames].at;
  const rate = (from, to) => frames.filter((f) => f.at - start >= from && f.at - start < to).length
    / ((to - from) / 1000);
  // Each frame of ShowTime 20-40 s: when it began (s) and how long until the next.
  const spans = frames.slice(LoadingFrames).map((f, i, all) => (all[i + 1]
    ? { at: (f.at - start) / 1000, ms: all[i + 1].at - f.at } : null))
    .filter((span) => span !== null && span.at >= 20 && span.at < 40);
  const durations = spans.map((span) => span.ms);
  const worst = spans.reduce((a, b) => (b.ms > a.ms ? b : a));
  return {
    firstFrame: (start - okAt) / 1000,
    title: rate(5000, 20000),
    parts: rate(26000, 34000),
    worst: worst.ms / median(durations),
    worstMs: worst.ms,
    worstAt: worst.at,
    calls: {
      title: callsPerFrame(frames, start, 5000, 20000),
      before: callsPerFrame(frames, start, 26000, 31000),
      after: callsPerFrame(frames, start, 34000, 40000),
    },
  };
}

(async () => {
  const [web, ...sizes] = process.argv.slice(2);
  const pacings = Object.entries(Pacings)
    .filter(([name]) => !process.env.PACINGS || process.env.PACINGS.split(',').includes(name));
  const server = await serve({ '/': path.join(path.resolve(web), 'site') });
  try {
    for (const [pacing, unthrottled] of pacings) {
      const browser = await launch([], { unthrottled });
      try {
        for (const size of sizes) {
          const [width, height] = size.split('x').map(Number);
          const alone = await browserAlone(browser, width, height);
          console.log(`${size} ${pacing}: the browser alone ${alone.toFixed(1)} frames/s`);
          const r = await measure(browser, `${server.url}/index.html`, width, height);
          console.log(`${size} ${pacing}: title ${r.title.toFixed(1)} frames/s, parts `
            + `${r.parts.toFixed(1)} frames/s; worst ${r.worst.toFixed(2)} x median `
            + `(${r.worstMs.toFixed(0)} ms at ${r.worstAt.toFixed(2)} s); `
            + `first ${r.firstFrame.toFixed(2)} s`);
          console.log(`${size} ${pacing} calls a frame: title ${r.calls.title}; parts before `
            + `the flash ${r.calls.before}; after ${r.calls.after}`);
        }
      } finally {
        await browser.close();
      }
    }
  } finally {
    await server.close();
  }
})().catch((error) => {
  console.error(error && error.stack ? error.stack : String(error));
  process.exit(1);
});
