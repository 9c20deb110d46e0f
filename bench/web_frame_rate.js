// The live page's frame rate: the page in a window of WxH, the mode of that size chosen on the
// start screen, OK pressed; every frame the show draws is timed, and the WebGL calls it makes
// counted. In headless Chromium (WebGL2 on SwiftShader), or with VESK_BROWSER=firefox in
// Firefox ESR in a window on $DISPLAY (WebGL2 on Mesa; tests/web/browser.js starts either).
// ShowTime is counted from the first frame after the loading frames. Prints, per size and pacing:
// frames/s over ShowTime 5-20 s (the title) and 26-34 s (the parts and the first flash), the
// worst frame of ShowTime 20-40 s over the median frame there, the time from OK to the first
// frame of the show, and the draw calls, geometry uploads and texture uploads a frame in the
// title (5-20 s), the parts before the first flash (26-31 s) and after it (34-40 s).
// Each size is measured twice: paced by animation frames (the retrace ticked, the default) and as
// fast as the browser lets the page draw (the retrace unticked).
// Usage: NODE_PATH=WEB_DIR/node/node_modules node bench/web_frame_rate.js WEB_DIR WxH...
//   (WEB_DIR: where scripts/build-web.sh or the browser tests put the site, e.g. build/web)
//   PACINGS=animation or unpaced measures one pacing only.
//   One line per size and pacing, "WxH PACING: title F frames/s, parts F frames/s; worst W x
//   median; first S s; calls ..." (bench/web_native_frame_rate.sh reads it).
'use strict';

const path = require('path');
const { serve, launch, logFrames, openStartScreen } = require('../tests/web/browser');

const LoadingFrames = 3;
const Pacings = { animation: true, unpaced: false };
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

async function measure(browser, url, width, height, retrace) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  await page.evaluateOnNewDocument(logFrames);
  await page.evaluateOnNewDocument(countGlCalls);
  await openStartScreen(page, url);
  const chosen = await page.evaluate((size, tick) => {
    const modes = document.getElementById('modes');
    const mode = Array.from(modes.options).find((option) => option.value.startsWith(`${size}  32bpp`));
    if (mode === undefined) return false;
    modes.value = mode.value;
    document.getElementById('retrace').checked = tick;
    return true;
  }, `${width}x${height}`, retrace);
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
  const durations = frames.slice(LoadingFrames).map((f, i, all) => (all[i + 1] ? all[i + 1].at - f.at : null))
    .filter((d, i) => d !== null && frames[LoadingFrames + i].at - start >= 20000
      && frames[LoadingFrames + i].at - start < 40000);
  return {
    firstFrame: (start - okAt) / 1000,
    title: rate(5000, 20000),
    parts: rate(26000, 34000),
    worst: Math.max(...durations) / median(durations),
    worstMs: Math.max(...durations),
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
  const browser = await launch();
  try {
    for (const size of sizes) {
      const [width, height] = size.split('x').map(Number);
      for (const [pacing, retrace] of pacings) {
        const r = await measure(browser, `${server.url}/index.html`, width, height, retrace);
        console.log(`${size} ${pacing}: title ${r.title.toFixed(1)} frames/s, parts `
          + `${r.parts.toFixed(1)} frames/s; worst ${r.worst.toFixed(2)} x median `
          + `(${r.worstMs.toFixed(0)} ms); first ${r.firstFrame.toFixed(2)} s`);
        console.log(`${size} ${pacing} calls a frame: title ${r.calls.title}; parts before the `
          + `flash ${r.calls.before}; after ${r.calls.after}`);
      }
    }
  } finally {
    await browser.close();
    await server.close();
  }
})().catch((error) => {
  console.error(error && error.stack ? error.stack : String(error));
  process.exit(1);
});
